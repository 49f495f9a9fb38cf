#include "platform/helper/helperiphelper.h"

#include "platform/helper/helperclient.h"
#include "platform/helper/helperframe.h"
#include "platform/helper/routerules.h"
#include "platform/helper/routewire.h"

#include <cerrno>
#include <cstring>

namespace voltari {
namespace {

// The outcome of a batch the daemon did not carry out as asked, for each of its routes.
std::vector<RouteChange> sameFor(std::size_t count, int error, const QString &message)
{
    return std::vector<RouteChange>(count, RouteChange{error, message});
}

// What the call's failure means for the routes of the request. A refusal changed nothing;
// without a reply the daemon may have made the change or not.
std::vector<RouteChange> failureFor(std::size_t count, const helper::CallResult &call,
                                    bool mayHaveBeenSent)
{
    if (call.unanswered()) {
        if (!mayHaveBeenSent)
            return sameFor(count, ECONNREFUSED,
                           QStringLiteral("The network helper is not running"));
        return sameFor(count, ETIMEDOUT,
                       QStringLiteral("The network helper did not answer: ") + call.message);
    }
    const int error = call.error == QLatin1String(helper::refusal::Malformed) ? EINVAL : EPERM;
    return sameFor(count, error, QStringLiteral("The network helper refused: ") + call.message);
}

// Sends the allowed rows of a batch in requests of at most kMaxRouteBatch routes; the others
// are answered here with the rule's verdict, so they do not sink the rest.
template <typename Route, typename Check, typename Rows>
std::vector<RouteChange> change(helper::HelperClient &client, const QString &op, const char *field,
                                std::span<const Route> batch, Check check, Rows rows)
{
    std::vector<RouteChange> results(batch.size());
    std::vector<std::size_t> sendable;
    std::vector<Route> allowed;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const helper::RouteVerdict verdict = check(batch[i]);
        if (verdict.allowed()) {
            sendable.push_back(i);
            allowed.push_back(batch[i]);
        } else {
            results[i] = {verdict.error, verdict.why};
        }
    }
    for (std::size_t start = 0; start < allowed.size(); start += helper::kMaxRouteBatch) {
        const std::size_t count = std::min(helper::kMaxRouteBatch, allowed.size() - start);
        const std::span<const Route> part = std::span<const Route>(allowed).subspan(start, count);
        // A daemon that cannot be reached has not seen the request.
        const bool sent = client.connected() || client.open();
        helper::CallResult call =
            sent ? client.call(op, QJsonObject{{QLatin1String(field), rows(part)}})
                 : helper::CallResult::noReply(QString());
        std::optional<std::vector<RouteChange>> answers;
        if (call.ok())
            answers = helper::ReadRouteChangeRows(call.result->value(u"results"));
        if (call.ok() && (!answers || answers->size() != count)) {
            // Carried out, but the answer cannot be read: each route may or may not be made.
            answers = sameFor(count, ETIMEDOUT,
                              QStringLiteral("The network helper's answer could not be read"));
        } else if (!call.ok()) {
            answers = failureFor(count, call, sent);
        }
        for (std::size_t k = 0; k < count; ++k)
            results[sendable[start + k]] = (*answers)[k];
    }
    return results;
}

} // namespace

HelperIpHelper::HelperIpHelper(std::shared_ptr<helper::HelperClient> client,
                               std::shared_ptr<IpHelper> reads)
    : m_client(std::move(client)), m_reads(std::move(reads))
{
}

IpTable<IpRoute> HelperIpHelper::routes()
{
    return m_reads->routes();
}

IpTable<IpNeighbour> HelperIpHelper::neighbours()
{
    return m_reads->neighbours();
}

IpTable<IpAdapter> HelperIpHelper::adapters()
{
    return m_reads->adapters();
}

std::vector<RouteChange> HelperIpHelper::createRoutes(std::span<const RouteSpec> batch)
{
    return change(
        *m_client, QStringLiteral("route.create"), "routes", batch,
        [](const RouteSpec &route) { return helper::CheckRouteToCreate(route); },
        [](std::span<const RouteSpec> part) { return helper::RouteSpecRows(part); });
}

std::vector<RouteChange> HelperIpHelper::deleteRoutes(std::span<const IpRoute> batch)
{
    // The daemon checks against the table it reads itself; here only the row's own shape.
    return change(
        *m_client, QStringLiteral("route.delete"), "rows", batch,
        [](const IpRoute &row) { return helper::CheckRouteToDelete(row, {}); },
        [](std::span<const IpRoute> part) { return helper::IpRouteRows(part); });
}

} // namespace voltari
