/*
 * Runs RoutePlan and the route journal against a real table in a sandbox network namespace,
 * comparing the namespace's main table as text lines. Routing tests run over each route seam. The
 * RoutingInProcess tests fork a child that adds routes and dies by SIGKILL; the parent then opens
 * a fresh store on the same registry directories and recovers from the journal the child left. The
 * fixture requires the namespace to start with two routes and keeps that table in before for later
 * comparisons.
 */
#include "netcfg/routecatalogue.h"
#include "netcfg/routejournal.h"
#include "netcfg/routeplan.h"
#include "netcfg/routeseams.h"
#include "platform/linux/jsonregistrystore.h"
#include "support/testenv.h"

#include <algorithm>
#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

const QString kMode = u"海外加速"_s;

// The same body over netlink in process and through voltari-helper.
template <typename Fixture> class RoutingOver : public Fixture {
protected:
    // Returns early when the base fixture skipped or failed, so nothing touches a sandbox that may
    // not be set up; otherwise it records the starting table, which must have two lines.
    void SetUp() override
    {
        Fixture::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure())
            return;
        Session().ServiceIp = u"203.0.113.9"_s;
        before = this->sandbox.mainTable();
        ASSERT_EQ(before.size(), 2) << before.join(u'\n').toStdString();
    }

    // A catalogue whose mode holds the given values, one key each.
    static void loadMode(const QStringList &values)
    {
        // A global section first, then kMode with keys numbered from 1 in value order: values {A,
        // B} give r1=A and r2=B.
        QString text = u"[全局加速]\n["_s + kMode + u"]\n"_s;
        for (qsizetype i = 0; i < values.size(); ++i)
            text += u"r%1=%2\n"_s.arg(i + 1).arg(values[i]);
        LoadRouteCatalogue(text);
    }

    QStringList before;
    // Built from the base fixture's ip, which is constructed before this derived-class member.
    RoutePlan plan{this->ip};
};

using Routing = RoutingOver<test::OverRouteSeams>;
VOLTARI_OVER_ROUTE_SEAMS(Routing);
// Kills of a client that changes the table itself, and its own journal.
using RoutingInProcess = RoutingOver<test::InNamespace>;

TEST_P(Routing, GlobalModeAddsExactlyTheHostRouteToTheServiceViaTheLocalGateway)
{
    plan.ApplyModeChoice(0, u"全局加速"_s);
    ASSERT_EQ(plan.routerlist,
              Tmyrouters({{u"203.0.113.9"_s, u"255.255.255.255"_s, u"192.168.1.1"_s}}));
    EXPECT_EQ(plan.AddRoutes().done, 1);
    // Routes the plan adds show "proto static", unlike those that tests add with the ip command.
    EXPECT_EQ(added(before, sandbox.mainTable()),
              QStringList({u"203.0.113.9 via 192.168.1.1 dev v0 proto static"_s}));
}

TEST_P(Routing, AModeWithAnIncompleteValueLeavesItsSlotEmpty)
{
    loadMode({u"10.0.0.0|255.0.0.0"_s, u"|255.255.0.0"_s});
    plan.ApplyModeChoice(1, kMode);
    ASSERT_EQ(plan.routerlist.size(), 2u);
    // Slot 1 holds no route, so AddRoutes adds only the first.
    EXPECT_FALSE(plan.routerlist[1].holdsRoute());
    EXPECT_EQ(plan.AddRoutes().done, 1);
    EXPECT_EQ(added(before, sandbox.mainTable()),
              QStringList({u"10.0.0.0/8 via 192.168.1.1 dev v0 proto static"_s}));
}

TEST_P(Routing, AddThenDeleteLeavesTheTableAsBefore)
{
    QStringList values;
    // 300 /16 networks: i=0..199 give 20.i.0.0 and i=200..299 give 21.(i-200).0.0; the host route
    // to the service makes 301.
    for (int i = 0; i < 300; ++i)
        values << u"%1.%2.0.0|255.255.0.0"_s.arg(20 + i / 200).arg(i % 200);
    values << u"203.0.113.9|255.255.255.255"_s;
    loadMode(values);
    plan.ApplyModeChoice(1, kMode);

    EXPECT_EQ(plan.AddRoutes().done, 301);
    EXPECT_EQ(sandbox.mainTable().size(), before.size() + 301);
    const RouteBatchReport deleted = plan.DeleteRoutes();
    EXPECT_EQ(deleted.done, 301);
    EXPECT_EQ(deleted.failed, 0);
    EXPECT_EQ(sandbox.mainTable(), before);
}

