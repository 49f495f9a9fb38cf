// The account windows' local checks and the form fields they post, without a window.
#include "dialogs/accountchecks.h"
#include "shell/language.h"
#include "textweb/codecs.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

// What a check should say: nothing (the input is sent), or the Simplified message, its
// English pair, and the box that gets the focus.
struct Expect {
    // A null Simplified text marks a case that must pass; the English text and the focus are then
    // never read.
    const char16_t *simplified = nullptr;
    const char16_t *english = nullptr;
    // The box that should get the focus. It defaults to UserID, which is also the focus of both
    // name messages below.
    AccountControl focus = AccountControl::UserID;
};
// Every field is left at its default, so simplified is null and expectOutcome demands that no
// problem is reported.
constexpr Expect kPasses{};

// Compares one check's result with an expectation. Every failure is prefixed with the case name
// passed in where.
void expectOutcome(const std::optional<InputProblem> &problem, const Expect &expected,
                   const std::string &where)
{
    if (!expected.simplified) {
        // The streamed message dereferences problem. gtest evaluates it only when the expectation
        // fails, which is exactly when a problem is present.
        EXPECT_FALSE(problem.has_value())
            << where << ": refused with " << problem->message.text(LanguageEnglish).toStdString();
        return;
    }
    // ASSERT returns from this helper on failure, so the dereferences below never touch an empty
    // optional.
    ASSERT_TRUE(problem.has_value()) << where << ": passed";
    EXPECT_EQ(problem->message.text(LanguageSimplified), QString::fromUtf16(expected.simplified))
        << where;
    // LanguageUnset must read as the Simplified text, so an unset language behaves like
    // Simplified.
    EXPECT_EQ(problem->message.text(LanguageUnset), QString::fromUtf16(expected.simplified))
        << where;
    EXPECT_EQ(problem->message.text(LanguageEnglish), QString::fromUtf16(expected.english))
        << where;
    // The Traditional text is not listed per case. It must equal the Simplified text run through
    // ToTraditional.
    EXPECT_EQ(problem->message.text(LanguageTraditional),
              ToTraditional(QString::fromUtf16(expected.simplified)))
        << where;
    EXPECT_EQ(problem->focus, expected.focus) << where;
}

// Shared by all three checks: the empty-name and bad-character messages are the same for
// registration, recharge and password change, and both focus UserID.
constexpr Expect kUserEmpty{u"用户名不能为空", u"The user name cannot be empty",
                            AccountControl::UserID};
constexpr Expect kUserChars{
    u"用户名只能为字母和数字或两者的组合",
    u"User name can only be letters and numbers or a combination of the two",
    AccountControl::UserID};

// The QQ box holds "12345" unless told otherwise, so the contact rule is met by default. Only
// cases that pass an empty or blank qq reach the contact message.
RegistrationInput registration(const QString &user, const QString &password,
                               const QString &confirmation, const QString &qq = u"12345"_s)
{
    RegistrationInput in;
    in.UserID = user;
    in.Upassword = password;
    in.Upassword2 = confirmation;
    in.User_QQ = qq;
    return in;
}

