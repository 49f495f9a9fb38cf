#pragma once

// An IcmpEcho whose answers the test decides, and that can hold callers until released.
// Held callers ignore their request's stop token unless told to heed it: a reply that is
// already on its way does not notice a stop.

#include "platform/icmpecho.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>

namespace voltari::test {

class FakeIcmpEcho : public IcmpEcho {
public:
    explicit FakeIcmpEcho(std::function<EchoResult(const EchoRequest &)> answer)
        : m_answer(std::move(answer))
    {
    }

    EchoResult echo(const EchoRequest &request) override
    {
        m_calls.fetch_add(1);
        // Decided on entry: what the world looked like when the echo was sent.
        const EchoResult result = m_answer(request);
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        m_changed.notify_all();
        const std::stop_token stop = m_heedStop ? request.stop : std::stop_token();
        const bool released = m_changed.wait(lock, stop, [this] { return m_open; });
        --m_waiting;
        if (!released) {
            ++m_stopped;
            return {EchoStatus::Cancelled, 0};
        }
        return result;
    }

    // Held callers end when their request's stop is requested.
    void heedStop()
    {
        const std::lock_guard lock(m_mutex);
        m_heedStop = true;
    }
    // Callers that ended because of a stop, not because the gate opened.
    int stopped()
    {
        const std::lock_guard lock(m_mutex);
        return m_stopped;
    }

    // Callers wait in echo() until open() (the gate starts open).
    void close()
    {
        const std::lock_guard lock(m_mutex);
        m_open = false;
    }
    void open()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    int waiting()
    {
        const std::lock_guard lock(m_mutex);
        return m_waiting;
    }
    int calls() const { return m_calls.load(); }

private:
    std::function<EchoResult(const EchoRequest &)> m_answer;
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    bool m_open = true;
    bool m_heedStop = false;
    int m_waiting = 0;
    int m_stopped = 0;
    std::atomic<int> m_calls{0};
};

} // namespace voltari::test
