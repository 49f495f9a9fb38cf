#pragma once

// The temporary entry of a dial: its device, security options and identifiers.

#include "platform/dialupservice.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace voltari {

// The miniport device of a protocol as the system names it in the interface language.
QString MiniportName(DialProtocol protocol, int languageCode);

// Device and security options: 128-bit encryption with MS-CHAP v2 only when strong
// encryption is asked for and the device is the PPTP miniport of the language; otherwise
// optional encryption with PAP, CHAP, MS-CHAP and MS-CHAP v2 allowed. No credentials.
DialEntry BuildDialEntry(DialProtocol protocol, bool strongEncryption, int languageCode,
                         const QString &entryName, const QString &serverAddress);

// "mmddhnszz": month and day with two digits, hour, minute and second without leading
// zeros, milliseconds with at least two digits.
QString PhonebookEntryNameAt(const QDateTime &time);
// "yyyymmddhnszz" followed by eight random decimal digits.
QString UniqueIdAt(const QDateTime &time, const QString &eightRandomDigits);

// The automatic line change interval the dial arms: (seconds + 10) × 1000 when the change
// is on ("2") and the stored interval is a whole number of at least 30 seconds.
std::optional<int> AutoChangeIntervalMs(const QString &setting, const QString &intervalText);

// The redial watch's interval after a redial: the stored seconds × 1000, when they are a
// whole number (0 leaves a timer that never fires, as stored).
std::optional<int> RedialIntervalMs(const QString &intervalText);
// The redial watch stops itself after this many redials in one run.
inline constexpr int kRedialLimit = 200;

} // namespace voltari
