#pragma once

// What the daemon lets a client do with dial entries and links, beyond what the dialler
// itself checks: names that stay names, servers that stay addresses, bounded waits and
// tables. The proxy uses the same rules to give a refused request the dialler's own error.

#include "platform/dialupservice.h"

#include <QString>

namespace voltari::helper {

inline constexpr qsizetype kMaxEntryNameLength = 256;
inline constexpr qsizetype kMaxDeviceNameLength = 256;
inline constexpr int kMaxHangUpWaitMs = 30000;
// Per user: the client keeps one temporary entry; the room is for several clients.
inline constexpr std::size_t kMaxEntriesPerUser = 64;
// Per connection, links dialled and not hung up yet.
inline constexpr std::size_t kMaxLinksPerConnection = 64;

struct DialRefusal {
    int error = 0; // the dial error the in-process dialler gives, 0 when allowed
    QString why;   // for people

    explicit operator bool() const { return error != 0; }
};

// Empty, too long, a control character or a slash.
DialRefusal CheckEntryName(const QString &name);
// The name, a server that is neither an IPv4 address nor a host name, a device name that
// is too long.
DialRefusal CheckDialEntry(const DialEntry &entry);

// A hang-up's wait as the daemon waits it: 0 to kMaxHangUpWaitMs.
int ClampHangUpWait(qint64 waitMs);

} // namespace voltari::helper
