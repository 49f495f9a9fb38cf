#pragma once

// The DNS setting through voltari-helper, which keeps the original and puts it back when
// its last client is gone.

#include "platform/dnsconfig.h"

#include <memory>

namespace voltari {

namespace helper {
class HelperClient;
}

class HelperDnsConfig : public DnsConfig {
public:
    explicit HelperDnsConfig(std::shared_ptr<helper::HelperClient> client);

    DnsChange useServers(const QString &adapter, std::span<const quint32> servers) override;
    DnsChange restore(const QString &adapter) override;
    // Nothing when the helper does not answer.
    std::vector<quint32> ownServers(const QString &adapter) override;
    // False when the helper does not answer.
    bool changeInPlace() override;

private:
    std::shared_ptr<helper::HelperClient> m_client;
};

} // namespace voltari
