// Echoes that go unanswered, are refused, or draw real ICMP errors, inside network
// namespaces made by the test.
#include "netcfg/netnssandbox.h"
#include "platform/linux/icmpechosocket.h"
#include "slownameserver.h"
#include "support/privatemounts.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <arpa/inet.h>

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace voltari {
namespace {

using Kind = IcmpEchoSocket::SocketKind;

class IcmpEchoNetns : public ::testing::Test {
protected:
    void SetUp() override
    {
        VOLTARI_REQUIRE_SANDBOX(sandbox);
        // Addresses of the namespace's own (no dummy driver needed: lo carries them).
        ASSERT_TRUE(sandbox.ip({u"route"_s, u"add"_s, u"local"_s, u"10.77.0.0/24"_s, u"dev"_s,
                                u"lo"_s}));
        ASSERT_TRUE(sandbox.ip({u"route"_s, u"add"_s, u"prohibit"_s, u"10.88.0.1/32"_s}));
        ASSERT_TRUE(allowDatagramSockets());
        if (IcmpEchoSocket().echo({u"10.77.0.1"_s, 56, 64, 2000}).status == EchoStatus::NoSocket)
            GTEST_SKIP() << "this process may not send ICMP";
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

    // The echo's status when another thread requests a stop once ready() holds (checked for
    // two seconds) and 100 ms more have passed.
    template <typename Ready>
    static EchoStatus echoStoppedWhen(IcmpEcho &echo, EchoRequest request, Ready ready)
    {
        std::stop_source stop;
        std::thread stopper([&] {
            for (int i = 0; i < 200 && !ready(); ++i)
                std::this_thread::sleep_for(10ms);
            std::this_thread::sleep_for(100ms);
            stop.request_stop();
        });
        request.stop = stop.get_token();
        const EchoStatus status = echo.echo(request).status;
        stopper.join();
        return status;
    }

    static const char *nameOf(Kind kind)
    {
        return kind == Kind::Datagram ? "datagram socket" : "raw socket";
    }

    test::NetnsSandbox sandbox;
};

TEST_F(IcmpEchoNetns, AnAddressThatDropsEchoRequestsTimesOut)
{
    IcmpEchoSocket echo;
    ASSERT_EQ(echo.echo({u"10.77.0.1"_s, 56, 64, 2000}).status, EchoStatus::Reply);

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
    EXPECT_EQ(r.status, EchoStatus::TimedOut);
}

// The kernel refuses the send itself: nothing went out, which is not an ICMP error.
TEST_F(IcmpEchoNetns, ARefusingRouteIsASendError)
{
    for (Kind kind : {Kind::Preferred, Kind::Datagram}) {
        SCOPED_TRACE(nameOf(kind));
        IcmpEchoSocket echo(kind);
        EXPECT_EQ(echo.echo({u"10.88.0.1"_s, 56, 64, 2000}).status, EchoStatus::SendFailed);
        // The socket stays usable.
        EXPECT_EQ(echo.echo({u"10.77.0.1"_s, 56, 64, 2000}).status, EchoStatus::Reply);
    }
}

// The same cases over a datagram ICMP socket, where the kernel picks the identifier and
// reports ICMP errors through the socket's error queue.
TEST_F(IcmpEchoNetns, DatagramSocketRepliesTimeOutsAndNames)
{
    IcmpEchoSocket echo(Kind::Datagram);
    const EchoResult answered = echo.echo({u"10.77.0.1"_s, 56, 64, 2000});
    ASSERT_EQ(answered.status, EchoStatus::Reply);
    EXPECT_GT(answered.rttMicros, 0);
    EXPECT_EQ(echo.echo({u"line.invalid"_s, 56, 64, 2000}).status, EchoStatus::NameNotResolved);
    ASSERT_TRUE(dropEchoRequests(true));
    EXPECT_EQ(echo.echo({u"10.77.0.1"_s, 56, 64, 300}).status, EchoStatus::TimedOut);
    dropEchoRequests(false);
    // The socket stays usable after a time-out.
    EXPECT_EQ(echo.echo({u"10.77.0.1"_s, 56, 64, 2000}).status, EchoStatus::Reply);
}

// A router behind the gateway answers with real ICMP errors. A raw socket is told of some
// of them (administratively prohibited, for one) as a pending socket error besides the
// packet itself; a datagram socket gets them on its error queue.
TEST_F(IcmpEchoNetns, RealIcmpErrorsAreUnreachableForBothSocketKinds)
{
    ASSERT_TRUE(sandbox.addRouter({
        {u"prohibit"_s, u"10.99.0.0/16"_s},
        {u"unreachable"_s, u"10.98.0.0/16"_s},
        // Forwarded, so a time to live of 1 runs out at the router.
        {u"10.97.0.0/16"_s, u"via"_s, QString::fromLatin1(test::NetnsSandbox::kAddress)},
    })) << sandbox.failure().toStdString();
    const struct {
        const char *error;
        const char16_t *host;
        int ttl;
    } cases[] = {
        {"administratively prohibited", u"10.99.0.1", 64},
        {"host unreachable", u"10.98.0.1", 64},
        {"time exceeded", u"10.97.0.1", 1},
    };
    for (Kind kind : {Kind::Preferred, Kind::Datagram}) {
        IcmpEchoSocket echo(kind);
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(nameOf(kind)) + ", " + c.error);
            // The wait is long so that only an error that was noticed ends it.
            EXPECT_EQ(echo.echo({QString::fromUtf16(c.host), 56, c.ttl, 10000}).status,
                      EchoStatus::Unreachable);
        }
        EXPECT_EQ(echo.echo({u"10.77.0.1"_s, 56, 64, 2000}).status, EchoStatus::Reply);
    }
}

// Raw sockets get a copy of every ICMP error of the namespace. An error about one caller's
// request neither ends another caller's wait nor makes it spin.
TEST_F(IcmpEchoNetns, AnIcmpErrorForOneCallerLeavesAnotherWaiting)
{
    // Behind the router, 10.66/16 still goes nowhere without a word.
    ASSERT_TRUE(sandbox.addRouter(
        {{u"prohibit"_s, u"10.99.0.0/16"_s}, {u"blackhole"_s, u"10.66.0.0/16"_s}}))
        << sandbox.failure().toStdString();
    for (Kind kind : {Kind::Preferred, Kind::Datagram}) {
        SCOPED_TRACE(nameOf(kind));
        IcmpEchoSocket echo(kind);
        std::atomic<bool> waiting{false};
        EchoStatus waited = EchoStatus::Reply;
        std::atomic<qint64> cpuMicros{-1};
        std::thread waiter([&] {
            // The thread's socket exists before the other caller's error comes.
            if (echo.echo({u"10.77.0.1"_s, 56, 64, 2000}).status != EchoStatus::Reply)
                return;
            timespec before{}, after{};
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
            waiting = true;
            waited = echo.echo({u"10.66.0.1"_s, 56, 64, 1500}).status;
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
            cpuMicros = (after.tv_sec - before.tv_sec) * 1'000'000 +
                        (after.tv_nsec - before.tv_nsec) / 1000;
        });
        while (!waiting && cpuMicros < 0)
            std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(echo.echo({u"10.99.0.1"_s, 56, 64, 3000}).status, EchoStatus::Unreachable);
        waiter.join();
        EXPECT_EQ(waited, EchoStatus::TimedOut);
        // Waiting is sleeping: a spinning caller would burn most of its 1.5 s.
        EXPECT_GE(cpuMicros.load(), 0);
        EXPECT_LT(cpuMicros.load(), 300'000) << "the waiting caller spun";
    }
}

// Callers on many threads at once, half of them to addresses that never answer: a reply
// that reached the wrong caller would show up as a reply from a silent address.
TEST_F(IcmpEchoNetns, ConcurrentCallersGetOnlyTheirOwnReplies)
{
    constexpr int kThreads = 24, kEach = 4;
    for (Kind kind : {Kind::Preferred, Kind::Datagram}) {
        SCOPED_TRACE(nameOf(kind));
        IcmpEchoSocket echo(kind);
        std::vector<int> replies(kThreads, 0);
        std::vector<int> timeouts(kThreads, 0);
        // Threads started here live in this thread's namespace.
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                // Even threads: local addresses that answer; odd: routed to the gateway,
                // which never answers.
                const QString host = t % 2 == 0 ? u"10.77.0.%1"_s.arg(t + 1)
                                                 : u"10.66.0.%1"_s.arg(t + 1);
                for (int i = 0; i < kEach; ++i) {
                    const EchoStatus s = echo.echo({host, 56, 64, t % 2 == 0 ? 2000 : 400}).status;
                    replies[std::size_t(t)] += s == EchoStatus::Reply;
                    timeouts[std::size_t(t)] += s == EchoStatus::TimedOut;
                }
            });
        }
        for (std::thread &t : threads)
            t.join();
        for (int t = 0; t < kThreads; ++t) {
            if (t % 2 == 0)
                EXPECT_EQ(replies[std::size_t(t)], kEach) << "answering " << t;
            else
                EXPECT_EQ(timeouts[std::size_t(t)], kEach) << "silent " << t;
        }
    }
}

