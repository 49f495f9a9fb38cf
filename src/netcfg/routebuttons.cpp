/*
 * Runs RoutePlan's add and delete for the hidden buttons and keeps the session's RoutesApplied
 * flag in step with the result.
 */
#include "netcfg/routebuttons.h"

#include "shell/pas_comm.h"

namespace voltari {

RouteBatchReport LoadRouteTableByHand(RoutePlan &plan)
{
    const RouteBatchReport report = plan.AddRoutes();
    if (report.done > 0)
        Session().RoutesApplied = true;
    return report;
}

RouteBatchReport RemoveRouteTableByHand(RoutePlan &plan)
{
    const RouteBatchReport report = plan.DeleteRoutes();
    // An unread table or any failed deletion leaves the flag as it was.
    if (report.tableRead && report.failed == 0)
        Session().RoutesApplied = false;
    return report;
}

} // namespace voltari
