/*
 * Reads, creates and chooses the per-user 32-byte protection key. obtainProtectionKey tries the
 * Secret Service first when the caller allows it and a session bus address is set. Otherwise it
 * falls back to the key file: it reads the file, and creates it only when it is absent.
 * readKeyFile and createKeyFile work through raw POSIX descriptors. When a step fails after the
 * key buffer is allocated, they wipe the buffer with sodium_memzero.
 */
#include "platform/linux/keysources.h"

#include "platform/linux/posixfiles.h"

#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace voltari {
namespace {

// Loops until size bytes are in, retrying reads interrupted by a signal. A zero read (end of file)
// or any other error gives false, so a file holding 20 bytes read for 32 fails.
bool readExactly(int fd, char *buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

} // namespace

KeyLookup readKeyFile(const QString &path, QByteArray *key)
{
    key->clear();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    // Only a missing file counts as Absent; permission denied, a bad path and the like give
    // Failed.
    if (fd < 0)
        return errno == ENOENT ? KeyLookup::Absent : KeyLookup::Failed;
    struct stat st {};
    QByteArray bytes(kProtectionKeySize, Qt::Uninitialized);
    // The checks use fstat on the open descriptor, so they describe the very file being read.
    // Anything other than a regular file of exactly 32 bytes is Failed: a 33-byte file is refused,
    // not cut short.
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                    st.st_size == kProtectionKeySize &&
                    readExactly(fd, bytes.data(), size_t(bytes.size()));
    ::close(fd);
    if (!ok) {
        // The buffer may already hold part of a key read before the failure.
        sodium_memzero(bytes.data(), size_t(bytes.size()));
        return KeyLookup::Failed;
    }
    *key = bytes;
    return KeyLookup::Found;
}

KeyLookup createKeyFile(const QString &path, QByteArray *key)
{
    key->clear();
    // The folder must exist before the exclusive open below can succeed.
    if (!ensureDir(QFileInfo(path).absolutePath(), 0700))
        return KeyLookup::Failed;
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL fails on any existing name, a dangling link included, so nothing is followed.
    const int fd =
        ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return KeyLookup::Failed;
    QByteArray bytes(kProtectionKeySize, Qt::Uninitialized);
    randombytes_buf(bytes.data(), size_t(bytes.size()));
    const bool ok = writeExactly(fd, bytes.constData(), size_t(bytes.size())) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
        ::unlink(native.constData());
        sodium_memzero(bytes.data(), size_t(bytes.size()));
        return KeyLookup::Failed;
    }
    *key = bytes;
    return KeyLookup::Found;
}

QByteArray obtainProtectionKey(const QString &keyFilePath, bool trySecretService)
{
    QByteArray key;
    // The service is only asked when a session bus address is set; without one, the file path
    // below is taken as though the service were Unavailable.
    if (trySecretService && !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        switch (lookupSecretServiceKey(&key)) {
        case KeyLookup::Found:
            return key;
        case KeyLookup::Failed:
            // There is no fallback to the file here, so the two sources never hold different keys.
            return {};
        case KeyLookup::Absent: {
            // A key file from a session without the service still opens older secrets.
            const KeyLookup inFile = readKeyFile(keyFilePath, &key);
            if (inFile == KeyLookup::Found)
                return key;
            // A key file that exists but cannot be read gives no key, and no new key is stored in
            // the service over it.
            if (inFile != KeyLookup::Absent)
                return {};
            // This new key goes only to the service; no key file is written in this branch.
            key.resize(kProtectionKeySize);
            randombytes_buf(key.data(), size_t(key.size()));
            if (storeSecretServiceKey(key))
                return key;
            sodium_memzero(key.data(), size_t(key.size()));
            return {};
        }
        case KeyLookup::Unavailable:
            break;
        }
    }
    // Reached when the service was not tried or reported Unavailable.
    switch (readKeyFile(keyFilePath, &key)) {
    case KeyLookup::Found:
        return key;
    case KeyLookup::Absent:
        break;
    case KeyLookup::Failed:
    case KeyLookup::Unavailable:
        return {};
    }
    // Creation fails on any existing file, so a second read settles a race with another process.
    if (createKeyFile(keyFilePath, &key) == KeyLookup::Found)
        return key;
    // Another process may have created it a moment ago.
    return readKeyFile(keyFilePath, &key) == KeyLookup::Found ? key : QByteArray();
}

} // namespace voltari
