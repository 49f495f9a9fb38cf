/*
 * Turns a JSON fixture into a Fixture. The text is parsed, the host placeholders are replaced in
 * every string, and then the node, settings, accounts, cards, areas with their lines, and routing
 * modes are read in that order. One Reader keeps only the first complaint, with its place such as
 * "areas[1].lines[0]". Reading goes on after a complaint, but a Fixture is returned only when none
 * was made. AccountStateNames feeds both ParseAccountState and the account reader, so both accept
 * the same words.
 */
#include "backend/fixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace voltari::backend {

const std::vector<std::pair<const char16_t *, AccountState>> &AccountStateNames()
{
    // The function-local static is built once, on first call.
    static const std::vector<std::pair<const char16_t *, AccountState>> names = {
        {u"normal", AccountState::Normal},
        {u"expired", AccountState::Expired},
        {u"used-up", AccountState::UsedUp},
        {u"error", AccountState::Error}};
    return names;
}

std::optional<AccountState> ParseAccountState(const QString &name)
{
    for (const auto &[text, state] : AccountStateNames()) {
        // Matching is exact and case-sensitive: "Normal" or "used_up" give nullopt.
        if (name == QStringView(text))
            return state;
    }
    return std::nullopt;
}

namespace {

QJsonValue substitute(const QJsonValue &value, const QString &check, const QString &fallback)
{
    if (value.isString()) {
        QString text = value.toString();
        text.replace(QStringLiteral("{check}"), check);
        text.replace(QStringLiteral("{fallback}"), fallback);
        return text;
    }
    if (value.isArray()) {
        QJsonArray out;
        for (const auto &item : value.toArray())
            out.append(substitute(item, check, fallback));
        return out;
    }
    if (value.isObject()) {
        QJsonObject out;
        const QJsonObject in = value.toObject();
        for (auto it = in.begin(); it != in.end(); ++it)
            out.insert(it.key(), substitute(it.value(), check, fallback));
        return out;
    }
    return value;
}

// Reads fields and keeps the first complaint.
class Reader {
public:
    QString error;

    bool ok() const { return error.isEmpty(); }

    void fail(const QString &where, const QString &what)
    {
        // Later failures are dropped, so the message always names the earliest problem found.
        if (error.isEmpty())
            error = where + QStringLiteral(": ") + what;
    }

    // A missing or null key gives the fallback and fails only when required. A number is accepted
    // and written as integer text, so 2 becomes "2". Any other non-string fails.
    QString text(const QJsonObject &o, const char *key, const QString &where, bool required = false,
                 const QString &fallback = QString())
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) {
            if (required)
                fail(where, QStringLiteral("missing \"%1\"").arg(QLatin1String(key)));
            return fallback;
        }
        if (v.isDouble())
            return QString::number(v.toInteger());
        if (!v.isString())
            fail(where, QStringLiteral("\"%1\" must be a string").arg(QLatin1String(key)));
        return v.toString();
    }

    // A missing or null key returns the fallback without failing. Booleans count as 1 or 0.
    int integer(const QJsonObject &o, const char *key, const QString &where, int fallback)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return fallback;
        if (v.isBool())
            return v.toBool() ? 1 : 0;
        // A number whose integer conversion differs from its double value fails, as 1.5 does; a
        // non-number fails too.
        if (!v.isDouble() || v.toDouble() != static_cast<double>(v.toInteger()))
            fail(where, QStringLiteral("\"%1\" must be an integer").arg(QLatin1String(key)));
        return static_cast<int>(v.toInteger());
    }

    // Missing or empty text picks the fallback. A word not in names, compared case-sensitively,
    // fails and also returns the fallback.
    template <typename E>
    E choice(const QJsonObject &o, const char *key, const QString &where,
             const std::vector<std::pair<const char16_t *, E>> &names, E fallback)
    {
        const QString name = text(o, key, where);
        if (name.isEmpty())
            return fallback;
        for (const auto &entry : names) {
            if (name == QStringView(entry.first))
                return entry.second;
        }
        fail(where, QStringLiteral("unknown %1 \"%2\"").arg(QLatin1String(key), name));
        return fallback;
    }

    // A missing or null key gives an empty array silently; any other non-array fails and also
    // reads as empty.
    QJsonArray array(const QJsonObject &o, const char *key, const QString &where)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isUndefined() && !v.isNull() && !v.isArray())
            fail(where, QStringLiteral("\"%1\" must be an array").arg(QLatin1String(key)));
        return v.toArray();
    }
};

