#include "netcfg/fakeiphelper.h"
#include "netcfg/routecatalogue.h"
#include "netcfg/routejournal.h"
#include "netcfg/routeplan.h"
#include "platform/linux/jsonregistrystore.h"
#include "shell/pas_comm.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace voltari {

// Lets gtest print a Tmyrouter as (destination, mask, gateway) when a comparison of routerlist
// fails; gtest finds it by argument-dependent lookup, so it sits in the type's namespace.
void PrintTo(const Tmyrouter &e, std::ostream *os)
{
    *os << '(' << e.destionation.toStdString() << ", " << e.mask.toStdString() << ", "
        << e.gateway.toStdString() << ')';
}

namespace {

constexpr quint32 kGateway = 0xC0A80101u; // 192.168.1.1
constexpr quint32 kLanIndex = 3;

IpRoute row(quint32 destination, quint32 mask, quint32 nextHop, quint32 index, quint32 metric)
{
    IpRoute r;
    r.destination = destination;
    r.mask = mask;
    r.nextHop = nextHop;
    r.interfaceIndex = index;
    r.metric = metric;
    return r;
}

class RoutePlanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSession();
        Session().ServiceIp = u"203.0.113.9"_s;
        ip.table.rows = {row(0, 0, kGateway, kLanIndex, 100),
                         row(0xC0A80100u, 0xFFFFFF00u, 0, kLanIndex, 100)};
        ip.arp.rows = {
            {kLanIndex, QByteArray::fromHex("020000000001"), kGateway, NeighbourType::Dynamic}};
    }
    void TearDown() override { ResetSession(); }

    test::FakeIpHelper ip;
    // plan keeps a reference to ip, so ip must be declared first to be constructed before the
    // plan.
    RoutePlan plan{ip};
};

TEST_F(RoutePlanTest, GlobalModeIsOneHostRouteViaTheLocalGateway)
{
    plan.BuildGlobalRoutes();
    ASSERT_EQ(plan.routerlist,
              Tmyrouters({{u"203.0.113.9"_s, u"255.255.255.255"_s, u"192.168.1.1"_s}}));

    const RouteBatchReport report = plan.AddRoutes();
    EXPECT_EQ(report.done, 1);
    ASSERT_EQ(ip.created.size(), 1u);
    const RouteSpec &made = ip.created[0];
    EXPECT_EQ(made.destination, 0xCB007109u);
    EXPECT_EQ(made.mask, 0xFFFFFFFFu);
    EXPECT_EQ(made.nextHop, kGateway);
    EXPECT_EQ(made.interfaceIndex, kLanIndex);
    EXPECT_EQ(made.metric, 100u); // beside the default route
}

TEST_F(RoutePlanTest, EveryKeyKeepsItsPositionAndIncompleteValuesLeaveTheirSlotEmpty)
{
    LoadRouteCatalogue(u"[全局加速]\n[海外加速]\n"
                       u"r1=10.0.0.0|255.0.0.0\n"
                       u"r2=|255.255.0.0\n"
                       u"r3=172.16.0.0|255.240.0.0|ignored\n"
                       u"r4=\n"
                       u"r5=192.168.0.0|\n"
                       u"r6=100.64.0.0||255.192.0.0\n"_s);
    // Key rN fills slot N-1. r2 lacks a destination, r4 is empty and r5 lacks a mask, so their
    // slots stay default entries. r3's third piece is ignored. Every filled slot gets the local
    // gateway.
    plan.BuildModeRoutes(u"海外加速"_s);
    const QString gw = u"192.168.1.1"_s;
    EXPECT_EQ(plan.routerlist, Tmyrouters({{u"10.0.0.0"_s, u"255.0.0.0"_s, gw},
                                           {},
                                           {u"172.16.0.0"_s, u"255.240.0.0"_s, gw},
                                           {},
                                           {},
                                           // the splitter drops the empty piece
                                           {u"100.64.0.0"_s, u"255.192.0.0"_s, gw}}));
}

