/*
 * Helpers for the single-line speed test: they build its echo request, decide whether a line is
 * chosen, take the address and label from a line, and turn each echo result into a list line or an
 * end to the test. The address comes from the catalogue record's scrambled field through
 * LayeredDecodeB, and the label from the shown line text. SpeedTestResultLine and
 * SpeedTestEndNotice read the same result. When the first gives nothing, the second says whether
 * the cause was a missing ICMP socket.
 */
#include "lines/speedtest.h"

#include "lines/probing.h"
#include "service/linelist.h"
#include "shell/language.h"
#include "textweb/MYString.h"
#include "textweb/codecs.h"

namespace voltari {

EchoRequest SpeedTestRequest(const QString &address)
{
    return {address, kSpeedTestPayloadBytes, 64, kSpeedTestTimeoutMs};
}

// The placeholder may appear anywhere in the text and letter case is ignored. Text that is only
// whitespace also counts as no line.
bool SpeedTestHasNoLine(const QString &lineText)
{
    return lineText.contains(u"选择服务器", Qt::CaseInsensitive) || lineText.trimmed().isEmpty();
}

QString SpeedTestAddress(const QString &lineRecord)
{
    return LayeredDecodeB(SplitLineRecord(lineRecord).scrambledAddress);
}

QString SpeedTestLabel(const QString &lineText)
{
    const QStringList pieces = SplitPieces(lineText, QStringLiteral(","), 5);
    return pieces.isEmpty() ? QString() : pieces.first();
}

std::optional<QString> SpeedTestResultLine(const QString &label, const EchoResult &result)
{
    switch (result.status) {
    case EchoStatus::NameNotResolved:
    case EchoStatus::SendFailed:
    case EchoStatus::NoSocket:
    case EchoStatus::Cancelled:
        return std::nullopt;
    case EchoStatus::TimedOut:
    case EchoStatus::Unreachable:
        return QStringLiteral("Request timed out.");
    case EchoStatus::Reply:
        break;
    }
    // Microseconds are truncated to whole milliseconds. 23456 us gives "label:  time=23 ms", 999
    // us gives 0 and shows "time<1 ms", and 1000 ms or more reads as timed out, the same limit as
    // kSpeedTestTimeoutMs.
    const qint64 ms = result.rttMicros / 1000;
    if (ms >= 1000)
        return QStringLiteral("Request timed out.");
    if (ms <= 0)
        return QStringLiteral("%1:  time<1 ms").arg(label);
    return QStringLiteral("%1:  time=%2 ms").arg(label).arg(ms);
}

std::optional<QString> SpeedTestEndNotice(const EchoResult &result, int languageCode)
{
    // Only a missing socket produces a notice. The other results that end the test, an unresolved
    // name, a send error or cancellation, end it silently.
    if (result.status != EchoStatus::NoSocket)
        return std::nullopt;
    return NoIcmpMessage(languageCode);
}

QString SpeedTestTitle(int languageCode)
{
    return DisplayText(languageCode, u"Test Speed", u"速度测试");
}

QString SpeedTestRetryCaption(int languageCode)
{
    return DisplayText(languageCode, u"Retry Test", u"重新测试");
}

QString SpeedTestNoRecordMessage(int languageCode)
{
    return DisplayText(languageCode, u"Error occurred, please close the program to run",
                       u"发生错误，请关闭程序再重新运行");
}

QString SpeedTestNoLineMessage(int languageCode)
{
    return DisplayText(languageCode, u"The error occurred, please retry",
                       u"发生错误，请关闭程序再重新运行");
}

} // namespace voltari
