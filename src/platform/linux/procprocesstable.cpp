/*
 * Lists processes from /proc's numeric entries, reads one process's command line, and kills a
 * process with SIGKILL. snapshot sorts the ids and skips any process whose comm file can no longer
 * be read.
 */
#include "platform/linux/procprocesstable.h"

#include "platform/linux/posixfiles.h"

#include <QFile>

#include <dirent.h>
#include <signal.h>

#include <algorithm>

namespace voltari {
namespace {

// Caps the cmdline read at 1 MiB.
constexpr qint64 kMaxCommandLine = 1 << 20;

QString procFile(qint64 id, const char *name)
{
    return QStringLiteral("/proc/%1/%2").arg(id).arg(QLatin1String(name));
}

} // namespace

std::vector<ProcessEntry> ProcProcessTable::snapshot()
{
    std::vector<qint64> ids;
    if (DIR *dir = ::opendir("/proc")) {
        while (const dirent *entry = ::readdir(dir)) {
            bool ok = false;
            // Non-numeric entries such as "self" fail to parse and are skipped.
            const qint64 id = QByteArray(entry->d_name).toLongLong(&ok);
            if (ok && id > 0)
                ids.push_back(id);
        }
        ::closedir(dir);
    }
    std::sort(ids.begin(), ids.end());
    std::vector<ProcessEntry> table;
    table.reserve(ids.size());
    for (const qint64 id : ids) {
        QByteArray comm;
        // A process that ended since the listing is simply left out.
        if (readWholeFile(procFile(id, "comm"), 4096, &comm) != FileReadResult::Read)
            continue;
        table.push_back({id, QString::fromUtf8(comm.trimmed())});
    }
    return table;
}

std::optional<QString> ProcProcessTable::commandLine(qint64 id)
{
    QByteArray raw;
    if (readWholeFile(procFile(id, "cmdline"), kMaxCommandLine, &raw) != FileReadResult::Read)
        return std::nullopt;
    // cmdline ends each argument with NUL; dropping the last one and spacing the rest gives "pppd
    // file x" with no trailing space.
    if (raw.endsWith('\0'))
        raw.chop(1);
    raw.replace('\0', ' ');
    return QString::fromUtf8(raw);
}

bool ProcProcessTable::terminate(qint64 id)
{
    // Zero and negative ids are refused, since kill() reads them as process groups or every
    // process.
    if (id <= 0)
        return false;
    return ::kill(static_cast<pid_t>(id), SIGKILL) == 0;
}

} // namespace voltari
