#pragma once

// Live sessions per account, as the status reports show them. A session lives until
// no report has come for the time-to-live; when an account has more live sessions than
// it may, the ones that started last are refused.

#include <QHash>
#include <QString>

#include <chrono>
#include <functional>
#include <vector>

namespace voltari::backend {

class SessionTracker {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit SessionTracker(Clock clock = {});

    void setTimeToLive(std::chrono::milliseconds ttl) { m_ttl = ttl; }
    void clear() { m_sessions.clear(); }

    // Records a report and tells whether this session is over the limit (maxSessions 0:
    // no limit). A refused session is forgotten: its client disconnects.
    // link: the line link the report names (linkKey), empty when it names none.
    bool report(const QString &user, const QString &uniqueId, int maxSessions,
                const QString &link = {});
    // The link was hung up: the session on it ends at once instead of after the
    // time-to-live, so that a client that dials again is not counted twice.
    void endLink(const QString &link);
    // "server|client address"; empty when either is unknown.
    static QString linkKey(const QString &server, const QString &clientAddress);

    int liveCount(const QString &user);

    // Reports with made-up identifiers must not grow the table without end: beyond this
    // many live sessions of one account, the one silent the longest is forgotten.
    static constexpr std::size_t kMaxTracked = 1024;

private:
    struct Session {
        QString id;
        QString link;
        std::chrono::steady_clock::time_point first;
        std::chrono::steady_clock::time_point last;
    };

    void expire(std::vector<Session> &sessions, std::chrono::steady_clock::time_point now) const;

    Clock m_clock;
    std::chrono::milliseconds m_ttl{2 * 218000};
    QHash<QString, std::vector<Session>> m_sessions;
};

} // namespace voltari::backend
