// The DNS seam through the client's proxy and voltari-helper, on a private /etc/resolv.conf:
// changed, put back byte for byte, and put back when the daemon stops.
#include "helper/daemonsandbox.h"
#include "platform/helper/helperclient.h"
#include "platform/helper/helperdnsconfig.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace voltari::test {
namespace {

// The two servers the tests ask for. The apply test expects them written, in this order, as two
// consecutive nameserver lines.
const std::vector<quint32> kGoogle = {0x08080808u, 0x08080404u};

using HelperDns = DaemonSandbox;

TEST_F(HelperDns, ApplyThenRestoreGivesTheOriginalBytes)
{
    // No change is in place yet, so the adapter's own servers are those the sandbox's file already
    // names.
    HelperDnsConfig dns(client());
    EXPECT_FALSE(dns.changeInPlace());
    EXPECT_EQ(dns.ownServers(u"v0"_s), std::vector<quint32>({kSandboxGateway}));

    // The result carries the daemon's reason in error. The assertion prints that reason, so a
    // refusal shows why it happened.
    const DnsChange used = dns.useServers(u"v0"_s, kGoogle);
    ASSERT_TRUE(used.ok) << used.error.toStdString();
    EXPECT_TRUE(resolvConf().contains("\nnameserver 8.8.8.8\nnameserver 8.8.4.4\n"));
    EXPECT_TRUE(dns.changeInPlace());
    // What the system gives by itself is still the kept setting.
    EXPECT_EQ(dns.ownServers(u"v0"_s), std::vector<quint32>({kSandboxGateway}));
    // An empty adapter name yields the same kept setting as the named adapter.
    EXPECT_EQ(dns.ownServers(QString()), std::vector<quint32>({kSandboxGateway}));

    ASSERT_TRUE(dns.restore(u"v0"_s).ok);
    EXPECT_EQ(resolvConf(), kOriginalResolvConf);
    EXPECT_FALSE(dns.changeInPlace());
    // A second restore, with nothing in place, still succeeds and leaves the bytes alone. Restore
    // can therefore be called again without harm.
    ASSERT_TRUE(dns.restore(QString()).ok);
    EXPECT_EQ(resolvConf(), kOriginalResolvConf);
}

TEST_F(HelperDns, RefusedChangesFailWithTheDaemonsReason)
{
    HelperDnsConfig dns(client());
    struct Case {
        const char *name;
        QString adapter;
        std::vector<quint32> servers;
    };
    // Each case breaks one rule: an empty list, nine servers, the broadcast address, no adapter,
    // or an adapter name that is a relative path.
    const Case cases[] = {
        {"no servers", u"v0"_s, {}},
        {"nine servers", u"v0"_s, std::vector<quint32>(9, 0x08080808u)},
        {"broadcast", u"v0"_s, {0xFFFFFFFFu}},
        {"no adapter", QString(), kGoogle},
        {"a path for an adapter", u"../v0"_s, kGoogle},
    };
    for (const Case &c : cases) {
        const DnsChange change = dns.useServers(c.adapter, c.servers);
        EXPECT_FALSE(change.ok) << c.name;
        EXPECT_FALSE(change.error.isEmpty()) << c.name;
    }
    // After every refusal the file is byte for byte as it was, and no change is recorded.
    EXPECT_EQ(resolvConf(), kOriginalResolvConf);
    EXPECT_FALSE(dns.changeInPlace());
}

TEST_F(HelperDns, AStoppedDaemonPutsTheSettingBackAndIsThenAnHonestFailure)
{
    HelperDnsConfig dns(client());
    ASSERT_TRUE(dns.useServers(u"v0"_s, kGoogle).ok);
    // Stopping the daemon is what puts the file back; the client makes no call of its own here.
    daemon.stop();
    EXPECT_EQ(resolvConf(), kOriginalResolvConf);

    const DnsChange change = dns.useServers(u"v0"_s, kGoogle);
    EXPECT_FALSE(change.ok);
    EXPECT_FALSE(change.error.isEmpty());
    EXPECT_FALSE(dns.restore(QString()).ok);
    // With no daemon to answer, the own servers come back as an empty list.
    EXPECT_TRUE(dns.ownServers(u"v0"_s).empty());
    EXPECT_FALSE(dns.changeInPlace());
    EXPECT_EQ(resolvConf(), kOriginalResolvConf);
}

} // namespace
} // namespace voltari::test
