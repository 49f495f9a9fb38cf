#include "platform/linux/posixfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace voltari {

bool ensureDir(const QString &dir, mode_t mode)
{
    const QString clean = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    const QByteArray native = QFile::encodeName(clean);
    struct stat st {};
    if (::stat(native.constData(), &st) == 0)
        return S_ISDIR(st.st_mode);
    if (errno != ENOENT)
        return false;
    const QString parent = QFileInfo(clean).absolutePath();
    if (parent != clean && !ensureDir(parent, mode))
        return false;
    if (::mkdir(native.constData(), mode) == 0)
        return true;
    // Someone else may have created it in the meantime.
    return errno == EEXIST && ::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

FileReadResult readWholeFile(const QString &path, qint64 maxBytes, QByteArray *out)
{
    out->clear();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? FileReadResult::Missing : FileReadResult::Failed;
    FileReadResult result = FileReadResult::Read;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result = FileReadResult::Failed;
            break;
        }
        if (out->size() + n > maxBytes) {
            result = FileReadResult::Failed;
            break;
        }
        out->append(buffer, n);
    }
    ::close(fd);
    if (result != FileReadResult::Read)
        out->clear();
    return result;
}

bool createNewFile(const QString &path, const QByteArray &data, mode_t mode)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd =
        ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    // The mode is exact whatever the umask.
    bool ok = ::fchmod(fd, mode) == 0;
    for (qsizetype done = 0; ok && done < data.size();) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? n : 0;
    }
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        ::unlink(native.constData());
    return ok;
}

} // namespace voltari
