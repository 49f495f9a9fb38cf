#pragma once

// Making the system resolve names through the DNS servers the client wrote for an adapter,
// and putting the system's own setting back. Adapters are named as in the adapter list;
// addresses are IPv4 numbers in host order.

#include <QString>
#include <QtGlobal>

#include <span>
#include <vector>

namespace voltari {

struct DnsChange {
    bool ok = true;
    QString error; // the system's message when it failed

    static DnsChange failed(QString message) { return {false, std::move(message)}; }
};

class DnsConfig {
public:
    virtual ~DnsConfig() = default;

    // Makes the adapter's queries go to these servers (at least one). The system's own
    // setting is kept first, once, so that restore() can put it back even after a crash.
    virtual DnsChange useServers(const QString &adapter, std::span<const quint32> servers) = 0;
    // Puts back the setting kept by the first useServers(); nothing to do when none is kept.
    // An empty adapter name puts back every kept setting (the adapter may be gone).
    virtual DnsChange restore(const QString &adapter) = 0;
    // The servers the system gives the adapter by itself (DHCP or its own configuration):
    // the kept setting while a change of the client's is in place.
    virtual std::vector<quint32> ownServers(const QString &adapter) = 0;
    // A change of the client's is still in place, with the kept setting to restore: after
    // any earlier run, also one that crashed or was killed.
    virtual bool changeInPlace() = 0;
};

} // namespace voltari
