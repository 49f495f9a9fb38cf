// The one-word and token replies: user check, dial credentials, the account windows, and the
// status report and expiry check made while a link is up.

#include "fuzzcheck.h"

#include "backend/obscure.h"
#include "buildsettings.h"
#include "dial/dialcredentials.h"
#include "dialogs/accountexchange.h"
#include "service/exchange.h"
#include "service/expirycheck.h"
#include "service/loginsequence.h"
#include "service/statusreport.h"
#include "textweb/httpclient.h"

#include <QRegularExpression>
#include <QSet>

namespace {

using namespace voltari;

const QSet<QString> &tokens()
{
    static const QSet<QString> set = {QStringLiteral("error"), QStringLiteral("expire"),
                                      QStringLiteral("useup"), QStringLiteral("ok")};
    return set;
}

void checkView(const AccountReplyView &view, const QString &reply)
{
    FUZZ_CHECK(view.closes == (reply == u"ok"));
    for (int languageCode = 0; languageCode <= 3; ++languageCode)
        FUZZ_CHECK(!view.message.text(languageCode).isEmpty());
}

QString twiceBase64(const QString &text)
{
    return backend::EncodeBase64Text(backend::EncodeBase64Text(text));
}

// Only the exact token, from a request that got through, ends the link.
void checkStatusReply(const QString &reply)
{
    const QByteArray token(build::kOverlimitToken);
    for (const bool ok : {false, true}) {
        const StatusVerdict verdict = JudgeStatusReply(PostResult{ok, reply});
        FUZZ_CHECK((verdict == StatusVerdict::OverLimit) == (ok && reply.toUtf8() == token));
    }
}

bool isWholeNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+$"));
    return number.match(text).hasMatch();
}

void checkExpiryReply(const QString &reply, int balloonCount)
{
    const ExpiryDecision decision = JudgeExpiryReply(reply, balloonCount);
    FUZZ_CHECK((decision.verdict == ExpiryVerdict::Expired) == (reply == u"expire"));
    FUZZ_CHECK((decision.verdict == ExpiryVerdict::UsedUp) == (reply == u"useup"));
    FUZZ_CHECK((decision.verdict == ExpiryVerdict::AccountError) == (reply == u"error"));
    if (decision.verdict != ExpiryVerdict::DaysNotice) {
        FUZZ_CHECK(decision.days.isEmpty());
        return;
    }
    // A balloon: the first two on a link, for a whole number of days no more than three.
    FUZZ_CHECK(balloonCount >= 0 && balloonCount < 2);
    FUZZ_CHECK(isWholeNumber(decision.days));
    bool isNumber = false;
    FUZZ_CHECK(decision.days.toInt(&isNumber, 10) <= 3 && isNumber);
    FUZZ_CHECK(reply.contains(decision.days));
    for (int languageCode = 0; languageCode <= 3; ++languageCode)
        FUZZ_CHECK(RemainingDaysBalloon(decision.days, languageCode).text.contains(decision.days));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString reply = fuzz::text(data, size);

    // Kinds only for the exact tokens; anything else that is not empty is a payload.
    const ReplyKind kind = ClassifyReply(reply);
    FUZZ_CHECK((kind == ReplyKind::Empty) == reply.isEmpty());
    FUZZ_CHECK((kind == ReplyKind::Payload) == (!reply.isEmpty() && !tokens().contains(reply)));

    const LoginOutcome outcome = JudgeUserCheckReply(reply);
    FUZZ_CHECK((outcome == LoginOutcome::NetworkProblem) == reply.isEmpty());
    FUZZ_CHECK((outcome == LoginOutcome::WrongCredentials) == (reply == u"error"));
    if (outcome != LoginOutcome::Success) {
        for (int languageCode = 0; languageCode <= 3; ++languageCode)
            FUZZ_CHECK(!LoginOutcomeView(outcome, languageCode).message.text.isEmpty());
    }

    checkView(RegistrationReplyView(reply), reply);
    checkView(RechargeReplyView(reply), reply);
    checkView(PasswordReplyView(reply), reply);

    // Whatever the credential reply, the dial never gets a name without a password, nor
    // an empty name.
    const QString user = QStringLiteral("demo"), password = QStringLiteral("demo123");
    const CredentialAnswer answer = ReadCredentialReply(reply, user, password);
    FUZZ_CHECK((answer.outcome == CredentialAnswer::Outcome::NoReply) == reply.isEmpty());
    if (answer.outcome == CredentialAnswer::Outcome::Credentials) {
        FUZZ_CHECK(!answer.credentials.userName.isEmpty());
        FUZZ_CHECK(!answer.credentials.password.isEmpty());
        if (answer.credentials.useAccountCredentials)
            FUZZ_CHECK(answer.credentials.password == password);
    }

    // Issued credentials as the back end writes them come back as they were sent, one
    // character per UTF-8 byte.
    const qsizetype cut = size > 0 ? data[0] % (reply.size() + 1) : 0;
    const QString issuedUser = reply.left(cut), issuedPassword = reply.mid(cut);
    const QString issued = twiceBase64(issuedUser) + QLatin1String(build::kSplitIssued) +
                           backend::LayeredEncodeA(issuedPassword);
    const CredentialAnswer read = ReadCredentialReply(issued, user, password);
    if (!issuedUser.isEmpty() && !issuedPassword.isEmpty()) {
        FUZZ_CHECK(read.outcome == CredentialAnswer::Outcome::Credentials);
        FUZZ_CHECK(!read.credentials.useAccountCredentials);
        FUZZ_CHECK(read.credentials.userName == QString::fromLatin1(issuedUser.toUtf8()));
        FUZZ_CHECK(read.credentials.password == QString::fromLatin1(issuedPassword.toUtf8()));
    } else {
        FUZZ_CHECK(read.outcome == CredentialAnswer::Outcome::NoUserName);
    }

    // The replies while a link is up, as UTF-8, through the reply code page and as any
    // UTF-16; the first byte also gives the number of balloons already shown.
    const int balloonCount = size > 0 ? int(data[0] % 5) - 1 : 0;
    for (const QString &text : {reply, DecodeReply(fuzz::bytes(data, size)),
                                fuzz::codeUnits(data, size)}) {
        checkStatusReply(text);
        checkExpiryReply(text, balloonCount);
    }
    return 0;
}
