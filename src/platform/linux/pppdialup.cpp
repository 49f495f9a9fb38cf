#include "platform/linux/pppdialup.h"

#include "platform/linux/posixfiles.h"
#include "platform/linux/ppplink.h"

#include <QFile>

#include <linux/capability.h>
#include <unistd.h>

#include <system_error>
#include <utility>

namespace voltari {

PppDialUp::PppDialUp(PppDialOptions options)
    : m_options(std::move(options)), m_files(m_options.runtimeFolder)
{
    // Entries of a client that was killed are removed; their passwords go with them.
    m_files.prepare();
}

PppDialUp::~PppDialUp()
{
    std::map<quintptr, Connection> connections;
    std::map<QString, DialEntry> entries;
    {
        std::lock_guard lock(m_mutex);
        connections.swap(m_connections);
        entries.swap(m_entries);
    }
    for (auto &entry : connections)
        entry.second.link->requestHangUp();
    for (auto &entry : connections)
        finish(entry.second, kShutdownWaitMs);
    for (const auto &entry : entries)
        m_files.removeOptions(entry.first);
}

PppDialOptions PppDialUp::optionsFromEnvironment()
{
    PppDialOptions options;
    const auto pick = [](const char *variable, QString &path) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            path = value;
    };
    pick("VOLTARI_PPPD", options.programs.pppd);
    pick("VOLTARI_PPTP", options.programs.pptp);
    pick("VOLTARI_XL2TPD", options.programs.xl2tpd);
    return options;
}

int PppDialUp::writeEntry(const DialEntry &entry)
{
    if (entry.name.isEmpty())
        return dialerror::CannotFindEntry;
    // The address goes into a command line a shell runs: anything else is refused.
    if (!IsSafeServerAddress(entry.phoneNumber))
        return dialerror::NameNotResolved;
    // Credentials pppd would cut are refused rather than sent cut.
    if (!FitsPppSecret(entry.userName) || !FitsPppSecret(entry.password))
        return dialerror::AuthenticationFailed;
    std::lock_guard lock(m_mutex);
    const QByteArray text = PppOptionsText(entry, m_files.hooks(entry.name), m_options.programs);
    if (!m_files.writeOptions(entry.name, text))
        return dialerror::PortNotAvailable;
    m_entries[entry.name] = entry;
    return 0;
}

std::optional<DialEntry> PppDialUp::readEntry(const QString &name)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.find(name);
    if (it == m_entries.end())
        return std::nullopt;
    DialEntry entry = it->second;
    entry.password.clear();
    return entry;
}

bool PppDialUp::entryExists(const QString &name)
{
    std::lock_guard lock(m_mutex);
    return m_entries.count(name) != 0;
}

int PppDialUp::deleteEntry(const QString &name)
{
    std::lock_guard lock(m_mutex);
    if (m_entries.erase(name) == 0)
        return dialerror::CannotFindEntry;
    m_files.removeOptions(name);
    return 0;
}

int PppDialUp::dial(const QString &entryName, ProgressSink progress, quintptr &handle)
{
    std::lock_guard lock(m_mutex);
    const auto entry = m_entries.find(entryName);
    if (entry == m_entries.end())
        return dialerror::CannotFindEntry;
    // One dial per entry: its hooks and files are the entry's own.
    for (const auto &[other, connection] : m_connections) {
        if (connection.link->entryName() == entryName && connection.link->active())
            return dialerror::AlreadyDialling;
    }
    const PppDialTarget target{entryName, entry->second.phoneNumber, entry->second.protocol};
    auto link = std::make_shared<PppLink>(target, m_files, m_options.programs, std::move(progress));
    if (!link->usable())
        return dialerror::PortNotAvailable;
    Connection connection;
    connection.link = link;
    handle = m_nextHandle;
    try {
        connection.thread = std::thread([link] { link->run(); });
    } catch (const std::system_error &) {
        handle = 0;
        return dialerror::PortNotAvailable;
    }
    m_connections.emplace(m_nextHandle++, std::move(connection));
    return 0;
}

std::shared_ptr<PppLink> PppDialUp::find(quintptr handle)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_connections.find(handle);
    return it == m_connections.end() ? nullptr : it->second.link;
}

LinkStatus PppDialUp::status(quintptr handle)
{
    if (const auto link = find(handle))
        return link->status();
    LinkStatus gone;
    gone.state = dialstate::Disconnected;
    return gone;
}

std::optional<LinkAddresses> PppDialUp::addresses(quintptr handle)
{
    const auto link = find(handle);
    return link ? link->addresses() : std::nullopt;
}

std::optional<LinkCounters> PppDialUp::counters(quintptr handle)
{
    const auto link = find(handle);
    return link ? link->counters() : std::nullopt;
}

void PppDialUp::resetCounters(quintptr handle)
{
    if (const auto link = find(handle))
        link->resetCounters();
}

void PppDialUp::finish(Connection &connection, int waitMs)
{
    if (std::this_thread::get_id() == connection.thread.get_id()) {
        connection.link->muteFromProgress();
        connection.thread.detach();
        return;
    }
    const bool ended = connection.link->waitFinished(waitMs);
    connection.link->mute();
    if (ended)
        connection.thread.join();
    else
        connection.thread.detach(); // pppd is still ending; the thread reaps it
}

int PppDialUp::hangUp(quintptr handle, int waitMs)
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

std::optional<ActiveConnection> PppDialUp::firstActive()
{
    std::lock_guard lock(m_mutex);
    for (const auto &[handle, connection] : m_connections) {
        if (connection.link->active())
            return ActiveConnection{connection.link->entryName(), handle};
    }
    return std::nullopt;
}

int PppDialUp::readiness()
{
    if (::access(QFile::encodeName(m_options.programs.pppd).constData(), X_OK) != 0)
        return dialerror::CannotLoad;
    return MayAdministerNetwork() ? 0 : dialerror::AccessDenied;
}

bool MayAdministerNetwork()
{
    QByteArray status;
    if (readWholeFile(QStringLiteral("/proc/self/status"), 1 << 16, &status) !=
        FileReadResult::Read)
        return false;
    for (const QByteArray &line : status.split('\n')) {
        if (!line.startsWith("CapEff:"))
            continue;
        bool ok = false;
        const quint64 effective = line.mid(7).trimmed().toULongLong(&ok, 16);
        return ok && (effective & (quint64(1) << CAP_NET_ADMIN)) != 0;
    }
    return false;
}

} // namespace voltari
