#pragma once

// One network interface as the kernel sees it, by name: its point-to-point addresses and
// its byte counters. Read in the calling thread's network namespace.

#include <QString>
#include <QtGlobal>

#include <optional>

namespace voltari {

struct InterfaceReading {
    quint32 index = 0;
    quint32 localAddress = 0; // host order; 0 when it has no IPv4 address yet
    quint32 peerAddress = 0;  // the other end of a point-to-point link; else the local one
    quint64 bytesSent = 0;
    quint64 bytesReceived = 0;
};

// Nothing when there is no such interface or the kernel cannot be asked.
std::optional<InterfaceReading> ReadInterface(const QString &name);

} // namespace voltari
