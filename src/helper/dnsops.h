#pragma once

// dns.use, dns.restore, dns.own and dns.inPlace. When no client is left, the system's own
// setting goes back.

#include "helper/helperops.h"

namespace voltari {
class DnsConfig;
}

namespace voltari::helper {

class DnsOps : public HelperOps {
public:
    explicit DnsOps(DnsConfig &dns);

    QStringList ops() const override;
    OpReply handle(const Peer &peer, const QString &op, const QJsonObject &args) override;
    void lastPeerGone() override;

private:
    DnsConfig &m_dns;
};

} // namespace voltari::helper