TEST_F(RoutePlanTest, TheGlobalNameOfTheCurrentLanguageGivesAnEmptyList)
{
    LoadRouteCatalogue(u"[全局加速]\n[global]\nr1=10.0.0.0|255.0.0.0\n"_s);
    struct Case {
        int language;
        QString mode;
        std::size_t entries;
    };
    // Language 2 calls the global mode "global"; the other codes tried, including 0 and 3, use the
    // first name. A match with the current language's global name empties the list. Otherwise the
    // name is looked up as a section, so under language 1, "global" finds the section with one
    // route.
    const Case cases[] = {
        {2, u"global"_s, 0},   {1, u"全局加速"_s, 0}, {0, u"全局加速"_s, 0},
        {3, u"全局加速"_s, 0}, {1, u"global"_s, 1}, // only English calls the global mode "global"
    };
    for (const Case &c : cases) {
        Session().LanguageCode = c.language;
        // Prefilled with three entries, so a build that left the list untouched would show size 3.
        plan.routerlist = Tmyrouters(3, Tmyrouter{u"1.1.1.1"_s, u"255.255.255.255"_s, {}});
        plan.BuildModeRoutes(c.mode);
        EXPECT_EQ(plan.routerlist.size(), c.entries) << c.language;
    }
}

TEST_F(RoutePlanTest, AnEmptyModeNameChangesNothing)
{
    plan.BuildGlobalRoutes();
    const Tmyrouters before = plan.routerlist;
    plan.BuildModeRoutes(QString());
    EXPECT_EQ(plan.routerlist, before);
}

TEST_F(RoutePlanTest, ChoosingIndexZeroReplacesTheModeRoutesByTheHostRoute)
{
    LoadRouteCatalogue(
        u"[全局加速]\n[海外加速]\nr1=10.0.0.0|255.0.0.0\nr2=172.16.0.0|255.240.0.0\n"_s);
    // Index 1 loads the section's two routes; index 0 replaces them with the single host route to
    // the service address.
    plan.ApplyModeChoice(1, u"海外加速"_s);
    EXPECT_EQ(plan.routerlist.size(), 2u);
    plan.ApplyModeChoice(0, u"全局加速"_s);
    EXPECT_EQ(plan.routerlist,
              Tmyrouters({{u"203.0.113.9"_s, u"255.255.255.255"_s, u"192.168.1.1"_s}}));
}

TEST_F(RoutePlanTest, LargeListsAreKeptWholeAndAddedInOneBatch)
{
    QString text = u"[海外加速]\n"_s;
    const int count = 12000;
    // Destinations 20.x.y.0/24: for i=11999, 20 + 11999/65536 = 20, (11999/256) % 256 = 46 and
    // 11999 % 256 = 223, hence the last entry 20.46.223.0.
    for (int i = 0; i < count; ++i)
        text += u"r%1=%2.%3.%4.0|255.255.255.0\n"_s.arg(i)
                    .arg(20 + i / 65536)
                    .arg((i / 256) % 256)
                    .arg(i % 256);
    LoadRouteCatalogue(text);
    plan.BuildModeRoutes(u"海外加速"_s);
    ASSERT_EQ(plan.routerlist.size(), std::size_t(count));
    EXPECT_EQ(plan.routerlist.back().destionation, u"20.46.223.0"_s);

    EXPECT_EQ(plan.AddRoutes().done, count);
    // All 12000 specs go to the helper in a single createRoutes call.
    EXPECT_EQ(ip.createCalls, 1);
}

