/*
 * Formats the route table, the ARP cache and the adapter list as text lines of fixed-width fields
 * separated by "|", with IPv4 addresses in the right-aligned dump form. Each dump has two entry
 * points: one formats an IpTable that was already read, and the other reads the table through
 * IpHelper and passes it on. A table whose read failed becomes a single line holding its error
 * text. Route rows are copied and sorted first, while ARP and adapter rows keep the order the
 * table gives them. In each name switch, an enum value without a case of its own falls through to
 * "other" or "unknown".
 */
#include "netcfg/iptextdumps.h"

#include "netcfg/ipv4text.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace voltari {
namespace {

// Enum values with no case of their own, Other included, reach the return below the switch.
const char *routeTypeName(RouteType type)
{
    switch (type) {
    case RouteType::Invalid:
        return "invalid";
    case RouteType::Direct:
        return "direct";
    case RouteType::Indirect:
        return "indirect";
    case RouteType::Other:
        break;
    }
    return "other";
}

const char *protocolName(RouteProtocol protocol)
{
    switch (protocol) {
    case RouteProtocol::Local:
        return "local";
    case RouteProtocol::NetMgmt:
        return "netmgmt";
    case RouteProtocol::Icmp:
        return "icmp";
    case RouteProtocol::Egp:
        return "egp";
    case RouteProtocol::Ggp:
        return "ggp";
    case RouteProtocol::Hello:
        return "hello";
    case RouteProtocol::Rip:
        return "rip";
    case RouteProtocol::IsIs:
        return "is-is";
    case RouteProtocol::EsIs:
        return "es-is";
    case RouteProtocol::Cisco:
        return "cisco";
    case RouteProtocol::Bbn:
        return "bbn";
    case RouteProtocol::Ospf:
        return "ospf";
    case RouteProtocol::Bgp:
        return "bgp";
    case RouteProtocol::Dhcp:
        return "dhcp";
    case RouteProtocol::Other:
        break;
    }
    return "other";
}

const char *neighbourTypeName(NeighbourType type)
{
    switch (type) {
    case NeighbourType::Invalid:
        return "invalid";
    case NeighbourType::Dynamic:
        return "dynamic";
    case NeighbourType::Static:
        return "static";
    case NeighbourType::Other:
        break;
    }
    return "other";
}

const char *adapterTypeName(AdapterType type)
{
    switch (type) {
    case AdapterType::Ethernet:
        return "ether";
    case AdapterType::Ppp:
        return "ppp";
    case AdapterType::Loopback:
        return "loop";
    case AdapterType::Slip:
        return "slip";
    case AdapterType::Wireless:
        return "wlan";
    case AdapterType::Tunnel:
        return "tunnel";
    case AdapterType::Other:
        break;
    }
    return "other";
}

const char *statusName(OperStatus status)
{
    switch (status) {
    case OperStatus::Up:
        return "up";
    case OperStatus::Down:
        return "down";
    case OperStatus::Testing:
        return "testing";
    case OperStatus::Dormant:
        return "dormant";
    case OperStatus::NotPresent:
        return "not present";
    case OperStatus::LowerLayerDown:
        return "lower layer down";
    case OperStatus::Unknown:
        break;
    }
    return "unknown";
}

// Only the first address of a list is dumped; an empty list gives 0, which prints as "  0.  0.  0.
// 0".
quint32 firstOrZero(const std::vector<quint32> &list)
{
    return list.empty() ? 0u : list.front();
}

QString routeLine(const IpRoute &row)
{
    // Each buffer holds the 15 characters of "ddd.ddd.ddd.ddd" plus the terminating zero, which is
    // the size WriteIpv4DumpText writes into.
    char destination[16];
    char mask[16];
    char nextHop[16];
    WriteIpv4DumpText(row.destination, destination);
    WriteIpv4DumpText(row.mask, mask);
    WriteIpv4DumpText(row.nextHop, nextHop);
    char line[160];
    // %8.8x pads the interface index with zeros to eight hex digits, and %5.5u and %2.2u zero-pad
    // the AS number and the metric, so metric 5 prints as "05".
    const int size =
        std::snprintf(line, sizeof line, "%15s|%15s|%15s|%8.8x|%7s|   %5.5u|    %7s|        %2.2u",
                      destination, mask, nextHop, row.interfaceIndex, routeTypeName(row.type),
                      row.nextHopAs, protocolName(row.protocol), row.metric);
    // snprintf returns the length the whole text would have had, so the size is clamped to the 159
    // characters actually stored when the line was cut short.
    return QString::fromLatin1(line, std::min<qsizetype>(size, qsizetype(sizeof line) - 1));
}

} // namespace

