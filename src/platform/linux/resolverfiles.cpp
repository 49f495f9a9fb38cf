/*
 * Parses the resolver files Linux leaves behind, the nameserver lines of a resolv.conf and the
 * server keys of a systemd-networkd lease, turning each IPv4 address into a host-order number and
 * skipping anything that does not parse.
 */
#include "platform/linux/resolverfiles.h"

#include <QFile>

#include <arpa/inet.h>

namespace voltari {
namespace {

bool parseAddress(QStringView text, quint32 *out)
{
    const QByteArray latin = text.trimmed().toLatin1();
    in_addr addr{};
    if (latin.isEmpty() || ::inet_pton(AF_INET, latin.constData(), &addr) != 1)
        return false;
    *out = ntohl(addr.s_addr);
    return true;
}

void appendAddresses(QStringView list, std::vector<quint32> &out)
{
    // Splits on single spaces; empty pieces from doubled spaces are skipped.
    for (const QStringView piece : list.split(u' ', Qt::SkipEmptyParts)) {
        quint32 address = 0;
        if (parseAddress(piece, &address))
            out.push_back(address);
    }
}

} // namespace

std::vector<quint32> ResolvConfNameservers(QStringView text)
{
    std::vector<quint32> servers;
    for (QStringView line : text.split(u'\n')) {
        line = line.trimmed();
        if (!line.startsWith(u"nameserver"))
            continue;
        const QStringView rest = line.mid(10);
        if (rest.isEmpty() || !rest.front().isSpace())
            continue;
        quint32 address = 0;
        if (parseAddress(rest.trimmed().split(u' ').front().split(u'\t').front(), &address))
            servers.push_back(address);
    }
    return servers;
}

LeaseInfo ParseNetworkdLease(QStringView text)
{
    LeaseInfo lease;
    for (QStringView line : text.split(u'\n')) {
        line = line.trimmed();
        if (line.startsWith(u"SERVER_ADDRESS="))
            appendAddresses(line.mid(15), lease.dhcpServers);
        else if (line.startsWith(u"DNS="))
            appendAddresses(line.mid(4), lease.dnsServers);
    }
    return lease;
}

QString ReadSmallTextFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reads at most 256 KiB; any later text is ignored.
    return QString::fromUtf8(file.read(qint64{256} * 1024));
}

} // namespace voltari
