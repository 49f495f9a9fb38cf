// The adapter list: links, their IPv4 addresses, the default gateways through them, and
// what the DHCP lease and the resolver know about them.

#include "platform/linux/netlinkattrs.h"
#include "platform/linux/netlinkiphelper.h"
#include "platform/linux/netlinksocket.h"
#include "platform/linux/resolverfiles.h"

#include <QFileInfo>

#include <linux/if.h>
#include <linux/if_addr.h>
#include <linux/if_arp.h>
#include <linux/if_link.h>
#include <linux/rtnetlink.h>

#include <algorithm>
#include <map>

namespace voltari {
namespace {

using netlink::Attributes;

constexpr quint32 kResolverStub = 0x7F000035; // 127.0.0.53

// Wireless devices can report the Ethernet hardware type, so the wireless directory under
// /sys/class/net tells them apart. The other types map directly.
AdapterType typeFrom(unsigned short arpType, const QString &name)
{
    switch (arpType) {
    case ARPHRD_ETHER:
        return QFileInfo::exists(QStringLiteral("/sys/class/net/%1/wireless").arg(name))
                   ? AdapterType::Wireless
                   : AdapterType::Ethernet;
    case ARPHRD_LOOPBACK:
        return AdapterType::Loopback;
    case ARPHRD_PPP:
        return AdapterType::Ppp;
    case ARPHRD_SLIP:
        return AdapterType::Slip;
    case ARPHRD_IEEE80211:
    case ARPHRD_IEEE80211_PRISM:
    case ARPHRD_IEEE80211_RADIOTAP:
        return AdapterType::Wireless;
    case ARPHRD_NONE:
    case ARPHRD_TUNNEL:
    case ARPHRD_TUNNEL6:
    case ARPHRD_IPGRE:
    case ARPHRD_SIT:
        return AdapterType::Tunnel;
    default:
        return AdapterType::Other;
    }
}

OperStatus statusFrom(quint8 state, unsigned flags)
{
    switch (state) {
    case IF_OPER_UP:
        return OperStatus::Up;
    case IF_OPER_DOWN:
        return OperStatus::Down;
    case IF_OPER_TESTING:
        return OperStatus::Testing;
    case IF_OPER_DORMANT:
        return OperStatus::Dormant;
    case IF_OPER_NOTPRESENT:
        return OperStatus::NotPresent;
    case IF_OPER_LOWERLAYERDOWN:
        return OperStatus::LowerLayerDown;
    default:
        // Tunnels and loopback never report a state; a running one is up.
        return (flags & IFF_RUNNING) ? OperStatus::Up : OperStatus::Unknown;
    }
}

QString descriptionFor(const QString &kind, AdapterType type)
{
    // The link kind reported by the kernel, when there is one, wins over the generic name for the
    // hardware type.
    if (!kind.isEmpty())
        return kind;
    switch (type) {
    case AdapterType::Ethernet:
        return QStringLiteral("ethernet");
    case AdapterType::Wireless:
        return QStringLiteral("wireless");
    case AdapterType::Loopback:
        return QStringLiteral("loopback");
    case AdapterType::Ppp:
        return QStringLiteral("ppp");
    case AdapterType::Tunnel:
        return QStringLiteral("tunnel");
    default:
        return QStringLiteral("network adapter");
    }
}

int readLinks(NetlinkSocket &socket, std::map<quint32, IpAdapter> &adapters)
{
    DumpRequestBuffer buffer{};
    nlmsghdr *request = mnl_nlmsg_put_header(buffer.bytes);
    request->nlmsg_type = RTM_GETLINK;
    // AF_UNSPEC asks for every link in one dump.
    auto *ifi = static_cast<ifinfomsg *>(mnl_nlmsg_put_extra_header(request, sizeof(ifinfomsg)));
    ifi->ifi_family = AF_UNSPEC;
    return socket.dump(request, [&](const nlmsghdr *message) {
        // Messages of another type, or too short to hold the fixed header, are skipped rather than
        // failing the dump.
        if (message->nlmsg_type != RTM_NEWLINK ||
            mnl_nlmsg_get_payload_len(message) < sizeof(ifinfomsg))
            return;
        const auto *header = static_cast<const ifinfomsg *>(mnl_nlmsg_get_payload(message));
        Attributes<IFLA_MAX> attrs;
        attrs.parse(message, sizeof *header);
        QString kind;
        if (const nlattr *info = attrs.get(IFLA_LINKINFO)) {
            Attributes<IFLA_INFO_MAX> inner;
            inner.parseNested(info);
            // IFLA_INFO_KIND sits inside the nested IFLA_LINKINFO attribute, so it needs a second
            // parse.
            kind = inner.text(IFLA_INFO_KIND);
        }
        IpAdapter adapter;
        adapter.index = quint32(header->ifi_index);
        adapter.name = attrs.text(IFLA_IFNAME);
        adapter.type = typeFrom(header->ifi_type, adapter.name);
        adapter.description = descriptionFor(kind, adapter.type);
        adapter.friendlyName = attrs.text(IFLA_IFALIAS);
        // Without an alias, the kernel name doubles as the friendly name.
        if (adapter.friendlyName.isEmpty())
            adapter.friendlyName = adapter.name;
        adapter.physicalAddress = attrs.bytes(IFLA_ADDRESS);
        if (adapter.type == AdapterType::Loopback)
            adapter.physicalAddress.clear();
        // IF_OPER_UNKNOWN stands in when the attribute is missing, so statusFrom() falls back to
        // the IFF_RUNNING flag.
        adapter.status = statusFrom(attrs.u8(IFLA_OPERSTATE, IF_OPER_UNKNOWN), header->ifi_flags);
        // Keyed by index, so the address and route passes below can find the adapter. A repeated
        // index keeps the last message.
        adapters[adapter.index] = std::move(adapter);
    });
}

int readAddresses(NetlinkSocket &socket, std::map<quint32, IpAdapter> &adapters)
{
    DumpRequestBuffer buffer{};
    nlmsghdr *request = mnl_nlmsg_put_header(buffer.bytes);
    request->nlmsg_type = RTM_GETADDR;
    auto *ifa = static_cast<ifaddrmsg *>(mnl_nlmsg_put_extra_header(request, sizeof(ifaddrmsg)));
    ifa->ifa_family = AF_INET;
    return socket.dump(request, [&](const nlmsghdr *message) {
        if (message->nlmsg_type != RTM_NEWADDR ||
            mnl_nlmsg_get_payload_len(message) < sizeof(ifaddrmsg))
            return;
        const auto *header = static_cast<const ifaddrmsg *>(mnl_nlmsg_get_payload(message));
        // Addresses on links that the first dump did not list are dropped.
        const auto found = adapters.find(header->ifa_index);
        if (header->ifa_family != AF_INET || found == adapters.end())
            return;
        Attributes<IFA_MAX> attrs;
        attrs.parse(message, sizeof *header);
        const quint32 address =
            attrs.get(IFA_LOCAL) ? attrs.ipv4(IFA_LOCAL) : attrs.ipv4(IFA_ADDRESS);
        found->second.addresses.push_back(
            {address, netlink::maskFromPrefix(header->ifa_prefixlen)});
        // Addresses a DHCP client configures carry a lease time; manual ones are permanent.
        if (!(attrs.u32(IFA_FLAGS, header->ifa_flags) & IFA_F_PERMANENT))
            found->second.dhcpEnabled = true;
    });
}

std::vector<quint32> globalNameservers(const NetlinkIpHelper::Files &files)
{
    std::vector<quint32> servers = ResolvConfNameservers(ReadSmallTextFile(files.resolvConf));
    // When resolv.conf names only the local stub resolver, the upstream servers come from
    // resolvedConf instead. If that lists none, the stub stays. Any other list is used as it is.
    if (servers.size() == 1 && servers.front() == kResolverStub) {
        std::vector<quint32> upstream =
            ResolvConfNameservers(ReadSmallTextFile(files.resolvedConf));
        if (!upstream.empty())
            servers = std::move(upstream);
    }
    return servers;
}

} // namespace

IpTable<IpAdapter> NetlinkIpHelper::adapters()
{
    std::map<quint32, IpAdapter> byIndex;
    {
        // The socket lives only for the two dumps and is closed before routes() opens its own.
        NetlinkSocket socket;
        // Only a failed link dump fails the table. A failed address dump leaves the adapters
        // without addresses.
        if (const int error = readLinks(socket, byIndex)) {
            IpTable<IpAdapter> table;
            table.error = netlink::errorText(error);
            return table;
        }
        readAddresses(socket, byIndex);
    }

    IpTable<IpRoute> table = routes();
    // A stable sort by metric makes each adapter list its gateways lowest metric first, with ties
    // in kernel order.
    std::stable_sort(table.rows.begin(), table.rows.end(),
                     [](const IpRoute &a, const IpRoute &b) { return a.metric < b.metric; });
    for (const IpRoute &route : table.rows) {
        const auto found = byIndex.find(route.interfaceIndex);
        // A default route has destination and mask 0 and a next hop, and each one adds that hop to
        // its adapter's gateways. If routes() failed, its rows are empty, so no gateways or DHCP
        // flags are added.
        if (route.destination == 0 && route.mask == 0 && route.nextHop && found != byIndex.end())
            found->second.gateways.push_back(route.nextHop);
        if (route.protocol == RouteProtocol::Dhcp && found != byIndex.end())
            found->second.dhcpEnabled = true;
    }

    const std::vector<quint32> nameservers = globalNameservers(m_files);
    IpTable<IpAdapter> result;
    for (auto &[index, adapter] : byIndex) {
        const LeaseInfo lease =
            ParseNetworkdLease(ReadSmallTextFile(m_files.leaseDir + u'/' + QString::number(index)));
        adapter.dhcpServers = lease.dhcpServers;
        adapter.dnsServers = lease.dnsServers.empty() ? nameservers : lease.dnsServers;
        // Rows come out in ascending index order, as the map keeps them.
        result.rows.push_back(std::move(adapter));
    }
    return result;
}

} // namespace voltari
