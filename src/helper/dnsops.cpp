#include "helper/dnsops.h"

#include "helper/dnsrules.h"
#include "platform/dnsconfig.h"
#include "platform/helper/helperframe.h"

#include <QJsonArray>

#include <vector>

namespace voltari::helper {
namespace {

const QString kUse = QStringLiteral("dns.use");
const QString kRestore = QStringLiteral("dns.restore");
const QString kOwn = QStringLiteral("dns.own");
const QString kInPlace = QStringLiteral("dns.inPlace");

OpReply changed(const DnsChange &change)
{
    return OpReply::done(
        {{QStringLiteral("ok"), change.ok}, {QStringLiteral("error"), change.error}});
}

std::optional<std::vector<quint32>> readServers(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    std::vector<quint32> servers;
    for (const QJsonValue &item : value.toArray()) {
        const std::optional<quint32> server = ReadU32(item);
        if (!server)
            return std::nullopt;
        servers.push_back(*server);
    }
    return servers;
}

} // namespace

DnsOps::DnsOps(DnsConfig &dns) : m_dns(dns)
{
}

QStringList DnsOps::ops() const
{
    return {kUse, kRestore, kOwn, kInPlace};
}

OpReply DnsOps::handle(const Peer &, const QString &op, const QJsonObject &args)
{
    if (op == kInPlace)
        return OpReply::done({{QStringLiteral("inPlace"), m_dns.changeInPlace()}});

    const std::optional<QString> adapter = ReadString(args.value(u"adapter"));
    if (!adapter)
        return OpReply::malformed(QStringLiteral("adapter must be a text"));
    // Only restoring and reading may name no adapter: restoring then means every one.
    if (!(adapter->isEmpty() && op != kUse)) {
        const QString problem = AdapterNameProblem(*adapter);
        if (!problem.isEmpty())
            return OpReply::invalid(problem);
    }
    if (op == kRestore)
        return changed(m_dns.restore(*adapter));
    if (op == kOwn) {
        QJsonArray servers;
        for (const quint32 server : m_dns.ownServers(*adapter))
            servers.append(qint64(server));
        return OpReply::done({{QStringLiteral("servers"), servers}});
    }

    const std::optional<std::vector<quint32>> servers = readServers(args.value(u"servers"));
    if (!servers)
        return OpReply::malformed(QStringLiteral("servers must be an array of addresses"));
    const QString problem = DnsServersProblem(*servers);
    if (!problem.isEmpty())
        return OpReply::invalid(problem);
    return changed(m_dns.useServers(*adapter, *servers));
}

void DnsOps::lastPeerGone()
{
    m_dns.restore(QString());
}

} // namespace voltari::helper
