// The route list reply, down to the routes the client puts into the route table.

#include "fuzzcheck.h"

#include "netcfg/fakeiphelper.h"
#include "netcfg/ipv4text.h"
#include "netcfg/routecatalogue.h"
#include "netcfg/routeplan.h"
#include "textweb/inidocument.h"

namespace {

using namespace voltari;

// The gateway serves both as the next hop of the seeded route and as its ARP neighbour, and every
// created route is later checked against it.
constexpr quint32 kGateway = 0xC0A80101; // 192.168.1.1

// Builds a new simulated machine with one indirect route on interface 2 and a dynamic ARP entry
// for the gateway on that interface; its destination and mask are left unset, and the check after
// deletion finds it by a zero destination and mask.
test::FakeIpHelper machine()
{
    test::FakeIpHelper ip;
    IpRoute defaultRoute;
    defaultRoute.nextHop = kGateway;
    defaultRoute.interfaceIndex = 2;
    defaultRoute.metric = 100;
    defaultRoute.type = RouteType::Indirect;
    ip.table.rows.push_back(defaultRoute);
    IpNeighbour gateway;
    gateway.interfaceIndex = 2;
    gateway.address = kGateway;
    gateway.physicalAddress = QByteArray("\x02\x00\x00\x00\x00\x01", 6);
    gateway.type = NeighbourType::Dynamic;
    ip.arp.rows.push_back(gateway);
    return ip;
}

bool contiguousMask(quint32 mask)
{
    // For a contiguous mask the inverted bits form 2^k-1, so adding one gives a power of two that
    // shares no bit with them: 0xFFFFFF00 gives 0xFF & 0x100 = 0, while 0xFF00FF00 gives
    // 0x00FF00FF & 0x00FF0100 = 0x00FF0000; zero must be rejected explicitly because its inverse
    // plus one wraps to 0.
    return mask != 0 && (~mask & (~mask + 1)) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto catalogue = LoadRouteCatalogue(fuzz::text(data, size));
    for (const QString &mode : catalogue->sections()) {
        // A new machine for each section keeps one mode's routes out of the next mode's checks.
        test::FakeIpHelper ip = machine();
        RoutePlan plan(ip);
        plan.BuildModeRoutes(mode);
        const RouteBatchReport added = plan.AddRoutes();

        // Only valid entries reach the table, never a default route, all via the gateway.
        FUZZ_CHECK(added.done + added.failed == int(ip.created.size()));
        for (const RouteSpec &route : ip.created) {
            FUZZ_CHECK(contiguousMask(route.mask));
            FUZZ_CHECK(route.nextHop == kGateway && route.interfaceIndex == 2);
            bool fromEntry = false;
            // A created route counts only if some list entry converts, through RouteOfEntry, to
            // the same destination and mask.
            for (const Tmyrouter &entry : plan.routerlist) {
                const auto entryRoute = RouteOfEntry(entry);
                fromEntry = fromEntry ||
                            (entryRoute && entryRoute->destination == route.destination &&
                             entryRoute->mask == route.mask);
            }
            FUZZ_CHECK(fromEntry);
            // The destination must survive being printed as text and parsed back.
            FUZZ_CHECK(ParseIpv4Address(Ipv4Text(route.destination)) == route.destination);
        }

        // Taking the mode's routes out leaves the user's default route where it was.
        plan.DeleteRoutes();
        bool defaultKept = false;
        for (const IpRoute &row : ip.table.rows)
            defaultKept = defaultKept || (row.destination == 0 && row.mask == 0 &&
                                          row.nextHop == kGateway);
        FUZZ_CHECK(defaultKept);
        // The seeded route must be the only row left.
        FUZZ_CHECK(ip.table.rows.size() == 1);
    }
    return 0;
}
