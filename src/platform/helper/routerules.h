#pragma once

// Which route changes the helper carries out. The daemon refuses a batch holding any other;
// the client's proxy answers for such routes itself, so one bad route of a catalogue does
// not sink the rest of its batch.

#include "platform/iphelper.h"

#include <QString>

#include <cstddef>
#include <span>

namespace voltari::helper {

// More routes than this in one request are refused.
inline constexpr std::size_t kMaxRouteBatch = 65536;

// 0 when the change is allowed; else the error number the seam reports for it (EINVAL for
// a route the kernel could not take either, EPERM for one the helper will not touch) and why.
struct RouteVerdict {
    int error = 0;
    QString why;

    bool allowed() const { return error == 0; }
};

// A one-bit run from the top, not 0.
bool ContiguousMask(quint32 mask);

// 0.0.0.0/8, 127.0.0.0/8, multicast 224.0.0.0/4 and the broadcast address.
bool ReservedAddress(quint32 address);

RouteVerdict CheckRouteToCreate(const RouteSpec &route);

// The row must not be, nor be able to take with it, one of the kernel's own routes: the
// kernel deletes the first row of the table that matches, and a next hop, interface or
// metric of 0 matches any.
RouteVerdict CheckRouteToDelete(const IpRoute &row, std::span<const IpRoute> table);

// Whether a deletion request for `request` may remove `row` of the table.
bool DeletionMayMatch(const IpRoute &request, const IpRoute &row);

} // namespace voltari::helper
