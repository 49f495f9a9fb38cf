// The L2TP preparation through the client's proxies and voltari-helper: the daemon ends the
// first network service host among decoys the test starts and nothing else, and tries the
// services (none of which exists here).
#include "dial/l2tpenable.h"
#include "helper/daemonsandbox.h"
#include "platform/decoys.h"
#include "platform/helper/helperclient.h"
#include "platform/helper/helperprocesstable.h"
#include "platform/helper/helperservicecontrol.h"
#include "platform/linux/jsonregistrystore.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace voltari::test {
namespace {

// Logs each start and what the daemon answered.
class LoggedServices final : public ServiceControl {
public:
    // Holds a reference to inner and a pointer to the log without owning either, so both must
    // outlive this wrapper.
    LoggedServices(ServiceControl &inner, QStringList *log) : m_inner(inner), m_log(log) {}
    bool startService(const QString &name) override
    {
        // The real start runs first, so the log records the daemon's actual answer, which is then
        // passed on unchanged.
        const bool started = m_inner.startService(name);
        *m_log << u"start %1 %2"_s.arg(name, started ? u"started"_s : u"failed"_s);
        return started;
    }

private:
    ServiceControl &m_inner;
    QStringList *m_log;
};

class HelperL2tp : public DaemonSandbox {
protected:
    void SetUp() override
    {
        DaemonSandbox::SetUp();
        // A skipped or fatally failed base setup has no daemon, so the decoy check would only add
        // a second, misleading failure.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(decoys.ready());
    }

    Decoys decoys{QStringLiteral(VOLTARI_STANDIN_PPPD)};
    TempRegistry registry;
    QStringList log;
};

TEST_F(HelperL2tp, EndsTheFirstNetworkServiceHostAndTriesTheServices)
{
    // Builds the "-k group" arguments a service host is started with.
    const auto args = [](const char *group) {
        return QStringList{u"-k"_s, QString::fromLatin1(group)};
    };
    // Four decoys: the group in other letter case, another group, and two with the exact name.
    // Only the first exact match is expected to be ended, which shows the match is case-sensitive
    // and stops after one.
    const qint64 capitals = decoys.start(args("NetSvcs"));
    const qint64 other = decoys.start(args("LocalService"));
    const qint64 first = decoys.start(args("netsvcs"));
    const qint64 second = decoys.start(args("netsvcs"));
    // Only these four pids count as the test's own processes.
    HelperProcessTable processes(
        client(), std::make_shared<OwnProcesses>(std::set<qint64>{capitals, other, first, second}));
    HelperServiceControl daemonServices(client());
    LoggedServices services(daemonServices, &log);

    // The wait callback logs each delay instead of sleeping, so the expected list can check the
    // delays exactly.
    EnableL2tp(*registry.store, &processes, &services,
               [this](unsigned ms) { log << u"wait %1"_s.arg(ms); });

    EXPECT_TRUE(decoys.killed(first));
    EXPECT_TRUE(decoys.running(second));
    EXPECT_TRUE(decoys.running(capitals));
    EXPECT_TRUE(decoys.running(other));
    QStringList expected;
    // For each service: a start, a 1000 ms wait, and a retry. One 10000 ms wait follows at the
    // end. Every start fails because none of the services exists here.
    for (const QString &service : NetworkServices())
        expected << u"start %1 failed"_s.arg(service) << u"wait 1000"_s
                 << u"start %1 failed"_s.arg(service);
    expected << u"wait 10000"_s;
    EXPECT_EQ(log, expected);
}

TEST_F(HelperL2tp, WhatThePreparationDoesNotEndOrStartIsRefused)
{
    const qint64 other = decoys.start({u"-k"_s, u"LocalService"_s});
    HelperProcessTable processes(client(), std::make_shared<OwnProcesses>(std::set<qint64>{other}));
    HelperServiceControl services(client());
    // Terminating is refused both for a decoy outside the preparation's group and for the test's
    // own process.
    EXPECT_FALSE(processes.terminate(other));
    EXPECT_FALSE(processes.terminate(qint64(::getpid())));
    EXPECT_TRUE(decoys.running(other));
    EXPECT_FALSE(services.startService(u"ssh"_s));
    // The reads stay local: the table shows the decoy with its command line.
    ASSERT_EQ(processes.snapshot().size(), 1u);
    // section(' ', 1) drops the program path and keeps only the arguments.
    EXPECT_EQ(processes.commandLine(other).value_or(QString()).section(u' ', 1),
              u"-k LocalService"_s);
}

} // namespace
} // namespace voltari::test
