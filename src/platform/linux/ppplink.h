#pragma once

// One dial of the pppd dialler, run on a thread of its own (run()): it starts pppd (PPTP)
// or a private xl2tpd that starts pppd (L2TP), follows pppd's output and hooks, and ends
// when the program ends. The owner's thread reads its state, asks it to hang up and mutes
// its progress reports.

#include "platform/dialupservice.h"
#include "platform/linux/pppfiles.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace voltari {

struct PppDialTarget {
    QString entryName;
    QString server;
    DialProtocol protocol = DialProtocol::Pptp;
};

class PppLink {
public:
    PppLink(PppDialTarget target, PppFiles files, PppPrograms programs,
            DialUpService::ProgressSink progress);
    ~PppLink();
    PppLink(const PppLink &) = delete;
    PppLink &operator=(const PppLink &) = delete;

    bool usable() const { return m_wakeFd >= 0; }
    void run();

    void requestHangUp();
    bool waitFinished(int ms);
    void mute();
    void muteFromProgress();

    const QString &entryName() const { return m_target.entryName; }
    LinkStatus status() const;
    bool active() const;
    std::optional<LinkAddresses> addresses() const;
    std::optional<LinkCounters> counters();
    void resetCounters();

    // How long a helper may take to end after it was asked, before it is killed.
    static constexpr int kEndGraceMs = 5000;

private:
    struct Child;
    bool start(Child &child);
    void follow(Child &child);
    // Reads what is there; false at the end (the descriptor is then closed) or when empty.
    bool readOutput(int &fd);
    void onOutputLine(const QByteArray &line);
    void onEvents();
    void report(quint16 state);
    void advance(quint16 state); // reports a state later than the current one
    void notify(quint16 stateOrError);
    // The dial or link has ended with the error (0: hung up from here).
    void finish(int error);
    QString interfaceName() const;

    const PppDialTarget m_target;
    const PppFiles m_files;
    const PppPrograms m_programs;
    int m_wakeFd = -1;

    std::atomic<quint16> m_state;
    std::atomic<int> m_error{0};
    std::atomic<bool> m_hangUpAsked{false};
    bool m_encryptionRefused = false; // run()'s thread only
    bool m_linkWasUp = false;         // run()'s thread only
    bool m_linkWentDown = false;      // run()'s thread only
    qint64 m_eventsRead = 0;          // run()'s thread only
    QByteArray m_outputTail;          // run()'s thread only

    mutable std::mutex m_mutex; // guards the members below
    QString m_interface;
    LinkCounters m_baseline;
    LinkCounters m_lastRaw; // the interface's counters when last read
    bool m_finished = false;
    std::condition_variable m_finishedChanged;

    std::mutex m_progressMutex;
    std::atomic<bool> m_muted{false};
    DialUpService::ProgressSink m_progress;
};

} // namespace voltari
