#pragma once

// The machinery behind btn_speed: the feeder thread pingthread queues one probe task per
// row of vt1 every 50 ms into the pool tp1; results come back to the GUI thread as queued
// calls. Lives as a child of the main window.

#include "lines/probing.h"

#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

class QThread;

namespace voltari {

class IcmpEcho;
class Tfrmmain;

class BatchProber : public QObject {
    Q_OBJECT

public:
    explicit BatchProber(Tfrmmain *window);
    ~BatchProber() override;

    // The window's prober, made on first use.
    static BatchProber *of(Tfrmmain *window);
    // The window's prober when it has one.
    static BatchProber *find(Tfrmmain *window);

    // GUI thread. Takes the rows of vt1 as they are now and starts the feeder, unless one
    // is still running.
    void start();
    // GUI thread. Ends the feeder, discards queued tasks and asks the echoes in flight to
    // stop waiting; replies still on their way change nothing.
    void stop();

    int queuedTasks() const { return m_queued.load(); }
    int workerThreads() const { return m_threads.load(); }
    bool feederRunning() const;
    // Feeder threads alive in the process (tests: there is never more than one).
    static int liveFeeders();

    // Benchmarks only: 0 queues a whole pass at once and waits for it to drain.
    void setPacingMs(int ms) { m_pacingMs = ms; }

    QThreadPool tp1;

Q_SIGNALS:
    // A pass of the feeder reached the GUI thread (after its sort).
    void passFinished();
    // One probe result was applied to a row.
    void rowProbed();

private Q_SLOTS:
    // GUI thread: results and pass ends posted by the pool and the feeder.
    void applyEvents();

private:
    friend class ProbeTask;
    friend class WarmUpTask;
    static constexpr int kPassEnd = -1;
    struct ProbeEvent {
        quint64 generation;
        int target; // row of the start's snapshot, or kPassEnd
        ProbeOutcome outcome;
    };
    // Any thread.
    void post(ProbeEvent event);
    void pingthreadExecute(std::shared_ptr<IcmpEcho> echo, quint64 generation,
                           std::vector<QString> targets, int pacingMs, std::stop_token inFlight);
    void deliver(quint64 generation, int target, const ProbeOutcome &outcome);
    void passDone(quint64 generation);
    void keepMinimumWorkers();

    Tfrmmain *m_window;
    // GUI thread only.
    quint64 m_generation = 0;
    std::vector<QPersistentModelIndex> m_targets;
    bool m_saidNoSocket = false;
    // Stops the echoes of the current start; each start gets a fresh one.
    std::stop_source m_inFlight;
    bool m_warmedUp = false;
    int m_pacingMs = kFeederPacingMs;
    QThread *m_feeder = nullptr;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopFeeder = false; // guarded by m_mutex

    std::mutex m_eventsMutex;
    std::vector<ProbeEvent> m_events; // guarded by m_eventsMutex

    std::atomic<int> m_queued{0};
    std::atomic<int> m_threads{0};
};

// The exit sequence: the feeder ends and queued probes are dropped.
void StopBatchProbe(Tfrmmain *window);

// The main window's status lines say that this process may not send ICMP.
void ShowNoIcmpNotice(Tfrmmain *window);

} // namespace voltari