// For example, place("cards", 2) is "cards[2]".
QString place(const char *what, qsizetype index)
{
    return QStringLiteral("%1[%2]").arg(QLatin1String(what)).arg(index);
}

// Mark "2" defaults to Issued and "8" to Composite. Any other mark, including an empty one,
// defaults to Account. An explicit "reply" field overrides all of these.
CredentialReply defaultReply(const QString &mark)
{
    if (mark == u"2")
        return CredentialReply::Issued;
    if (mark == u"8")
        return CredentialReply::Composite;
    return CredentialReply::Account;
}

Line readLine(Reader &r, const QJsonObject &o, const QString &where)
{
    Line line;
    line.name = r.text(o, "name", where, true);
    line.nameEn = r.text(o, "name_en", where);
    line.nameTw = r.text(o, "name_tw", where);
    line.server = r.text(o, "server", where, true);
    line.rate = r.text(o, "rate", where);
    line.l2tp = r.integer(o, "l2tp", where, 0);
    line.mark = r.text(o, "mark", where);
    line.reply = r.choice<CredentialReply>(o, "reply", where,
                                           {{u"account", CredentialReply::Account},
                                            {u"issued", CredentialReply::Issued},
                                            {u"composite", CredentialReply::Composite},
                                            {u"refused", CredentialReply::Refused}},
                                           defaultReply(line.mark));
    line.issuedUser = r.text(o, "issued_user", where);
    line.issuedPassword = r.text(o, "issued_password", where);
    // The default depends on the mark, so mark "8" gives "vx8-{user}". credentials() replaces the
    // placeholder later.
    line.compositeUser = r.text(o, "composite_user", where, false,
                                QStringLiteral("vx") + line.mark + QStringLiteral("-{user}"));
    // A name of only spaces passes the required check in text() but is refused here.
    if (line.name.trimmed().isEmpty() && r.ok())
        r.fail(where, QStringLiteral("empty line name"));
    return line;
}

// A missing "node" reads as an empty object, so every default applies. Version, update mode and
// route-list text keep the initial values from f; both service hosts default to checkHost.
void readNode(Reader &r, const QJsonObject &o, Fixture &f, const QString &checkHost)
{
    const QString where = QStringLiteral("node");
    NodeInfo &n = f.node;
    n.clientIp = r.text(o, "client_ip", where);
    n.serviceIp = r.text(o, "service_ip", where);
    n.serverVersion = r.text(o, "server_version", where, false, n.serverVersion);
    n.updateMode = r.text(o, "update_mode", where, false, n.updateMode);
    n.updateUrl = r.text(o, "update_url", where);
    n.serviceHost = r.text(o, "service_host", where, false, checkHost);
    n.altServiceHost = r.text(o, "alt_service_host", where, false, checkHost);
    n.routeListOffered = r.text(o, "route_list_offered", where, false, n.routeListOffered);
}

bool validNetwork(const QString &network)
{
    static const QRegularExpression form(
        QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\s+"
                       "(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const auto match = form.match(network.trimmed());
    if (!match.hasMatch())
        return false;
    for (int i = 1; i <= 8; ++i) {
        if (match.captured(i).toInt() > 255)
            return false;
    }
    return true;
}

} // namespace

