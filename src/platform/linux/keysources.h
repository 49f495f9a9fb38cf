#pragma once

#include <QByteArray>
#include <QString>

namespace voltari {

// Length of the protection key in bytes.
inline constexpr qsizetype kProtectionKeySize = 32;

enum class KeyLookup { Found, Absent, Failed };

// The key file: Found with the key, Absent when there is no file, Failed for anything
// else (unreadable, not a regular file, wrong size).
KeyLookup readKeyFile(const QString &path, QByteArray *key);
// Creates the key file with a fresh random key (0600, folder 0700). Never replaces an
// existing file or follows a link in its place; Failed when it cannot.
KeyLookup createKeyFile(const QString &path, QByteArray *key);

// The key kept in the Secret Service of the session; Failed when no service answers
// in time or it refuses.
KeyLookup lookupSecretServiceKey(QByteArray *key);
bool storeSecretServiceKey(const QByteArray &key);

// The per-user key: from the Secret Service when allowed and reachable, else from the key
// file (created on first use). Empty when none can be had.
QByteArray obtainProtectionKey(const QString &keyFilePath, bool trySecretService);

} // namespace voltari
