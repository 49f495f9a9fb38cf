#include "shell/singleinstance.h"

#include <QDir>
#include <QStandardPaths>

#include <csignal>

namespace voltari {

SingleInstance::SingleInstance(const QString &lockPath) : m_lock(lockPath)
{
    // A live client keeps its lock however long it runs; only a dead one's lock is stale.
    m_lock.setStaleLockTime(0);
}

QString SingleInstance::defaultLockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/voltari.lock");
}

SingleInstance::Claim SingleInstance::claim()
{
    if (m_lock.tryLock(0))
        return Claim::First;
    return m_lock.error() == QLockFile::LockFailedError ? Claim::Running : Claim::Unavailable;
}

bool SingleInstance::askRunningToShow()
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (!m_lock.getLockInfo(&pid, &host, &application) || pid <= 0)
        return false;
    return ::kill(pid_t(pid), kShowRequestSignal) == 0;
}

} // namespace voltari
