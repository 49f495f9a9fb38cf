/*
 * Points one network link's DNS servers at the client's through systemd-resolved's D-Bus
 * interface, and puts them back. call() sends each blocking request to resolved's object on the
 * system bus or a given bus; linkServers() reads the Manager's DNS property and setLinkServers()
 * calls SetLinkDNS. Before the first change for an adapter, useServers() writes the link's current
 * IPv4 servers as dotted lines to a per-adapter file in the state folder. keptAdapters() finds
 * these files again by name, so restore(), ownServers() and changeInPlace() work from them across
 * restarts.
 */
#include "platform/linux/resolveddns.h"

#include "platform/linux/posixfiles.h"
#include "platform/linux/resolverfiles.h"
#include "platform/linux/resolvedtypes.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <arpa/inet.h>
#include <cstring>
#include <net/if.h>
#include <sys/stat.h>

namespace voltari {

void RegisterResolvedTypes()
{
    // A function-local static is initialised once even with concurrent callers, so the metatypes
    // are registered on the first call only.
    static const bool registered = [] {
        qDBusRegisterMetaType<ResolvedLinkAddress>();
        qDBusRegisterMetaType<QList<ResolvedLinkAddress>>();
        qDBusRegisterMetaType<ResolvedServer>();
        qDBusRegisterMetaType<QList<ResolvedServer>>();
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

constexpr char kService[] = "org.freedesktop.resolve1";
constexpr char kPath[] = "/org/freedesktop/resolve1";
constexpr char kManager[] = "org.freedesktop.resolve1.Manager";
constexpr int kCallTimeoutMs = 5000;
constexpr quint32 kResolverStub = 0x7F000035; // 127.0.0.53

QDBusConnection busFor(const QString &address)
{
    if (address.isEmpty())
        return QDBusConnection::systemBus();
    // A non-empty address opens a connection named after it; Qt hands back the existing one for a
    // name already connected, so repeated calls reuse it.
    return QDBusConnection::connectToBus(address, QStringLiteral("voltari-dns-") + address);
}

QDBusMessage call(const QString &busAddress, const char *interface, const char *method,
                  const QList<QVariant> &arguments)
{
    RegisterResolvedTypes();
    QDBusMessage message = QDBusMessage::createMethodCall(
        QLatin1String(kService), QLatin1String(kPath), QLatin1String(interface),
        QLatin1String(method));
    message.setArguments(arguments);
    // Blocks for at most five seconds; a call that times out or fails comes back as an error
    // message, which outcome() turns into a failed DnsChange.
    return busFor(busAddress).call(message, QDBus::Block, kCallTimeoutMs);
}

DnsChange outcome(const QDBusMessage &reply)
{
    if (reply.type() == QDBusMessage::ErrorMessage)
        return DnsChange::failed(reply.errorMessage());
    return {};
}

// The link's IPv4 servers as resolved holds them now; empty on failure.
std::optional<std::vector<quint32>> linkServers(const QString &busAddress, int ifindex)
{
    const QDBusMessage reply =
        call(busAddress, "org.freedesktop.DBus.Properties", "Get",
             {QLatin1String(kManager), QStringLiteral("DNS")});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    // The property arrives wrapped in a D-Bus variant holding an a(iiay) array, demarshalled into
    // ResolvedServer records by the operators in resolvedtypes.h.
    const QVariant value = reply.arguments().first().value<QDBusVariant>().variant();
    QList<ResolvedServer> all;
    value.value<QDBusArgument>() >> all;
    std::vector<quint32> servers;
    for (const ResolvedServer &server : all) {
        // Entries of other links, the global ones (ifindex 0) and IPv6 ones are skipped; an IPv4
        // address must be exactly four bytes.
        if (server.ifindex == ifindex && server.family == AF_INET && server.address.size() == 4) {
            quint32 networkOrder = 0;
            std::memcpy(&networkOrder, server.address.constData(), 4);
            servers.push_back(ntohl(networkOrder));
        }
    }
    // A link with no IPv4 servers yields an empty list, which differs from nullopt, returned when
    // resolved gave no usable reply.
    return servers;
}

DnsChange setLinkServers(const QString &busAddress, int ifindex, std::span<const quint32> servers)
{
    QList<ResolvedLinkAddress> addresses;
    for (const quint32 server : servers) {
        const quint32 networkOrder = htonl(server);
        // Each server goes over as family AF_INET with its four bytes in network order.
        addresses.append({AF_INET, QByteArray(reinterpret_cast<const char *>(&networkOrder), 4)});
    }
    return outcome(call(busAddress, kManager, "SetLinkDNS",
                        {qint32(ifindex), QVariant::fromValue(addresses)}));
}

QByteArray serversText(const std::vector<quint32> &servers)
{
    QByteArray text;
    for (const quint32 server : servers) {
        const in_addr address{htonl(server)};
        char dotted[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &address, dotted, sizeof dotted);
        text += QByteArray(dotted) + '\n';
    }
    return text;
}

// Reverses serversText(); blank or unparsable lines are skipped, so an empty file yields no
// servers.
std::vector<quint32> serversFromText(const QByteArray &text)
{
    std::vector<quint32> servers;
    for (const QByteArray &line : text.split('\n')) {
        in_addr address{};
        if (!line.isEmpty() && ::inet_pton(AF_INET, line.constData(), &address) == 1)
            servers.push_back(ntohl(address.s_addr));
    }
    return servers;
}

// Kept files are named resolved-<adapter>.original; keptAdapters() strips these two affixes to get
// the adapter back.
constexpr char kKeptPrefix[] = "resolved-";
constexpr char kKeptSuffix[] = ".original";

} // namespace

ResolvedDns::ResolvedDns(QString stateDir, QString busAddress)
    : m_stateDir(std::move(stateDir)), m_busAddress(std::move(busAddress))
{
}

QString ResolvedDns::keptPath(const QString &adapter) const
{
    return m_stateDir + u'/' + QLatin1String(kKeptPrefix) + adapter + QLatin1String(kKeptSuffix);
}

DnsChange ResolvedDns::useServers(const QString &adapter, std::span<const quint32> servers)
{
    if (servers.empty())
        return DnsChange::failed(QStringLiteral("no DNS server given"));
    const int ifindex = int(::if_nametoindex(QFile::encodeName(adapter).constData()));
    if (ifindex == 0)
        return DnsChange::failed(QStringLiteral("no adapter ") + adapter);
    const QString kept = keptPath(adapter);
    // Keeping only when no file exists means a second change never overwrites the link's real
    // servers with the client's own.
    const bool keptBefore = QFileInfo::exists(kept);
    if (!keptBefore) {
        // Stores the link's servers as resolved holds them now; no answer from resolved stops the
        // change before anything is altered.
        const auto own = linkServers(m_busAddress, ifindex);
        if (!own)
            return DnsChange::failed(QStringLiteral("systemd-resolved does not answer"));
        if (!ensureDir(m_stateDir, 0755))
            return DnsChange::failed(QStringLiteral("cannot create ") + m_stateDir);
        if (const int error = replaceFile(kept, serversText(*own), 0644))
            return DnsChange::failed(QString::fromLocal8Bit(std::strerror(error)));
    }
    const DnsChange change = setLinkServers(m_busAddress, ifindex, servers);
    // A failed change removes only a file made in this call; one from an earlier change is still
    // needed to restore.
    if (!change.ok && !keptBefore)
        removeFileSynced(kept);
    return change;
}

QStringList ResolvedDns::keptAdapters() const
{
    const QString pattern = QLatin1String(kKeptPrefix) + u'*' + QLatin1String(kKeptSuffix);
    QStringList adapters;
    for (const QString &name : QDir(m_stateDir).entryList({pattern}, QDir::Files))
        adapters.append(name.mid(qsizetype(std::strlen(kKeptPrefix)))
                            .chopped(qsizetype(std::strlen(kKeptSuffix))));
    return adapters;
}

DnsChange ResolvedDns::restore(const QString &adapter)
{
    DnsChange result;
    // An empty adapter restores every live kept link and a named one only that link; kept files of
    // vanished links are handled either way.
    for (const QString &name : keptAdapters()) {
        const int ifindex = int(::if_nametoindex(QFile::encodeName(name).constData()));
        // Links that are gone (a VPN link after its dial) took the change with them.
        if (ifindex != 0 && !adapter.isEmpty() && name != adapter)
            continue;
        const QString kept = keptPath(name);
        QByteArray text;
        if (readWholeFile(kept, 64 * 1024, &text) != FileReadResult::Read)
            continue;
        DnsChange change;
        // For a vanished link change stays default, which counts as success, so its kept file is
        // simply removed.
        if (ifindex != 0) {
            const std::vector<quint32> own = serversFromText(text);
            // A link that had no servers of its own goes back to whoever manages it.
            change = own.empty()
                         ? outcome(call(m_busAddress, kManager, "RevertLink", {qint32(ifindex)}))
                         : setLinkServers(m_busAddress, ifindex, own);
        }
        if (change.ok)
            removeFileSynced(kept);
        else
            result = change;
    }
    return result;
}

std::vector<quint32> ResolvedDns::ownServers(const QString &adapter)
{
    QByteArray text;
    // The kept file wins, since after a change the link's live servers are the client's own.
    if (readWholeFile(keptPath(adapter), 64 * 1024, &text) == FileReadResult::Read)
        return serversFromText(text);
    const int ifindex = int(::if_nametoindex(QFile::encodeName(adapter).constData()));
    if (ifindex == 0)
        return {};
    // Without a kept file the live servers are asked for; no reply gives an empty list.
    return linkServers(m_busAddress, ifindex).value_or(std::vector<quint32>{});
}

bool ResolvedDns::changeInPlace()
{
    for (const QString &name : keptAdapters()) {
        // Counts only kept adapters whose interface still exists; files of vanished links do not
        // mean a change is active.
        if (::if_nametoindex(QFile::encodeName(name).constData()) != 0)
            return true;
    }
    return false;
}

bool ResolvConfLeadsToResolved(const QString &linkTarget, const QString &text)
{
    // Either test suffices: a link target inside a systemd/resolve/ folder, or text whose only
    // IPv4 nameserver is the stub; a second server, even the stub twice, fails the test.
    if (linkTarget.contains(QStringLiteral("systemd/resolve/")))
        return true;
    const std::vector<quint32> servers = ResolvConfNameservers(text);
    return servers.size() == 1 && servers.front() == kResolverStub;
}

bool ResolvedManagesResolver(const QString &resolvConf, const QString &busAddress)
{
    const QString target = QFileInfo(resolvConf).isSymLink() ? QFile::symLinkTarget(resolvConf)
                                                             : QString();
    if (!ResolvConfLeadsToResolved(target, ReadSmallTextFile(resolvConf)))
        return false;
    struct stat own {};
    struct stat first {};
    // The same inode and device for both namespace links means the client shares PID 1's network
    // namespace; a failed stat() counts as different.
    if (::stat("/proc/self/ns/net", &own) != 0 || ::stat("/proc/1/ns/net", &first) != 0 ||
        own.st_ino != first.st_ino || own.st_dev != first.st_dev)
        return false;
    const QDBusConnection bus = busFor(busAddress);
    // value() of an error reply is false, so a bus error counts as resolved not being there.
    return bus.isConnected() && bus.interface() &&
           bus.interface()->isServiceRegistered(QLatin1String(kService)).value();
}

} // namespace voltari
