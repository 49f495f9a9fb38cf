// Echoes that go unanswered or are refused, inside a network namespace made by the test.
#include "netcfg/netnssandbox.h"
#include "platform/linux/icmpechosocket.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

class IcmpEchoNetns : public ::testing::Test {
protected:
    void SetUp() override
    {
        VOLTARI_REQUIRE_SANDBOX(sandbox);
        // An address of the namespace's own (no dummy driver needed: lo carries it).
        ASSERT_TRUE(sandbox.ip({u"addr"_s, u"add"_s, u"10.77.0.1/32"_s, u"dev"_s, u"lo"_s}));
        ASSERT_TRUE(sandbox.ip({u"route"_s, u"add"_s, u"prohibit"_s, u"10.88.0.1/32"_s}));
    }

    // This thread's namespace answers no echo request (a firewall that drops them).
    static bool dropEchoRequests(bool drop)
    {
        QFile sysctl(u"/proc/sys/net/ipv4/icmp_echo_ignore_all"_s);
        if (!sysctl.open(QIODevice::WriteOnly))
            return false;
        return sysctl.write(drop ? "1\n" : "0\n") > 0;
    }

    // Lets this namespace's root group open datagram ICMP sockets.
    static bool allowDatagramSockets()
    {
        QFile sysctl(u"/proc/sys/net/ipv4/ping_group_range"_s);
        return sysctl.open(QIODevice::WriteOnly) && sysctl.write("0 0\n") > 0;
    }

    test::NetnsSandbox sandbox;
};

TEST_F(IcmpEchoNetns, AnAddressThatDropsEchoRequestsTimesOut)
{
    IcmpEchoSocket echo;
    const EchoResult answered = echo.echo({u"10.77.0.1"_s, 56, 64, 2000});
    if (answered.status == EchoStatus::NoSocket)
        GTEST_SKIP() << "this process may not send ICMP";
    ASSERT_EQ(answered.status, EchoStatus::Reply);

    ASSERT_TRUE(dropEchoRequests(true));
    QElapsedTimer clock;
    clock.start();
    // The probes wait 4000 ms; a shorter wait shows the same thing here.
    EXPECT_EQ(echo.echo({u"10.77.0.1"_s, 56, 64, 300}).status, EchoStatus::TimedOut);
    EXPECT_GE(clock.elapsed(), 290);
    EXPECT_LT(clock.elapsed(), 2000);
    dropEchoRequests(false);
}

TEST_F(IcmpEchoNetns, ANeighbourThatNeverAnswersTimesOut)
{
    IcmpEchoSocket echo;
    const EchoResult r =
        echo.echo({QString::fromLatin1(test::NetnsSandbox::kGateway), 56, 64, 300});
    if (r.status == EchoStatus::NoSocket)
        GTEST_SKIP() << "this process may not send ICMP";
    EXPECT_EQ(r.status, EchoStatus::TimedOut);
}

TEST_F(IcmpEchoNetns, ARefusingRouteIsUnreachable)
{
    IcmpEchoSocket echo;
    QElapsedTimer clock;
    clock.start();
    const EchoResult r = echo.echo({u"10.88.0.1"_s, 56, 64, 2000});
    if (r.status == EchoStatus::NoSocket)
        GTEST_SKIP() << "this process may not send ICMP";
    EXPECT_EQ(r.status, EchoStatus::Unreachable);
    EXPECT_LT(clock.elapsed(), 1000);
}

// The same cases over a datagram ICMP socket, where the kernel picks the identifier and
// reports ICMP errors through the socket's error queue.
TEST_F(IcmpEchoNetns, DatagramSocketRepliesTimeOutsAndRefusals)
{
    ASSERT_TRUE(allowDatagramSockets());
    IcmpEchoSocket echo(IcmpEchoSocket::SocketKind::Datagram);
    const EchoResult answered = echo.echo({u"10.77.0.1"_s, 56, 64, 2000});
    ASSERT_EQ(answered.status, EchoStatus::Reply);
    EXPECT_GT(answered.rttMicros, 0);
    EXPECT_EQ(echo.echo({u"10.88.0.1"_s, 56, 64, 2000}).status, EchoStatus::Unreachable);
    EXPECT_EQ(echo.echo({u"line.invalid"_s, 56, 64, 2000}).status, EchoStatus::NameNotResolved);
    ASSERT_TRUE(dropEchoRequests(true));
    EXPECT_EQ(echo.echo({u"10.77.0.1"_s, 56, 64, 300}).status, EchoStatus::TimedOut);
    dropEchoRequests(false);
    // The socket stays usable after a time-out.
    EXPECT_EQ(echo.echo({u"10.77.0.1"_s, 56, 64, 2000}).status, EchoStatus::Reply);
}

} // namespace
} // namespace voltari
