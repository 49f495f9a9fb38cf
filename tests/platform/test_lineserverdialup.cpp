// The line-server dialler against the real back end and its line servers: entries,
// dials with every kind of credentials, refusals, the link's addresses and counters,
// drops and hang-ups.
#include "dialtesthelpers.h"
#include "envguard.h"
#include "platform/linux/lineserverdialup.h"
#include "platform/platform.h"
#include "support/backendprocess.h"

#include "buildsettings.h"

#include <gtest/gtest.h>

#include <memory>

namespace voltari {
namespace {

using test::eventually;
using test::ProgressRecorder;

// Builds a QString from a NUL-terminated UTF-16 literal, so user names such as 张三 reach the dialer
// as real text and not as bytes in some narrow encoding.
QString s(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// Each test reaches a line server at its own 127.0.1.x loopback address on one shared port. The
// trailing comments record how the back end's fixture sets up that address, and the credentials
// each address accepts come from that fixture.
const QString kOwnLine = QStringLiteral("127.0.1.1");             // kind 1
const QString kCompositeKindLine = QStringLiteral("127.0.1.2");   // kind 5
const QString kIssuedLine = QStringLiteral("127.0.1.11");         // issued tk01user / Kq7mW2xZ
const QString kCompositeReplyLine = QStringLiteral("127.0.1.12"); // vx8\{user}
// This address has no credentials of its own; every test that uses it first sets its fault to
// "silent".
const QString kSilentLine = QStringLiteral("127.0.1.13");

// gtest builds a new fixture object for each test, so each test gets a back end started from
// VOLTARI_LINE_FIXTURE and a dialer aimed at that back end's line port.
class LineServerDialUpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        // ASSERT inside SetUp ends the test before any dial is tried, and the streamed error text
        // shows why the back end failed to start.
        ASSERT_TRUE(server.start(QStringLiteral(VOLTARI_LINE_FIXTURE), &error))
            << error.toStdString();
        // The port is checked here because makeDialer narrows it to quint16, and a non-positive
        // value would otherwise turn silently into a port number.
        ASSERT_GT(server.linePort(), 0);
        dialer = makeDialer({});
    }

    // Takes the options by value and always overwrites the port. A test can then set other fields,
    // such as the trickle interval, and still reach this back end.
    std::unique_ptr<LineServerDialUp> makeDialer(LineDialOptions options)
    {
        options.port = static_cast<quint16>(server.linePort());
        return std::make_unique<LineServerDialUp>(options);
    }

    // Fills only name, line, user and password. Protocol, encryption and device keep DialEntry's
    // defaults, and the line server's address travels in phoneNumber.
    static DialEntry entry(const QString &name, const QString &line, const QString &user,
                           const QString &password)
    {
        DialEntry e;
        e.name = name;
        e.phoneNumber = line;
        e.userName = user;
        e.password = password;
        return e;
    }

    // Writes an entry and dials it; the handle, or 0 when the dial did not start.
    quintptr dial(const QString &line, const QString &user, const QString &password,
                  ProgressRecorder &progress, const QString &name = QStringLiteral("0712935"))
    {
        // This helper returns a value, and gtest's ASSERT macros work only in void functions.
        // Failures are therefore recorded with EXPECT, and the test goes on with whatever handle
        // came back.
        EXPECT_EQ(dialer->writeEntry(entry(name, line, user, password)), 0);
        // Starts at 0, and a dial that fails to start leaves it there, as the first test checks
        // for a missing entry.
        quintptr handle = 0;
        EXPECT_EQ(dialer->dial(name, progress.sink(), handle), 0);
        EXPECT_NE(handle, 0u);
        return handle;
    }

