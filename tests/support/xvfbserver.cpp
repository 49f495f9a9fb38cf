/*
 * Starts a private Xvfb and learns its display. Xvfb is started with -displayfd pointing at the
 * write end of a pipe, and the parent reads the display number from that pipe. The destructor
 * sends SIGTERM and reaps the child only if start reached the fork.
 */
#include "support/xvfbserver.h"

#include <cerrno>
#include <csignal>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace voltari::test {

XvfbServer::~XvfbServer()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
}

bool XvfbServer::start(QString *error)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        *error = QStringLiteral("pipe failed");
        return false;
    }
    const pid_t parent = ::getpid();
    m_pid = ::fork();
    if (m_pid < 0) {
        *error = QStringLiteral("fork failed");
        return false;
    }
    if (m_pid == 0) {
        // The server goes with the test process, however that ends.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no death signal would ever come, so the
        // child gives up.
        if (::getppid() != parent)
            ::_exit(127);
        ::fcntl(fds[1], F_SETFD, 0);
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(quiet, STDERR_FILENO);
        const std::string fd = std::to_string(fds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                 "-nolisten", "tcp", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    // Xvfb writes the display number it chose once it accepts clients.
    QByteArray number;
    pollfd p{fds[0], POLLIN, 0};
    while (!number.endsWith('\n')) {
        // The 10 s limit applies to each wait for a byte.
        const int ready = ::poll(&p, 1, 10000);
        if (ready < 0 && errno == EINTR)
            continue;
        char c;
        // A time-out, a poll error or end of file (Xvfb exited) ends the read.
        if (ready <= 0 || ::read(fds[0], &c, 1) != 1)
            break;
        number.append(c);
    }
    ::close(fds[0]);
    number = number.trimmed();
    if (number.isEmpty()) {
        *error = QStringLiteral("Xvfb did not start (is the xvfb package installed?)");
        return false;
    }
    // For example, "1\n" becomes ":1".
    m_display = ':' + number;
    return true;
}

} // namespace voltari::test
