#pragma once

// One dial of the pppd dialler, run on a thread of its own (run()): it starts pppd (PPTP)
// or a private xl2tpd that starts pppd (L2TP), follows pppd's output and hooks, and ends
// when the program ends. The owner's thread reads its state, asks it to hang up and mutes
// its progress reports.

#include "platform/linux/diallink.h"
#include "platform/linux/pppfiles.h"

#include <QByteArray>
#include <QString>

#include <mutex>
#include <optional>

namespace voltari {

struct PppDialTarget {
    QString entryName;
    QString server;
    DialProtocol protocol = DialProtocol::Pptp;
};

class PppLink : public DialLink {
public:
    PppLink(PppDialTarget target, PppFiles files, PppPrograms programs,
            DialUpService::ProgressSink progress);

    std::optional<LinkAddresses> addresses() const override;
    std::optional<LinkCounters> counters() override;
    void resetCounters() override;

    // How long a helper may take to end after it was asked, before it is killed.
    static constexpr int kEndGraceMs = 5000;

protected:
    void runLink() override;

private:
    struct Child;
    bool start(Child &child);
    void follow(Child &child);
    // Reads what is there; false at the end (the descriptor is then closed) or when empty.
    bool readOutput(int &fd);
    void onOutputLine(const QByteArray &line);
    void onEvents();
    void advance(quint16 later); // reports a state later than the current one
    // The dial or link has ended with the error (0: hung up from here).
    void finish(int error);
    QString interfaceName() const;

    const PppDialTarget m_target;
    const PppFiles m_files;
    const PppPrograms m_programs;

    bool m_encryptionRefused = false; // run()'s thread only
    bool m_linkWasUp = false;         // run()'s thread only
    bool m_linkWentDown = false;      // run()'s thread only
    qint64 m_eventsRead = 0;          // run()'s thread only
    QByteArray m_outputTail;          // run()'s thread only

    mutable std::mutex m_mutex; // guards the members below
    QString m_interface;
    LinkCounters m_baseline;
    LinkCounters m_lastRaw; // the interface's counters when last read
};

} // namespace voltari