    test::BackendProcess server;
    std::unique_ptr<LineServerDialUp> dialer;
};

// Round-trips every field writeEntry stores, then checks overwrite, delete, and use of a deleted
// entry.
TEST_F(LineServerDialUpTest, EntriesAreKeptWithoutGivingThePasswordBack)
{
    DialEntry written = entry(s(u"0712935"), kOwnLine, s(u"demo"), s(u"demo123"));
    written.protocol = DialProtocol::L2tp;
    written.strongEncryption = true;
    written.deviceName = s(u"WAN Miniport (L2TP)");
    EXPECT_FALSE(dialer->entryExists(written.name));
    EXPECT_EQ(dialer->writeEntry(written), 0);
    EXPECT_TRUE(dialer->entryExists(written.name));

    const auto read = dialer->readEntry(written.name);
    ASSERT_TRUE(read);
    // The password is write-only. readEntry gives it back empty, yet the dial tests below log in
    // with the stored password.
    EXPECT_TRUE(read->password.isEmpty());
    EXPECT_EQ(read->userName, written.userName);
    EXPECT_EQ(read->phoneNumber, written.phoneNumber);
    EXPECT_EQ(read->protocol, DialProtocol::L2tp);
    EXPECT_TRUE(read->strongEncryption);
    EXPECT_EQ(read->deviceName, written.deviceName);

    // Writing again overwrites; deleting twice tells the second time.
    written.userName = s(u"family");
    EXPECT_EQ(dialer->writeEntry(written), 0);
    EXPECT_EQ(dialer->readEntry(written.name)->userName, s(u"family"));
    EXPECT_EQ(dialer->deleteEntry(written.name), 0);
    EXPECT_FALSE(dialer->entryExists(written.name));
    EXPECT_FALSE(dialer->readEntry(written.name));
    EXPECT_EQ(dialer->deleteEntry(written.name), dialerror::CannotFindEntry);
    // An entry with an empty name is refused with the same error as a missing one, and nothing is
    // written.
    EXPECT_EQ(dialer->writeEntry(entry({}, kOwnLine, s(u"demo"), s(u"demo123"))),
              dialerror::CannotFindEntry);

    ProgressRecorder progress;
    quintptr handle = 0;
    // Dialling an entry that no longer exists fails at once, before any progress report, and the
    // handle stays 0.
    EXPECT_EQ(dialer->dial(written.name, progress.sink(), handle), dialerror::CannotFindEntry);
    EXPECT_EQ(handle, 0u);
}

// Each case dials, waits for Connected and checks the full state sequence, the link's addresses
// and the back end's login record. It then hangs up and waits for the server to see the close. The
// next case relies on that cleanup, because firstActive and the live counts must start empty.
TEST_F(LineServerDialUpTest, ConnectsWithEveryKindOfCredentials)
{
    struct Case {
        QString line;
        QString user;
        QString password;
    };
    const Case cases[] = {
        {kOwnLine, s(u"demo"), s(u"demo123")},
        {kOwnLine, s(u"张三"), s(u"zhangsan123")},
        {kCompositeKindLine, s(u"iwybafqrx85\\demo"), s(u"demo123")},
        {kIssuedLine, s(u"tk01user"), s(u"Kq7mW2xZ")},
        {kCompositeReplyLine, s(u"vx8\\demo"), s(u"demo123")},
    };
    for (const Case &c : cases) {
        // Labels every failure with the line and user, since all cases share one test.
        const std::string what = (c.line + u' ' + c.user).toStdString();
        ProgressRecorder progress;
        // Every case writes the same entry name, so each writeEntry overwrites the previous case's
        // entry.
        const quintptr handle = dial(c.line, c.user, c.password, progress);
        ASSERT_TRUE(progress.waitFor(dialstate::Connected)) << what;

        // Progress must arrive in exactly this order and count. A repeated, missing or extra state
        // fails the comparison.
        const std::vector<quint16> expected = {dialstate::OpenPort,
                                               dialstate::PortOpened,
                                               dialstate::ConnectDevice,
                                               dialstate::DeviceConnected,
                                               dialstate::AllDevicesConnected,
                                               dialstate::Authenticate,
                                               dialstate::Authenticated,
                                               dialstate::Connected};
        EXPECT_EQ(progress.states(), expected) << what;
        EXPECT_EQ(progress.textOf(dialstate::Connected), s(u"Connected/Online"));
        const LinkStatus status = dialer->status(handle);
        EXPECT_EQ(status.state, dialstate::Connected) << what;
        EXPECT_EQ(status.error, 0);

        const auto addresses = dialer->addresses(handle);
        ASSERT_TRUE(addresses) << what;
        // The back end assigns the client address, so only its prefix is fixed; the server end is
        // always 10.77.0.1.
        EXPECT_TRUE(addresses->clientAddress.startsWith(s(u"10.77."))) << what;
        EXPECT_EQ(addresses->serverAddress, s(u"10.77.0.1"));
        const auto active = dialer->firstActive();
        ASSERT_TRUE(active);
        EXPECT_EQ(active->handle, handle);
        EXPECT_EQ(active->entryName, s(u"0712935"));

        // The line server saw exactly these credentials on exactly this address.
        const auto report = server.lineReport();
        ASSERT_TRUE(report && !report->logins.isEmpty());
        EXPECT_EQ(report->logins.last().server, c.line);
        EXPECT_EQ(report->logins.last().user, c.user);
        EXPECT_TRUE(report->logins.last().accepted);
        // live counts open connections per line address. Exactly 1 shows the dialer opened one
        // connection for this dial.
        EXPECT_EQ(report->live.value(c.line), 1);

        // Waits up to 3000 ms. A hang-up the caller asked for ends with error 0, not with a
        // disconnect error.
        EXPECT_EQ(dialer->hangUp(handle, 3000), 0);
        EXPECT_EQ(dialer->status(handle).state, dialstate::Disconnected);
        EXPECT_EQ(dialer->status(handle).error, 0);
        EXPECT_FALSE(dialer->addresses(handle));
        EXPECT_FALSE(dialer->firstActive());
        // The server notices the close only after hangUp returns, hence the polling.
        EXPECT_TRUE(eventually([&] { return server.liveLineConnections(c.line) == 0; })) << what;
    }
}

// Each case sets the line's fault before dialling and sets it back to "none" afterwards, so a
// "refuse" fault cannot spill into later cases. The last case uses good credentials that the
// server still refuses.
TEST_F(LineServerDialUpTest, RefusedLoginsEndWith691)
{
    struct Case {
        QString line;
        QString user;
        QString password;
        const char16_t *fault;
    };
    const Case cases[] = {
        {kOwnLine, s(u"demo"), s(u"wrong"), u"none"},
        {kOwnLine, s(u"expired"), s(u"expired123"), u"none"},
        {kOwnLine, s(u"usedup"), s(u"usedup123"), u"none"},
        {kIssuedLine, s(u"demo"), s(u"demo123"), u"none"}, // own credentials on an issued line
        {kOwnLine, s(u"demo"), s(u"demo123"), u"refuse"},
    };
    for (const Case &c : cases) {
        const std::string what = (c.line + u' ' + c.user).toStdString();
        ASSERT_TRUE(server.setLineFault(c.line, s(c.fault)));
        ProgressRecorder progress;
        const quintptr handle = dial(c.line, c.user, c.password, progress);
        // Errors come through the same progress channel as states, so the test waits for the error
        // number itself.
        ASSERT_TRUE(progress.waitFor(dialerror::AuthenticationFailed)) << what;
        EXPECT_EQ(progress.states().back(), dialerror::AuthenticationFailed) << what;
        EXPECT_EQ(progress.textOf(dialerror::AuthenticationFailed),
                  s(u"The user name or password is not valid"));
        const LinkStatus status = dialer->status(handle);
        EXPECT_EQ(status.state, dialstate::Disconnected) << what;
        EXPECT_EQ(status.error, dialerror::AuthenticationFailed) << what;
        // A refused dial is not active, but its handle still exists: hangUp returns 0 for it
        // rather than InvalidHandle.
        EXPECT_FALSE(dialer->firstActive()) << what;
        EXPECT_EQ(dialer->hangUp(handle, 3000), 0);
        ASSERT_TRUE(server.setLineFault(c.line, s(u"none")));
    }
}

// The first, third and fourth addresses have no line server behind them, so their errors come from
// connecting or name resolution. Only kOwnLine's "close" fault involves the back end.
TEST_F(LineServerDialUpTest, FailedConnectionsMapToErrorNumbers)
{
    struct Case {
        QString line;
        const char16_t *fault;
        int error;
    };
    const Case cases[] = {
        {s(u"127.0.1.99"), u"none", dialerror::TunnelFailed}, // nothing listens there
        {kOwnLine, u"close", dialerror::Disconnected},
        // A name is resolved (here from the hosts file) and dialled like an address.
        {s(u"localhost"), u"none", dialerror::TunnelFailed},
        {s(u"bad name"), u"none", dialerror::NameNotResolved},
        {QString(), u"none", dialerror::NameNotResolved},
    };
    for (const Case &c : cases) {
        const std::string what = c.line.toStdString();
        // The fault is set only on the back end's own line. The fixture is rebuilt for each test,
        // so it does not need resetting here.
        if (c.line == kOwnLine) {
            ASSERT_TRUE(server.setLineFault(c.line, s(c.fault)));
        }
        ProgressRecorder progress;
        // An empty or unresolvable line is still accepted by writeEntry; the failure shows up only
        // once the dial runs.
        const quintptr handle = dial(c.line, s(u"demo"), s(u"demo123"), progress);
        // The error number is cast to quint16 because progress reports carry states and errors as
        // one type.
        ASSERT_TRUE(progress.waitFor(static_cast<quint16>(c.error))) << what;
        EXPECT_EQ(dialer->status(handle).state, dialstate::Disconnected) << what;
        EXPECT_EQ(dialer->status(handle).error, c.error) << what;
        EXPECT_EQ(dialer->hangUp(handle, 3000), 0);
    }
}

// Against a server that never answers the login, the dial stalls at DeviceConnected yet still
// counts as active. Hanging it up must close the connection and stop all further progress.
TEST_F(LineServerDialUpTest, SilentServerLeavesTheDialInProgressUntilHungUp)
{
    ASSERT_TRUE(server.setLineFault(kSilentLine, s(u"silent")));
    ProgressRecorder progress;
    const quintptr handle = dial(kSilentLine, s(u"demo"), s(u"demo123"), progress);
    ASSERT_TRUE(progress.waitFor(dialstate::DeviceConnected));
    ASSERT_TRUE(eventually([&] { return server.liveLineConnections(kSilentLine) == 1; }));
    EXPECT_EQ(dialer->status(handle).state, dialstate::DeviceConnected);
    const auto active = dialer->firstActive();
    ASSERT_TRUE(active);
    EXPECT_EQ(active->handle, handle);

    EXPECT_EQ(dialer->hangUp(handle, 3000), 0);
    // The report count taken right after hangUp is compared once the server has seen the close,
    // which proves no late report arrived.
    const std::size_t reports = progress.states().size();
    // The connection is closed, and progress is never heard again.
    EXPECT_TRUE(eventually([&] { return server.liveLineConnections(kSilentLine) == 0; }));
    EXPECT_EQ(progress.states().size(), reports);
    EXPECT_EQ(dialer->status(handle).state, dialstate::Disconnected);
    // Unlike a refused dial, a hung-up handle is forgotten. Its status reads like an unknown
    // handle's, and a second hangUp gives InvalidHandle.
    EXPECT_EQ(dialer->hangUp(handle, 3000), dialerror::InvalidHandle);
}

// The hook hangs up while the dialer is delivering the Authenticate report. This checks that
// hangUp can be called from inside a report without deadlock, and that no report follows it.
TEST_F(LineServerDialUpTest, HangUpFromWithinAProgressReport)
{
    ProgressRecorder progress;
    quintptr handle = 0;
    // Written in the report hook and polled by the test, so it is atomic. -1 means the hook has
    // not run yet, since hangUp returns 0 or an error number.
    std::atomic<int> result{-1};
    progress.onReport([&](quint16 state) {
        if (state == dialstate::Authenticate)
            result.store(dialer->hangUp(handle, 3000));
    });
    ASSERT_EQ(dialer->writeEntry(entry(s(u"0712935"), kOwnLine, s(u"demo"), s(u"demo123"))), 0);
    // The handle is filled in before the first report can use it.
    ASSERT_EQ(dialer->dial(s(u"0712935"), progress.sink(), handle), 0);
    EXPECT_TRUE(eventually([&] { return result.load() != -1; }));
    EXPECT_EQ(result.load(), 0);
    EXPECT_TRUE(eventually([&] { return server.liveLineConnections(kOwnLine) == 0; }));
    const auto states = progress.states();
    // Authenticate stays the last report: the hang-up inside it stopped the dial before
    // Authenticated.
    EXPECT_EQ(states.back(), dialstate::Authenticate);
}

TEST_F(LineServerDialUpTest, DropWhileConnectedReadsDisconnected)
{
    // The "drop" fault lets the link come up, after which the back end closes it.
    ASSERT_TRUE(server.setLineFault(kOwnLine, s(u"drop"), 0, 300));
    ProgressRecorder progress;
    const quintptr handle = dial(kOwnLine, s(u"demo"), s(u"demo123"), progress);
    ASSERT_TRUE(progress.waitFor(dialstate::Connected));
    EXPECT_TRUE(
        eventually([&] { return dialer->status(handle).state == dialstate::Disconnected; }));
    // A drop reads as error Disconnected in the status. A hang-up the caller asked for reads as 0.
    EXPECT_EQ(dialer->status(handle).error, dialerror::Disconnected);
    // A drop is read from the status, not reported.
    EXPECT_EQ(progress.states().back(), dialstate::Connected);
    EXPECT_FALSE(dialer->addresses(handle));
    EXPECT_FALSE(dialer->firstActive());
    // The dropped handle is still known, so hangUp releases it with 0.
    EXPECT_EQ(dialer->hangUp(handle, 3000), 0);
}

TEST_F(LineServerDialUpTest, BackEndStoppingEndsTheLink)
{
    ProgressRecorder progress;
    const quintptr handle = dial(kOwnLine, s(u"demo"), s(u"demo123"), progress);
    ASSERT_TRUE(progress.waitFor(dialstate::Connected));
    // Stopping the whole back end ends the link with the same status as a single dropped
    // connection.
    server.stop();
    EXPECT_TRUE(
        eventually([&] { return dialer->status(handle).state == dialstate::Disconnected; }));
    EXPECT_EQ(dialer->status(handle).error, dialerror::Disconnected);
}

TEST_F(LineServerDialUpTest, CountersGrowAndReset)
{
    LineDialOptions options;
    options.trickleIntervalMs = 50;
    // Replaces the fixture's dialer with one using a 50 ms trickle interval. The old dialer, which
    // has no dials, is destroyed by the assignment.
    dialer = makeDialer(options);
    ProgressRecorder progress;
    const quintptr handle = dial(kOwnLine, s(u"demo"), s(u"demo123"), progress);
    ASSERT_TRUE(progress.waitFor(dialstate::Connected));
    ASSERT_TRUE(eventually([&] {
        const auto c = dialer->counters(handle);
        // Waits for at least 8192 bytes received and 2048 sent, so the counters have clearly moved
        // before the reset.
        return c && c->bytesReceived >= 8192 && c->bytesSent >= 2048;
    }));
    const LinkCounters before = *dialer->counters(handle);
    dialer->resetCounters(handle);
    const LinkCounters after = *dialer->counters(handle);
    // Compared with LT and not with zero, because traffic keeps flowing between resetCounters and
    // the next read, as the check below shows.
    EXPECT_LT(after.bytesReceived, before.bytesReceived);
    EXPECT_LT(after.bytesSent, before.bytesSent);
    EXPECT_TRUE(eventually([&] { return dialer->counters(handle)->bytesReceived > 0; }));

    // handle + 100 matches no dial, since only one dial exists here. Counters give nothing for it,
    // and resetting it changes nothing.
    EXPECT_FALSE(dialer->counters(handle + 100));
    dialer->resetCounters(handle + 100); // unknown: nothing happens
    EXPECT_EQ(dialer->hangUp(handle, 3000), 0);
    // Counters end with the hang-up, just like addresses.
    EXPECT_FALSE(dialer->counters(handle));
}

// Three dials with distinct entry names, so all three entries coexist. The failing one is the
// oldest, the silent one is next, and the connected one is newest. firstActive skips the failed
// dial and picks the oldest live one, even though it is still in progress.
TEST_F(LineServerDialUpTest, FirstActiveIsTheOldestLiveDial)
{
    ASSERT_TRUE(server.setLineFault(kSilentLine, s(u"silent")));
    ProgressRecorder silent, up, failed;
    // The wrong password "bad" makes the back end refuse this dial.
    const quintptr failing = dial(kOwnLine, s(u"demo"), s(u"bad"), failed, s(u"0712001"));
    ASSERT_TRUE(failed.waitFor(dialerror::AuthenticationFailed));
    const quintptr waiting = dial(kSilentLine, s(u"demo"), s(u"demo123"), silent, s(u"0712002"));
    const quintptr connected = dial(kOwnLine, s(u"demo"), s(u"demo123"), up, s(u"0712003"));
    ASSERT_TRUE(up.waitFor(dialstate::Connected));

    // A failed dial is not active, a dial in progress is.
    auto active = dialer->firstActive();
    ASSERT_TRUE(active);
    EXPECT_EQ(active->handle, waiting);
    EXPECT_EQ(active->entryName, s(u"0712002"));
    EXPECT_EQ(dialer->hangUp(waiting, 3000), 0);
    active = dialer->firstActive();
    ASSERT_TRUE(active);
    EXPECT_EQ(active->handle, connected);
    EXPECT_EQ(dialer->hangUp(connected, 3000), 0);
    // The failed dial's handle stays known until it is hung up, so this still returns 0.
    EXPECT_EQ(dialer->hangUp(failing, 3000), 0);
    EXPECT_FALSE(dialer->firstActive());
}

TEST_F(LineServerDialUpTest, UnknownHandlesReadDisconnected)
{
    // 4711 was never handed out. Status still answers, as Disconnected with no error, while hangUp
    // reports InvalidHandle even with a zero wait.
    const LinkStatus status = dialer->status(4711);
    EXPECT_EQ(status.state, dialstate::Disconnected);
    EXPECT_EQ(status.error, 0);
    EXPECT_FALSE(dialer->addresses(4711));
    EXPECT_EQ(dialer->hangUp(4711, 0), dialerror::InvalidHandle);
}

TEST_F(LineServerDialUpTest, DestroyingTheDialerHangsUpEveryLink)
{
    ASSERT_TRUE(server.setLineFault(kSilentLine, s(u"silent")));
    ProgressRecorder silent, up;
    // The handles are not kept, because the test never hangs up; destroying the dialer must end
    // both the stalled dial and the connected one.
    dial(kSilentLine, s(u"demo"), s(u"demo123"), silent, s(u"0712002"));
    dial(kOwnLine, s(u"demo"), s(u"demo123"), up, s(u"0712003"));
    ASSERT_TRUE(up.waitFor(dialstate::Connected));
    ASSERT_TRUE(silent.waitFor(dialstate::DeviceConnected));
    dialer.reset();
    EXPECT_TRUE(eventually([&] {
        const auto report = server.lineReport();
        return report && report->live.isEmpty();
    }));
}

// Not a fixture test, so no back end is started. EnvGuard sets or unsets a variable for its scope
// and restores it afterwards.
TEST(LineServerDialUpSetup, PortFromTheEnvironment)
{
    {
        // The braces end this guard before the loop, so each bad value is tried on its own.
        test::EnvGuard port("VOLTARI_LINE_PORT", QByteArray("23456"));
        EXPECT_EQ(LineServerDialUp::optionsFromEnvironment().port, 23456);
    }
    // Empty text, zero, a value above quint16's range, a word and a negative number all fall back
    // to the built-in port.
    for (const char *bad : {"", "0", "65536", "port", "-5"}) {
        test::EnvGuard port("VOLTARI_LINE_PORT", QByteArray(bad));
        EXPECT_EQ(LineServerDialUp::optionsFromEnvironment().port, build::kLinePort) << bad;
    }
    test::EnvGuard unset("VOLTARI_LINE_PORT", std::nullopt);
    EXPECT_EQ(LineServerDialUp::optionsFromEnvironment().port, build::kLinePort);
    // dynamic_pointer_cast gives null for any other dialer type, so this checks the platform's
    // dialer is a LineServerDialUp.
    EXPECT_TRUE(std::dynamic_pointer_cast<LineServerDialUp>(makeLinuxPlatform().dialup));
}

} // namespace
} // namespace voltari
