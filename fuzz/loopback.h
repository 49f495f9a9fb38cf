#pragma once

// A loopback TCP peer for the line-protocol targets: it accepts one connection, writes the
// fuzzer's bytes, stops writing and collects everything the other side sends until it
// closes.

#include <QByteArray>
#include <QList>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

namespace voltari::fuzz {

// Writes all of bytes, then ends the writing side. The fuzzer's alarm signal interrupts
// blocking calls; they are simply made again.
inline void sendAllAndClose(int fd, const QByteArray &bytes)
{
    for (qsizetype sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, std::size_t(bytes.size() - sent),
                                 MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        sent += n;
    }
    ::shutdown(fd, SHUT_WR);
}

// Hands every chunk read to take until the other side closes or the read fails.
template <typename Take>
void receiveUntilClosed(int fd, Take take)
{
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        take(chunk, n);
    }
}

class LoopbackPeer {
public:
    LoopbackPeer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
            ::listen(m_listener, 4) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            std::abort();
        m_port = ntohs(address.sin_port);
    }

    quint16 port() const { return m_port; }

    // Starts serving one connection on a thread; received() waits for it.
    void serve(QByteArray script)
    {
        m_received.clear();
        m_thread = std::thread([this, script = std::move(script)] {
            // The fuzzer's alarm signal interrupts blocking calls; they are simply made again.
            pollfd ready{m_listener, POLLIN, 0};
            int polled = 0;
            while ((polled = ::poll(&ready, 1, 5000)) < 0 && errno == EINTR) {
            }
            if (polled != 1)
                return; // the other side never connected
            int fd = -1;
            while ((fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC)) < 0 &&
                   errno == EINTR) {
            }
            if (fd < 0)
                return;
            sendAllAndClose(fd, script);
            receiveUntilClosed(fd, [this](const char *data, ssize_t size) {
                m_received.append(data, size);
            });
            ::close(fd);
        });
    }

    QByteArray received()
    {
        m_thread.join();
        return m_received;
    }

private:
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    QByteArray m_received;
};

// Whole lines of a message stream: printable ASCII, at most maxLine bytes, each ended by
// a line feed.
inline bool wellFormedLines(const QByteArray &stream, int maxLine, QList<QByteArray> *lines)
{
    if (!stream.isEmpty() && !stream.endsWith('\n'))
        return false;
    qsizetype start = 0;
    while (start < stream.size()) {
        const qsizetype end = stream.indexOf('\n', start);
        const QByteArray line = stream.mid(start, end - start);
        if (line.size() > maxLine)
            return false;
        for (const char c : line) {
            if (c < 0x20 || c > 0x7e)
                return false;
        }
        lines->append(line);
        start = end + 1;
    }
    return true;
}

} // namespace voltari::fuzz
