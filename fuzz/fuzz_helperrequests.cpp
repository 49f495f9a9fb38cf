// Bytes off the daemon's socket: cut into frames and handed to the route and DNS families
// as a client's requests, and read as dial entries. Whatever arrives, the route table and the resolver see only
// changes the rules allow, and a client's departure takes only what it made.

#include "fuzzcheck.h"

#include "helper/dnsops.h"
#include "helper/dnsrules.h"
#include "helper/routeops.h"
#include "netcfg/fakeiphelper.h"
#include "netcfg/routejournal.h"
#include "platform/dnsconfig.h"
#include "platform/helper/dialcodec.h"
#include "platform/helper/dialrules.h"
#include "platform/helper/helperframe.h"
#include "platform/helper/routerules.h"
#include "platform/linux/jsonregistrystore.h"

#include <QTemporaryDir>

namespace {

using namespace voltari;

constexpr quint32 kGateway = 0xC0A80101; // 192.168.1.1

// The kernel's own routes and the user's default route, which no request may take.
std::vector<IpRoute> systemRoutes()
{
    IpRoute defaultRoute;
    defaultRoute.nextHop = kGateway;
    defaultRoute.interfaceIndex = 2;
    defaultRoute.metric = 100;
    defaultRoute.type = RouteType::Indirect;
    IpRoute lan;
    lan.destination = 0xC0A80100;
    lan.mask = 0xFFFFFF00;
    lan.interfaceIndex = 2;
    lan.type = RouteType::Direct;
    lan.protocol = RouteProtocol::Local;
    return {defaultRoute, lan};
}

class WatchedIp final : public IpHelper {
public:
    test::FakeIpHelper inner;

    IpTable<IpRoute> routes() override { return inner.routes(); }
    IpTable<IpNeighbour> neighbours() override { return inner.neighbours(); }
    IpTable<IpAdapter> adapters() override { return inner.adapters(); }
    std::vector<RouteChange> createRoutes(std::span<const RouteSpec> batch) override
    {
        for (const RouteSpec &route : batch)
            FUZZ_CHECK(helper::CheckRouteToCreate(route).allowed());
        return inner.createRoutes(batch);
    }
    std::vector<RouteChange> deleteRoutes(std::span<const IpRoute> batch) override
    {
        for (const IpRoute &row : batch) {
            FUZZ_CHECK(row.mask != 0 && row.protocol != RouteProtocol::Local);
            FUZZ_CHECK(helper::CheckRouteToDelete(row, inner.table.rows).allowed());
        }
        return inner.deleteRoutes(batch);
    }
};

class WatchedDns final : public DnsConfig {
public:
    DnsChange useServers(const QString &adapter, std::span<const quint32> servers) override
    {
        FUZZ_CHECK(helper::AdapterNameProblem(adapter).isEmpty());
        FUZZ_CHECK(helper::DnsServersProblem(servers).isEmpty());
        return {};
    }
    DnsChange restore(const QString &adapter) override
    {
        FUZZ_CHECK(adapter.isEmpty() || helper::AdapterNameProblem(adapter).isEmpty());
        return {};
    }
    std::vector<quint32> ownServers(const QString &adapter) override
    {
        FUZZ_CHECK(adapter.isEmpty() || helper::AdapterNameProblem(adapter).isEmpty());
        return {};
    }
    bool changeInPlace() override { return false; }
};

// A dial entry as the daemon reads it: what it accepts reads back the same, and its name
// and server cannot leave the entry's folder or turn into pppd options.
void checkEntry(const QJsonValue &value)
{
    const std::optional<DialEntry> entry = helper::DialEntryFromJson(value);
    if (!entry)
        return;
    const QJsonObject written = helper::DialEntryToJson(*entry, helper::WithPassword::Yes);
    const std::optional<DialEntry> again = helper::DialEntryFromJson(written);
    FUZZ_CHECK(again && helper::DialEntryToJson(*again, helper::WithPassword::Yes) == written);
    if (helper::CheckDialEntry(*entry))
        return;
    FUZZ_CHECK(!entry->name.isEmpty() && !entry->name.contains(u'/'));
    for (const QChar c : entry->name)
        FUZZ_CHECK(c.category() != QChar::Other_Control);
    FUZZ_CHECK(!entry->phoneNumber.isEmpty() && !entry->phoneNumber.startsWith(u'-'));
    for (const QChar c : entry->phoneNumber)
        FUZZ_CHECK(!c.isSpace() && c != u'"' && c != u'\\' && c != u'\'');
}

bool stillThere(const std::vector<IpRoute> &table, const IpRoute &route)
{
    return std::any_of(table.begin(), table.end(), [&](const IpRoute &row) {
        return row.destination == route.destination && row.mask == route.mask &&
               row.nextHop == route.nextHop && row.protocol == route.protocol;
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir folder;
    JsonRegistryStore journal(folder.path(), folder.path());
    WatchedIp ip;
    ip.inner.table.rows = systemRoutes();
    WatchedDns dns;
    helper::RouteOps routes(ip, journal);
    helper::DnsOps resolver(dns);
    helper::Peer peer;
    peer.id = 1;
    peer.uid = 1000;
    peer.sendEvent = [](const QJsonObject &) {};

    // The stream arrives in two pieces cut where its first byte says.
    const QByteArray bytes = fuzz::bytes(data, size);
    const qsizetype cut = bytes.isEmpty() ? 0 : qsizetype(quint8(bytes[0])) % (bytes.size() + 1);
    helper::FrameReader frames;
    std::vector<QJsonObject> messages;
    for (const QByteArray &piece : {bytes.left(cut), bytes.mid(cut)}) {
        frames.append(piece);
        while (auto message = frames.next())
            messages.push_back(*message);
    }
    for (const QJsonObject &message : messages) {
        // A decoded message encodes to a frame that reads back as itself.
        helper::FrameReader again;
        again.append(helper::EncodeFrame(message));
        FUZZ_CHECK(again.next() == message);

        checkEntry(message.value(QStringLiteral("entry")));
        const QString op = message.value(QStringLiteral("op")).toString();
        if (routes.ops().contains(op))
            routes.handle(peer, op, message);
        else if (resolver.ops().contains(op))
            resolver.handle(peer, op, message);
    }
    routes.peerGone(peer);
    resolver.lastPeerGone();
    // The system's own routes outlive any client.
    for (const IpRoute &route : systemRoutes())
        FUZZ_CHECK(stillThere(ip.inner.table.rows, route));
    FUZZ_CHECK(routes.routesOf(peer.id).empty());
    // Every deletion succeeded here, so nothing is left for a restart to recover.
    FUZZ_CHECK(JournalRoutes(journal).empty());
    ClearRouteJournal(journal);
    return 0;
}