// The expectations fix the order of the checks: name empty, name characters, password under 6
// after trimming, empty confirmation, mismatch as typed, then no contact. Only the first broken
// rule is reported.
TEST(RegistrationChecks, FirstFailingCheckInOrder)
{
    // The length, mismatch and contact messages all focus the password box; only the empty
    // confirmation focuses Upassword2.
    constexpr Expect kShort{u"密码至少6位", u"Need at least 6", AccountControl::Upassword};
    constexpr Expect kConfirm{u"确认密码不能为空", u"Confirm Password can not be empty",
                              AccountControl::Upassword2};
    constexpr Expect kMismatch{u"输入的二次密码不一致", u"The two input password do not match",
                               AccountControl::Upassword};
    constexpr Expect kContact{u"联系信息至少要填写一项", u"The above 4 at least need to fill in 1",
                              AccountControl::Upassword};
    struct Case {
        const char *what;
        RegistrationInput input;
        Expect expected;
    };
    // Names are trimmed first, so "  newbie1 \t" passes. Inner blanks, underscores, Chinese and
    // full-width digits are still refused, even though Unicode counts the last two as letters or
    // digits.
    const Case cases[] = {
        {"all good", registration(u"newbie1"_s, u"secret"_s, u"secret"_s), kPasses},
        {"empty name", registration({}, u"secret"_s, u"secret"_s), kUserEmpty},
        {"blank name", registration(u"   "_s, u"secret"_s, u"secret"_s), kUserEmpty},
        // The empty name is reported before anything else is looked at.
        {"everything empty", RegistrationInput{}, kUserEmpty},
        {"space inside the name", registration(u"new bie"_s, u"secret"_s, u"secret"_s), kUserChars},
        {"spaces around the name", registration(u"  newbie1 \t"_s, u"secret"_s, u"secret"_s),
         kPasses},
        {"underscore", registration(u"new_bie"_s, u"secret"_s, u"secret"_s), kUserChars},
        {"Chinese name", registration(u"张三"_s, u"secret"_s, u"secret"_s), kUserChars},
        {"full-width digit", registration(u"user１"_s, u"secret"_s, u"secret"_s), kUserChars},
        {"password of 5", registration(u"newbie1"_s, u"secre"_s, u"secre"_s), kShort},
        {"password of 6", registration(u"newbie1"_s, u"secret"_s, u"secret"_s), kPasses},
        {"empty password", registration(u"newbie1"_s, {}, {}), kShort},
        // Trimmed before counting: five characters and blanks are still five.
        {"password of 5 in blanks", registration(u"newbie1"_s, u" secre "_s, u" secre "_s), kShort},
        {"6 with empty confirmation", registration(u"newbie1"_s, u"secret"_s, {}), kConfirm},
        {"blank confirmation", registration(u"newbie1"_s, u"secret"_s, u"  "_s), kConfirm},
        {"different confirmation", registration(u"newbie1"_s, u"secret"_s, u"secreT"_s), kMismatch},
        // The two boxes are compared as typed.
        {"trailing blank differs", registration(u"newbie1"_s, u"secret "_s, u"secret"_s),
         kMismatch},
        {"same blanks match", registration(u"newbie1"_s, u" secret "_s, u" secret "_s), kPasses},
        {"no contact", registration(u"newbie1"_s, u"secret"_s, u"secret"_s, {}), kContact},
        {"blank contact", registration(u"newbie1"_s, u"secret"_s, u"secret"_s, u"  "_s), kContact},
        // The contact check comes last: a mismatch is reported first.
        {"mismatch and no contact", registration(u"newbie1"_s, u"secret"_s, u"other1"_s, {}),
         kMismatch},
    };
    // Each case's what string labels its failures.
    for (const Case &c : cases)
        expectOutcome(CheckRegistration(c.input), c.expected, c.what);
}

// Setting any one of mobile, email, QQ or address satisfies the contact rule. The loop walks these
// four fields through pointers to members.
TEST(RegistrationChecks, AnyOneOfTheFourContactsIsEnough)
{
    QString RegistrationInput::*const contacts[] = {
        &RegistrationInput::User_Mobile, &RegistrationInput::Email_Address,
        &RegistrationInput::User_QQ, &RegistrationInput::User_Address};
    for (QString RegistrationInput::*contact : contacts) {
        // qq is passed as {}, so every contact starts empty and the one set below is the only
        // contact.
        RegistrationInput in = registration(u"newbie1"_s, u"secret"_s, u"secret"_s, {});
        // Blanks around a non-blank character still count, since the value is not blank after
        // trimming.
        in.*contact = u" x "_s;
        EXPECT_FALSE(CheckRegistration(in).has_value());
    }
    // The hidden name box is no contact.
    RegistrationInput in = registration(u"newbie1"_s, u"secret"_s, u"secret"_s, {});
    // User_True alone leaves the contact rule broken, so the check still refuses.
    in.User_True = u"Zhang"_s;
    EXPECT_TRUE(CheckRegistration(in).has_value());
}

// Fields in brace order: name, account password, card number, card password.
RechargeInput recharge(const QString &user, const QString &password, const QString &card,
                       const QString &cardPassword)
{
    return {user, password, card, cardPassword};
}

