#include "netcfg/routeplan.h"

#include "netcfg/dumpreaders.h"
#include "netcfg/iptextdumps.h"
#include "netcfg/ipv4text.h"
#include "netcfg/routejournal.h"
#include "shell/language.h"
#include "shell/pas_comm.h"
#include "textweb/MYString.h"
#include "textweb/inidocument.h"

#include <algorithm>
#include <tuple>
#include <unordered_set>

namespace voltari {

std::optional<RouteSpec> RouteOfEntry(const Tmyrouter &entry)
{
    const auto destination = ParseIpv4Address(entry.destionation);
    const auto mask = ParseIpv4Mask(entry.mask);
    const auto gateway = ParseIpv4Address(entry.gateway);
    if (!destination || !mask || !gateway || *mask == 0 || *gateway == 0)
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
    if (mode.isEmpty())
        return;
    routerlist.clear();
    if (mode == DisplayText(Session().LanguageCode.load(), u"global", u"全局加速"))
        return;

    const QString gateway = localDefaultGateway();
    const auto catalogue = Session().RouteCatalogue;
    if (!catalogue)
        return;
    const QStringList keys = catalogue->keys(mode);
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

RouteBatchReport RoutePlan::AddRoutes()
{
    RouteBatchReport report;
    IpTable<IpRoute> table = m_ip.routes();
    if (!table.ok() || table.rows.empty())
        return report;
    report.tableRead = true;
    const Tmyrouter head = first();
    if (!head.holdsRoute())
        return report;
    // Our routes sit beside the lowest route (normally the default) at its metric.
    const IpRoute lowest = *std::min_element(table.rows.begin(), table.rows.end(),
                                             [](const IpRoute &a, const IpRoute &b) {
                                                 return std::tie(a.destination, a.mask, a.metric) <
                                                        std::tie(b.destination, b.mask, b.metric);
                                             });
    const quint32 interfaceIndex = GatewayInterfaceIndex(ArpTableText(m_ip), head.gateway);

    std::vector<RouteSpec> batch;
    batch.reserve(routerlist.size());
    for (const Tmyrouter &entry : routerlist) {
        if (!entry.holdsRoute())
            continue;
        std::optional<RouteSpec> route = RouteOfEntry(entry);
        if (!route) {
            ++report.skipped;
            continue;
        }
        route->interfaceIndex = interfaceIndex;
        route->metric = lowest.metric;
        batch.push_back(*route);
    }

    const std::vector<RouteChange> results = m_ip.createRoutes(batch);
    std::vector<RouteSpec> added;
    added.reserve(batch.size());
    for (std::size_t i = 0; i < results.size() && i < batch.size(); ++i) {
        if (results[i].ok())
            added.push_back(batch[i]);
        else
            ++report.failed;
    }
    report.done = int(added.size());
    if (m_journal)
        RecordRoutes(*m_journal, added);
    return report;
}

RouteBatchReport RoutePlan::DeleteRoutes()
{
    RouteBatchReport report;
    const IpTable<IpRoute> table = m_ip.routes();
    if (!table.ok())
        return report;
    report.tableRead = true;

    std::unordered_set<quint32> destinations;
    destinations.reserve(routerlist.size());
    for (const Tmyrouter &entry : routerlist) {
        if (!entry.holdsRoute())
            continue;
        if (const std::optional<RouteSpec> route = RouteOfEntry(entry))
            destinations.insert(route->destination);
        else
            ++report.skipped;
    }

    std::vector<IpRoute> doomed;
    for (const IpRoute &row : table.rows) {
        if (row.mask != 0 && destinations.count(row.destination) > 0)
            doomed.push_back(row);
    }
    for (const RouteChange &result : m_ip.deleteRoutes(doomed)) {
        if (result.ok())
            ++report.done;
        else
            ++report.failed;
    }
    if (m_journal)
        ClearRouteJournal(*m_journal);
    return report;
}

} // namespace voltari
