#include "platform/linux/icmpechosocket.h"

#include "platform/linux/hostresolver.h"
#include "platform/linux/icmperrorreport.h"

#include <cerrno>
#include <linux/filter.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <vector>

namespace voltari {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kEchoReply = 0;
constexpr std::uint8_t kDestUnreachable = 3;
constexpr std::uint8_t kEchoRequest = 8;
constexpr std::uint8_t kTimeExceeded = 11;
constexpr int kIcmpHeader = 8;

// Names under .invalid never resolve (RFC 6761); answering here keeps them off the wire.
bool isInvalidName(const QString &host)
{
    QString name = host.trimmed().toLower();
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    return name == QLatin1String("invalid") || name.endsWith(QLatin1String(".invalid"));
}

ResolvedHost resolve(const QString &host, Clock::time_point deadline, std::stop_token stop)
{
    if (isInvalidName(host))
        return {};
    return resolveIpv4(host.trimmed().toUtf8(), deadline, std::move(stop));
}

std::uint16_t checksum(const std::uint8_t *data, std::size_t size)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        sum += std::uint32_t(data[i] << 8 | data[i + 1]);
    if (size % 2)
        sum += std::uint32_t(data[size - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return std::uint16_t(~sum);
}

std::uint16_t read16(const std::uint8_t *p)
{
    return std::uint16_t(p[0] << 8 | p[1]);
}

// Once the kernel refused a raw socket it will keep refusing: skip the attempt.
std::atomic<bool> g_rawRefused{false};

// One socket per thread, kept for the thread's life: no set-up per echo, and concurrent
// callers never share a socket.
struct ThreadSocket {
    int fd = -1;
    bool raw = false;
    std::uint16_t id = 0;
    ino_t netns = 0; // a socket stays in the namespace it was made in
    ~ThreadSocket() { reset(); }
    void reset()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

// Wakes the calling thread's wait when another thread requests a stop.
class StopSignal {
public:
    ~StopSignal()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The calling thread's signal, cleared; -1 when none can be made.
    static int clearedForThisThread()
    {
        static thread_local StopSignal signal;
        if (signal.m_fd < 0)
            signal.m_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        std::uint64_t pending = 0;
        if (signal.m_fd >= 0)
            while (::read(signal.m_fd, &pending, sizeof pending) > 0) {
            }
        return signal.m_fd;
    }
    static void raise(int fd)
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
    }

private:
    int m_fd = -1;
};

// The calling thread's network namespace (threads may enter another one, tests do).
ino_t currentNetns()
{
    struct stat info {};
    return ::stat("/proc/thread-self/ns/net", &info) == 0 ? info.st_ino : 0;
}

std::atomic<std::uint16_t> g_identifier{std::uint16_t(::getpid())};

void keepOnlyOurReplies(int fd, std::uint16_t id);

// Empties the receive queue: packets from before the filter, or late replies to earlier
// echoes, would otherwise take the room our reply needs.
void drain(int fd)
{
    std::array<std::uint8_t, 2048> junk{};
    while (::recv(fd, junk.data(), junk.size(), MSG_DONTWAIT) >= 0) {
    }
}

// The calling thread's socket, opened on first use; nullptr when ICMP is not permitted.
const ThreadSocket *threadSocket(bool datagramOnly)
{
    static thread_local ThreadSocket preferred;
    static thread_local ThreadSocket datagram;
    ThreadSocket &socket = datagramOnly ? datagram : preferred;
    const ino_t netns = currentNetns();
    if (socket.fd >= 0 && socket.netns == netns)
        return &socket;
    socket.reset();
    socket.netns = netns;
    if (!datagramOnly && !g_rawRefused.load(std::memory_order_relaxed)) {
        socket.fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (socket.fd < 0 && (errno == EPERM || errno == EACCES))
            g_rawRefused.store(true, std::memory_order_relaxed);
    }
    socket.raw = socket.fd >= 0;
    if (socket.raw) {
        socket.id = g_identifier.fetch_add(1, std::memory_order_relaxed);
        keepOnlyOurReplies(socket.fd, socket.id);
    } else {
        socket.fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (socket.fd < 0)
            return nullptr;
        const int on = 1;
        ::setsockopt(socket.fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
    }
    // The kernel's arrival time leaves out how long this thread took to wake up.
    const int on = 1;
    ::setsockopt(socket.fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    return &socket;
}

std::atomic<std::uint16_t> g_sequence{0};

// A raw socket gets a copy of every ICMP packet of the host. Under load a caller that is
// not scheduled for a while would find its buffer full of other callers' replies, and its
// own dropped: let the kernel queue only replies with our identifier, and ICMP errors.
void keepOnlyOurReplies(int fd, std::uint16_t id)
{
    sock_filter code[] = {
        BPF_STMT(BPF_LDX | BPF_B | BPF_MSH, 0), // x = IP header length
        BPF_STMT(BPF_LD | BPF_B | BPF_IND, 0),  // ICMP type
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kEchoReply, 0, 2),
        BPF_STMT(BPF_LD | BPF_H | BPF_IND, 4), // identifier
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, id, 2, 3),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kDestUnreachable, 1, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kTimeExceeded, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, 0x40000),
        BPF_STMT(BPF_RET | BPF_K, 0),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(code)), code};
    ::setsockopt(fd, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program);
}

