#pragma once

#include "platform/dnsconfig.h"

#include <QString>
#include <QStringList>

namespace voltari {

// The resolver of a system that systemd-resolved manages: the servers of one link, over
// D-Bus. The link's own servers are kept once per adapter in the state folder before the
// first change, so restore() puts them back (or hands the link back to its manager when it
// had none), also after a crash. A link that is gone took the change with it.
class ResolvedDns final : public DnsConfig {
public:
    // busAddress: empty for the system bus.
    ResolvedDns(QString stateDir, QString busAddress = {});

    DnsChange useServers(const QString &adapter, std::span<const quint32> servers) override;
    DnsChange restore(const QString &adapter) override;
    std::vector<quint32> ownServers(const QString &adapter) override;
    bool changeInPlace() override;

    // Where the adapter's own servers are kept.
    QString keptPath(const QString &adapter) const;

private:
    // Adapters with a kept setting.
    QStringList keptAdapters() const;

    QString m_stateDir;
    QString m_busAddress;
};

// Whether resolved manages the resolver: /etc/resolv.conf leads to its stub (a link into
// resolved's folder, or a file naming only 127.0.0.53), the client runs in the network
// namespace resolved serves (link numbers would name other links elsewhere), and resolved
// answers on the bus.
bool ResolvedManagesResolver(const QString &resolvConf, const QString &busAddress = {});

// The first two tests of ResolvedManagesResolver, on what was read.
bool ResolvConfLeadsToResolved(const QString &linkTarget, const QString &text);

} // namespace voltari
