#pragma once

// Who may use the daemon: root, and members of its group (primary or supplementary).

#include <span>

#include <sys/types.h>

namespace voltari::helper {

bool PeerAllowed(uid_t uid, gid_t gid, std::span<const gid_t> groups, gid_t allowedGroup);

} // namespace voltari::helper
