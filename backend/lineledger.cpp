/*
 * Counts open connections per line server and keeps the most recent login attempts, all under one
 * mutex, for tests to read back as JSON through report.
 */
#include "backend/lineledger.h"

#include <QJsonArray>

namespace voltari::backend {

void LineLedger::opened(const QString &server)
{
    std::lock_guard lock(m_mutex);
    ++m_live[server];
}

void LineLedger::closed(const QString &server)
{
    std::lock_guard lock(m_mutex);
    // An unmatched closed creates the entry at 0, falls to -1 and is erased, so counts stay
    // positive and report lists only servers with live connections.
    if (--m_live[server] <= 0)
        m_live.erase(server);
}

int LineLedger::liveTotal() const
{
    std::lock_guard lock(m_mutex);
    int total = 0;
    for (const auto &entry : m_live)
        total += entry.second;
    return total;
}

void LineLedger::login(const QString &server, const QString &user, bool accepted)
{
    std::lock_guard lock(m_mutex);
    m_logins.push_back({server, user, accepted});
    // Keeps at most kMaxLogins entries: the 1001st login pushes out the oldest.
    if (m_logins.size() > kMaxLogins)
        m_logins.pop_front();
}

void LineLedger::clearLogins()
{
    std::lock_guard lock(m_mutex);
    m_logins.clear();
}

QJsonObject LineLedger::report() const
{
    std::lock_guard lock(m_mutex);
    QJsonObject live;
    for (const auto &[server, count] : m_live)
        live.insert(server, count);
    QJsonArray logins;
    for (const Login &login : m_logins)
        logins.append(QJsonObject{{QStringLiteral("server"), login.server},
                                  {QStringLiteral("user"), login.user},
                                  {QStringLiteral("accepted"), login.accepted}});
    return QJsonObject{{QStringLiteral("live"), live}, {QStringLiteral("logins"), logins}};
}

} // namespace voltari::backend
