/*
 * Routes the four DNS ops to one shared DnsConfig. dns.inPlace needs no arguments; every other op
 * reads an adapter name first, which must pass AdapterNameProblem unless it is empty for restore
 * or own. Only dns.use reads a server list, checked by DnsServersProblem before DnsConfig applies
 * it. When the last client leaves, every adapter is restored.
 */
#include "helper/dnsops.h"

#include "helper/dnsrules.h"
#include "platform/dnsconfig.h"
#include "platform/helper/helperframe.h"

#include <vector>

namespace voltari::helper {
namespace {

const QString kUse = QStringLiteral("dns.use");
const QString kRestore = QStringLiteral("dns.restore");
const QString kOwn = QStringLiteral("dns.own");
const QString kInPlace = QStringLiteral("dns.inPlace");

// Both outcome fields pass straight through: a change that failed still comes back as done, with
// ok false, not as a refusal.
OpReply changed(const DnsChange &change)
{
    return OpReply::done(
        {{QStringLiteral("ok"), change.ok}, {QStringLiteral("error"), change.error}});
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
        return OpReply::done({{QStringLiteral("servers"), U32Row(m_dns.ownServers(*adapter))}});
    }

    // Past the own branch only dns.use is left among this family's ops, so only it needs servers.
    const std::optional<std::vector<quint32>> servers = ReadU32List(args.value(u"servers"));
    if (!servers)
        return OpReply::malformed(QStringLiteral("servers must be an array of addresses"));
    const QString problem = DnsServersProblem(*servers);
    if (!problem.isEmpty())
        return OpReply::invalid(problem);
    return changed(m_dns.useServers(*adapter, *servers));
}

void DnsOps::lastPeerGone()
{
    // An empty name is the every-adapter form that restore accepts.
    m_dns.restore(QString());
}

} // namespace voltari::helper
