/*
 * Maps the client's own handles to dial links and delivers each link's progress reports to its
 * sink. Reports from the reader thread are queued per link under m_mutex, then handed out by
 * deliver(), which holds the link's deliverMutex but calls the sink without m_mutex. The expected
 * order is dialStarting(), then dialAnswered() or dialFailed(), then release(). Reports that come
 * while a dial waits for its answer are parked in m_early and moved into the new link's queue.
 */
#include "platform/helper/proxydiallinks.h"

#include "platform/dialtexts.h"

#include <algorithm>

namespace voltari::helper {
namespace {

// A state from 600 up to, but not including, Connected counts as an error report and ends the
// link.
bool isError(quint16 state)
{
    return state >= 600 && state < dialstate::Connected;
}

} // namespace

std::shared_ptr<ProxyDialLinks::Link> ProxyDialLinks::at(quintptr handle) const
{
    const auto it = m_links.find(handle);
    return it == m_links.end() ? nullptr : it->second;
}

void ProxyDialLinks::dialStarting()
{
    std::lock_guard lock(m_mutex);
    ++m_pendingDials;
}

void ProxyDialLinks::dialFailed()
{
    std::lock_guard lock(m_mutex);
    // Once no dial is outstanding, no answer can claim the kept early reports, so they are
    // discarded.
    if (--m_pendingDials == 0)
        m_early.clear();
}

quintptr ProxyDialLinks::dialAnswered(quint64 generation, quint64 daemonHandle,
                                      DialUpService::ProgressSink sink)
{
    std::lock_guard lock(m_mutex);
    auto link = std::make_shared<Link>();
    link->generation = generation;
    link->daemonHandle = daemonHandle;
    link->sink = std::move(sink);
    // Moves the early reports for this generation and daemon handle into the new link's queue in
    // arrival order. The link starts held, so nothing is delivered yet.
    for (const auto &[reportGeneration, progress] : m_early) {
        if (reportGeneration == generation && progress.handle == daemonHandle)
            link->queue.push_back({progress.state, progress.text});
    }
    std::erase_if(m_early, [&](const auto &early) {
        return early.first == generation && early.second.handle == daemonHandle;
    });
    if (--m_pendingDials == 0)
        m_early.clear();
    // Handles start at 1 and only grow, so a removed handle is not handed out again.
    const quintptr handle = m_nextHandle++;
    m_links.emplace(handle, std::move(link));
    return handle;
}

void ProxyDialLinks::release(quintptr handle)
{
    std::shared_ptr<Link> link;
    {
        std::lock_guard lock(m_mutex);
        link = at(handle);
        if (!link)
            return;
        // Clearing held lets deliver() run on the caller's thread with m_mutex released, so the
        // sink may call back into this object.
        link->held = false;
    }
    deliver(link);
}

void ProxyDialLinks::onProgress(quint64 generation, const DialProgress &progress)
{
    std::shared_ptr<Link> link;
    {
        std::lock_guard lock(m_mutex);
        for (const auto &[handle, candidate] : m_links) {
            // Links are matched by generation as well as daemon handle, because the daemon's
            // handles repeat across daemons.
            if (candidate->generation == generation && candidate->daemonHandle == progress.handle) {
                link = candidate;
                break;
            }
        }
        if (!link) {
            // Its dial's answer may still be on its way.
            if (m_pendingDials > 0 && m_early.size() < kMaxEarlyReports)
                m_early.emplace_back(generation, progress);
            return;
        }
        if (link->dropped || link->muted)
            return;
        // Marking the link ended keeps a later drop from adding a Disconnected report after an
        // error.
        if (isError(progress.state))
            link->ended = true;
        link->queue.push_back({progress.state, progress.text});
    }
    deliver(link);
}

void ProxyDialLinks::drop(Link &link)
{
    if (link.dropped)
        return;
    link.dropped = true;
    // The Disconnected report is queued only for a link not already ended or muted, so a link gets
    // at most one such report and never after an error.
    if (!link.ended && !link.muted) {
        link.ended = true;
        link.queue.push_back(
            {quint16(dialerror::Disconnected), DialErrorText(dialerror::Disconnected)});
    }
}

void ProxyDialLinks::dropWhere(const std::function<bool(const Link &)> &ended)
{
    std::vector<std::shared_ptr<Link>> dropped;
    {
        std::lock_guard lock(m_mutex);
        // Early reports are discarded on every drop pass, whichever links match.
        m_early.clear();
        for (const auto &[handle, link] : m_links) {
            if (ended(*link)) {
                drop(*link);
                dropped.push_back(link);
            }
        }
    }
    // Delivered after m_mutex is released, since deliver() takes it itself and calls the sinks.
    for (const auto &link : dropped)
        deliver(link);
}

void ProxyDialLinks::connectionEnded(quint64 generation, bool connected)
{
    // With no connection every link matches; otherwise only links of other generations do.
    // Example: connected at generation 3, links of generations 1 and 2 are dropped and those of 3
    // kept.
    dropWhere([&](const Link &link) { return !connected || link.generation != generation; });
}

void ProxyDialLinks::dropGeneration(quint64 generation)
{
    dropWhere([&](const Link &link) { return link.generation == generation; });
}

ProxyDialLinks::Found ProxyDialLinks::find(quintptr handle, quint64 generation)
{
    std::shared_ptr<Link> link;
    {
        std::lock_guard lock(m_mutex);
        link = at(handle);
        if (!link)
            return {};
        // A live link of the same generation yields the daemon's handle. Any other is dropped
        // here, its Disconnected report is delivered, and Dropped with handle 0 is returned.
        if (!link->dropped && link->generation == generation)
            return {Found::Live, link->daemonHandle};
        drop(*link);
    }
    deliver(link);
    return {Found::Dropped, 0};
}

void ProxyDialLinks::noteEnded(quintptr handle)
{
    std::lock_guard lock(m_mutex);
    if (const auto link = at(handle))
        link->ended = true;
}

std::optional<quintptr> ProxyDialLinks::handleFor(quint64 generation, quint64 daemonHandle)
{
    std::lock_guard lock(m_mutex);
    for (const auto &[handle, link] : m_links) {
        // Dropped links are skipped, so a repeated daemon handle resolves only to a live link.
        if (!link->dropped && link->generation == generation && link->daemonHandle == daemonHandle)
            return handle;
    }
    return std::nullopt;
}

std::vector<quintptr> ProxyDialLinks::handles()
{
    std::lock_guard lock(m_mutex);
    std::vector<quintptr> all;
    for (const auto &[handle, link] : m_links)
        all.push_back(handle);
    return all;
}

void ProxyDialLinks::remove(quintptr handle)
{
    std::shared_ptr<Link> link;
    {
        std::lock_guard lock(m_mutex);
        link = at(handle);
        if (!link)
            return;
        // Erasing the link first hides it from onProgress() and find(). Setting muted and clearing
        // the queue stop deliver() at its next check.
        m_links.erase(handle);
        link->muted = true;
        link->queue.clear();
        if (link->delivering == std::this_thread::get_id())
            return; // hung up from within its own report: that report is the last
    }
    // Waits for a report being delivered on another thread.
    std::lock_guard wait(link->deliverMutex);
}

void ProxyDialLinks::deliver(const std::shared_ptr<Link> &link)
{
    // One thread delivers a link's reports at a time, in the order they came.
    std::lock_guard delivering(link->deliverMutex);
    // Each pass takes one report under m_mutex and calls the sink without it. Reports queued
    // meanwhile are picked up in the same loop; held, muted or an empty queue ends the loop.
    for (;;) {
        Report report;
        {
            std::lock_guard lock(m_mutex);
            if (link->held || link->muted || link->queue.empty()) {
                link->delivering = {};
                return;
            }
            report = std::move(link->queue.front());
            link->queue.pop_front();
            // Recording the delivering thread lets remove(), called from within the sink, return
            // without waiting on deliverMutex, which this thread already holds.
            link->delivering = std::this_thread::get_id();
        }
        if (link->sink)
            link->sink(report.state, report.text);
    }
}

} // namespace voltari::helper
