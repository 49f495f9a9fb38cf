#pragma once

#include <string>

namespace voltari::backend {

// True for a dotted IPv4 address in 127.0.0.0/8 (also in its IPv4-mapped IPv6 form).
bool IsLoopbackAddress(const std::string &address);

// Shuts down the accepted connection with these end points, so the peer gets no
// answer at all. The server library does not hand out its sockets, so the socket is
// found among the process's open descriptors. False when none matched.
bool DropConnection(int localPort, const std::string &remoteAddress, int remotePort);

} // namespace voltari::backend
