/*
 * Converts between comma-separated DNS server text and a list of IPv4 addresses held as 32-bit
 * values whose top byte is the first octet.
 */
#include "netcfg/dnslist.h"

#include "netcfg/ipv4text.h"

#include <QStringList>

namespace voltari {

std::optional<std::vector<quint32>> ParseDnsList(const QString &text)
{
    const QStringList pieces = text.split(u',');
    // The count is checked before any piece is parsed, so a fourth piece fails the list even when
    // it is empty.
    if (pieces.size() > kMaxDnsServers)
        return std::nullopt;
    std::vector<quint32> servers;
    for (const QString &piece : pieces) {
        const std::optional<quint32> address = ParseIpv4Address(piece);
        if (!address)
            return std::nullopt;
        const quint32 first = *address >> 24;
        if (first == 0 || first >= 224)
            return std::nullopt;
        servers.push_back(*address);
    }
    return servers;
}

QString DnsListText(const std::vector<quint32> &servers)
{
    QStringList texts;
    for (const quint32 server : servers)
        texts.append(Ipv4Text(server));
    return texts.join(u',');
}

} // namespace voltari
