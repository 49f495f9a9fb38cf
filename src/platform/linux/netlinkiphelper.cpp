/*
 * Reads and changes the kernel's IPv4 main routing table and neighbour table over rtnetlink.
 * routes() and neighbours() each send one dump request and turn the reply messages into rows,
 * skipping those that do not apply; a dump error replaces the whole table with an error text.
 * createRoutes() and deleteRoutes() share changeRoutes(), which builds one request per route
 * through routeRequest() and sends them all in a single transact() call. It hands back one result
 * per input route, in input order.
 */
#include "platform/linux/netlinkiphelper.h"

#include "platform/linux/netlinkattrs.h"
#include "platform/linux/netlinksocket.h"

#include <linux/neighbour.h>
#include <linux/rtnetlink.h>

#include <cerrno>
#include <utility>

namespace voltari {

QString netlink::errorText(int error)
{
    return qt_error_string(error);
}

namespace {

using netlink::Attributes;

// Room for one route request: header, rtmsg and four attributes.
constexpr std::size_t kRouteMessageSize = 128;

RouteProtocol protocolFrom(unsigned char protocol)
{
    switch (protocol) {
    // Boot and static routes both count as NetMgmt, and unlisted protocols as Other.
    case RTPROT_KERNEL:
        return RouteProtocol::Local;
    case RTPROT_BOOT:
    case RTPROT_STATIC:
        return RouteProtocol::NetMgmt;
    case RTPROT_REDIRECT:
        return RouteProtocol::Icmp;
    case RTPROT_DHCP:
        return RouteProtocol::Dhcp;
    case RTPROT_BGP:
        return RouteProtocol::Bgp;
    case RTPROT_ISIS:
        return RouteProtocol::IsIs;
    case RTPROT_OSPF:
        return RouteProtocol::Ospf;
    case RTPROT_RIP:
        return RouteProtocol::Rip;
    default:
        return RouteProtocol::Other;
    }
}

RouteType typeFrom(unsigned char type, quint32 nextHop)
{
    switch (type) {
    case RTN_UNICAST:
        // A unicast route through a gateway is indirect; one without a gateway is on-link and so
        // direct.
        return nextHop ? RouteType::Indirect : RouteType::Direct;
    case RTN_BLACKHOLE:
    case RTN_UNREACHABLE:
    case RTN_PROHIBIT:
        return RouteType::Invalid;
    default:
        return RouteType::Other;
    }
}

bool routeFrom(const nlmsghdr *message, IpRoute *route)
{
    if (message->nlmsg_type != RTM_NEWROUTE || mnl_nlmsg_get_payload_len(message) < sizeof(rtmsg))
        return false;
    const auto *rtm = static_cast<const rtmsg *>(mnl_nlmsg_get_payload(message));
    // Cloned routes, other families and prefix lengths above 32 are skipped.
    if (rtm->rtm_family != AF_INET || (rtm->rtm_flags & RTM_F_CLONED) || rtm->rtm_dst_len > 32)
        return false;
    Attributes<RTA_MAX> attrs;
    attrs.parse(message, sizeof *rtm);
    // RTA_TABLE holds the full table id; the 8-bit rtm_table serves only when the attribute is
    // absent.
    if (attrs.u32(RTA_TABLE, rtm->rtm_table) != RT_TABLE_MAIN)
        return false;

    // A default route has no RTA_DST, so its destination reads as 0, with mask 0.
    route->destination = attrs.ipv4(RTA_DST);
    route->mask = netlink::maskFromPrefix(rtm->rtm_dst_len);
    route->nextHop = attrs.ipv4(RTA_GATEWAY);
    route->interfaceIndex = attrs.u32(RTA_OIF);
    // Multipath is consulted only when the route has no plain gateway and the payload holds at
    // least one rtnexthop.
    if (const nlattr *multipath = attrs.get(RTA_MULTIPATH);
        multipath && !route->nextHop && mnl_attr_get_payload_len(multipath) >= sizeof(rtnexthop)) {
        // The first path stands for the route, as a single-path table can show only one.
        const auto *hop = static_cast<const rtnexthop *>(mnl_attr_get_payload(multipath));
        route->interfaceIndex = quint32(hop->rtnh_ifindex);
        // The hop's attributes are parsed only when its length covers more than its header and
        // fits in the payload. Otherwise the route keeps only the hop's interface.
        if (hop->rtnh_len > sizeof *hop && hop->rtnh_len <= mnl_attr_get_payload_len(multipath)) {
            Attributes<RTA_MAX> inner;
            mnl_attr_parse_payload(RTNH_DATA(hop), hop->rtnh_len - sizeof *hop,
                                   &Attributes<RTA_MAX>::collect, &inner);
            route->nextHop = inner.ipv4(RTA_GATEWAY);
        }
    }
    route->metric = attrs.u32(RTA_PRIORITY);
    route->type = typeFrom(rtm->rtm_type, route->nextHop);
    route->protocol = protocolFrom(rtm->rtm_protocol);
    route->nextHopAs = 0;
    return true;
}

NeighbourType neighbourTypeFrom(quint16 state)
{
    // The tests run in this order, so a permanent or no-ARP entry is Static whatever other bits it
    // carries.
    if (state & (NUD_PERMANENT | NUD_NOARP))
        return NeighbourType::Static;
    if (state & (NUD_FAILED | NUD_INCOMPLETE))
        return NeighbourType::Invalid;
    if (state & (NUD_REACHABLE | NUD_STALE | NUD_DELAY | NUD_PROBE))
        return NeighbourType::Dynamic;
    return NeighbourType::Other;
}

template <typename Row> IpTable<Row> failed(int error)
{
    IpTable<Row> table;
    table.error = netlink::errorText(error);
    return table;
}

// buffer must hold kRouteMessageSize bytes. Destination and next hop arrive in host order and are
// converted here.
nlmsghdr *routeRequest(char *buffer, quint16 type, quint32 destination, quint32 prefix,
                       quint32 nextHop, quint32 interfaceIndex, quint32 metric)
{
    nlmsghdr *message = mnl_nlmsg_put_header(buffer);
    message->nlmsg_type = type;
    auto *rtm = static_cast<rtmsg *>(mnl_nlmsg_put_extra_header(message, sizeof(rtmsg)));
    rtm->rtm_family = AF_INET;
    rtm->rtm_dst_len = static_cast<unsigned char>(prefix);
    rtm->rtm_table = RT_TABLE_MAIN;
    if (type == RTM_NEWROUTE) {
        // NLM_F_EXCL makes an existing identical route fail with EEXIST instead of being replaced.
        message->nlmsg_flags = NLM_F_CREATE | NLM_F_EXCL;
        rtm->rtm_protocol = RTPROT_STATIC;
        // A route without a gateway is scoped to the link, since its destination is reached
        // directly.
        rtm->rtm_scope = nextHop ? RT_SCOPE_UNIVERSE : RT_SCOPE_LINK;
        rtm->rtm_type = RTN_UNICAST;
    } else {
        // Match any scope, type and protocol; the attributes below pick the row.
        rtm->rtm_scope = RT_SCOPE_NOWHERE;
    }
    // A prefix of 0 sends no destination, which is how the default route is named.
    if (prefix > 0)
        mnl_attr_put_u32(message, RTA_DST, htonl(destination));
    if (nextHop)
        mnl_attr_put_u32(message, RTA_GATEWAY, htonl(nextHop));
    if (interfaceIndex)
        mnl_attr_put_u32(message, RTA_OIF, interfaceIndex);
    // A new route always states its metric, even 0. A delete with metric 0 leaves the metric out
    // of the request.
    if (type == RTM_NEWROUTE || metric)
        mnl_attr_put_u32(message, RTA_PRIORITY, metric);
    return message;
}

// Runs the requests of the routes whose mask is contiguous; the others fail with EINVAL.
template <typename Route>
std::vector<RouteChange> changeRoutes(std::span<const Route> batch, quint16 type)
{
    // results matches batch index for index; an empty batch leaves sendable empty and returns
    // below with nothing sent.
    std::vector<RouteChange> results(batch.size());
    std::vector<std::pair<std::size_t, int>> sendable; // index in batch, prefix length
    sendable.reserve(batch.size());
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const int prefix = netlink::prefixFromMask(batch[i].mask);
        if (prefix < 0) {
            results[i].error = EINVAL;
            results[i].message = netlink::errorText(EINVAL);
        } else {
            sendable.emplace_back(i, prefix);
        }
    }
    // When every mask is bad, no socket is opened. For example, with masks 0xFFFFFF00, 0xFF00FF00
    // and 0, the second gets EINVAL, sendable holds (0, 24) and (2, 0), and errors[1] lands in
    // results[2].
    if (sendable.empty())
        return results;

