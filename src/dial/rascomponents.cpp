/*
 * Wraps the dial-up service seam in three objects. RasEntry writes and reads phonebook entries.
 * RasConnection dials, polls and hangs up, keeping the last state number and text in a Progress
 * block it shares with the dial's callback. RasStatistics reads and resets one bound handle's byte
 * counters. Each call that needs the service handles its absence first, mostly by returning
 * dialerror::CannotLoad.
 */
#include "dial/rascomponents.h"

#include "platform/dialtexts.h"

#include <utility>

namespace voltari {

// Connected, Disconnected and NoStatus are tested before the range, so they keep their own kind
// whatever their numbers. 601 and 1001 are Progress; 602 and 1000 are Error.
DialStateKind ClassifyDialState(quint16 state)
{
    if (state == dialstate::Connected)
        return DialStateKind::Connected;
    if (state == dialstate::Disconnected)
        return DialStateKind::Disconnected;
    if (state == dialstate::NoStatus)
        return DialStateKind::NoStatus;
    if (state > 601 && state <= 1000)
        return DialStateKind::Error;
    return DialStateKind::Progress;
}

// --- RasEntry ---

RasEntry::RasEntry(std::shared_ptr<DialUpService> service) : m_service(std::move(service))
{
    PPPDefault();
}

// Requires no encryption, allows all four authentication methods, and turns on header compression
// and the remote default gateway; other fields keep DialEntry's defaults. It replaces props
// wholesale, so earlier changes are lost.
void RasEntry::PPPDefault()
{
    DialEntry defaults;
    defaults.requireDataEncryption = false;
    defaults.strongEncryption = false;
    defaults.allowPap = true;
    defaults.allowChap = true;
    defaults.allowMsChap = true;
    defaults.allowMsChap2 = true;
    defaults.headerCompression = true;
    defaults.remoteDefaultGateway = true;
    props = defaults;
}

// The entry is written without credentials. PutDialProps adds them later, and only to an entry
// that already exists, so this call must come first.
int RasEntry::PutAllEntryProps(const QString &entryName)
{
    if (!m_service)
        return dialerror::CannotLoad;
    DialEntry entry = props;
    entry.name = entryName;
    entry.userName.clear();
    entry.password.clear();
    return m_service->writeEntry(entry);
}

int RasEntry::PutDialProps(const QString &entryName)
{
    if (!m_service)
        return dialerror::CannotLoad;
    if (!m_service->entryExists(entryName))
        return dialerror::CannotFindEntry;
    DialEntry entry = props;
    entry.name = entryName;
    entry.userName = UserName;
    entry.password = Password;
    return m_service->writeEntry(entry);
}

int RasEntry::GetEntryProperties()
{
    // Cleared before any return, so a failure leaves the phone number empty.
    PhoneCanonical.clear();
    if (!m_service)
        return dialerror::CannotLoad;
    const std::optional<DialEntry> entry = m_service->readEntry(EntryName);
    if (!entry)
        return dialerror::CannotFindEntry;
    PhoneCanonical = entry->phoneNumber;
    return 0;
}

// --- RasConnection ---

// Shared with the dial's progress callback, which may outlive a dial but never this
// object's hang-ups: a dial whose generation is over no longer writes.
struct RasConnection::Progress {
    // Atomic so that ConnectState reads it without the lock. Writers still store it under the
    // mutex together with text, so the two stay matched.
    std::atomic<quint16> state{0};
    // Raised by each dial and by each hang-up without events. A callback keeps the generation it
    // was made with and drops its writes once the number has moved on.
    std::atomic<quint64> generation{0};
    mutable std::mutex mutex;
    QString text;
    bool everConnected = false; // the current dial's link came up
};

RasConnection::RasConnection(std::shared_ptr<DialUpService> service)
    : m_service(std::move(service)), m_progress(std::make_shared<Progress>())
{
}

// fetch_add returns the old value, so from 4 this stores 5 and returns 5. It takes the mutex, so a
// callback already writing finishes before the increment.
quint64 RasConnection::endGeneration()
{
    std::lock_guard lock(m_progress->mutex);
    return m_progress->generation.fetch_add(1) + 1;
}

quint16 RasConnection::ConnectState() const
{
    return m_progress->state.load();
}

QString RasConnection::StatusStr() const
{
    std::lock_guard lock(m_progress->mutex);
    return m_progress->text;
}

void RasConnection::setState(quint16 state, const QString &text)
{
    std::lock_guard lock(m_progress->mutex);
    m_progress->state.store(state);
    m_progress->text = text;
}

int RasConnection::GetDialParams()
{
    if (!m_service)
        return dialerror::CannotLoad;
    const std::optional<DialEntry> entry = m_service->readEntry(EntryName);
    return entry ? 0 : dialerror::CannotFindEntry;
}

// The generation rises and everConnected resets before the dial starts. That way callbacks from an
// earlier dial are ignored and the new dial begins as not connected. OpenPort is shown until the
// first callback. A nonzero result replaces it with state 0 and the error text.
int RasConnection::ConnectEx(quintptr &handle)
{
    if (!m_service) {
        setState(0, QStringLiteral("The dial-up service is not available"));
        return dialerror::CannotLoad;
    }
    const quint64 generation = endGeneration();
    {
        std::lock_guard lock(m_progress->mutex);
        m_progress->everConnected = false;
    }
    std::weak_ptr<Progress> progress = m_progress;
    // The callback holds only a weak_ptr, so a call after this object is gone writes nothing.
    auto sink = [progress, generation](quint16 state, const QString &text) {
        const std::shared_ptr<Progress> target = progress.lock();
        if (!target)
            return;
        std::lock_guard lock(target->mutex);
        if (target->generation.load() != generation)
            return;
        target->state.store(state);
        target->text = text;
        if (state == dialstate::Connected)
            target->everConnected = true;
    };
    setState(dialstate::OpenPort, DialStateText(dialstate::OpenPort));
    const int result = m_service->dial(EntryName, std::move(sink), handle);
    if (result != 0)
        setState(0, DialErrorText(result));
    return result;
}

// Each poll first sets NoStatus and a ConnectError of 0, so without a service it reports NoStatus.
// Example: Disconnected with error 700 on a dial that never connected stores 700, which
// ClassifyDialState calls Error. The same report after the link had been up stores Disconnected.
QString RasConnection::CurrentStatusEx(quintptr handle, int subEntry)
{
    Q_UNUSED(subEntry);
    setState(dialstate::NoStatus, DialStateText(dialstate::NoStatus));
    ConnectError = 0;
    if (!m_service)
        return StatusStr();
    const LinkStatus status = m_service->status(handle);
    ConnectError = status.error;
    std::lock_guard lock(m_progress->mutex);
    if (status.state == dialstate::Connected)
        m_progress->everConnected = true;
    // A dial that failed before its link came up reads as its error, so that the monitor
    // shows why; a link that was up and ended reads as disconnected (a drop).
    const bool failedDial = status.state == dialstate::Disconnected && !m_progress->everConnected &&
                            status.error > 601 && status.error <= 1000;
    const quint16 state = failedDial ? quint16(status.error) : status.state;
    m_progress->state.store(state);
    m_progress->text = DialStateText(state);
    return m_progress->text;
}

// Derived from the current number rather than the stored text, so it always follows ConnectState.
QString RasConnection::GetMessText() const
{
    return DialStateText(ConnectState());
}

int RasConnection::GetProtocolEx(quintptr handle)
{
    // Cleared first, so a missing service or an unknown handle leaves both addresses empty.
    ClientIP.clear();
    ServerIP.clear();
    if (!m_service)
        return dialerror::CannotLoad;
    const std::optional<LinkAddresses> addresses = m_service->addresses(handle);
    if (!addresses)
        return dialerror::InvalidHandle;
    ClientIP = addresses->clientAddress;
    ServerIP = addresses->serverAddress;
    return 0;
}

// Only the service's first active connection is taken. With none, the name is empty and the handle
// is 0.
QString RasConnection::GetConnection()
{
    CurConnName.clear();
    CurRasConn = 0;
    if (!m_service)
        return {};
    if (const std::optional<ActiveConnection> active = m_service->firstActive()) {
        CurConnName = active->entryName;
        CurRasConn = active->handle;
    }
    return CurConnName;
}

int RasConnection::DisconnectEx(quintptr handle, int subEntry, int waitMs, bool events)
{
    Q_UNUSED(subEntry);
    // With events false, the hung-up dial's callbacks are cut off. With true they may still write
    // until the next dial.
    if (!events)
        endGeneration();
    if (!m_service)
        return dialerror::CannotLoad;
    const int result = m_service->hangUp(handle, waitMs);
    // What the hung-up dial reported last must not be read as this link's state.
    if (handle != 0)
        setState(dialstate::Disconnected, DialStateText(dialstate::Disconnected));
    return result;
}

// Deletes the entry named by EntryName, so callers set EntryName first, as the monitor does.
int RasConnection::DeletePhonebook()
{
    if (!m_service)
        return dialerror::CannotLoad;
    return m_service->deleteEntry(EntryName);
}

// Returns 1 for an empty name or an existing entry, and 0 otherwise, including when there is no
// service.
int RasConnection::ValidateName(const QString &name)
{
    if (name.isEmpty())
        return 1;
    if (!m_service)
        return 0;
    return m_service->entryExists(name) ? 1 : 0;
}

// --- RasStatistics ---

RasStatistics::RasStatistics(std::shared_ptr<DialUpService> service)
    : m_service(std::move(service))
{
}

// Both counters are zeroed first, so any failure reads 0 and 0. It reads the handle set by
// bindSlot.
bool RasStatistics::GetPerfStats()
{
    BytesXmited = 0;
    BytesRcved = 0;
    if (!m_service)
        return false;
    const std::optional<LinkCounters> counters = m_service->counters(m_handle);
    if (!counters)
        return false;
    BytesXmited = counters->bytesSent;
    BytesRcved = counters->bytesReceived;
    return true;
}

// Resets the counters of the handle last given to bindSlot; without a service it does nothing.
void RasStatistics::ResetPerfStats()
{
    if (m_service)
        m_service->resetCounters(m_handle);
}

} // namespace voltari
