/*
 * Serves one listening port of the back end with an httplib server that the constructor wires up
 * in a fixed order. Each request first passes applyFault, which may answer in place of the page,
 * delay it, or let it through. Service pages go through exchange(), which parses the form or
 * query, insists on the required fields, asks the Backend, and encodes the reply in the reply code
 * page. After routing, spoilAnswer may damage the page's answer, and the logger writes one line
 * naming the fields but never their values. Loopback-only /__control routes set faults, change
 * accounts, report state and reset everything, and are themselves never faulted.
 */
#include "backend/httpfront.h"

#include "backend/gbk.h"
#include "backend/hostile.h"
#include "backend/log.h"
#include "backend/netutil.h"
#include "backend/pages.h"

#include <QJsonDocument>

namespace voltari::backend {

namespace {

using httplib::Request;
using httplib::Response;
using Handled = httplib::Server::HandlerResponse;

const char *const kServicePath = "/sysadmin/useradmin/";
const char *const kControlPath = "/__control";

std::string contentType()
{
    return "text/html; charset=" + ReplyCharset().toStdString();
}

// Service answers are encoded with EncodeReply and labelled with the same code page that
// ReplyCharset names.
void answerText(Response &res, const QString &text, int status = 200)
{
    const QByteArray bytes = EncodeReply(text);
    res.status = status;
    res.set_content(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                    contentType());
}

// Control and error answers are always UTF-8 plain text with a trailing newline, whatever the
// reply code page.
void answerPlain(Response &res, int status, const std::string &text)
{
    res.status = status;
    res.set_content(text + "\n", "text/plain; charset=UTF-8");
}

void answerJson(Response &res, const QJsonObject &json)
{
    res.set_content(QJsonDocument(json).toJson(QJsonDocument::Compact).toStdString(),
                    "application/json");
}

// matches[1] is the optional "(_en|_tw)?" group of an exchange() pattern; when the group did not
// match its text is empty, and routes without the group have no second match, so both give Plain.
Variant variantOf(const Request &req)
{
    if (req.matches.size() > 1) {
        const std::string suffix = req.matches[1].str();
        if (suffix == "_en")
            return Variant::En;
        if (suffix == "_tw")
            return Variant::Tw;
    }
    return Variant::Plain;
}

QString portName(PortRole role)
{
    return role == PortRole::Check ? QStringLiteral("check") : QStringLiteral("fallback");
}

// Field names only; values never reach the log.
QString fieldNames(const Request &req)
{
    QStringList names;
    // A form that fails to parse adds a single "<malformed>"; otherwise each name is passed
    // through Printable with a limit of 40.
    auto collect = [&names](std::string_view encoded) {
        const auto form = ParseForm(encoded);
        if (!form) {
            names.append(QStringLiteral("<malformed>"));
            return;
        }
        for (const QString &name : form->names())
            names.append(Printable(name, 40));
    };
    collect(QueryOf(req.target));
    // rfind(..., 0) == 0 is a prefix test, so a type with "; charset=..." after it also counts;
    // larger bodies are not parsed for the log.
    if (req.body.size() <= HttpFront::kMaxPayload &&
        req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0)
        collect(req.body);
    // For example 25 names are logged as the first 20 followed by "...".
    if (names.size() > 20)
        names = names.mid(0, 20) << QStringLiteral("...");
    return names.join(QLatin1Char(','));
}

bool fromLoopback(const Request &req, Response &res)
{
    // Any other client gets 403 and the caller must return without acting.
    if (IsLoopbackAddress(req.remote_addr))
        return true;
    answerPlain(res, 403, "control is for loopback clients only");
    return false;
}

// The optional fields of an account change; nothing when one is present but invalid.
std::optional<Backend::AccountChange> ParseAccountChange(const FormFields &form)
{
    Backend::AccountChange change;
    // An absent state leaves change.state unset; a present but unknown name refuses the whole
    // change.
    if (form.has(QStringLiteral("state"))) {
        change.state = ParseAccountState(form.value(QStringLiteral("state")));
        if (!change.state)
            return std::nullopt;
    }
    // Both integer fields are handled alike through pointers to their targets; an absent field
    // leaves its target as it was, while "abc" or "-1" refuses the change.
    for (const auto &[name, target] :
         {std::pair{"days_left", &change.daysLeft}, std::pair{"max_sessions", &change.maxSessions}}) {
        if (!form.has(QLatin1String(name)))
            continue;
        bool ok = false;
        // Base 10 makes "010" read as 10.
        const int value = form.value(QLatin1String(name)).toInt(&ok, 10);
        if (!ok || value < 0)
            return std::nullopt;
        *target = value;
    }
    return change;
}

} // namespace

HttpFront::HttpFront(Backend &backend, FaultTable &faults, LineServers &lines, PortRole role,
                     std::function<QString()> resetState)
    : m_backend(backend), m_faults(faults), m_lines(lines), m_role(role),
      m_resetState(std::move(resetState))
{
    // Bodies over kMaxPayload are refused by httplib before any handler runs.
    m_server.set_payload_max_length(kMaxPayload);
    // Returning Handled from here skips routing entirely; Unhandled lets the matching route
    // answer.
    m_server.set_pre_routing_handler(
        [this](const Request &req, Response &res) { return applyFault(req, res); });
    // Runs after the route handler has filled the response, which is what lets SpoilAnswer change
    // a finished answer.
    m_server.set_post_routing_handler(
        [this](const Request &req, Response &res) { spoilAnswer(req, res); });
    m_server.set_logger([this](const Request &req, const Response &res) { log(req, res); });
    // Fills in a body only when none was set, so the empty 404 of installPages becomes "error
    // 404".
    m_server.set_error_handler([](const Request &, Response &res) {
        if (res.body.empty())
            answerPlain(res, res.status, "error " + std::to_string(res.status));
    });
    // Routes are tried in the order they are added, so the catch-all of installPages must come
    // last.
    installControl();
    installLineControl();
    installExchanges();
    installPages();
}

Handled HttpFront::applyFault(const Request &req, Response &res)
{
    // Control requests are never faulted, so a test can always undo what it set.
    if (req.path.rfind(kControlPath, 0) == 0)
        return Handled::Unhandled;
    // The table is consulted on every request, so a fault set through control applies from the
    // next request on.
    const Fault fault = m_faults.lookup(m_role, QString::fromStdString(req.path));
    switch (fault.mode) {
    case FaultMode::None:
        return Handled::Unhandled;
    case FaultMode::Slow:
        // The result of sleep is ignored; the page then answers normally, only later.
        m_faults.sleep(fault.delayMs);
        return Handled::Unhandled;
    case FaultMode::Down:
        // When DropConnection reports failure, a 503 "down" answer is sent instead.
        if (!DropConnection(req.local_port, req.remote_addr, req.remote_port))
            answerPlain(res, 503, "down");
        return Handled::Handled;
    case FaultMode::Empty:
        // 200 with a zero-length body, yet still labelled as a reply in the code page.
        res.status = 200;
        res.set_content(std::string(), contentType());
        return Handled::Handled;
    case FaultMode::Body:
        answerText(res, fault.body);
        return Handled::Handled;
    case FaultMode::Status500:
        answerPlain(res, 500, "Internal Server Error");
        return Handled::Handled;
    case FaultMode::Binary:
        AnswerBinary(res);
        return Handled::Handled;
    case FaultMode::Oversize:
        AnswerOversize(res);
        return Handled::Handled;
    case FaultMode::Trickle:
        AnswerTrickle(res, m_faults, fault.delayMs);
        return Handled::Handled;
    case FaultMode::WrongType:
    case FaultMode::Truncated:
    case FaultMode::CloseMidBody:
        return Handled::Unhandled; // the page answers; spoilAnswer() then spoils it
    }
    // Only reached when fault.mode holds a value outside the listed cases.
    return Handled::Unhandled;
}

void HttpFront::spoilAnswer(const Request &req, Response &res)
{
    // Control paths are skipped here too, matching applyFault.
    if (req.path.rfind(kControlPath, 0) == 0)
        return;
    SpoilAnswer(m_faults.lookup(m_role, QString::fromStdString(req.path)).mode, res);
}

void HttpFront::installControl()
{
    m_server.Post("/__control/fault", [this](const Request &req, Response &res) {
        if (!fromLoopback(req, res))
            return;
        // Control fields are read from the body only; a query string is ignored.
        const auto form = ParseForm(req.body);
        if (!form || !form->firstMissing({QStringLiteral("port"), QStringLiteral("path"),
                                          QStringLiteral("mode")})
                          .isEmpty())
            return answerPlain(res, 400, "fields: port, path, mode [, delay_ms, body]");
        const auto mode = ParseFaultMode(form->value(QStringLiteral("mode")));
        bool delayOk = true;
        const QString delayText = form->value(QStringLiteral("delay_ms"));
        // An empty delay_ms means 0; a non-number or a negative number is refused just below.
        const int delay = delayText.isEmpty() ? 0 : delayText.toInt(&delayOk);
        if (!mode || !delayOk || delay < 0)
            return answerPlain(res, 400, "bad mode or delay_ms");
        const Fault fault{*mode, delay, form->value(QStringLiteral("body"))};
        // The table decides which port and path texts it accepts; a refusal is reported with the
        // rule in the message.
        if (!m_faults.set(form->value(QStringLiteral("port")), form->value(QStringLiteral("path")),
                          fault))
            return answerPlain(res, 400, "port is check, fallback or both; path is not empty");
        answerPlain(res, 200, "ok");
    });
    m_server.Post("/__control/reset", [this](const Request &req, Response &res) {
        if (!fromLoopback(req, res))
            return;
        // Clears the path faults and line state first, then reloads the fixture through the
        // callback; a non-empty error text becomes a 500 answer.
        m_faults.clear();
        m_lines.reset();
        const QString error = m_resetState();
        if (!error.isEmpty())
            return answerPlain(res, 500, error.toStdString());
        answerPlain(res, 200, "ok");
    });
}

void HttpFront::installLineControl()
{
    m_server.Post("/__control/linefault", [this](const Request &req, Response &res) {
        if (!fromLoopback(req, res))
            return;
        const auto form = ParseForm(req.body);
        if (!form ||
            !form->firstMissing({QStringLiteral("server"), QStringLiteral("mode")}).isEmpty())
            return answerPlain(res, 400, "fields: server, mode [, delay_ms, after_ms]");
        const auto mode = ParseLineFaultMode(form->value(QStringLiteral("mode")));
        // Gives 0 for an empty field and -1 for a non-number or negative value, which the check
        // below refuses.
        const auto milliseconds = [&form](const char *name) {
            const QString text = form->value(QLatin1String(name));
            bool ok = true;
            const int value = text.isEmpty() ? 0 : text.toInt(&ok);
            return ok && value >= 0 ? value : -1;
        };
        // value_or lets the struct be built before the check; an unknown mode is still refused
        // just below.
        const LineFault fault{mode.value_or(LineFaultMode::None), milliseconds("delay_ms"),
                              milliseconds("after_ms")};
        if (!mode || fault.delayMs < 0 || fault.afterMs < 0)
            return answerPlain(res, 400, "bad mode, delay_ms or after_ms");
        // Whether the server text is accepted is for LineServers to decide.
        if (!m_lines.setFault(form->value(QStringLiteral("server")), fault))
            return answerPlain(res, 400, "server is a line address or *");
        answerPlain(res, 200, "ok");
    });
    m_server.Post("/__control/account", [this](const Request &req, Response &res) {
        if (!fromLoopback(req, res))
            return;
        const auto form = ParseForm(req.body);
        // Only name is required; the other fields are optional and checked by ParseAccountChange.
        if (!form || !form->has(QStringLiteral("name")))
            return answerPlain(res, 400, "fields: name [, state, days_left, max_sessions]");
        const auto change = ParseAccountChange(*form);
        if (!change)
            return answerPlain(res, 400, "bad state, days_left or max_sessions");
        // A false result from the Backend is answered as an unknown account.
        if (!m_backend.changeAccount(form->value(QStringLiteral("name")), *change))
            return answerPlain(res, 404, "no such account");
        answerPlain(res, 200, "ok");
    });
    m_server.Get("/__control/reports", [this](const Request &req, Response &res) {
        if (!fromLoopback(req, res))
            return;
        answerJson(res, m_backend.statusRecord());
    });
    m_server.Get("/__control/lines", [this](const Request &req, Response &res) {
        if (!fromLoopback(req, res))
            return;
        answerJson(res, m_lines.report());
    });
}

void HttpFront::exchange(bool post, const std::string &page, bool variants,
                         const QStringList &fields, Answer answer)
{
    // For example page "usercheckqx25" with variants gives
    // "/sysadmin/useradmin/usercheckqx25(_en|_tw)?\.php", which matches the plain, "_en" and "_tw"
    // pages.
    const std::string pattern =
        std::string(kServicePath) + page + (variants ? "(_en|_tw)?" : "") + "\\.php";
    // fields and answer are moved into the handler, which carries them for the life of the route.
    auto handler = [fields, answer = std::move(answer), post](const Request &req, Response &res) {
        // A POST page reads only its body and a GET page only its query; the other source is
        // ignored.
        const auto form = ParseForm(post ? std::string_view(req.body) : QueryOf(req.target));
        if (!form)
            return answerPlain(res, 400, "malformed form or query");
        // Presence is all that is checked here: a field sent with an empty value counts as
        // present.
        const QString missing = form->firstMissing(fields);
        if (!missing.isEmpty())
            return answerPlain(res, 400, "missing field " + missing.toStdString());
        answerText(res, answer(*form, variantOf(req)));
    };
    if (post)
        m_server.Post(pattern, handler);
    else
        m_server.Get(pattern, handler);
}

void HttpFront::installExchanges()
{
    const auto s = [](const char16_t *name) { return QString::fromUtf16(name); };
    const QString user = s(u"UserID"), pass = s(u"Upassword");

    // The node check takes no fields; its answer depends on the port role and both addresses of
    // the connection.
    m_server.Get(std::string(kServicePath) + "netcheckqx25\\.php", [this](const Request &req,
                                                                          Response &res) {
        answerText(res, m_backend.nodeInfo(m_role, QString::fromStdString(req.remote_addr),
                                           QString::fromStdString(req.local_addr)));
    });
    exchange(true, "usercheckqx25", true, {user, pass},
             [this, user, pass](const FormFields &f, Variant v) {
                 return m_backend.userCheck(v, f.value(user), f.value(pass));
             });
    exchange(true, "datecheckqx25", true, {user, pass},
             [this, user, pass](const FormFields &f, Variant v) {
                 return m_backend.expiry(v, f.value(user), f.value(pass));
             });
    // Both list pages share the same fields and Backend call.
    for (const char *page : {"vpnlistqx25", "flushvpnlistqx25"}) {
        exchange(false, page, true, {s(u"viewstr"), s(u"viewuser")},
                 [this, s](const FormFields &f, Variant v) {
                     return m_backend.lineList(v, f.value(s(u"viewstr")), f.value(s(u"viewuser")));
                 });
    }
    exchange(false, "routelistqx25", true, {},
             [this](const FormFields &, Variant v) { return m_backend.routeList(v); });
    // variants is false, so only the plain page exists for the status report and the later pages.
    exchange(true, "statuscheckqx25", false,
             {s(u"serverip"), s(u"userpeerip"), s(u"clientip"), s(u"uniqueid"), s(u"username"),
              s(u"xmitdata"), s(u"recvdata"), s(u"onlinetime")},
             [this](const FormFields &f, Variant) { return m_backend.statusReport(f); });
    exchange(true, "ipcheckqx25", false, {s(u"serverip"), s(u"username"), pass, s(u"checkcode")},
             [this, s, pass](const FormFields &f, Variant) {
                 return m_backend.credentials(f.value(s(u"serverip")), f.value(s(u"username")),
                                              f.value(pass), f.value(s(u"checkcode")));
             });
    // The order matters: the handler below passes the values to registerAccount by position.
    const QStringList registration = {user,
                                      pass,
                                      s(u"Upassword2"),
                                      s(u"User_True"),
                                      s(u"User_Mobile"),
                                      s(u"Email_Address"),
                                      s(u"User_QQ"),
                                      s(u"User_Address")};
    exchange(true, "user_self_new_saveqx25", false, registration,
             [this, registration](const FormFields &f, Variant) {
                 QStringList v;
                 for (const QString &name : registration)
                     v.append(f.value(name));
                 // v always has eight entries, one for each registration name, so indexes 0 to 7
                 // are valid.
                 return m_backend.registerAccount({v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]});
             });
    exchange(true, "reckon_new_saveqx25", false, {user, pass, s(u"mycardid"), s(u"mycardpass")},
             [this, user, pass, s](const FormFields &f, Variant) {
                 return m_backend.recharge(f.value(user), f.value(pass), f.value(s(u"mycardid")),
                                           f.value(s(u"mycardpass")));
             });
    exchange(true, "mypass_saveqx25", false, {user, pass, s(u"Upassword1"), s(u"Upassword2")},
             [this, user, pass, s](const FormFields &f, Variant) {
                 return m_backend.changePassword(f.value(user), f.value(pass),
                                                 f.value(s(u"Upassword1")),
                                                 f.value(s(u"Upassword2")));
             });
}

void HttpFront::installPages()
{
    // Last, so the service pages above take precedence.
    m_server.Get("/.*", [](const Request &req, Response &res) {
        const auto page = StaticPage(req.path);
        if (!page) {
            // The body stays empty here so that the error handler adds its "error 404" text.
            res.status = 404;
            return;
        }
        res.set_content(*page, "text/html; charset=UTF-8");
    });
}

void HttpFront::log(const Request &req, const Response &res) const
{
    // For example "check POST /sysadmin/useradmin/usercheckqx25.php [UserID,Upassword] 200".
    LogLine(QStringLiteral("%1 %2 %3 [%4] %5")
                .arg(portName(m_role), QString::fromStdString(req.method),
                     Printable(QString::fromStdString(req.path), 200), fieldNames(req))
                .arg(res.status));
}

} // namespace voltari::backend
