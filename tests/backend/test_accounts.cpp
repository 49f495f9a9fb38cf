// Account exchanges: user check, expiry check, registration, recharge, password change.
#include "backend/backend.h"

#include "backendtest.h"
#include "textweb/codecs.h"

#include <gtest/gtest.h>

namespace voltari::backend {
namespace {

// Each test starts from a freshly loaded small fixture, because SetUp resets the back end.
// Registrations, password changes and spent cards from one test therefore never reach the next.
class Accounts : public ::testing::Test {
protected:
    void SetUp() override { backend.reset(test::smallFixture()); }

    // Runs the user check for one variant, Plain by default, and returns the reply text as the
    // client would receive it.
    QString login(const QString &user, const QString &password, Variant v = Variant::Plain)
    {
        return backend.userCheck(v, user, password);
    }

    // Default-constructed here; SetUp's reset fills it with the fixture before any test body runs.
    Backend backend;
};

// Builds a QString from a UTF-16 literal, so the Chinese names, passwords and replies in the
// tables compare exactly.
QString s(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// A successful check answers in the variant's language; Tw is checked against ToTraditional of the
// Plain text. Every failure token ("error", "expire", "useup") is the same in every variant. The
// password must match exactly: one character short or a leading space fails. The user name is
// case-sensitive, since "Demo" fails. An empty user and password also gives "error", as does the
// broken account even with its right password.
TEST_F(Accounts, UserCheckReplies)
{
    struct Case {
        Variant variant;
        QString user, password, reply;
    };
    const Case cases[] = {
        {Variant::Plain, s(u"demo"), s(u"demo123"), s(u"剩余天数: 25")},
        {Variant::En, s(u"demo"), s(u"demo123"), s(u"Days left: 25")},
        {Variant::Tw, s(u"demo"), s(u"demo123"), ToTraditional(s(u"剩余天数: 25"))},
        {Variant::Plain, s(u"张三"), s(u"zhangsan123"), s(u"剩余天数: 88")},
        {Variant::Plain, s(u"demo"), s(u"demo12"), s(u"error")},
        {Variant::Plain, s(u"demo"), s(u" demo123"), s(u"error")},
        {Variant::Plain, s(u"Demo"), s(u"demo123"), s(u"error")},
        {Variant::En, s(u"nobody"), s(u"demo123"), s(u"error")},
        {Variant::Plain, QString(), QString(), s(u"error")},
        {Variant::Plain, s(u"expired"), s(u"expired123"), s(u"expire")},
        {Variant::En, s(u"usedup"), s(u"usedup123"), s(u"useup")},
        {Variant::Plain, s(u"broken"), s(u"broken123"), s(u"error")},
        // A wrong password never tells whether the account has expired.
        {Variant::Plain, s(u"expired"), s(u"wrong"), s(u"error")},
    };
    // The user name is streamed so that a failure message shows which row broke.
    for (const Case &c : cases)
        EXPECT_EQ(login(c.user, c.password, c.variant), c.reply) << c.user.toStdString();
}

// The success reply must stay on a single line, with no line feed inside it.
TEST_F(Accounts, AccountInfoIsOneLine)
{
    EXPECT_FALSE(login(s(u"demo"), s(u"demo123")).contains(QLatin1Char('\n')));
}

// The wording differs from the user check: there is no space after the colon, and the En text is
// its own phrase. The same failure tokens still hold for every variant.
TEST_F(Accounts, ExpiryReplies)
{
    struct Case {
        Variant variant;
        QString user, password, reply;
    };
    const Case cases[] = {
        {Variant::Plain, s(u"demo"), s(u"demo123"), s(u"剩余天数:25")},
        {Variant::En, s(u"family"), s(u"family123"), s(u"remaind day:2")},
        {Variant::Tw, s(u"demo"), s(u"demo123"), ToTraditional(s(u"剩余天数:25"))},
        {Variant::Plain, s(u"expired"), s(u"expired123"), s(u"expire")},
        {Variant::Tw, s(u"usedup"), s(u"usedup123"), s(u"useup")},
        {Variant::En, s(u"broken"), s(u"broken123"), s(u"error")},
        {Variant::Plain, s(u"demo"), s(u"nope"), s(u"error")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(backend.expiry(c.variant, c.user, c.password), c.reply) << c.user.toStdString();
}

// The Tw reply must contain the key phrase exactly as ToTraditional converts it, so a client
// looking for that converted phrase finds it.
TEST_F(Accounts, TraditionalExpiryKeyIsWhatTheClientLooksFor)
{
    const QString reply = backend.expiry(Variant::Tw, s(u"demo"), s(u"demo123"));
    EXPECT_TRUE(reply.contains(voltari::ToTraditional(s(u"剩余天数")))) << reply.toStdString();
}

// Fills only the user, password, confirmation and qq fields and leaves the other four empty. The
// default qq is non-empty, so a row fails only on the field it changes.
Registration registration(const QString &user, const QString &password, const QString &confirmation,
                          const QString &qq = s(u"12345"))
{
    return {user, password, confirmation, QString(), QString(), QString(), qq, QString()};
}

// "2" means the name is taken. "0" covers every form that is refused: a space in the name, a
// non-ASCII name, an empty name, a 5-character password ("short") where 7 ("secret1") passes, a
// confirmation that differs, and an empty qq.
TEST_F(Accounts, RegistrationReplies)
{
    struct Case {
        Registration form;
        QString reply;
    };
    const Case cases[] = {
        {registration(s(u"demo"), s(u"secret1"), s(u"secret1")), s(u"2")},
        {registration(s(u"new user"), s(u"secret1"), s(u"secret1")), s(u"0")},
        {registration(s(u"新用户"), s(u"secret1"), s(u"secret1")), s(u"0")},
        {registration(QString(), s(u"secret1"), s(u"secret1")), s(u"0")},
        {registration(s(u"newbie"), s(u"short"), s(u"short")), s(u"0")},
        {registration(s(u"newbie"), s(u"secret1"), s(u"secret2")), s(u"0")},
        {registration(s(u"newbie"), s(u"secret1"), s(u"secret1"), QString()), s(u"0")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(backend.registerAccount(c.form), c.reply) << c.form.user.toStdString();
}

// A new account logs in with 3 days left. A second registration of the same name gets "2" and
// leaves the first password in place.
TEST_F(Accounts, RegisteredAccountCanLogInButNotRegisterTwice)
{
    ASSERT_EQ(backend.registerAccount(registration(s(u"newbie7"), s(u"secret1"), s(u"secret1"))),
              s(u"ok"));
    EXPECT_EQ(login(s(u"newbie7"), s(u"secret1")), s(u"剩余天数: 3"));
    EXPECT_EQ(backend.registerAccount(registration(s(u"newbie7"), s(u"other12"), s(u"other12"))),
              s(u"2"));
    EXPECT_EQ(login(s(u"newbie7"), s(u"other12")), s(u"error"));
}

// With registration closed the reply is "1", and no account is created.
TEST_F(Accounts, RegistrationClosed)
{
    Fixture f = test::smallFixture();
    f.registrationOpen = false;
    backend.reset(f);
    EXPECT_EQ(backend.registerAccount(registration(s(u"newbie7"), s(u"secret1"), s(u"secret1"))),
              s(u"1"));
    EXPECT_EQ(login(s(u"newbie7"), s(u"secret1")), s(u"error"));
}

// "1" means the account check failed. "2" means the card number is unknown or the card password is
// wrong. Two other cards are refused with "3", the same code that a card already spent gets in the
// next test.
TEST_F(Accounts, RechargeReplies)
{
    struct Case {
        QString user, password, card, cardPassword, reply;
    };
    const Case cases[] = {
        {s(u"demo"), s(u"wrong"), s(u"100000000000000001"), s(u"300000000001"), s(u"1")},
        {s(u"nobody"), s(u"demo123"), s(u"100000000000000001"), s(u"300000000001"), s(u"1")},
        {s(u"demo"), s(u"demo123"), s(u"100000000000000009"), s(u"300000000001"), s(u"2")},
        {s(u"demo"), s(u"demo123"), s(u"100000000000000001"), s(u"300000000009"), s(u"2")},
        {s(u"demo"), s(u"demo123"), s(u"100000000000000004"), s(u"300000000004"), s(u"3")},
        {s(u"demo"), s(u"demo123"), s(u"100000000000000005"), s(u"300000000005"), s(u"3")},
    };
    // Each row is checked first; the final recharge then shows that the good card was still unused
    // after all of them.
    for (const Case &c : cases)
        EXPECT_EQ(backend.recharge(c.user, c.password, c.card, c.cardPassword), c.reply)
            << c.user.toStdString() << " " << c.card.toStdString();
    // None of the refusals spent the good card.
    EXPECT_EQ(
        backend.recharge(s(u"demo"), s(u"demo123"), s(u"100000000000000001"), s(u"300000000001")),
        s(u"ok"));
}

// An expired account can be recharged and then logs in with 30 days left. Reusing the same card
// gives "3", and demo keeps its 25 days.
TEST_F(Accounts, RechargeAddsDaysOnceAndRevivesAnExpiredAccount)
{
    const QString card = s(u"100000000000000001"), cardPassword = s(u"300000000001");
    ASSERT_EQ(backend.recharge(s(u"expired"), s(u"expired123"), card, cardPassword), s(u"ok"));
    EXPECT_EQ(login(s(u"expired"), s(u"expired123")), s(u"剩余天数: 30"));
    EXPECT_EQ(backend.recharge(s(u"demo"), s(u"demo123"), card, cardPassword), s(u"3"));
    EXPECT_EQ(backend.expiry(Variant::En, s(u"demo"), s(u"demo123")), s(u"remaind day:25"));
}

// "1" means the current account or password is wrong; "0" means the new password is too short or
// its two copies differ. The closing login shows that none of these changed the password.
TEST_F(Accounts, PasswordChangeReplies)
{
    EXPECT_EQ(backend.changePassword(s(u"demo"), s(u"wrong"), s(u"newpass1"), s(u"newpass1")),
              s(u"1"));
    EXPECT_EQ(backend.changePassword(s(u"nobody"), s(u"demo123"), s(u"newpass1"), s(u"newpass1")),
              s(u"1"));
    EXPECT_EQ(backend.changePassword(s(u"demo"), s(u"demo123"), s(u"short"), s(u"short")), s(u"0"));
    EXPECT_EQ(backend.changePassword(s(u"demo"), s(u"demo123"), s(u"newpass1"), s(u"newpass2")),
              s(u"0"));
    EXPECT_EQ(login(s(u"demo"), s(u"demo123")), s(u"剩余天数: 25"));
}

// After a successful change only the new password works.
TEST_F(Accounts, NewPasswordWorksAndOldOneNoLonger)
{
    ASSERT_EQ(backend.changePassword(s(u"demo"), s(u"demo123"), s(u"newpass1"), s(u"newpass1")),
              s(u"ok"));
    EXPECT_EQ(login(s(u"demo"), s(u"demo123")), s(u"error"));
    EXPECT_EQ(login(s(u"demo"), s(u"newpass1")), s(u"剩余天数: 25"));
}

// reset discards every change made since the last load, including password changes.
TEST_F(Accounts, ResetRestoresTheFixture)
{
    ASSERT_EQ(backend.changePassword(s(u"demo"), s(u"demo123"), s(u"newpass1"), s(u"newpass1")),
              s(u"ok"));
    backend.reset(test::smallFixture());
    EXPECT_EQ(login(s(u"demo"), s(u"demo123")), s(u"剩余天数: 25"));
}

} // namespace
} // namespace voltari::backend
