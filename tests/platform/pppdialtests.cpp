// The pppd dialler dialling a stand-in pppd (chosen through the pppd path) in a network
// namespace of the test: the stand-in reads the options like pppd, makes a real TUN
// interface with the addresses, runs the hooks, moves bytes and ends as asked. Each test
// executable runs these against its own ways of reaching the dialler.
#include "pppdialtests.h"

#include "dial/dialentry.h"
#include "dialtesthelpers.h"
#include "envguard.h"
#include "platform/dialtexts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace voltari {
namespace {

using test::EnvGuard;
using test::PppDialTest;
using test::PppLinkTest;

} // namespace

namespace test {

// Names each instantiation after its backend, so a test's full name shows which way of reaching
// the dialler ran.
std::string BackendName(const ::testing::TestParamInfo<const PppDialBackend *> &info)
{
    return info.param->name();
}

void PppDialTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    m_options.programs.pppd = QStringLiteral(VOLTARI_STANDIN_PPPD);
    m_options.programs.xl2tpd = QStringLiteral(VOLTARI_STANDIN_PPPD);
    m_options.runtimeFolder = m_dir.filePath(QStringLiteral("run"));
    m_record = m_dir.filePath(QStringLiteral("record.txt"));
    // Backends whose daemon runs in a network namespace get one for every test; PppLinkTest adds
    // one for the other backends.
    if (GetParam()->needsSandbox()) {
        m_sandbox = std::make_unique<NetnsSandbox>();
        VOLTARI_REQUIRE_SANDBOX(*m_sandbox);
    }
}

void PppLinkTest::SetUp()
{
    PppDialTest::SetUp();
    if (IsSkipped() || HasFatalFailure() || m_sandbox)
        return;
    m_sandbox = std::make_unique<NetnsSandbox>();
    VOLTARI_REQUIRE_SANDBOX(*m_sandbox);
}

DialEntry PppDialTest::entry(DialProtocol protocol)
{
    DialEntry made = BuildDialEntry(protocol, true, 2, QStringLiteral("0612 1:2:3 99"),
                                    QStringLiteral("203.0.113.7"));
    made.userName = QStringLiteral("bob");
    // Everything pppd's reader must get back exactly.
    made.password = QStringLiteral("p\"w\\ #1\n2 密码");
    return made;
}

// Polls every 20 ms and returns the last status read. After 10 s that may still not be
// Disconnected, so callers check state and error themselves.
LinkStatus PppDialTest::waitEnded(DialUpService &dialup, quintptr handle)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    LinkStatus status = dialup.status(handle);
    while (status.state != dialstate::Disconnected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        status = dialup.status(handle);
    }
    return status;
}

// Keeps the lines that begin with the kind and a space, minus that prefix: with kind "option", the
// line "option user bob" gives "user bob". A missing record gives an empty list, and a value
// holding a newline is cut at it.
QStringList PppDialTest::recorded(const char *kind) const
{
    QFile file(m_record);
    QStringList values;
    if (!file.open(QIODevice::ReadOnly))
        return values;
    const QByteArray prefix = QByteArray(kind) + ' ';
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(prefix))
            values << QString::fromUtf8(line.mid(prefix.size()));
    }
    return values;
}

} // namespace test

