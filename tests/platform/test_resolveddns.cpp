// The link servers of systemd-resolved over D-Bus, against a stand-in resolved on a private
// bus of the test's own.
#include "platform/linux/resolveddns.h"
#include "platform/linux/resolvedtypes.h"
#include "support/filebytes.h"
#include "support/privatebus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <net/if.h>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

// Host-order values: loopbackServers() turns the wire bytes back into this order with ntohl, so
// the vectors compare directly.
const std::vector<quint32> kGoogle = {0x08080808, 0x08080404};

class ResolvedDnsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty address means no dbus-daemon could be started; with VOLTARI_REQUIRE_NETNS=1
        // that is a failure instead of a skip, so a run that demands these tests cannot pass by
        // skipping them.
        if (bus.address().isEmpty()) {
            if (qEnvironmentVariable("VOLTARI_REQUIRE_NETNS") == u"1")
                FAIL() << "no dbus-daemon";
            GTEST_SKIP() << "no dbus-daemon";
        }
        ASSERT_TRUE(state.isValid());
        // Done before any bus traffic; loopbackServers() streams the reply into a
        // QList<ResolvedServer>.
        RegisterResolvedTypes();
    }
    void TearDown() override
    {
        if (fake.state() != QProcess::NotRunning) {
            fake.terminate();
            fake.waitForFinished(5000);
        }
    }

    // The stand-in, with the loopback link's own servers ("" for none).
    void startFake(const QString &loopbackServers)
    {
        QStringList args{QString::fromLatin1(bus.address())};
        if (!loopbackServers.isEmpty())
            args.append(QString::number(loopbackIndex()) + u'=' + loopbackServers);
        fake.start(QStringLiteral(VOLTARI_FAKE_RESOLVED), args);
        ASSERT_TRUE(fake.waitForReadyRead(10000)) << fake.readAllStandardError().toStdString();
        ASSERT_EQ(fake.readLine().trimmed(), "ready");
    }
    // if_nametoindex returns 0 when there is no lo, and then no link matches.
    static int loopbackIndex() { return int(::if_nametoindex("lo")); }

    // What the stand-in holds for the loopback link now.
    std::vector<quint32> loopbackServers()
    {
        // Qt hands back the existing connection when the name "reader" is already connected, so
        // repeated reads share one connection.
        QDBusConnection connection =
            QDBusConnection::connectToBus(QString::fromLatin1(bus.address()), u"reader"_s);
        QDBusMessage get = QDBusMessage::createMethodCall(
            u"org.freedesktop.resolve1"_s, u"/org/freedesktop/resolve1"_s,
            u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
        // The Manager's DNS property lists the servers of every link together with their ifindex;
        // the loop below keeps the loopback ones.
        get.setArguments({u"org.freedesktop.resolve1.Manager"_s, u"DNS"_s});
        const QDBusMessage reply = connection.call(get);
        // EXPECT instead of ASSERT because the function returns a value; after an error reply the
        // arguments are empty and an empty vector comes back.
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        QList<ResolvedServer> all;
        if (!reply.arguments().isEmpty())
            reply.arguments().first().value<QDBusVariant>().variant().value<QDBusArgument>() >> all;
        std::vector<quint32> servers;
        for (const ResolvedServer &s : all) {
            // Only 4-byte (IPv4) addresses of the loopback link count; their bytes are in network
            // order, so bytes 8,8,4,4 give 0x08080404.
            if (s.ifindex == loopbackIndex() && s.address.size() == 4)
                servers.push_back(ntohl(*reinterpret_cast<const quint32 *>(s.address.constData())));
        }
        return servers;
    }

    test::PrivateBus bus;
    QTemporaryDir state;
    QProcess fake;
};

