#pragma once

// What an ICMP socket's POLLERR means, and taking it so that the next poll does not report it
// again (a wait that polls again without taking it would spin until its time-out).

#include <cstdint>

namespace voltari {

// With an error queue (a datagram ICMP socket with IP_RECVERR), one queued report is read;
// true when it quotes the echo request with this sequence number. A pending error without a
// queued report (the queue had no room, or the socket keeps no queue) is read and cleared;
// it cannot be told apart from an error about an earlier request, so it gives false.
bool takeIcmpErrorReport(int fd, bool hasErrorQueue, std::uint16_t sequence);

} // namespace voltari
