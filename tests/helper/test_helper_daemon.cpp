// voltari-helper through its socket: hostile and malformed requests change nothing; clients
// that are killed, that go one after the other, that run unprivileged or outside the group;
// a daemon that is killed and started again.
#include "helper/daemonsandbox.h"
#include "platform/decoys.h"
#include "platform/helper/helperclient.h"
#include "platform/helper/helperdnsconfig.h"
#include "platform/helper/helperiphelper.h"
#include "platform/helper/routerules.h"
#include "platform/helper/routewire.h"
#include "platform/linux/netlinkiphelper.h"

#include <QJsonArray>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace voltari::test {
namespace {

constexpr quint32 kGateway = kSandboxGateway;

std::vector<RouteSpec> twoRoutes(quint32 lanIndex)
{
    return {{0x0A000000u, 0xFF000000u, kGateway, lanIndex, 0},
            {0xAC100000u, 0xFFF00000u, kGateway, 0, 0}};
}

const QStringList kTwoRouteLines{u"10.0.0.0/8 via 192.168.1.1 dev v0 proto static"_s,
                                 u"172.16.0.0/12 via 192.168.1.1 dev v0 proto static"_s};

// The lines of after missing from before, in after's order; lines that disappeared are not
// reported.
QStringList addedLines(const QStringList &before, const QStringList &after)
{
    QStringList lines;
    for (const QString &line : after) {
        if (!before.contains(line))
            lines.append(line);
    }
    return lines;
}

// Routes and a DNS change made through the proxies, as the client makes them.
bool makeRoutesAndDns(const std::shared_ptr<helper::HelperClient> &client, quint32 lanIndex)
{
    HelperIpHelper ip(client, std::make_shared<NetlinkIpHelper>());
    HelperDnsConfig dns(client);
    bool ok = true;
    // All returned changes must be ok; the DNS change is attempted only when every route
    // succeeded.
    for (const RouteChange &change : ip.createRoutes(twoRoutes(lanIndex)))
        ok = ok && change.ok();
    return ok && dns.useServers(u"v0"_s, std::vector<quint32>{0x08080808u}).ok;
}

using HelperDaemon = DaemonSandbox;

// Each case sends a raw call past the client proxies, so only the daemon's own checks stand
// between it and the system. "malformed" means a wrong shape or JSON type; "invalid" means a
// well-formed request whose values are refused. Afterwards the route table, resolv.conf and the
// decoy process must all be as before.
TEST_F(HelperDaemon, HostileAndMalformedRequestsAreRefusedAndChangeNothing)
{
    Decoys decoys{QStringLiteral(VOLTARI_STANDIN_PPPD)};
    ASSERT_TRUE(decoys.ready());
    // A running process started with these arguments gives a real pid that "process.end" must
    // still refuse to end.
    const qint64 otherHost = decoys.start({u"-k"_s, u"LocalService"_s});
    ASSERT_GT(otherHost, 0);

    const quint32 lan = sandbox.lanIndex();
    auto routes = [](std::vector<RouteSpec> specs) {
        return QJsonObject{{u"routes"_s, helper::RouteSpecRows(specs)}};
    };
    auto rows = [](std::vector<IpRoute> list) {
        return QJsonObject{{u"rows"_s, helper::IpRouteRows(list)}};
    };
    // A route that is allowed, used at the end to show the connection still works and that only it
    // was added.
    const RouteSpec good{0x0A000000u, 0xFF000000u, kGateway, lan, 0};
    const IpRoute kernelLan{0xC0A80100u,       0xFFFFFF00u,          0, lan,
                            RouteType::Direct, RouteProtocol::Local, 0, 0};
    IpRoute kernelClaimedStatic = kernelLan;
    // The same kernel LAN route with a protocol claimed to be static; claiming it must not make it
    // deletable.
    kernelClaimedStatic.protocol = RouteProtocol::NetMgmt;
    const IpRoute anyOfTheLan{0xC0A80100u,       0xFFFFFF00u,          0, 0,
                              RouteType::Direct, RouteProtocol::Other, 0, 0};
    const IpRoute defaultRow{0, 0, kGateway, lan, RouteType::Indirect, RouteProtocol::NetMgmt,
                             0, 0};
    const QJsonArray two{0x08080808, 0x08080404};
    // Nine identical servers, one request over the server limit.
    QJsonArray nine;
    for (int i = 0; i < 9; ++i)
        nine.append(0x08080808);
    auto dnsUse = [&](const QJsonValue &adapter, const QJsonArray &servers) {
        return QJsonObject{{u"adapter"_s, adapter}, {u"servers"_s, servers}};
    };

    struct Case {
        const char *name;
        QString op;
        QJsonObject args;
        const char *code;
    };
    const Case cases[] = {
        {"create a default route", u"route.create"_s, routes({{0, 0, kGateway, lan, 0}}),
         "invalid"},
        {"create with a mask with a hole", u"route.create"_s,
         routes({{0x0A000000u, 0xFF00FF00u, kGateway, lan, 0}}), "invalid"},
        {"create with host bits", u"route.create"_s,
         routes({{0x0A000001u, 0xFF000000u, kGateway, lan, 0}}), "invalid"},
        {"create in 127/8", u"route.create"_s,
         routes({{0x7F000000u, 0xFF000000u, kGateway, lan, 0}}), "invalid"},
        {"create for multicast", u"route.create"_s,
         routes({{0xE0000000u, 0xF0000000u, kGateway, lan, 0}}), "invalid"},
        {"create via a loopback next hop", u"route.create"_s,
         routes({{0x0A000000u, 0xFF000000u, 0x7F000001u, 0, 0}}), "invalid"},
        {"a good route with a bad one", u"route.create"_s, routes({good, {0, 0, kGateway, lan, 0}}),
         "invalid"},
        {"oversized batch", u"route.create"_s,
         routes(std::vector<RouteSpec>(helper::kMaxRouteBatch + 1, good)), "invalid"},
        {"routes missing", u"route.create"_s, {}, "malformed"},
        {"routes as text",
         u"route.create"_s,
         {{u"routes"_s, u"10.0.0.0/8 via 192.168.1.1"_s}},
         "malformed"},
        {"a row with text",
         u"route.create"_s,
         {{u"routes"_s, QJsonArray{QJsonArray{u"10.0.0.0"_s, 255, 1, 2, 0}}}},
         "malformed"},
        {"a short row",
         u"route.create"_s,
         {{u"routes"_s, QJsonArray{QJsonArray{1, 2, 3}}}},
         "malformed"},
        {"a negative number",
         u"route.create"_s,
         {{u"routes"_s, QJsonArray{QJsonArray{167772160, -16777216, 1, 2, 0}}}},
         "malformed"},
        {"delete the kernel's LAN route", u"route.delete"_s, rows({kernelLan}), "invalid"},
        {"delete it said to be static", u"route.delete"_s, rows({kernelClaimedStatic}), "invalid"},
        {"delete any row of the LAN", u"route.delete"_s, rows({anyOfTheLan}), "invalid"},
        {"delete the default route", u"route.delete"_s, rows({defaultRow}), "invalid"},
        {"delete with an unknown type",
         u"route.delete"_s,
         {{u"rows"_s, QJsonArray{QJsonArray{167772160, 4278190080LL, 0, 2, 9, 3, 0, 0}}}},
         "malformed"},
        {"rows missing", u"route.delete"_s, routes({good}), "malformed"},
        {"DNS for a path", u"dns.use"_s, dnsUse(u"../../etc/passwd"_s, two), "invalid"},
        {"DNS for no adapter", u"dns.use"_s, dnsUse(QString(), two), "invalid"},
        {"DNS for an alias", u"dns.use"_s, dnsUse(u"v0:1"_s, two), "invalid"},
        {"DNS for a long name", u"dns.use"_s, dnsUse(u"v0-and-much-more"_s, two), "invalid"},
        {"DNS with a number for a name", u"dns.use"_s, dnsUse(7, two), "malformed"},
        {"DNS with nine servers", u"dns.use"_s, dnsUse(u"v0"_s, nine), "invalid"},
        {"DNS with no servers", u"dns.use"_s, dnsUse(u"v0"_s, {}), "invalid"},
        {"DNS with 0.0.0.0", u"dns.use"_s, dnsUse(u"v0"_s, {0}), "invalid"},
        {"DNS with servers as text", u"dns.use"_s, dnsUse(u"v0"_s, {u"8.8.8.8"_s}), "malformed"},
        {"DNS servers missing", u"dns.use"_s, {{u"adapter"_s, u"v0"_s}}, "malformed"},
        {"restore a path", u"dns.restore"_s, {{u"adapter"_s, u"/etc"_s}}, "invalid"},
        {"end another service host", u"process.end"_s, {{u"pid"_s, otherHost}}, "invalid"},
        {"end the test itself", u"process.end"_s, {{u"pid"_s, qint64(::getpid())}}, "invalid"},
        {"end pid 0", u"process.end"_s, {{u"pid"_s, 0}}, "invalid"},
        {"end pid -1", u"process.end"_s, {{u"pid"_s, -1}}, "invalid"},
        {"end a pid as text",
         u"process.end"_s,
         {{u"pid"_s, QString::number(otherHost)}},
         "malformed"},
        {"start another service", u"service.start"_s, {{u"name"_s, u"ssh"_s}}, "invalid"},
        {"start a service in other case",
         u"service.start"_s,
         {{u"name"_s, u"rasman"_s}},
         "invalid"},
        {"start a unit path", u"service.start"_s, {{u"name"_s, u"../RasMan"_s}}, "invalid"},
        {"start with a number", u"service.start"_s, {{u"name"_s, 3}}, "malformed"},
    };
    for (const Case &c : cases) {
        const helper::CallResult result = client()->call(c.op, c.args);
        EXPECT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(result.error, QLatin1String(c.code)) << c.name;
        // Every refusal carries a message, not just a code.
        EXPECT_FALSE(result.message.isEmpty()) << c.name;
    }

    EXPECT_EQ(sandbox.mainTable(), tableBefore);
    EXPECT_EQ(resolvConf(), kOriginalResolvConf);
    EXPECT_TRUE(decoys.running(otherHost));
    // The connection still serves: the refusals were answers, not faults.
    EXPECT_TRUE(client()->call(u"route.create"_s, routes({good})).ok());
    // Exactly one added line: the good route went in, and none of the refused requests left a
    // route.
    EXPECT_EQ(addedLines(tableBefore, sandbox.mainTable()),
              QStringList({u"10.0.0.0/8 via 192.168.1.1 dev v0 proto static"_s}));
}

// A forked child makes routes and a DNS change over its own connection, then reports through a
// pipe. The parent snapshots the table and resolv.conf while the child is alive, then kills it
// with SIGKILL, so the connection ends without any orderly close. The daemon must undo both
// changes on its own.
TEST_F(HelperDaemon, AKilledClientsRoutesGoAndTheResolverComesBack)
{
    const QString socket = daemon.socketPath();
    const quint32 lan = sandbox.lanIndex();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        // Connected until it is killed.
        const auto connection = std::make_shared<helper::HelperClient>(socket);
        const char made = makeRoutesAndDns(connection, lan) ? '1' : '0';
        // _exit leaves the child without running the test process's exit handlers and destructors.
        if (::write(ready[1], &made, 1) != 1)
            ::_exit(1);
        for (;;)
            ::pause(); // until killed, mid-connection
    }
    ::close(ready[1]);
    char made = 0;
    const ssize_t got = ::read(ready[0], &made, 1);
    ::close(ready[0]);
    // got must be 1: if the child died before writing, read returns 0 and the report is not taken
    // as success.
    const bool changed = got == 1 && made == '1';
    const QStringList tableWhileConnected = sandbox.mainTable();
    const QByteArray resolvWhileConnected = resolvConf();
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Asserted only after kill and waitpid, so a failed change never leaves the child running.
    ASSERT_TRUE(changed);
    EXPECT_EQ(addedLines(tableBefore, tableWhileConnected), kTwoRouteLines)
        << tableWhileConnected.join(u'\n').toStdString();
    EXPECT_TRUE(resolvWhileConnected.contains("nameserver 8.8.8.8\n"));

