// HTTP to a host that drops everything, inside a network namespace of the test's own.
#include "netcfg/netnssandbox.h"
#include "textweb/httpclient.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

// The sandbox's gateway has a neighbour entry but nobody behind it: a connection attempt
// gets no answer at all, as with a host behind a firewall that drops it. The kernel would
// give up only after about two minutes of SYN retries and report the connection as failed;
// every exchange's own connect time-out (kHttpConnectTimeoutMs) ends it first.
TEST(HttpNetns, ABlackHoledHostFailsOnTheConnectTimeOut)
{
    test::NetnsSandbox sandbox;
    VOLTARI_REQUIRE_SANDBOX(sandbox);
    HttpRequest request;
    request.url = u"http://%1/sysadmin/useradmin/netcheckqx25.php"_s.arg(
        QString::fromLatin1(test::NetnsSandbox::kGateway));
    const HttpResponse response = PerformHttp(request);
    EXPECT_EQ(response.failure, HttpFailure::Timeout) << response.error.toStdString();
    EXPECT_EQ(response.status, 0);
    EXPECT_TRUE(response.body.isEmpty());
}

} // namespace
} // namespace voltari
