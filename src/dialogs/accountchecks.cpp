/*
 * Validates what the account windows typed and turns it into posted form fields. Each Check
 * function runs the shared user name checks first, then its own checks in a fixed order, returning
 * the first failure with its message pair and the box to focus, or nothing. The Fields functions
 * copy every value trimmed into storage of its own, so WipeFormValues can overwrite those copies
 * after the post without touching the boxes' texts.
 */
#include "dialogs/accountchecks.h"

#include "shell/language.h"

#include <algorithm>

namespace voltari {

namespace {

// Minimum lengths are counted in UTF-16 units after trimming: "abc12 " trims to 5 and fails the 6,
// while an 18-character card number passes and a 17-character one fails.
constexpr int kMinPasswordLength = 6;
constexpr int kCardNumberLength = 18;
constexpr int kCardPasswordLength = 12;

constexpr MessagePair kUserEmpty{u"The user name cannot be empty", u"用户名不能为空"};
constexpr MessagePair kUserCharacters{
    u"User name can only be letters and numbers or a combination of the two",
    u"用户名只能为字母和数字或两者的组合"};
constexpr MessagePair kConfirmEmpty{u"Confirm Password can not be empty", u"确认密码不能为空"};
constexpr MessagePair kMismatch{u"The two input password do not match", u"输入的二次密码不一致"};

// Only ASCII letters and digits count, so accented or CJK letters make it false. An empty text
// gives true, so callers test emptiness first.
bool lettersAndDigitsOnly(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
    });
}

// The two user name checks every window starts with.
std::optional<InputProblem> checkUserName(const QString &userId)
{
    // Surrounding spaces are dropped before both checks, so " bob " passes while "bo b" fails on
    // the inner space.
    const QString name = userId.trimmed();
    if (name.isEmpty())
        return InputProblem{kUserEmpty, AccountControl::UserID};
    if (!lettersAndDigitsOnly(name))
        return InputProblem{kUserCharacters, AccountControl::UserID};
    return std::nullopt;
}

// A copy that shares no storage with the box's text.
QString privateTrimmed(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Building from the raw characters forces a separate buffer; returning trimmed directly could
    // share the box's storage when there is nothing to trim.
    return QString(trimmed.constData(), trimmed.size());
}

// Each pair is a field name and a pointer into the caller's input, read only during this call; the
// output keeps the given order.
FormFields fields(std::initializer_list<std::pair<const char16_t *, const QString *>> list)
{
    FormFields out;
    out.reserve(qsizetype(list.size()));
    for (const auto &[name, value] : list)
        out.append({QString::fromUtf16(name), privateTrimmed(*value)});
    return out;
}

} // namespace

// The language code is taken at call time, so a message follows the language current when it is
// shown.
QString MessagePair::text(int languageCode) const
{
    return DisplayText(languageCode, english, simplified);
}

std::optional<InputProblem> CheckRegistration(const RegistrationInput &in)
{
    if (auto problem = checkUserName(in.UserID))
        return problem;
    // A padded password is measured trimmed, so "  abc  " counts as 3 and fails.
    if (in.Upassword.trimmed().size() < kMinPasswordLength)
        return InputProblem{{u"Need at least 6", u"密码至少6位"}, AccountControl::Upassword};
    if (in.Upassword2.trimmed().isEmpty())
        return InputProblem{kConfirmEmpty, AccountControl::Upassword2};
    // Untrimmed on purpose: "abcdef " and "abcdef" do not match.
    if (in.Upassword != in.Upassword2)
        return InputProblem{kMismatch, AccountControl::Upassword};
    // User_True is not among the four contact boxes, so a real name alone does not satisfy this
    // rule.
    if (in.User_Mobile.trimmed().isEmpty() && in.Email_Address.trimmed().isEmpty() &&
        in.User_QQ.trimmed().isEmpty() && in.User_Address.trimmed().isEmpty())
        return InputProblem{{u"The above 4 at least need to fill in 1", u"联系信息至少要填写一项"},
                            AccountControl::Upassword};
    return std::nullopt;
}

std::optional<InputProblem> CheckRecharge(const RechargeInput &in)
{
    if (auto problem = checkUserName(in.UserID))
        return problem;
    if (in.Upassword.trimmed().isEmpty())
        return InputProblem{{u"Password can not be empty", u"密码不能为空"},
                            AccountControl::Upassword};
    const QString card = in.mycardid.trimmed();
    if (card.isEmpty())
        return InputProblem{{u"Card number can not be empty", u"充值卡号不能为空"},
                            AccountControl::mycardid};
    // Only the length is checked here, not which characters the card number holds.
    if (card.size() < kCardNumberLength)
        return InputProblem{{u"Card number format is wrong", u"充值卡号格式不对"},
                            AccountControl::mycardid};
    const QString cardPassword = in.mycardpass.trimmed();
    if (cardPassword.isEmpty())
        return InputProblem{{u"Card password can not be empty", u"充值卡密码不能为空"},
                            AccountControl::mycardpass};
    if (cardPassword.size() < kCardPasswordLength)
        return InputProblem{{u"Card password format is wrong", u"充值卡密码格式不对"},
                            AccountControl::mycardpass};
    return std::nullopt;
}

std::optional<InputProblem> CheckPasswordChange(const PasswordInput &in)
{
    if (auto problem = checkUserName(in.UserID))
        return problem;
    if (in.Upassword.trimmed().isEmpty())
        return InputProblem{{u"Password cannot be empty", u"旧密码不能为空"},
                            AccountControl::Upassword};
    if (in.Upassword1.trimmed().size() < kMinPasswordLength)
        return InputProblem{{u"Need at least 6", u"新密码至少6位"}, AccountControl::Upassword1};
    if (in.Upassword2.trimmed().isEmpty())
        return InputProblem{kConfirmEmpty, AccountControl::Upassword2};
    // Compared as typed, as in registration, so trailing spaces make the two differ.
    if (in.Upassword1 != in.Upassword2)
        return InputProblem{kMismatch, AccountControl::Upassword1};
    return std::nullopt;
}

FormFields RegistrationFields(const RegistrationInput &in)
{
    return fields({{u"UserID", &in.UserID},
                   {u"Upassword", &in.Upassword},
                   {u"Upassword2", &in.Upassword2},
                   {u"User_True", &in.User_True},
                   {u"User_Mobile", &in.User_Mobile},
                   {u"Email_Address", &in.Email_Address},
                   {u"User_QQ", &in.User_QQ},
                   {u"User_Address", &in.User_Address}});
}

FormFields RechargeFields(const RechargeInput &in)
{
    return fields({{u"UserID", &in.UserID},
                   {u"Upassword", &in.Upassword},
                   {u"mycardid", &in.mycardid},
                   {u"mycardpass", &in.mycardpass}});
}

FormFields PasswordFields(const PasswordInput &in)
{
    return fields({{u"UserID", &in.UserID},
                   {u"Upassword", &in.Upassword},
                   {u"Upassword1", &in.Upassword1},
                   {u"Upassword2", &in.Upassword2}});
}

void WipeFormValues(FormFields &fields)
{
    for (auto &field : fields) {
        QString &value = field.second;
        // fill() writes in place only when nothing else shares the text.
        if (value.isDetached())
            value.fill(QChar(u'\0'));
        // Clearing afterwards leaves every value empty whether or not it was overwritten.
        value.clear();
    }
}

} // namespace voltari
