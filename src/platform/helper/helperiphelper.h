#pragma once

// The route table through voltari-helper: reads stay local (they need no privilege),
// creations and deletions go to the daemon.

#include "platform/iphelper.h"

#include <memory>

namespace voltari {

namespace helper {
class HelperClient;
}

class HelperIpHelper : public IpHelper {
public:
    HelperIpHelper(std::shared_ptr<helper::HelperClient> client, std::shared_ptr<IpHelper> reads);

    IpTable<IpRoute> routes() override;
    IpTable<IpNeighbour> neighbours() override;
    IpTable<IpAdapter> adapters() override;
    std::vector<RouteChange> createRoutes(std::span<const RouteSpec> batch) override;
    std::vector<RouteChange> deleteRoutes(std::span<const IpRoute> batch) override;

private:
    std::shared_ptr<helper::HelperClient> m_client;
    std::shared_ptr<IpHelper> m_reads;
};

} // namespace voltari
