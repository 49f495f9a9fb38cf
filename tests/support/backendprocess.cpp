/*
 * Runs the test backend as a child process and drives it over HTTP control endpoints. start forks
 * and execs the backend binary with port 0 for every listener, reads the one line it prints to
 * stdout to learn the ports it chose, and stop ends it with SIGTERM and, after a grace period,
 * SIGKILL. The control setters post form-encoded fields to paths under /__control on the check
 * port, and the report getters fetch JSON from the same port and copy it into plain structs. While
 * no child runs, every control call returns false or nullopt.
 */
#include "support/backendprocess.h"

#include <httplib.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace voltari::test {

namespace {

// How long stop waits after SIGTERM before it sends SIGKILL.
constexpr int kStopGraceMs = 3000;

// The error pointer is optional; null means the caller does not want the text.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Reads one line from fd, waiting at most timeoutMs in all.
QByteArray readLine(int fd, int timeoutMs)
{
    // Reads in 256-byte chunks until a newline arrives, so the result may hold bytes past the
    // newline, or a partial line after a timeout, EOF or poll error. The time left is recomputed
    // each turn: with 2000 ms and a first chunk after 1500 ms, the next poll waits at most 500 ms.
    QByteArray line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!line.contains('\n')) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0)
            break;
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        line.append(buffer, n);
    }
    return line;
}

// The value is percent-encoded from UTF-8, leaving only unreserved characters, so "a b&c" becomes
// "a%20b%26c"; the name is used as given.
QString formField(const char *name, const QString &value)
{
    return QString::fromLatin1(name) + QLatin1Char('=') +
           QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

// SIGPIPE is ignored for the whole process, so writing to a closed socket fails with EPIPE instead
// of ending the process.
BackendProcess::BackendProcess()
{
    // A server that drops a connection mid-request must not kill the test process.
    std::signal(SIGPIPE, SIG_IGN);
}

BackendProcess::~BackendProcess()
{
    // Stopping in the destructor keeps a backend from outliving its test object.
    stop();
}

// Holds a real port only after a successful start; after stop the port is 0.
QString BackendProcess::checkHost() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_checkPort);
}

QString BackendProcess::fallbackHost() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_fallbackPort);
}

bool BackendProcess::start(const QString &fixturePath, QString *error, int startTimeoutMs)
{
    // Stops any earlier child first, so one object runs at most one backend.
    stop();
    const std::string binary = VOLTARI_BACKEND_BIN;
    const std::string fixture = fixturePath.toStdString();
    // Port 0 lets the backend pick free ports and report them on its first line. argv is built
    // before fork so the child needs no allocation.
    const char *argv[] = {
        binary.c_str(), "--fixture", fixture.c_str(), "--check-port", "0", "--fallback-port", "0",
        "--line-port",  "0",         nullptr};

    // Converted before fork for the same reason: the child may only make async-signal-safe calls.
    const std::string logFile = m_logFile.toStdString();
    int out[2];
    // With O_CLOEXEC both pipe ends close on exec; dup2 onto stdout makes a copy without that
    // flag, so the backend keeps only its stdout.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        setError(error, QStringLiteral("pipe failed"));
        return false;
    }
    // Taken before fork so the child can tell whether its parent has already gone.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(out[0]);
        ::close(out[1]);
        setError(error, QStringLiteral("fork failed"));
        return false;
    }
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        ::dup2(out[1], STDOUT_FILENO);
        // stdin reads from /dev/null; stderr is appended to the log file when one is set and is
        // otherwise inherited from the test process.
        const int devNull = ::open("/dev/null", O_RDONLY);
        if (devNull >= 0)
            ::dup2(devNull, STDIN_FILENO);
        if (!logFile.empty()) {
            const int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (log >= 0)
                ::dup2(log, STDERR_FILENO);
        }
        ::execv(argv[0], const_cast<char *const *>(argv));
        ::_exit(127);
    }
    ::close(out[1]);
    m_pid = pid;

    // With the parent's write end closed, a child that exits before printing (exec failing gives
    // code 127) makes readLine see EOF and return early.
    const QByteArray line = readLine(out[0], startTimeoutMs);
    ::close(out[0]);
    static const QRegularExpression form(
        QStringLiteral("listening check=127\\.0\\.0\\.1:(\\d+) fallback=127\\.0\\.0\\.1:(\\d+)"
                       "(?: lines=(\\d+))?"));
    const auto match = form.match(QString::fromUtf8(line));
    if (!match.hasMatch()) {
        // stop kills the child and clears the ports before the error is reported.
        stop();
        setError(error, QStringLiteral("voltari-backend did not start: \"%1\"")
                            .arg(QString::fromUtf8(line).trimmed()));
        return false;
    }
    m_checkPort = match.captured(1).toInt();
    m_fallbackPort = match.captured(2).toInt();
    m_linePort = match.captured(3).toInt();
    return true;
}

