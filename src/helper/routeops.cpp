/*
 * Applies client route batches and remembers, per client and in an on-disk journal, which routes
 * each client made so they can be removed later. create reads the rows, caps their number and
 * checks every route before touching anything. It then journals the whole batch, asks the kernel,
 * and drops from the journal only the routes clearly refused. remove checks rows against the
 * current kernel table, deletes them, and untracks the deleted ones everywhere. peerGone removes a
 * client's remaining routes and keeps journaled any that are still in the table, or all of them if
 * the table cannot be read.
 */
#include "helper/routeops.h"

#include "netcfg/routejournal.h"
#include "platform/helper/routerules.h"
#include "platform/helper/routewire.h"

#include <cerrno>

namespace voltari::helper {
namespace {

const QString kCreate = QStringLiteral("route.create");
const QString kDelete = QStringLiteral("route.delete");

OpReply results(std::span<const RouteChange> changes)
{
    return OpReply::done({{QStringLiteral("results"), RouteChangeRows(changes)}});
}

OpReply tooMany(std::size_t count)
{
    // The message names both the count sent and the limit. For example, 300 routes against a limit
    // of 256 would read "300 routes in one request; at most 256".
    return OpReply::invalid(
        QStringLiteral("%1 routes in one request; at most %2").arg(count).arg(kMaxRouteBatch));
}

OpReply refusedRoute(std::size_t index, const RouteVerdict &verdict)
{
    return OpReply::invalid(QStringLiteral("route %1: %2").arg(index).arg(verdict.why));
}

// One outcome per route, also where the system answered for fewer.
std::vector<RouteChange> padded(std::vector<RouteChange> changes, std::size_t count)
{
    // resize both pads and truncates. Asking for three routes and getting two answers gives the
    // third an ETIMEDOUT outcome, while extra answers beyond count are dropped.
    changes.resize(count, RouteChange{ETIMEDOUT, QStringLiteral("No answer from the system")});
    return changes;
}

} // namespace

RouteOps::RouteOps(IpHelper &ip, RegistryStore &journal) : m_ip(ip), m_journal(journal)
{
}

QStringList RouteOps::ops() const
{
    return {kCreate, kDelete};
}

OpReply RouteOps::handle(const Peer &peer, const QString &op, const QJsonObject &args)
{
    return op == kCreate ? create(peer, args) : remove(args);
}

OpReply RouteOps::create(const Peer &peer, const QJsonObject &args)
{
    const std::optional<std::vector<RouteSpec>> batch = ReadRouteSpecRows(args.value(u"routes"));
    if (!batch)
        return OpReply::malformed(QStringLiteral(
            "routes must be rows of [destination, mask, nextHop, interfaceIndex, metric]"));
    if (batch->size() > kMaxRouteBatch)
        return tooMany(batch->size());
    // Every route is checked before any change. One refused route, say at index 2, refuses the
    // whole request, so nothing is journaled or created.
    for (std::size_t i = 0; i < batch->size(); ++i) {
        const RouteVerdict verdict = CheckRouteToCreate((*batch)[i]);
        if (!verdict.allowed())
            return refusedRoute(i, verdict);
    }
    if (batch->empty())
        return results({});

    // The routes are journaled before the kernel call. A crash in between therefore leaves them
    // recorded for recovery at the next start.
    RecordRoutes(m_journal, *batch);
    const std::vector<RouteChange> changes = padded(m_ip.createRoutes(*batch), batch->size());
    // operator[] creates an empty list for a client on its first create, even if every route is
    // then refused.
    std::vector<RouteSpec> &made = m_made[peer.id];
    std::vector<RouteSpec> refused;
    for (std::size_t i = 0; i < batch->size(); ++i) {
        // A route without a clear answer may be there: it stays the client's and journaled.
        if (changes[i].ok() || changes[i].unsure())
            made.push_back((*batch)[i]);
        else
            refused.push_back((*batch)[i]);
    }
    // Only clear refusals leave the journal. Unsure outcomes stay journaled and tracked for this
    // client.
    ForgetRoutes(m_journal, refused);
    return results(changes);
}

OpReply RouteOps::remove(const QJsonObject &args)
{
    const std::optional<std::vector<IpRoute>> rows = ReadIpRouteRows(args.value(u"rows"));
    if (!rows)
        return OpReply::malformed(
            QStringLiteral("rows must be rows of [destination, mask, nextHop, interfaceIndex, "
                           "type (1-4), protocol, nextHopAs, metric]"));
    if (rows->size() > kMaxRouteBatch)
        return tooMany(rows->size());
    if (rows->empty())
        return results({});
    // The kernel's own routes as they are now, not as the client says.
    const IpTable<IpRoute> table = m_ip.routes();
    // If the table cannot be read, nothing is deleted. Each row gets an EAGAIN outcome carrying
    // the read error.
    if (!table.ok())
        return results(std::vector<RouteChange>(
            rows->size(),
            {EAGAIN, QStringLiteral("The route table could not be read: ") + table.error}));
    std::vector<IpRoute> kernels;
    for (const IpRoute &row : table.rows) {
        // Only rows with the Local protocol are passed on, as the set CheckRouteToDelete compares
        // each requested row with.
        if (row.protocol == RouteProtocol::Local)
            kernels.push_back(row);
    }
    for (std::size_t i = 0; i < rows->size(); ++i) {
        const RouteVerdict verdict = CheckRouteToDelete((*rows)[i], kernels);
        if (!verdict.allowed())
            return refusedRoute(i, verdict);
    }

    const std::vector<RouteChange> changes = padded(m_ip.deleteRoutes(*rows), rows->size());
    std::vector<IpRoute> gone;
    for (std::size_t i = 0; i < rows->size(); ++i) {
        // A route already reported gone counts as deleted, so it is untracked like a successful
        // delete.
        if (changes[i].ok() || changes[i].gone())
            gone.push_back((*rows)[i]);
    }
    untrack(gone);
    return results(changes);
}

void RouteOps::untrack(std::span<const IpRoute> gone)
{
    if (gone.empty())
        return;
    std::vector<RouteSpec> forgotten;
    // Every client's list is scanned, not only the caller's. A route one client made and another
    // deleted is then held by neither, and it is forgotten once from the journal.
    for (auto &[peer, made] : m_made) {
        const std::vector<bool> among = RoutesAmongRows(made, gone);
        std::vector<RouteSpec> kept;
        for (std::size_t i = 0; i < made.size(); ++i)
            (among[i] ? forgotten : kept).push_back(made[i]);
        made = std::move(kept);
    }
    ForgetRoutes(m_journal, forgotten);
}

void RouteOps::peerGone(const Peer &peer)
{
    const auto it = m_made.find(peer.id);
    if (it == m_made.end())
        return;
    // The entry is moved out and erased first, so this client no longer holds anything whatever
    // RemoveRoutes reports.
    const std::vector<RouteSpec> made = std::move(it->second);
    m_made.erase(it);
    if (made.empty())
        return;
    const RoutesRemoved removed = RemoveRoutes(m_ip, made);
    if (!removed.tableRead)
        return; // the journal keeps them for the next start
    // Routes still in the table after removal stay journaled. Only the rest are forgotten.
    const std::vector<bool> kept = RoutesAmongRows(made, removed.stillThere);
    std::vector<RouteSpec> forgotten;
    for (std::size_t i = 0; i < made.size(); ++i) {
        if (!kept[i])
            forgotten.push_back(made[i]);
    }
    ForgetRoutes(m_journal, forgotten);
}

std::vector<RouteSpec> RouteOps::routesOf(quint64 peerId) const
{
    const auto it = m_made.find(peerId);
    // Returns a copy, or an empty list for a client that never created a route.
    return it == m_made.end() ? std::vector<RouteSpec>{} : it->second;
}

} // namespace voltari::helper
