#pragma once

#include "platform/dnsconfig.h"

#include <QByteArray>
#include <QString>

namespace voltari {

// The resolver of a system without a DNS manager: /etc/resolv.conf, one setting for every
// adapter. The first change keeps the file as it was (its bytes, or the symbolic link it
// was) in the state folder; the file written then starts with a marker line, so a later
// start knows the change is still in place, and restore() puts the kept file back exactly.
// A file that someone else rewrote meanwhile is left alone and the kept one dropped.
class ResolvConfDns final : public DnsConfig {
public:
    struct Paths {
        QString resolvConf = QStringLiteral("/etc/resolv.conf");
        QString stateDir; // the client's machine state folder
    };

    explicit ResolvConfDns(Paths paths);

    DnsChange useServers(const QString &adapter, std::span<const quint32> servers) override;
    DnsChange restore(const QString &adapter) override;
    std::vector<quint32> ownServers(const QString &adapter) override;
    bool changeInPlace() override;

    // Where the file as it was is kept.
    QString keptPath() const;
    // Kept when there was no file at all: restoring removes the file again.
    QString keptAbsentPath() const;

private:
    struct Kept;
    bool readKept(Kept *kept) const;
    bool writtenByUs() const;
    DnsChange keepOriginal();
    void dropKept();

    Paths m_paths;
};

// The text written for the servers: the marker line, one "nameserver" line per server, then
// the search, domain, options and sortlist lines of the file as it was.
QByteArray ResolvConfFor(std::span<const quint32> servers, const QByteArray &original);
// The first line of every file the client writes.
QByteArray ResolvConfMarker();

} // namespace voltari