std::optional<Fixture> ParseFixture(const QByteArray &json, const QString &checkHost,
                                    const QString &fallbackHost, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    Reader r;
    // Unparsable text or a top level that is not an object stops here, before any fields are read.
    if (doc.isNull())
        r.fail(QStringLiteral("JSON"), parseError.errorString());
    else if (!doc.isObject())
        r.fail(QStringLiteral("JSON"), QStringLiteral("the top level must be an object"));
    if (!r.ok()) {
        if (error)
            *error = r.error;
        return std::nullopt;
    }

    // Substitution runs before any field is read, so placeholders work in any string field,
    // including nested ones.
    const QJsonObject root = substitute(doc.object(), checkHost, fallbackHost).toObject();
    Fixture f;
    const QString top = QStringLiteral("fixture");
    readNode(r, root.value(QLatin1String("node")).toObject(), f, checkHost);
    // Any non-zero integer or true opens registration; a missing key leaves it open.
    f.registrationOpen = r.integer(root, "registration_open", top, 1) != 0;
    f.newAccountDays = r.integer(root, "new_account_days", top, f.newAccountDays);
    f.newAccountMaxSessions = r.integer(root, "new_account_max_sessions", top, 1);
    // The Fixture's initial time to live is passed to the Reader as an int and used when the key
    // is absent.
    f.sessionTtlMs = r.integer(root, "session_ttl_ms", top, static_cast<int>(f.sessionTtlMs));

    const QJsonArray accounts = r.array(root, "accounts", top);
    for (qsizetype i = 0; i < accounts.size(); ++i) {
        // An entry that is not an object reads as an empty object, so it fails on its required
        // name.
        const QJsonObject o = accounts.at(i).toObject();
        const QString where = place("accounts", i);
        Account a;
        a.name = r.text(o, "name", where, true);
        a.password = r.text(o, "password", where, true);
        a.state = r.choice<AccountState>(o, "state", where, AccountStateNames(),
                                         AccountState::Normal);
        // Defaults: Normal state, 30 days and 1 session per account.
        a.daysLeft = r.integer(o, "days_left", where, 30);
        a.maxSessions = r.integer(o, "max_sessions", where, 1);
        f.accounts.push_back(a);
    }

    const QJsonArray cards = r.array(root, "cards", top);
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const QJsonObject o = cards.at(i).toObject();
        const QString where = place("cards", i);
        Card c;
        c.number = r.text(o, "number", where, true);
        c.password = r.text(o, "password", where, true);
        c.state = r.choice<CardState>(o, "state", where,
                                      {{u"unused", CardState::Unused},
                                       {u"used", CardState::Used},
                                       {u"expired", CardState::Expired}},
                                      CardState::Unused);
        // Cards default to Unused and 30 days.
        c.days = r.integer(o, "days", where, 30);
        f.cards.push_back(c);
    }

    const QJsonArray areas = r.array(root, "areas", top);
    for (qsizetype i = 0; i < areas.size(); ++i) {
        const QJsonObject o = areas.at(i).toObject();
        const QString where = place("areas", i);
        Area area;
        area.name = r.text(o, "name", where, true);
        area.nameEn = r.text(o, "name_en", where);
        area.nameTw = r.text(o, "name_tw", where);
        const QJsonArray lines = r.array(o, "lines", where);
        for (qsizetype j = 0; j < lines.size(); ++j)
            area.lines.push_back(
                readLine(r, lines.at(j).toObject(), where + QLatin1Char('.') + place("lines", j)));
        f.areas.push_back(area);
    }

    const QJsonArray modes = r.array(root, "routing_modes", top);
    for (qsizetype i = 0; i < modes.size(); ++i) {
        const QJsonObject o = modes.at(i).toObject();
        const QString where = place("routing_modes", i);
        RoutingMode mode;
        mode.name = r.text(o, "name", where, true);
        mode.nameEn = r.text(o, "name_en", where);
        mode.nameTw = r.text(o, "name_tw", where);
        for (const auto &v : r.array(o, "networks", where)) {
            // A non-string entry becomes an empty string, which validNetwork refuses.
            const QString network = v.toString();
            if (!validNetwork(network))
                r.fail(where, QStringLiteral("bad network \"%1\"").arg(network));
            // simplified() collapses inner whitespace to single spaces, which routeList relies on
            // when it splits on a space.
            mode.networks.append(network.simplified());
        }
        f.routingModes.push_back(mode);
    }

    // Any complaint anywhere discards the whole fixture.
    if (!r.ok()) {
        if (error)
            *error = r.error;
        return std::nullopt;
    }
    return f;
}

std::optional<Fixture> LoadFixture(const QString &path, const QString &checkHost,
                                   const QString &fallbackHost, QString *error)
{
    QFile file(path);
    // An open failure is reported as the path and the file error; other errors come from
    // ParseFixture.
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = path + QStringLiteral(": ") + file.errorString();
        return std::nullopt;
    }
    return ParseFixture(file.readAll(), checkHost, fallbackHost, error);
}

} // namespace voltari::backend
