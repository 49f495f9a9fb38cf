/*
 * Turns the date-check reply into a verdict and the texts shown for it. JudgeExpiryReply sorts the
 * reply with ClassifyReply first, so the three account tokens decide the verdict whatever the
 * balloon count. Any other reply is read as a key:value pair for a remaining-days notice.
 * ExpiryDisconnectView and RemainingDaysBalloon then give the status, message or balloon for that
 * verdict in the chosen language.
 */
#include "service/expirycheck.h"

#include "service/loginsequence.h"
#include "shell/language.h"
#include "textweb/MYString.h"
#include "textweb/codecs.h"

namespace voltari {

namespace {

constexpr int kBalloonsPerLink = 2;
constexpr int kNoticeDays = 3;

bool isRemainingDaysKey(const QString &key)
{
    // The key may be the English form, the simplified Chinese form, or its traditional conversion,
    // and it only has to be contained in fields[0].
    const QString simplified = QStringLiteral("剩余天数");
    return key.contains(u"remaind day", Qt::CaseInsensitive) ||
           key.contains(ToTraditional(simplified), Qt::CaseInsensitive) ||
           key.contains(simplified, Qt::CaseInsensitive);
}

// Sign and digits only: the number reader stops at a NUL, so "0" followed by NULs would
// read as 0 and the NULs would reach the balloon.
bool isWholeNumberText(const QString &text)
{
    // A lone sign is rejected, because for "-" i becomes 1, which equals the size. An empty string
    // is rejected too, since i is 0 and equals the size.
    qsizetype i = text.startsWith(u'+') || text.startsWith(u'-') ? 1 : 0;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return false;
    }
    return true;
}

} // namespace

ExpiryDecision JudgeExpiryReply(const QString &reply, int balloonCount)
{
    switch (ClassifyReply(reply)) {
    case ReplyKind::Expire:
        return {ExpiryVerdict::Expired, {}};
    case ReplyKind::UseUp:
        return {ExpiryVerdict::UsedUp, {}};
    case ReplyKind::Error:
        return {ExpiryVerdict::AccountError, {}};
    case ReplyKind::Empty:
    case ReplyKind::Ok:
    case ReplyKind::Payload:
        break;
    }
    // With a count of 0 or 1 a notice can still be shown; a count of 2 or more, or a negative
    // count, gives Nothing.
    if (balloonCount < 0 || balloonCount >= kBalloonsPerLink)
        return {};
    const std::shared_ptr<Istrings> text = NewStrings();
    text->SetText(reply);
    // fields[0] holds the key and fields[1] the day count; for "remaind day: 2" the trimmed days
    // text is "2".
    const std::array<QString, 5> fields = text->Split5(QStringLiteral(":"));
    if (!isRemainingDaysKey(fields[0]))
        return {};
    const QString daysText = fields[1].trimmed();
    bool isNumber = isWholeNumberText(daysText);
    // toInt clears isNumber when the digits overflow an int, so an eleven-digit count is ignored
    // like text.
    const int days = isNumber ? daysText.toInt(&isNumber, 10) : 0;
    // Only counts above 3 are dropped: "3" gives DaysNotice and "4" gives Nothing.
    if (!isNumber || days > kNoticeDays)
        return {};
    // The trimmed text is returned rather than the parsed int, so "+2" is shown as "+2".
    return {ExpiryVerdict::DaysNotice, daysText};
}

ForcedDisconnectView ExpiryDisconnectView(ExpiryVerdict verdict, int languageCode)
{
    // All three disconnect verdicts use the over-limit status label; only the message differs.
    const QString status = OverLimitView(languageCode).status;
    switch (verdict) {
    case ExpiryVerdict::Expired:
        return {status, LoginOutcomeView(LoginOutcome::Expired, languageCode).message.text};
    case ExpiryVerdict::UsedUp:
        return {status, LoginOutcomeView(LoginOutcome::UsedUp, languageCode).message.text};
    case ExpiryVerdict::AccountError:
        return {status, DisplayText(languageCode,
                                    u"This account  exist error, please contact customer service",
                                    u"此帐户存在错误，请联系客服人员")};
    case ExpiryVerdict::Nothing:
    case ExpiryVerdict::DaysNotice:
        break;
    }
    // Nothing and DaysNotice give an empty view.
    return {};
}

ExpiryBalloon RemainingDaysBalloon(const QString &days, int languageCode)
{
    return {DisplayText(languageCode, u"Expired prompt", u"过期提醒"),
            DisplayText(languageCode,
                        QStringLiteral("Your Account remaind day:%1day,please top up in time").arg(days),
                        QStringLiteral("您的帐户剩余天数为%1天，请及时充值").arg(days))};
}

} // namespace voltari
