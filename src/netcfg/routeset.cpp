/*
 * Keeps the routes the client added as hashed keys and tells whether a routing-table row is one of
 * them. Unless the set is exact, the metric is stored and looked up as 0, so one key shape serves
 * both modes.
 */
#include "netcfg/routeset.h"

namespace voltari {

std::size_t RouteSet::KeyHash::operator()(const Key &key) const noexcept
{
    std::size_t hash = 0;
    for (const quint32 part :
         {key.destination, key.mask, key.nextHop, key.interfaceIndex, key.metric})
        hash = (hash ^ part) * 0x100000001B3ull;
    return hash;
}

void RouteSet::add(const RouteSpec &route)
{
    // Default routes are never stored, and neither are routes with no next hop and no interface.
    if (route.mask == 0 || (route.nextHop == 0 && route.interfaceIndex == 0))
        return;
    m_keys.insert({route.destination, route.mask, route.nextHop, route.interfaceIndex,
                   m_metric == Metric::Exact ? route.metric : 0});
}

bool RouteSet::contains(const IpRoute &row) const
{
    if (row.mask == 0 || row.protocol == RouteProtocol::Local || m_keys.empty())
        return false;
    const quint32 metric = m_metric == Metric::Exact ? row.metric : 0;
    const Key onInterface{row.destination, row.mask, row.nextHop, row.interfaceIndex, metric};
    if (m_keys.count(onInterface) > 0)
        return true;
    // This second try is for routes stored without an interface. It applies only to rows with a
    // next hop, so a link route (next hop 0) matches only on its own interface.
    const Key anyInterface{row.destination, row.mask, row.nextHop, 0, metric};
    return row.nextHop != 0 && m_keys.count(anyInterface) > 0;
}

} // namespace voltari
