#pragma once

// The dialling operations' values in the helper protocol's JSON, written and read the same
// way by the client's proxy and the daemon.

#include "platform/dialupservice.h"

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

namespace voltari::helper {

enum class WithPassword { No, Yes };

QJsonObject DialEntryToJson(const DialEntry &entry, WithPassword password);
// Nothing when a field is missing or of the wrong type; only the password may be left out.
std::optional<DialEntry> DialEntryFromJson(const QJsonValue &value);

QJsonObject LinkStatusToJson(const LinkStatus &status);
std::optional<LinkStatus> LinkStatusFromJson(const QJsonObject &object);

// null when there are none.
QJsonValue LinkAddressesToJson(const std::optional<LinkAddresses> &addresses);
std::optional<LinkAddresses> LinkAddressesFromJson(const QJsonValue &value);
QJsonValue LinkCountersToJson(const std::optional<LinkCounters> &counters);
std::optional<LinkCounters> LinkCountersFromJson(const QJsonValue &value);

// The first active link, its handle the daemon's; null when none.
QJsonValue ActiveConnectionToJson(const std::optional<ActiveConnection> &active);
std::optional<ActiveConnection> ActiveConnectionFromJson(const QJsonValue &value);

// A dial's progress report as an event's fields (the handle is the daemon's).
QJsonObject DialProgressFields(quint64 handle, quint16 state, const QString &text);
struct DialProgress {
    quint64 handle = 0;
    quint16 state = 0;
    QString text;
};
std::optional<DialProgress> DialProgressFromJson(const QJsonObject &event);

inline constexpr char kDialProgressEvent[] = "dial.progress";

} // namespace voltari::helper
