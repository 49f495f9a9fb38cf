/*
 * Runs a loopback DNS server on its own thread. The constructor binds UDP port 53 and starts
 * serve(), which collects queries and sends the replies built by replyTo. It answers only after
 * release(), or once the oldest held query has waited m_fallback. The destructor sets m_stopping
 * and joins the thread. queries() and answered() count the datagrams received and sent.
 */
#include "slownameserver.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace voltari::test {

namespace {

struct Query {
    sockaddr_in from{};
    std::vector<unsigned char> bytes;
};

// The reply to a query of one question: the header and question echoed, one A record when
// an A record was asked for.
std::vector<unsigned char> replyTo(const std::vector<unsigned char> &query, in_addr answer)
{
    // Walks the question name's labels starting just past the 12-byte header; each length byte
    // skips itself plus that many bytes, up to the zero root label. For a one-label name "a", the
    // zero byte sits at 14, so end becomes 19.
    std::size_t end = 12;
    while (end < query.size() && query[end] != 0)
        end += std::size_t(query[end]) + 1;
    end += 5; // the root label, type and class
    // Checked after the walk: a truncated query or a name that runs past the end yields an empty
    // reply.
    if (query.size() < 12 || end > query.size())
        return {};
    // The type is the two bytes after the root label; 0 followed by 1 is type A.
    const bool wantsA = query[end - 4] == 0 && query[end - 3] == 1;
    std::vector<unsigned char> out(query.begin(), query.begin() + std::ptrdiff_t(end));
    out[2] = 0x81; // a response, recursion desired and available, no error
    out[3] = 0x80;
    // One question and, only for an A query, one answer; the remaining two counts are zeroed.
    out[4] = 0;
    out[5] = 1;
    out[6] = 0;
    out[7] = wantsA ? 1 : 0;
    for (int i = 8; i < 12; ++i)
        out[std::size_t(i)] = 0;
    if (wantsA) {
        const unsigned char record[] = {0xc0, 0x0c, 0, 1, 0, 1, 0, 0, 0, 60, 0, 4};
        out.insert(out.end(), std::begin(record), std::end(record));
        // s_addr is already in network byte order, so its bytes are copied as they lie.
        const auto *address = reinterpret_cast<const unsigned char *>(&answer.s_addr);
        out.insert(out.end(), address, address + 4);
    }
    return out;
}

} // namespace

SlowNameServer::SlowNameServer(in_addr answer, std::chrono::milliseconds fallback)
    : m_answer(answer), m_fallback(fallback)
{
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in here{};
    here.sin_family = AF_INET;
    here.sin_port = htons(53);
    here.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // If the bind fails, the descriptor is closed and ready() reports false; no thread is started,
    // so the destructor has nothing to join.
    if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&here), sizeof here) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_fd >= 0)
        m_thread = std::thread([this] { serve(); });
}

SlowNameServer::~SlowNameServer()
{
    {
        const std::lock_guard lock(m_mutex);
        // serve() checks this flag at the top of each turn, and its poll waits at most 20 ms, so
        // the join returns within about one poll.
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    if (m_fd >= 0)
        ::close(m_fd);
}

void SlowNameServer::release()
{
    {
        const std::lock_guard lock(m_mutex);
        m_released = true;
    }
    m_changed.notify_all();
}

void SlowNameServer::serve()
{
    using Clock = std::chrono::steady_clock;
    std::vector<Query> held;
    Clock::time_point firstHeld{};
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            if (m_stopping)
                return;
            // Once released, a query is answered on the turn after it arrives. Before that,
            // answering waits until the first held query is m_fallback old, and then every held
            // query is answered together.
            const bool answerNow =
                m_released || (!held.empty() && Clock::now() - firstHeld >= m_fallback);
            if (answerNow) {
                for (const Query &q : held) {
                    const std::vector<unsigned char> reply = replyTo(q.bytes, m_answer);
                    ::sendto(m_fd, reply.data(), reply.size(), 0,
                             reinterpret_cast<const sockaddr *>(&q.from), sizeof q.from);
                    m_answered.fetch_add(1);
                }
                held.clear();
            }
        }
        pollfd p{m_fd, POLLIN, 0};
        // The short timeout makes the loop recheck the stop flag and the fallback deadline even
        // when no query comes in.
        if (::poll(&p, 1, 20) <= 0)
            continue;
        Query q;
        // A UDP datagram longer than this buffer is truncated by recvfrom.
        q.bytes.resize(512);
        socklen_t size = sizeof q.from;
        const ssize_t n = ::recvfrom(m_fd, q.bytes.data(), q.bytes.size(), 0,
                                     reinterpret_cast<sockaddr *>(&q.from), &size);
        if (n <= 0)
            continue;
        q.bytes.resize(std::size_t(n));
        m_queries.fetch_add(1);
        // The fallback clock starts with the first query of each held batch, not with each query.
        if (held.empty())
            firstHeld = Clock::now();
        held.push_back(std::move(q));
    }
}

} // namespace voltari::test