TEST_F(IcmpEchoNetns, AStopRequestEndsTheWait)
{
    for (Kind kind : {Kind::Preferred, Kind::Datagram}) {
        SCOPED_TRACE(nameOf(kind));
        IcmpEchoSocket echo(kind);
        EchoRequest request{u"10.66.0.1"_s, 56, 64, 30000};
        EXPECT_EQ(echoStoppedWhen(echo, request, [] { return true; }), EchoStatus::Cancelled);
        // Stopped already: nothing is sent.
        std::stop_source stopped;
        stopped.request_stop();
        request.stop = stopped.get_token();
        EXPECT_EQ(echo.echo(request).status, EchoStatus::Cancelled);
        EXPECT_EQ(echo.echo({u"10.77.0.1"_s, 56, 64, 2000}).status, EchoStatus::Reply);
    }
}

// Resolving a line's host name goes to a name server that holds the query. The echo's time-out
// covers the lookup too: it gives up, and the lookup it leaves behind holds nobody.
class SlowNames : public IcmpEchoNetns {
protected:
    void SetUp() override
    {
        IcmpEchoNetns::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        VOLTARI_REQUIRE_MOUNTS(mounts);
        const QString resolv = files.filePath(u"resolv.conf"_s);
        const QString nsswitch = files.filePath(u"nsswitch.conf"_s);
        ASSERT_TRUE(write(resolv, "nameserver 127.0.0.1\noptions timeout:30 attempts:1\n"));
        ASSERT_TRUE(write(nsswitch, "hosts: files dns\n"));
        ASSERT_TRUE(mounts.bind(resolv, u"/etc/resolv.conf"_s)) << mounts.failure().toStdString();
        ASSERT_TRUE(mounts.bind(nsswitch, u"/etc/nsswitch.conf"_s))
            << mounts.failure().toStdString();
        ASSERT_TRUE(dns.ready());
    }