    // The daemon cleans up only after it notices the closed connection, so the result is polled
    // rather than checked at once.
    EXPECT_TRUE(eventually([&] { return sandbox.mainTable() == tableBefore; }))
        << sandbox.mainTable().join(u'\n').toStdString();
    EXPECT_TRUE(eventually([] { return resolvConf() == kOriginalResolvConf; }))
        << resolvConf().toStdString();
}

// The fixture's client makes two routes and the DNS change; a second client adds one more route.
// When the second disconnects, only its own route goes. The DNS change stays until the fixture's
// client disconnects too, and then the table and resolv.conf return to their starting values.
TEST_F(HelperDaemon, EachClientTakesItsRoutesAndTheLastOneTheDnsChange)
{
    ASSERT_TRUE(makeRoutesAndDns(client(), sandbox.lanIndex()));
    {
        HelperIpHelper second(newClient(), std::make_shared<NetlinkIpHelper>());
        const std::vector<RouteSpec> theirs{{0x64400000u, 0xFFC00000u, kGateway, 0, 0}};
        ASSERT_TRUE(second.createRoutes(theirs)[0].ok());
        // Three added lines: the first client's two and the second client's one.
        ASSERT_EQ(addedLines(tableBefore, sandbox.mainTable()).size(), 3);
    } // the second client disconnects

    EXPECT_TRUE(eventually([&] {
        return addedLines(tableBefore, sandbox.mainTable()) == kTwoRouteLines;
    })) << sandbox.mainTable().join(u'\n').toStdString();
    // Another client is still served: the DNS change stays.
    EXPECT_TRUE(resolvConf().contains("nameserver 8.8.8.8\n"));

    disconnect();
    EXPECT_TRUE(eventually([&] { return sandbox.mainTable() == tableBefore; }));
    EXPECT_TRUE(eventually([] { return resolvConf() == kOriginalResolvConf; }));
}

