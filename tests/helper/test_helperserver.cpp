/*
 * Starts the real helper daemon inside a network-namespace sandbox and drives it over its Unix
 * socket: handshake, refusals, broken frames, socket-mode and credential checks for unprivileged
 * callers, and a client that loses the daemon and reconnects. RawPeer writes frames by hand so
 * tests can send what HelperClient never would. It reads with a 5 s limit, so a silent daemon
 * fails a test instead of hanging it. Each fixture test gets a fresh daemon from SetUp. The last
 * test checks which platform implementations makeLinuxPlatform picks under different environment
 * settings.
 */
#include "netcfg/netnssandbox.h"
#include "platform/envguard.h"
#include "platform/helper/helperdialup.h"
#include "platform/helper/helperdnsconfig.h"
#include "platform/helper/helperiphelper.h"
#include "platform/helper/helperprocesstable.h"
#include "platform/helper/helperservicecontrol.h"
#include "platform/linux/lineserverdialup.h"
#include "platform/linux/pppdialup.h"
#include "platform/platform.h"
#include "platform/helper/helperclient.h"
#include "platform/helper/helperframe.h"
#include "support/helperprocess.h"

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace voltari::test {
namespace {

using helper::EncodeFrame;
using helper::FrameReader;
using helper::HelperClient;

// A client speaking raw frames, for requests the real client never sends.
class RawPeer {
public:
    // A failed connect leaves m_fd at -1, which connected() reports; sending on such a peer fails
    // its assertion.
    explicit RawPeer(const QString &path)
    {
        const QByteArray name = QFile::encodeName(path);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::copy(name.begin(), name.end(), address.sun_path);
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~RawPeer()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool connected() const { return m_fd >= 0; }
    void sendBytes(const QByteArray &bytes)
    {
        // An ASSERT in a void helper returns only from this helper; the calling test keeps running
        // with the failure recorded.
        ASSERT_EQ(::send(m_fd, bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL),
                  bytes.size());
    }
    void send(const QJsonObject &message) { sendBytes(EncodeFrame(message)); }
    // The next message; nothing when the daemon closed the connection or 5 s passed.
    std::optional<QJsonObject> receive()
    {
        // Frames already buffered are returned before any more is read, so replies that arrived
        // together come out one per call.
        for (;;) {
            if (auto message = m_frames.next())
                return message;
            pollfd one{m_fd, POLLIN, 0};
            // A timeout or poll error returns nothing without setting m_closed, so closedByDaemon
            // can tell a silent daemon from one that hung up.
            if (::poll(&one, 1, 5000) <= 0)
                return std::nullopt;
            char buffer[4096];
            const ssize_t n = ::recv(m_fd, buffer, sizeof(buffer), 0);
            // Zero bytes means the daemon closed its end, and a receive error is treated the same
            // way.
            if (n <= 0) {
                m_closed = true;
                return std::nullopt;
            }
            m_frames.append(QByteArray(buffer, qsizetype(n)));
        }
    }
    // The daemon closed its end.
    bool closedByDaemon()
    {
        // Drains any replies still queued, then reports whether the stream ended by closure. A
        // daemon that stays silent instead ends the loop by the 5 s timeout, and the result is
        // false.
        while (receive()) {
        }
        return m_closed;
    }

private:
    int m_fd = -1;
    FrameReader m_frames;
    bool m_closed = false;
};

QJsonObject request(qint64 id, const char *op, QJsonObject args = {})
{
    // id and op overwrite any keys of the same name in args, so they always take the values passed
    // here.
    args.insert(QStringLiteral("id"), id);
    args.insert(QStringLiteral("op"), QLatin1String(op));
    return args;
}

// By default it sends the protocol version this build speaks; tests pass other versions to provoke
// a refusal.
QJsonObject hello(qint64 id = 1, int version = helper::kProtocolVersion)
{
    return request(id, "hello", {{QStringLiteral("version"), version}});
}

class HelperServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VOLTARI_REQUIRE_SANDBOX(sandbox);
        start();
    }

    // Mode 0660 lets the owner and group connect and keeps others out, which the group-member test
    // relies on. A failed start records a fatal failure, and gtest then skips the test body after
    // SetUp.
    void start(const QString &mode = QStringLiteral("0660"))
    {
        HelperProcess::Options options;
        options.group = HelperProcess::kTestGroup;
        options.socketMode = mode;
        QString error;
        ASSERT_TRUE(daemon.start(options, &error)) << error.toStdString();
    }

    NetnsSandbox sandbox;
    HelperProcess daemon;
};

TEST_F(HelperServerTest, AnswersHelloWithItsVersion)
{
    RawPeer peer(daemon.socketPath());
    peer.send(hello(7));
    const auto reply = peer.receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->value(u"id").toInt(), 7);
    EXPECT_TRUE(reply->value(u"ok").toBool());
    EXPECT_EQ(reply->value(u"result").toObject().value(u"version").toInt(),
              helper::kProtocolVersion);
}

