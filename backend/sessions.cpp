/*
 * Tracks, per user, the sessions whose status reports are still recent. It decides from their
 * start order which sessions exceed the account's limit. Each report or count first drops sessions
 * that have gone silent longer than the time-to-live, measured on the injected clock. endLink ends
 * sessions tied to a hung-up link at once.
 */
#include "backend/sessions.h"

#include <algorithm>

namespace voltari::backend {

// An empty clock falls back to steady_clock, so tests can inject a controllable time source.
SessionTracker::SessionTracker(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); }))
{
}

void SessionTracker::expire(std::vector<Session> &sessions,
                            std::chrono::steady_clock::time_point now) const
{
    // The comparison is strict, so a session silent for exactly the time-to-live still counts as
    // live.
    std::erase_if(sessions, [&](const Session &s) { return now - s.last > m_ttl; });
}

QString SessionTracker::linkKey(const QString &server, const QString &clientAddress)
{
    if (server.isEmpty() || clientAddress.isEmpty())
        return {};
    // For example, server "a" and client address "b" give "a|b".
    return server + QLatin1Char('|') + clientAddress;
}

void SessionTracker::endLink(const QString &link)
{
    if (link.isEmpty())
        return;
    // A link key does not say which account owns it, so every account's sessions are scanned.
    for (std::vector<Session> &sessions : m_sessions)
        std::erase_if(sessions, [&](const Session &s) { return s.link == link; });
}

bool SessionTracker::report(const QString &user, const QString &uniqueId, int maxSessions,
                            const QString &link)
{
    const auto now = m_clock();
    std::vector<Session> &sessions = m_sessions[user];
    expire(sessions, now);

    auto it = std::find_if(sessions.begin(), sessions.end(),
                           [&](const Session &s) { return s.id == uniqueId; });
    if (it == sessions.end()) {
        // Evicting the longest-silent session before appending keeps each vector at kMaxTracked
        // entries at most.
        if (sessions.size() >= kMaxTracked)
            sessions.erase(std::min_element(sessions.begin(), sessions.end(),
                                            [](const Session &a, const Session &b) {
                                                return a.last < b.last;
                                            }));
        // New sessions are appended, and erasures keep the relative order, so the position in the
        // vector is the start order.
        sessions.push_back({uniqueId, link, now, now});
        it = sessions.end() - 1;
    } else {
        it->last = now;
        it->link = link;
    }
    // A limit of zero or below never refuses a session.
    if (maxSessions <= 0)
        return false;

    // Sessions are kept in the order they started: the first maxSessions may stay.
    const auto rank = it - sessions.begin();
    // For example, with maxSessions 2 and three live sessions, ranks 0 and 1 stay. The third
    // session (rank 2) is erased and refused.
    if (rank < maxSessions)
        return false;
    sessions.erase(it);
    return true;
}

int SessionTracker::liveCount(const QString &user)
{
    auto found = m_sessions.find(user);
    if (found == m_sessions.end())
        return 0;
    // Expires before counting, so only live sessions count. An unknown user adds no entry, because
    // find is used rather than operator[].
    expire(found.value(), m_clock());
    return static_cast<int>(found.value().size());
}

} // namespace voltari::backend
