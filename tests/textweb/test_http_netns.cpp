// HTTP to a host that drops everything, inside a network namespace of the test's own.
#include "netcfg/netnssandbox.h"
#include "textweb/httpclient.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

static_assert(kHttpConnectTimeoutMs > 0 && kHttpConnectTimeoutMs <= 21000,
              "a black-holed host may cost a user no more than about 21 s");

// The sandbox's gateway has a neighbour entry but nobody behind it: a connection attempt
// gets no answer at all, as with a host behind a firewall that drops it. The kernel gives
// up only after about two minutes of SYN retries (127 s); every exchange's own connect
// time-out ends the wait long before. The bound below is not a speed goal: it tells a wait
// that a time-out ended from one that only the kernel ended.
TEST(HttpNetns, ABlackHoledHostCostsTheConnectTimeOutAndNoMore)
{
    test::NetnsSandbox sandbox;
    VOLTARI_REQUIRE_SANDBOX(sandbox);
    HttpRequest request;
    request.url = u"http://%1/sysadmin/useradmin/netcheckqx25.php"_s.arg(
        QString::fromLatin1(test::NetnsSandbox::kGateway));
    QElapsedTimer clock;
    clock.start();
    const HttpResponse response = PerformHttp(request);
    const qint64 waited = clock.elapsed();
    EXPECT_EQ(response.failure, HttpFailure::Timeout) << response.error.toStdString();
    EXPECT_GE(waited, kHttpConnectTimeoutMs - 1000);
    EXPECT_LT(waited, kHttpConnectTimeoutMs + 30000) << "the kernel, not the client, gave up";
    EXPECT_EQ(response.status, 0);
    EXPECT_TRUE(response.body.isEmpty());
}

} // namespace
} // namespace voltari
