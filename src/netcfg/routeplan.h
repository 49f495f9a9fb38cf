#pragma once

// The pending route list of the chosen routing mode, and putting it into the route table and
// taking it out again. The main window owns one RoutePlan; DNS control reads entry 0.

#include "platform/iphelper.h"

#include <QString>

#include <optional>
#include <vector>

namespace voltari {

class RegistryStore;

struct Tmyrouter {
    QString destionation;
    QString mask;
    QString gateway;

    // An entry whose destination is empty holds no route.
    bool holdsRoute() const { return !destionation.isEmpty(); }
    bool operator==(const Tmyrouter &) const = default;
};

// As long as the mode's section: every key has its own position, empty or not.
using Tmyrouters = std::vector<Tmyrouter>;

// The route an entry stands for, when its three addresses are valid. A mask of 0.0.0.0 is
// refused: a mode never adds or removes a default route, so a bad catalogue cannot take
// the user's default route away. A gateway of 0.0.0.0 (a default route with no next hop,
// as on PPPoE) gives a route on the link, next hop 0; its interface is the caller's to set.
std::optional<RouteSpec> RouteOfEntry(const Tmyrouter &entry);

struct RouteBatchReport {
    bool tableRead = false; // false: nothing was attempted
    int done = 0;           // routes added or deleted
    int failed = 0;         // refused by the system
    int skipped = 0;        // entries with malformed addresses, or on no known link
};

class RoutePlan {
public:
    // journal: where added routes are recorded until they are removed; may be null.
    explicit RoutePlan(IpHelper &ip, RegistryStore *journal = nullptr);

    Tmyrouters routerlist;

    // Entry 0, or an empty entry when the list is empty.
    Tmyrouter first() const;

    // The mode box's choice: index 0 is the global mode, any other the mode of that name.
    void ApplyModeChoice(int index, const QString &modeText);

    // Exactly one host route to the session's ServiceIp via the local default gateway.
    void BuildGlobalRoutes();
    // The routes of the catalogue section named mode via the local default gateway;
    // the list stays empty for the global mode's name. An empty name changes nothing.
    void BuildModeRoutes(const QString &mode);

    // Adds every valid entry, all in one batch, on the interface of the gateway (routes on
    // the link: on the interface of the lowest route), with the metric of the lowest route.
    // The batch is journaled before it is sent; routes the system refused leave the journal.
    RouteBatchReport AddRoutes();
    // Deletes the routes the client added: every row that matches a route of the last
    // AddRoutes (or, when none is applied, of the pending list) or of the journal in
    // destination, mask and next hop, whoever made it. Default routes and the kernel's own
    // routes stay. The journal keeps only the routes whose deletion failed.
    RouteBatchReport DeleteRoutes();

private:
    QString localDefaultGateway() const;
    // The valid entries as routes for the table as read.
    std::vector<RouteSpec> pendingRoutes(const IpTable<IpRoute> &table,
                                         RouteBatchReport &report) const;

    IpHelper &m_ip;
    RegistryStore *m_journal;
    // The routes asked for since the last DeleteRoutes; changing the mode does not touch it.
    std::vector<RouteSpec> m_applied;
    bool m_hasApplied = false;
};

} // namespace voltari
