// The L2TP preparation: the registry value, the walk for the network service host among
// decoys the test starts, and the service starts with their waits.
#include "dial/l2tpcheck.h"
#include "dial/l2tpenable.h"
#include "platform/decoys.h"
#include "platform/linux/jsonregistrystore.h"
#include "platform/linux/systemdservicecontrol.h"
#include "platform/registrystore.h"
#include "platform/servicecontrol.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

namespace voltari {
namespace {

constexpr RegistryHive kMachine = RegistryHive::LocalMachine;

// Records every start, answering like a system where each service starts once.
class RecordingServices final : public ServiceControl {
public:
    explicit RecordingServices(QStringList *log) : m_log(log) {}
    // Each call is logged before the decision, even a repeat, so the log shows both starts of a
    // service while only the first returns true.
    bool startService(const QString &name) override
    {
        *m_log << QStringLiteral("start ") + name;
        if (m_started.contains(name))
            return false;
        m_started << name;
        return true;
    }

private:
    QStringList *m_log;
    QStringList m_started;
};

// Each test gets its own temporary registry and its own decoy processes; SetUp stops the test at
// once if the decoys could not be prepared.
class L2tpEnableTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_decoys.ready()); }

    // Replaces the real sleep: each wait is only logged as "wait N" in milliseconds, so starts and
    // waits can be compared in order as one list.
    std::function<void(unsigned)> waits()
    {
        return [this](unsigned ms) { m_log << QStringLiteral("wait %1").arg(ms); };
    }

    test::TempRegistry m_registry;
    test::Decoys m_decoys{QStringLiteral(VOLTARI_STANDIN_PPPD)};
    QStringList m_log;
};

TEST_F(L2tpEnableTest, EndsTheFirstNetworkServiceHostAndStartsTheServices)
{
    const auto args = [](const char *group) {
        return QStringList{QStringLiteral("-k"), QString::fromLatin1(group)};
    };
    // Only the exact lowercase group "netsvcs" after -k counts. Of the two matches, the first one
    // in the process list is the host that is found.
    const qint64 capitals = m_decoys.start(args("NetSvcs"));
    const qint64 other = m_decoys.start(args("LocalService"));
    const qint64 first = m_decoys.start(args("netsvcs"));
    const qint64 second = m_decoys.start(args("netsvcs"));
    test::OwnProcesses processes({capitals, other, first, second});
    ASSERT_EQ(FindNetworkServiceHost(processes), first);

    RecordingServices services(&m_log);
    // The value is written, only the found host is ended, then each service is started, waited for
    // 1000 ms and started again, before one final 10000 ms wait.
    EnableL2tp(*m_registry.store, &processes, &services, waits());

    EXPECT_EQ(m_registry.store->readDWord(kMachine, RasManParametersKey(),
                                          QStringLiteral("ProhibitIpSec")),
              1u);
    EXPECT_TRUE(m_decoys.killed(first));
    EXPECT_TRUE(m_decoys.running(second));
    EXPECT_TRUE(m_decoys.running(capitals));
    EXPECT_TRUE(m_decoys.running(other));

    QStringList expected;
    // With six services this gives 6 × (start, wait 1000, start) = 18 entries, then "wait 10000",
    // 19 in all.
    for (const QString &service : NetworkServices())
        expected << QStringLiteral("start ") + service << QStringLiteral("wait 1000")
                 << QStringLiteral("start ") + service;
    expected << QStringLiteral("wait 10000");
    EXPECT_EQ(m_log, expected);
    // The list and its order are pinned here because the loop above builds its expectation from
    // NetworkServices itself.
    EXPECT_EQ(NetworkServices(),
              QStringList({QStringLiteral("AudioSrv"), QStringLiteral("CryptSvc"),
                           QStringLiteral("RasMan"), QStringLiteral("Dhcp"),
                           QStringLiteral("lanmanworkstation"), QStringLiteral("netman")}));
}

TEST_F(L2tpEnableTest, WithoutAHostOnlyTheValueIsWritten)
{
    // Only the capitalised group: the test is case-sensitive.
    const qint64 capitals = m_decoys.start({QStringLiteral("-k"), QStringLiteral("NetSvcs")});
    // No process matches, so no host is ended, no service is started and nothing waits; only the
    // registry value changes from 0 to 1.
    test::OwnProcesses processes({capitals});
    RecordingServices services(&m_log);
    m_registry.store->createKey(kMachine, RasManParametersKey());
    m_registry.store->writeDWord(kMachine, RasManParametersKey(), QStringLiteral("ProhibitIpSec"),
                                 0);
    EnableL2tp(*m_registry.store, &processes, &services, waits());
    // The lowercase name still finds the value written as ProhibitIpSec: value names are matched
    // without regard to case.
    EXPECT_EQ(m_registry.store->readDWord(kMachine, RasManParametersKey(),
                                          QStringLiteral("prohibitipsec")),
              1u);
    EXPECT_TRUE(m_log.isEmpty()) << m_log.join(u", ").toStdString();
    EXPECT_TRUE(m_decoys.running(capitals));
}

TEST_F(L2tpEnableTest, MissingServicesDoNotStopTheSequence)
{
    const qint64 host = m_decoys.start({QStringLiteral("-k"), QStringLiteral("netsvcs")});
    test::OwnProcesses processes({host});
    // The real systemd seam: none of these units exists here.
    SystemdServiceControl services;
    // The starts go to systemd and are not logged here, so only waits appear: each missing unit
    // still gets its 1000 ms wait, then the final 10000 ms.
    EnableL2tp(*m_registry.store, &processes, &services, waits());
    QStringList expected;
    for (int i = 0; i < NetworkServices().size(); ++i)
        expected << QStringLiteral("wait 1000");
    expected << QStringLiteral("wait 10000");
    EXPECT_EQ(m_log, expected);
    EXPECT_TRUE(m_decoys.killed(host));
}

TEST_F(L2tpEnableTest, ARegistryThatCannotBeWrittenEndsTheCommand)
{
    // The machine hive's folder is a file: nothing can be saved there.
    QTemporaryDir dir;
    // A plain file stands where the machine hive's folder should be, so saving the value fails
    // with RegistryError.
    QFile blocker(dir.filePath(QStringLiteral("machine")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    JsonRegistryStore store(dir.filePath(QStringLiteral("user")), blocker.fileName());
    const qint64 host = m_decoys.start({QStringLiteral("-k"), QStringLiteral("netsvcs")});
    test::OwnProcesses processes({host});
    RecordingServices services(&m_log);
    // The registry write comes first, so when it throws the host is still running and no service
    // was started or waited for.
    EXPECT_THROW(EnableL2tp(store, &processes, &services, waits()), RegistryError);
    EXPECT_TRUE(m_decoys.running(host));
    EXPECT_TRUE(m_log.isEmpty());
}

} // namespace
} // namespace voltari
