/*
 * Switches /etc/resolv.conf to the client's servers and back, on systems where no DNS manager owns
 * it. Before the first change, keepOriginal() saves the file as it stood into the state folder: a
 * copy of its bytes, a symbolic link with the same target, or an empty marker when there was no
 * file. readKept() reads that back into a Kept. The written file starts with ResolvConfMarker(),
 * and writtenByUs() tests for that line, so changeInPlace(), restore() and ownServers() can tell
 * whether the change still holds after a restart.
 */
#include "platform/linux/resolvconfdns.h"

#include "platform/linux/posixfiles.h"
#include "platform/linux/resolverfiles.h"

#include <QFile>
#include <QFileInfo>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace voltari {
namespace {

// Size limit passed to each readWholeFile() of resolv.conf or its kept copy.
constexpr qint64 kMaxResolvConf = 64 * 1024;

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray linkTarget(const QString &path)
{
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), target.data(),
                                 size_t(target.size()));
    // readlink() adds no terminating NUL, so the buffer is cut to the returned length; a result
    // that fills all 4096 bytes may be truncated and is treated like a failure, giving an empty
    // target.
    if (n <= 0 || n >= target.size())
        return {};
    target.truncate(n);
    return target;
}

bool isLink(const QString &path)
{
    // lstat() looks at the path itself, so a link counts as a link even when its target is
    // missing.
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool exists(const QString &path)
{
    struct stat st {};
    // Also true for a dangling link, since lstat() does not follow it.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

QByteArray ResolvConfMarker()
{
    return QByteArrayLiteral("# Voltari DNS setting; the system's own is kept by the client.");
}

QByteArray ResolvConfFor(std::span<const quint32> servers, const QByteArray &original)
{
    QByteArray text = ResolvConfMarker() + '\n';
    for (const quint32 server : servers) {
        // Servers are in host order; htonl() gives inet_ntop() the network order it expects, so
        // 0x0A000001 prints as 10.0.0.1.
        in_addr address{htonl(server)};
        char dotted[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &address, dotted, sizeof dotted);
        text += QByteArrayLiteral("nameserver ") + dotted + '\n';
    }
    for (const QByteArray &line : original.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        // Only lines whose keyword is followed by whitespace are copied, trimmed: "search
        // example.org" is kept, while "searchdomain x" (the character after "search" is "d") and a
        // bare "options" (nothing after it) are not. Comments and old nameserver lines never
        // match.
        for (const char *keyword : {"search", "domain", "options", "sortlist"}) {
            const auto length = qsizetype(std::strlen(keyword));
            if (trimmed.startsWith(keyword) && trimmed.size() > length &&
                QChar::isSpace(uchar(trimmed[length]))) {
                text += trimmed + '\n';
                break;
            }
        }
    }
    return text;
}

// What keepOriginal() saved, as readKept() found it; text supplies the old search and options
// lines to the new file.
struct ResolvConfDns::Kept {
    enum class Kind { File, Link, Absent } kind = Kind::File;
    QByteArray bytes; // the file's bytes, or the link's target
    QByteArray text;  // what a reader saw through it
};

ResolvConfDns::ResolvConfDns(Paths paths) : m_paths(std::move(paths)) {}

QString ResolvConfDns::keptPath() const
{
    return m_paths.stateDir + QStringLiteral("/resolv.conf.original");
}

QString ResolvConfDns::keptAbsentPath() const
{
    return m_paths.stateDir + QStringLiteral("/resolv.conf.absent");
}

bool ResolvConfDns::readKept(Kept *kept) const
{
    // The absent marker is checked first, so it wins over a kept file or link left beside it.
    if (exists(keptAbsentPath())) {
        kept->kind = Kept::Kind::Absent;
        return true;
    }
    if (isLink(keptPath())) {
        kept->kind = Kept::Kind::Link;
        kept->bytes = linkTarget(keptPath());
        // A relative target is read from where the link will be put back.
        const QString target = QFile::decodeName(kept->bytes);
        const QString through = QFileInfo(target).isAbsolute()
                                    ? target
                                    : QFileInfo(m_paths.resolvConf).absolutePath() + u'/' + target;
        readWholeFile(through, kMaxResolvConf, &kept->text);
        // Success rests on the link target alone, not on reading through it.
        return !kept->bytes.isEmpty();
    }
    kept->kind = Kept::Kind::File;
    if (readWholeFile(keptPath(), kMaxResolvConf, &kept->bytes) != FileReadResult::Read)
        return false;
    kept->text = kept->bytes;
    return true;
}

bool ResolvConfDns::writtenByUs() const
{
    // A link here is never treated as the client's file, whatever it points to.
    if (isLink(m_paths.resolvConf))
        return false;
    QByteArray current;
    if (readWholeFile(m_paths.resolvConf, kMaxResolvConf, &current) != FileReadResult::Read)
        return false;
    // The marker must be followed by a newline at the very start, as ResolvConfFor() writes it.
    return current.startsWith(ResolvConfMarker() + '\n');
}

bool ResolvConfDns::changeInPlace()
{
    Kept kept;
    // Both are needed: a kept copy without the marker means the change was overwritten, and a
    // marker without a kept copy could not be restored.
    return readKept(&kept) && writtenByUs();
}

void ResolvConfDns::dropKept()
{
    removeFileSynced(keptPath());
    removeFileSynced(keptAbsentPath());
}

DnsChange ResolvConfDns::keepOriginal()
{
    if (!ensureDir(m_paths.stateDir, 0755))
        return DnsChange::failed(QStringLiteral("cannot create ") + m_paths.stateDir);
    int error = 0;
    if (isLink(m_paths.resolvConf)) {
        const QByteArray target = linkTarget(m_paths.resolvConf);
        // A link is kept as a link with the same target rather than a copy of what it points to,
        // so restore() recreates the link itself.
        error = target.isEmpty() ? EIO : replaceWithSymlink(keptPath(), target);
    } else {
        QByteArray bytes;
        switch (readWholeFile(m_paths.resolvConf, kMaxResolvConf, &bytes)) {
        case FileReadResult::Read:
            error = replaceFile(keptPath(), bytes, 0644);
            break;
        case FileReadResult::Missing:
            error = replaceFile(keptAbsentPath(), {}, 0644);
            break;
        case FileReadResult::Failed:
            // Uses errno from the failed read when set, else EIO, so the error is never zero and
            // never mistaken for success.
            error = errno ? errno : EIO;
            break;
        }
    }
    return error ? DnsChange::failed(errorText(error)) : DnsChange{};
}

DnsChange ResolvConfDns::useServers(const QString &, std::span<const quint32> servers)
{
    if (servers.empty())
        return DnsChange::failed(QStringLiteral("no DNS server given"));
    // When the change is still in place the kept copy is the true original and is reused;
    // rereading resolv.conf now would only find the client's own file.
    const bool inPlace = changeInPlace();
    if (!inPlace) {
        // A kept file whose change is gone (someone rewrote the file) is out of date.
        dropKept();
        if (const DnsChange kept = keepOriginal(); !kept.ok)
            return kept;
    }
    Kept kept;
    // The kept copy, old or just made, supplies the original's search, domain, options and
    // sortlist lines.
    if (!readKept(&kept)) {
        // Only a copy made in this call is dropped; an older one still backs the marker line in
        // resolv.conf.
        if (!inPlace)
            dropKept();
        return DnsChange::failed(QStringLiteral("cannot read ") + keptPath());
    }
    if (const int error = replaceFile(m_paths.resolvConf, ResolvConfFor(servers, kept.text), 0644)) {
        // Nothing changed: nothing to keep.
        if (!inPlace)
            dropKept();
        return DnsChange::failed(errorText(error));
    }
    return {};
}

DnsChange ResolvConfDns::restore(const QString &)
{
    Kept kept;
    // Nothing kept means nothing to undo, which counts as success.
    if (!readKept(&kept))
        return {};
    if (!writtenByUs()) {
        dropKept();
        return {};
    }
    int error = 0;
    switch (kept.kind) {
    case Kept::Kind::File:
        error = replaceFile(m_paths.resolvConf, kept.bytes, 0644);
        break;
    case Kept::Kind::Link:
        error = replaceWithSymlink(m_paths.resolvConf, kept.bytes);
        break;
    case Kept::Kind::Absent:
        error = removeFileSynced(m_paths.resolvConf);
        break;
    }
    if (error)
        return DnsChange::failed(errorText(error));
    // The kept copy is dropped only after the put-back succeeds, so a failed restore can be tried
    // again.
    dropKept();
    return {};
}

std::vector<quint32> ResolvConfDns::ownServers(const QString &)
{
    Kept kept;
    // While the change is in place, resolv.conf lists the client's servers, so the adapter's own
    // ones come from the kept text.
    if (changeInPlace() && readKept(&kept))
        return ResolvConfNameservers(QString::fromUtf8(kept.text));
    return ResolvConfNameservers(ReadSmallTextFile(m_paths.resolvConf));
}

} // namespace voltari
