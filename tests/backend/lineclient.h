#pragma once

// A raw line-protocol client for the back end's own tests: plain blocking TCP, so the
// tests see exactly what the line server sends and can send it anything.

#include <QByteArray>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>

namespace voltari::backend::test {

class LineClient {
public:
    LineClient(const QString &server, int port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET, server.toLatin1().constData(), &to.sin_addr);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0;
    }
    ~LineClient() { ::close(m_fd); }
    LineClient(const LineClient &) = delete;
    LineClient &operator=(const LineClient &) = delete;

    bool connected() const { return m_connected; }

    bool sendRaw(const QByteArray &bytes)
    {
        return ::send(m_fd, bytes.constData(), static_cast<std::size_t>(bytes.size()),
                      MSG_NOSIGNAL) == bytes.size();
    }
    bool send(const QByteArray &line) { return sendRaw(line + '\n'); }

    // The next line without its line feed; nothing when the server closed or nothing
    // came within timeoutMs.
    std::optional<QByteArray> line(int timeoutMs = 5000)
    {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const qsizetype end = m_in.indexOf('\n');
            if (end >= 0) {
                const QByteArray line = m_in.left(end);
                m_in.remove(0, end + 1);
                return line;
            }
            if (!receive(deadline))
                return std::nullopt;
        }
    }

    // True when the server closes the connection within timeoutMs (what comes before
    // the close is kept for line()).
    bool closedWithin(int timeoutMs)
    {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!m_closed) {
            if (!receive(deadline))
                return m_closed;
        }
        return true;
    }

    // Reads the set-up up to the login request; the lines it saw, joined by "|".
    QByteArray untilLogin()
    {
        QByteArray seen;
        while (const auto next = line()) {
            seen += (seen.isEmpty() ? "" : "|") + *next;
            if (*next == "LOGIN")
                break;
        }
        return seen;
    }

    // Logs in and returns what follows up to "UP", a failure or the close, joined by "|".
    QByteArray login(const QString &user, const QString &password)
    {
        untilLogin();
        send("AUTH " + user.toUtf8().toBase64() + ' ' + password.toUtf8().toBase64());
        QByteArray seen;
        while (const auto next = line()) {
            seen += (seen.isEmpty() ? "" : "|") + *next;
            if (*next == "UP" || next->startsWith("FAIL"))
                break;
        }
        return seen;
    }

private:
    bool receive(std::chrono::steady_clock::time_point deadline)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{m_fd, POLLIN, 0};
        if (m_closed || left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char chunk[4096];
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (n <= 0) {
            m_closed = true;
            return false;
        }
        m_in.append(chunk, n);
        return true;
    }

    int m_fd = -1;
    bool m_connected = false;
    bool m_closed = false;
    QByteArray m_in;
};

} // namespace voltari::backend::test
