#pragma once

// Routes a dial added, kept in the machine hive until they are removed again. A client that
// crashed or was killed leaves them there; its next start removes those routes.

#include "platform/iphelper.h"

#include <span>
#include <vector>

namespace voltari {

class RegistryStore;

// Adds routes the system accepted to the journal. Registry failures are swallowed.
void RecordRoutes(RegistryStore &store, std::span<const RouteSpec> added);

// The journal's routes; unreadable lines are left out.
std::vector<RouteSpec> JournalRoutes(RegistryStore &store);

// Empties the journal: the routes are gone, or the client exits cleanly.
void ClearRouteJournal(RegistryStore &store);

// At start-up: deletes every route of the table that matches a journal entry (destination,
// mask, next hop and metric) and empties the journal. Returns the number of routes deleted,
// or -1 when the table could not be read; the journal is then kept for the next start.
int RecoverRouteJournal(IpHelper &ip, RegistryStore &store);

} // namespace voltari
