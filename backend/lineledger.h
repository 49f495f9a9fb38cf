#pragma once

// What the line servers saw, for tests: live connections per server and every login
// (server and user name; never a password).

#include <QJsonObject>
#include <QString>

#include <deque>
#include <map>
#include <mutex>

namespace voltari::backend {

class LineLedger {
public:
    void opened(const QString &server);
    void closed(const QString &server);
    int liveTotal() const;
    void login(const QString &server, const QString &user, bool accepted);
    void clearLogins();
    // {"live": {server: count, ...}, "logins": [{"server", "user", "accepted"}, ...]}
    QJsonObject report() const;

    // The oldest logins are forgotten beyond this many.
    static constexpr std::size_t kMaxLogins = 1000;

private:
    struct Login {
        QString server;
        QString user;
        bool accepted = false;
    };

    mutable std::mutex m_mutex;
    std::map<QString, int> m_live;
    std::deque<Login> m_logins;
};

} // namespace voltari::backend