TEST_F(RoutePlanTest, MalformedEntriesAreSkippedAndNeverBecomeTheDefaultRoute)
{
    plan.routerlist = {{u"10.3.0.0"_s, u"255.255.0.0"_s, u"192.168.1.1"_s},
                       {u"abc"_s, u"255.0.0.0"_s, u"192.168.1.1"_s},
                       {u"256.1.1.1"_s, u"255.255.255.255"_s, u"192.168.1.1"_s},
                       {u"10.1"_s, u"255.255.0.0"_s, u"192.168.1.1"_s},
                       {u"10.2.0.0"_s, u"255.0.255.0"_s, u"192.168.1.1"_s},
                       {u"10.4.0.0"_s, u"255.255.0.0"_s, u"gateway"_s},
                       {u"0.0.0.0"_s, u"0.0.0.0"_s, u"192.168.1.1"_s},
                       {u"10.5.0.0"_s, u"255.255.0.0"_s, u"0.0.0.0"_s}};
    const RouteBatchReport added = plan.AddRoutes();
    EXPECT_EQ(added.skipped, 7);
    ASSERT_EQ(ip.created.size(), 1u);
    EXPECT_EQ(ip.created[0].destination, 0x0A030000u);

    EXPECT_EQ(plan.DeleteRoutes().done, 1);
    ASSERT_EQ(ip.table.rows.size(), 2u);
    EXPECT_EQ(ip.table.rows[0].destination, 0u);
    EXPECT_EQ(ip.table.rows[0].mask, 0u);
}

TEST_F(RoutePlanTest, DeleteRoutesTakesListedRoutesThatMatchInMaskAndGatewayOnly)
{
    struct Case {
        const char *name;
        IpRoute row;
        bool deleted;
    };
    IpRoute kernelLan = row(0xAC100000u, 0xFFF00000u, 0, kLanIndex, 0);
    kernelLan.protocol = RouteProtocol::Local;
    const Case cases[] = {
        {"listed, someone else's at another metric",
         row(0x0A000000u, 0xFF000000u, kGateway, kLanIndex, 7), true},
        {"listed network, other mask", row(0x0A000000u, 0xFFFF0000u, kGateway, kLanIndex, 0),
         false},
        {"listed, other gateway", row(0x0A000000u, 0xFF000000u, 0x0A090909u, 7, 0), false},
        {"listed, through the same gateway on another interface",
         row(0x0A000000u, 0xFF000000u, kGateway, 9, 50), false},
        {"listed, on the link", row(0xAC100000u, 0xFFF00000u, 0, kLanIndex, 50), false},
        {"listed, the kernel's own", kernelLan, false},
        {"not listed", row(0x08080800u, 0xFFFFFF00u, kGateway, kLanIndex, 0), false},
        {"half default of a listed 0.0.0.0/1", row(0, 0x80000000u, kGateway, kLanIndex, 0), true},
    };
    for (const Case &c : cases) {
        test::FakeIpHelper fake;
        // Each case copies the fixture's table and ARP rows, adds one extra row and uses a fresh
        // plan.
        fake.table = ip.table;
        fake.arp = ip.arp;
        fake.table.rows.push_back(c.row);
        RoutePlan p(fake);
        p.routerlist = {{u"10.0.0.0"_s, u"255.0.0.0"_s, u"192.168.1.1"_s},
                        {u"172.16.0.0"_s, u"255.240.0.0"_s, u"192.168.1.1"_s},
                        {u"0.0.0.0"_s, u"128.0.0.0"_s, u"192.168.1.1"_s}};
        EXPECT_EQ(p.DeleteRoutes().done, c.deleted ? 1 : 0) << c.name;
        // The default route and the LAN stay whatever is listed.
        EXPECT_EQ(fake.table.rows.size(), c.deleted ? 2u : 3u) << c.name;
    }
}

