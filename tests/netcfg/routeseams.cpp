/*
 * Gives each parameterised route test its IpHelper: netlink for the Netlink parameter or an
 * unready sandbox, else a helper proxy to a daemon started in the test group. Start or connect
 * failures land in m_failure, which SetUp asserts empty.
 */
#include "netcfg/routeseams.h"

#include "platform/helper/helperclient.h"
#include "platform/helper/helperiphelper.h"

namespace voltari::test {

// m_seam is declared after daemon, client and m_failure and before ip, so makeSeam finds them
// built and ip binds to a seam that exists.
OverRouteSeams::OverRouteSeams() : m_seam(makeSeam()), ip(*m_seam)
{
}

OverRouteSeams::~OverRouteSeams() = default;

std::shared_ptr<IpHelper> OverRouteSeams::makeSeam()
{
    auto netlink = std::make_shared<NetlinkIpHelper>();
    // The daemon only ever runs inside the test's namespace.
    if (GetParam() == RouteSeam::Netlink || !sandbox.ready())
        return netlink;
    HelperProcess::Options options;
    options.group = HelperProcess::kTestGroup;
    if (!daemon.start(options, &m_failure))
        return netlink;
    client = std::make_shared<helper::HelperClient>(daemon.socketPath());
    if (!client->open())
        m_failure = QStringLiteral("the daemon does not answer");
    return std::make_shared<HelperIpHelper>(client, netlink);
}

void OverRouteSeams::SetUp()
{
    SandboxTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(m_failure.isEmpty()) << m_failure.toStdString();
}

std::string RouteSeamName(const ::testing::TestParamInfo<RouteSeam> &info)
{
    return info.param == RouteSeam::Netlink ? "Netlink" : "Helper";
}

} // namespace voltari::test
