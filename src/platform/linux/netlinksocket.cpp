/*
 * Wraps a libmnl NETLINK_ROUTE socket for two kinds of exchange. In a dump, every reply carrying
 * the request's sequence number goes to a callback until a done or error message arrives. In a
 * batch, many requests go out in one send, followed by a no-op that asks for an acknowledgement.
 * The constructor sizes the socket buffers and derives from them the per-send request and byte
 * limits that transact uses. One counter hands out sequence numbers to every request, and replies
 * are matched by that number and by this socket's port id.
 */
#include "platform/linux/netlinksocket.h"

#include <libmnl/libmnl.h>
#include <linux/netlink.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace voltari {
namespace {

// Dump pages are at most 32 KiB; twice that leaves room.
constexpr std::size_t kReceiveSize = std::size_t{64} * 1024;

// Every refusal is a small skb charged at about 1 KiB against the receive buffer; a batch
// whose requests all fail must still fit, or the kernel drops refusals.
constexpr int kAckCharge = 1024;
// Both buffers ask for 4 MiB; the kernel may grant another size, so setBuffer reads back what was
// set.
constexpr int kWantedBuffer = 4 << 20;

// Tries the force option first, which only a privileged process may use, and falls back to the
// ordinary one, which the kernel caps. Returns the size getsockopt reports (Linux reports double
// the value set), or 0 when that read fails.
int setBuffer(int fd, int forceOption, int option)
{
    int want = kWantedBuffer;
    if (::setsockopt(fd, SOL_SOCKET, forceOption, &want, sizeof want) != 0)
        ::setsockopt(fd, SOL_SOCKET, option, &want, sizeof want);
    int have = 0;
    socklen_t len = sizeof have;
    ::getsockopt(fd, SOL_SOCKET, option, &have, &len);
    return have;
}

} // namespace

