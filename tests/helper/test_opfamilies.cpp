// The route, DNS and L2TP families in process, over the in-memory route table and stand-in
// seams: what each request changes, what a refused one leaves alone, and what a client that
// goes leaves behind.
#include "helper/dnsops.h"
#include "helper/routeops.h"
#include "netcfg/fakeiphelper.h"
#include "netcfg/routejournal.h"
#include "platform/dnsconfig.h"
#include "platform/helper/routerules.h"
#include "platform/helper/routewire.h"
#include "platform/linux/jsonregistrystore.h"
#include "support/testenv.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace voltari::helper {
namespace {

// Drives RouteOps and DnsOps through handle() with JSON arguments and checks what each request
// does to a FakeIpHelper route table, to the route journal in a temporary registry store, and to a
// recording DNS setting. The route tests wrap the fake in JournalWatch so the journal size can be
// read at the instant routes are created, and they use peerGone() to show which routes a departing
// peer leaves behind. The refusal tables check the reply code and that neither the table, the
// kernel call counters nor the journal moved. kGateway is the gateway of the seeded default route
// and of every spec the tests create.
constexpr quint32 kGateway = 0xC0A80101u;

// Sees the journal at the moment the kernel is asked.
class JournalWatch final : public IpHelper {
public:
    JournalWatch(test::FakeIpHelper &table, RegistryStore &journal)
        : m_table(table), m_journal(journal)
    {
    }
    IpTable<IpRoute> routes() override { return m_table.routes(); }
    IpTable<IpNeighbour> neighbours() override { return m_table.neighbours(); }
    IpTable<IpAdapter> adapters() override { return m_table.adapters(); }
    std::vector<RouteChange> createRoutes(std::span<const RouteSpec> batch) override
    {
        // Read before forwarding: if this count already includes the batch, RouteOps journaled it
        // before asking the kernel.
        journalAtCreate = JournalRoutes(m_journal).size();
        return m_table.createRoutes(batch);
    }
    std::vector<RouteChange> deleteRoutes(std::span<const IpRoute> batch) override
    {
        return m_table.deleteRoutes(batch);
    }
    // Overwritten on each createRoutes call, so it only reflects the latest batch.
    std::size_t journalAtCreate = 0;

private:
    test::FakeIpHelper &m_table;
    RegistryStore &m_journal;
};

class RouteFamily : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts with a LAN route the kernel owns (protocol Local) and a NetMgmt default
        // route via kGateway.
        IpRoute lan{0xC0A80100u, 0xFFFFFF00u, 0, 2, RouteType::Direct, RouteProtocol::Local, 0, 0};
        IpRoute fallback{0, 0, kGateway, 2, RouteType::Indirect, RouteProtocol::NetMgmt, 0, 0};
        fake.table.rows = {lan, fallback};
    }

    // Sends the specs as the routes argument, in the same wire rows a client would send.
    OpReply create(const Peer &peer, std::vector<RouteSpec> routes)
    {
        return ops.handle(peer, u"route.create"_s, {{u"routes"_s, RouteSpecRows(routes)}});
    }
    OpReply remove(const Peer &peer, std::vector<IpRoute> rows)
    {
        return ops.handle(peer, u"route.delete"_s, {{u"rows"_s, IpRouteRows(rows)}});
    }
    // An absent or unreadable results field gives an empty list rather than an error, so the size
    // checks fail visibly.
    static std::vector<RouteChange> changes(const OpReply &reply)
    {
        return ReadRouteChangeRows(reply.result.value(u"results"))
            .value_or(std::vector<RouteChange>{});
    }
    // Returns the first table row with this destination, or a default row whose destination is 0;
    // the tests read 0 as "gone", which only works because a, b and c have non-zero destinations.
    IpRoute rowOf(quint32 destination) const
    {
        for (const IpRoute &row : fake.table.rows) {
            if (row.destination == destination)
                return row;
        }
        return {};
    }

    // Members initialise in declaration order, so registry and fake exist before ip and ops take
    // references to them.
    test::TempRegistry registry;
    test::FakeIpHelper fake;
    JournalWatch ip{fake, *registry.store};
    RouteOps ops{ip, *registry.store};
    Peer alice{1, 1000, 1000, 11, {}};
    Peer bob{2, 1001, 1001, 12, {}};
    // Three distinct /8 destinations through one gateway, so each row can be told apart by
    // destination alone.
    const RouteSpec a{0x0A000000u, 0xFF000000u, kGateway, 2, 0};
    const RouteSpec b{0x0B000000u, 0xFF000000u, kGateway, 2, 0};
    const RouteSpec c{0x0C000000u, 0xFF000000u, kGateway, 2, 0};
};

