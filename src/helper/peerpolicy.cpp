#include "helper/peerpolicy.h"

#include <algorithm>

namespace voltari::helper {

bool PeerAllowed(uid_t uid, gid_t gid, std::span<const gid_t> groups, gid_t allowedGroup)
{
    if (uid == 0)
        return true;
    // Group 0 as the allowed group would let every process of group root in; only root is.
    if (allowedGroup == 0)
        return false;
    return gid == allowedGroup ||
           std::find(groups.begin(), groups.end(), allowedGroup) != groups.end();
}

} // namespace voltari::helper
