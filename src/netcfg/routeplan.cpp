/*
 * Turns the chosen routing mode into routerlist, a list of text entries, then adds those routes to
 * the system table or removes them through IpHelper. The routes are journaled in the registry when
 * a RegistryStore was given. Entries come from the session's service IP in the global mode, or
 * from a catalogue section otherwise, each with the default gateway taken from the route table
 * dump. AddRoutes turns the valid entries into RouteSpec with an interface and metric from the
 * live table, and records them in m_applied and the journal before sending. DeleteRoutes matches
 * the table against m_applied (or the pending list) plus the journal, deletes the matches, and
 * keeps only failed ones in both.
 */
#include "netcfg/routeplan.h"

#include "netcfg/dumpreaders.h"
#include "netcfg/iptextdumps.h"
#include "netcfg/ipv4text.h"
#include "netcfg/routejournal.h"
#include "netcfg/routeset.h"
#include "shell/language.h"
#include "shell/pas_comm.h"
#include "textweb/MYString.h"
#include "textweb/inidocument.h"

#include <algorithm>
#include <span>

namespace voltari {

std::optional<RouteSpec> RouteOfEntry(const Tmyrouter &entry)
{
    const auto destination = ParseIpv4Address(entry.destionation);
    const auto mask = ParseIpv4Mask(entry.mask);
    const auto gateway = ParseIpv4Address(entry.gateway);
    if (!destination || !mask || !gateway || *mask == 0)
        return std::nullopt;
    RouteSpec route;
    route.destination = *destination;
    route.mask = *mask;
    route.nextHop = *gateway;
    return route;
}

RoutePlan::RoutePlan(IpHelper &ip, RegistryStore *journal) : m_ip(ip), m_journal(journal)
{
}

Tmyrouter RoutePlan::first() const
{
    // Entry 0 decides whether AddRoutes does anything, and its gateway is the one pendingRoutes
    // looks up the interface for.
    return routerlist.empty() ? Tmyrouter{} : routerlist.front();
}

QString RoutePlan::localDefaultGateway() const
{
    return LocalDefaultGateway(RouteTableText(m_ip));
}

void RoutePlan::ApplyModeChoice(int index, const QString &modeText)
{
    if (index == 0)
        BuildGlobalRoutes();
    else
        BuildModeRoutes(modeText);
}

void RoutePlan::BuildGlobalRoutes()
{
    routerlist.clear();
    routerlist.push_back(
        {Session().ServiceIp, QStringLiteral("255.255.255.255"), localDefaultGateway()});
}

void RoutePlan::BuildModeRoutes(const QString &mode)
{
    // Returns before clearing, so an empty name keeps the current list.
    if (mode.isEmpty())
        return;
    routerlist.clear();
    if (mode == DisplayText(Session().LanguageCode.load(), u"global", u"全局加速"))
        return;

    // The gateway is read from the route table dump once and shared by every entry of the mode.
    const QString gateway = localDefaultGateway();
    const auto catalogue = Session().RouteCatalogue;
    if (!catalogue)
        return;
    const QStringList keys = catalogue->keys(mode);
    // Sized to the key count so that entry k matches key k. Keys with empty or malformed values
    // stay as empty entries, which holdsRoute later rejects.
    routerlist.resize(std::size_t(keys.size()));
    const QString separator = QStringLiteral("|");
    for (qsizetype k = 0; k < keys.size(); ++k) {
        const QString value = catalogue->value(mode, keys[k]);
        if (value.isEmpty())
            continue;
        const QStringList fields = SplitPieces(value, separator, 10);
        if (fields.size() < 2 || fields[0].isEmpty() || fields[1].isEmpty())
            continue;
        routerlist[std::size_t(k)] = {fields[0], fields[1], gateway};
    }
}

std::vector<RouteSpec> RoutePlan::pendingRoutes(const IpTable<IpRoute> &table,
                                                RouteBatchReport &report) const
{
    std::vector<RouteSpec> routes;
    if (table.rows.empty())
        return routes;
    // Our routes sit beside the lowest route (normally the default) at its metric; routes on
    // the link go where that route goes when it has no next hop.
    std::vector<IpRoute> sorted = table.rows;
    SortRoutes(sorted);
    const IpRoute &lowest = sorted.front();
    const quint32 onLinkInterface = lowest.nextHop == 0 ? lowest.interfaceIndex : 0;
    // Every entry with a next hop uses the interface found in the ARP dump for entry 0's gateway.
    const quint32 gatewayInterface = GatewayInterfaceIndex(ArpTableText(m_ip), first().gateway);

    routes.reserve(routerlist.size());
    for (const Tmyrouter &entry : routerlist) {
        if (!entry.holdsRoute())
            continue;
        std::optional<RouteSpec> route = RouteOfEntry(entry);
        // An on-link route can only be placed when the lowest route itself has no next hop.
        // Otherwise it is counted in skipped along with the invalid entries.
        if (route && route->nextHop == 0 && onLinkInterface == 0)
            route.reset();
        if (!route) {
            ++report.skipped;
            continue;
        }
        route->interfaceIndex = route->nextHop == 0 ? onLinkInterface : gatewayInterface;
        route->metric = lowest.metric;
        routes.push_back(*route);
    }
    return routes;
}

RouteBatchReport RoutePlan::AddRoutes()
{
    RouteBatchReport report;
    const IpTable<IpRoute> table = m_ip.routes();
    // An unreadable or empty table leaves tableRead false.
    if (!table.ok() || table.rows.empty())
        return report;
    report.tableRead = true;
    if (!first().holdsRoute())
        return report;
    const std::vector<RouteSpec> batch = pendingRoutes(table, report);
    if (batch.empty())
        return report;

    // Whatever is sent is remembered first, so that a kill at any moment leaves only routes
    // that disconnect or the next start can find.
    m_applied.insert(m_applied.end(), batch.begin(), batch.end());
    // m_applied grows with each batch, and m_hasApplied is set even if the system then refuses
    // every route.
    m_hasApplied = true;
    std::vector<RouteSpec> journal;
    if (m_journal) {
        journal = JournalRoutes(*m_journal);
        const std::size_t before = journal.size();
        journal.insert(journal.end(), batch.begin(), batch.end());
        WriteRouteJournal(*m_journal, journal);
        // After the write, journal is cut back to the entries from before the batch, and the loop
        // below adds back only the routes to keep.
        journal.resize(before);
    }

    const std::vector<RouteChange> results = m_ip.createRoutes(batch);
    bool refused = false;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const bool answered = i < results.size();
        if (answered && results[i].ok()) {
            ++report.done;
            journal.push_back(batch[i]);
            continue;
        }
        ++report.failed;
        // Without an answer the route may be there: it stays journaled.
        if (!answered || results[i].unsure())
            journal.push_back(batch[i]);
        else
            refused = true;
    }
    // Only a refusal makes the journal differ from what was written before sending. Example: for
    // batch A, B, C with B refused, it is rewritten as the old entries plus A and C.
    if (m_journal && refused)
        WriteRouteJournal(*m_journal, journal);
    return report;
}

