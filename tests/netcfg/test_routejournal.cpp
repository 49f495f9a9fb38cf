/*
 * Tests the route journal kept in a registry store. RecordRoutes appends specs, JournalRoutes
 * reads them back, ForgetRoutes removes one entry per given route, and ClearRouteJournal empties
 * the journal. RecoverRouteJournal deletes from a route table only the rows that match journaled
 * specs, then empties the journal. Each test uses its own temporary registry, and recovery runs
 * against a fake route helper whose table can be made unreadable.
 */
#include "netcfg/fakeiphelper.h"
#include "netcfg/routejournal.h"
#include "platform/linux/jsonregistrystore.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

constexpr quint32 kGateway = 0xC0A80101u;

// Builds the table row for a spec on interface 3, the index carried by both specs of the recovery
// test.
IpRoute asRow(const RouteSpec &spec)
{
    IpRoute r;
    r.destination = spec.destination;
    r.mask = spec.mask;
    r.nextHop = spec.nextHop;
    r.metric = spec.metric;
    r.interfaceIndex = 3;
    return r;
}

TEST(RouteJournal, RecordsAppendAndUnreadableLinesAreLeftOut)
{
    test::TempRegistry registry;
    RegistryStore &store = *registry.store;
    const RouteSpec a{0x0A000000u, 0xFF000000u, kGateway, 3, 100};
    const RouteSpec b{0xCB007109u, 0xFFFFFFFFu, kGateway, 3, 0};
    RecordRoutes(store, std::vector<RouteSpec>{a});
    // Writes a line whose destination "10.1" isn't a full address, plus a "garbage" line, straight
    // into the stored value between two recorded batches; reading must skip both and keep the
    // records around them.
    store.writeString(
        RegistryHive::LocalMachine, u"SOFTWARE\\vpnclient"_s, u"routejournal"_s,
        store.readString(RegistryHive::LocalMachine, u"SOFTWARE\\vpnclient"_s, u"routejournal"_s) +
            u"10.1 255.0.0.0 192.168.1.1 0\ngarbage\n"_s);
    RecordRoutes(store, std::vector<RouteSpec>{b});

    const std::vector<RouteSpec> routes = JournalRoutes(store);
    // Only a and b come back, in record order, and a's metric of 100 shows that the metric is
    // stored.
    ASSERT_EQ(routes.size(), 2u);
    EXPECT_EQ(routes[0].destination, a.destination);
    EXPECT_EQ(routes[0].metric, 100u);
    EXPECT_EQ(routes[1].destination, b.destination);
    EXPECT_EQ(routes[1].mask, b.mask);

    ClearRouteJournal(store);
    EXPECT_TRUE(JournalRoutes(store).empty());
    ClearRouteJournal(store); // clearing twice is fine
}

TEST(RouteJournal, ForgettingTakesOneEntryPerRoute)
{
    test::TempRegistry registry;
    RegistryStore &store = *registry.store;
    const RouteSpec a{0x0A000000u, 0xFF000000u, kGateway, 3, 100};
    const RouteSpec b{0xCB007109u, 0xFFFFFFFFu, kGateway, 0, 0};
    // The same route on interface 4, which counts as a separate entry when forgetting.
    RouteSpec otherInterface = a;
    otherInterface.interfaceIndex = 4;
    // Two holders recorded the same route: forgetting it once leaves the other's entry.
    RecordRoutes(store, std::vector<RouteSpec>{a, b, a, otherInterface});

    // The journal holds a, b, a, otherInterface; forgetting a and b removes one a and the b,
    // leaving an a on interface 3 and otherInterface on interface 4.
    ForgetRoutes(store, std::vector<RouteSpec>{a, b});
    std::vector<RouteSpec> left = JournalRoutes(store);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].interfaceIndex, 3u);
    EXPECT_EQ(left[1].interfaceIndex, 4u);

    // A route that was never recorded changes nothing.
    ForgetRoutes(store, std::vector<RouteSpec>{b});
    EXPECT_EQ(JournalRoutes(store).size(), 2u);

    // Each remaining entry matches one of the two given routes, so both go.
    ForgetRoutes(store, std::vector<RouteSpec>{a, otherInterface});
    EXPECT_TRUE(JournalRoutes(store).empty());
}

TEST(RouteJournal, RecoveryDeletesOnlyTheRecordedRoutes)
{
    test::TempRegistry registry;
    const RouteSpec ours{0x0A000000u, 0xFF000000u, kGateway, 3, 100};
    const RouteSpec host{0xCB007109u, 0xFFFFFFFFu, kGateway, 3, 100};
    RecordRoutes(*registry.store, std::vector<RouteSpec>{ours, host});

    test::FakeIpHelper ip;
    IpRoute foreign = asRow(ours);
    foreign.nextHop = 0x0A090909u; // same network, someone else's gateway
    IpRoute defaultRoute;
    defaultRoute.nextHop = kGateway;
    ip.table.rows = {defaultRoute, asRow(ours), foreign, asRow(host)};

    // Two rows match journal entries exactly, asRow(ours) and asRow(host); the default route and
    // the row with another next hop stay, and the journal is emptied.
    EXPECT_EQ(RecoverRouteJournal(ip, *registry.store), 2);
    ASSERT_EQ(ip.table.rows.size(), 2u);
    EXPECT_EQ(ip.table.rows[0].destination, 0u);
    EXPECT_EQ(ip.table.rows[1].nextHop, 0x0A090909u);
    EXPECT_TRUE(JournalRoutes(*registry.store).empty());
}

TEST(RouteJournal, AnUnreadableTableKeepsTheJournalForTheNextStart)
{
    test::TempRegistry registry;
    RecordRoutes(*registry.store,
                 std::vector<RouteSpec>{{0x0A000000u, 0xFF000000u, kGateway, 3, 0}});
    test::FakeIpHelper ip;
    ip.table.error = u"Operation not permitted"_s;
    // -1 reports an unreadable table; nothing is deleted and the journal stays for a later
    // recovery.
    EXPECT_EQ(RecoverRouteJournal(ip, *registry.store), -1);
    EXPECT_EQ(JournalRoutes(*registry.store).size(), 1u);
    EXPECT_EQ(ip.deleteCalls, 0);
}

} // namespace
} // namespace voltari