TEST_F(RoutePlanTest, TheJournalKeepsTheRoutesWhoseDeletionFailed)
{
    test::TempRegistry registry;
    // Passing a store turns on journaling for this plan.
    RoutePlan journaled(ip, registry.store.get());
    journaled.routerlist = {{u"10.0.0.0"_s, u"255.0.0.0"_s, u"192.168.1.1"_s},
                            {u"172.16.0.0"_s, u"255.240.0.0"_s, u"192.168.1.1"_s},
                            {u"100.64.0.0"_s, u"255.192.0.0"_s, u"192.168.1.1"_s}};
    ASSERT_EQ(journaled.AddRoutes().done, 3);
    ip.undeletable = {0xAC100000u};
    std::erase_if(ip.table.rows, [](const IpRoute &r) { return r.destination == 0x64400000u; });

    const RouteBatchReport report = journaled.DeleteRoutes();
    EXPECT_EQ(report.done, 1);
    EXPECT_EQ(report.failed, 1);
    // 10.0.0.0 was deleted and 100.64.0.0 was already gone: only 172.16.0.0 is left to undo.
    const std::vector<RouteSpec> left = JournalRoutes(*registry.store);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].destination, 0xAC100000u);

    ip.undeletable.clear();
    // With the block lifted, a second DeleteRoutes removes the remaining route and its journal
    // entry.
    EXPECT_EQ(journaled.DeleteRoutes().done, 1);
    EXPECT_TRUE(JournalRoutes(*registry.store).empty());
    EXPECT_EQ(ip.table.rows.size(), 2u);
}

TEST_F(RoutePlanTest, NothingHappensWithoutATableOrAFirstEntry)
{
    struct Case {
        const char *name;
        bool tableFails;
        Tmyrouters list;
    };
    const Tmyrouter valid{u"10.0.0.0"_s, u"255.0.0.0"_s, u"192.168.1.1"_s};
    // AddRoutes creates nothing when the table can't be read, when entry 0 is empty even though
    // entry 1 is valid, or when the list is empty.
    const Case cases[] = {
        {"table unreadable", true, {valid}},
        {"entry 0 empty", false, {{}, valid}},
        {"empty list", false, {}},
    };
    for (const Case &c : cases) {
        test::FakeIpHelper fake;
        fake.table = ip.table;
        if (c.tableFails)
            fake.table.error = u"Operation not permitted"_s;
        RoutePlan p(fake);
        p.routerlist = c.list;
        p.AddRoutes();
        EXPECT_TRUE(fake.created.empty()) << c.name;
    }

    test::FakeIpHelper failing;
    failing.table.error = u"Operation not permitted"_s;
    RoutePlan p(failing);
    p.routerlist = {valid};
    // tableRead reports the failed read, and no delete reaches the helper.
    EXPECT_FALSE(p.DeleteRoutes().tableRead);
    EXPECT_EQ(failing.deleteCalls, 0);
}

TEST_F(RoutePlanTest, AnUnknownGatewayLeavesTheInterfaceToTheSystem)
{
    ip.arp.rows.clear();
    plan.BuildGlobalRoutes();
    plan.AddRoutes();
    ASSERT_EQ(ip.created.size(), 1u);
    // With no ARP entry for the gateway, interface 0 is passed.
    EXPECT_EQ(ip.created[0].interfaceIndex, 0u);
}

TEST_F(RoutePlanTest, TheJournalHoldsWhatWasAddedUntilTheRoutesAreDeleted)
{
    test::TempRegistry registry;
    RoutePlan journaled(ip, registry.store.get());
    ip.table.rows.push_back(row(0x0A000000u, 0xFF000000u, kGateway, kLanIndex, 100)); // taken
    journaled.routerlist = {{u"10.0.0.0"_s, u"255.0.0.0"_s, u"192.168.1.1"_s},
                            {u"172.16.0.0"_s, u"255.240.0.0"_s, u"192.168.1.1"_s}};
    const RouteBatchReport report = journaled.AddRoutes();
    EXPECT_EQ(report.done, 1);
    EXPECT_EQ(report.failed, 1);
    const std::vector<RouteSpec> recorded = JournalRoutes(*registry.store);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].destination, 0xAC100000u);
    EXPECT_EQ(recorded[0].nextHop, kGateway);

    journaled.DeleteRoutes();
    // DeleteRoutes removes the journal entries of the routes it deleted.
    EXPECT_TRUE(JournalRoutes(*registry.store).empty());
}

} // namespace
} // namespace voltari
