/*
 * Keeps a journal of added routes as one string value under a machine-hive key, with one line of
 * five space-separated fields per route. Registry errors are caught and dropped: a failed read
 * looks like an empty journal, and a failed write leaves the value as it was. Readers parse the
 * lines back into RouteSpec and leave out lines that do not parse, while writers append to the
 * value, replace it or delete it. RemoveRoutes reads the live table, deletes the matching rows
 * through IpHelper and reports the rows whose deletion failed. KeepJournaledRoutes then cuts the
 * journal down to those rows, and RecoverRouteJournal chains both at start-up.
 */
#include "netcfg/routejournal.h"

#include "netcfg/ipv4text.h"
#include "netcfg/routeset.h"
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

// A missing value and a registry error both read as an empty journal.
QString journalText(RegistryStore &store)
{
    try {
        if (store.valueExists(RegistryHive::LocalMachine, journalKey(), journalValue()))
            return store.readString(RegistryHive::LocalMachine, journalKey(), journalValue());
    } catch (const RegistryError &) {
    }
    return {};
}

void writeJournalText(RegistryStore &store, const QString &text)
{
    try {
        // The key is created first so the value can be written even when the key did not exist
        // yet.
        if (!store.keyExists(RegistryHive::LocalMachine, journalKey()))
            store.createKey(RegistryHive::LocalMachine, journalKey());
        store.writeString(RegistryHive::LocalMachine, journalKey(), journalValue(), text);
    } catch (const RegistryError &) {
    }
}

// "destination mask next-hop metric interface"
QString linesFor(std::span<const RouteSpec> routes)
{
    QString text;
    text.reserve(qsizetype(routes.size()) * 48);
    for (const RouteSpec &route : routes) {
        text += Ipv4Text(route.destination) + u' ' + Ipv4Text(route.mask) + u' ' +
                Ipv4Text(route.nextHop) + u' ' + QString::number(route.metric) + u' ' +
                QString::number(route.interfaceIndex) + u'\n';
    }
    return text;
}

using RouteKey = std::tuple<quint32, quint32, quint32, quint32, quint32>;

RouteKey keyOf(const RouteSpec &route)
{
    return {route.destination, route.mask, route.nextHop, route.metric, route.interfaceIndex};
}

} // namespace

void RecordRoutes(RegistryStore &store, std::span<const RouteSpec> routes)
{
    // Appending reads the whole journal and writes it back with the new lines at its end.
    if (!routes.empty())
        writeJournalText(store, journalText(store) + linesFor(routes));
}

void WriteRouteJournal(RegistryStore &store, std::span<const RouteSpec> routes)
{
    if (routes.empty())
        ClearRouteJournal(store);
    else
        writeJournalText(store, linesFor(routes));
}

