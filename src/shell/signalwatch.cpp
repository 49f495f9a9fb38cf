/*
 * Turns process signals into calls on the event loop with a pipe: the handler writes the signal
 * number as one byte into a non-blocking pipe, a socket notifier on the read end wakes the loop,
 * and drain hands each byte to the handler. Only one watch can own the pipe slot at a time. The
 * destructor puts the saved actions back before closing the pipe.
 */
#include "shell/signalwatch.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace voltari {
namespace {

std::atomic<int> g_wakeFd{-1};

extern "C" void wakeOnSignal(int signalNumber)
{
    // errno is saved and restored because write may change it under the interrupted code.
    const int savedErrno = errno;
    const int fd = g_wakeFd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(signalNumber);
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

SignalWatch::SignalWatch(std::initializer_list<int> signalNumbers, Handler handler)
    : m_handler(std::move(handler))
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    int expected = -1;
    // Claims the single process-wide slot; a second watch fails here, closes its pipe and never
    // starts watching.
    if (!g_wakeFd.compare_exchange_strong(expected, fds[1])) {
        ::close(fds[0]);
        ::close(fds[1]);
        return;
    }
    m_readFd = fds[0];
    m_writeFd = fds[1];
    m_notifier = new QSocketNotifier(qintptr(m_readFd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { drain(); });

    struct sigaction action {};
    action.sa_handler = wakeOnSignal;
    sigemptyset(&action.sa_mask);
    // Blocking calls go on; the loop sees the signal when they are done.
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : signalNumbers) {
        struct sigaction previous {};
        if (::sigaction(signalNumber, &action, &previous) == 0)
            m_previous.emplace_back(signalNumber, previous);
    }
}

SignalWatch::~SignalWatch()
{
    for (const auto &[signalNumber, previous] : m_previous)
        ::sigaction(signalNumber, &previous, nullptr);
    if (m_writeFd >= 0) {
        // The slot is cleared before the write end closes, so a late signal cannot write to a
        // closed or reused descriptor.
        g_wakeFd.store(-1);
        ::close(m_writeFd);
    }
    delete m_notifier;
    if (m_readFd >= 0)
        ::close(m_readFd);
}

void SignalWatch::drain()
{
    unsigned char bytes[64];
    // The read end is non-blocking, so the loop ends once the pipe is empty instead of blocking
    // the event loop.
    for (;;) {
        const ssize_t n = ::read(m_readFd, bytes, sizeof bytes);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return;
        }
        for (ssize_t i = 0; i < n; ++i)
            m_handler(bytes[i]);
    }
}

} // namespace voltari
