#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace voltari {

// Creates the folder and its missing parents with the given mode; true when it exists
// as a folder afterwards. Existing folders keep their mode.
bool ensureDir(const QString &dir, mode_t mode);

enum class FileReadResult { Read, Missing, Failed };

// Reads a whole file of at most maxBytes; Missing only when it does not exist.
FileReadResult readWholeFile(const QString &path, qint64 maxBytes, QByteArray *out);

// Creates a new file with the mode and the data; fails on any existing name (a link
// included, so nothing is followed) and leaves nothing behind when it fails.
bool createNewFile(const QString &path, const QByteArray &data, mode_t mode);

} // namespace voltari
