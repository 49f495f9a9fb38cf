#pragma once

// A name server on 127.0.0.1:53 of the calling thread's network namespace that holds every
// query until the test lets it answer, or until a fallback time has passed. It answers every
// A query with one address, and every other query with no records.

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace voltari::test {

class SlowNameServer {
public:
    SlowNameServer(in_addr answer, std::chrono::milliseconds fallback);
    ~SlowNameServer();
    SlowNameServer(const SlowNameServer &) = delete;
    SlowNameServer &operator=(const SlowNameServer &) = delete;

    bool ready() const { return m_fd >= 0; }
    // Held queries are answered now, later ones at once.
    void release();
    int queries() const { return m_queries.load(); }
    int answered() const { return m_answered.load(); }

private:
    void serve();

    in_addr m_answer;
    std::chrono::milliseconds m_fallback;
    int m_fd = -1;
    std::atomic<int> m_queries{0};
    std::atomic<int> m_answered{0};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace voltari::test
