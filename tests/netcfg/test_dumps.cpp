/*
 * Checks the fixed-column text dumps made from route, neighbour and adapter tables, and the
 * readers that take values back out of that text: the default gateway, the gateway's interface
 * index and the adapter names. Each expected string is compared whole, padding included, since the
 * readers work on this text rather than on the tables.
 */
#include "netcfg/dumpreaders.h"
#include "netcfg/iptextdumps.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

// A route with a next hop is Indirect, one without is Direct; protocol is NetMgmt unless a test
// overwrites it.
IpRoute route(quint32 destination, quint32 mask, quint32 nextHop, quint32 index, quint32 metric = 0)
{
    IpRoute r;
    r.destination = destination;
    r.mask = mask;
    r.nextHop = nextHop;
    r.interfaceIndex = index;
    r.metric = metric;
    r.type = nextHop ? RouteType::Indirect : RouteType::Direct;
    r.protocol = RouteProtocol::NetMgmt;
    return r;
}

// Its gateway and DNS server reappear in the fifth and eighth fields of its number line in the
// adapter dump.
IpAdapter lanAdapter()
{
    IpAdapter a;
    a.name = u"v0"_s;
    a.description = u"veth"_s;
    a.friendlyName = u"LAN"_s;
    a.index = 3;
    a.type = AdapterType::Ethernet;
    a.physicalAddress = QByteArray::fromHex("020000a0b0c1");
    a.gateways = {0xC0A80101u};
    a.dnsServers = {0x0AFFFF35u};
    a.status = OperStatus::Up;
    a.addresses = {{0xC0A8010Au, 0xFFFFFF00u}};
    return a;
}

// Two /32 addresses and DHCP on, which shows as 1 in the fourth field of its number line.
IpAdapter vpnAdapter()
{
    IpAdapter a;
    a.name = u"ppp0"_s;
    a.description = u"ppp"_s;
    a.friendlyName = u"ppp0"_s;
    a.index = 0x1f;
    a.type = AdapterType::Ppp;
    a.dhcpEnabled = true;
    a.status = OperStatus::Up;
    a.addresses = {{0x0A000001u, 0xFFFFFFFFu}, {0x0A00000Cu, 0xFFFFFFFFu}};
    return a;
}

TEST(Dumps, RouteLinesHaveTheirFixedColumns)
{
    IpTable<IpRoute> table;
    table.rows = {route(0x0A000000u, 0xFF000000u, 0, 0x1a, 5), route(0, 0, 0xC0A80101u, 3, 100)};
    table.rows[1].protocol = RouteProtocol::Dhcp;
    // The default route is printed first though it was added second.
    EXPECT_EQ(RouteTableText(table),
              QStringList({u"  0.  0.  0.  0|  0.  0.  0.  0|192.168.  1.  1|00000003|indirect|"
                           u"   00000|       dhcp|        100"_s,
                           u" 10.  0.  0.  0|255.  0.  0.  0|  0.  0.  0.  0|0000001a| direct|"
                           u"   00000|    netmgmt|        05"_s}));
}

TEST(Dumps, ArpLinesHaveTheirFixedColumns)
{
    IpTable<IpNeighbour> table;
    // Interface indices print as hex, MACs as dashed upper-case pairs, and an empty MAC as all
    // zeros.
    table.rows = {{0x1a, QByteArray::fromHex("3e13e64808ed"), 0xC0A80101u, NeighbourType::Static},
                  {3, {}, 0x0A000002u, NeighbourType::Invalid}};
    EXPECT_EQ(ArpTableText(table),
              QStringList({u"      1a | 3E-13-E6-48-08-ED |  192.168.  1.  1|     static"_s,
                           u"       3 | 00-00-00-00-00-00 |   10.  0.  0.  2|    invalid"_s}));
}

// A block is the name line, the number line, an address line when there are addresses, then a
// two-space line.
TEST(Dumps, AdapterBlocksHaveFourLinesOrThreeWithoutAddresses)
{
    IpTable<IpAdapter> table;
    IpAdapter bare = vpnAdapter();
    bare.addresses.clear();
    table.rows = {lanAdapter(), bare};
    EXPECT_EQ(AdapterListText(table),
              QStringList({u"v0|veth|LAN"_s,
                           u"00000003|ether |02-00-00-A0-B0-C1| 0| 192.168.  1.  1|"
                           u"   0.  0.  0.  0|   0.  0.  0.  0|  10.255.255. 53|"
                           u"up                            "_s,
                           u"1 IP Addresse(s): 192.168.  1. 10/255.255.255.  0 | "_s, u"  "_s,
                           u"ppp0|ppp|ppp0"_s,
                           u"0000001f|ppp   |00-00-00-00-00-00| 1|   0.  0.  0.  0|"
                           u"   0.  0.  0.  0|   0.  0.  0.  0|   0.  0.  0.  0|"
                           u"up                            "_s,
                           u"  "_s}));
}

