// The client's proxies when the daemon is missing, goes without answering, refuses, or
// answers what cannot be read: each is the seam's own failure, honest about whether the
// change may have been made. A scripted stand-in plays the daemon.
#include "platform/helper/helperclient.h"
#include "platform/helper/helperdnsconfig.h"
#include "platform/helper/helperframe.h"
#include "platform/helper/helperiphelper.h"
#include "platform/helper/helperprocesstable.h"
#include "platform/helper/helperservicecontrol.h"
#include "platform/helper/routewire.h"
#include "platform/linux/procprocesstable.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <mutex>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace voltari::helper {
namespace {

// The same next hop is used for every route and row below, so only destination, mask and interface
// vary.
constexpr quint32 kGateway = 0xC0A80101u;

// Answers hello like the daemon, then each request as the script says; no reply closes the
// connection.
class ScriptedDaemon {
public:
    using Script = std::function<std::optional<QJsonObject>(const QJsonObject &request)>;

    explicit ScriptedDaemon(Script script) : m_script(std::move(script))
    {
        const QByteArray name = QFile::encodeName(socketPath());
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::copy(name.begin(), name.end(), address.sun_path);
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::bind(m_listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 &&
            ::listen(m_listener, 4) == 0)
            m_thread = std::thread([this] { serve(); });
    }
    // The join returns promptly because waitReadable polls in 50 ms slices and rechecks m_stop,
    // even when no client ever connects or the current one stays silent. The listener is closed
    // only after the thread has stopped polling it.
    ~ScriptedDaemon()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }

    QString socketPath() const { return m_dir.filePath(u"helper.sock"_s); }
    bool listening() const { return m_thread.joinable(); }
    // Returns a copy taken under the lock, because the serving thread may still be appending.
    std::vector<QJsonObject> requests()
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    // A timeout or poll error counts as not yet readable, and the loop checks m_stop again; false
    // comes back only once stopping was asked for.
    bool waitReadable(int fd)
    {
        while (!m_stop) {
            pollfd one{fd, POLLIN, 0};
            if (::poll(&one, 1, 50) > 0)
                return true;
        }
        return false;
    }
    // Serves one connection at a time: the next accept waits until converse returns.
    void serve()
    {
        while (waitReadable(m_listener)) {
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0)
                converse(fd);
        }
    }
    // Hello is answered here and never recorded, so requests() holds only what the proxies sent
    // after the handshake. Every other request is recorded before the script runs, so one that
    // gets no reply is still counted.
    void converse(int fd)
    {
        FrameReader frames;
        char buffer[65536];
        while (waitReadable(fd)) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            frames.append(QByteArray(buffer, qsizetype(n)));
            while (const std::optional<QJsonObject> request = frames.next()) {
                // A missing or non-numeric id reads as 0.
                const qint64 id = request->value(u"id").toInteger();
                std::optional<QJsonObject> reply;
                if (request->value(u"op").toString() == u"hello") {
                    reply =
                        OkReply(id, {{u"version"_s, kProtocolVersion}, {u"ops"_s, QJsonArray()}});
                } else {
                    {
                        std::lock_guard lock(m_mutex);
                        m_requests.push_back(*request);
                    }
                    reply = m_script(*request);
                    // The request's id is written over whatever the script put there, so scripts
                    // can build replies with id 0.
                    if (reply)
                        reply->insert(u"id"_s, id);
                }
                // Closing without a reply plays a daemon that dies mid-request: the client has
                // sent the request but cannot know whether it was carried out.
                if (!reply) {
                    ::close(fd);
                    return;
                }
                const QByteArray bytes = EncodeFrame(*reply);
                if (::send(fd, bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL) !=
                    bytes.size())
                    break;
            }
        }
        ::close(fd);
    }

    QTemporaryDir m_dir;
    Script m_script;
    int m_listener = -1;
    // Set by the destructor and read by the serving thread between polls.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    // Guards m_requests, which the serving thread writes and the test thread reads.
    std::mutex m_mutex;
    std::vector<QJsonObject> m_requests;
};

