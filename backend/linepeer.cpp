/*
 * Turns one accepted socket into a stream of line-feed-ended messages: next drains its buffer and,
 * through wait and receive, reads more until a whole line, the deadline, a close or the stop
 * descriptor ends the read. wait tests the stop descriptor before the socket, so stopping wins
 * even when data is waiting.
 */
#include "backend/linepeer.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace voltari::backend {

namespace {

bool printableAscii(const QByteArray &line)
{
    for (const char c : line) {
        // A carriage return is a control byte, so a line ended by CR LF comes back as Garbage.
        if (c < 0x20 || c > 0x7e)
            return false;
    }
    return true;
}

} // namespace

LinePeer::LinePeer(int fd, int stopFd) : m_fd(fd), m_stopFd(stopFd)
{
    // A client that stops reading must not hold a server thread for ever.
    timeval timeout{5, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

LinePeer::~LinePeer()
{
    ::close(m_fd);
}

LinePeer::Wait LinePeer::wait(Deadline deadline) const
{
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Polled even past the deadline, so what has arrived is always seen.
        pollfd fds[2] = {{m_stopFd, POLLIN, 0}, {m_fd, POLLIN, 0}};
        const int ready =
            ::poll(fds, 2, static_cast<int>(std::clamp<long long>(left.count(), 0, 60000)));
        if (ready < 0 && errno != EINTR)
            return Wait::Stopping;
        if (fds[0].revents != 0)
            return Wait::Stopping;
        if (fds[1].revents != 0)
            return Wait::Readable;
        if (left.count() <= 0)
            return Wait::Deadline;
    }
}

bool LinePeer::receive()
{
    char chunk[4096];
    const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n > 0) {
        m_buffer.append(chunk, n);
        return true;
    }
    // recv returning 0 means the client closed; EAGAIN or EINTR counts as still open, and next
    // simply polls again.
    return n < 0 && (errno == EAGAIN || errno == EINTR);
}

LinePeer::Event LinePeer::next(Deadline deadline, QByteArray *line)
{
    for (;;) {
        const qsizetype end = m_buffer.indexOf('\n');
        // A line feed past kMaxLine bytes, or 2049 buffered bytes with no line feed yet, is
        // rejected before anything more is read.
        if (end > kMaxLine || (end < 0 && m_buffer.size() > kMaxLine))
            return Event::Garbage;
        if (end >= 0) {
            *line = m_buffer.left(end);
            m_buffer.remove(0, end + 1);
            return printableAscii(*line) ? Event::Line : Event::Garbage;
        }
        switch (wait(deadline)) {
        case Wait::Deadline:
            return Event::Deadline;
        case Wait::Stopping:
            return Event::Stopping;
        case Wait::Readable:
            break;
        }
        if (!receive())
            return Event::Closed;
    }
}

LinePeer::Event LinePeer::discard()
{
    const Deadline never = std::chrono::steady_clock::time_point::max();
    for (;;) {
        if (wait(never) == Wait::Stopping)
            return Event::Stopping;
        if (!receive())
            return Event::Closed;
        // Each chunk is dropped as soon as it is read, so the buffer stays small however much the
        // client sends.
        m_buffer.clear();
    }
}

bool LinePeer::send(const QByteArray &message)
{
    const QByteArray bytes = message + '\n';
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(m_fd, bytes.constData() + sent,
                                 static_cast<std::size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

} // namespace voltari::backend