// Recharge checks in order: name empty, name characters, account password blank, card empty, card
// length, card password empty, card password length. The account password has no minimum length
// here.
TEST(RechargeChecks, FirstFailingCheckInOrder)
{
    constexpr Expect kPassword{u"密码不能为空", u"Password can not be empty",
                               AccountControl::Upassword};
    constexpr Expect kCardEmpty{u"充值卡号不能为空", u"Card number can not be empty",
                                AccountControl::mycardid};
    constexpr Expect kCardFormat{u"充值卡号格式不对", u"Card number format is wrong",
                                 AccountControl::mycardid};
    constexpr Expect kPassEmpty{u"充值卡密码不能为空", u"Card password can not be empty",
                                AccountControl::mycardpass};
    constexpr Expect kPassFormat{u"充值卡密码格式不对", u"Card password format is wrong",
                                 AccountControl::mycardpass};
    // An 18-character card number and a 12-character card password are the accepted lengths.
    // left() makes the one-short variants, of 17 and 11.
    const QString card18 = u"100000000000000001"_s;
    const QString card17 = card18.left(17);
    const QString pass12 = u"300000000001"_s;
    const QString pass11 = pass12.left(11);
    struct Case {
        const char *what;
        RechargeInput input;
        Expect expected;
    };
    // Card number and card password are trimmed before their lengths are compared, and their
    // content is not inspected: eighteen letters pass.
    const Case cases[] = {
        {"all good", recharge(u"demo"_s, u"demo123"_s, card18, pass12), kPasses},
        {"empty name", recharge({}, u"demo123"_s, card18, pass12), kUserEmpty},
        {"space inside the name", recharge(u"de mo"_s, u"demo123"_s, card18, pass12), kUserChars},
        {"spaces around the name", recharge(u" demo  "_s, u"demo123"_s, card18, pass12), kPasses},
        {"blank password", recharge(u"demo"_s, u"  "_s, card18, pass12), kPassword},
        // A short account password is the back end's business, not the window's.
        {"one-letter password", recharge(u"demo"_s, u"d"_s, card18, pass12), kPasses},
        {"empty card", recharge(u"demo"_s, u"demo123"_s, {}, pass12), kCardEmpty},
        {"card of 17", recharge(u"demo"_s, u"demo123"_s, card17, pass12), kCardFormat},
        {"card of 17 in blanks",
         recharge(u"demo"_s, u"demo123"_s, u" "_s + card17 + u" "_s, pass12), kCardFormat},
        {"card of 18", recharge(u"demo"_s, u"demo123"_s, card18, pass12), kPasses},
        {"empty card password", recharge(u"demo"_s, u"demo123"_s, card18, {}), kPassEmpty},
        {"card password of 11", recharge(u"demo"_s, u"demo123"_s, card18, pass11), kPassFormat},
        {"card password of 12", recharge(u"demo"_s, u"demo123"_s, card18, pass12), kPasses},
        {"card password of 11 in blanks",
         recharge(u"demo"_s, u"demo123"_s, card18, u"  "_s + pass11), kPassFormat},
        // Only lengths are checked locally.
        {"letters in the card", recharge(u"demo"_s, u"demo123"_s, u"ABCDEFGHIJKLMNOPQR"_s, pass12),
         kPasses},
    };
    for (const Case &c : cases)
        expectOutcome(CheckRecharge(c.input), c.expected, c.what);
}

// Fields in brace order: name, old password, new password, confirmation.
PasswordInput passwordChange(const QString &user, const QString &old, const QString &fresh,
                             const QString &confirmation)
{
    return {user, old, fresh, confirmation};
}

// Unlike registration, the length and mismatch messages focus the new password box Upassword1. The
// old password is only tested for emptiness, before the new one is looked at.
TEST(PasswordChecks, FirstFailingCheckInOrder)
{
    constexpr Expect kOldEmpty{u"旧密码不能为空", u"Password cannot be empty",
                               AccountControl::Upassword};
    constexpr Expect kShort{u"新密码至少6位", u"Need at least 6", AccountControl::Upassword1};
    constexpr Expect kConfirm{u"确认密码不能为空", u"Confirm Password can not be empty",
                              AccountControl::Upassword2};
    constexpr Expect kMismatch{u"输入的二次密码不一致", u"The two input password do not match",
                               AccountControl::Upassword1};
    struct Case {
        const char *what;
        PasswordInput input;
        Expect expected;
    };
    // The new password and its confirmation are compared as typed, so a leading blank makes "
    // newpw1" differ from "newpw1".
    const Case cases[] = {
        {"all good", passwordChange(u"demo"_s, u"demo123"_s, u"newpw1"_s, u"newpw1"_s), kPasses},
        {"empty name", passwordChange({}, u"demo123"_s, u"newpw1"_s, u"newpw1"_s), kUserEmpty},
        {"space inside the name", passwordChange(u"d emo"_s, u"x"_s, u"newpw1"_s, u"newpw1"_s),
         kUserChars},
        {"spaces around the name",
         passwordChange(u"  demo "_s, u"demo123"_s, u"newpw1"_s, u"newpw1"_s), kPasses},
        {"empty old password", passwordChange(u"demo"_s, {}, u"newpw1"_s, u"newpw1"_s), kOldEmpty},
        {"new of 5, confirmed", passwordChange(u"demo"_s, u"demo123"_s, u"newpw"_s, u"newpw"_s),
         kShort},
        {"new of 6", passwordChange(u"demo"_s, u"demo123"_s, u"newpw1"_s, u"newpw1"_s), kPasses},
        {"new empty", passwordChange(u"demo"_s, u"demo123"_s, {}, {}), kShort},
        {"6 with empty confirmation", passwordChange(u"demo"_s, u"demo123"_s, u"newpw1"_s, {}),
         kConfirm},
        {"different confirmation",
         passwordChange(u"demo"_s, u"demo123"_s, u"newpw1"_s, u"newpw2"_s), kMismatch},
        {"leading blank differs",
         passwordChange(u"demo"_s, u"demo123"_s, u" newpw1"_s, u"newpw1"_s), kMismatch},
    };
    for (const Case &c : cases)
        expectOutcome(CheckPasswordChange(c.input), c.expected, c.what);
}

