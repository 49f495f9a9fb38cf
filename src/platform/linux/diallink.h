#pragma once

// What every dial shares, whatever carries it: the state a status query reads, the
// hang-up request that wakes the link's thread, the end its owner waits for, and the
// progress reports the owner can mute. A dialler's link supplies run's body and its
// addresses and counters.

#include "platform/dialupservice.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace voltari {

class DialLink {
public:
    DialLink(QString entryName, DialUpService::ProgressSink progress);
    virtual ~DialLink();
    DialLink(const DialLink &) = delete;
    DialLink &operator=(const DialLink &) = delete;

    // False when no wake descriptor could be made: the link cannot be run.
    bool usable() const { return m_wakeFd >= 0; }
    // The body of the link's thread; returns once the link has ended.
    void run();

    // Any thread: ends the dial or link as soon as its thread sees it.
    void requestHangUp();
    // Waits up to ms for run() to return; true when it has.
    bool waitFinished(int ms);
    // After this returns progress is never called again. Waits for a report in progress,
    // so it must not be called from within progress (use muteFromProgress()).
    void mute();
    void muteFromProgress();

    const QString &entryName() const { return m_entryName; }
    LinkStatus status() const;
    bool active() const; // dialling or up
    virtual std::optional<LinkAddresses> addresses() const = 0;
    virtual std::optional<LinkCounters> counters() = 0;
    virtual void resetCounters() = 0;

protected:
    // Dials and carries the link until it has ended and let go of what it held.
    virtual void runLink() = 0;

    // Readable once a hang-up was asked; the link's thread waits on it.
    int wakeFd() const { return m_wakeFd; }
    bool hangUpAsked() const { return m_hangUpAsked.load(); }
    quint16 state() const { return m_state.load(); }
    void report(quint16 newState);
    void notify(quint16 stateOrError);
    // The dial or link has ended with error (0: hung up from here). The state reads
    // Disconnected with the error; progress hears a nonzero error when tell is set.
    void end(int error, bool tell);

private:
    const QString m_entryName;
    int m_wakeFd = -1;

    std::atomic<quint16> m_state;
    std::atomic<int> m_error{0};
    std::atomic<bool> m_hangUpAsked{false};

    std::mutex m_finishedMutex;
    bool m_finished = false;
    std::condition_variable m_finishedChanged;

    std::mutex m_progressMutex; // held while progress runs
    std::atomic<bool> m_muted{false};
    DialUpService::ProgressSink m_progress;
};

} // namespace voltari
