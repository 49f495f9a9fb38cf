// The line-server dialler against a stand-in server that misbehaves in ways the reference
// back end never does: broken or overlong messages, wrong order, silence.
#include "dialtesthelpers.h"
#include "platform/linux/lineserverdialup.h"

#include <gtest/gtest.h>

namespace voltari {
namespace {

using test::eventually;
using test::ProgressRecorder;
using test::ScriptedLineServer;

// Every well-formed script starts with these lines. kUp extends them through a link that comes up
// with client and server addresses, and each line ends in a newline.
const QByteArray kGreeting = "HELLO voltari-line 1\nSTATE 4\nSTATE 5\nLOGIN\n";
const QByteArray kUp = kGreeting + "STATE 14\nADDR 10.77.1.2 10.77.0.1\nUP\n";

// Builds a dialer on the scripted server's port, writes one entry and dials it in the constructor.
// The test then only waits on progress and reads the status through handle.
struct Dial {
    std::unique_ptr<LineServerDialUp> dialer;
    ProgressRecorder progress;
    quintptr handle = 0;

    Dial(quint16 port, LineDialOptions options = {})
    {
        // Whatever port the caller's options held, the scripted server's port wins.
        options.port = port;
        dialer = std::make_unique<LineServerDialUp>(options);
        DialEntry entry;
        entry.name = QStringLiteral("0712935");
        entry.phoneNumber = QStringLiteral("127.0.0.1");
        entry.userName = QStringLiteral("demo");
        entry.password = QStringLiteral("demo123");
        EXPECT_EQ(dialer->writeEntry(entry), 0);
        EXPECT_EQ(dialer->dial(entry.name, progress.sink(), handle), 0);
    }
};

// Hold keeps the server's side open after the script, and Close closes it. Each case checks three
// things: its error is the last report, the status carries it, and the dialer closed its own
// socket.
TEST(LineServerDialUpFaultsTest, BadSetUpEndsTheDialWithAnError)
{
    struct Case {
        const char *what;
        QByteArray script;
        ScriptedLineServer::After after;
        int error;
    };
    const auto hold = ScriptedLineServer::After::Hold;
    const auto close = ScriptedLineServer::After::Close;
    const Case cases[] = {
        {"another protocol version", "HELLO voltari-line 2\nSTATE 4\n", hold, 720},
        {"no greeting", "STATE 4\nLOGIN\n", hold, 720},
        {"unknown message", kGreeting + "WELCOME\n", hold, 720},
        {"overlong line", "HELLO voltari-line 1\nSTATE " + QByteArray(5000, '4') + '\n', hold, 720},
        {"overlong unfinished line", "HELLO voltari-line 1\n" + QByteArray(5000, 'A'), hold, 720},
        {"byte outside ASCII", "HELLO voltari-line 1\nSTATE \xe4\n", hold, 720},
        {"traffic before the link", kGreeting + "DATA QUJD\n", hold, 720},
        {"link without addresses", kGreeting + "STATE 14\nUP\n", hold, 720},
        {"addresses before the login", "HELLO voltari-line 1\nADDR 10.77.1.2 10.77.0.1\n", hold,
         720},
        {"the server's own error", kGreeting + "FAIL 930\n", hold, 930},
        {"closed mid-way", "HELLO voltari-line 1\nSTATE 4\n", close, 619},
        {"server hangs up mid-way", kGreeting + "BYE\n", hold, 619},
    };
    for (const Case &c : cases) {
        // A new server for each case, so every dial meets only its own script.
        ScriptedLineServer server(c.script, c.after);
        Dial dial(server.port());
        ASSERT_TRUE(dial.progress.waitFor(static_cast<quint16>(c.error))) << c.what;
        EXPECT_EQ(dial.progress.states().back(), c.error) << c.what;
        const LinkStatus status = dial.dialer->status(dial.handle);
        EXPECT_EQ(status.state, dialstate::Disconnected) << c.what;
        EXPECT_EQ(status.error, c.error) << c.what;
        // The dialler closed its side.
        EXPECT_TRUE(eventually([&] { return server.clientGone(); })) << c.what;
    }
}

TEST(LineServerDialUpFaultsTest, SilenceDuringSetUpEndsAfterTheHandshakeTime)
{
    // The server greets and then says nothing. Only the handshake timeout can end the dial.
    ScriptedLineServer server("HELLO voltari-line 1\n", ScriptedLineServer::After::Hold);
    LineDialOptions options;
    // 300 ms keeps the test short; the dial must end with PppTimeout and close its socket.
    options.handshakeTimeoutMs = 300;
    Dial dial(server.port(), options);
    ASSERT_TRUE(dial.progress.waitFor(dialerror::PppTimeout));
    EXPECT_EQ(dial.dialer->status(dial.handle).error, dialerror::PppTimeout);
    EXPECT_TRUE(eventually([&] { return server.clientGone(); }));
}

// Each case brings the link up with kUp and then goes silent, sends a message out of order, or
// says goodbye. The end is never reported as progress: the last report stays Connected, and only
// the status carries the error.
TEST(LineServerDialUpFaultsTest, LinkEndsWhenTheServerFallsSilentOrTalksNonsense)
{
    struct Case {
        const char *what;
        QByteArray script;
        int error;
    };
    const Case cases[] = {
        {"silence", kUp, dialerror::PppTimeout},
        {"nonsense", kUp + "DATA QUJD\nSTATE 4\n", dialerror::PppNoProtocol},
        {"goodbye", kUp + "DATA QUJD\nBYE\n", dialerror::Disconnected},
    };
    for (const Case &c : cases) {
        ScriptedLineServer server(c.script, ScriptedLineServer::After::Hold);
        LineDialOptions options;
        // Bounds how long the "silence" case waits before the link is declared dead.
        options.idleTimeoutMs = 300;
        Dial dial(server.port(), options);
        ASSERT_TRUE(dial.progress.waitFor(dialstate::Connected)) << c.what;
        EXPECT_TRUE(eventually([&] {
            return dial.dialer->status(dial.handle).state == dialstate::Disconnected;
        })) << c.what;
        EXPECT_EQ(dial.dialer->status(dial.handle).error, c.error) << c.what;
        EXPECT_EQ(dial.progress.states().back(), dialstate::Connected) << c.what;
        EXPECT_TRUE(eventually([&] { return server.clientGone(); })) << c.what;
    }
}

} // namespace
} // namespace voltari
