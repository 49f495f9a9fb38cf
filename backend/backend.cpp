/*
 * Serves the core exchanges: replacing the data, account lookup and refusal, the node information
 * line, session status reports and live account changes. Every public method locks m_mutex first
 * and then works on m_fixture, m_sessions and m_statusLog. The private helpers findAccount,
 * refusal and answerStatus take no lock and rely on the caller holding it. Pointers from
 * findAccount point into m_fixture.accounts, so they stay valid only while the lock is held,
 * because reset replaces that vector and registration grows it.
 */
#include "backend/backend.h"

#include "backend/obscure.h"
#include "buildsettings.h"

namespace voltari::backend {

IssuedCredentials IssuedFor(const Line &line, const QString &account)
{
    IssuedCredentials c;
    const QString seed = line.server.toLower() + QLatin1Char('|') + account;
    c.user =
        line.issuedUser.isEmpty() ? QStringLiteral("vt") + Md5Hex(seed).left(8) : line.issuedUser;
    c.password = line.issuedPassword.isEmpty() ? Md5Hex(QStringLiteral("pw|") + seed).left(12)
                                               : line.issuedPassword;
    return c;
}

Backend::Backend(SessionTracker::Clock clock) : m_sessions(std::move(clock))
{
}

void Backend::reset(Fixture fixture)
{
    std::lock_guard lock(m_mutex);
    m_fixture = std::move(fixture);
    // Sessions and the status log are cleared along with the data, so sessions from an earlier
    // fixture never count against the new accounts' limits.
    m_sessions.clear();
    m_statusLog.clear();
    // The time to live is set after the move, so it comes from the new fixture.
    m_sessions.setTimeToLive(std::chrono::milliseconds(m_fixture.sessionTtlMs));
}

const Account *Backend::findAccount(const QString &name) const
{
    for (const Account &account : m_fixture.accounts) {
        if (account.name == name)
            return &account;
    }
    return nullptr;
}

Account *Backend::findAccount(const QString &name)
{
    // The non-const overload reuses the const search; casting away const is sound here because the
    // object itself is non-const.
    return const_cast<Account *>(std::as_const(*this).findAccount(name));
}

QString Backend::refusal(const Account *account, const QString &password) const
{
    // An unknown user and a wrong password give the same "error", so the reply does not say which
    // one failed.
    if (!account || account->password != password)
        return QString::fromUtf16(reply::kError);
    switch (account->state) {
    case AccountState::Normal:
        return {};
    case AccountState::Expired:
        return QString::fromUtf16(reply::kExpire);
    case AccountState::UsedUp:
        return QString::fromUtf16(reply::kUseUp);
    // Error, and any value outside the enum, reach the same "error" reply as a failed password.
    case AccountState::Error:
        break;
    }
    return QString::fromUtf16(reply::kError);
}

QString Backend::nodeInfo(PortRole port, const QString &remoteAddress,
                          const QString &localAddress) const
{
    std::lock_guard lock(m_mutex);
    const NodeInfo &n = m_fixture.node;
    const QString client = n.clientIp.isEmpty() ? remoteAddress : n.clientIp;
    const QString service = n.serviceIp.isEmpty() ? localAddress : n.serviceIp;
    // The Check port names serviceHost and the Fallback port altServiceHost; fixture.cpp defaults
    // both to the check host.
    const QString host = port == PortRole::Check ? n.serviceHost : n.altServiceHost;
    return client + QLatin1Char('-') + service + QLatin1Char('|') + n.serverVersion +
           QLatin1Char('-') + n.updateMode + QLatin1Char('|') + host + QStringLiteral("|(") +
           n.updateUrl + QStringLiteral(")|") + n.routeListOffered;
}

// The caller must hold m_mutex. No password is checked, so any known user name may report a
// session.
QString Backend::answerStatus(const QString &user, const QString &uniqueId, const QString &link)
{
    const Account *account = findAccount(user);
    if (!account)
        return QString::fromUtf16(reply::kError);
    // A true result from report for the account's maxSessions yields the over-limit token instead
    // of "1".
    if (m_sessions.report(user, uniqueId, account->maxSessions, link))
        return QString::fromLatin1(build::kOverlimitToken);
    // Anything but the over-limit token means all is well.
    return QStringLiteral("1");
}

QString Backend::statusReport(const QString &user, const QString &uniqueId)
{
    std::lock_guard lock(m_mutex);
    return answerStatus(user, uniqueId);
}

QString Backend::statusReport(const FormFields &form)
{
    std::lock_guard lock(m_mutex);
    // The link key is built from the form's serverip and clientip. linkEnded must be given the
    // same pair to end this session.
    const QString reply =
        answerStatus(form.value(QStringLiteral("username")), form.value(QStringLiteral("uniqueid")),
                     SessionTracker::linkKey(form.value(QStringLiteral("serverip")),
                                             form.value(QStringLiteral("clientip"))));
    // The raw fields and the reply given are both kept, so statusRecord shows exactly what was
    // answered.
    m_statusLog.add(form.fields(), reply);
    return reply;
}

QJsonObject Backend::statusRecord() const
{
    std::lock_guard lock(m_mutex);
    QJsonObject sessions;
    for (const Account &account : m_fixture.accounts) {
        // Only accounts with at least one live session appear in "sessions".
        if (const int live = m_sessions.liveCount(account.name); live > 0)
            sessions.insert(account.name, live);
    }
    return {{QStringLiteral("reports"), m_statusLog.report()},
            {QStringLiteral("sessions"), sessions}};
}

void Backend::linkEnded(const QString &server, const QString &clientAddress)
{
    std::lock_guard lock(m_mutex);
    // The key must match the one built in statusReport(form), so server and client address must be
    // the same values the client reported.
    m_sessions.endLink(SessionTracker::linkKey(server, clientAddress));
}

bool Backend::changeAccount(const QString &name, const AccountChange &change)
{
    std::lock_guard lock(m_mutex);
    Account *account = findAccount(name);
    if (!account)
        return false;
    // Only the fields present in change are written; an empty change still returns true and alters
    // nothing.
    if (change.state)
        account->state = *change.state;
    if (change.daysLeft)
        account->daysLeft = *change.daysLeft;
    if (change.maxSessions)
        account->maxSessions = *change.maxSessions;
    return true;
}

} // namespace voltari::backend