TEST_F(ResolvedDnsTest, LinkServersChangedAndPutBackAfterACrash)
{
    startFake(u"192.168.1.1"_s);
    {
        ResolvedDns dns(state.path(), QString::fromLatin1(bus.address()));
        EXPECT_FALSE(dns.changeInPlace());
        EXPECT_EQ(dns.ownServers(u"lo"_s), std::vector<quint32>({0xC0A80101}));
        ASSERT_TRUE(dns.useServers(u"lo"_s, kGoogle).ok);
        EXPECT_EQ(loopbackServers(), kGoogle);
        // Each link gets its own kept file, named by the link.
        EXPECT_TRUE(QFileInfo::exists(dns.keptPath(u"lo"_s)));
        // A second change keeps the first setting.
        ASSERT_TRUE(dns.useServers(u"lo"_s, std::vector<quint32>{0x01010101}).ok);
    } // gone without restoring, as after a kill

    // Same state directory: the new instance finds the kept file and reports the kept servers, not
    // the ones set since.
    ResolvedDns next(state.path(), QString::fromLatin1(bus.address()));
    EXPECT_TRUE(next.changeInPlace());
    EXPECT_EQ(next.ownServers(u"lo"_s), std::vector<quint32>({0xC0A80101}));
    // The adapter may be unknown at the next start: every kept setting goes back.
    ASSERT_TRUE(next.restore(QString()).ok);
    EXPECT_EQ(loopbackServers(), std::vector<quint32>({0xC0A80101}));
    EXPECT_FALSE(next.changeInPlace());
}

TEST_F(ResolvedDnsTest, LinkWithoutServersIsHandedBack)
{
    // No loopback argument, so lo starts with no servers; restore has to empty the list again
    // instead of leaving kGoogle in place.
    startFake(QString());
    ResolvedDns dns(state.path(), QString::fromLatin1(bus.address()));
    ASSERT_TRUE(dns.useServers(u"lo"_s, kGoogle).ok);
    EXPECT_EQ(loopbackServers(), kGoogle);
    ASSERT_TRUE(dns.restore(u"lo"_s).ok);
    EXPECT_TRUE(loopbackServers().empty());
    EXPECT_FALSE(dns.changeInPlace());
}

TEST_F(ResolvedDnsTest, SettingOfALinkThatIsGoneIsDropped)
{
    startFake(u"192.168.1.1"_s);
    ResolvedDns dns(state.path(), QString::fromLatin1(bus.address()));
    // As a VPN link leaves it after its dial ended.
    test::PutFile(dns.keptPath(u"voltari-gone9"_s), "");
    EXPECT_FALSE(dns.changeInPlace());
    ASSERT_TRUE(dns.useServers(u"lo"_s, kGoogle).ok);
    EXPECT_TRUE(dns.changeInPlace());
    ASSERT_TRUE(dns.restore(u"lo"_s).ok);
    EXPECT_EQ(loopbackServers(), std::vector<quint32>({0xC0A80101}));
    EXPECT_FALSE(QFileInfo::exists(dns.keptPath(u"voltari-gone9"_s)));
    EXPECT_FALSE(dns.changeInPlace());
}

TEST_F(ResolvedDnsTest, NoResolvedChangesNothing)
{
    ResolvedDns dns(state.path(), QString::fromLatin1(bus.address()));
    EXPECT_FALSE(dns.useServers(u"lo"_s, kGoogle).ok);
    EXPECT_FALSE(dns.changeInPlace());
    EXPECT_FALSE(ResolvedManagesResolver(u"/nonexistent/resolv.conf"_s,
                                         QString::fromLatin1(bus.address())));
}

TEST(ResolvedChoice, ResolvConfThatLeadsToResolved)
{
    const struct {
        QString target;
        QString text;
        bool expected;
    } cases[] = {
        {u"../run/systemd/resolve/stub-resolv.conf"_s, u"nameserver 127.0.0.53\n"_s, true},
        {u"/run/systemd/resolve/resolv.conf"_s, u"nameserver 192.168.1.1\n"_s, true},
        {QString(), u"nameserver 127.0.0.53\noptions edns0 trust-ad\n"_s, true},
        {QString(), u"nameserver 127.0.0.53\nnameserver 8.8.8.8\n"_s, false},
        {QString(), u"nameserver 192.168.1.1\n"_s, false},
        {u"/run/resolvconf/resolv.conf"_s, u"nameserver 192.168.1.1\n"_s, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ResolvConfLeadsToResolved(c.target, c.text), c.expected)
            << c.target.toStdString() << " " << c.text.toStdString();
}

} // namespace
} // namespace voltari
