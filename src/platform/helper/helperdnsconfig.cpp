#include "platform/helper/helperdnsconfig.h"

#include "platform/helper/helperclient.h"
#include "platform/helper/helperframe.h"

namespace voltari {
namespace {

DnsChange changeFrom(const helper::CallResult &call)
{
    if (!call.ok()) {
        if (call.error == u"gone")
            return DnsChange::failed(QStringLiteral("The network helper did not answer: ") +
                                     call.message);
        return DnsChange::failed(QStringLiteral("The network helper refused: ") + call.message);
    }
    const std::optional<bool> ok = helper::ReadBool(call.result->value(u"ok"));
    if (!ok)
        return DnsChange::failed(QStringLiteral("The network helper's answer could not be read"));
    if (*ok)
        return {};
    return DnsChange::failed(helper::ReadString(call.result->value(u"error")).value_or(QString()));
}

} // namespace

HelperDnsConfig::HelperDnsConfig(std::shared_ptr<helper::HelperClient> client)
    : m_client(std::move(client))
{
}

DnsChange HelperDnsConfig::useServers(const QString &adapter, std::span<const quint32> servers)
{
    QJsonArray list;
    for (const quint32 server : servers)
        list.append(qint64(server));
    return changeFrom(
        m_client->call(QStringLiteral("dns.use"),
                       {{QStringLiteral("adapter"), adapter}, {QStringLiteral("servers"), list}}));
}

DnsChange HelperDnsConfig::restore(const QString &adapter)
{
    return changeFrom(
        m_client->call(QStringLiteral("dns.restore"), {{QStringLiteral("adapter"), adapter}}));
}

std::vector<quint32> HelperDnsConfig::ownServers(const QString &adapter)
{
    const helper::CallResult call =
        m_client->call(QStringLiteral("dns.own"), {{QStringLiteral("adapter"), adapter}});
    std::vector<quint32> servers;
    if (!call.ok())
        return servers;
    for (const QJsonValue &value : call.result->value(u"servers").toArray()) {
        if (const std::optional<quint32> server = helper::ReadU32(value))
            servers.push_back(*server);
    }
    return servers;
}

bool HelperDnsConfig::changeInPlace()
{
    const helper::CallResult call = m_client->call(QStringLiteral("dns.inPlace"));
    return call.ok() && helper::ReadBool(call.result->value(u"inPlace")).value_or(false);
}

} // namespace voltari
