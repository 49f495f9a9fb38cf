/*
 * Checks how a line's kind chooses between the account's own credentials and a credential request,
 * and how the request's reply becomes whole credentials or a failure outcome. CredentialsForKind
 * builds credentials directly for kinds that need no request. ReadCredentialReply takes the raw
 * reply along with the account name and password, and reuses those for the token and composite
 * forms. The helpers below encode replies in the form the reader is expected to decode.
 */
#include "backend/obscure.h"
#include "buildsettings.h"
#include "dial/dialcredentials.h"

#include <gtest/gtest.h>

namespace voltari {
namespace {

using Outcome = CredentialAnswer::Outcome;

const QString kUser = QStringLiteral("demo");
const QString kPassword = QStringLiteral("demo123");

// Applies EncodeBase64Text twice, so the reader must undo both layers to get the name back.
QString twiceBase64(const QString &text)
{
    return backend::EncodeBase64Text(backend::EncodeBase64Text(text));
}

// Issued form: the twice-encoded user name, the issued separator, then the password under
// LayeredEncodeA; the reader returns both fields and marks them as not the account's.
QString issued(const QString &user, const QString &password)
{
    return twiceBase64(user) + QLatin1String(build::kSplitIssued) + backend::LayeredEncodeA(password);
}

// Composite form: the text before the separator is arbitrary, and only the user name after it is
// taken, paired with the account password.
QString composite(const QString &user)
{
    return QStringLiteral("x") + QLatin1String(build::kSplitComposite) + twiceBase64(user);
}

// Kinds match on the exact string, so "10", the empty kind and kinds with a leading or trailing
// space all fall through to a request.
TEST(LineKinds, OwnCredentialsWithoutAsking)
{
    for (const char *kind : {"1", "3", "4", "5", "6", "7"})
        EXPECT_FALSE(KindNeedsCredentialRequest(QString::fromLatin1(kind))) << kind;
    for (const char *kind : {"2", "8", "", "0", "10", " 1", "1 "})
        EXPECT_TRUE(KindNeedsCredentialRequest(QString::fromLatin1(kind))) << kind;

    const DialCredentials own = CredentialsForKind(QStringLiteral("1"), kUser, kPassword);
    EXPECT_EQ(own.userName, kUser);
    EXPECT_EQ(own.password, kPassword);
    EXPECT_TRUE(own.useAccountCredentials);
    // Kinds 4 and 5 put different fixed prefixes before the account name, joined by a backslash,
    // and leave the password unchanged.
    const DialCredentials kind4 = CredentialsForKind(QStringLiteral("4"), kUser, kPassword);
    EXPECT_EQ(kind4.userName, QStringLiteral("iwybafqrx84\\demo"));
    EXPECT_EQ(kind4.password, kPassword);
    EXPECT_EQ(CredentialsForKind(QStringLiteral("5"), kUser, kPassword).userName,
              QStringLiteral("iwybafqrx85\\demo"));
}

// One reply-table row; useAccount is compared only when the expected outcome is Credentials.
struct ReplyCase {
    const char *name;
    QString reply;
    Outcome outcome;
    QString userName;
    QString password;
    bool useAccount;
};

class CredentialReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(CredentialReply, GivesWholeCredentialsOrNone)
{
    const ReplyCase &c = GetParam();
    const CredentialAnswer answer = ReadCredentialReply(c.reply, kUser, kPassword);
    EXPECT_EQ(answer.outcome, c.outcome);
    EXPECT_EQ(answer.credentials.userName, c.userName);
    EXPECT_EQ(answer.credentials.password, c.password);
    if (c.outcome == Outcome::Credentials) {
        EXPECT_EQ(answer.credentials.useAccountCredentials, c.useAccount);
    }
}

const QString kToken = QLatin1String(build::kAccountToken);

// A malformed part, such as an invalid password after a valid name, gives NoUserName with both
// fields empty, never half a pair. Only a null reply gives NoReply. The token must match exactly,
// so a trailing newline or upper case fails.
INSTANTIATE_TEST_SUITE_P(
    Table, CredentialReply,
    ::testing::Values(
        ReplyCase{"empty", QString(), Outcome::NoReply, {}, {}, true},
        ReplyCase{"token", kToken, Outcome::Credentials, kUser, kPassword, true},
        ReplyCase{"tokenWithLineBreak", kToken + u'\n', Outcome::NoUserName, {}, {}, true},
        ReplyCase{"tokenUpperCase", kToken.toUpper(), Outcome::NoUserName, {}, {}, true},
        ReplyCase{"issued", issued(QStringLiteral("u7f3"), QStringLiteral("p-9x")),
                  Outcome::Credentials, QStringLiteral("u7f3"), QStringLiteral("p-9x"), false},
        ReplyCase{"composite", composite(QStringLiteral("vx8-demo")), Outcome::Credentials,
                  QStringLiteral("vx8-demo"), kPassword, true},
        ReplyCase{"issuedNameWithoutPassword",
                  twiceBase64(QStringLiteral("u7f3")) + QLatin1String(build::kSplitIssued) +
                      QStringLiteral("!!!"),
                  Outcome::NoUserName, {}, {}, true},
        ReplyCase{"bothSecondFieldsEmpty",
                  QStringLiteral("a") + QLatin1String(build::kSplitComposite),
                  Outcome::NoUserName, {}, {}, true},
        ReplyCase{"garbage", QStringLiteral("<html>busy</html>"), Outcome::NoUserName, {}, {},
                  true},
        ReplyCase{"error", QStringLiteral("error"), Outcome::NoUserName, {}, {}, true},
        ReplyCase{"binary", QString::fromLatin1("\x01\x02\xff\xfe", 4), Outcome::NoUserName, {},
                  {}, true},
        ReplyCase{"separatorsOnly",
                  QString(QLatin1String(build::kSplitIssued)).repeated(1000), Outcome::NoUserName, {}, {},
                  true}),
    [](const ::testing::TestParamInfo<ReplyCase> &param) { return std::string(param.param.name); });

} // namespace
} // namespace voltari
