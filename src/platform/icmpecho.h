#pragma once

// One ICMP echo, blocking: the latency probes and the speed test window use it.

#include <QString>

#include <QtGlobal>

namespace voltari {

struct EchoRequest {
    QString host;         // a host name or a dotted IPv4 address
    int payloadSize = 56; // bytes of echo data
    int ttl = 64;
    int timeoutMs = 4000;
};

enum class EchoStatus {
    Reply,
    TimedOut,
    Unreachable, // an ICMP error came back, or the route refused the send
    NameNotResolved,
    NoSocket, // this process may not send ICMP at all
};

struct EchoResult {
    EchoStatus status = EchoStatus::TimedOut;
    qint64 rttMicros = 0; // round-trip time, only for Reply
};

// Safe to call from several threads at once.
class IcmpEcho {
public:
    virtual ~IcmpEcho() = default;
    virtual EchoResult echo(const EchoRequest &request) = 0;
};

} // namespace voltari
