// Who may log in on a line server: the service's side of the dial credentials.
#include "backend/backend.h"

#include "backend/netutil.h"

#include <QSet>

namespace voltari::backend {

namespace {

// Kinds the client dials with the account's own password under a composite name.
bool compositeKind(const QString &mark)
{
    return mark.size() == 1 && mark.at(0) >= u'3' && mark.at(0) <= u'7';
}

bool accepts(const Line &line, const Account &account, const QString &user, const QString &password)
{
    const bool ownPassword = password == account.password;
    if (line.mark == u"1")
        return ownPassword && user == account.name;
    if (compositeKind(line.mark))
        return ownPassword &&
               user == QStringLiteral("iwybafqrx8") + line.mark + QLatin1Char('\\') + account.name;
    switch (line.reply) {
    case CredentialReply::Account:
        return ownPassword && user == account.name;
    case CredentialReply::Issued: {
        const IssuedCredentials issued = IssuedFor(line, account.name);
        return user == issued.user && password == issued.password;
    }
    case CredentialReply::Composite: {
        QString composite = line.compositeUser;
        composite.replace(QStringLiteral("{user}"), account.name);
        return ownPassword && user == composite;
    }
    case CredentialReply::Refused:
        break;
    }
    return false;
}

} // namespace

QStringList Backend::lineServerAddresses(qsizetype limit) const
{
    std::lock_guard lock(m_mutex);
    QStringList addresses;
    QSet<QString> seen;
    for (const Area &area : m_fixture.areas) {
        for (const Line &line : area.lines) {
            if (addresses.size() >= limit)
                return addresses;
            // Dotted IPv4 only: the mapped IPv6 form is no address to bind.
            if (!line.server.contains(u':') && IsLoopbackAddress(line.server.toStdString()) &&
                !seen.contains(line.server)) {
                seen.insert(line.server);
                addresses.append(line.server);
            }
        }
    }
    return addresses;
}

bool Backend::lineLogin(const QString &server, const QString &user, const QString &password) const
{
    std::lock_guard lock(m_mutex);
    const Line *line = findLine(server);
    if (!line)
        return false;
    for (const Account &account : m_fixture.accounts) {
        // Expired, used-up and broken accounts are refused like a wrong password.
        if (refusal(&account, account.password).isEmpty() &&
            accepts(*line, account, user, password))
            return true;
    }
    return false;
}

} // namespace voltari::backend
