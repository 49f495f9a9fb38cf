/*
 * Turns a list of RouteSpec into RTM_NEWROUTE or RTM_DELROUTE messages written straight into one
 * buffer and sends them over a NETLINK_ROUTE socket that the constructor opens and binds. run
 * packs as many messages as fit in about 1 MiB and ends each send with an acknowledged NLMSG_NOOP.
 * drain then reads replies until that no-op's answer arrives. One counter, m_seq, numbers both the
 * route messages and the no-ops, so the closing sequence number is unique within a run. If opening
 * or binding fails, m_fd stays -1 and every run returns -1.
 */
#pragma once

// The floor for route batches: a bare NETLINK_ROUTE socket with the requests built in place.

#include "platform/iphelper.h"

#include <arpa/inet.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <bit>
#include <cstring>
#include <vector>

namespace voltari::bench {

// A bare NETLINK_ROUTE socket: requests built in place, sent in sends of up to 1 MiB with no
// NLM_F_ACK, then one acknowledged no-op. Counts refusals; does not map them to routes.
class RawRouteSender {
public:
    RawRouteSender()
    {
        m_fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
        // Both buffers are forced to 4 MiB and the setsockopt results are ignored. If socket
        // failed, m_fd is negative and the bind below is skipped.
        const int size = 4 << 20;
        ::setsockopt(m_fd, SOL_SOCKET, SO_SNDBUFFORCE, &size, sizeof size);
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size);
        // A zero nl_pid lets the kernel choose the port id.
        sockaddr_nl local{};
        local.nl_family = AF_NETLINK;
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~RawRouteSender()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Non-copyable because the object owns m_fd, and a copy would close it a second time.
    RawRouteSender(const RawRouteSender &) = delete;
    RawRouteSender &operator=(const RawRouteSender &) = delete;

    // Returns the number of refused requests, or -1 when the socket failed.
    int run(quint16 type, const std::vector<RouteSpec> &routes)
    {
        if (m_fd < 0)
            return -1;
        // Up to 1 MiB of messages per send. The extra 256 bytes leave room for the last route that
        // starts below the limit plus the no-op.
        constexpr std::size_t kSend = std::size_t{1} << 20;
        std::vector<char> buffer(kSend + 256);
        int refused = 0;
        for (std::size_t i = 0; i < routes.size();) {
            std::size_t used = 0;
            // Packing stops once fewer than 128 bytes remain. An add message is 60 bytes (16
            // header, 12 rtmsg, four 8-byte attributes) and a delete is 52, so the last message
            // plus the 16-byte no-op always fits. An empty route list sends nothing and returns 0.
            for (; i < routes.size() && used + 128 < kSend; ++i)
                used += put(buffer.data() + used, type, routes[i]);
            auto *noop = reinterpret_cast<nlmsghdr *>(buffer.data() + used);
            std::memset(noop, 0, NLMSG_HDRLEN);
            noop->nlmsg_len = NLMSG_HDRLEN;
            noop->nlmsg_type = NLMSG_NOOP;
            noop->nlmsg_flags = NLM_F_REQUEST | NLM_F_ACK;
            noop->nlmsg_seq = ++m_seq;
            used += NLMSG_HDRLEN;
            // A short or failed send aborts the whole run with -1, discarding the refusals counted
            // so far.
            if (::send(m_fd, buffer.data(), used, 0) != ssize_t(used))
                return -1;
            const int answered = drain(noop->nlmsg_seq);
            if (answered < 0)
                return -1;
            refused += answered;
        }
        return refused;
    }

private:
    std::size_t put(char *at, quint16 type, const RouteSpec &route)
    {
        auto *header = reinterpret_cast<nlmsghdr *>(at);
        // Zeroes only the header and the rtmsg. addU32 writes every byte of each 8-byte attribute,
        // so no padding is left uninitialised.
        std::memset(at, 0, NLMSG_SPACE(sizeof(rtmsg)));
        header->nlmsg_len = NLMSG_LENGTH(sizeof(rtmsg));
        header->nlmsg_type = type;
        // NLM_F_EXCL makes the kernel refuse an add whose route already exists.
        header->nlmsg_flags =
            NLM_F_REQUEST | (type == RTM_NEWROUTE ? NLM_F_CREATE | NLM_F_EXCL : 0);
        header->nlmsg_seq = ++m_seq;
        auto *rtm = static_cast<rtmsg *>(NLMSG_DATA(header));
        rtm->rtm_family = AF_INET;
        // Prefix length taken from the number of set bits in the mask, so 0xFFFFFF00 gives 24.
        // This holds only for contiguous masks.
        rtm->rtm_dst_len = static_cast<unsigned char>(std::popcount(route.mask));
        rtm->rtm_table = RT_TABLE_MAIN;
        rtm->rtm_protocol = type == RTM_NEWROUTE ? RTPROT_STATIC : 0;
        rtm->rtm_scope = type == RTM_NEWROUTE ? RT_SCOPE_UNIVERSE : RT_SCOPE_NOWHERE;
        rtm->rtm_type = type == RTM_NEWROUTE ? RTN_UNICAST : 0;
        // The addresses are converted to network order. The interface index and the metric stay in
        // host order.
        addU32(header, RTA_DST, htonl(route.destination));
        addU32(header, RTA_GATEWAY, htonl(route.nextHop));
        addU32(header, RTA_OIF, route.interfaceIndex);
        if (type == RTM_NEWROUTE)
            addU32(header, RTA_PRIORITY, route.metric);
        // Returns the aligned length, so the next message starts on a NLMSG_ALIGNTO boundary.
        return NLMSG_ALIGN(header->nlmsg_len);
    }

    // Appends a four-byte attribute at the aligned end of the message and grows nlmsg_len to cover
    // it.
    static void addU32(nlmsghdr *header, unsigned short type, quint32 value)
    {
        auto *attr = reinterpret_cast<rtattr *>(reinterpret_cast<char *>(header) +
                                                NLMSG_ALIGN(header->nlmsg_len));
        attr->rta_type = type;
        attr->rta_len = RTA_LENGTH(sizeof value);
        std::memcpy(RTA_DATA(attr), &value, sizeof value);
        header->nlmsg_len = NLMSG_ALIGN(header->nlmsg_len) + RTA_ALIGN(attr->rta_len);
    }

    // Reads until the no-op's acknowledgement; returns the refusals seen before it.
    int drain(unsigned closingSeq)
    {
        // One recv can return several replies, and the NLMSG_OK/NLMSG_NEXT loop walks every one of
        // them.
        std::vector<char> in(64 * 1024);
        int refused = 0;
        for (;;) {
            const ssize_t received = ::recv(m_fd, in.data(), in.size(), 0);
            if (received < 0)
                return -1;
            int left = int(received);
            for (auto *message = reinterpret_cast<nlmsghdr *>(in.data()); NLMSG_OK(message, left);
                 message = NLMSG_NEXT(message, left)) {
                // Without NLM_F_ACK only failing requests get an NLMSG_ERROR reply. The no-op's
                // acknowledgement is an NLMSG_ERROR too, told apart by its sequence number. Error
                // codes are not read, so every other error message counts as one refusal.
                if (message->nlmsg_type != NLMSG_ERROR)
                    continue;
                if (message->nlmsg_seq == closingSeq)
                    return refused;
                ++refused;
            }
        }
    }

    int m_fd = -1;
    // The counter starts at 1 and is incremented before each use, so the first message carries
    // sequence number 2.
    unsigned m_seq = 1;
};

} // namespace voltari::bench
