#pragma once

// The single-line speed test: seven echoes to the chosen line, one text line per reply.

#include "platform/icmpecho.h"

#include <QString>

#include <optional>

namespace voltari {

inline constexpr int kSpeedTestEchoes = 7;
inline constexpr int kSpeedTestPayloadBytes = 32;
inline constexpr int kSpeedTestTimeoutMs = 1000;

EchoRequest SpeedTestRequest(const QString &address);

// Empty, or the "选择服务器" placeholder (any letter case): there is no line to test.
bool SpeedTestHasNoLine(const QString &lineText);

// The server address of a line record: its first field, decoded.
QString SpeedTestAddress(const QString &lineRecord);

// The line's text up to its first ",".
QString SpeedTestLabel(const QString &lineText);

// The list line for one echo, or nothing when the echo could not be sent at all (a name
// that does not resolve, a send error, no socket): that ends the test.
std::optional<QString> SpeedTestResultLine(const QString &label, const EchoResult &result);
// What the user is told when an echo ended the test for a reason that is not the line's:
// this process may not send ICMP (the batch probe's notice). Nothing otherwise.
std::optional<QString> SpeedTestEndNotice(const EchoResult &result, int languageCode);

QString SpeedTestTitle(int languageCode);
QString SpeedTestRetryCaption(int languageCode);
// The line has no record in the catalogue.
QString SpeedTestNoRecordMessage(int languageCode);
// A reply came while no line is chosen.
QString SpeedTestNoLineMessage(int languageCode);

} // namespace voltari
