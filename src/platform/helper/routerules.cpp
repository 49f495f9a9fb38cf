/*
 * Decides which route creations and deletions the helper carries out. Both directions share a
 * shape check on destination, mask and next hop. Creation also needs a next hop or an interface.
 * Deletion must also not be, or be able to match, a Local-protocol row of the given table. Each
 * refusal carries an errno and a reason.
 */
#include "platform/helper/routerules.h"

#include <cerrno>

namespace voltari::helper {
namespace {

RouteVerdict refused(int error, const char *why)
{
    return {error, QString::fromLatin1(why)};
}

// The checks both directions share.
RouteVerdict checkShape(quint32 destination, quint32 mask, quint32 nextHop)
{
    // The first failing check gives the verdict, so a mask of 0 is refused as a default route
    // before the contiguity check is reached.
    if (mask == 0)
        return refused(EPERM, "a default route is not changed through the helper");
    if (!ContiguousMask(mask))
        return refused(EINVAL, "the mask is not contiguous");
    if ((destination & ~mask) != 0)
        return refused(EINVAL, "the destination has bits outside its mask");
    if (ReservedAddress(destination))
        return refused(EPERM, "the destination is a reserved address");
    if (nextHop != 0 && ReservedAddress(nextHop))
        return refused(EPERM, "the next hop is a reserved address");
    return {};
}

} // namespace

bool ContiguousMask(quint32 mask)
{
    const quint32 hostBits = ~mask;
    // For a contiguous mask the host bits are a low run of ones, and adding 1 carries through all
    // of them. Example: 0xFFFFFF00 gives 0xFF, and 0xFF & 0x100 is 0; 0xFF00FF00 gives 0x00FF00FF,
    // and 0x00FF00FF & 0x00FF0100 is not 0.
    return mask != 0 && (hostBits & (hostBits + 1)) == 0;
}

bool ReservedAddress(quint32 address)
{
    const quint32 top = address >> 24;
    // Top octet 0 or 127, top four bits 0xE, or all 32 bits set.
    return top == 0 || top == 127 || (address >> 28) == 0xE || address == 0xFFFFFFFFu;
}

RouteVerdict CheckRouteToCreate(const RouteSpec &route)
{
    RouteVerdict verdict = checkShape(route.destination, route.mask, route.nextHop);
    if (verdict.allowed() && route.nextHop == 0 && route.interfaceIndex == 0)
        verdict = refused(EINVAL, "the route has neither a next hop nor an interface");
    return verdict;
}

bool DeletionMayMatch(const IpRoute &request, const IpRoute &row)
{
    return request.destination == row.destination && request.mask == row.mask &&
           (request.nextHop == 0 || request.nextHop == row.nextHop) &&
           (request.interfaceIndex == 0 || request.interfaceIndex == row.interfaceIndex) &&
           (request.metric == 0 || request.metric == row.metric);
}

RouteVerdict CheckRouteToDelete(const IpRoute &row, std::span<const IpRoute> table)
{
    RouteVerdict verdict = checkShape(row.destination, row.mask, row.nextHop);
    if (!verdict.allowed())
        return verdict;
    if (row.protocol == RouteProtocol::Local)
        return refused(EPERM, "the kernel's own routes are not deleted");
    for (const IpRoute &present : table) {
        // With an empty table, as deleteRoutes() in the route proxy passes, only the row's own
        // protocol is checked.
        if (present.protocol == RouteProtocol::Local && DeletionMayMatch(row, present))
            return refused(EPERM, "the row could take one of the kernel's own routes");
    }
    return {};
}

} // namespace voltari::helper
