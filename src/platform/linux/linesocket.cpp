/*
 * Carries newline-framed ASCII messages over a non-blocking IPv4 TCP socket. connect() and next()
 * both poll the socket together with the wake descriptor, and a readable wake descriptor ends
 * either one at once (HungUp or Woken). send() only appends to m_out, and wait() drains it through
 * flush() before every poll, so queued bytes go out while next() waits for input. Incoming bytes
 * gather in m_in until a line feed closes a line, and length and byte checks turn bad input into
 * Garbage.
 */
#include "platform/linux/linesocket.h"

#include "platform/linux/lineprotocol.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace voltari {

namespace {

using Clock = std::chrono::steady_clock;

bool printableAscii(const QByteArray &line)
{
    // Space through tilde only: a carriage return, a tab or any byte above 0x7e makes the line
    // fail, which next() reports as Garbage.
    return std::all_of(line.begin(), line.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

int millisecondsUntil(LineSocket::Deadline deadline)
{
    // Rounds up, so a deadline 0.4 ms away gives a 1 ms poll instead of 0, which would return at
    // once and spin until the deadline passed. A past deadline gives 0. The 60000 ms cap keeps the
    // value within an int, and a longer wait just loops once more after poll returns.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, 60000));
}

} // namespace

DialEnding EndingForSocketError(int error)
{
    switch (error) {
    case ECONNREFUSED:
        return DialEnding::ConnectionRefused;
    case ECONNRESET:
    case ECONNABORTED:
    case EPIPE:
        return DialEnding::ClosedByPeer;
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
        return DialEnding::LocalFailure;
    default:
        // No route, no answer, an address nobody has, a firewall's refusal.
        return DialEnding::Unreachable;
    }
}

std::optional<in_addr> ResolveServer(const QString &server)
{
    // The name is trimmed first. A name that is then empty, or still holds a space, a control
    // character or a non-ASCII character, is refused before it reaches the resolver.
    const QString trimmed = server.trimmed();
    const bool plain = std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) {
        return c.unicode() > 0x20 && c.unicode() < 0x7f;
    });
    if (trimmed.isEmpty() || !plain)
        return std::nullopt;
    const QByteArray name = trimmed.toLatin1();
    in_addr address{};
    if (::inet_pton(AF_INET, name.constData(), &address) == 1)
        return address;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(name.constData(), nullptr, &hints, &found) != 0 || !found)
        return std::nullopt;
    address = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return address;
}

LineSocket::LineSocket(int wakeFd) : m_wakeFd(wakeFd)
{
}

LineSocket::~LineSocket()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool LineSocket::open()
{
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    return m_fd >= 0;
}

std::optional<DialEnding> LineSocket::connect(const in_addr &address, quint16 port, int timeoutMs)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr = address;
    if (::connect(m_fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) == 0)
        return std::nullopt;
    if (errno != EINPROGRESS)
        return EndingForSocketError(errno);
    const Deadline deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {m_fd, POLLOUT, 0}};
        const int ready = ::poll(fds, 2, millisecondsUntil(deadline));
        if (ready < 0 && errno != EINTR)
            return DialEnding::LocalFailure;
        // The wake descriptor is checked before writability, so a hang-up wins even when the
        // connect completes in the same poll.
        if (fds[0].revents != 0)
            return DialEnding::HungUp;
        if (fds[1].revents != 0)
            break;
        if (Clock::now() >= deadline)
            return DialEnding::Unreachable;
    }
    int error = 0;
    socklen_t length = sizeof error;
    // Writability alone does not mean success: SO_ERROR holds the outcome of the asynchronous
    // connect, so ECONNREFUSED there still becomes ConnectionRefused.
    if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return EndingForSocketError(errno);
    if (error != 0)
        return EndingForSocketError(error);
    return std::nullopt;
}

bool LineSocket::flush()
{
    while (!m_out.isEmpty()) {
        const ssize_t n = ::send(m_fd, m_out.constData(), static_cast<std::size_t>(m_out.size()),
                                 MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            m_out.remove(0, n);
            continue;
        }
        // Would-block and EINTR leave the rest queued and count as success. A zero-byte send or
        // any other error means the connection broke. MSG_NOSIGNAL turns a closed peer into EPIPE
        // instead of SIGPIPE.
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
    }
    return true;
}

void LineSocket::flushNow()
{
    flush();
}

void LineSocket::send(const QByteArray &message)
{
    m_out.append(message);
    m_out.append('\n');
}

LineSocket::Ready LineSocket::wait(Deadline deadline)
{
    for (;;) {
        if (!flush())
            return Ready::Failed;
        pollfd fds[2] = {{m_wakeFd, POLLIN, 0},
                         {m_fd, static_cast<short>(POLLIN | (m_out.isEmpty() ? 0 : POLLOUT)), 0}};
        const int ready = ::poll(fds, 2, millisecondsUntil(deadline));
        if (ready < 0 && errno != EINTR)
            return Ready::Failed;
        if (fds[0].revents != 0)
            return Ready::Woken;
        // Input, an error or a hang-up counts as readable, so recv() in next() finds either data
        // or the close. POLLOUT alone just loops to flush again.
        if ((fds[1].revents & ~POLLOUT) != 0)
            return Ready::Readable;
        if (Clock::now() >= deadline)
            return Ready::Deadline;
    }
}

LineSocket::Event LineSocket::next(Deadline deadline, QByteArray *line)
{
    for (;;) {
        const qsizetype end = m_in.indexOf('\n');
        // A line of exactly kMaxLine bytes is accepted. One byte more is Garbage, whether it shows
        // up as a later line feed or as buffered bytes with no line feed yet.
        if (end > lineprotocol::kMaxLine || (end < 0 && m_in.size() > lineprotocol::kMaxLine))
            return Event::Garbage;
        if (end >= 0) {
            *line = m_in.left(end);
            m_in.remove(0, end + 1);
            return printableAscii(*line) ? Event::Line : Event::Garbage;
        }
        // This is checked only once no complete line is buffered, so lines already received are
        // still delivered before a stall is reported.
        if (m_out.size() > kMaxUnsent)
            return Event::Stalled;
        switch (wait(deadline)) {
        case Ready::Deadline:
            return Event::Deadline;
        case Ready::Woken:
            return Event::Woken;
        case Ready::Failed:
            return Event::Closed;
        case Ready::Readable:
            break;
        }
        char chunk[4096];
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0)
            m_in.append(chunk, n);
        else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return Event::Closed;
    }
}

} // namespace voltari
