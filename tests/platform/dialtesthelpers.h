#pragma once

// Helpers of the line-server dialler tests: a thread-safe record of a dial's progress,
// and a stand-in line server that sends a fixed script, for what the real one never does.

#include "platform/dialupservice.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace voltari::test {

class ProgressRecorder {
public:
    DialUpService::ProgressSink sink()
    {
        return [this](quint16 state, const QString &text) {
            std::lock_guard lock(m_mutex);
            m_states.push_back(state);
            m_texts.push_back(text);
            if (m_onReport)
                m_onReport(state);
            m_changed.notify_all();
        };
    }

    // Runs on the dial's thread with every report (after it is recorded).
    void onReport(std::function<void(quint16)> action) { m_onReport = std::move(action); }

    // True once the state was reported, waiting at most ms.
    bool waitFor(quint16 state, int ms = 10000)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] {
            return std::find(m_states.begin(), m_states.end(), state) != m_states.end();
        });
    }

    std::vector<quint16> states() const
    {
        std::lock_guard lock(m_mutex);
        return m_states;
    }
    QString textOf(quint16 state) const
    {
        std::lock_guard lock(m_mutex);
        for (std::size_t i = 0; i < m_states.size(); ++i) {
            if (m_states[i] == state)
                return m_texts[i];
        }
        return {};
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<quint16> m_states;
    QList<QString> m_texts;
    std::function<void(quint16)> m_onReport;
};

// Accepts one connection on 127.0.0.1 and sends the script's lines (raw bytes as given),
// then closes at once or holds the connection until the client closes it.
class ScriptedLineServer {
public:
    enum class After { Close, Hold };

    ScriptedLineServer(QByteArray script, After after) : m_script(std::move(script)), m_after(after)
    {
        m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof addr;
        if (::bind(m_listenFd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 &&
            ::listen(m_listenFd, 1) == 0 &&
            ::getsockname(m_listenFd, reinterpret_cast<sockaddr *>(&addr), &length) == 0)
            m_port = ntohs(addr.sin_port);
        ::pipe2(m_stop, O_CLOEXEC);
        m_thread = std::thread([this] { serve(); });
    }
    ~ScriptedLineServer()
    {
        const char stop = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_stop[1], &stop, 1);
        m_thread.join();
        ::close(m_listenFd);
        ::close(m_stop[0]);
        ::close(m_stop[1]);
    }
    ScriptedLineServer(const ScriptedLineServer &) = delete;
    ScriptedLineServer &operator=(const ScriptedLineServer &) = delete;

    quint16 port() const { return m_port; }
    // Whether the client's connection has ended (the server saw its close).
    bool clientGone() const { return m_clientGone.load(); }

private:
    // Waits for fd to be readable; false when told to stop.
    bool readable(int fd) const
    {
        pollfd fds[2] = {{m_stop[0], POLLIN, 0}, {fd, POLLIN, 0}};
        return ::poll(fds, 2, -1) > 0 && fds[0].revents == 0;
    }

    void serve()
    {
        if (!readable(m_listenFd))
            return;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        ::send(fd, m_script.constData(), static_cast<std::size_t>(m_script.size()), MSG_NOSIGNAL);
        if (m_after == After::Hold) {
            char buffer[4096];
            while (readable(fd) && ::recv(fd, buffer, sizeof buffer, 0) > 0) {
            }
        }
        ::close(fd);
        m_clientGone.store(true);
    }

    QByteArray m_script;
    After m_after;
    int m_listenFd = -1;
    int m_stop[2] = {-1, -1};
    quint16 m_port = 0;
    std::atomic<bool> m_clientGone{false};
    std::thread m_thread;
};

// Polls the condition every 10 ms for at most ms.
inline bool eventually(const std::function<bool()> &condition, int ms = 10000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace voltari::test
