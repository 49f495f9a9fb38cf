/*
 * Turns batch-probe settings and echo results into what the line view shows: the echo request for
 * one line, the delay text written into a row, and the captions and counter of the probe controls.
 * ProbeOutcomeFor carries one EchoResult to a row: it decides whether the row is written at all,
 * whether it gets a millisecond figure or the no-reply text, and whether a lost probe is counted.
 * The text functions pick their language through DisplayText. ProbeCaptionSaysRunning compares
 * against the pause caption for the same languageCode, so callers must pass the code the caption
 * was made with.
 */
#include "lines/probing.h"

#include "shell/language.h"

namespace voltari {

EchoRequest ProbeRequest(const QString &ip)
{
    return {ip, kProbePayloadBytes, kProbeTtl, kProbeTimeoutMs};
}

// Round trips of zero or less give 0 rather than a negative figure. The multiply runs before the
// divide, so the integer division truncates only once: 1500 us gives 13500 / 10000 = 1.
int ProbeDelayMs(qint64 rttMicros)
{
    if (rttMicros <= 0)
        return 0;
    // 0.9 x rtt / 1000 in integers, so 47000 us gives exactly 42.
    return int(rttMicros * 9 / 10000);
}

QString NoReplyText(int languageCode)
{
    return DisplayText(languageCode, u"Unknown", u"禁ping");
}

ProbeOutcome ProbeOutcomeFor(const EchoResult &result, int languageCode)
{
    ProbeOutcome out;
    switch (result.status) {
    case EchoStatus::Reply:
        out.store = true;
        out.delay = QString::number(ProbeDelayMs(result.rttMicros));
        break;
    case EchoStatus::NoSocket:
        // Not the line's fault: marking it unreachable would mislead.
        out.noSocket = true;
        break;
    case EchoStatus::Cancelled:
        // Probing stopped while this echo waited: the row keeps its value.
        break;
    // Every failure that concerns the line itself stores the no-reply text and counts one lost
    // probe, unlike NoSocket and Cancelled, which leave the row untouched.
    case EchoStatus::TimedOut:
    case EchoStatus::Unreachable:
    case EchoStatus::SendFailed:
    case EchoStatus::NameNotResolved:
        out.store = true;
        out.delay = NoReplyText(languageCode);
        out.lost = true;
        break;
    }
    return out;
}

QString NoIcmpMessage(int languageCode)
{
    return DisplayText(
        languageCode,
        u"Cannot send ICMP echo (needs root, cap_net_raw or ping_group_range); "
        u"latency is not measured",
        u"无法发送ICMP回显（需要root、cap_net_raw或ping_group_range权限），无法测速");
}

QString ProbeStartCaption(int languageCode)
{
    return DisplayText(languageCode, u"Bat Speed", u"批量测速");
}

QString ProbePauseCaption(int languageCode)
{
    return DisplayText(languageCode, u"Pause Speed", u"暂停测速");
}

bool ProbeCaptionSaysRunning(const QString &caption, int languageCode)
{
    // The running state is read back from the button caption, so a caption made in another
    // language than languageCode reads as idle.
    return caption == ProbePauseCaption(languageCode);
}

QString ProbeCounterText(int queued, int threads)
{
    return QString::number(queued) + QLatin1Char('/') + QString::number(threads);
}

QString ProbeStoppedCounterText()
{
    return QStringLiteral("PNA/PNA");
}

} // namespace voltari
