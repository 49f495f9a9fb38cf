#include "platform/linux/lineserverdialup.h"

#include "buildsettings.h"

#include <system_error>
#include <utility>
#include <vector>

namespace voltari {

LineServerDialUp::LineServerDialUp(LineDialOptions options) : m_options(options)
{
}

LineServerDialUp::~LineServerDialUp()
{
    std::map<quintptr, Connection> connections;
    {
        std::lock_guard lock(m_mutex);
        connections.swap(m_connections);
    }
    for (auto &entry : connections)
        entry.second.link->requestHangUp();
    for (auto &entry : connections)
        finish(entry.second, kShutdownWaitMs);
}

LineDialOptions LineServerDialUp::optionsFromEnvironment()
{
    LineDialOptions options;
    options.port = static_cast<quint16>(build::kLinePort);
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("VOLTARI_LINE_PORT", &ok);
    if (ok && port > 0 && port <= 65535)
        options.port = static_cast<quint16>(port);
    return options;
}

int LineServerDialUp::writeEntry(const DialEntry &entry)
{
    if (entry.name.isEmpty())
        return dialerror::CannotFindEntry;
    std::lock_guard lock(m_mutex);
    m_entries[entry.name] = entry;
    return 0;
}

std::optional<DialEntry> LineServerDialUp::readEntry(const QString &name)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.find(name);
    if (it == m_entries.end())
        return std::nullopt;
    DialEntry entry = it->second;
    entry.password.clear();
    return entry;
}

bool LineServerDialUp::entryExists(const QString &name)
{
    std::lock_guard lock(m_mutex);
    return m_entries.count(name) != 0;
}

int LineServerDialUp::deleteEntry(const QString &name)
{
    std::lock_guard lock(m_mutex);
    return m_entries.erase(name) != 0 ? 0 : dialerror::CannotFindEntry;
}

int LineServerDialUp::dial(const QString &entryName, ProgressSink progress, quintptr &handle)
{
    std::lock_guard lock(m_mutex);
    const auto entry = m_entries.find(entryName);
    if (entry == m_entries.end())
        return dialerror::CannotFindEntry;
    const LineTarget target{entryName, entry->second.phoneNumber, entry->second.userName,
                            entry->second.password};
    auto link = std::make_shared<LineLink>(m_nextHandle, target, std::move(progress), m_options);
    if (!link->usable())
        return dialerror::PortNotAvailable;
    Connection connection;
    connection.link = link;
    // Known to the caller before the thread starts, so its progress sink may use it.
    handle = m_nextHandle;
    try {
        // The thread keeps its own reference: a link hung up without waiting still runs
        // to its end safely.
        connection.thread = std::thread([link] { link->run(); });
    } catch (const std::system_error &) {
        handle = 0;
        return dialerror::PortNotAvailable;
    }
    m_connections.emplace(m_nextHandle++, std::move(connection));
    return 0;
}

std::shared_ptr<LineLink> LineServerDialUp::find(quintptr handle)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_connections.find(handle);
    return it == m_connections.end() ? nullptr : it->second.link;
}

LinkStatus LineServerDialUp::status(quintptr handle)
{
    if (const auto link = find(handle))
        return link->status();
    LinkStatus gone;
    gone.state = dialstate::Disconnected;
    return gone;
}

std::optional<LinkAddresses> LineServerDialUp::addresses(quintptr handle)
{
    const auto link = find(handle);
    return link ? link->addresses() : std::nullopt;
}

std::optional<LinkCounters> LineServerDialUp::counters(quintptr handle)
{
    const auto link = find(handle);
    if (!link)
        return std::nullopt;
    return link->counters();
}

void LineServerDialUp::resetCounters(quintptr handle)
{
    if (const auto link = find(handle))
        link->resetCounters();
}

void LineServerDialUp::finish(Connection &connection, int waitMs)
{
    if (std::this_thread::get_id() == connection.thread.get_id()) {
        // Hung up from within its own progress report: it ends after that report.
        connection.link->muteFromProgress();
        connection.thread.detach();
        return;
    }
    const bool ended = connection.link->waitFinished(waitMs);
    connection.link->mute();
    if (ended)
        connection.thread.join();
    else
        connection.thread.detach(); // still in a name lookup; it closes when that returns
}

int LineServerDialUp::hangUp(quintptr handle, int waitMs)
{
    Connection connection;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_connections.find(handle);
        if (it == m_connections.end())
            return dialerror::InvalidHandle;
        connection = std::move(it->second);
        m_connections.erase(it);
    }
    connection.link->requestHangUp();
    finish(connection, waitMs);
    return 0;
}

std::optional<ActiveConnection> LineServerDialUp::firstActive()
{
    std::lock_guard lock(m_mutex);
    for (const auto &[handle, connection] : m_connections) {
        if (connection.link->active())
            return ActiveConnection{connection.link->entryName(), handle};
    }
    return std::nullopt;
}

} // namespace voltari