int BackendProcess::stop()
{
    // Returns -1 when no child runs; otherwise the raw waitpid status, to be read with the W*
    // macros.
    if (m_pid <= 0)
        return -1;
    int status = 0;
    ::kill(m_pid, SIGTERM);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kStopGraceMs);
    pid_t done = 0;
    // Polls every 10 ms for up to kStopGraceMs; a waitpid error also ends the loop and skips
    // SIGKILL, leaving status at 0.
    while ((done = ::waitpid(m_pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (done == 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &status, 0);
    }
    m_pid = -1;
    // Clearing the ports makes the host strings and control calls reflect that nothing runs.
    m_checkPort = m_fallbackPort = m_linePort = 0;
    return status;
}

bool BackendProcess::control(const char *path, const QString &form)
{
    if (m_pid <= 0)
        return false;
    // Control requests go to the check port with a 5 s read timeout; only status 200 counts as
    // success.
    httplib::Client client("127.0.0.1", m_checkPort);
    client.set_read_timeout(5, 0);
    const auto res = client.Post(path, form.toStdString(), "application/x-www-form-urlencoded");
    return res && res->status == 200;
}

bool BackendProcess::setLineFault(const QString &server, const QString &mode, int delayMs,
                                  int afterMs)
{
    // Fields are joined with '&' in this order into one form body.
    const QStringList fields = {formField("server", server), formField("mode", mode),
                                formField("delay_ms", QString::number(delayMs)),
                                formField("after_ms", QString::number(afterMs))};
    return control("/__control/linefault", fields.join(QLatin1Char('&')));
}

std::optional<QJsonObject> BackendProcess::controlJson(const char *path) const
{
    if (m_pid <= 0)
        return std::nullopt;
    httplib::Client client("127.0.0.1", m_checkPort);
    client.set_read_timeout(5, 0);
    const auto res = client.Get(path);
    if (!res || res->status != 200)
        return std::nullopt;
    // A body that is not a JSON object gives an empty object, not nullopt, so callers see empty
    // reports.
    return QJsonDocument::fromJson(QByteArray::fromStdString(res->body)).object();
}

std::optional<BackendProcess::LineReport> BackendProcess::lineReport() const
{
    const std::optional<QJsonObject> root = controlJson("/__control/lines");
    if (!root)
        return std::nullopt;
    LineReport report;
    // live maps each server name to its open line connections; a missing or non-numeric count
    // becomes 0.
    const QJsonObject live = root->value(QLatin1String("live")).toObject();
    for (auto it = live.begin(); it != live.end(); ++it)
        report.live.insert(it.key(), it.value().toInt());
    for (const QJsonValue &value : root->value(QLatin1String("logins")).toArray()) {
        const QJsonObject login = value.toObject();
        report.logins.append({login.value(QLatin1String("server")).toString(),
                              login.value(QLatin1String("user")).toString(),
                              login.value(QLatin1String("accepted")).toBool()});
    }
    return report;
}

// Linear search; with duplicate names the first field wins, and a missing name gives a null
// QString.
QString BackendProcess::StatusReport::value(const QString &name) const
{
    for (const auto &field : fields) {
        if (field.first == name)
            return field.second;
    }
    return {};
}

std::optional<BackendProcess::StatusRecord> BackendProcess::statusRecord() const
{
    const std::optional<QJsonObject> root = controlJson("/__control/reports");
    if (!root)
        return std::nullopt;
    StatusRecord record;
    for (const QJsonValue &value : root->value(QLatin1String("reports")).toArray()) {
        StatusReport report;
        for (const QJsonValue &field : value.toObject().value(QLatin1String("fields")).toArray())
            report.fields.append({field.toArray().at(0).toString(), field.toArray().at(1).toString()});
        report.reply = value.toObject().value(QLatin1String("reply")).toString();
        record.reports.append(report);
    }
    const QJsonObject sessions = root->value(QLatin1String("sessions")).toObject();
    for (auto it = sessions.begin(); it != sessions.end(); ++it)
        record.sessions.insert(it.key(), it.value().toInt());
    return record;
}

bool BackendProcess::setAccountState(const QString &name, const QString &state)
{
    return control("/__control/account",
                   QStringList{formField("name", name), formField("state", state)}.join(u'&'));
}

bool BackendProcess::setAccountMaxSessions(const QString &name, int maxSessions)
{
    return control("/__control/account",
                   QStringList{formField("name", name),
                               formField("max_sessions", QString::number(maxSessions))}
                       .join(u'&'));
}

int BackendProcess::liveLineConnections(const QString &server) const
{
    const auto report = lineReport();
    // Gives -1 when the report cannot be fetched and 0 for a server that is not listed.
    return report ? report->live.value(server, 0) : -1;
}

bool BackendProcess::setFault(const QString &port, const QString &path, const QString &mode,
                              int delayMs, const QString &body)
{
    const QStringList fields = {
        formField("port", port), formField("path", path), formField("mode", mode),
        formField("delay_ms", QString::number(delayMs)), formField("body", body)};
    return control("/__control/fault", fields.join(QLatin1Char('&')));
}

bool BackendProcess::reset()
{
    // Posts an empty form body.
    return control("/__control/reset", QString());
}

} // namespace voltari::test
