#pragma once

// Reads the route table but changes nothing: the client on a machine where it must leave
// the routes alone (the demo without a private network namespace).

#include "platform/iphelper.h"

#include <memory>
#include <utility>

namespace voltari {

class ReadOnlyIpHelper : public IpHelper {
public:
    explicit ReadOnlyIpHelper(std::shared_ptr<IpHelper> inner) : m_inner(std::move(inner)) {}

    IpTable<IpRoute> routes() override { return m_inner->routes(); }
    IpTable<IpNeighbour> neighbours() override { return m_inner->neighbours(); }
    IpTable<IpAdapter> adapters() override { return m_inner->adapters(); }
    std::vector<RouteChange> createRoutes(std::span<const RouteSpec> batch) override
    {
        return refused(batch.size());
    }
    std::vector<RouteChange> deleteRoutes(std::span<const IpRoute> batch) override
    {
        return refused(batch.size());
    }

private:
    static std::vector<RouteChange> refused(std::size_t count)
    {
        // EPERM: the route table is not ours to change here.
        return std::vector<RouteChange>(count, RouteChange{1, QStringLiteral("route changes are off")});
    }

    std::shared_ptr<IpHelper> m_inner;
};

} // namespace voltari