TEST_F(HelperDaemon, AfterTheDaemonIsKilledItsNextStartPutsTheSystemBack)
{
    ASSERT_TRUE(makeRoutesAndDns(client(), sandbox.lanIndex()));
    // The next daemon is given this state directory, which is all it has to learn what the killed
    // one changed.
    const QString stateDir = daemon.stateDir();
    daemon.kill(); // with its client connected: nothing is cleaned up
    ASSERT_EQ(addedLines(tableBefore, sandbox.mainTable()), kTwoRouteLines);
    ASSERT_TRUE(resolvConf().contains("nameserver 8.8.8.8\n"));

    HelperProcess next;
    HelperProcess::Options options;
    options.group = HelperProcess::kTestGroup;
    options.stateDir = stateDir;
    QString error;
    ASSERT_TRUE(next.start(options, &error)) << error.toStdString();
    // Checked right after start, without polling: the restore is expected to be complete by the
    // time start returns.
    EXPECT_EQ(sandbox.mainTable(), tableBefore);
    EXPECT_EQ(resolvConf(), kOriginalResolvConf);
}

TEST_F(HelperDaemon, AnUnprivilegedMemberChangesRoutesAndAStrangerIsRefused)
{
    // Open to all by its mode: what refuses the stranger is the check of its credentials.
    startDaemon(u"0666"_s);
    const QString socket = daemon.socketPath();
    const quint32 lan = sandbox.lanIndex();
    const QStringList before = tableBefore;
    const int member = RunAsUnprivileged({HelperProcess::kTestGroup}, [&] {
        // Exit code 10 means the body still ran as root, which would make the test prove nothing
        // about unprivileged callers.
        if (::geteuid() == 0)
            return 10;
        auto client = std::make_shared<helper::HelperClient>(socket);
        if (!makeRoutesAndDns(client, lan))
            return 11;
        const IpTable<IpRoute> table = NetlinkIpHelper().routes();
        // Two extra rows in the kernel's own table, read directly rather than through the daemon,
        // confirm the member's routes really went in.
        return table.rows.size() == std::size_t(before.size()) + 2 ? 0 : 12;
    });
    EXPECT_EQ(member, 0);
    // It made them, and they went with it.
    EXPECT_TRUE(eventually([&] { return sandbox.mainTable() == before; }));
    EXPECT_TRUE(eventually([] { return resolvConf() == kOriginalResolvConf; }));

    // The stranger belongs to none of the given groups. Opening the connection must fail. Each
    // route change must be a definite failure, neither ok nor unsure. The DNS change must fail as
    // well. Each way of getting through has its own exit code.
    const int stranger = RunAsUnprivileged({}, [&] {
        auto client = std::make_shared<helper::HelperClient>(socket);
        if (client->open())
            return 20;
        HelperIpHelper ip(client, std::make_shared<NetlinkIpHelper>());
        const std::vector<RouteChange> results = ip.createRoutes(twoRoutes(lan));
        for (const RouteChange &result : results) {
            if (result.ok() || result.unsure())
                return 21;
        }
        return HelperDnsConfig(client).useServers(u"v0"_s, std::vector<quint32>{0x08080808u}).ok
                   ? 22
                   : 0;
    });
    EXPECT_EQ(stranger, 0);
    // The member's routes are already gone, so the stranger is measured against the same starting
    // table.
    EXPECT_EQ(sandbox.mainTable(), before);
    EXPECT_EQ(resolvConf(), kOriginalResolvConf);
}

} // namespace
} // namespace voltari::test
