#pragma once

#include "platform/iphelper.h"

#include <QString>

#include <memory>

namespace voltari {

// IpHelper over rtnetlink. Every call opens its own socket, so the object follows the
// network namespace of the thread that calls it. Only the main routing table is read and
// changed: local and broadcast routes belong to the system.
class NetlinkIpHelper final : public IpHelper {
public:
    struct Files {
        QString resolvConf = QStringLiteral("/etc/resolv.conf");
        // Upstream servers when resolv.conf only names the local stub.
        QString resolvedConf = QStringLiteral("/run/systemd/resolve/resolv.conf");
        QString leaseDir = QStringLiteral("/run/systemd/netif/leases");
    };

    NetlinkIpHelper() = default;
    explicit NetlinkIpHelper(Files files);

    IpTable<IpRoute> routes() override;
    IpTable<IpNeighbour> neighbours() override;
    IpTable<IpAdapter> adapters() override;
    std::vector<RouteChange> createRoutes(std::span<const RouteSpec> batch) override;
    std::vector<RouteChange> deleteRoutes(std::span<const IpRoute> batch) override;

private:
    Files m_files;
};

std::shared_ptr<IpHelper> makeLinuxIpHelper();

} // namespace voltari
