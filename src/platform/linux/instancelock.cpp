#include "platform/instancelock.h"

#include "platform/linux/posixfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace voltari {

InstanceLock::InstanceLock(const QString &userHiveDir)
{
    if (!ensureDir(userHiveDir, 0700))
        return;
    const QByteArray path = QFile::encodeName(userHiveDir + QStringLiteral("/voltari.lock"));
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return;
    // flock, not a PID file: the kernel drops it with the process, so a client that was
    // killed never blocks the next start.
    int rc;
    do {
        rc = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        m_state = State::Held;
        return;
    }
    m_state = errno == EWOULDBLOCK ? State::HeldElsewhere : State::Unavailable;
    ::close(m_fd);
    m_fd = -1;
}

InstanceLock::~InstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString InstanceLock::channelPath(const QString &userHiveDir)
{
    const QString absolute = QDir::cleanPath(QFileInfo(userHiveDir).absoluteFilePath());
    const QByteArray digest =
        QCryptographicHash::hash(QFile::encodeName(absolute), QCryptographicHash::Sha256);
    // Short enough for a socket address whatever the folder's length.
    const QString name = QStringLiteral("voltari-") + QString::fromLatin1(digest.toHex().left(16));
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime + u'/' + name;
    return QDir::tempPath() + QStringLiteral("/voltari-") + QString::number(::getuid()) + u'-' +
           name.mid(8);
}

} // namespace voltari