    NetlinkSocket socket;
    const std::vector<int> errors =
        socket.transact(sendable.size(), kRouteMessageSize, [&](std::size_t k, char *buffer) {
            const Route &route = batch[sendable[k].first];
            return routeRequest(buffer, type, route.destination, quint32(sendable[k].second),
                                route.nextHop, route.interfaceIndex, route.metric);
        });
    for (std::size_t k = 0; k < sendable.size(); ++k) {
        RouteChange &result = results[sendable[k].first];
        // A zero error leaves the message empty.
        result.error = errors[k];
        if (errors[k] != 0)
            result.message = netlink::errorText(errors[k]);
    }
    return results;
}

} // namespace

NetlinkIpHelper::NetlinkIpHelper(Files files) : m_files(std::move(files))
{
}

IpTable<IpRoute> NetlinkIpHelper::routes()
{
    NetlinkSocket socket;
    DumpRequestBuffer buffer{};
    nlmsghdr *request = mnl_nlmsg_put_header(buffer.bytes);
    request->nlmsg_type = RTM_GETROUTE;
    auto *rtm = static_cast<rtmsg *>(mnl_nlmsg_put_extra_header(request, sizeof(rtmsg)));
    rtm->rtm_family = AF_INET;

    IpTable<IpRoute> table;
    const int error = socket.dump(request, [&](const nlmsghdr *message) {
        IpRoute route;
        if (routeFrom(message, &route))
            table.rows.push_back(route);
    });
    // Any dump error discards the rows already collected.
    return error ? failed<IpRoute>(error) : table;
}