TEST_F(RouteFamily, RoutesAreJournaledBeforeTheKernelIsAskedAndRefusedOnesLeaveIt)
{
    ASSERT_TRUE(create(alice, {a}).ok);
    // b is made, a again is refused by the kernel (it exists).
    const OpReply reply = create(alice, {b, a});
    ASSERT_TRUE(reply.ok) << reply.message.toStdString();
    // The journal count at the second create is a from the first request plus b and the duplicate
    // a: 1 + 2 = 3. Both were therefore written before the kernel answered.
    EXPECT_EQ(ip.journalAtCreate, 3u);
    const std::vector<RouteChange> results = changes(reply);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[0].ok());
    EXPECT_EQ(results[1].error, EEXIST);
    // After the kernel refuses it, the duplicate a entry is dropped again, leaving a and b: 3 − 1
    // = 2.
    EXPECT_EQ(JournalRoutes(*registry.store).size(), 2u);
    EXPECT_EQ(ops.routesOf(alice.id).size(), 2u);
}

TEST_F(RouteFamily, AClientThatGoesTakesOnlyItsOwnRoutesWithIt)
{
    ASSERT_TRUE(create(alice, {a, b}).ok);
    ASSERT_TRUE(create(bob, {c}).ok);
    // Alice deletes a herself: it is no longer hers to clean up.
    ASSERT_TRUE(remove(alice, {rowOf(a.destination)}).ok);
    EXPECT_EQ(ops.routesOf(alice.id).size(), 1u);
    // What remains is alice's b and bob's c; the a she deleted is gone from both her list and the
    // journal.
    EXPECT_EQ(JournalRoutes(*registry.store).size(), 2u);
    // Someone else routes a again meanwhile: not alice's.
    ASSERT_TRUE(fake.createRoutes(std::vector<RouteSpec>{a})[0].ok());

    // Cleanup goes by ownership, not by destination: the foreign a has the same destination as
    // alice's earlier one and still survives.
    ops.peerGone(alice);
    EXPECT_EQ(rowOf(b.destination).destination, 0u) << "alice's b went";
    EXPECT_EQ(rowOf(a.destination).destination, a.destination);
    EXPECT_EQ(rowOf(c.destination).destination, c.destination);
    const std::vector<RouteSpec> journal = JournalRoutes(*registry.store);
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].destination, c.destination);
    EXPECT_TRUE(ops.routesOf(alice.id).empty());

    ops.peerGone(bob);
    EXPECT_EQ(rowOf(c.destination).destination, 0u);
    EXPECT_TRUE(JournalRoutes(*registry.store).empty());
    EXPECT_EQ(fake.table.rows.size(), 3u); // the LAN, the default route and the foreign a
}

TEST_F(RouteFamily, ARouteThatCannotBeDeletedStaysJournaledForTheNextStart)
{
    ASSERT_TRUE(create(alice, {a, b}).ok);
    // The fake refuses to delete rows with this destination, so peerGone's delete of b fails while
    // the delete of a succeeds.
    fake.undeletable.insert(b.destination);
    ops.peerGone(alice);
    EXPECT_EQ(rowOf(a.destination).destination, 0u);
    const std::vector<RouteSpec> journal = JournalRoutes(*registry.store);
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].destination, b.destination);
}

