#include "netcfg/dumpreaders.h"
#include "netcfg/iptextdumps.h"
#include "netcfg/routeseams.h"

#include <QSet>

#include <algorithm>
#include <cerrno>
#include <map>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

constexpr quint32 kGateway = 0xC0A80101u; // 192.168.1.1
constexpr quint32 kAddress = 0xC0A8010Au; // 192.168.1.10

// The same over netlink in process and through voltari-helper.
using RouteTableSeam = test::OverRouteSeams;
VOLTARI_OVER_ROUTE_SEAMS(RouteTableSeam);

TEST_P(RouteTableSeam, ReadsTheRoutesNeighboursAndAdaptersOfTheNamespace)
{
    const IpTable<IpRoute> routes = ip.routes();
    ASSERT_TRUE(routes.ok()) << routes.error.toStdString();
    ASSERT_EQ(routes.rows.size(), 2u) << "only the main table, no local or broadcast routes";
    std::vector<IpRoute> rows = routes.rows;
    SortRoutes(rows);
    EXPECT_EQ(rows[0].destination, 0u);
    EXPECT_EQ(rows[0].mask, 0u);
    EXPECT_EQ(rows[0].nextHop, kGateway);
    EXPECT_EQ(rows[0].interfaceIndex, sandbox.lanIndex());
    EXPECT_EQ(rows[0].type, RouteType::Indirect);
    EXPECT_EQ(rows[1].destination, 0xC0A80100u);
    EXPECT_EQ(rows[1].mask, 0xFFFFFF00u);
    EXPECT_EQ(rows[1].nextHop, 0u);
    EXPECT_EQ(rows[1].type, RouteType::Direct);
    EXPECT_EQ(rows[1].protocol, RouteProtocol::Local);

    const IpTable<IpNeighbour> neighbours = ip.neighbours();
    ASSERT_TRUE(neighbours.ok());
    // Other neighbours may exist in the namespace, so only the gateway's entry is looked up and
    // pinned.
    const auto gateway = std::find_if(neighbours.rows.begin(), neighbours.rows.end(),
                                      [](const IpNeighbour &n) { return n.address == kGateway; });
    ASSERT_NE(gateway, neighbours.rows.end());
    EXPECT_EQ(gateway->interfaceIndex, sandbox.lanIndex());
    EXPECT_EQ(gateway->physicalAddress, QByteArray::fromHex("020000000001"));
    EXPECT_EQ(gateway->type, NeighbourType::Static);

    const IpTable<IpAdapter> adapters = ip.adapters();
    ASSERT_TRUE(adapters.ok());
    // Keyed by name so the checks don't depend on adapter order; operator[] inserts a default
    // IpAdapter for a missing name, which is why v0's presence is asserted with count before it is
    // read.
    std::map<QString, IpAdapter> byName;
    for (const IpAdapter &a : adapters.rows)
        byName[a.name] = a;
    ASSERT_EQ(byName.count(u"v0"_s), 1u);
    const IpAdapter &lan = byName[u"v0"_s];
    EXPECT_EQ(lan.index, sandbox.lanIndex());
    EXPECT_EQ(lan.type, AdapterType::Ethernet);
    EXPECT_EQ(lan.description, u"veth"_s);
    EXPECT_EQ(lan.physicalAddress.size(), 6);
    EXPECT_FALSE(lan.dhcpEnabled);
    EXPECT_EQ(lan.status, OperStatus::Up);
    EXPECT_EQ(lan.gateways, std::vector<quint32>{kGateway});
    ASSERT_EQ(lan.addresses.size(), 1u);
    EXPECT_EQ(lan.addresses[0].address, kAddress);
    EXPECT_EQ(lan.addresses[0].mask, 0xFFFFFF00u);
    EXPECT_EQ(byName[u"lo"_s].type, AdapterType::Loopback);
    EXPECT_TRUE(byName[u"v1"_s].gateways.empty());
}