namespace {

TEST_P(PppLinkTest, DialsUpReadsTheInterfaceAndHangsUp)
{
    EnvGuard record("VOLTARI_STANDIN_RECORD", m_record.toUtf8());
    EnvGuard local("VOLTARI_STANDIN_LOCAL", QByteArray("10.77.1.2"));
    EnvGuard remote("VOLTARI_STANDIN_REMOTE", QByteArray("10.77.1.1"));
    EnvGuard ifname("VOLTARI_STANDIN_IFNAME", QByteArray("ppp7"));
    auto dialup = makeDialUp();
    const DialEntry dialled = entry();
    ASSERT_EQ(dialup->writeEntry(dialled), 0);
    test::ProgressRecorder progress;
    quintptr handle = 0;
    ASSERT_EQ(dialup->dial(dialled.name, progress.sink(), handle), 0);
    ASSERT_TRUE(progress.waitFor(dialstate::Connected))
        << DialStateText(dialup->status(handle).state).toStdString();

    // The whole report sequence must match, so an extra state, an error or a different order
    // fails.
    const std::vector<quint16> expected = {dialstate::OpenPort,
                                           dialstate::PortOpened,
                                           dialstate::ConnectDevice,
                                           dialstate::DeviceConnected,
                                           dialstate::AllDevicesConnected,
                                           dialstate::Authenticate,
                                           dialstate::Authenticated,
                                           dialstate::Connected};
    EXPECT_EQ(progress.states(), expected);
    EXPECT_EQ(progress.textOf(dialstate::Connected), QStringLiteral("Connected/Online"));
    EXPECT_EQ(dialup->status(handle).state, dialstate::Connected);

    // From the kernel: the TUN interface the stand-in made.
    const auto addresses = dialup->addresses(handle);
    ASSERT_TRUE(addresses);
    EXPECT_EQ(addresses->clientAddress, QStringLiteral("10.77.1.2"));
    EXPECT_EQ(addresses->serverAddress, QStringLiteral("10.77.1.1"));
    const auto counters = dialup->counters(handle);
    ASSERT_TRUE(counters);
    EXPECT_EQ(counters->bytesReceived, 3000u);
    EXPECT_EQ(counters->bytesSent, 1000u);
    dialup->resetCounters(handle);
    EXPECT_EQ(dialup->counters(handle)->bytesReceived, 0u);
    EXPECT_EQ(dialup->counters(handle)->bytesSent, 0u);

    const auto active = dialup->firstActive();
    ASSERT_TRUE(active);
    EXPECT_EQ(active->entryName, dialled.name);
    EXPECT_EQ(active->handle, handle);
    quintptr second = 0;
    // A second dial of an entry that is already up is refused while the first handle stays active.
    EXPECT_EQ(dialup->dial(dialled.name, progress.sink(), second), dialerror::AlreadyDialling);

    // pppd got the options file and nothing secret on its command line.
    const QString optionsFile = dialup.files().optionsFile(dialled.name);
    // Exactly the program path, "file" with the options file, and "nodetach". The user name,
    // server and password must reach pppd only through the file.
    EXPECT_EQ(recorded("arg"), QStringList({m_options.programs.pppd, QStringLiteral("file"),
                                            optionsFile, QStringLiteral("nodetach")}));
    const QStringList options = recorded("option");
    EXPECT_TRUE(options.contains(QStringLiteral("user bob")));
    EXPECT_TRUE(options.contains(QStringLiteral("pty /usr/sbin/pptp 203.0.113.7 --nolaunchpppd")));
    EXPECT_TRUE(options.contains(QStringLiteral("require-mppe-128")));
    QFile recordFile(m_record);
    ASSERT_TRUE(recordFile.open(QIODevice::ReadOnly));
    // The password came through the file intact (the record writes it on two lines).
    EXPECT_TRUE(QString::fromUtf8(recordFile.readAll())
                    .contains(QStringLiteral("option password ") + dialled.password));

    // The entry goes once the link is up; the link stays.
    EXPECT_EQ(dialup->deleteEntry(dialled.name), 0);
    // Deleting the entry removes its options file, yet the running link stays Connected.
    EXPECT_FALSE(QFile::exists(optionsFile));
    EXPECT_EQ(dialup->status(handle).state, dialstate::Connected);

    EXPECT_EQ(dialup->hangUp(handle, 5000), 0);
    const LinkStatus ended = dialup->status(handle);
    EXPECT_EQ(ended.state, dialstate::Disconnected);
    EXPECT_FALSE(dialup->firstActive());
    // States from 600 up count as errors here, with Connected the one exception, so no error was
    // reported during a clean dial and hang-up.
    for (const quint16 state : progress.states())
        EXPECT_TRUE(state < 600 || state == dialstate::Connected) << "an error: " << state;
    // Hang-up removes the link folder and forgets the handle, so a second hang-up of it returns
    // InvalidHandle.
    EXPECT_FALSE(QFileInfo::exists(dialup.files().linkFolder(dialled.name)));
    EXPECT_EQ(dialup->hangUp(handle, 100), dialerror::InvalidHandle);
}

TEST_P(PppLinkTest, ADropAfterTheLinkWasUpIsReadNotReported)
{
    EnvGuard drop("VOLTARI_STANDIN_DROP", QByteArray("16"));
    EnvGuard after("VOLTARI_STANDIN_DROP_MS", QByteArray("300"));
    auto dialup = makeDialUp();
    ASSERT_EQ(dialup->writeEntry(entry()), 0);
    test::ProgressRecorder progress;
    quintptr handle = 0;
    ASSERT_EQ(dialup->dial(entry().name, progress.sink(), handle), 0);
    ASSERT_TRUE(progress.waitFor(dialstate::Connected));
    EXPECT_EQ(dialup->counters(handle)->bytesReceived, 3000u); // read while up, as the monitor does
    const LinkStatus ended = waitEnded(*dialup, handle);
    EXPECT_EQ(ended.state, dialstate::Disconnected);
    EXPECT_EQ(ended.error, dialerror::Disconnected);
    EXPECT_EQ(progress.states().back(), dialstate::Connected);
    // Counters keep their last reading after the interface has gone.
    EXPECT_EQ(dialup->counters(handle)->bytesReceived, 3000u);
    // The handle stays valid after the drop until it is hung up, which then returns 0.
    EXPECT_EQ(dialup->hangUp(handle, 1000), 0);
}

TEST_P(PppLinkTest, PlainL2tpThroughAPrivateXl2tpd)
{
    EnvGuard record("VOLTARI_STANDIN_RECORD", m_record.toUtf8());
    auto dialup = makeDialUp();
    const DialEntry dialled = entry(DialProtocol::L2tp);
    ASSERT_EQ(dialup->writeEntry(dialled), 0);
    test::ProgressRecorder progress;
    quintptr handle = 0;
    ASSERT_EQ(dialup->dial(dialled.name, progress.sink(), handle), 0);
    ASSERT_TRUE(progress.waitFor(dialstate::Connected));
    const QString folder = dialup.files().linkFolder(dialled.name);
    const QStringList args = recorded("arg");
    // Eight recorded arguments: the program, "-D", "-c", the config path and four more not checked
    // here.
    ASSERT_EQ(args.size(), 8);
    EXPECT_EQ(args.mid(1, 2), QStringList({QStringLiteral("-D"), QStringLiteral("-c")}));
    QFile config(args.at(3));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    const QByteArray text = config.readAll();
    EXPECT_TRUE(text.contains("lns = 203.0.113.7\n"));
    EXPECT_TRUE(args.at(3).startsWith(folder));
    // No pty: xl2tpd is the device; no encryption demanded on L2TP.
    EXPECT_FALSE(recorded("option").contains(QStringLiteral("require-mppe-128")));
    EXPECT_EQ(dialup->addresses(handle)->clientAddress, QStringLiteral("10.64.0.2"));
    EXPECT_EQ(dialup->hangUp(handle, 5000), 0);
    EXPECT_EQ(dialup->status(handle).state, dialstate::Disconnected);
}

TEST_P(PppDialTest, FailuresBeforeTheLinkReportTheirErrors)
{
    struct Case {
        const char *exit;
        const char *say;
        int error;
    };
    const Case cases[] = {
        {"19", "", dialerror::AuthenticationFailed},
        {"8", "", dialerror::TunnelFailed},
        {"16", "", dialerror::TunnelFailed},
        {"10", "", dialerror::PppNoProtocol},
        {"15", "", dialerror::PppTimeout},
        {"4", "", dialerror::PortNotAvailable},
        {"16", "MPPE required but peer negotiation failed", dialerror::EncryptionRefused},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.exit) + " " + c.say);
        EnvGuard exit("VOLTARI_STANDIN_EXIT", QByteArray(c.exit));
        EnvGuard say("VOLTARI_STANDIN_SAY", QByteArray(c.say));
        // A fresh dialler is made for each case after the guards, since the environment is read
        // when the dialler is made.
        auto dialup = makeDialUp();
        ASSERT_EQ(dialup->writeEntry(entry()), 0);
        test::ProgressRecorder progress;
        quintptr handle = 0;
        ASSERT_EQ(dialup->dial(entry().name, progress.sink(), handle), 0);
        // The failure is reported as a progress state whose number is the error itself, with that
        // error's text.
        ASSERT_TRUE(progress.waitFor(static_cast<quint16>(c.error)));
        EXPECT_EQ(progress.textOf(static_cast<quint16>(c.error)), DialErrorText(c.error));
        const LinkStatus ended = waitEnded(*dialup, handle);
        EXPECT_EQ(ended.error, c.error);
        EXPECT_FALSE(dialup->firstActive());
        // A failed dial leaves no active link, but its handle remains until hung up, which
        // succeeds.
        EXPECT_EQ(dialup->hangUp(handle, 1000), 0);
    }
}

