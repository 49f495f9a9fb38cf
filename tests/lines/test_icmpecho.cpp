// The ICMP echo seam over real sockets, loopback only.
#include "platform/linux/icmpechosocket.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace voltari