TEST_F(HelperServerTest, RefusesWhatItCannotServe)
{
    struct Case {
        const char *name;
        std::vector<QJsonObject> before; // sent and answered first
        QJsonObject request;
        const char *code;
        bool closes;
    };
    // A request before hello and an unknown op leave the connection usable. A wrong version, a
    // version sent as text, and a missing id, id 0 or numeric op all close it, so ids must start
    // at 1.
    const Case cases[] = {
        {"a request before the hello", {}, request(3, "route.create"), "hello", false},
        {"another version", {}, hello(1, 99), "version", true},
        {"a version that is text", {}, request(1, "hello", {{QStringLiteral("version"), QStringLiteral("1")}}),
         "version", true},
        {"an unknown op", {hello()}, request(2, "shell.run"), "unknown-op", false},
        {"no id", {hello()}, QJsonObject{{QStringLiteral("op"), QStringLiteral("dns.inPlace")}},
         "malformed", true},
        {"id 0", {hello()}, request(0, "dns.inPlace"), "malformed", true},
        {"an op that is a number", {hello()},
         QJsonObject{{QStringLiteral("id"), 4}, {QStringLiteral("op"), 5}}, "malformed", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh connection per case, so an earlier closure cannot affect the next case.
        RawPeer peer(daemon.socketPath());
        for (const QJsonObject &message : c.before) {
            peer.send(message);
            ASSERT_TRUE(peer.receive());
        }
        peer.send(c.request);
        const auto reply = peer.receive();
        ASSERT_TRUE(reply);
        EXPECT_FALSE(reply->value(u"ok").toBool());
        EXPECT_EQ(reply->value(u"error").toString(), QLatin1String(c.code));
        if (c.closes) {
            EXPECT_TRUE(peer.closedByDaemon());
        } else {
            // Still usable after a refusal.
            peer.send(hello(9));
            const auto next = peer.receive();
            ASSERT_TRUE(next);
            // The id 9 shows that this reply answers the new hello, not a leftover from before.
            EXPECT_EQ(next->value(u"id").toInt(), 9);
        }
    }
}

TEST_F(HelperServerTest, DropsAConnectionWhoseFramesAreBroken)
{
    RawPeer peer(daemon.socketPath());
    peer.send(hello());
    ASSERT_TRUE(peer.receive());
    // The header declares a 3-byte body holding {x}, which is not JSON. The hello just before
    // shows the connection was working until then.
    peer.sendBytes(QByteArray("\x00\x00\x00\x03{x}", 7));
    EXPECT_TRUE(peer.closedByDaemon());
    // Others are still served.
    RawPeer next(daemon.socketPath());
    next.send(hello());
    EXPECT_TRUE(next.receive());
}

TEST_F(HelperServerTest, ServesMembersOfItsGroupWithoutRoot)
{
    const QString path = daemon.socketPath();
    // Each probe returns 0 when open succeeds and 1 otherwise, and that value is compared with the
    // expected outcome.
    const int member = RunAsUnprivileged({HelperProcess::kTestGroup}, [&] {
        HelperClient client(path);
        return client.open() ? 0 : 1;
    });
    EXPECT_EQ(member, 0);
    // The socket's mode keeps others out before any request is read.
    const int stranger = RunAsUnprivileged({}, [&] {
        HelperClient client(path);
        return client.open() ? 0 : 1;
    });
    EXPECT_EQ(stranger, 1);
}

TEST_F(HelperServerTest, RefusesOthersEvenWhenTheSocketIsOpenToAll)
{
    // Restarting with mode 0666 lets any user connect, so the refusal must come from the peer
    // credential check. It arrives as a denied error before the daemon closes the connection.
    daemon.stop();
    start(QStringLiteral("0666"));
    const QString path = daemon.socketPath();
    // Distinct return codes show which step went wrong: 2 cannot connect, 3 no denied reply, 4 the
    // connection was not closed.
    const int stranger = RunAsUnprivileged({100}, [&] {
        RawPeer peer(path);
        if (!peer.connected())
            return 2; // the credential check is what this case is about
        const auto refusal = peer.receive();
        if (!refusal || refusal->value(u"error").toString() != u"denied")
            return 3;
        return peer.closedByDaemon() ? 0 : 4;
    });
    EXPECT_EQ(stranger, 0);
}

TEST_F(HelperServerTest, AClientSeesTheDaemonGoAndConnectsAgainWhenItIsBack)
{
    HelperClient client(daemon.socketPath());
    std::atomic<int> endings{0};
    // The sink counts empty events, which this test takes as the client's notice that its
    // connection ended.
    client.addEventSink([&](const QJsonObject &event) {
        if (event.isEmpty())
            ++endings;
    });
    ASSERT_TRUE(client.open());
    // generation counts the connections made so far: 1 after the first open, 2 after the call that
    // reconnected, and 0 when no connection was ever made.
    EXPECT_EQ(client.generation(), 1u);
    EXPECT_EQ(client.call(QStringLiteral("no.such")).error, u"unknown-op");

    daemon.kill();
    // Waits up to 250 × 20 ms = 5 s for the ending, then requires exactly one.
    for (int i = 0; i < 250 && endings == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(endings, 1);
    EXPECT_FALSE(client.connected());
    const helper::CallResult lost = client.call(QStringLiteral("no.such"));
    // With the daemon dead, the call cannot connect again and reports gone.
    EXPECT_EQ(lost.error, u"gone");

    // The daemon back on the same path (its stale socket replaced): the next call connects
    // anew, and the new generation tells that the old handles are void.
    start();
    EXPECT_EQ(client.call(QStringLiteral("no.such")).error, u"unknown-op");
    EXPECT_EQ(client.generation(), 2u);
}

TEST(HelperClientAlone, NoDaemonIsAnHonestFailure)
{
    HelperClient client(QStringLiteral("/nonexistent/voltari/helper.sock"));
    EXPECT_FALSE(client.open());
    const helper::CallResult result = client.call(QStringLiteral("dns.inPlace"));
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.error, u"gone");
    EXPECT_EQ(client.generation(), 0u);
}

} // namespace
} // namespace voltari::test

