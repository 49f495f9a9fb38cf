// The pppd dialler in this process: the shared dial tests, and the platform's choice of it.
#include "envguard.h"
#include "platform/platform.h"
#include "pppdialtests.h"

namespace voltari {
namespace {

using test::EnvGuard;
using test::PppDialTest;
using test::PppLinkTest;

class InProcess : public test::PppDialBackend {
public:
    const char *name() const override { return "InProcess"; }
    bool needsSandbox() const override { return false; }
    test::DialUpUnderTest make(const PppDialOptions &options, const QTemporaryDir &) const override
    {
        return {std::make_shared<PppDialUp>(options), options.runtimeFolder};
    }
};

const InProcess kInProcess;

INSTANTIATE_TEST_SUITE_P(Pppd, PppDialTest, ::testing::Values(&kInProcess), test::BackendName);
INSTANTIATE_TEST_SUITE_P(Pppd, PppLinkTest, ::testing::Values(&kInProcess), test::BackendName);

TEST(PppDialPlatformTest, TheLinuxPlatformDialsThroughPppdUnlessTold)
{
    // Its runtime folder is the test's own: a new dialler clears what it finds there.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EnvGuard runtime("XDG_RUNTIME_DIR", dir.path().toUtf8());
    {
        EnvGuard dialer("VOLTARI_DIALUP", std::nullopt);
        EXPECT_TRUE(std::dynamic_pointer_cast<PppDialUp>(makeLinuxPlatform().dialup));
    }
    EnvGuard dialer("VOLTARI_DIALUP", QByteArray("lineserver"));
    EXPECT_FALSE(std::dynamic_pointer_cast<PppDialUp>(makeLinuxPlatform().dialup));
}

} // namespace
} // namespace voltari
