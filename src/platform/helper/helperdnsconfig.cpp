/*
 * Sends each DNS change as a request on the helper connection and turns the reply into a
 * DnsChange. changeFrom tells apart no answer, a refusal, an unreadable answer and a failure the
 * helper reports with its own text. The queries give empty or false on any failure.
 */
#include "platform/helper/helperdnsconfig.h"

#include "platform/helper/helperclient.h"
#include "platform/helper/helperframe.h"

namespace voltari {
namespace {

DnsChange changeFrom(const helper::CallResult &call)
{
    if (!call.ok()) {
        if (call.unanswered())
            return DnsChange::failed(QStringLiteral("The network helper did not answer: ") +
                                     call.message);
        return DnsChange::failed(QStringLiteral("The network helper refused: ") + call.message);
    }
    // The reply's own ok field decides the outcome; a missing or non-boolean one counts as
    // unreadable.
    const std::optional<bool> ok = helper::ReadBool(call.result->value(u"ok"));
    if (!ok)
        return DnsChange::failed(QStringLiteral("The network helper's answer could not be read"));
    // A default DnsChange is the success result.
    if (*ok)
        return {};
    // A failure without a string error gives an empty message.
    return DnsChange::failed(helper::ReadString(call.result->value(u"error")).value_or(QString()));
}

} // namespace

HelperDnsConfig::HelperDnsConfig(std::shared_ptr<helper::HelperClient> client)
    : m_client(std::move(client))
{
}

DnsChange HelperDnsConfig::useServers(const QString &adapter, std::span<const quint32> servers)
{
    // The servers travel as a JSON array of whole u32 numbers.
    return changeFrom(m_client->call(
        QStringLiteral("dns.use"),
        {{QStringLiteral("adapter"), adapter}, {QStringLiteral("servers"), helper::U32Row(servers)}}));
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
    if (!call.ok())
        return {};
    // An answer that cannot be read names no servers.
    return helper::ReadU32List(call.result->value(u"servers")).value_or(std::vector<quint32>{});
}

bool HelperDnsConfig::changeInPlace()
{
    const helper::CallResult call = m_client->call(QStringLiteral("dns.inPlace"));
    // A missing or non-boolean field counts as false.
    return call.ok() && helper::ReadBool(call.result->value(u"inPlace")).value_or(false);
}

} // namespace voltari