// Both are networks with contiguous masks via the gateway on interface 2, and the create rules
// pass them, so both reach the daemon in a single request.
const std::vector<RouteSpec> kRoutes{{0x0A000000u, 0xFF000000u, kGateway, 2, 0},
                                     {0xAC100000u, 0xFFF00000u, kGateway, 2, 0}};
// A NetMgmt row for a network via the gateway, the kind the delete rules allow as a static route,
// so a delete request is actually sent.
const std::vector<IpRoute> kRows{
    {0x0A000000u, 0xFF000000u, kGateway, 2, RouteType::Indirect, RouteProtocol::NetMgmt, 0, 0}};

std::shared_ptr<IpHelper> localReads()
{
    return nullptr; // reads are not used here
}

TEST(HelperProxies, WithoutADaemonNothingWasSent)
{
    auto client = std::make_shared<HelperClient>(u"/nonexistent/voltari/helper.sock"_s);
    HelperIpHelper ip(client, localReads());
    // With no socket to connect to, every route in the batch fails with a message. None is unsure,
    // because nothing left the process.
    for (const RouteChange &change : ip.createRoutes(kRoutes)) {
        EXPECT_FALSE(change.ok());
        EXPECT_FALSE(change.unsure()) << "a request never sent made nothing";
        EXPECT_FALSE(change.message.isEmpty());
    }
    for (const RouteChange &change : ip.deleteRoutes(kRows)) {
        EXPECT_FALSE(change.ok());
        EXPECT_FALSE(change.gone());
        EXPECT_FALSE(change.unsure());
    }
    HelperDnsConfig dns(client);
    const DnsChange change = dns.useServers(u"eth0"_s, std::vector<quint32>{0x08080808u});
    EXPECT_FALSE(change.ok);
    EXPECT_FALSE(change.error.isEmpty());
    // Restoring with an empty adapter name also fails rather than quietly succeeding.
    EXPECT_FALSE(dns.restore(QString()).ok);
    // The query-style calls fall back to an empty list and false when the daemon cannot be
    // reached.
    EXPECT_TRUE(dns.ownServers(u"eth0"_s).empty());
    EXPECT_FALSE(dns.changeInPlace());
    HelperProcessTable processes(client, std::make_shared<ProcProcessTable>());
    EXPECT_FALSE(processes.terminate(1));
    EXPECT_FALSE(HelperServiceControl(client).startService(u"RasMan"_s));
}

TEST(HelperProxies, ADaemonThatGoesWithoutAnsweringLeavesTheRoutesUnsure)
{
    ScriptedDaemon daemon([](const QJsonObject &) { return std::nullopt; });
    ASSERT_TRUE(daemon.listening());
    auto client = std::make_shared<HelperClient>(daemon.socketPath());
    HelperIpHelper ip(client, localReads());
    const std::vector<RouteChange> created = ip.createRoutes(kRoutes);
    // There is one result per route, even though both routes travelled in one request.
    ASSERT_EQ(created.size(), kRoutes.size());
    for (const RouteChange &change : created)
        EXPECT_TRUE(change.unsure()) << change.error;
    const std::vector<RouteChange> deleted = ip.deleteRoutes(kRows);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_TRUE(deleted[0].unsure());
    EXPECT_FALSE(HelperDnsConfig(client).useServers(u"eth0"_s, std::vector<quint32>{1u << 24}).ok);
    EXPECT_EQ(daemon.requests().size(), 3u);
}

