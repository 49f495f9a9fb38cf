#pragma once

// One dial of the line-server dialler: the connection to a line server and the link it
// carries, run on a thread of its own (run()). The owner's thread reads its state, asks it
// to hang up, and mutes its progress reports.

#include "platform/dialending.h"
#include "platform/linux/diallink.h"

#include <QString>

#include <atomic>
#include <mutex>
#include <optional>

namespace voltari {

class LineSocket;

struct LineDialOptions {
    quint16 port = 0;               // the line servers' port
    int connectTimeoutMs = 30000;   // the TCP connection
    int handshakeTimeoutMs = 60000; // from connected to link up, per message
    int idleTimeoutMs = 20000;      // nothing heard while the link is up
    int trickleIntervalMs = 500;    // the client's share of the traffic
    int trickleBytes = 256;
};

struct LineTarget {
    QString entryName;
    QString server; // address or host name
    QString userName;
    QString password;
};

class LineLink : public DialLink {
public:
    LineLink(quintptr handle, LineTarget target, DialUpService::ProgressSink progress,
             const LineDialOptions &options);

    quintptr handle() const { return m_handle; }
    std::optional<LinkAddresses> addresses() const override;
    std::optional<LinkCounters> counters() override;
    void resetCounters() override;

protected:
    // Hanging up says goodbye to the server when connected.
    void runLink() override;

private:
    bool connectToServer(LineSocket &socket);
    // Each returns false once the dial or link has ended.
    bool handshake(LineSocket &socket);
    void carry(LineSocket &socket);
    // The dial ended before the link was up: the state reads Disconnected with the error,
    // and progress hears the error (nothing for 0: hung up from here).
    void endDial(int error);
    // The link ended after it was up: no report, the status query tells.
    void endLink(DialEnding ending);
    void hangUpNow(LineSocket &socket);
    void sendCounted(LineSocket &socket, const QByteArray &message);

    const quintptr m_handle;
    LineTarget m_target;
    const LineDialOptions m_options;

    std::atomic<quint64> m_sent{0};
    std::atomic<quint64> m_received{0};

    mutable std::mutex m_mutex; // guards the members below
    std::optional<LinkAddresses> m_addresses;
};

} // namespace voltari
