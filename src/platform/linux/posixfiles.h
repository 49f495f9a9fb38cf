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

// Writes all of the buffer; false on any error (errno tells which).
bool writeExactly(int fd, const char *buffer, size_t size);

// Replaces the file's contents so that a reader sees the old file or the new one, never a
// part: a synced temporary file beside it is renamed over it. Where the name cannot be
// replaced (a file bind-mounted there, EBUSY) it is overwritten in place instead. A symlink
// at the path is replaced, not followed. Returns 0 or the errno of the failure; the old file
// is then untouched and no temporary file is left.
int replaceFile(const QString &path, const QByteArray &bytes, mode_t mode);
// The same with a symbolic link to target.
int replaceWithSymlink(const QString &path, const QByteArray &target);
// Removes the file and syncs its folder; 0 or the errno (ENOENT counts as done).
int removeFileSynced(const QString &path);

} // namespace voltari