TEST_P(PppDialTest, APppdThatRefusesAnOptionEndsTheDial)
{
    // An options file others can read is refused by the stand-in, as an option error.
    auto dialup = makeDialUp();
    ASSERT_EQ(dialup->writeEntry(entry()), 0);
    const QString file = dialup.files().optionsFile(entry().name);
    ASSERT_TRUE(
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    test::ProgressRecorder progress;
    quintptr handle = 0;
    ASSERT_EQ(dialup->dial(entry().name, progress.sink(), handle), 0);
    EXPECT_TRUE(progress.waitFor(dialerror::PortNotAvailable));
    EXPECT_EQ(dialup->hangUp(handle, 1000), 0);
}

TEST_P(PppDialTest, AMissingPppdIsAMissingDialUpFacility)
{
    // A pppd path in the scratch folder with nothing there.
    m_options.programs.pppd = m_dir.filePath(QStringLiteral("no-pppd"));
    auto dialup = makeDialUp();
    EXPECT_EQ(dialup->readiness(), dialerror::CannotLoad);
    // readiness already says CannotLoad, yet writeEntry and dial still succeed. The failure
    // arrives later, as a progress report and in the status.
    ASSERT_EQ(dialup->writeEntry(entry()), 0);
    test::ProgressRecorder progress;
    quintptr handle = 0;
    ASSERT_EQ(dialup->dial(entry().name, progress.sink(), handle), 0);
    EXPECT_TRUE(progress.waitFor(dialerror::CannotLoad));
    EXPECT_EQ(waitEnded(*dialup, handle).error, dialerror::CannotLoad);
    EXPECT_EQ(dialup->hangUp(handle, 1000), 0);
}

TEST_P(PppDialTest, ReadyWhenPppdRunsAndTheProcessMayAdministerTheNetwork)
{
    auto dialup = makeDialUp();
    // With pppd present, readiness turns on network rights alone: 0 with them, AccessDenied
    // without.
    EXPECT_EQ(dialup->readiness(), MayAdministerNetwork() ? 0 : dialerror::AccessDenied);
    quintptr handle = 0;
    // An unknown entry fails at once with CannotFindEntry, and a null progress sink is accepted
    // for it.
    EXPECT_EQ(dialup->dial(QStringLiteral("none"), nullptr, handle), dialerror::CannotFindEntry);
}

} // namespace
} // namespace voltari