TEST_P(Routing, DeleteRoutesTakesOnlyWhatTheClientWouldHaveAdded)
{
    // The user's LAN 192.168.0.0/24 (a kernel route), and routes of other programs.
    ASSERT_TRUE(sandbox.ip({u"addr"_s, u"add"_s, u"192.168.0.5/24"_s, u"dev"_s, u"v0"_s}));
    ASSERT_TRUE(sandbox.ip(
        {u"route"_s, u"add"_s, u"10.0.0.0/8"_s, u"via"_s, u"192.168.1.1"_s, u"metric"_s, u"7"_s}));
    ASSERT_TRUE(sandbox.ip({u"route"_s, u"add"_s, u"10.0.0.0/16"_s, u"via"_s, u"192.168.1.1"_s}));
    ASSERT_TRUE(sandbox.ip(
        {u"route"_s, u"add"_s, u"172.16.0.0/12"_s, u"dev"_s, u"v0"_s, u"metric"_s, u"50"_s}));
    ASSERT_TRUE(sandbox.ip({u"route"_s, u"add"_s, u"8.8.8.0/24"_s, u"via"_s, u"192.168.1.1"_s}));
    const QStringList others = added(before, sandbox.mainTable());
    // Five new lines: the kernel's /24 and the four routes added with the ip command.
    ASSERT_EQ(others.size(), 5) << others.join(u'\n').toStdString();

    loadMode({u"10.0.0.0|255.0.0.0"_s, u"172.16.0.0|255.240.0.0"_s, u"192.168.0.0|255.255.0.0"_s,
              u"192.168.0.0|255.255.255.0"_s});
    plan.ApplyModeChoice(1, kMode);
    const RouteBatchReport addedReport = plan.AddRoutes();
    EXPECT_EQ(addedReport.done, 3);
    EXPECT_EQ(addedReport.failed, 1); // the LAN's own network is taken

    plan.DeleteRoutes();
    // A listed destination someone else routed goes only when mask and gateway match.
    EXPECT_EQ(added(before, sandbox.mainTable()),
              QStringList({u"10.0.0.0/16 via 192.168.1.1 dev v0"_s,
                           u"172.16.0.0/12 dev v0 scope link metric 50"_s,
                           u"192.168.0.0/24 dev v0 proto kernel scope link src 192.168.0.5"_s,
                           u"8.8.8.0/24 via 192.168.1.1 dev v0"_s}));
}

TEST_P(Routing, ChangingTheListWhileRoutesAreAppliedStillDeletesWhatWasAdded)
{
    LoadRouteCatalogue(u"[全局加速]\n["_s + kMode +
                       u"]\nr1=10.0.0.0|255.0.0.0\n"
                       u"r2=172.16.0.0|255.240.0.0\n[游戏加速]\nr1=100.64.0.0|255.192.0.0\n"_s);
    struct Case {
        const char *name;
        std::function<void(RoutePlan &)> change;
    };
    const Case cases[] = {
        {"mode box back to global", [](RoutePlan &p) { p.ApplyModeChoice(0, u"全局加速"_s); }},
        {"game box", [](RoutePlan &p) { p.BuildModeRoutes(u"游戏加速"_s); }},
    };
    for (const Case &c : cases) {
        // Each case dials with a new plan, starting from the untouched table.
        RoutePlan dial(ip);
        dial.ApplyModeChoice(1, kMode);
        ASSERT_EQ(dial.AddRoutes().done, 2) << c.name;
        // The list changes after AddRoutes; DeleteRoutes must still remove the two routes that
        // were added rather than the new list's routes.
        c.change(dial);
        EXPECT_EQ(dial.DeleteRoutes().done, 2) << c.name;
        EXPECT_EQ(sandbox.mainTable(), before) << c.name;
        // The next dial adds the new list, and its disconnect takes that out.
        dial.AddRoutes();
        dial.DeleteRoutes();
        EXPECT_EQ(sandbox.mainTable(), before) << c.name;
    }
}