// Field names in posting order. FormFields is iterated as pairs of name and value.
QStringList names(const FormFields &fields)
{
    QStringList out;
    for (const auto &field : fields)
        out << field.first;
    return out;
}

// Field values, in the same order as names().
QStringList values(const FormFields &fields)
{
    QStringList out;
    for (const auto &field : fields)
        out << field.second;
    return out;
}

// Every posted value is trimmed at both ends while inner blanks stay ("138 0000", "上海 路"). The
// field order is fixed whichever boxes were filled.
TEST(AccountFields, OrderAndTrimmedValues)
{
    RegistrationInput reg;
    reg.UserID = u" newbie1 "_s;
    reg.Upassword = u" secret "_s;
    reg.Upassword2 = u" secret "_s;
    reg.User_Mobile = u"\t138 0000 "_s;
    reg.Email_Address = u" a@b.c"_s;
    reg.User_QQ = u"12345 "_s;
    reg.User_Address = u" 上海 路 "_s;
    const FormFields r = RegistrationFields(reg);
    // User_True is posted as the fourth field, with an empty value, although the input never set
    // it.
    EXPECT_EQ(names(r),
              (QStringList{u"UserID"_s, u"Upassword"_s, u"Upassword2"_s, u"User_True"_s,
                           u"User_Mobile"_s, u"Email_Address"_s, u"User_QQ"_s, u"User_Address"_s}));
    EXPECT_EQ(values(r), (QStringList{u"newbie1"_s, u"secret"_s, u"secret"_s, u""_s, u"138 0000"_s,
                                      u"a@b.c"_s, u"12345"_s, u"上海 路"_s}));

    // Recharge and password inputs are built in brace order, matching the posted names checked
    // below.
    const FormFields c =
        RechargeFields({u" demo"_s, u"demo123 "_s, u" 100000000000000001 "_s, u"300000000001\t"_s});
    EXPECT_EQ(names(c), (QStringList{u"UserID"_s, u"Upassword"_s, u"mycardid"_s, u"mycardpass"_s}));
    EXPECT_EQ(values(c),
              (QStringList{u"demo"_s, u"demo123"_s, u"100000000000000001"_s, u"300000000001"_s}));

    const FormFields p = PasswordFields({u"demo "_s, u" demo123"_s, u"newpw1 "_s, u"newpw1 "_s});
    EXPECT_EQ(names(p),
              (QStringList{u"UserID"_s, u"Upassword"_s, u"Upassword1"_s, u"Upassword2"_s}));
    EXPECT_EQ(values(p), (QStringList{u"demo"_s, u"demo123"_s, u"newpw1"_s, u"newpw1"_s}));
}

TEST(AccountFields, WipingLeavesTheTypedTextAlone)
{
    // The box texts stay for another try; only the request's own copies are wiped.
    const PasswordInput typed{u"demo"_s, u"demo123"_s, u"newpw1"_s, u"newpw1"_s};
    FormFields fields = PasswordFields(typed);
    // fields[1] is Upassword, the old password, following the order checked in
    // OrderAndTrimmedValues.
    const QChar *oldPassword = fields[1].second.constData();
    // Different buffers show that the request holds its own copy, so wiping it cannot reach the
    // typed string through shared data.
    ASSERT_NE(oldPassword, typed.Upassword.constData());
    WipeFormValues(fields);
    // Every value, not only the passwords, is empty after the wipe.
    for (const auto &field : fields)
        EXPECT_TRUE(field.second.isEmpty()) << field.first.toStdString();
    // The typed input keeps its passwords, so a retry after a refused request still has them.
    EXPECT_EQ(typed.Upassword, u"demo123"_s);
    EXPECT_EQ(typed.Upassword1, u"newpw1"_s);
}

} // namespace
} // namespace voltari
