#pragma once

// Where Linux keeps what an adapter's DHCP lease and the resolver were told.

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <vector>

namespace voltari {

// IPv4 "nameserver" lines of a resolv.conf, in order (host-order addresses).
std::vector<quint32> ResolvConfNameservers(QStringView text);

// A systemd-networkd lease file ("KEY=value" lines).
struct LeaseInfo {
    std::vector<quint32> dhcpServers; // SERVER_ADDRESS
    std::vector<quint32> dnsServers;  // DNS, space-separated
};
LeaseInfo ParseNetworkdLease(QStringView text);

// The file's text, or empty when it cannot be read; small files only.
QString ReadSmallTextFile(const QString &path);

} // namespace voltari
