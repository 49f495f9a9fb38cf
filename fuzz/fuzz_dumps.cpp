// The readers of the route, ARP and adapter dumps, on any text and on the dumps the
// client writes itself.

#include "fuzzcheck.h"

#include "netcfg/dumpreaders.h"
#include "netcfg/iptextdumps.h"
#include "netcfg/ipv4text.h"

#include <cstring>

namespace {

using namespace voltari;

quint32 take32(const std::uint8_t *&data, std::size_t &size)
{
    quint32 value = 0;
    const std::size_t n = std::min<std::size_t>(size, 4);
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Any text: lines of "|" fields.
    const QStringList lines = fuzz::text(data, size).split(u'\n');
    const QString gateway = LocalDefaultGateway(lines);
    FUZZ_CHECK(!gateway.contains(u' ') && !gateway.contains(u'|'));
    GatewayInterfaceIndex(lines, gateway);
    const QStringList messages = AdapterButtonMessages(lines);
    FUZZ_CHECK(messages.size() == lines.size());
    for (const QString &message : messages)
        FUZZ_CHECK(!message.contains(u'|'));

    // A route table and ARP cache made from the bytes: the readers find the first route's
    // next hop and the interface of that gateway's neighbour, as the dumps wrote them.
    IpTable<IpRoute> routes;
    IpTable<IpNeighbour> arp;
    while (size >= 16) {
        IpRoute row;
        row.destination = take32(data, size);
        row.mask = take32(data, size);
        row.nextHop = take32(data, size);
        row.interfaceIndex = take32(data, size) % 4096;
        routes.rows.push_back(row);
        IpNeighbour neighbour;
        neighbour.address = row.nextHop;
        neighbour.interfaceIndex = row.interfaceIndex;
        arp.rows.push_back(neighbour);
    }
    if (routes.rows.empty())
        return 0;
    std::vector<IpRoute> sorted = routes.rows;
    SortRoutes(sorted);
    const QStringList routeText = RouteTableText(routes);
    const QString first = LocalDefaultGateway(routeText);
    FUZZ_CHECK(first == Ipv4Text(sorted.front().nextHop));
    quint32 expectedIndex = 0;
    for (const IpNeighbour &neighbour : arp.rows) {
        if (neighbour.address == sorted.front().nextHop) {
            expectedIndex = neighbour.interfaceIndex;
            break;
        }
    }
    FUZZ_CHECK(GatewayInterfaceIndex(ArpTableText(arp), first) == expectedIndex);
    return 0;
}
