#pragma once

// SIGTERM, SIGINT and SIGHUP (log-out, shut-down, kill, Ctrl+C) reach the GUI thread as a
// Qt signal, so that the client leaves through its normal exit sequence instead of dying
// with routes and a dial entry left behind. The handler only writes the signal's number
// to a pipe (async-signal-safe); a socket notifier reads it in the event loop.

#include <QObject>

class QSocketNotifier;

namespace voltari {

class ExitSignals : public QObject {
    Q_OBJECT

public:
    // Installs the handlers; the previous ones come back with the destructor. One instance
    // at a time.
    explicit ExitSignals(QObject *parent = nullptr);
    ~ExitSignals() override;

    // False when the pipe or a handler could not be set up (the signals then keep their
    // previous handling).
    bool isActive() const { return m_active; }

    // The signals handled, in the order they are installed.
    static const int kSignals[3];

Q_SIGNALS:
    // Once for the deliveries that arrived since the last time (the newest one's number).
    void exitRequested(int signalNumber);

private:
    void drain();

    QSocketNotifier *m_notifier = nullptr;
    bool m_active = false;
};

} // namespace voltari