    static bool write(const QString &path, const QByteArray &text)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    }

    static in_addr answering()
    {
        in_addr address{};
        ::inet_pton(AF_INET, "10.77.0.1", &address);
        return address;
    }

    QTemporaryDir files;
    test::PrivateMounts mounts;
    // Without release, it answers after 5 s: an echo still waiting by then gets a reply.
    test::SlowNameServer dns{answering(), 5s};
};

TEST_F(SlowNames, ANameThatResolvesTooSlowlyIsNotResolvedWithinTheTimeOut)
{
    IcmpEchoSocket echo;
    EXPECT_EQ(echo.echo({u"slow.line.test"_s, 56, 64, 500}).status, EchoStatus::NameNotResolved);
    EXPECT_GE(dns.queries(), 1) << "the query went to the test's name server";
    EXPECT_EQ(dns.answered(), 0) << "the echo waited for the name server";

    // Once the server answers in time, the same name is measured.
    dns.release();
    EXPECT_EQ(echo.echo({u"slow.line.test"_s, 56, 64, 2000}).status, EchoStatus::Reply);
}

TEST_F(SlowNames, AStopRequestEndsTheWaitForANameToo)
{
    IcmpEchoSocket echo;
    EchoRequest request{u"stopped.line.test"_s, 56, 64, 30000};
    EXPECT_EQ(echoStoppedWhen(echo, request, [this] { return dns.queries() > 0; }),
              EchoStatus::Cancelled);
    EXPECT_EQ(dns.answered(), 0);
}

} // namespace
} // namespace voltari
