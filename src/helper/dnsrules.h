#pragma once

// What the daemon accepts for the DNS operations. Each check returns why a value is
// refused, or an empty text when it is allowed.

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <span>

namespace voltari::helper {

inline constexpr std::size_t kMaxDnsServers = 8;

// An interface name as the kernel allows it: 1 to 15 bytes, no "/", ":" or white space,
// not "." or "..".
QString AdapterNameProblem(const QString &name);

// 1 to kMaxDnsServers servers, none in 0.0.0.0/8, multicast or broadcast.
QString DnsServersProblem(std::span<const quint32> servers);

} // namespace voltari::helper