TEST(HelperProxies, ARefusalFailsEveryRouteOfTheRequestWithTheDaemonsReason)
{
    ScriptedDaemon daemon([](const QJsonObject &) {
        return RefusedReply(0, QLatin1String(refusal::Invalid), u"route 1: not today"_s);
    });
    auto client = std::make_shared<HelperClient>(daemon.socketPath());
    HelperIpHelper ip(client, localReads());
    for (const RouteChange &change : ip.createRoutes(kRoutes)) {
        // A refusal becomes EPERM for every route in the batch. The daemon's text reaches each
        // route's message, not only the route it names.
        EXPECT_EQ(change.error, EPERM);
        EXPECT_TRUE(change.message.contains(u"not today"_s)) << change.message.toStdString();
    }
    const DnsChange dns = HelperDnsConfig(client).restore(u"eth0"_s);
    EXPECT_FALSE(dns.ok);
    EXPECT_TRUE(dns.error.contains(u"not today"_s));
    // Proxies that return a bool just report false on a refusal.
    EXPECT_FALSE(HelperProcessTable(client, std::make_shared<ProcProcessTable>()).terminate(1));
    EXPECT_FALSE(HelperServiceControl(client).startService(u"RasMan"_s));
}

TEST(HelperProxies, RoutesTheRulesRefuseAreAnsweredInPlaceAndTheRestSent)
{
    // Answers one result per route received and marks the last one as already existing. The client
    // must therefore map the daemon's results back to the positions of the routes it actually
    // sent.
    ScriptedDaemon daemon([](const QJsonObject &request) -> std::optional<QJsonObject> {
        const auto routes = ReadRouteSpecRows(request.value(u"routes"));
        std::vector<RouteChange> results(routes ? routes->size() : 0);
        if (!results.empty())
            results.back() = {EEXIST, u"File exists"_s};
        return OkReply(0, {{u"results"_s, RouteChangeRows(results)}});
    });
    auto client = std::make_shared<HelperClient>(daemon.socketPath());
    HelperIpHelper ip(client, localReads());
    const std::vector<RouteSpec> batch{kRoutes[0],
                                       {0, 0, kGateway, 2, 0},                     // default
                                       {0x0A000000u, 0xFF00FF00u, kGateway, 2, 0}, // hole
                                       kRoutes[1],
                                       {0x7F000000u, 0xFF000000u, kGateway, 2, 0}};
    // Trace: entries 1, 2 and 4 are answered in place with the create rules' errors (default route
    // EPERM, mask with a hole EINVAL, loopback EPERM). Entries 0 and 3 go to the daemon as a
    // two-row request, and its answer [ok, EEXIST] lands back at positions 0 and 3.
    const std::vector<RouteChange> results = ip.createRoutes(batch);
    ASSERT_EQ(results.size(), batch.size());
    EXPECT_TRUE(results[0].ok());
    EXPECT_EQ(results[1].error, EPERM);
    EXPECT_EQ(results[2].error, EINVAL);
    EXPECT_EQ(results[3].error, EEXIST);
    EXPECT_EQ(results[4].error, EPERM);
    const std::vector<QJsonObject> sent = daemon.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value(u"op").toString(), u"route.create"_s);
    EXPECT_EQ(ReadRouteSpecRows(sent[0].value(u"routes"))->size(), 2u);
    // Nothing left to send: no request at all.
    ip.createRoutes(std::vector<RouteSpec>{batch[1]});
    EXPECT_EQ(daemon.requests().size(), 1u);
}

TEST(HelperProxies, AnAnswerThatCannotBeReadLeavesTheRoutesUnsure)
{
    const QJsonObject answers[] = {
        {{u"results"_s, QJsonArray{QJsonArray{0, QString()}}}}, // one answer for two routes
        {{u"results"_s, u"done"_s}},
        {},
    };
    // Each answer is an ok reply whose results cannot be matched to the two routes sent. Because
    // the daemon said ok, the routes may exist, so they come back unsure rather than failed.
    for (const QJsonObject &answer : answers) {
        ScriptedDaemon daemon([&](const QJsonObject &) { return OkReply(0, answer); });
        auto client = std::make_shared<HelperClient>(daemon.socketPath());
        HelperIpHelper ip(client, localReads());
        for (const RouteChange &change : ip.createRoutes(kRoutes))
            EXPECT_TRUE(change.unsure());
    }
}

} // namespace
} // namespace voltari::helper
