#pragma once

// One accepted line-protocol connection as lines of text: reads with a length cap,
// watches the servers' stop signal, writes whole lines. Owns and closes the socket.

#include <QByteArray>

#include <chrono>

namespace voltari::backend {

class LinePeer {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    // Longest message, without its line feed.
    static constexpr int kMaxLine = 2048;

    enum class Event {
        Line,     // a message arrived
        Deadline, // nothing before the deadline
        Closed,   // the client closed or reset the connection
        Stopping, // the back end is stopping
        Garbage   // an overlong line or a byte outside printable ASCII
    };

    LinePeer(int fd, int stopFd);
    ~LinePeer();
    LinePeer(const LinePeer &) = delete;
    LinePeer &operator=(const LinePeer &) = delete;

    Event next(Deadline deadline, QByteArray *line);
    // Sends the message and its line feed; false when the client cannot take it.
    bool send(const QByteArray &message);
    // Reads and throws away everything until the client closes or the back end stops.
    Event discard();

private:
    enum class Wait { Readable, Deadline, Stopping };
    Wait wait(Deadline deadline) const;
    // Appends what is waiting; false when the connection is gone.
    bool receive();

    int m_fd;
    int m_stopFd;
    QByteArray m_buffer;
};

} // namespace voltari::backend
