/*
 * Cleans text for the log and writes each line to stderr under one process-wide mutex.
 */
#include "backend/log.h"

#include <cstdio>
#include <mutex>

namespace voltari::backend {

QString Printable(QString text, qsizetype maxLength)
{
    for (QChar &c : text) {
        if (!c.isPrint())
            c = u'?';
    }
    return text.left(maxLength);
}

void LogLine(const QString &line)
{
    static std::mutex mutex;
    // The text is converted before locking, so the mutex guards only the write and the flush.
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    std::lock_guard lock(mutex);
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace voltari::backend