timespec wallClock()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

// From the kernel's arrival stamp when there is one and it is plausible (the wall clock
// can be set while we wait), else from our own clock.
qint64 roundTripMicros(msghdr &message, const timespec &sentWall, Clock::duration measured)
{
    const qint64 fallback = std::chrono::duration_cast<std::chrono::microseconds>(measured).count();
    for (cmsghdr *c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS)
            continue;
        timespec arrived{};
        std::memcpy(&arrived, CMSG_DATA(c), sizeof arrived);
        const qint64 nanos = qint64(arrived.tv_sec - sentWall.tv_sec) * 1'000'000'000 +
                             qint64(arrived.tv_nsec - sentWall.tv_nsec);
        const qint64 micros = nanos / 1000;
        if (micros >= 0 && micros <= fallback)
            return micros;
    }
    return fallback;
}

enum class Match { None, Reply, Error };

// A raw socket sees every ICMP packet of the host (and on loopback its own request):
// only our identifier and sequence count. A datagram socket gets only its own replies,
// with the identifier the kernel chose.
Match classify(const std::uint8_t *icmp, std::size_t size, bool raw, std::uint16_t id,
               std::uint16_t seq)
{
    if (size < std::size_t(kIcmpHeader))
        return Match::None;
    const std::uint8_t type = icmp[0];
    if (type == kEchoReply) {
        if (read16(icmp + 6) != seq || (raw && read16(icmp + 4) != id))
            return Match::None;
        return Match::Reply;
    }
    if (raw && (type == kDestUnreachable || type == kTimeExceeded)) {
        // The error quotes our request: IP header, then at least 8 bytes of ICMP.
        const std::uint8_t *inner = icmp + kIcmpHeader;
        const std::size_t left = size - kIcmpHeader;
        if (left < 20)
            return Match::None;
        const std::size_t ihl = std::size_t(inner[0] & 0x0f) * 4;
        if (ihl < 20 || left < ihl + kIcmpHeader)
            return Match::None;
        const std::uint8_t *request = inner + ihl;
        if (request[0] == kEchoRequest && read16(request + 4) == id && read16(request + 6) == seq)
            return Match::Error;
    }
    return Match::None;
}

} // namespace