RouteBatchReport RoutePlan::DeleteRoutes()
{
    RouteBatchReport report;
    const IpTable<IpRoute> table = m_ip.routes();
    if (!table.ok())
        return report;
    report.tableRead = true;

    // What was added, not what the mode box shows now.
    RouteSet ours;
    const std::vector<RouteSpec> pending =
        m_hasApplied ? std::vector<RouteSpec>{} : pendingRoutes(table, report);
    for (const RouteSpec &route : m_hasApplied ? m_applied : pending)
        ours.add(route);
    const std::vector<RouteSpec> journal =
        m_journal ? JournalRoutes(*m_journal) : std::vector<RouteSpec>{};
    for (const RouteSpec &route : journal)
        ours.add(route);

    std::vector<IpRoute> doomed;
    for (const IpRoute &row : table.rows) {
        if (ours.contains(row))
            doomed.push_back(row);
    }
    const std::vector<RouteChange> results =
        doomed.empty() ? std::vector<RouteChange>{} : m_ip.deleteRoutes(doomed);
    const std::vector<IpRoute> stillThere = RowsStillThere(doomed, results);
    // Here a row that was already gone counts as done, because RowsStillThere drops it.
    report.done = int(doomed.size() - stillThere.size());
    report.failed = int(stillThere.size());
    if (m_journal)
        KeepJournaledRoutes(*m_journal, journal, stillThere);

    // Routes whose deletion failed stay applied, so that the next DeleteRoutes tries again.
    std::vector<RouteSpec> left;
    // With no failures the loop runs over nothing and m_applied ends up empty. Otherwise an
    // applied route stays when a row still there matches that route alone.
    for (const RouteSpec &route : stillThere.empty() ? std::span<const RouteSpec>{} : m_applied) {
        RouteSet one;
        one.add(route);
        if (std::any_of(stillThere.begin(), stillThere.end(),
                        [&](const IpRoute &row) { return one.contains(row); }))
            left.push_back(route);
    }
    m_applied = std::move(left);
    m_hasApplied = !m_applied.empty();
    return report;
}

} // namespace voltari