TEST_P(Routing, ADefaultRouteWithoutAGatewayGivesRoutesOnItsLink)
{
    // As on PPPoE: "default dev ppp0".
    ASSERT_TRUE(sandbox.ip({u"route"_s, u"del"_s, u"default"_s}));
    // The default route now names only the device v1, with no gateway.
    ASSERT_TRUE(sandbox.ip({u"route"_s, u"add"_s, u"default"_s, u"dev"_s, u"v1"_s}));
    const QStringList onLinkBefore = sandbox.mainTable();
    loadMode({u"10.0.0.0|255.0.0.0"_s});
    struct Case {
        int index;
        QString mode;
        QString route;
    };
    const Case cases[] = {
        {0, u"全局加速"_s, u"203.0.113.9 dev v1 proto static scope link"_s},
        {1, kMode, u"10.0.0.0/8 dev v1 proto static scope link"_s},
    };
    for (const Case &c : cases) {
        RoutePlan dial(ip);
        dial.ApplyModeChoice(c.index, c.mode);
        EXPECT_EQ(dial.first().gateway, u"0.0.0.0"_s);
        EXPECT_EQ(dial.AddRoutes().done, 1) << c.route.toStdString();
        EXPECT_EQ(added(onLinkBefore, sandbox.mainTable()), QStringList({c.route}));
        EXPECT_EQ(dial.DeleteRoutes().done, 1);
        EXPECT_EQ(sandbox.mainTable(), onLinkBefore);
    }
}

TEST_P(Routing, MalformedEntriesAreSkippedAndTheDefaultRouteSurvives)
{
    loadMode({u"abc|255.0.0.0"_s, u"256.1.1.1|255.255.255.255"_s, u"10.1|255.255.0.0"_s,
              u"10.2.0.0|255.0.255.0"_s, u"0.0.0.0|0.0.0.0"_s, u"10.3.0.0|255.255.0.0"_s});
    plan.ApplyModeChoice(1, kMode);

    const RouteBatchReport addedReport = plan.AddRoutes();
    EXPECT_EQ(addedReport.skipped, 5);
    EXPECT_EQ(addedReport.done, 1);
    EXPECT_EQ(added(before, sandbox.mainTable()),
              QStringList({u"10.3.0.0/16 via 192.168.1.1 dev v0 proto static"_s}));

    EXPECT_EQ(plan.DeleteRoutes().done, 1);
    EXPECT_EQ(sandbox.mainTable(), before);
    EXPECT_TRUE(before.contains(u"default via 192.168.1.1 dev v0"_s));
}

// The real seam, in a child that is killed while AddRoutes sends its batch: the first
// routes reach the table, then the process dies before it hears back.
class KilledWhileAdding final : public IpHelper {
public:
    KilledWhileAdding(IpHelper &real, std::size_t routesBeforeKill)
        : m_real(real), m_routesBeforeKill(routesBeforeKill)
    {
    }
    IpTable<IpRoute> routes() override { return m_real.routes(); }
    IpTable<IpNeighbour> neighbours() override { return m_real.neighbours(); }
    IpTable<IpAdapter> adapters() override { return m_real.adapters(); }
    // Sends only the first m_routesBeforeKill specs, capped at the batch size, so 0 sends none and
    // 3 sends a whole three-route batch; SIGKILL can't be caught, so the return is never reached.
    std::vector<RouteChange> createRoutes(std::span<const RouteSpec> batch) override
    {
        m_real.createRoutes(batch.first(std::min(m_routesBeforeKill, batch.size())));
        ::raise(SIGKILL);
        return {};
    }
    std::vector<RouteChange> deleteRoutes(std::span<const IpRoute> batch) override
    {
        return m_real.deleteRoutes(batch);
    }

private:
    // Reads and deletes pass straight through to this helper, which must outlive the wrapper.
    IpHelper &m_real;
    std::size_t m_routesBeforeKill;
};