void SortRoutes(std::vector<IpRoute> &rows)
{
    std::sort(rows.begin(), rows.end(), [](const IpRoute &a, const IpRoute &b) {
        return std::tie(a.destination, a.mask, a.metric, a.nextHop, a.interfaceIndex) <
               std::tie(b.destination, b.mask, b.metric, b.nextHop, b.interfaceIndex);
    });
}

QStringList RouteTableText(const IpTable<IpRoute> &table)
{
    if (!table.ok())
        return {table.error};
    // The table is const, so its rows are copied before sorting.
    std::vector<IpRoute> rows = table.rows;
    SortRoutes(rows);
    QStringList lines;
    lines.reserve(qsizetype(rows.size()));
    for (const IpRoute &row : rows)
        lines.append(routeLine(row));
    return lines;
}

QStringList RouteTableText(IpHelper &ip)
{
    return RouteTableText(ip.routes());
}

QString PhysicalAddressText(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QStringLiteral("00-00-00-00-00-00");
    // toHex('-') writes lowercase hex pairs joined by '-', and these are upper-cased: bytes 3E 13
    // give "3E-13". An array of any length is written as it is; only an empty one gets the six
    // zero pairs.
    return QString::fromLatin1(bytes.toHex('-').toUpper());
}

QStringList ArpTableText(const IpTable<IpNeighbour> &table)
{
    if (!table.ok())
        return {table.error};
    if (table.rows.empty())
        return {QStringLiteral(" ARP-cache empty.")};
    QStringList lines;
    lines.reserve(qsizetype(table.rows.size()));
    for (const IpNeighbour &row : table.rows) {
        // Converted to Latin-1 bytes so that constData() can feed the %s field.
        const QByteArray physical = PhysicalAddressText(row.physicalAddress).toLatin1();
        char address[16];
        WriteIpv4DumpText(row.address, address);
        lines.append(QString::asprintf("%8x | %12s | %16s| %10s", row.interfaceIndex,
                                       physical.constData(), address, neighbourTypeName(row.type)));
    }
    return lines;
}

QStringList ArpTableText(IpHelper &ip)
{
    return ArpTableText(ip.neighbours());
}

QStringList AdapterListText(const IpTable<IpAdapter> &table)
{
    if (!table.ok())
        return {table.error};
    QStringList lines;
    for (const IpAdapter &adapter : table.rows) {
        if (adapter.type == AdapterType::Loopback)
            continue;
        lines.append(adapter.name + u'|' + adapter.description + u'|' + adapter.friendlyName);

        const QByteArray physical = PhysicalAddressText(adapter.physicalAddress).toLatin1();
        char gateway[16];
        char dhcp[16];
        char wins[16];
        char dns[16];
        WriteIpv4DumpText(firstOrZero(adapter.gateways), gateway);
        WriteIpv4DumpText(firstOrZero(adapter.dhcpServers), dhcp);
        WriteIpv4DumpText(firstOrZero(adapter.winsServers), wins);
        WriteIpv4DumpText(firstOrZero(adapter.dnsServers), dns);
        // The DHCP flag prints as 1 or 0, and the type name is left-aligned in six characters.
        lines.append(QString::asprintf("%8.8x|%-6s|%16s|%2d|%16s|%16s|%16s|%16s|%-30s",
                                       adapter.index, adapterTypeName(adapter.type),
                                       physical.constData(), adapter.dhcpEnabled ? 1 : 0, gateway,
                                       dhcp, wins, dns, statusName(adapter.status)));

        if (!adapter.addresses.empty()) {
            // The count comes first, then each address with its mask in dump form; every pair is
            // followed by " | ", the last one included.
            QString addresses =
                QString::number(adapter.addresses.size()) + QStringLiteral(" IP Addresse(s): ");
            for (const AdapterAddress &a : adapter.addresses)
                addresses +=
                    Ipv4DumpText(a.address) + u'/' + Ipv4DumpText(a.mask) + QStringLiteral(" | ");
            lines.append(addresses);
        }
        // A line of two spaces closes each adapter's block.
        lines.append(QStringLiteral("  "));
    }
    // Reached with no lines when the table is empty or holds only loopback adapters.
    if (lines.isEmpty())
        return {QStringLiteral("no entries.")};
    return lines;
}

QStringList AdapterListText(IpHelper &ip)
{
    return AdapterListText(ip.adapters());
}

} // namespace voltari