TEST_P(RouteTableSeam, BatchesAnswerForEveryRouteInOrder)
{
    // More routes than one send carries, with failures spread through the batch.
    const std::size_t count = 5000;
    std::vector<RouteSpec> batch;
    for (std::size_t i = 0; i < count; ++i)
        batch.push_back(
            {0x0A000000u | quint32(i << 8), 0xFFFFFF00u, kGateway, sandbox.lanIndex(), 0});
    batch[700].nextHop = 0x0A636363u; // not on the link
    // A copy of entry 10, which is created earlier in the same batch, so entry 1500 must come back
    // EEXIST.
    batch[1500] = batch[10];
    // 0xFF00FF00 isn't a contiguous prefix mask, and the seam must refuse it with EINVAL.
    batch[2200].mask = 0xFF00FF00u;
    // An interface index the namespace lacks, placed last so the batch's final answer is a
    // failure.
    batch[count - 1].interfaceIndex = 9999;
    // -1: the kernel's choice of error (ENETUNREACH on 6.x) is not ours to pin down.
    const std::map<std::size_t, int> expectedErrors = {
        {700, -1}, {1500, EEXIST}, {2200, EINVAL}, {count - 1, -1}};

    const std::vector<RouteChange> created = ip.createRoutes(batch);
    // One answer per spec, in spec order, so created[i] belongs to batch[i].
    ASSERT_EQ(created.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto expected = expectedErrors.find(i);
        if (expected == expectedErrors.end())
            EXPECT_EQ(created[i].error, 0) << "route " << i;
        else if (expected->second < 0)
            EXPECT_NE(created[i].error, 0) << "route " << i;
        else
            EXPECT_EQ(created[i].error, expected->second) << "route " << i;
        // A route's message is empty exactly when the route succeeded.
        EXPECT_EQ(created[i].message.isEmpty(), created[i].ok()) << "route " << i;
    }

    // Again: now every route is refused, and each refusal still comes back.
    const std::vector<RouteChange> again = ip.createRoutes(batch);
    ASSERT_EQ(again.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        // On the second pass every route that succeeded now exists, and entry 1500 still
        // duplicates entry 10, so all of these get EEXIST; the other three fail again with
        // whatever the kernel picks.
        if (expectedErrors.count(i) == 0 || i == 1500)
            EXPECT_EQ(again[i].error, EEXIST) << "route " << i;
        else
            EXPECT_NE(again[i].error, 0) << "route " << i;
    }

    // Only the batch's routes are collected, picked out by a first octet of 10.
    std::vector<IpRoute> ours;
    for (const IpRoute &row : ip.routes().rows) {
        if ((row.destination >> 24) == 10)
            ours.push_back(row);
    }
    // 5000 specs minus the four refused ones leaves 4996 rows.
    EXPECT_EQ(ours.size(), count - expectedErrors.size());
    IpRoute gone = ours.front();
    gone.destination = 0x0BFA0000u;
    ours.push_back(gone);

    const std::vector<RouteChange> deleted = ip.deleteRoutes(ours);
    ASSERT_EQ(deleted.size(), ours.size());
    EXPECT_EQ(
        std::count_if(deleted.begin(), deleted.end(), [](const RouteChange &r) { return r.ok(); }),
        std::ptrdiff_t(ours.size() - 1));
    EXPECT_EQ(deleted.back().error, ESRCH);
    // Only the sandbox's default and link routes remain.
    EXPECT_EQ(ip.routes().rows.size(), 2u);
}

TEST_P(RouteTableSeam, DumpsParseBackToTheGatewayAndTheInterface)
{
    // The parsers read the seam's text renderings of the route and ARP tables rather than its
    // structured rows.
    const QString gateway = LocalDefaultGateway(RouteTableText(ip));
    EXPECT_EQ(gateway, u"192.168.1.1"_s);
    EXPECT_EQ(GatewayInterfaceIndex(ArpTableText(ip), gateway), sandbox.lanIndex());

    // DNS control's reading: the adapter whose gateway field matches, named on the line before.
    const QStringList adapters = AdapterListText(ip);
    // field(line, n) is the n-th '|'-separated piece, counting from 1, with spaces removed, or
    // empty when n is past the end; for "a | b|c" and n=2 it gives "b".
    auto field = [](const QString &line, int n) {
        const QStringList pieces = line.split(u'|', Qt::SkipEmptyParts);
        return n <= pieces.size() ? QString(pieces[n - 1]).remove(u' ') : QString();
    };
    QString physical;
    // Starts at 1 so line i-1 exists, and stops at the first line whose fifth field is the
    // gateway, taking the first field of the line above as the adapter name.
    for (qsizetype i = 1; i < adapters.size() && physical.isEmpty(); ++i) {
        if (field(adapters[i], 5) == gateway)
            physical = field(adapters[i - 1], 1);
    }
    EXPECT_EQ(physical, u"v0"_s);
    // Spaces are stripped before searching, so padding inside the dotted address or mask doesn't
    // affect the match.
    EXPECT_TRUE(adapters.join(u'\n').remove(u' ').contains(u"192.168.1.10/255.255.255.0"_s));
}

} // namespace
} // namespace voltari