TEST_F(RoutingInProcess, AKillAtAnyMomentOfAddRoutesLeavesNothingTheNextStartCannotRemove)
{
    loadMode({u"10.0.0.0|255.0.0.0"_s, u"172.16.0.0|255.240.0.0"_s, u"100.64.0.0|255.192.0.0"_s});
    // 0 kills before any route is added, 2 partway through, 3 after the whole batch.
    const std::size_t killPoints[] = {0, 2, 3}; // routes in the table when the kill comes
    for (const std::size_t inTable : killPoints) {
        test::TempRegistry registry;
        // The fork confines the kill to the child; the parent checks the table and recovers.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child opens its own store on the temporary registry's directories, so the
            // parent's later store reads what the child journaled.
            JsonRegistryStore store(registry.userDir(), registry.machineDir());
            KilledWhileAdding dying(ip, inTable);
            RoutePlan dial(dying, &store);
            dial.ApplyModeChoice(1, kMode);
            dial.AddRoutes();
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        // Exactly inTable routes reached the namespace before the kill.
        ASSERT_EQ(added(before, sandbox.mainTable()).size(), qsizetype(inTable));

        JsonRegistryStore nextStart(registry.userDir(), registry.machineDir());
        // Recovery deletes inTable routes, so the journal held every route that reached the table,
        // and the table returns to its starting state.
        EXPECT_EQ(RecoverRouteJournal(ip, nextStart), int(inTable)) << inTable;
        EXPECT_EQ(sandbox.mainTable(), before) << inTable;
        EXPECT_TRUE(JournalRoutes(nextStart).empty()) << inTable;
    }
}

TEST_F(RoutingInProcess, RoutesOfACrashedClientAreRemovedAtTheNextStart)
{
    test::TempRegistry registry;
    loadMode({u"10.0.0.0|255.0.0.0"_s, u"172.16.0.0|255.240.0.0"_s});

    // The client dials and is killed before it can remove its routes.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        JsonRegistryStore store(registry.userDir(), registry.machineDir());
        RoutePlan dial(ip, &store);
        dial.ApplyModeChoice(1, kMode);
        // Exits with status 1 if fewer than both routes were added, which fails the parent's
        // SIGKILL check.
        if (dial.AddRoutes().done != 2)
            ::_exit(1);
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    ASSERT_EQ(added(before, sandbox.mainTable()).size(), 2);

    // Meanwhile someone else routes the same network at another metric: not ours.
    ASSERT_TRUE(sandbox.ip({u"route"_s, u"add"_s, u"10.0.0.0/8"_s, u"via"_s, u"192.168.1.1"_s,
                            u"metric"_s, u"500"_s}));

    JsonRegistryStore nextStart(registry.userDir(), registry.machineDir());
    // Both journaled routes are deleted; the metric-500 row differs from the journal entry and
    // stays.
    EXPECT_EQ(RecoverRouteJournal(ip, nextStart), 2);
    EXPECT_EQ(added(before, sandbox.mainTable()),
              QStringList({u"10.0.0.0/8 via 192.168.1.1 dev v0 metric 500"_s}));
    EXPECT_TRUE(JournalRoutes(nextStart).empty());
    // A second recovery finds the journal empty and deletes nothing.
    EXPECT_EQ(RecoverRouteJournal(ip, nextStart), 0);
}

TEST_P(Routing, AfterACleanExitNothingIsLeftToRecover)
{
    test::TempRegistry registry;
    loadMode({u"10.0.0.0|255.0.0.0"_s});
    RoutePlan dial(ip, registry.store.get());
    dial.ApplyModeChoice(1, kMode);
    ASSERT_EQ(dial.AddRoutes().done, 1);
    EXPECT_EQ(JournalRoutes(*registry.store).size(), 1u);
    dial.DeleteRoutes();
    // The journal is cleared as on a clean exit.
    ClearRouteJournal(*registry.store);

    ASSERT_TRUE(sandbox.ip({u"route"_s, u"add"_s, u"10.0.0.0/8"_s, u"via"_s, u"192.168.1.1"_s}));
    EXPECT_EQ(RecoverRouteJournal(ip, *registry.store), 0);
    EXPECT_EQ(added(before, sandbox.mainTable()),
              QStringList({u"10.0.0.0/8 via 192.168.1.1 dev v0"_s}));
}

} // namespace
} // namespace voltari
