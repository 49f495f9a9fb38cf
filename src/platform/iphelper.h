#pragma once

// The IPv4 route table, the neighbour (ARP) cache and the network adapters.
// Addresses are numbers in host order: 192.168.1.1 is 0xC0A80101. Type, protocol and
// status codes are the MIB-II / IANA numbers, so no implementation's own types leak out.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cerrno>
#include <span>
#include <vector>

namespace voltari {

// ipRouteType
enum class RouteType : quint32 { Other = 1, Invalid = 2, Direct = 3, Indirect = 4 };

// ipRouteProto, plus DHCP as Windows numbers it
enum class RouteProtocol : quint32 {
    Other = 1,
    Local = 2,
    NetMgmt = 3,
    Icmp = 4,
    Egp = 5,
    Ggp = 6,
    Hello = 7,
    Rip = 8,
    IsIs = 9,
    EsIs = 10,
    Cisco = 11,
    Bbn = 12,
    Ospf = 13,
    Bgp = 14,
    Dhcp = 19,
};

// One row of the IPv4 forward table (the routes the user manages, not the local ones).
struct IpRoute {
    quint32 destination = 0;
    quint32 mask = 0;
    quint32 nextHop = 0; // 0 for a route on the link itself
    quint32 interfaceIndex = 0;
    RouteType type = RouteType::Other;
    RouteProtocol protocol = RouteProtocol::Other;
    quint32 nextHopAs = 0;
    quint32 metric = 0;
};

// A route to create. interfaceIndex 0 lets the system pick the interface from the next hop.
struct RouteSpec {
    quint32 destination = 0;
    quint32 mask = 0;
    quint32 nextHop = 0;
    quint32 interfaceIndex = 0;
    quint32 metric = 0;
};

// ipNetToMediaType
enum class NeighbourType : quint32 { Other = 1, Invalid = 2, Dynamic = 3, Static = 4 };

struct IpNeighbour {
    quint32 interfaceIndex = 0;
    QByteArray physicalAddress; // empty when not resolved
    quint32 address = 0;
    NeighbourType type = NeighbourType::Other;
};

// IANA ifType
enum class AdapterType : quint32 {
    Other = 1,
    Ethernet = 6,
    Ppp = 23,
    Loopback = 24,
    Slip = 28,
    Wireless = 71,
    Tunnel = 131,
};

// ifOperStatus (RFC 2863)
enum class OperStatus : quint32 {
    Up = 1,
    Down = 2,
    Testing = 3,
    Unknown = 4,
    Dormant = 5,
    NotPresent = 6,
    LowerLayerDown = 7,
};

struct AdapterAddress {
    quint32 address = 0;
    quint32 mask = 0;
};

struct IpAdapter {
    QString name; // the identifier other settings are keyed by
    QString description;
    QString friendlyName;
    quint32 index = 0;
    AdapterType type = AdapterType::Other;
    QByteArray physicalAddress;
    bool dhcpEnabled = false;
    std::vector<quint32> gateways; // default gateways through this adapter, best first
    std::vector<quint32> dhcpServers;
    std::vector<quint32> winsServers;
    std::vector<quint32> dnsServers;
    OperStatus status = OperStatus::Unknown;
    std::vector<AdapterAddress> addresses;
};

// A read of one table: the rows, or the system's message when the read failed.
template <typename Row> struct IpTable {
    std::vector<Row> rows;
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// The outcome of one route of a batch: 0, or the system's error number (errno values) and
// its message.
struct RouteChange {
    int error = 0;
    QString message;

    bool ok() const { return error == 0; }
    // A deletion whose row no longer exists.
    bool gone() const { return error == ESRCH; }
    // No answer came, so the change may or may not have been made.
    bool unsure() const { return error == ETIMEDOUT || error == ENOBUFS; }
};

class IpHelper {
public:
    virtual ~IpHelper() = default;

    // Rows in no particular order.
    virtual IpTable<IpRoute> routes() = 0;
    virtual IpTable<IpNeighbour> neighbours() = 0;
    virtual IpTable<IpAdapter> adapters() = 0;

    // One result per route, in the order given. A failing route does not stop the others.
    virtual std::vector<RouteChange> createRoutes(std::span<const RouteSpec> batch) = 0;
    // Deletes rows as read by routes(); a row that is gone by now fails on its own.
    virtual std::vector<RouteChange> deleteRoutes(std::span<const IpRoute> batch) = 0;
};

} // namespace voltari
