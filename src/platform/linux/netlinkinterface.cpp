/*
 * ReadInterface opens one netlink socket and makes two dumps on it. The first goes through all
 * links to find the named one's index and 64-bit byte counters. The second goes through the IPv4
 * addresses and takes the first one on that index. readAddress needs the index that readLink
 * stored, so the order is fixed. A missing link or a failed link dump gives nothing, while a
 * failed or empty address dump leaves both addresses 0.
 */
#include "platform/linux/netlinkinterface.h"

#include "platform/linux/netlinkattrs.h"
#include "platform/linux/netlinksocket.h"

#include <linux/if_addr.h>
#include <linux/if_link.h>
#include <linux/rtnetlink.h>

#include <cstring>

namespace voltari {
namespace {

using netlink::Attributes;

bool readLink(NetlinkSocket &socket, const QString &name, InterfaceReading &reading)
{
    DumpRequestBuffer buffer{};
    nlmsghdr *request = mnl_nlmsg_put_header(buffer.bytes);
    request->nlmsg_type = RTM_GETLINK;
    auto *ifi = static_cast<ifinfomsg *>(mnl_nlmsg_put_extra_header(request, sizeof(ifinfomsg)));
    ifi->ifi_family = AF_UNSPEC;
    bool found = false;
    const int error = socket.dump(request, [&](const nlmsghdr *message) {
        // The dump is read to its end even after a match; found turns the later messages into
        // no-ops and keeps the first link with the name.
        if (found || message->nlmsg_type != RTM_NEWLINK ||
            mnl_nlmsg_get_payload_len(message) < sizeof(ifinfomsg))
            return;
        const auto *header = static_cast<const ifinfomsg *>(mnl_nlmsg_get_payload(message));
        Attributes<IFLA_MAX> attrs;
        attrs.parse(message, sizeof *header);
        if (attrs.text(IFLA_IFNAME) != name)
            return;
        found = true;
        reading.index = quint32(header->ifi_index);
        const nlattr *stats = attrs.get(IFLA_STATS64);
        // Counters are copied only when the payload holds a whole rtnl_link_stats64. The copy goes
        // through memcpy because the payload need not be aligned for 64-bit fields. Otherwise the
        // counters stay 0.
        if (stats && mnl_attr_get_payload_len(stats) >= sizeof(rtnl_link_stats64)) {
            rtnl_link_stats64 counters{};
            std::memcpy(&counters, mnl_attr_get_payload(stats), sizeof counters);
            reading.bytesSent = counters.tx_bytes;
            reading.bytesReceived = counters.rx_bytes;
        }
    });
    return error == 0 && found;
}

void readAddress(NetlinkSocket &socket, InterfaceReading &reading)
{
    DumpRequestBuffer buffer{};
    nlmsghdr *request = mnl_nlmsg_put_header(buffer.bytes);
    request->nlmsg_type = RTM_GETADDR;
    auto *ifa = static_cast<ifaddrmsg *>(mnl_nlmsg_put_extra_header(request, sizeof(ifaddrmsg)));
    ifa->ifa_family = AF_INET;
    socket.dump(request, [&](const nlmsghdr *message) {
        // Once an address is set, the rest are skipped, so only the first IPv4 address of the link
        // counts.
        if (reading.localAddress != 0 || message->nlmsg_type != RTM_NEWADDR ||
            mnl_nlmsg_get_payload_len(message) < sizeof(ifaddrmsg))
            return;
        const auto *header = static_cast<const ifaddrmsg *>(mnl_nlmsg_get_payload(message));
        if (header->ifa_family != AF_INET || header->ifa_index != reading.index)
            return;
        Attributes<IFA_MAX> attrs;
        attrs.parse(message, sizeof *header);
        // On a point-to-point link IFA_LOCAL is this end and IFA_ADDRESS the peer.
        const quint32 address = attrs.ipv4(IFA_ADDRESS);
        reading.localAddress = attrs.get(IFA_LOCAL) ? attrs.ipv4(IFA_LOCAL) : address;
        reading.peerAddress = address;
    });
}

} // namespace

std::optional<InterfaceReading> ReadInterface(const QString &name)
{
    // An empty name is refused before any socket is opened.
    if (name.isEmpty())
        return std::nullopt;
    NetlinkSocket socket;
    if (socket.openError() != 0)
        return std::nullopt;
    InterfaceReading reading;
    if (!readLink(socket, name, reading))
        return std::nullopt;
    readAddress(socket, reading);
    return reading;
}

} // namespace voltari
