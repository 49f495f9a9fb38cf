/*
 * Turns each dial-up call into a named request on the shared helper connection and maps the reply
 * to the dialler's error numbers. Callers get local handles from the link table in m_links rather
 * than the daemon's own. Each local handle is tied to the connection generation it was answered
 * on, so a reconnect can tell old links apart. Progress events and the end of the connection reach
 * that table through a sink added in the constructor and removed last in the destructor. Entries
 * written here are remembered so the destructor can delete them after hanging up the links.
 */
#include "platform/helper/helperdialup.h"

#include "platform/helper/dialcodec.h"
#include "platform/helper/dialrules.h"
#include "platform/helper/helperclient.h"
#include "platform/helper/helperframe.h"
#include "platform/helper/proxydiallinks.h"

#include <utility>

namespace voltari {
namespace {

using helper::CallResult;

const QString kName = QStringLiteral("name");
const QString kHandle = QStringLiteral("handle");
const QString kError = QStringLiteral("error");

// The error number of an answer; a refusal gives the dialler's error for the same request.
int errorOf(const CallResult &result, int refused)
{
    // With no reply at all, the result is CannotLoad, as when the dial-up facility is missing.
    if (result.unanswered())
        return dialerror::CannotLoad;
    // A refusal carries a protocol code, not a dialler number, so the caller supplies the number
    // to use.
    if (!result.ok())
        return refused;
    const auto error = helper::ReadU32(result.result->value(kError));
    // A readable zero means success, so {"error":0} gives 0; a missing or unreadable field gives
    // PortNotAvailable.
    return error ? int(*error) : dialerror::PortNotAvailable;
}

int orDefault(int error, int fallback)
{
    // A passing local check yields 0, which is replaced here: orDefault(0, PortNotAvailable) is
    // PortNotAvailable.
    return error != 0 ? error : fallback;
}

} // namespace

HelperDialUp::HelperDialUp(std::shared_ptr<helper::HelperClient> client)
    : m_client(std::move(client)), m_links(std::make_shared<helper::ProxyDialLinks>())
{
    // The client owns the sink and outlives its calls.
    helper::HelperClient *events = m_client.get();
    // The sink keeps its own reference to the link table, so the table lives as long as the sink
    // can run.
    m_sinkToken = m_client->addEventSink([events, links = m_links](const QJsonObject &event) {
        // An empty event marks the end of the connection; the table gets the current generation
        // and whether a connection is up again.
        if (event.isEmpty()) {
            links->connectionEnded(events->generation(), events->connected());
            return;
        }
        if (const auto progress = helper::DialProgressFromJson(event))
            links->onProgress(events->generation(), *progress);
    });
}

HelperDialUp::~HelperDialUp()
{
    // Each link gets at most kShutdownWaitMs to hang up before any entry is deleted.
    for (const quintptr handle : m_links->handles())
        hangUp(handle, kShutdownWaitMs);
    // The set is swapped out under the lock and walked unlocked, because deleteEntry takes the
    // same non-recursive mutex.
    std::set<QString> written;
    {
        std::lock_guard lock(m_writtenMutex);
        written.swap(m_written);
    }
    for (const QString &name : written)
        deleteEntry(name);
    // The sink goes last, so events arriving during the hang-ups above are still handled.
    m_client->removeEventSink(m_sinkToken);
}

int HelperDialUp::writeEntry(const DialEntry &entry)
{
    const CallResult result = m_client->call(
        QStringLiteral("entry.write"),
        {{QStringLiteral("entry"), helper::DialEntryToJson(entry, helper::WithPassword::Yes)}});
    // A refusal gives the local validation error for the same entry, or PortNotAvailable when the
    // entry passes the local checks.
    const int error = errorOf(
        result, orDefault(helper::CheckDialEntry(entry).error, dialerror::PortNotAvailable));
    // Only entries the daemon accepted are remembered for deletion.
    if (error == 0) {
        std::lock_guard lock(m_writtenMutex);
        m_written.insert(entry.name);
    }
    return error;
}

std::optional<DialEntry> HelperDialUp::readEntry(const QString &name)
{
    const CallResult result = m_client->call(QStringLiteral("entry.read"), {{kName, name}});
    // A refusal and a missing answer both read as no entry.
    if (!result.ok())
        return std::nullopt;
    return helper::DialEntryFromJson(result.result->value(QStringLiteral("entry")));
}

bool HelperDialUp::entryExists(const QString &name)
{
    const CallResult result = m_client->call(QStringLiteral("entry.exists"), {{kName, name}});
    return result.ok() &&
           helper::ReadBool(result.result->value(QStringLiteral("exists"))).value_or(false);
}

int HelperDialUp::deleteEntry(const QString &name)
{
    {
        // The name is forgotten before the request, so it is not deleted again at shutdown even if
        // this request fails.
        std::lock_guard lock(m_writtenMutex);
        m_written.erase(name);
    }
    const CallResult result = m_client->call(QStringLiteral("entry.delete"), {{kName, name}});
    return errorOf(result, dialerror::CannotFindEntry);
}

int HelperDialUp::dial(const QString &entryName, ProgressSink progress, quintptr &handle)
{
    // Called before the request, so progress that arrives before the answer can be held until the
    // handle is known.
    m_links->dialStarting();
    const CallResult result = m_client->call(QStringLiteral("dial"), {{kName, entryName}});
    // Read after the call, because call() may reopen the connection and bump the generation that
    // the daemon handle belongs to.
    const quint64 generation = m_client->generation();
    const int error = errorOf(
        result, orDefault(helper::CheckEntryName(entryName).error, dialerror::PortNotAvailable));
    const auto daemonHandle =
        result.ok() ? helper::ReadU64(result.result->value(kHandle)) : std::nullopt;
    // A success without a readable handle, or with handle 0, is also a failure.
    if (error != 0 || !daemonHandle || *daemonHandle == 0) {
        m_links->dialFailed();
        return orDefault(error, dialerror::PortNotAvailable);
    }
    handle = m_links->dialAnswered(generation, *daemonHandle, std::move(progress));
    // Reports that came before the answer go out now, once the caller could know the handle.
    m_links->release(handle);
    return 0;
}

LinkStatus HelperDialUp::status(quintptr handle)
{
    const quint64 generation = m_client->generation();
    const auto found = m_links->find(handle, generation);
    // An unknown handle is Disconnected with error 0.
    if (found.kind == helper::ProxyDialLinks::Found::Unknown)
        return {dialstate::Disconnected, 0};
    if (found.kind == helper::ProxyDialLinks::Found::Live) {
        const CallResult result = m_client->call(QStringLiteral("link.status"),
                                                 {{kHandle, helper::U64Value(found.daemonHandle)}});
        if (result.ok()) {
            const auto status = helper::LinkStatusFromJson(*result.result);
            if (status) {
                // A link the daemon reports down is marked ended locally.
                if (status->state == dialstate::Disconnected)
                    m_links->noteEnded(handle);
                return *status;
            }
            return {};
        }
        // A refusal gives the default status; only a missing answer drops the generation's links.
        if (!result.unanswered())
            return {};
        // The daemon did not answer: its links are gone with it.
        m_links->dropGeneration(generation);
    }
    // Reached for links already ended or dropped, and after dropping them.
    return {dialstate::Disconnected, dialerror::Disconnected};
}

std::optional<QJsonObject> HelperDialUp::askLink(quintptr handle, const QString &op)
{
    const auto found = m_links->find(handle, m_client->generation());
    if (found.kind != helper::ProxyDialLinks::Found::Live)
        return std::nullopt;
    // Both a refusal and a missing answer give nothing, since result is empty then.
    return m_client->call(op, {{kHandle, helper::U64Value(found.daemonHandle)}}).result;
}

std::optional<LinkAddresses> HelperDialUp::addresses(quintptr handle)
{
    const auto result = askLink(handle, QStringLiteral("link.addresses"));
    if (!result)
        return std::nullopt;
    return helper::LinkAddressesFromJson(result->value(QStringLiteral("addresses")));
}

std::optional<LinkCounters> HelperDialUp::counters(quintptr handle)
{
    const auto result = askLink(handle, QStringLiteral("link.counters"));
    if (!result)
        return std::nullopt;
    return helper::LinkCountersFromJson(result->value(QStringLiteral("counters")));
}

void HelperDialUp::resetCounters(quintptr handle)
{
    // The answer is discarded, so a failure goes unreported.
    askLink(handle, QStringLiteral("link.resetCounters"));
}

int HelperDialUp::hangUp(quintptr handle, int waitMs)
{
    const auto found = m_links->find(handle, m_client->generation());
    if (found.kind == helper::ProxyDialLinks::Found::Unknown)
        return dialerror::InvalidHandle;
    int error = 0;
    if (found.kind == helper::ProxyDialLinks::Found::Live) {
        // The answer's time-out adds kAnswerMarginMs to the clamped wait, so the daemon's own wait
        // ends first; a clamped 3000 ms wait gets 8000 ms.
        const int wait = helper::ClampHangUpWait(waitMs);
        const CallResult result = m_client->call(
            QStringLiteral("link.hangUp"),
            {{kHandle, helper::U64Value(found.daemonHandle)}, {QStringLiteral("waitMs"), wait}},
            wait + kAnswerMarginMs);
        // A daemon that went away took the link with it: hung up all the same.
        error = result.unanswered() ? 0 : errorOf(result, dialerror::InvalidHandle);
    }
    // The local handle is removed whether the link was live or ended and whatever the daemon
    // answered.
    m_links->remove(handle);
    return error;
}

std::optional<ActiveConnection> HelperDialUp::firstActive()
{
    const CallResult result = m_client->call(QStringLiteral("dial.firstActive"));
    // Read after the call for the same reason as in dial().
    const quint64 generation = m_client->generation();
    if (!result.ok())
        return std::nullopt;
    const auto active =
        helper::ActiveConnectionFromJson(result.result->value(QStringLiteral("active")));
    if (!active)
        return std::nullopt;
    // When the table has no local handle for the daemon's link, nothing is returned.
    const auto handle = m_links->handleFor(generation, active->handle);
    if (!handle)
        return std::nullopt;
    return ActiveConnection{active->entryName, *handle};
}

int HelperDialUp::readiness()
{
    const CallResult result = m_client->call(QStringLiteral("dial.readiness"));
    // A refusal also gives CannotLoad; an answer gives its error field, or PortNotAvailable when
    // that is unreadable.
    return errorOf(result, dialerror::CannotLoad);
}

} // namespace voltari
