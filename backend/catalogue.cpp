// Line list, route list and dial credentials.
#include "backend/backend.h"

#include "backend/obscure.h"
#include "buildsettings.h"

namespace voltari::backend {

namespace {

// Every line of both lists, and each section's blank separator line, ends with CRLF.
const QString kLineEnd = QStringLiteral("\r\n");

// Falls back to the plain name when the requested variant's name is empty; Plain always gets the
// plain name.
QString pick(Variant variant, const QString &name, const QString &nameEn, const QString &nameTw)
{
    if (variant == Variant::En && !nameEn.isEmpty())
        return nameEn;
    if (variant == Variant::Tw && !nameTw.isEmpty())
        return nameTw;
    return name;
}

QString globalModeName(Variant variant)
{
    // The client recognises the global mode by exactly these names.
    return variant == Variant::En ? QStringLiteral("global") : QStringLiteral("全局加速");
}

QString twiceBase64(const QString &text)
{
    // EncodeBase64Text is applied to its own output, so the client must decode twice.
    return EncodeBase64Text(EncodeBase64Text(text));
}

} // namespace

// Each area becomes a "[name]" header, then one "name=encoded server,rate,l2tp,mark" line per
// line, then a blank line. For example: "[Area]", "Line A=<LayeredEncodeB of server>,100,1,2", "".
QString Backend::lineList(Variant variant, const QString &viewKey, const QString &user) const
{
    std::lock_guard lock(m_mutex);
    const Account *account = findAccount(user);
    // A bad user or view key gets an empty reply, not an error word.
    if (!account || viewKey != ViewKey(account->name, account->password))
        return {};
    QString out;
    for (const Area &area : m_fixture.areas) {
        out += QLatin1Char('[') + pick(variant, area.name, area.nameEn, area.nameTw) +
               QLatin1Char(']') + kLineEnd;
        for (const Line &line : area.lines) {
            out += pick(variant, line.name, line.nameEn, line.nameTw) + QLatin1Char('=') +
                   LayeredEncodeB(line.server) + QLatin1Char(',') + line.rate + QLatin1Char(',') +
                   QString::number(line.l2tp) + QLatin1Char(',') + line.mark + kLineEnd;
        }
        out += kLineEnd;
    }
    return out;
}

QString Backend::routeList(Variant variant) const
{
    std::lock_guard lock(m_mutex);
    // The first mode is always global; it carries no routes of its own.
    QString out =
        QLatin1Char('[') + globalModeName(variant) + QLatin1Char(']') + kLineEnd + kLineEnd;
    for (const RoutingMode &mode : m_fixture.routingModes) {
        out += QLatin1Char('[') + pick(variant, mode.name, mode.nameEn, mode.nameTw) +
               QLatin1Char(']') + kLineEnd;
        // Keys restart at r1 for every mode.
        int key = 0;
        for (const QString &network : mode.networks) {
            const QStringList parts = network.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            out += QStringLiteral("r%1=").arg(++key) + parts.value(0) + QLatin1Char('|') +
                   parts.value(1) + kLineEnd;
        }
        out += kLineEnd;
    }
    return out;
}

const Line *Backend::findLine(const QString &server) const
{
    for (const Area &area : m_fixture.areas) {
        for (const Line &line : area.lines) {
            // The match is case-insensitive; with duplicate servers, the first one in area order
            // wins.
            if (line.server.compare(server, Qt::CaseInsensitive) == 0)
                return &line;
        }
    }
    return nullptr;
}

QString Backend::credentials(const QString &serverIp, const QString &user, const QString &password,
                             const QString &checkCode) const
{
    std::lock_guard lock(m_mutex);
    const Account *account = findAccount(user);
    QString refused = refusal(account, password);
    if (!refused.isEmpty())
        return refused;
    // A wrong check code gets the same "error" as a bad password or unknown line, and is only
    // checked after the account passes refusal().
    if (checkCode != CheckCode(user, password))
        return QString::fromUtf16(reply::kError);
    const Line *line = findLine(serverIp);
    if (!line)
        return QString::fromUtf16(reply::kError);

    switch (line->reply) {
    case CredentialReply::Account:
        return QString::fromLatin1(build::kAccountToken);
    case CredentialReply::Issued: {
        // The user is twice base64-encoded, the password is run through LayeredEncodeA, and the
        // kSplitIssued separator joins them.
        const IssuedCredentials issued = IssuedFor(*line, account->name);
        return twiceBase64(issued.user) + QString::fromLatin1(build::kSplitIssued) +
               LayeredEncodeA(issued.password);
    }
    case CredentialReply::Composite: {
        QString composite = line->compositeUser;
        // Every "{user}" is replaced with the account name. fixture.cpp defaults compositeUser to
        // "vx" plus the mark plus "-{user}".
        composite.replace(QStringLiteral("{user}"), account->name);
        // The client reads the second piece; the first must not be empty or the
        // split would drop it.
        return twiceBase64(account->name) + QString::fromLatin1(build::kSplitComposite) +
               twiceBase64(composite);
    }
    case CredentialReply::Refused:
        break;
    }
    // Neither separator: the client says it cannot query the line.
    return QStringLiteral("none");
}

} // namespace voltari::backend
