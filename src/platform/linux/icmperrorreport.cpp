/*
 * Decides whether a POLLERR on an ICMP socket concerns the current echo. It reads one error-queue
 * report and compares the sequence number in bytes 6 and 7 of the quoted ICMP header; without a
 * report it clears the pending socket error.
 */
#include "platform/linux/icmperrorreport.h"

#include <sys/socket.h>

#include <array>

namespace voltari {

bool takeIcmpErrorReport(int fd, bool hasErrorQueue, std::uint16_t sequence)
{
    if (hasErrorQueue) {
        // The report's data is the ICMP header of the request it is about.
        std::array<std::uint8_t, 512> quoted{};
        iovec io{quoted.data(), quoted.size()};
        std::array<char, 512> control{};
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        const ssize_t n = ::recvmsg(fd, &message, MSG_ERRQUEUE | MSG_DONTWAIT);
        if (n >= 0)
            return n >= 8 && (quoted[6] << 8 | quoted[7]) == sequence;
    }
    // Reading SO_ERROR clears it, so the next poll stops raising POLLERR.
    int pending = 0;
    socklen_t size = sizeof pending;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &size);
    return false;
}

} // namespace voltari