IpTable<IpNeighbour> NetlinkIpHelper::neighbours()
{
    NetlinkSocket socket;
    DumpRequestBuffer buffer{};
    nlmsghdr *request = mnl_nlmsg_put_header(buffer.bytes);
    request->nlmsg_type = RTM_GETNEIGH;
    auto *ndm = static_cast<ndmsg *>(mnl_nlmsg_put_extra_header(request, sizeof(ndmsg)));
    ndm->ndm_family = AF_INET;

    IpTable<IpNeighbour> table;
    const int error = socket.dump(request, [&](const nlmsghdr *message) {
        if (message->nlmsg_type != RTM_NEWNEIGH ||
            mnl_nlmsg_get_payload_len(message) < sizeof(ndmsg))
            return;
        const auto *header = static_cast<const ndmsg *>(mnl_nlmsg_get_payload(message));
        if (header->ndm_family != AF_INET)
            return;
        Attributes<NDA_MAX> attrs;
        attrs.parse(message, sizeof *header);
        // Entries without a destination address are skipped. The link-layer address may still be
        // missing, and then it stays empty.
        if (!attrs.get(NDA_DST))
            return;
        IpNeighbour row;
        row.interfaceIndex = quint32(header->ndm_ifindex);
        row.address = attrs.ipv4(NDA_DST);
        row.physicalAddress = attrs.bytes(NDA_LLADDR);
        row.type = neighbourTypeFrom(header->ndm_state);
        table.rows.push_back(row);
    });
    return error ? failed<IpNeighbour>(error) : table;
}

std::vector<RouteChange> NetlinkIpHelper::createRoutes(std::span<const RouteSpec> batch)
{
    return changeRoutes(batch, RTM_NEWROUTE);
}

std::vector<RouteChange> NetlinkIpHelper::deleteRoutes(std::span<const IpRoute> batch)
{
    return changeRoutes(batch, RTM_DELROUTE);
}

std::shared_ptr<IpHelper> makeLinuxIpHelper()
{
    return std::make_shared<NetlinkIpHelper>();
}

} // namespace voltari
