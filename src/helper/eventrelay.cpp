/*
 * Any thread queues a send callback with its event under m_mutex and adds to an eventfd counter;
 * the main loop's notifier sees the fd readable and drain runs the queued sends there in the order
 * posted.
 */
#include "helper/eventrelay.h"

#include <QSocketNotifier>

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace voltari::helper {

EventRelay::EventRelay() : m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (m_wakeFd < 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(qintptr(m_wakeFd), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { drain(); });
}

EventRelay::~EventRelay()
{
    // The notifier goes before the fd it watches is closed.
    m_notifier.reset();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void EventRelay::post(Send send, QJsonObject event)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.emplace_back(std::move(send), std::move(event));
    }
    const std::uint64_t one = 1;
    // A full counter still wakes the loop; nothing else can fail here.
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
}

void EventRelay::drain()
{
    std::uint64_t count = 0;
    // One read sets the eventfd counter back to zero however many posts raised it, so a single
    // wake-up drains them all.
    [[maybe_unused]] const ssize_t read = ::read(m_wakeFd, &count, sizeof count);
    std::vector<std::pair<Send, QJsonObject>> events;
    {
        std::lock_guard lock(m_mutex);
        // The queue is swapped out under the lock and the sends run after it is released, so a
        // send that posts again cannot deadlock.
        events.swap(m_queue);
    }
    for (const auto &[send, event] : events) {
        if (send)
            send(event);
    }
}

} // namespace voltari::helper
