#pragma once

// route.create and route.delete. Every route is journaled before the kernel is asked, and
// the routes a client made and did not delete itself go when it disconnects.

#include "helper/helperops.h"
#include "platform/iphelper.h"

#include <map>
#include <vector>

namespace voltari {
class RegistryStore;
}

namespace voltari::helper {

class RouteOps : public HelperOps {
public:
    RouteOps(IpHelper &ip, RegistryStore &journal);

    QStringList ops() const override;
    OpReply handle(const Peer &peer, const QString &op, const QJsonObject &args) override;
    void peerGone(const Peer &peer) override;

    // The routes a client made (or may have made) and has not deleted since.
    std::vector<RouteSpec> routesOf(quint64 peerId) const;

private:
    OpReply create(const Peer &peer, const QJsonObject &args);
    OpReply remove(const QJsonObject &args);
    // The rows are gone from the table: no client holds them any more.
    void untrack(std::span<const IpRoute> gone);

    IpHelper &m_ip;
    RegistryStore &m_journal;
    std::map<quint64, std::vector<RouteSpec>> m_made;
};

} // namespace voltari::helper
