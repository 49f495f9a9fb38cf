#pragma once

// Process signals as calls on the GUI thread: the signal handler only wakes the event loop,
// and the work runs there. Used for logout, shutdown and `kill` (SIGTERM, SIGHUP), Ctrl+C
// (SIGINT), and a second start asking the running client to show itself (SIGUSR1).

#include <QObject>

#include <csignal>
#include <functional>
#include <initializer_list>
#include <vector>

class QSocketNotifier;

namespace voltari {

class SignalWatch : public QObject {
public:
    using Handler = std::function<void(int signalNumber)>;

    // One watch per process. The handler runs in the event loop of the creating thread, once
    // for every signal that arrived.
    SignalWatch(std::initializer_list<int> signalNumbers, Handler handler);
    // Puts the previous actions back.
    ~SignalWatch() override;
    SignalWatch(const SignalWatch &) = delete;
    SignalWatch &operator=(const SignalWatch &) = delete;

    // False when the signals could not be caught (another watch exists, or no pipe).
    bool watching() const { return m_notifier != nullptr; }

private:
    void drain();

    Handler m_handler;
    int m_readFd = -1;
    int m_writeFd = -1;
    QSocketNotifier *m_notifier = nullptr;
    std::vector<std::pair<int, struct sigaction>> m_previous;
};

} // namespace voltari
