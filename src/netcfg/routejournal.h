#pragma once

// Routes a dial adds, kept in the machine hive from before they are sent to the system until
// they are gone again. A client that crashed or was killed leaves them there; its next start
// removes those routes.

#include "platform/iphelper.h"

#include <span>
#include <vector>

namespace voltari {

class RegistryStore;

// Adds routes to the journal. Registry failures are swallowed.
void RecordRoutes(RegistryStore &store, std::span<const RouteSpec> routes);

// Replaces the journal; an empty list removes it.
void WriteRouteJournal(RegistryStore &store, std::span<const RouteSpec> routes);

// The journal's routes; unreadable lines are left out.
std::vector<RouteSpec> JournalRoutes(RegistryStore &store);

// Empties the journal.
void ClearRouteJournal(RegistryStore &store);

// Takes one entry out of the journal for each route given (the same five fields); other
// entries, also copies of the same route recorded by someone else, stay.
void ForgetRoutes(RegistryStore &store, std::span<const RouteSpec> routes);

// For each route, whether it is among the rows: the same destination, mask, next hop and
// metric, and the same interface unless the route names none.
std::vector<bool> RoutesAmongRows(std::span<const RouteSpec> routes, std::span<const IpRoute> rows);

// After a deletion: of the journal as read before it, keeps only the routes that are among
// the rows still there (their deletion failed); the others are gone.
void KeepJournaledRoutes(RegistryStore &store, std::span<const RouteSpec> journal,
                         std::span<const IpRoute> stillThere);

// The rows of a deletion whose deletion failed; a row already gone counts as deleted.
std::vector<IpRoute> RowsStillThere(std::span<const IpRoute> rows,
                                    std::span<const RouteChange> results);

// Deletes every row of the table that is one of the routes (the metric too, and the
// interface where the route names one).
struct RoutesRemoved {
    bool tableRead = false;
    int deleted = 0;
    std::vector<IpRoute> stillThere; // rows whose deletion failed
};
RoutesRemoved RemoveRoutes(IpHelper &ip, std::span<const RouteSpec> routes);

// At start-up: deletes every route of the table that is a journal entry (destination, mask,
// next hop, metric, and the interface where recorded) and keeps in the journal only those
// whose deletion failed. Returns the number of routes deleted, or -1 when the table could
// not be read; the journal is then kept for the next start.
int RecoverRouteJournal(IpHelper &ip, RegistryStore &store);

} // namespace voltari