EchoResult IcmpEchoSocket::echo(const EchoRequest &request)
{
    if (request.stop.stop_requested())
        return {EchoStatus::Cancelled, 0};
    // One deadline for the whole echo: a slow name server costs the probe, not more.
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(std::max(0, request.timeoutMs));
    const ResolvedHost resolved = resolve(request.host, deadline, request.stop);
    if (resolved.status == Resolution::Cancelled)
        return {EchoStatus::Cancelled, 0};
    if (resolved.status != Resolution::Resolved)
        return {EchoStatus::NameNotResolved, 0};
    const in_addr target = resolved.address;

    const ThreadSocket *opened = threadSocket(m_kind == SocketKind::Datagram);
    if (!opened)
        return {EchoStatus::NoSocket, 0};
    const int fd = opened->fd;
    const int ttl = std::clamp(request.ttl, 1, 255);
    ::setsockopt(fd, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);
    drain(fd);
    // Replies to earlier echoes that timed out may still arrive: the sequence tells them apart.
    const std::uint16_t id = opened->id;
    const std::uint16_t seq = g_sequence.fetch_add(1, std::memory_order_relaxed);
    const std::size_t payload = std::size_t(std::clamp(request.payloadSize, 0, 65000));
    std::vector<std::uint8_t> packet(kIcmpHeader + payload);
    packet[0] = kEchoRequest;
    packet[4] = std::uint8_t(id >> 8);
    packet[5] = std::uint8_t(id);
    packet[6] = std::uint8_t(seq >> 8);
    packet[7] = std::uint8_t(seq);
    for (std::size_t i = 0; i < payload; ++i)
        packet[kIcmpHeader + i] = std::uint8_t(0x10 + i % 64);
    const std::uint16_t sum = checksum(packet.data(), packet.size());
    packet[2] = std::uint8_t(sum >> 8);
    packet[3] = std::uint8_t(sum);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = target;
    const timespec sentWall = wallClock();
    const Clock::time_point sent = Clock::now();
    if (::sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr *>(&to),
                 sizeof to) < 0)
        return {EchoStatus::SendFailed, 0};

    const int wake = StopSignal::clearedForThisThread();
    const std::stop_callback onStop(request.stop, [wake] {
        if (wake >= 0)
            StopSignal::raise(wake);
    });
    std::array<std::uint8_t, 4096> buffer{};
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return {EchoStatus::TimedOut, 0};
        pollfd p[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
        const int ready = ::poll(p, wake >= 0 ? 2 : 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return {EchoStatus::TimedOut, 0};
        if (p[1].revents & POLLIN)
            return {EchoStatus::Cancelled, 0};
        if (p[0].revents & POLLERR) {
            if (takeIcmpErrorReport(fd, !opened->raw, seq))
                return {EchoStatus::Unreachable, 0};
            if (!(p[0].revents & POLLIN))
                continue;
        }
        sockaddr_in from{};
        iovec io{buffer.data(), buffer.size()};
        std::array<char, CMSG_SPACE(sizeof(timespec))> control{};
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        const ssize_t got = ::recvmsg(fd, &message, MSG_DONTWAIT);
        const Clock::time_point received = Clock::now();
        if (got < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return {EchoStatus::Unreachable, 0};
        }
        const std::uint8_t *icmp = buffer.data();
        std::size_t size = std::size_t(got);
        if (opened->raw) {
            const std::size_t ihl = std::size_t(buffer[0] & 0x0f) * 4;
            if (size < ihl)
                continue;
            icmp += ihl;
            size -= ihl;
        }
        switch (classify(icmp, size, opened->raw, id, seq)) {
        case Match::Reply:
            if (opened->raw && from.sin_addr.s_addr != target.s_addr)
                continue;
            return {EchoStatus::Reply, roundTripMicros(message, sentWall, received - sent)};
        case Match::Error:
            return {EchoStatus::Unreachable, 0};
        case Match::None:
            break;
        }
    }
}

std::shared_ptr<IcmpEcho> makeLinuxIcmpEcho()
{
    return std::make_shared<IcmpEchoSocket>();
}

} // namespace voltari
