/*
 * Routes the three exit signals through a process-wide non-blocking pipe: the handler writes each
 * signal's number as one byte, and the instance's socket notifier calls drain, which emits the
 * newest number.
 */
#include "shell/exitsignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace voltari {

namespace {

int g_pipe[2] = {-1, -1};
struct sigaction g_previous[3];

extern "C" void onExitSignal(int signalNumber)
{
    // write can change errno, and the interrupted code may be about to read it.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a request; nothing is lost by dropping this one.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

void closePipe()
{
    for (int &fd : g_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

} // namespace

const int ExitSignals::kSignals[3] = {SIGTERM, SIGINT, SIGHUP};

ExitSignals::ExitSignals(QObject *parent) : QObject(parent)
{
    // An open read end means another instance owns the pipe, so this one stays inactive and
    // installs nothing.
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ExitSignals::drain);

    struct sigaction action = {};
    action.sa_handler = onExitSignal;
    action.sa_flags = SA_RESTART;
    // All three signals are blocked while the handler runs, so one handler is never interrupted by
    // another.
    sigemptyset(&action.sa_mask);
    for (int sig : kSignals)
        sigaddset(&action.sa_mask, sig);
    for (int i = 0; i < 3; ++i) {
        if (::sigaction(kSignals[i], &action, &g_previous[i]) != 0) {
            // Handlers already installed are put back, leaving every signal as it was before.
            for (int j = 0; j < i; ++j)
                ::sigaction(kSignals[j], &g_previous[j], nullptr);
            delete m_notifier;
            m_notifier = nullptr;
            closePipe();
            return;
        }
    }
    m_active = true;
}

ExitSignals::~ExitSignals()
{
    if (!m_active)
        return;
    for (int i = 0; i < 3; ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    delete m_notifier;
    closePipe();
}

void ExitSignals::drain()
{
    int last = 0;
    unsigned char bytes[16];
    for (;;) {
        // Reads until the non-blocking pipe is empty; a SIGINT followed by a SIGTERM gives one
        // emission carrying SIGTERM's number.
        const ssize_t n = ::read(g_pipe[0], bytes, sizeof bytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        last = bytes[n - 1];
    }
    // No signal is numbered 0, so 0 means nothing was read.
    if (last != 0)
        Q_EMIT exitRequested(last);
}

} // namespace voltari
