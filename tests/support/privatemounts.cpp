/*
 * Gives the calling thread a mount namespace of its own, whose mounts are private from /. Before
 * unsharing, the constructor keeps descriptors to the previous namespace and working folder so the
 * destructor can return to both. m_entered records that the namespace was entered; m_ready records
 * that it was also made private. bind and makeReadOnly refuse to act until m_ready is set. Each
 * failure leaves its step and strerror(errno) in failure.
 */
#include "support/privatemounts.h"

#include <QFile>
#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace voltari::test {

PrivateMounts::PrivateMounts()
{
    // Opened before unshare, because once the thread has left this namespace it can no longer be
    // reached by path.
    m_original = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
    m_workingDir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_original < 0 || m_workingDir < 0) {
        fail(QStringLiteral("cannot open the current namespace"));
        return;
    }
    if (::unshare(CLONE_NEWNS) != 0) {
        fail(QStringLiteral("unshare(CLONE_NEWNS)"));
        return;
    }
    // Set before / is made private, so the destructor goes back even when that step fails.
    m_entered = true;
    // Nothing done here may reach the mounts of the rest of the system.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        fail(QStringLiteral("making / private"));
        return;
    }
    m_ready = true;
}

PrivateMounts::~PrivateMounts()
{
    // Threads started meanwhile share this thread's folder state, which setns refuses:
    // leave them theirs.
    if (m_entered && (::unshare(CLONE_FS) != 0 || ::setns(m_original, CLONE_NEWNS) != 0))
        qFatal("cannot return to the original mount namespace");
    // Entering a mount namespace moves the thread to its root folder.
    if (m_workingDir >= 0 && ::fchdir(m_workingDir) != 0)
        qWarning("cannot return to the working folder");
    // Each descriptor is closed only if it was opened.
    if (m_workingDir >= 0)
        ::close(m_workingDir);
    if (m_original >= 0)
        ::close(m_original);
}

bool PrivateMounts::fail(const QString &what)
{
    m_failure = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    // Always false, so callers can write return fail(...).
    return false;
}

bool PrivateMounts::bind(const QString &source, const QString &target)
{
    if (!m_ready)
        return false;
    if (::mount(QFile::encodeName(source).constData(), QFile::encodeName(target).constData(),
                nullptr, MS_BIND, nullptr) != 0)
        return fail(QStringLiteral("bind ") + source + QStringLiteral(" on ") + target);
    return true;
}

bool PrivateMounts::makeReadOnly(const QString &dir)
{
    // A read-only bind takes two steps: the folder is bound over itself, then that bind alone is
    // remounted with MS_RDONLY.
    if (!bind(dir, dir))
        return false;
    if (::mount(nullptr, QFile::encodeName(dir).constData(), nullptr,
                MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        return fail(QStringLiteral("read-only ") + dir);
    return true;
}

} // namespace voltari::test
