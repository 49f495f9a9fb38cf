#pragma once

// Reads what the system uses but changes nothing: the client on a machine where it must
// leave the resolver alone (the demo without private namespaces).

#include "platform/dnsconfig.h"

#include <memory>
#include <utility>

namespace voltari {

class ReadOnlyDnsConfig : public DnsConfig {
public:
    explicit ReadOnlyDnsConfig(std::shared_ptr<DnsConfig> inner) : m_inner(std::move(inner)) {}

    DnsChange useServers(const QString &, std::span<const quint32>) override { return refused(); }
    DnsChange restore(const QString &) override { return refused(); }
    std::vector<quint32> ownServers(const QString &adapter) override
    {
        return m_inner->ownServers(adapter);
    }
    bool changeInPlace() override { return m_inner->changeInPlace(); }

private:
    static DnsChange refused() { return DnsChange::failed(QStringLiteral("DNS changes are off")); }

    std::shared_ptr<DnsConfig> m_inner;
};

} // namespace voltari
