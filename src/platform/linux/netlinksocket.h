#pragma once

// A NETLINK_ROUTE socket over libmnl: dumps, and batches of requests that are answered
// only when refused.

#include <cstddef>
#include <functional>
#include <vector>

struct mnl_socket;
struct nlmsghdr;

namespace voltari {

// Room for a dump request: a header, a fixed family header and no attributes.
struct alignas(8) DumpRequestBuffer {
    char bytes[256];
};

class NetlinkSocket {
public:
    NetlinkSocket();
    ~NetlinkSocket();
    NetlinkSocket(const NetlinkSocket &) = delete;
    NetlinkSocket &operator=(const NetlinkSocket &) = delete;

    // 0 when the socket is usable, else the errno of opening it.
    int openError() const { return m_openError; }

    // Sends a dump request (header filled by the caller, sequence set here) and hands every
    // answer to onMessage. Returns 0 or an errno.
    int dump(nlmsghdr *request, const std::function<void(const nlmsghdr *)> &onMessage);

    // Writes request i into the buffer it is given (room of at least maxMessageSize bytes)
    // and returns the header written; the sequence number and flags are set here.
    using RequestWriter = std::function<nlmsghdr *(std::size_t i, char *buffer)>;
    // Sends count requests, many per send, and returns one errno (0 = done) per request.
    // Every refusal is reported; a send whose end is not confirmed fails as a whole.
    std::vector<int> transact(std::size_t count, std::size_t maxMessageSize,
                              const RequestWriter &write);

private:
    int sendAll(const char *data, std::size_t size);

    mnl_socket *m_socket = nullptr;
    int m_openError = 0;
    unsigned m_portId = 0;
    unsigned m_seq = 0;
    std::size_t m_batchLimit = 64;    // requests per send, bounded by the receive buffer
    std::size_t m_sendBudget = 65536; // bytes per send
};

} // namespace voltari
