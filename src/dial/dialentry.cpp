/*
 * Pure helpers for a dial: the device and security options of the temporary phonebook entry, its
 * time-based names, and the two timer intervals read from stored settings. None of them touch the
 * system; runDial feeds their results to the entry writer and to the timers.
 */
#include "dial/dialentry.h"

#include "shell/language.h"

namespace voltari {

QString MiniportName(DialProtocol protocol, int languageCode)
{
    const bool pptp = protocol == DialProtocol::Pptp;
    // The device name depends on the language, so any later comparison must use the same language
    // code.
    return pptp ? DisplayText(languageCode, u"WAN Miniport (PPTP)", u"WAN 微型端口 (PPTP)")
                : DisplayText(languageCode, u"WAN Miniport (L2TP)", u"WAN 微型端口 (L2TP)");
}

DialEntry BuildDialEntry(DialProtocol protocol, bool strongEncryption, int languageCode,
                         const QString &entryName, const QString &serverAddress)
{
    DialEntry entry;
    entry.name = entryName;
    entry.phoneNumber = serverAddress;
    entry.protocol = protocol;
    entry.deviceName = MiniportName(protocol, languageCode);
    entry.requireDataEncryption = true;
    entry.requireEncryptedPassword = true;
    entry.allowMsChap2 = true;
    entry.headerCompression = true;
    entry.softwareCompression = true;
    entry.remoteDefaultGateway = true;

    // Compares device names, not the protocol. An L2TP entry carries the L2TP miniport name, which
    // is not the PPTP one, so strong encryption stays off for it. When strong is on, PAP, CHAP and
    // MS-CHAP are all turned off.
    const bool strong =
        strongEncryption && entry.deviceName == MiniportName(DialProtocol::Pptp, languageCode);
    entry.strongEncryption = strong;
    entry.allowPap = !strong;
    entry.allowChap = !strong;
    entry.allowMsChap = !strong;
    return entry;
}

QString PhonebookEntryNameAt(const QDateTime &time)
{
    const QDate date = time.date();
    const QTime clock = time.time();
    // Only month, day and milliseconds are padded, so the length varies. For example, 9:05:04 with
    // 7 ms adds "95407" after the four month and day digits.
    return QStringLiteral("%1%2%3%4%5%6")
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(clock.hour())
        .arg(clock.minute())
        .arg(clock.second())
        .arg(clock.msec(), 2, 10, QLatin1Char('0'));
}

QString UniqueIdAt(const QDateTime &time, const QString &eightRandomDigits)
{
    // Uses the same time as the entry name, so the id is the padded year, then that name, then the
    // digits.
    return QString::number(time.date().year()).rightJustified(4, u'0') +
           PhonebookEntryNameAt(time) + eightRandomDigits;
}

std::optional<int> AutoChangeIntervalMs(const QString &setting, const QString &intervalText)
{
    // Any setting other than "2" means the automatic change is off.
    if (setting != u"2" || intervalText.isEmpty())
        return std::nullopt;
    bool ok = false;
    const int seconds = intervalText.trimmed().toInt(&ok);
    // Beyond 24 days the millisecond count of a timer would overflow.
    if (!ok || seconds < 30 || seconds > 86400 * 24)
        return std::nullopt;
    // The extra 10 seconds are added after the range check: "60" gives 70000 ms, while "29" gives
    // nothing.
    return (seconds + 10) * 1000;
}

std::optional<int> RedialIntervalMs(const QString &intervalText)
{
    if (intervalText.isEmpty())
        return std::nullopt;
    bool ok = false;
    const int seconds = intervalText.trimmed().toInt(&ok);
    // There is no lower bound besides 0, unlike the change interval: "15" gives 15000 ms, while
    // "-1" or "abc" gives nothing.
    if (!ok || seconds < 0 || seconds > 86400 * 24)
        return std::nullopt;
    return seconds * 1000;
}

} // namespace voltari