std::vector<RouteSpec> JournalRoutes(RegistryStore &store)
{
    std::vector<RouteSpec> routes;
    const QString text = journalText(store);
    for (const QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
        // Lines without an interface come from before it was recorded.
        const auto fields = line.split(u' ', Qt::SkipEmptyParts);
        if (fields.size() != 4 && fields.size() != 5)
            continue;
        const auto destination = ParseIpv4Address(fields[0]);
        const auto mask = ParseIpv4Mask(fields[1]);
        const auto nextHop = ParseIpv4Address(fields[2]);
        bool metricOk = false;
        const quint32 metric = fields[3].toUInt(&metricOk);
        bool interfaceOk = true;
        const quint32 interfaceIndex = fields.size() == 5 ? fields[4].toUInt(&interfaceOk) : 0;
        // A line is dropped as a whole when any field fails to parse, including a mask whose one
        // bits are not contiguous.
        if (destination && mask && nextHop && metricOk && interfaceOk)
            routes.push_back({*destination, *mask, *nextHop, interfaceIndex, metric});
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

void ForgetRoutes(RegistryStore &store, std::span<const RouteSpec> routes)
{
    if (routes.empty())
        return;
    // A multiset, so each given route removes one journal copy: two copies of A, with A given
    // once, leave one A.
    std::multiset<RouteKey> doomed;
    for (const RouteSpec &route : routes)
        doomed.insert(keyOf(route));
    std::vector<RouteSpec> kept;
    const std::vector<RouteSpec> journal = JournalRoutes(store);
    for (const RouteSpec &route : journal) {
        const auto it = doomed.find(keyOf(route));
        if (it == doomed.end())
            kept.push_back(route);
        else
            doomed.erase(it);
    }
    // The journal is rewritten only when something was removed. The rewrite also drops unreadable
    // lines, and an empty result deletes the value.
    if (kept.size() != journal.size())
        WriteRouteJournal(store, kept);
}

std::vector<bool> RoutesAmongRows(std::span<const RouteSpec> routes, std::span<const IpRoute> rows)
{
    // Each row as it is, and with any interface for routes that name none.
    std::set<RouteKey> keys;
    for (const IpRoute &row : rows) {
        // Each row is keyed twice, once with its interface and once with 0. So a route naming no
        // interface matches a row on any interface, while a route naming interface 7 matches only
        // rows on 7.
        keys.insert({row.destination, row.mask, row.nextHop, row.metric, row.interfaceIndex});
        keys.insert({row.destination, row.mask, row.nextHop, row.metric, 0});
    }
    std::vector<bool> among;
    among.reserve(routes.size());
    for (const RouteSpec &route : routes)
        among.push_back(keys.count(keyOf(route)) > 0);
    return among;
}

void KeepJournaledRoutes(RegistryStore &store, std::span<const RouteSpec> journal,
                         std::span<const IpRoute> stillThere)
{
    if (journal.empty())
        return;
    // journal must be the list read before the deletion, in the same order, because among is
    // indexed by it.
    const std::vector<bool> among = RoutesAmongRows(journal, stillThere);
    std::vector<RouteSpec> kept;
    for (std::size_t i = 0; i < journal.size(); ++i) {
        if (among[i])
            kept.push_back(journal[i]);
    }
    if (kept.size() != journal.size())
        WriteRouteJournal(store, kept);
}

std::vector<IpRoute> RowsStillThere(std::span<const IpRoute> rows,
                                    std::span<const RouteChange> results)
{
    std::vector<IpRoute> left;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A row beyond the end of results got no answer and counts as still there; ok and gone
        // both count as deleted.
        if (i >= results.size() || !(results[i].ok() || results[i].gone()))
            left.push_back(rows[i]);
    }
    return left;
}

RoutesRemoved RemoveRoutes(IpHelper &ip, std::span<const RouteSpec> routes)
{
    RoutesRemoved removed;
    const IpTable<IpRoute> table = ip.routes();
    // An unreadable table leaves tableRead false and deletes nothing.
    if (!table.ok())
        return removed;
    removed.tableRead = true;
    RouteSet recorded(RouteSet::Metric::Exact);
    for (const RouteSpec &route : routes)
        recorded.add(route);
    std::vector<IpRoute> doomed;
    for (const IpRoute &row : table.rows) {
        if (recorded.contains(row))
            doomed.push_back(row);
    }
    if (doomed.empty())
        return removed;
    const std::vector<RouteChange> results = ip.deleteRoutes(doomed);
    for (const RouteChange &result : results)
        removed.deleted += result.ok() ? 1 : 0;
    removed.stillThere = RowsStillThere(doomed, results);
    return removed;
}

int RecoverRouteJournal(IpHelper &ip, RegistryStore &store)
{
    const std::vector<RouteSpec> journal = JournalRoutes(store);
    // This also removes a value whose lines were all unreadable.
    if (journal.empty()) {
        ClearRouteJournal(store);
        return 0;
    }
    const RoutesRemoved removed = RemoveRoutes(ip, journal);
    if (!removed.tableRead)
        return -1;
    KeepJournaledRoutes(store, journal, removed.stillThere);
    return removed.deleted;
}

} // namespace voltari
