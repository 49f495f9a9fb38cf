#include "netcfg/netnstest.h"
#include "netcfg/routecatalogue.h"
#include "netcfg/routejournal.h"
#include "netcfg/routeplan.h"
#include "platform/linux/jsonregistrystore.h"
#include "support/testenv.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

const QString kMode = u"海外加速"_s;

class Routing : public test::InNamespace {
protected:
    void SetUp() override
    {
        InNamespace::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Session().ServiceIp = u"203.0.113.9"_s;
        before = sandbox.mainTable();
        ASSERT_EQ(before.size(), 2) << before.join(u'\n').toStdString();
    }

    // A catalogue whose mode holds the given values, one key each.
    static void loadMode(const QStringList &values)
    {
        QString text = u"[全局加速]\n["_s + kMode + u"]\n"_s;
        for (qsizetype i = 0; i < values.size(); ++i)
            text += u"r%1=%2\n"_s.arg(i + 1).arg(values[i]);
        LoadRouteCatalogue(text);
    }

    QStringList before;
    RoutePlan plan{ip};
};

TEST_F(Routing, GlobalModeAddsExactlyTheHostRouteToTheServiceViaTheLocalGateway)
{
    plan.ApplyModeChoice(0, u"全局加速"_s);
    ASSERT_EQ(plan.routerlist,
              Tmyrouters({{u"203.0.113.9"_s, u"255.255.255.255"_s, u"192.168.1.1"_s}}));
    EXPECT_EQ(plan.AddRoutes().done, 1);
    EXPECT_EQ(added(before, sandbox.mainTable()),
              QStringList({u"203.0.113.9 via 192.168.1.1 dev v0 proto static"_s}));
}

TEST_F(Routing, AModeWithAnIncompleteValueLeavesItsSlotEmpty)
{
    loadMode({u"10.0.0.0|255.0.0.0"_s, u"|255.255.0.0"_s});
    plan.ApplyModeChoice(1, kMode);
    ASSERT_EQ(plan.routerlist.size(), 2u);
    EXPECT_FALSE(plan.routerlist[1].holdsRoute());
    EXPECT_EQ(plan.AddRoutes().done, 1);
    EXPECT_EQ(added(before, sandbox.mainTable()),
              QStringList({u"10.0.0.0/8 via 192.168.1.1 dev v0 proto static"_s}));
}

TEST_F(Routing, AddThenDeleteLeavesTheTableAsBefore)
{
    QStringList values;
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

TEST_F(Routing, DeleteRoutesRemovesListedDestinationsThatSomeoneElseAdded)
{
    ASSERT_TRUE(sandbox.ip({u"route"_s, u"add"_s, u"10.0.0.0/16"_s, u"via"_s, u"192.168.1.1"_s}));
    ASSERT_TRUE(sandbox.ip(
        {u"route"_s, u"add"_s, u"172.16.0.0/12"_s, u"dev"_s, u"v0"_s, u"metric"_s, u"50"_s}));
    ASSERT_TRUE(sandbox.ip({u"route"_s, u"add"_s, u"8.8.8.0/24"_s, u"via"_s, u"192.168.1.1"_s}));
    const QStringList withForeign = sandbox.mainTable();

    loadMode({u"10.0.0.0|255.0.0.0"_s, u"172.16.0.0|255.240.0.0"_s});
    plan.ApplyModeChoice(1, kMode);
    EXPECT_EQ(plan.DeleteRoutes().done, 2);
    EXPECT_EQ(added(before, sandbox.mainTable()),
              QStringList({u"8.8.8.0/24 via 192.168.1.1 dev v0"_s}));
    EXPECT_EQ(withForeign.size(), before.size() + 3);
}

TEST_F(Routing, MalformedEntriesAreSkippedAndTheDefaultRouteSurvives)
{
    loadMode({u"abc|255.0.0.0"_s, u"256.1.1.1|255.255.255.255"_s, u"10.1|255.255.0.0"_s,
              u"10.2.0.0|255.0.255.0"_s, u"0.0.0.0|0.0.0.0"_s, u"10.3.0.0|255.255.0.0"_s});
    plan.ApplyModeChoice(1, kMode);

    const RouteBatchReport addedReport = plan.AddRoutes();
    EXPECT_EQ(addedReport.skipped, 5);
    EXPECT_EQ(addedReport.done, 1);
    EXPECT_EQ(added(before, sandbox.mainTable()),
              QStringList({u"10.3.0.0/16 via 192.168.1.1 dev v0 proto static"_s}));

    EXPECT_EQ(plan.DeleteRoutes().skipped, 5);
    EXPECT_EQ(sandbox.mainTable(), before);
    EXPECT_TRUE(before.contains(u"default via 192.168.1.1 dev v0"_s));
}

TEST_F(Routing, RoutesOfACrashedClientAreRemovedAtTheNextStart)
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
    EXPECT_EQ(RecoverRouteJournal(ip, nextStart), 2);
    EXPECT_EQ(added(before, sandbox.mainTable()),
              QStringList({u"10.0.0.0/8 via 192.168.1.1 dev v0 metric 500"_s}));
    EXPECT_TRUE(JournalRoutes(nextStart).empty());
    EXPECT_EQ(RecoverRouteJournal(ip, nextStart), 0);
}

TEST_F(Routing, AfterACleanExitNothingIsLeftToRecover)
{
    test::TempRegistry registry;
    loadMode({u"10.0.0.0|255.0.0.0"_s});
    RoutePlan dial(ip, registry.store.get());
    dial.ApplyModeChoice(1, kMode);
    ASSERT_EQ(dial.AddRoutes().done, 1);
    EXPECT_EQ(JournalRoutes(*registry.store).size(), 1u);
    dial.DeleteRoutes();
    ClearRouteJournal(*registry.store);

    ASSERT_TRUE(sandbox.ip({u"route"_s, u"add"_s, u"10.0.0.0/8"_s, u"via"_s, u"192.168.1.1"_s}));
    EXPECT_EQ(RecoverRouteJournal(ip, *registry.store), 0);
    EXPECT_EQ(added(before, sandbox.mainTable()),
              QStringList({u"10.0.0.0/8 via 192.168.1.1 dev v0"_s}));
}

} // namespace
} // namespace voltari
