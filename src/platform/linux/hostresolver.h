#pragma once

// Name resolution that a caller can give up on. getaddrinfo cannot be interrupted, so each
// lookup runs on a thread of its own that nobody waits for; callers wait for its result only
// as long as they want to, and callers asking for a name already being looked up share
// that lookup.

#include <QByteArray>

#include <netinet/in.h>

#include <chrono>
#include <stop_token>

namespace voltari {

enum class Resolution { Resolved, NotFound, TimedOut, Cancelled };

struct ResolvedHost {
    Resolution status = Resolution::NotFound;
    in_addr address{};
};

// The first IPv4 address of a host name (or a dotted address), waiting until the deadline
// at most or until stop is requested.
ResolvedHost resolveIpv4(const QByteArray &name, std::chrono::steady_clock::time_point deadline,
                         std::stop_token stop);

} // namespace voltari
