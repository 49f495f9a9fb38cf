#pragma once

// Hands events raised on other threads (a dial's progress) to the daemon's main thread, which
// sends them. The hand-over is a locked queue and an eventfd the main loop watches, so every
// thread that touches an event is ordered by a lock of ours.

#include <QJsonObject>

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class QSocketNotifier;

namespace voltari::helper {

class EventRelay {
public:
    using Send = std::function<void(const QJsonObject &event)>;

    // On the main thread, with its event loop.
    EventRelay();
    ~EventRelay();
    EventRelay(const EventRelay &) = delete;
    EventRelay &operator=(const EventRelay &) = delete;

    // Any thread: send(event) runs soon on the main thread, in the order posted.
    void post(Send send, QJsonObject event);

private:
    void drain();

    int m_wakeFd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::mutex m_mutex;
    std::vector<std::pair<Send, QJsonObject>> m_queue;
};

} // namespace voltari::helper
