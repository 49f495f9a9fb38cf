#pragma once

// The service's answers, one method per exchange. Every method takes the decoded
// request values and returns the reply text; the HTTP front end only decodes, encodes
// and routes. Thread-safe: the HTTP server calls in from its worker threads.

#include "backend/fixture.h"
#include "backend/form.h"
#include "backend/sessions.h"
#include "backend/statuslog.h"

#include <QJsonObject>

#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>

namespace voltari::backend {

// Which language variant of a page was asked for ("_en", "_tw" or the plain name).
enum class Variant { Plain, En, Tw };

// Which of the two listening ports a request came in on.
enum class PortRole { Check, Fallback };

struct Registration {
    QString user;
    QString password;
    QString confirmation;
    QString trueName;
    QString mobile;
    QString email;
    QString qq;
    QString address;
};

struct IssuedCredentials {
    QString user;
    QString password;
};

// The credentials the service issues on a line to an account (fixture values when set).
IssuedCredentials IssuedFor(const Line &line, const QString &account);

class Backend {
public:
    explicit Backend(SessionTracker::Clock clock = {});

    // Replaces all data and forgets every session.
    void reset(Fixture fixture);

    QString nodeInfo(PortRole port, const QString &remoteAddress,
                     const QString &localAddress) const;
    QString userCheck(Variant variant, const QString &user, const QString &password) const;
    QString expiry(Variant variant, const QString &user, const QString &password) const;
    // Empty for an unknown user or a view key that does not match the account.
    QString lineList(Variant variant, const QString &viewKey, const QString &user) const;
    QString routeList(Variant variant) const;
    QString statusReport(const QString &user, const QString &uniqueId);
    // The same, from the whole form; the report is kept for statusRecord().
    QString statusReport(const FormFields &form);
    // {"reports": [...] (see StatusLog), "sessions": {account: live sessions, ...}}
    QJsonObject statusRecord() const;
    // A line server's link with this client address ended: the session it reported ends.
    void linkEnded(const QString &server, const QString &clientAddress);

    // Changes an account while the back end runs (tests: an account that expires while
    // connected). False for an unknown account.
    struct AccountChange {
        std::optional<AccountState> state;
        std::optional<int> daysLeft;
        std::optional<int> maxSessions;
    };
    bool changeAccount(const QString &name, const AccountChange &change);
    QString credentials(const QString &serverIp, const QString &user, const QString &password,
                        const QString &checkCode) const;
    QString registerAccount(const Registration &form);
    QString recharge(const QString &user, const QString &password, const QString &cardNumber,
                     const QString &cardPassword);
    QString changePassword(const QString &user, const QString &oldPassword,
                           const QString &newPassword, const QString &confirmation);

    // Dotted line server addresses on 127.0.0.0/8, each once, in catalogue order; at most
    // limit of them.
    QStringList lineServerAddresses(qsizetype limit) const;
    // Whether the line server at this address lets the user in: only with the credentials
    // the client dials that line with, for an account that may log in.
    bool lineLogin(const QString &server, const QString &user, const QString &password) const;

private:
    const Account *findAccount(const QString &name) const;
    Account *findAccount(const QString &name);
    // "error", "expire" or "useup" when the login may not go on; empty when it may.
    QString refusal(const Account *account, const QString &password) const;
    const Line *findLine(const QString &server) const;
    QString answerStatus(const QString &user, const QString &uniqueId, const QString &link = {});

    mutable std::mutex m_mutex;
    Fixture m_fixture;
    mutable SessionTracker m_sessions;
    StatusLog m_statusLog;
};

// Reply words shared by several exchanges.
namespace reply {
inline constexpr char16_t kError[] = u"error";
inline constexpr char16_t kExpire[] = u"expire";
inline constexpr char16_t kUseUp[] = u"useup";
inline constexpr char16_t kOk[] = u"ok";
} // namespace reply

} // namespace voltari::backend
