/*
 * Keeps dial entries and live connections in two maps guarded by one mutex, and runs each
 * connection's DialLink on a thread of its own. dial() looks the entry up, asks the subclass's
 * makeLink() for a link while holding the lock, and starts the thread. Queries copy the link's
 * shared pointer out under the lock through find() and then call it unlocked. hangUp() and
 * closeAll() take connections out of the table first and only then request the hang-up and wait,
 * so waiting never holds the mutex.
 */
#include "platform/linux/linkdialup.h"

#include <system_error>
#include <utility>

namespace voltari {

LinkDialUp::~LinkDialUp()
{
    closeAll();
}

std::map<QString, DialEntry> LinkDialUp::closeAll()
{
    std::map<quintptr, Connection> connections;
    std::map<QString, DialEntry> entries;
    {
        std::lock_guard lock(m_mutex);
        // Swapping empties the tables under the lock, so the waits below run unlocked, and calls
        // arriving meanwhile find no entries or connections.
        connections.swap(m_connections);
        entries.swap(m_entries);
    }
    // All hang-ups are requested before any wait, so the links wind down together and the waits
    // overlap rather than add up.
    for (auto &entry : connections)
        entry.second.link->requestHangUp();
    for (auto &entry : connections)
        finish(entry.second, kShutdownWaitMs);
    return entries;
}

int LinkDialUp::storeEntry(const DialEntry &)
{
    return 0;
}

void LinkDialUp::entryDeleted(const QString &)
{
}

int LinkDialUp::writeEntry(const DialEntry &entry)
{
    if (entry.name.isEmpty())
        return dialerror::CannotFindEntry;
    std::lock_guard lock(m_mutex);
    // The subclass keeps the entry first, so a refused entry leaves any stored one unchanged. An
    // existing name is overwritten.
    if (const int error = storeEntry(entry))
        return error;
    m_entries[entry.name] = entry;
    return 0;
}

std::optional<DialEntry> LinkDialUp::readEntry(const QString &name)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.find(name);
    if (it == m_entries.end())
        return std::nullopt;
    DialEntry entry = it->second;
    // Only the returned copy loses the password; the stored entry keeps it for dial().
    entry.password.clear();
    return entry;
}

bool LinkDialUp::entryExists(const QString &name)
{
    std::lock_guard lock(m_mutex);
    return m_entries.count(name) != 0;
}

int LinkDialUp::deleteEntry(const QString &name)
{
    std::lock_guard lock(m_mutex);
    if (m_entries.erase(name) == 0)
        return dialerror::CannotFindEntry;
    entryDeleted(name);
    return 0;
}

bool LinkDialUp::dialling(const QString &entryName) const
{
    // Reads the table without locking, so it relies on being called from makeLink(), which dial()
    // runs under the lock.
    for (const auto &[handle, connection] : m_connections) {
        if (connection.link->entryName() == entryName && connection.link->active())
            return true;
    }
    return false;
}

int LinkDialUp::dial(const QString &entryName, ProgressSink progress, quintptr &handle)
{
    std::lock_guard lock(m_mutex);
    const auto entry = m_entries.find(entryName);
    if (entry == m_entries.end())
        return dialerror::CannotFindEntry;
    Connection connection;
    // m_nextHandle advances only after the thread has started, so a refused dial uses up no
    // handle. Handles start at 1, which leaves 0 meaning none.
    if (const int error = makeLink(entry->second, m_nextHandle, std::move(progress),
                                   connection.link))
        return error;
    if (!connection.link || !connection.link->usable())
        return dialerror::PortNotAvailable;
    // Known to the caller before the thread starts, so its progress sink may use it.
    handle = m_nextHandle;
    try {
        // The thread keeps its own reference: a link hung up without waiting still runs
        // to its end safely.
        connection.thread = std::thread([link = connection.link] { link->run(); });
    } catch (const std::system_error &) {
        handle = 0;
        return dialerror::PortNotAvailable;
    }
    m_connections.emplace(m_nextHandle++, std::move(connection));
    return 0;
}

std::shared_ptr<DialLink> LinkDialUp::find(quintptr handle)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_connections.find(handle);
    // The shared pointer is copied out, so the caller keeps the link alive even if it is hung up
    // and erased meanwhile.
    return it == m_connections.end() ? nullptr : it->second.link;
}

LinkStatus LinkDialUp::status(quintptr handle)
{
    if (const auto link = find(handle))
        return link->status();
    LinkStatus gone;
    // An unknown or already hung-up handle reads as disconnected, with the other fields left at
    // their defaults.
    gone.state = dialstate::Disconnected;
    return gone;
}

std::optional<LinkAddresses> LinkDialUp::addresses(quintptr handle)
{
    const auto link = find(handle);
    return link ? link->addresses() : std::nullopt;
}

std::optional<LinkCounters> LinkDialUp::counters(quintptr handle)
{
    const auto link = find(handle);
    return link ? link->counters() : std::nullopt;
}

void LinkDialUp::resetCounters(quintptr handle)
{
    if (const auto link = find(handle))
        link->resetCounters();
}

void LinkDialUp::finish(Connection &connection, int waitMs)
{
    // A link hung up from its own thread cannot join itself, since std::thread::join would throw.
    // It is therefore detached and only told to stop reporting.
    if (std::this_thread::get_id() == connection.thread.get_id()) {
        // Hung up from within its own progress report: it ends after that report.
        connection.link->muteFromProgress();
        connection.thread.detach();
        return;
    }
    // Waits at most waitMs. A thread still running after that is detached, and it keeps its own
    // reference to the link.
    const bool ended = connection.link->waitFinished(waitMs);
    connection.link->mute();
    if (ended)
        connection.thread.join();
    else
        connection.thread.detach(); // still in a name lookup or reaping; it ends on its own
}

int LinkDialUp::hangUp(quintptr handle, int waitMs)
{
    Connection connection;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_connections.find(handle);
        if (it == m_connections.end())
            return dialerror::InvalidHandle;
        // The connection is moved out under the lock, so a second hangUp() of the same handle gets
        // InvalidHandle while this one waits unlocked.
        connection = std::move(it->second);
        m_connections.erase(it);
    }
    connection.link->requestHangUp();
    finish(connection, waitMs);
    return 0;
}

std::optional<ActiveConnection> LinkDialUp::firstActive()
{
    std::lock_guard lock(m_mutex);
    for (const auto &[handle, connection] : m_connections) {
        // The map is ordered by handle, so the active link dialled earliest is returned.
        if (connection.link->active())
            return ActiveConnection{connection.link->entryName(), handle};
    }
    return std::nullopt;
}

} // namespace voltari
