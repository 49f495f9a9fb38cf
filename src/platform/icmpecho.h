#pragma once

// One ICMP echo, blocking: the latency probes and the speed test window use it.

#include <QString>

#include <QtGlobal>

#include <stop_token>

namespace voltari {

struct EchoRequest {
    QString host;         // a host name or a dotted IPv4 address
    int payloadSize = 56; // bytes of echo data
    int ttl = 64;
    // The longest the whole echo may take, name resolution included.
    int timeoutMs = 4000;
    // Ends the wait early (the echo gives Cancelled) when stop is requested.
    std::stop_token stop{};
};

enum class EchoStatus {
    Reply,
    TimedOut,
    Unreachable, // an ICMP error came back about the request
    SendFailed,  // the request could not be sent (a route that refuses it, no route)
    NameNotResolved, // also when resolving takes longer than the time-out
    NoSocket,        // this process may not send ICMP at all
    Cancelled,       // stop was requested while waiting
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