TEST(Dumps, EmptyAndFailedReads)
{
    IpTable<IpRoute> noRoutes;
    // An empty route table yields no lines at all, unlike the ARP and adapter dumps, which print a
    // notice.
    EXPECT_TRUE(RouteTableText(noRoutes).isEmpty());
    EXPECT_EQ(ArpTableText(IpTable<IpNeighbour>{}), QStringList({u" ARP-cache empty."_s}));
    EXPECT_EQ(AdapterListText(IpTable<IpAdapter>{}), QStringList({u"no entries."_s}));

    // A loopback adapter is left out of the dump, so a table of only lo reads as empty.
    IpTable<IpAdapter> onlyLoopback;
    IpAdapter lo;
    lo.name = u"lo"_s;
    lo.type = AdapterType::Loopback;
    onlyLoopback.rows = {lo};
    EXPECT_EQ(AdapterListText(onlyLoopback), QStringList({u"no entries."_s}));

    // A read error replaces the dump with its message.
    IpTable<IpRoute> failedRoutes;
    failedRoutes.error = u"Permission denied"_s;
    EXPECT_EQ(RouteTableText(failedRoutes), QStringList({u"Permission denied"_s}));
    IpTable<IpNeighbour> failedArp;
    failedArp.error = u"Permission denied"_s;
    EXPECT_EQ(ArpTableText(failedArp), QStringList({u"Permission denied"_s}));
}

TEST(DumpReaders, DefaultGatewayIsTheNextHopOfTheLowestRoute)
{
    IpTable<IpRoute> table;
    table.rows = {route(0x0A000000u, 0xFF000000u, 0x0A010101u, 4),
                  route(0, 0x80000000u, 0x0A080001u, 9), // a tunnel's half default
                  route(0, 0, 0xC0A80101u, 3, 100)};
    EXPECT_EQ(LocalDefaultGateway(RouteTableText(table)), u"192.168.1.1"_s);

    // No lines give an empty gateway.
    EXPECT_EQ(LocalDefaultGateway({}), QString());
    // Without a default route the lowest destination stands in, as on the original system.
    table.rows.erase(table.rows.begin() + 1, table.rows.end());
    EXPECT_EQ(LocalDefaultGateway(RouteTableText(table)), u"10.1.1.1"_s);
}

TEST(DumpReaders, GatewayInterfaceComesFromTheArpLine)
{
    IpTable<IpNeighbour> arp;
    arp.rows = {{0x1a, QByteArray::fromHex("3e13e64808ed"), 0xC0A80102u, NeighbourType::Dynamic},
                {0x2b, QByteArray::fromHex("3e13e64808ee"), 0xC0A80101u, NeighbourType::Dynamic},
                {0x3c, QByteArray::fromHex("3e13e64808ef"), 0xC0A80101u, NeighbourType::Dynamic}};
    const QStringList text = ArpTableText(arp);
    struct Case {
        QStringList text;
        QString gateway;
        quint32 index;
    };
    const Case cases[] = {
        {text, u"192.168.1.1"_s, 0x2b}, // the first matching line
        {text, u"192.168.1.2"_s, 0x1a},
        {text, u"192.168.1.3"_s, 0},
        {text, QString(), 0},
        {{u" ARP-cache empty."_s}, u"192.168.1.1"_s, 0},
        {{u"zz | 00-00-00-00-00-00 | 192.168.  1.  1| static"_s}, u"192.168.1.1"_s, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GatewayInterfaceIndex(c.text, c.gateway), c.index) << c.gateway.toStdString();
}

// How DNS control finds the physical adapter (by gateway, name on the line before) and the
// VPN adapter (by address, name two lines before).
TEST(DumpReaders, AdapterDumpLeadsBackToTheAdapterNames)
{
    IpTable<IpAdapter> table;
    table.rows = {lanAdapter(), vpnAdapter()};
    const QStringList text = AdapterListText(table);
    // Splits on '|', drops empty pieces, counts from 1 and strips every space; a field past the
    // end is empty.
    auto field = [](const QString &line, int n) {
        const QStringList pieces = line.split(u'|', Qt::SkipEmptyParts);
        return n <= pieces.size() ? QString(pieces[n - 1]).remove(u' ') : QString();
    };

    QString physical;
    QString vpn;
    for (qsizetype i = 1; i < text.size(); ++i) {
        // Field 5 of a number line is the gateway; the adapter's name line sits just above it.
        if (physical.isEmpty() && field(text[i], 5) == u"192.168.1.1")
            physical = field(text[i - 1], 1);
        if (vpn.isEmpty() && i >= 2 && field(text[i], 1).contains(u"10.0.0.1", Qt::CaseInsensitive))
            vpn = field(text[i - 2], 1);
    }
    EXPECT_EQ(physical, u"v0"_s);
    EXPECT_EQ(vpn, u"ppp0"_s);
}

TEST(DumpReaders, AdapterButtonShowsTheFirstFieldOfEachLine)
{
    IpTable<IpAdapter> table;
    table.rows = {lanAdapter()};
    // Fields keep their spaces here, and the two-space terminator line is a message of its own.
    EXPECT_EQ(AdapterButtonMessages(AdapterListText(table)),
              QStringList({u"v0"_s, u"00000003"_s,
                           u"1 IP Addresse(s): 192.168.  1. 10/255.255.255.  0 "_s, u"  "_s}));
}

} // namespace
} // namespace voltari
