#pragma once

// The links a client's dial proxy dialled through the daemon: its own handles for the
// daemon's (which start again at 1 with every daemon), each link's progress sink, and the
// reports the daemon sends for it, delivered in order. Reports may arrive before the dial's
// answer names the handle; they wait for it. A connection that ends ends its links as a
// drop.

#include "platform/dialupservice.h"
#include "platform/helper/dialcodec.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace voltari::helper {

class ProxyDialLinks {
public:
    struct Found {
        enum Kind { Unknown, Dropped, Live } kind = Unknown;
        quint64 daemonHandle = 0;
    };

    // Around a dial request: reports for handles not known yet are kept meanwhile.
    void dialStarting();
    void dialFailed();
    // The dial was answered with the daemon's handle: the new link's handle. Its reports
    // wait until release().
    quintptr dialAnswered(quint64 generation, quint64 daemonHandle,
                          DialUpService::ProgressSink sink);
    // Delivers what waited, on this thread; later reports come on the reader's.
    void release(quintptr handle);

    // A report from the daemon, on the client's reader thread.
    void onProgress(quint64 generation, const DialProgress &progress);
    // The links of other connections than the current one (all, when not connected) end
    // as a drop: error 619, reported once to a link still dialling or up.
    void connectionEnded(quint64 generation, bool connected);
    // The same for the connection of one generation (a request found it gone).
    void dropGeneration(quint64 generation);

    // A link of an older connection than generation is dropped (and so ended, as above).
    Found find(quintptr handle, quint64 generation);
    // A status read that the link has ended: no drop is reported for it later.
    void noteEnded(quintptr handle);
    std::optional<quintptr> handleFor(quint64 generation, quint64 daemonHandle);
    std::vector<quintptr> handles();
    // Forgets the link. Its sink is not called after this returns, unless this runs
    // within that sink.
    void remove(quintptr handle);

    // Reports kept at most while dials are answered.
    static constexpr std::size_t kMaxEarlyReports = 256;

private:
    struct Report {
        quint16 state = 0;
        QString text;
    };
    struct Link {
        quint64 generation = 0;
        quint64 daemonHandle = 0;
        DialUpService::ProgressSink sink;
        std::deque<Report> queue;
        bool held = true;
        bool ended = false;   // an error was reported or a status read Disconnected
        bool dropped = false; // its connection ended
        bool muted = false;
        std::thread::id delivering;
        std::mutex deliverMutex; // held while reports are delivered
    };

    // These run with m_mutex held.
    std::shared_ptr<Link> at(quintptr handle) const;
    // Ends the link as a drop, queuing its report when due.
    static void drop(Link &link);
    // Drops the links that ended and delivers their reports (takes m_mutex).
    void dropWhere(const std::function<bool(const Link &)> &ended);
    void deliver(const std::shared_ptr<Link> &link);

    std::mutex m_mutex;
    std::map<quintptr, std::shared_ptr<Link>> m_links;
    quintptr m_nextHandle = 1;
    int m_pendingDials = 0;
    std::vector<std::pair<quint64, DialProgress>> m_early; // with their generation
};

} // namespace voltari::helper
