#pragma once

// Route tests run over both seams that change the table: netlink in process, and the
// helper's proxy with voltari-helper running in the test's namespace.

#include "netcfg/netnstest.h"
#include "support/helperprocess.h"

#include <memory>
#include <string>

namespace voltari {
namespace helper {
class HelperClient;
}

namespace test {

enum class RouteSeam { Netlink, Helper };

class OverRouteSeams : public SandboxTest<::testing::TestWithParam<RouteSeam>> {
protected:
    OverRouteSeams();
    ~OverRouteSeams() override;
    void SetUp() override;

    HelperProcess daemon;
    std::shared_ptr<helper::HelperClient> client; // Helper only

private:
    std::shared_ptr<IpHelper> makeSeam();

    QString m_failure;
    std::shared_ptr<IpHelper> m_seam;

protected:
    IpHelper &ip;
};

// "Netlink", "Helper": the instantiations' names.
std::string RouteSeamName(const ::testing::TestParamInfo<RouteSeam> &info);

} // namespace test
} // namespace voltari

#define VOLTARI_OVER_ROUTE_SEAMS(Suite)                                                            \
    INSTANTIATE_TEST_SUITE_P(Seams, Suite,                                                         \
                             ::testing::Values(::voltari::test::RouteSeam::Netlink,                \
                                               ::voltari::test::RouteSeam::Helper),                \
                             ::voltari::test::RouteSeamName)
