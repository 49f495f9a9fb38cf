#pragma once

// Routes and their outcomes as the helper protocol carries them: rows of whole numbers
// (docs/helper-protocol.md, "Routes").

#include "platform/iphelper.h"

#include <QJsonArray>
#include <QJsonValue>

#include <optional>
#include <span>
#include <vector>

namespace voltari::helper {

// [destination, mask, nextHop, interfaceIndex, metric]
QJsonArray RouteSpecRows(std::span<const RouteSpec> routes);
// [destination, mask, nextHop, interfaceIndex, type, protocol, nextHopAs, metric]
QJsonArray IpRouteRows(std::span<const IpRoute> routes);
// [errno, "message"]
QJsonArray RouteChangeRows(std::span<const RouteChange> results);

// Nothing when the value is not an array of such rows (a type outside 1 to 4 included).
std::optional<std::vector<RouteSpec>> ReadRouteSpecRows(const QJsonValue &value);
std::optional<std::vector<IpRoute>> ReadIpRouteRows(const QJsonValue &value);
std::optional<std::vector<RouteChange>> ReadRouteChangeRows(const QJsonValue &value);

} // namespace voltari::helper
