// The login's exchanges against the reference back end, without a window.
#include "platform/envguard.h"
#include "service/credentials.h"
#include "service/loginsequence.h"
#include "service/nodeinfo.h"
#include "shell/pas_comm.h"
#include "support/backendprocess.h"
#include "textweb/inidocument.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

// The fixture path is built from a compile-time macro. The back end loads this fixture once for
// the whole suite.
const QString kFixture = QStringLiteral(VOLTARI_TEST_FIXTURES "/service.json");
// These endpoint paths are what setFault targets; faults apply only to the named endpoint and
// host.
const QString kNetCheck = u"/sysadmin/useradmin/netcheckqx25.php"_s;
const QString kUserCheck = u"/sysadmin/useradmin/usercheckqx25.php"_s;

// A single back-end process serves the whole suite and is reset before each test. Environment
// guards point the client's check and fallback hosts at it, and destroying the guards after each
// test restores the variables.
class LoginExchanges : public ::testing::Test {
protected:
    // If the process fails to start, the suite's setup fails with the error text.
    static void SetUpTestSuite()
    {
        backend = new test::BackendProcess;
        QString error;
        ASSERT_TRUE(backend->start(kFixture, &error)) << error.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete backend;
        backend = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(backend, nullptr);
        // reset clears any faults set by an earlier test, so each test starts with both hosts
        // answering normally.
        ASSERT_TRUE(backend->reset());
        ResetSession();
        // The host lookups read these variables on each call (as the NodeInfo tests show), so
        // setting them here is enough to redirect every exchange.
        checkHost =
            std::make_unique<test::EnvGuard>("VOLTARI_CHECK_HOST", backend->checkHost().toUtf8());
        fallbackHost = std::make_unique<test::EnvGuard>("VOLTARI_FALLBACK_HOST",
                                                        backend->fallbackHost().toUtf8());
    }
    void TearDown() override { ResetSession(); }

    std::unique_ptr<test::EnvGuard> checkHost;
    std::unique_ptr<test::EnvGuard> fallbackHost;
    static inline test::BackendProcess *backend = nullptr;
};

// Node information is asked first from the check host. When that host is down, the fallback
// answers. When the fallback then returns an empty reply as well, the source is None, so here an
// empty reply counts as no answer.
TEST_F(LoginExchanges, NodeInformationFromTheCheckHostThenTheFallback)
{
    NodeReply reply = FetchNodeInformation();
    EXPECT_EQ(reply.source, NodeSource::CheckHost);
    EXPECT_EQ(ParseNodeInfo(reply.text).serviceHost, backend->checkHost());

    ASSERT_TRUE(backend->setFault(u"check"_s, kNetCheck, u"down"_s));
    reply = FetchNodeInformation();
    EXPECT_EQ(reply.source, NodeSource::FallbackHost);
    // The fallback host that answered serves; the host its reply names is the other one.
    const NodeInfo info = ParseNodeInfo(reply.text);
    // Because the fallback answered, it becomes the service host, and the host named in its reply
    // becomes the alternate.
    ApplyNodeInfo(info, reply.source, NodeFallbackHost());
    EXPECT_EQ(Session().ServiceHost, backend->fallbackHost());
    EXPECT_EQ(Session().AltServiceHost, info.serviceHost);
    EXPECT_FALSE(info.serviceHost.isEmpty());

    ASSERT_TRUE(backend->setFault(u"fallback"_s, kNetCheck, u"empty"_s));
    EXPECT_EQ(FetchNodeInformation().source, NodeSource::None);
}

// Only a failed request makes the user check retry on the alternate host, and the switch stays in
// the session. An empty reply returns an empty string and keeps the host; a wrong password on the
// fallback gives "error". When both hosts fail, the result is empty and the host is not swapped.
TEST_F(LoginExchanges, UserCheckIsRetriedOnTheOtherHostOnlyWhenTheRequestFails)
{
    SessionState &s = Session();
    s.ServiceHost = backend->checkHost();
    s.AltServiceHost = backend->fallbackHost();
    EXPECT_EQ(JudgeUserCheckReply(RunUserCheck(u"demo"_s, u"demo123"_s)), LoginOutcome::Success);
    EXPECT_EQ(s.ServiceHost, backend->checkHost());

    // An empty answer is an answer: no retry, and the login reports the network.
    ASSERT_TRUE(backend->setFault(u"check"_s, kUserCheck, u"empty"_s));
    EXPECT_EQ(RunUserCheck(u"demo"_s, u"demo123"_s), QString());
    EXPECT_EQ(s.ServiceHost, backend->checkHost());

    ASSERT_TRUE(backend->setFault(u"check"_s, kUserCheck, u"down"_s));
    EXPECT_EQ(RunUserCheck(u"demo"_s, u"wrong"_s), u"error"_s);
    EXPECT_EQ(s.ServiceHost, backend->fallbackHost());

    // Both hosts failing: nothing, and the hosts stay as they were.
    ASSERT_TRUE(backend->setFault(u"both"_s, kUserCheck, u"status500"_s));
    s.ServiceHost = backend->checkHost();
    EXPECT_EQ(RunUserCheck(u"demo"_s, u"demo123"_s), QString());
    EXPECT_EQ(s.ServiceHost, backend->checkHost());
}

// The view key comes from ComputeLoginHashes for the same credentials, and code 2 yields English
// section names. A key that does not match still installs a catalogue object, only an empty one.
TEST_F(LoginExchanges, FirstLineListOfTheUser)
{
    SessionState &s = Session();
    s.ServiceHost = backend->checkHost();
    s.UserName = u"demo"_s;
    s.ViewKey = ComputeLoginHashes(u"demo"_s, u"demo123"_s).viewKey;
    s.LanguageCode = 2;
    LoadLoginLineCatalogue();
    ASSERT_TRUE(s.LineCatalogue);
    EXPECT_EQ(s.LineCatalogue->sections(), (QStringList{u"East China"_s, u"Overseas"_s}));

    // A key that does not match gives an empty reply: an empty catalogue, not an error.
    s.ViewKey = u"00000000"_s;
    LoadLoginLineCatalogue();
    ASSERT_TRUE(s.LineCatalogue);
    EXPECT_TRUE(s.LineCatalogue->sections().isEmpty());
}

} // namespace
} // namespace voltari