NetlinkSocket::NetlinkSocket()
{
    // On any failure errno is kept in m_openError and m_socket stays null; dump and transact check
    // for this before doing anything.
    m_socket = mnl_socket_open(NETLINK_ROUTE);
    if (!m_socket) {
        m_openError = errno;
        return;
    }
    if (mnl_socket_bind(m_socket, 0, MNL_SOCKET_AUTOPID) < 0) {
        m_openError = errno;
        mnl_socket_close(m_socket);
        m_socket = nullptr;
        return;
    }
    m_portId = mnl_socket_get_portid(m_socket);
    // Acknowledgements of failed requests then carry the header only, not the request.
    int on = 1;
    mnl_socket_setsockopt(m_socket, NETLINK_CAP_ACK, &on, sizeof on);

    const int fd = mnl_socket_get_fd(m_socket);
    // Example: a reported 4 MiB receive buffer gives 4194304 / 1024 = 4096 requests per send, the
    // clamp's top; 64 KiB gives 64. The send budget is half the reported send buffer, but never
    // below 4096 bytes.
    const int receive = setBuffer(fd, SO_RCVBUFFORCE, SO_RCVBUF);
    m_sendBudget = std::size_t(std::max(setBuffer(fd, SO_SNDBUFFORCE, SO_SNDBUF) / 2, 4096));
    m_batchLimit = std::size_t(std::clamp(receive / kAckCharge, 32, 4096));
    // Requests are handled while the send runs; a late answer means one was lost.
    timeval timeout{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    // The sequence counter starts at the current time in seconds and wraps as an unsigned value.
    m_seq = unsigned(std::time(nullptr));
}

NetlinkSocket::~NetlinkSocket()
{
    if (m_socket)
        mnl_socket_close(m_socket);
}

// Retries only on EINTR; any non-negative count is taken as the whole message sent.
int NetlinkSocket::sendAll(const char *data, std::size_t size)
{
    for (;;) {
        const ssize_t sent = mnl_socket_sendto(m_socket, data, size);
        if (sent >= 0)
            return 0;
        if (errno != EINTR)
            return errno;
    }
}

int NetlinkSocket::dump(nlmsghdr *request, const std::function<void(const nlmsghdr *)> &onMessage)
{
    if (!m_socket)
        return m_openError;
    // The dump flags are forced on whatever the caller set, and each dump takes a fresh sequence
    // number.
    request->nlmsg_flags |= NLM_F_REQUEST | NLM_F_DUMP;
    request->nlmsg_seq = ++m_seq;
    const unsigned seq = request->nlmsg_seq;
    if (const int error = sendAll(reinterpret_cast<const char *>(request), request->nlmsg_len))
        return error;

    std::vector<char> buffer(kReceiveSize);
    for (;;) {
        const ssize_t received = mnl_socket_recvfrom(m_socket, buffer.data(), buffer.size());
        if (received < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        int left = int(received);
        for (auto *message = reinterpret_cast<const nlmsghdr *>(buffer.data());
             mnl_nlmsg_ok(message, left); message = mnl_nlmsg_next(message, &left)) {
            // Replies to other requests, such as late ones from an exchange that timed out, are
            // skipped.
            if (message->nlmsg_seq != seq || message->nlmsg_pid != m_portId)
                continue;
            if (message->nlmsg_type == NLMSG_DONE) {
                // NLMSG_DONE may carry an int status; a negative value is a kernel errno, returned
                // as a positive one.
                if (mnl_nlmsg_get_payload_len(message) >= sizeof(int)) {
                    const int status = *static_cast<const int *>(mnl_nlmsg_get_payload(message));
                    return status < 0 ? -status : 0;
                }
                return 0;
            }
            if (message->nlmsg_type == NLMSG_ERROR) {
                const auto *error = static_cast<const nlmsgerr *>(mnl_nlmsg_get_payload(message));
                // The error field is a negative errno, or 0 for an acknowledgement, which then
                // ends the dump with 0.
                return -error->error;
            }
            // Every other message goes to the callback, across as many receives as the dump takes.
            onMessage(message);
        }
    }
}

std::vector<int> NetlinkSocket::transact(std::size_t count, std::size_t maxMessageSize,
                                         const RequestWriter &write)
{
    // Each result starts as 0 (done) or, without a socket, as the open error.
    std::vector<int> results(count, m_socket ? 0 : m_openError);
    if (!m_socket || count == 0)
        return results;

    // The requests go without NLM_F_ACK, so the kernel answers only the ones it refuses; a
    // closing no-op with NLM_F_ACK is answered once everything before it has been handled.
    const std::size_t closing = NLMSG_ALIGN(NLMSG_HDRLEN);
    // Example: with a 65536-byte budget, a 16-byte closing header and 512-byte requests, (65536 -
    // 16) / 512 = 127; a batch limit of 64 then caps it at 64. The result is at least 1 even when
    // one request exceeds the budget.
    const std::size_t perSend =
        std::max<std::size_t>(1, std::min(m_batchLimit, (m_sendBudget - closing) / maxMessageSize));
    std::vector<char> out(perSend * maxMessageSize + closing);
    std::vector<char> in(kReceiveSize);

    for (std::size_t start = 0; start < count;) {
        const std::size_t n = std::min(perSend, count - start);
        // Kept so that a refusal's sequence number maps back to its request's index.
        const unsigned firstSeq = m_seq + 1;
        std::size_t used = 0;
        for (std::size_t i = 0; i < n; ++i) {
            nlmsghdr *request = write(start + i, out.data() + used);
            // NLM_F_ACK is stripped so that requests which succeed produce no reply.
            request->nlmsg_flags = (request->nlmsg_flags | NLM_F_REQUEST) & ~NLM_F_ACK;
            request->nlmsg_seq = ++m_seq;
            used += NLMSG_ALIGN(request->nlmsg_len);
        }
        nlmsghdr *noop = mnl_nlmsg_put_header(out.data() + used);
        noop->nlmsg_type = NLMSG_NOOP;
        noop->nlmsg_flags = NLM_F_REQUEST | NLM_F_ACK;
        noop->nlmsg_seq = ++m_seq;
        const unsigned closingSeq = m_seq;
        used += NLMSG_ALIGN(noop->nlmsg_len);

        // A failed send marks the whole group with its errno, and the loop moves on to the next
        // group.
        if (const int error = sendAll(out.data(), used)) {
            std::fill_n(results.begin() + std::ptrdiff_t(start), n, error);
            start += n;
            continue;
        }

        bool closed = false;
        while (!closed) {
            const ssize_t received = mnl_socket_recvfrom(m_socket, in.data(), in.size());
            if (received < 0) {
                if (errno == EINTR)
                    continue;
                // Without the closing answer a refusal may have been lost: no request of
                // this send counts as done.
                const int error = (errno == EAGAIN || errno == EWOULDBLOCK) ? ETIMEDOUT : errno;
                for (std::size_t i = start; i < start + n; ++i) {
                    if (results[i] == 0)
                        results[i] = error;
                }
                break;
            }
            int left = int(received);
            for (auto *message = reinterpret_cast<const nlmsghdr *>(in.data());
                 mnl_nlmsg_ok(message, left); message = mnl_nlmsg_next(message, &left)) {
                if (message->nlmsg_type != NLMSG_ERROR || message->nlmsg_pid != m_portId)
                    continue;
                // The closing acknowledgement means every earlier request of this send has been
                // handled; the rest of this receive is still read.
                if (message->nlmsg_seq == closingSeq) {
                    closed = true;
                    continue;
                }
                // The subtraction is unsigned. A reply older than firstSeq wraps to a huge offset
                // that fails offset < n. Example: with firstSeq 100 and n 64, sequence 103 maps to
                // index start + 3, while sequence 99 gives 4294967295 and is ignored.
                const unsigned offset = message->nlmsg_seq - firstSeq;
                const auto *answer = static_cast<const nlmsgerr *>(mnl_nlmsg_get_payload(message));
                if (offset < n && answer->error != 0)
                    results[start + offset] = -answer->error;
            }
        }
        start += n;
    }
    return results;
}

} // namespace voltari
