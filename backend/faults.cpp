/*
 * Parses fault-mode names and keeps the table of faults that tests set per port and path, with an
 * interruptible sleep for slow answers. One mutex guards both the table and the shutdown flag. The
 * condition variable waits on that same mutex, so shutDown() wakes every sleep still pending.
 */
#include "backend/faults.h"

#include <chrono>
#include <vector>

namespace voltari::backend {

std::optional<FaultMode> ParseFaultMode(const QString &name)
{
    // Names compare exactly and case-sensitively; any other name gives nullopt.
    static const std::pair<const char16_t *, FaultMode> kModes[] = {
        {u"none", FaultMode::None}, {u"down", FaultMode::Down},
        {u"slow", FaultMode::Slow}, {u"empty", FaultMode::Empty},
        {u"body", FaultMode::Body}, {u"status500", FaultMode::Status500},
        {u"binary", FaultMode::Binary}, {u"oversize", FaultMode::Oversize},
        {u"trickle", FaultMode::Trickle}, {u"wrongtype", FaultMode::WrongType},
        {u"truncated", FaultMode::Truncated}, {u"closemid", FaultMode::CloseMidBody}};
    for (const auto &mode : kModes) {
        if (name == QStringView(mode.first))
            return mode.second;
    }
    return std::nullopt;
}

bool FaultTable::set(const QString &port, const QString &path, const Fault &fault)
{
    std::vector<PortRole> ports;
    // "both" adds both roles. Any other port word leaves ports empty, so the call returns false
    // without touching the table.
    if (port == u"check" || port == u"both")
        ports.push_back(PortRole::Check);
    if (port == u"fallback" || port == u"both")
        ports.push_back(PortRole::Fallback);
    if (ports.empty() || path.isEmpty())
        return false;

    std::lock_guard lock(m_mutex);
    for (const PortRole role : ports) {
        // Mode None erases the entry rather than storing it, so lookup falls back to the port's
        // "*" fault for that path again.
        if (fault.mode == FaultMode::None)
            m_faults.erase({role, path});
        else
            m_faults[{role, path}] = fault;
    }
    return true;
}

void FaultTable::clear()
{
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

Fault FaultTable::lookup(PortRole port, const QString &path) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_faults.find({port, path});
    if (it == m_faults.end())
        it = m_faults.find({port, QStringLiteral("*")});
    return it == m_faults.end() ? Fault{} : it->second;
}

bool FaultTable::sleep(int ms)
{
    std::unique_lock lock(m_mutex);
    // wait_for with a predicate returns the predicate's last value, so the negation is true only
    // when the full time ran out. A shutDown() before the call makes it return false at once.
    return !m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_shuttingDown; });
}

void FaultTable::shutDown()
{
    {
        std::lock_guard lock(m_mutex);
        // The flag is set under the lock before notifying, so a sleeper between its check and its
        // wait cannot miss it.
        m_shuttingDown = true;
    }
    m_wake.notify_all();
}

} // namespace voltari::backend