namespace voltari::test {
namespace {

// Which implementations the client picks: the proxies when the daemon answers, its own
// otherwise or when told not to ask.
TEST_F(HelperServerTest, TheClientUsesTheDaemonWhenItAnswers)
{
    QTemporaryDir hives;
    ASSERT_TRUE(hives.isValid());
    // The hive and key variables point into a temporary directory for the whole test, while the
    // socket and choice variables are set per case.
    const EnvGuard user("VOLTARI_USER_HIVE_DIR", hives.filePath(QStringLiteral("user")).toUtf8());
    const EnvGuard machine("VOLTARI_MACHINE_HIVE_DIR",
                           hives.filePath(QStringLiteral("machine")).toUtf8());
    const EnvGuard key("VOLTARI_KEY_FILE", hives.filePath(QStringLiteral("key")).toUtf8());
    const QByteArray running = QFile::encodeName(daemon.socketPath());
    const QByteArray absent = QFile::encodeName(hives.filePath(QStringLiteral("none.sock")));

    // Proxies are expected only when the socket answers and VOLTARI_HELPER is not off. The dialler
    // proxy also needs the dialler left unset. Otherwise dial-up must be the local ppp or
    // line-server implementation.
    const struct {
        const char *name;
        QByteArray socket;
        std::optional<QByteArray> helper;
        std::optional<QByteArray> dialler;
        bool proxies;
        bool proxyDialler;
    } cases[] = {
        {"daemon answers", running, std::nullopt, std::nullopt, true, true},
        {"daemon answers, line-server dialler", running, std::nullopt, QByteArray("lineserver"),
         true, false},
        {"told not to ask", running, QByteArray("off"), std::nullopt, false, false},
        {"no daemon", absent, std::nullopt, std::nullopt, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const EnvGuard socket("VOLTARI_HELPER_SOCKET", c.socket);
        const EnvGuard helper("VOLTARI_HELPER", c.helper);
        const EnvGuard dialler("VOLTARI_DIALUP", c.dialler);
        // A new platform for each case, built while that case's variables are in force.
        const Platform made = makeLinuxPlatform();
        EXPECT_EQ(bool(std::dynamic_pointer_cast<HelperIpHelper>(made.ip)), c.proxies);
        EXPECT_EQ(bool(std::dynamic_pointer_cast<HelperDnsConfig>(made.dns)), c.proxies);
        EXPECT_EQ(bool(std::dynamic_pointer_cast<HelperProcessTable>(made.processes)), c.proxies);
        EXPECT_EQ(bool(std::dynamic_pointer_cast<HelperServiceControl>(made.services)), c.proxies);
        EXPECT_EQ(bool(std::dynamic_pointer_cast<HelperDialUp>(made.dialup)), c.proxyDialler);
        if (!c.proxies) {
            EXPECT_TRUE(std::dynamic_pointer_cast<PppDialUp>(made.dialup) ||
                        std::dynamic_pointer_cast<LineServerDialUp>(made.dialup));
        }
    }
}

} // namespace
} // namespace voltari::test
