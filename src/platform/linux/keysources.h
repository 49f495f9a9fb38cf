#pragma once

#include <QByteArray>
#include <QString>

namespace voltari {

// Length of the protection key in bytes.
inline constexpr qsizetype kProtectionKeySize = 32;

enum class KeyLookup {
    Found,
    Absent,      // asked and answered: there is no key
    Failed,      // the source is there but would not give an answer
    Unavailable, // there is no such source in this session
};

// The key file: Found with the key, Absent when there is no file, Failed for anything
// else (unreadable, not a regular file, wrong size).
KeyLookup readKeyFile(const QString &path, QByteArray *key);
// Creates the key file with a fresh random key (0600, folder 0700). Never replaces an
// existing file or follows a link in its place; Failed when it cannot.
KeyLookup createKeyFile(const QString &path, QByteArray *key);

// The key kept in the Secret Service of the session. Unavailable when the session has no
// bus or no Secret Service on it; Failed when the service is there but does not answer in
// time, is locked, or refuses.
KeyLookup lookupSecretServiceKey(QByteArray *key);
bool storeSecretServiceKey(const QByteArray &key);

// The per-user key: from the Secret Service when allowed and the session has one, else
// from the key file (created on first use). Empty when none can be had, and also when the
// Secret Service is there but cannot be used now: a key file made then would compete with
// the service's key, and secrets sealed with one would not open with the other.
QByteArray obtainProtectionKey(const QString &keyFilePath, bool trySecretService);

} // namespace voltari
