/*
 * Keeps the faults set for line servers in a map keyed by the lower-cased server text, so matching
 * ignores case, with "*" as an entry that applies to any server without one of its own. A mutex
 * guards every read and write of the map, so set, clear and lookup may be called from different
 * threads. ParseLineFaultMode maps the control names to modes.
 */
#include "backend/linefaults.h"

#include <utility>

namespace voltari::backend {

std::optional<LineFaultMode> ParseLineFaultMode(const QString &name)
{
    // Names must match exactly, so "Refuse" or any unknown text gives nothing.
    static const std::pair<const char16_t *, LineFaultMode> kModes[] = {
        {u"none", LineFaultMode::None},     {u"refuse", LineFaultMode::Refuse},
        {u"silent", LineFaultMode::Silent}, {u"close", LineFaultMode::Close},
        {u"drop", LineFaultMode::Drop},     {u"slow", LineFaultMode::Slow}};
    for (const auto &mode : kModes) {
        if (name == QStringView(mode.first))
            return mode.second;
    }
    return std::nullopt;
}

bool LineFaultTable::set(const QString &server, const LineFault &fault)
{
    if (server.isEmpty())
        return false;
    std::lock_guard lock(m_mutex);
    // Setting None removes the server's own entry rather than storing it, so a "*" fault then
    // applies to that server again.
    if (fault.mode == LineFaultMode::None)
        m_faults.erase(server.toLower());
    else
        m_faults[server.toLower()] = fault;
    return true;
}

void LineFaultTable::clear()
{
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

LineFault LineFaultTable::lookup(const QString &server) const
{
    std::lock_guard lock(m_mutex);
    // The server's own entry wins; otherwise "*" is tried, and with neither a default LineFault is
    // returned.
    auto it = m_faults.find(server.toLower());
    if (it == m_faults.end())
        it = m_faults.find(QStringLiteral("*"));
    return it == m_faults.end() ? LineFault{} : it->second;
}

} // namespace voltari::backend
