/*
 * Carries what every dial shares: an atomic state and error that status() and active() read from
 * any thread, an eventfd that requestHangUp() writes so the link's thread wakes from its wait, and
 * a flag with a condition variable that run() sets once runLink() returns so waitFinished() can
 * end. Progress reports run under m_progressMutex, which mute() also takes.
 */
#include "platform/linux/diallink.h"

#include "platform/dialtexts.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace voltari {

DialLink::DialLink(QString entryName, DialUpService::ProgressSink progress)
    : m_entryName(std::move(entryName)), m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      m_state(dialstate::OpenPort), m_progress(std::move(progress))
{
}

DialLink::~DialLink()
{
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void DialLink::run()
{
    runLink();
    std::lock_guard lock(m_finishedMutex);
    m_finished = true;
    m_finishedChanged.notify_all();
}

void DialLink::requestHangUp()
{
    m_hangUpAsked.store(true);
    const uint64_t one = 1;
    // The eventfd only has to become nonzero for the link's wait to see it; the flag stored just
    // before is what hangUpAsked() reports.
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
}

bool DialLink::waitFinished(int ms)
{
    std::unique_lock lock(m_finishedMutex);
    return m_finishedChanged.wait_for(lock, std::chrono::milliseconds(std::max(ms, 0)),
                                      [this] { return m_finished; });
}

void DialLink::mute()
{
    // Taking the mutex waits out any report notify() is running, so no callback starts or runs
    // once mute() returns.
    std::lock_guard lock(m_progressMutex);
    m_muted.store(true);
}

void DialLink::muteFromProgress()
{
    // No lock here: inside the progress callback notify() already holds the non-recursive mutex,
    // and locking again would deadlock.
    m_muted.store(true);
}

LinkStatus DialLink::status() const
{
    LinkStatus status;
    status.state = m_state.load();
    status.error = m_error.load();
    return status;
}

bool DialLink::active() const
{
    return m_state.load() != dialstate::Disconnected;
}

void DialLink::notify(quint16 stateOrError)
{
    std::lock_guard lock(m_progressMutex);
    if (!m_muted.load() && m_progress)
        m_progress(stateOrError, DialStateText(stateOrError));
}

void DialLink::report(quint16 newState)
{
    m_state.store(newState);
    notify(newState);
}

void DialLink::end(int error, bool tell)
{
    // The error first: a reader that sees Disconnected also sees why.
    m_error.store(error);
    m_state.store(dialstate::Disconnected);
    if (tell && error != 0)
        notify(static_cast<quint16>(error));
}

} // namespace voltari
