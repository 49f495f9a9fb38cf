/*
 * Provides POSIX file helpers for files that must never be seen half-written: bounded whole-file
 * reads, complete writes, exclusive creation, replacement of a file or symlink by renaming a
 * sibling temporary over it, and removal. replaceFile syncs the new data before the rename. The
 * replacing functions sync the folder after a successful rename, and removeFileSynced syncs it
 * after the unlink. Failures are reported as an errno or false, and the temporary files these
 * functions create are removed.
 */
#include "platform/linux/posixfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace voltari {

// Recurses up to the first existing ancestor, then creates each missing level on the way back
// down. A path that exists but is not a folder gives false, as does any stat error other than
// ENOENT. Recursion ends at the root, whose parent path is itself.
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

// Reads in 16 KiB chunks, and out is left empty unless the result is Read. Going over maxBytes
// fails rather than truncating. Example: with a limit of 65536, a 70000-byte file fills 65536
// bytes in four chunks, and the fifth chunk's 4464 bytes push it over the limit.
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

bool writeExactly(int fd, const char *buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns 0 sets EIO, so a caller reading errno always sees a nonzero value.
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

namespace {

// A failure to open or sync the folder is ignored.
void syncDir(const QByteArray &dir)
{
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QByteArray folderOf(const QString &path)
{
    return QFile::encodeName(QFileInfo(path).absolutePath());
}

// A unique name beside the target, for the file that is renamed over it.
QByteArray temporaryBeside(const QString &path)
{
    // The hidden name sits in the target's own folder, so the rename stays within one filesystem;
    // mkostemp fills in the six X's.
    return QFile::encodeName(QFileInfo(path).absolutePath() + QStringLiteral("/.") +
                             QFileInfo(path).fileName() + QStringLiteral(".voltari-XXXXXX"));
}

// A file bind-mounted at its name cannot be renamed over: write into it. The new text goes
// over the old from the start and only then is the rest cut off, so a reader sees either
// complete text or, at worst for a moment, new lines followed by old ones.
int overwriteInPlace(const QByteArray &native, const QByteArray &bytes)
{
    const int fd = ::open(native.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = 0;
    // The first fsync makes the new text durable before the truncate drops the old tail; the errno
    // of the first step that fails is kept.
    if (!writeExactly(fd, bytes.constData(), size_t(bytes.size())) || ::fsync(fd) != 0 ||
        ::ftruncate(fd, bytes.size()) != 0 || ::fsync(fd) != 0)
        error = errno;
    ::close(fd);
    return error;
}

} // namespace

int replaceFile(const QString &path, const QByteArray &bytes, mode_t mode)
{
    const QByteArray native = QFile::encodeName(path);
    QByteArray temp = temporaryBeside(path);
    // mkostemp creates the file with mode 0600, and fchmod then sets the requested mode.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = 0;
    if (::fchmod(fd, mode) != 0 || !writeExactly(fd, bytes.constData(), size_t(bytes.size())) ||
        ::fsync(fd) != 0)
        error = errno;
    ::close(fd);
    // Only EBUSY falls back to overwriting in place; any other rename error is returned. In both
    // cases the temporary file is removed below.
    if (error == 0 && ::rename(temp.constData(), native.constData()) != 0) {
        error = errno;
        if (error == EBUSY)
            error = overwriteInPlace(native, bytes);
    } else if (error == 0) {
        syncDir(folderOf(path));
        return 0;
    }
    ::unlink(temp.constData());
    return error;
}

int replaceWithSymlink(const QString &path, const QByteArray &target)
{
    const QByteArray native = QFile::encodeName(path);
    // The name is freed again before symlink takes it, so another process can claim it in between;
    // EEXIST then retries with a new name. After 100 collisions the function returns EEXIST.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray temp = temporaryBeside(path);
        // mkstemp only picks a free name; the link takes its place.
        const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0)
            return errno;
        ::close(fd);
        ::unlink(temp.constData());
        if (::symlink(target.constData(), temp.constData()) != 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        int error = 0;
        if (::rename(temp.constData(), native.constData()) != 0)
            error = errno;
        ::unlink(temp.constData());
        if (error == 0)
            syncDir(folderOf(path));
        return error;
    }
    return EEXIST;
}

int removeFileSynced(const QString &path)
{
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        return errno;
    // The folder is synced even when the file was already gone.
    syncDir(folderOf(path));
    return 0;
}

bool createNewFile(const QString &path, const QByteArray &data, mode_t mode)
{
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL together with O_NOFOLLOW refuses any existing name, including a dangling symlink.
    const int fd =
        ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    // The mode is exact whatever the umask.
    bool ok = ::fchmod(fd, mode) == 0 && writeExactly(fd, data.constData(), size_t(data.size()));
    // The result of close counts as well, because a write error may only be reported there.
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        ::unlink(native.constData());
    return ok;
}

} // namespace voltari
