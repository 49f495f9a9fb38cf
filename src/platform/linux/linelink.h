#pragma once

// One dial of the line-server dialler: the connection to a line server and the link it
// carries, run on a thread of its own (run()). The owner's thread reads its state, asks it
// to hang up, and mutes its progress reports.

#include "platform/dialending.h"
#include "platform/dialupservice.h"

#include <QString>

#include <atomic>
#include <condition_variable>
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

class LineLink {
public:
    LineLink(quintptr handle, LineTarget target, DialUpService::ProgressSink progress,
             const LineDialOptions &options);
    ~LineLink();
    LineLink(const LineLink &) = delete;
    LineLink &operator=(const LineLink &) = delete;

    // False when no wake descriptor could be made: the link cannot be run.
    bool usable() const { return m_wakeFd >= 0; }
    // The body of the link's thread; returns once the link has ended.
    void run();

    // Any thread: ends the dial or link as soon as its thread sees it (saying goodbye
    // to the server when connected).
    void requestHangUp();
    // Waits up to ms for run() to return; true when it has.
    bool waitFinished(int ms);
    // After this returns progress is never called again. Waits for a report in progress,
    // so it must not be called from within progress (use muteFromProgress()).
    void mute();
    void muteFromProgress();

    quintptr handle() const { return m_handle; }
    const QString &entryName() const { return m_target.entryName; }
    LinkStatus status() const;
    bool active() const; // dialling or up
    std::optional<LinkAddresses> addresses() const;
    LinkCounters counters() const;
    void resetCounters();

private:
    bool connectToServer(LineSocket &socket);
    // Each returns false once the dial or link has ended.
    bool handshake(LineSocket &socket);
    void carry(LineSocket &socket);
    void report(quint16 state);
    void notify(quint16 stateOrError);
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
    int m_wakeFd = -1;

    std::atomic<quint16> m_state;
    std::atomic<int> m_error{0};
    std::atomic<bool> m_hangUpAsked{false};
    std::atomic<quint64> m_sent{0};
    std::atomic<quint64> m_received{0};

    mutable std::mutex m_mutex; // guards the members below
    std::optional<LinkAddresses> m_addresses;
    bool m_finished = false;
    std::condition_variable m_finishedChanged;

    std::mutex m_progressMutex; // held while progress runs
    std::atomic<bool> m_muted{false};
    DialUpService::ProgressSink m_progress;
};

} // namespace voltari
