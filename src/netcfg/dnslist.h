#pragma once

// The DNS server lists the settings window offers or the user types.

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace voltari {

// More would not be used: the system resolver asks at most three servers.
inline constexpr int kMaxDnsServers = 3;

// "8.8.8.8,8.8.4.4": IPv4 addresses separated by ",", spaces around an address allowed.
// Empty for anything else: names, ports, spaces inside an address, empty pieces, more than
// kMaxDnsServers addresses, or addresses no server can have (0.x.x.x, multicast, reserved).
std::optional<std::vector<quint32>> ParseDnsList(const QString &text);

// The addresses joined by ",".
QString DnsListText(const std::vector<quint32> &servers);

} // namespace voltari
