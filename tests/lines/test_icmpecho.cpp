// The ICMP echo seam over real sockets, loopback only.
#include "platform/linux/icmperrorreport.h"
#include "platform/linux/icmpechosocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

TEST(IcmpEcho, LoopbackAnswersWithinAMillisecondOrSo)
{
    IcmpEchoSocket echo;
    for (const QString &host : {u"127.0.0.1"_s, u"127.0.0.2"_s, u"localhost"_s}) {
        const EchoResult r = echo.echo({host, 56, 64, 2000});
        if (r.status == EchoStatus::NoSocket)
            GTEST_SKIP() << "this process may not send ICMP";
        EXPECT_EQ(r.status, EchoStatus::Reply) << host.toStdString();
        EXPECT_GT(r.rttMicros, 0);
        EXPECT_LT(r.rttMicros, 500'000);
    }
}

TEST(IcmpEcho, PayloadSizesAndTtlAreAccepted)
{
    IcmpEchoSocket echo;
    for (const EchoRequest &request :
         {EchoRequest{u"127.0.0.1"_s, 0, 1, 2000}, EchoRequest{u"127.0.0.1"_s, 32, 128, 2000},
          EchoRequest{u"127.0.0.1"_s, 1400, 255, 2000}}) {
        const EchoResult r = echo.echo(request);
        if (r.status == EchoStatus::NoSocket)
            GTEST_SKIP() << "this process may not send ICMP";
        EXPECT_EQ(r.status, EchoStatus::Reply) << request.payloadSize;
    }
}

TEST(IcmpEcho, NamesThatCannotResolve)
{
    IcmpEchoSocket echo;
    // .invalid is answered without asking any resolver.
    for (const QString &host : {u"line.invalid"_s, u"LINE.INVALID."_s, QString(), u"  "_s})
        EXPECT_EQ(echo.echo({host, 56, 64, 2000}).status, EchoStatus::NameNotResolved)
            << host.toStdString();
}

// POLLERR with nothing on the error queue: a connected UDP socket keeps a refusal from a
// closed port as a pending error only. Taking the report must clear it, or a wait that polls
// again would be woken at once, over and over, until its time-out.
TEST(IcmpErrorReport, APendingErrorWithoutAQueuedReportIsCleared)
{
    const int closed = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(closed, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(closed, reinterpret_cast<sockaddr *>(&address), &size), 0);
    ::close(closed);

    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::send(fd, "x", 1, 0), 1);
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 2000), 1);
    ASSERT_TRUE(p.revents & POLLERR);

    EXPECT_FALSE(takeIcmpErrorReport(fd, true, 0));
    p.revents = 0;
    EXPECT_EQ(::poll(&p, 1, 0), 0) << "the error is still reported";
    ::close(fd);
}

} // namespace
} // namespace voltari
