#pragma once

// The main window's hidden route buttons, 加载路由表 and 删除路由表.

#include "netcfg/routeplan.h"

namespace voltari {

// Adds the pending routes. Routes that went in count as applied, so that disconnect and
// exit take them out again and a dial does not add them twice.
RouteBatchReport LoadRouteTableByHand(RoutePlan &plan);

// Deletes the applied routes (the pending list when none are); once none is left, nothing
// counts as applied.
RouteBatchReport RemoveRouteTableByHand(RoutePlan &plan);

} // namespace voltari
