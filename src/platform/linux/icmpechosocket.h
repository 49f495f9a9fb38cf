#pragma once

// IcmpEcho over a raw ICMP socket when the process may open one (root or cap_net_raw),
// else over a datagram ICMP socket where net.ipv4.ping_group_range lets this group in.
// Each calling thread has its own socket, so concurrent callers never share one.

#include "platform/icmpecho.h"

#include <memory>

namespace voltari {

class IcmpEchoSocket : public IcmpEcho {
public:
    enum class SocketKind {
        Preferred, // raw when permitted, else datagram
        Datagram,  // datagram only (tests of that path where raw would be permitted)
    };

    explicit IcmpEchoSocket(SocketKind kind = SocketKind::Preferred) : m_kind(kind) {}
    EchoResult echo(const EchoRequest &request) override;

private:
    SocketKind m_kind;
};

std::shared_ptr<IcmpEcho> makeLinuxIcmpEcho();

} // namespace voltari
