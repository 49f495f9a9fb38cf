/*
 * Starts the built helper in the object's own temporary folder and tells the caller when its Unix
 * socket first accepts a connection. start builds every argument and environment string before
 * fork, so the child only sets its death signal, redirects stderr and execs. It then polls every
 * 20 ms until a connect succeeds, the child exits, or 10 s pass. stop and kill both reap through
 * waitFor, whose INT_MIN result means time ran out. RunAsUnprivileged forks a child that gives up
 * root before running body.
 */
#include "support/helperprocess.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <climits>
#include <functional>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace voltari::test {

namespace {

// True only when a stream connect to the socket at path succeeds; each call opens and closes its
// own descriptor.
bool accepts(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zero-initialised, so a name shorter than sun_path keeps its terminating zero;
    // a name that leaves no room for it is refused without trying.
    if (std::size_t(name.size()) >= sizeof(address.sun_path))
        return false;
    std::copy(name.begin(), name.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool ok =
        fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// Returns the wait status once the child is reaped, -1 when waitpid fails, or INT_MIN when
// timeoutMs passes; 10000 ms allows 501 checks, 20 ms apart.
int waitFor(pid_t pid, int timeoutMs)
{
    for (int waited = 0; waited <= timeoutMs; waited += 20) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return status;
        if (done < 0)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return INT_MIN;
}

void setError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

} // namespace

HelperProcess::HelperProcess() = default;

HelperProcess::~HelperProcess()
{
    stop();
}

QString HelperProcess::socketPath() const
{
    return m_dir.filePath(QStringLiteral("helper.sock"));
}

QString HelperProcess::runtimeDir() const
{
    return m_dir.filePath(QStringLiteral("run"));
}

bool HelperProcess::start(const Options &options, QString *error)
{
    if (!m_dir.isValid()) {
        setError(error, QStringLiteral("no temporary folder"));
        return false;
    }
    // Unprivileged members must reach the socket inside it.
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
    m_stateDir = options.stateDir.isEmpty() ? m_dir.filePath(QStringLiteral("state"))
                                            : options.stateDir;
    // Options.group 0 becomes kTestGroup + 1, which is not kTestGroup, the group tests hand to
    // RunAsUnprivileged children.
    const gid_t group = options.group ? options.group : kTestGroup + 1;

    // The args strings own the memory that argv points into, so they must live until execve.
    std::vector<std::string> args{
        VOLTARI_HELPER_BIN,
        "--socket", QFile::encodeName(socketPath()).toStdString(),
        "--group", std::to_string(group),
        "--state-dir", QFile::encodeName(m_stateDir).toStdString(),
        "--runtime-dir", QFile::encodeName(runtimeDir()).toStdString(),
        "--socket-mode", options.socketMode.toStdString()};
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    // The child gets the test's whole environment, with options.environment appended after it.
    std::vector<std::string> environment;
    for (char **entry = environ; *entry; ++entry)
        environment.emplace_back(*entry);
    for (const QString &entry : options.environment)
        environment.push_back(entry.toStdString());
    std::vector<char *> envp;
    for (std::string &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    // Encoded before fork, because the child must not build a QString.
    const std::string logFile = QFile::encodeName(options.logFile).toStdString();

    const pid_t pid = ::fork();
    if (pid < 0) {
        setError(error, QStringLiteral("fork failed"));
        return false;
    }
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (!logFile.empty()) {
            // dup2 gives the new stderr no close-on-exec flag, so the log stays open in the helper
            // while the original descriptor closes at exec.
            const int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
            if (log >= 0)
                ::dup2(log, STDERR_FILENO);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    m_pid = pid;
    // 500 rounds of 20 ms: the 10 s that the error below reports.
    for (int waited = 0; waited < 10000; waited += 20) {
        if (accepts(socketPath()))
            return true;
        int status = 0;
        // The helper exited before listening; it is reaped here and its raw wait status goes into
        // the error.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            setError(error, QStringLiteral("voltari-helper exited with status %1").arg(status));
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Kills and reaps the helper that never listened, so no running child is left behind.
    kill();
    setError(error, QStringLiteral("voltari-helper did not listen within 10 s"));
    return false;
}

int HelperProcess::stop()
{
    if (m_pid <= 0)
        return -1;
    ::kill(m_pid, SIGTERM);
    int status = waitFor(m_pid, 10000);
    // INT_MIN means SIGTERM was not obeyed within 10 s.
    if (status == INT_MIN) {
        ::kill(m_pid, SIGKILL);
        status = waitFor(m_pid, 10000);
    }
    m_pid = -1;
    return status;
}

int HelperProcess::kill()
{
    if (m_pid <= 0)
        return -1;
    ::kill(m_pid, SIGKILL);
    const int status = waitFor(m_pid, 10000);
    m_pid = -1;
    return status;
}

int RunAsUnprivileged(const std::vector<gid_t> &groups, const std::function<int()> &body)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        constexpr uid_t kNobody = 65534;
        // setgroups and setgid come before setuid, because once the uid is 65534 the process may
        // no longer change its groups; any failure exits with 126.
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(kNobody) != 0 ||
            ::setuid(kNobody) != 0)
            ::_exit(126);
        ::_exit(body());
    }
    int status = 0;
    // A child ended by a signal yields -1; body's own result only comes back through its low 8
    // exit bits.
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace voltari::test