TEST_F(RouteFamily, RefusedRequestsChangeNothing)
{
    ASSERT_TRUE(create(alice, {a}).ok);
    // Snapshots are taken after one accepted create, so the checks below measure only the refused
    // requests.
    const std::vector<IpRoute> tableBefore = fake.table.rows;
    const int createsBefore = fake.createCalls;
    IpRoute lan = fake.table.rows[0];
    lan.protocol = RouteProtocol::NetMgmt; // claimed, but the table says otherwise
    // An array whose second element is text where a route row is expected.
    const QJsonArray badType{QJsonArray{1, 2, 3, 4, 5}, u"x"_s};
    struct Case {
        const char *name;
        QString op;
        QJsonObject args;
        const char *code;
    };
    // Shape errors (a missing field or the wrong JSON type) are expected as "malformed"; content
    // the ops refuse, including a batch over kMaxRouteBatch, is expected as "invalid".
    const Case cases[] = {
        {"default route",
         u"route.create"_s,
         {{u"routes"_s, RouteSpecRows(std::vector<RouteSpec>{{0, 0, kGateway, 2, 0}})}},
         "invalid"},
        {"one bad route sinks the batch",
         u"route.create"_s,
         {{u"routes"_s,
           RouteSpecRows(std::vector<RouteSpec>{b, {0x7F000000u, 0xFF000000u, kGateway, 2, 0}})}},
         "invalid"},
        {"no routes field", u"route.create"_s, {}, "malformed"},
        {"routes of the wrong type",
         u"route.create"_s,
         {{u"routes"_s, u"10.0.0.0/8"_s}},
         "malformed"},
        {"a row of the wrong type", u"route.create"_s, {{u"routes"_s, badType}}, "malformed"},
        {"oversized batch",
         u"route.create"_s,
         {{u"routes"_s, RouteSpecRows(std::vector<RouteSpec>(kMaxRouteBatch + 1, b))}},
         "invalid"},
        {"delete the default route",
         u"route.delete"_s,
         {{u"rows"_s, IpRouteRows(std::vector<IpRoute>{fake.table.rows[1]})}},
         "invalid"},
        {"delete the kernel's route",
         u"route.delete"_s,
         {{u"rows"_s, IpRouteRows(std::vector<IpRoute>{lan})}},
         "invalid"},
        {"no rows field", u"route.delete"_s, {{u"routes"_s, QJsonArray()}}, "malformed"},
    };
    for (const Case &refused : cases) {
        const OpReply reply = ops.handle(alice, refused.op, refused.args);
        EXPECT_FALSE(reply.ok) << refused.name;
        EXPECT_EQ(reply.code, QLatin1String(refused.code)) << refused.name;
        EXPECT_FALSE(reply.message.isEmpty()) << refused.name;
    }
    // Two delete cases are in the table, yet deleteCalls stays 0, so every refusal happens before
    // the kernel is asked.
    EXPECT_EQ(fake.createCalls, createsBefore);
    EXPECT_EQ(fake.deleteCalls, 0);
    EXPECT_EQ(fake.table.rows.size(), tableBefore.size());
    // Only a from the first request remains; b from the sunk batch was never journaled.
    EXPECT_EQ(JournalRoutes(*registry.store).size(), 1u);
}

// Records what reached the system's DNS setting.
class RecordingDns final : public DnsConfig {
public:
    // Logs just the adapter and the server count, which is enough to tell which requests reached
    // the setting and with how many servers.
    DnsChange useServers(const QString &adapter, std::span<const quint32> servers) override
    {
        log << u"use %1 %2"_s.arg(adapter).arg(servers.size());
        return {};
    }
    DnsChange restore(const QString &adapter) override
    {
        log << u"restore %1"_s.arg(adapter);
        // Always fails, so the test can check that a DnsConfig failure travels back inside the
        // result object.
        return DnsChange::failed(u"nothing kept"_s);
    }
    // Gives a fixed answer for any adapter, which is read back through dns.own.
    std::vector<quint32> ownServers(const QString &) override { return {0xC0A80101u}; }
    bool changeInPlace() override { return true; }
    QStringList log;
};

