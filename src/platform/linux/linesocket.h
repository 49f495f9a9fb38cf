#pragma once

// The dialler's TCP connection to a line server, as lines of text. Non-blocking: every
// wait also watches a wake descriptor, so a hang-up from another thread ends it at once.

#include "platform/dialending.h"

#include <QByteArray>
#include <QString>

#include <netinet/in.h>

#include <chrono>
#include <optional>

namespace voltari {

// The ending a failed connect(2) or a broken connection stands for.
DialEnding EndingForSocketError(int error);

class LineSocket {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    enum class Event {
        Line,     // a message arrived
        Deadline, // nothing before the deadline
        Closed,   // the server closed or reset the connection
        Woken,    // the wake descriptor became readable: hang up
        Garbage,  // an overlong line or a byte outside printable ASCII
        Stalled   // the server has not taken what was sent for too long
    };

    explicit LineSocket(int wakeFd);
    ~LineSocket();
    LineSocket(const LineSocket &) = delete;
    LineSocket &operator=(const LineSocket &) = delete;

    // Opens the socket; false when the system refuses one.
    bool open();
    // Connects within timeoutMs. Nothing when connected; HungUp when woken.
    std::optional<DialEnding> connect(const in_addr &address, quint16 port, int timeoutMs);

    // Waits for the next message until the deadline, sending queued bytes meanwhile.
    Event next(Deadline deadline, QByteArray *line);
    // Queues the message and its line feed; next() sends it.
    void send(const QByteArray &message);
    // Sends what the socket takes right now, without waiting; for the last goodbye.
    void flushNow();

    // Queued bytes beyond this mean the server stopped reading.
    static constexpr int kMaxUnsent = 64 * 1024;

private:
    enum class Ready { Readable, Deadline, Woken, Failed };
    Ready wait(Deadline deadline);
    // Sends what it can; false when the connection broke.
    bool flush();

    int m_fd = -1;
    int m_wakeFd;
    QByteArray m_in;
    QByteArray m_out;
};

// The IPv4 address of the server: a dotted address, else a host name resolved to one.
std::optional<in_addr> ResolveServer(const QString &server);

} // namespace voltari
