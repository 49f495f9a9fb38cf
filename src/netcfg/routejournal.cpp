#include "netcfg/routejournal.h"

#include "netcfg/ipv4text.h"
#include "platform/registrystore.h"

#include <set>

#include <tuple>

namespace voltari {
namespace {

const QString &journalKey()
{
    static const QString key = QStringLiteral("SOFTWARE\\vpnclient");
    return key;
}

const QString &journalValue()
{
    static const QString name = QStringLiteral("routejournal");
    return name;
}

QString journalText(RegistryStore &store)
{
    try {
        if (store.valueExists(RegistryHive::LocalMachine, journalKey(), journalValue()))
            return store.readString(RegistryHive::LocalMachine, journalKey(), journalValue());
    } catch (const RegistryError &) {
    }
    return {};
}

// "destination mask next-hop metric"
QString lineFor(const RouteSpec &route)
{
    return Ipv4Text(route.destination) + u' ' + Ipv4Text(route.mask) + u' ' +
           Ipv4Text(route.nextHop) + u' ' + QString::number(route.metric);
}

using RouteKey = std::tuple<quint32, quint32, quint32, quint32>;

} // namespace

void RecordRoutes(RegistryStore &store, std::span<const RouteSpec> added)
{
    if (added.empty())
        return;
    QString text = journalText(store);
    for (const RouteSpec &route : added)
        text += lineFor(route) + u'\n';
    try {
        if (!store.keyExists(RegistryHive::LocalMachine, journalKey()))
            store.createKey(RegistryHive::LocalMachine, journalKey());
        store.writeString(RegistryHive::LocalMachine, journalKey(), journalValue(), text);
    } catch (const RegistryError &) {
    }
}

std::vector<RouteSpec> JournalRoutes(RegistryStore &store)
{
    std::vector<RouteSpec> routes;
    const QString text = journalText(store);
    for (const QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
        const auto fields = line.split(u' ', Qt::SkipEmptyParts);
        if (fields.size() != 4)
            continue;
        const auto destination = ParseIpv4Address(fields[0]);
        const auto mask = ParseIpv4Mask(fields[1]);
        const auto nextHop = ParseIpv4Address(fields[2]);
        bool ok = false;
        const quint32 metric = fields[3].toUInt(&ok);
        if (destination && mask && nextHop && ok)
            routes.push_back({*destination, *mask, *nextHop, 0, metric});
    }
    return routes;
}

void ClearRouteJournal(RegistryStore &store)
{
    try {
        store.deleteValue(RegistryHive::LocalMachine, journalKey(), journalValue());
    } catch (const RegistryError &) {
    }
}

int RecoverRouteJournal(IpHelper &ip, RegistryStore &store)
{
    const std::vector<RouteSpec> journal = JournalRoutes(store);
    if (journal.empty()) {
        ClearRouteJournal(store);
        return 0;
    }
    const IpTable<IpRoute> table = ip.routes();
    if (!table.ok())
        return -1;

    std::set<RouteKey> recorded;
    for (const RouteSpec &route : journal)
        recorded.insert({route.destination, route.mask, route.nextHop, route.metric});
    std::vector<IpRoute> leftBehind;
    for (const IpRoute &row : table.rows) {
        if (recorded.count({row.destination, row.mask, row.nextHop, row.metric}) > 0)
            leftBehind.push_back(row);
    }
    int deleted = 0;
    for (const RouteChange &result : ip.deleteRoutes(leftBehind))
        deleted += result.ok() ? 1 : 0;
    ClearRouteJournal(store);
    return deleted;
}

} // namespace voltari