TEST(DnsFamily, RequestsReachTheSettingOnlyWhenValid)
{
    RecordingDns dns;
    DnsOps ops(dns);
    const Peer peer{1, 0, 0, 1, {}};
    // Two servers as JSON numbers; the "2" in the expected log line counts them.
    const QJsonArray two{0x08080808, 0x08080404};
    struct Case {
        const char *name;
        QString op;
        QJsonObject args;
        const char *code; // "" when carried out
    };
    // An empty code marks a request expected to succeed; every other case names its refusal code.
    const Case cases[] = {
        {"use", u"dns.use"_s, {{u"adapter"_s, u"eth0"_s}, {u"servers"_s, two}}, ""},
        {"restore all", u"dns.restore"_s, {{u"adapter"_s, QString()}}, ""},
        {"own of none", u"dns.own"_s, {{u"adapter"_s, QString()}}, ""},
        {"in place", u"dns.inPlace"_s, {}, ""},
        {"use without adapter",
         u"dns.use"_s,
         {{u"adapter"_s, QString()}, {u"servers"_s, two}},
         "invalid"},
        {"adapter with a slash",
         u"dns.use"_s,
         {{u"adapter"_s, u"../../etc"_s}, {u"servers"_s, two}},
         "invalid"},
        {"adapter too long",
         u"dns.restore"_s,
         {{u"adapter"_s, u"an-adapter-name-too-long"_s}},
         "invalid"},
        {"adapter a number", u"dns.use"_s, {{u"adapter"_s, 5}, {u"servers"_s, two}}, "malformed"},
        {"no servers field", u"dns.use"_s, {{u"adapter"_s, u"eth0"_s}}, "malformed"},
        {"server as text",
         u"dns.use"_s,
         {{u"adapter"_s, u"eth0"_s}, {u"servers"_s, QJsonArray{u"8.8.8.8"_s}}},
         "malformed"},
        {"too many servers",
         u"dns.use"_s,
         {{u"adapter"_s, u"eth0"_s},
          {u"servers"_s, QJsonArray{1 << 24, 1 << 24, 1 << 24, 1 << 24, 1 << 24, 1 << 24, 1 << 24,
                                    1 << 24, 1 << 24}}},
         "invalid"},
        {"multicast server",
         u"dns.use"_s,
         {{u"adapter"_s, u"eth0"_s}, {u"servers"_s, QJsonArray{qint64(0xE00000FBu)}}},
         "invalid"},
    };
    for (const Case &c : cases) {
        const OpReply reply = ops.handle(peer, c.op, c.args);
        // *c.code == 0 tests for the empty code string, which ties the expected success to the
        // case table.
        EXPECT_EQ(reply.ok, *c.code == 0) << c.name;
        EXPECT_EQ(reply.code, QLatin1String(c.code)) << c.name;
    }
    // Only two requests reach the setting: dns.own and dns.inPlace read without logging, and every
    // refused case stopped before the DnsConfig.
    EXPECT_EQ(dns.log, QStringList({u"use eth0 2"_s, u"restore "_s}));

    const OpReply restored = ops.handle(peer, u"dns.restore"_s, {{u"adapter"_s, u"eth0"_s}});
    // The failing restore comes back as ok false, with the DnsConfig's message in the result.
    EXPECT_EQ(restored.result.value(u"ok"), QJsonValue(false));
    EXPECT_EQ(restored.result.value(u"error"), QJsonValue(u"nothing kept"_s));
    // qint64 keeps the unsigned server value as a positive JSON number for the comparison.
    EXPECT_EQ(ops.handle(peer, u"dns.own"_s, {{u"adapter"_s, u"eth0"_s}}).result.value(u"servers"),
              QJsonValue(QJsonArray{qint64(0xC0A80101u)}));

    dns.log.clear();
    // With the last peer gone, the ops restore with an empty adapter name, the same call the
    // "restore all" case made.
    ops.lastPeerGone();
    EXPECT_EQ(dns.log, QStringList({u"restore "_s}));
}

} // namespace
} // namespace voltari::helper
