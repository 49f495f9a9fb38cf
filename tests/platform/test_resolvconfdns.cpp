// The resolver file: changed, put back byte for byte, found again after a crash, and never
// left half written. Paths are temporary, except where a private mount namespace holds a
// private /etc/resolv.conf.
#include "envguard.h"
#include "platform/linux/resolvconfdns.h"
#include "platform/platform.h"
#include "support/filebytes.h"
#include "support/privatemounts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

constexpr quint32 kGoogleA = 0x08080808;
constexpr quint32 kGoogleB = 0x08080404;
const std::vector<quint32> kGoogle = {kGoogleA, kGoogleB};

const QByteArray kOriginal = QByteArrayLiteral(
    "# written by the DHCP client\nsearch lan example.org\nnameserver 192.168.1.1\n"
    "options edns0 trust-ad\n\n");

using test::FileBytes;
using test::PutFile;

class ResolvConfDnsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(etc()));
        PutFile(resolvConf(), kOriginal);
    }

    QString etc() const { return m_dir.filePath(u"etc"_s); }
    QString resolvConf() const { return etc() + u"/resolv.conf"_s; }
    QString stateDir() const { return m_dir.filePath(u"state"_s); }
    ResolvConfDns::Paths paths() const { return {resolvConf(), stateDir()}; }
    // Files in the resolver's folder: no temporary file may stay behind.
    QStringList etcFiles() const
    {
        return QDir(etc()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    QTemporaryDir m_dir;
};

TEST_F(ResolvConfDnsTest, ApplyThenRestoreGivesTheOriginalBytes)
{
    ResolvConfDns dns(paths());
    EXPECT_FALSE(dns.changeInPlace());
    EXPECT_EQ(dns.ownServers(u"eth0"_s), std::vector<quint32>({0xC0A80101}));

    ASSERT_TRUE(dns.useServers(u"eth0"_s, kGoogle).ok);
    EXPECT_EQ(FileBytes(resolvConf()), ResolvConfMarker() +
                                           "\nnameserver 8.8.8.8\nnameserver 8.8.4.4\n"
                                           "search lan example.org\noptions edns0 trust-ad\n");
    EXPECT_EQ(FileBytes(dns.keptPath()), kOriginal);
    EXPECT_TRUE(dns.changeInPlace());
    // What the system gives by itself is still the kept setting.
    EXPECT_EQ(dns.ownServers(u"eth0"_s), std::vector<quint32>({0xC0A80101}));

    // A second change keeps the first original, not the client's own file.
    ASSERT_TRUE(dns.useServers(u"eth0"_s, std::vector<quint32>{0xD043DEDE}).ok);
    EXPECT_EQ(FileBytes(dns.keptPath()), kOriginal);

    ASSERT_TRUE(dns.restore(u"eth0"_s).ok);
    EXPECT_EQ(FileBytes(resolvConf()), kOriginal);
    EXPECT_FALSE(QFileInfo::exists(dns.keptPath()));
    EXPECT_FALSE(dns.changeInPlace());
    EXPECT_EQ(etcFiles(), QStringList({u"resolv.conf"_s}));
    // Nothing kept: restoring again changes nothing.
    ASSERT_TRUE(dns.restore(QString()).ok);
    EXPECT_EQ(FileBytes(resolvConf()), kOriginal);
}

TEST_F(ResolvConfDnsTest, ChangeLeftByACrashedClientIsFoundAndRestored)
{
    {
        ResolvConfDns crashed(paths());
        ASSERT_TRUE(crashed.useServers(u"eth0"_s, kGoogle).ok);
    } // nothing is undone when the object goes: as after a kill

    ResolvConfDns next(paths());
    EXPECT_TRUE(next.changeInPlace());
    EXPECT_EQ(next.ownServers(QString()), std::vector<quint32>({0xC0A80101}));
    ASSERT_TRUE(next.restore(QString()).ok);
    EXPECT_EQ(FileBytes(resolvConf()), kOriginal);
    EXPECT_FALSE(next.changeInPlace());
}

TEST_F(ResolvConfDnsTest, FileRewrittenBySomeoneElseIsLeftAlone)
{
    ResolvConfDns dns(paths());
    ASSERT_TRUE(dns.useServers(u"eth0"_s, kGoogle).ok);
    const QByteArray theirs = "nameserver 10.1.1.1\n";
    PutFile(resolvConf(), theirs);

    EXPECT_FALSE(dns.changeInPlace());
    ASSERT_TRUE(dns.restore(u"eth0"_s).ok);
    EXPECT_EQ(FileBytes(resolvConf()), theirs);
    EXPECT_FALSE(QFileInfo::exists(dns.keptPath()));

    // The next change keeps their file, not the stale one.
    ASSERT_TRUE(dns.useServers(u"eth0"_s, kGoogle).ok);
    EXPECT_EQ(FileBytes(dns.keptPath()), theirs);
}

TEST_F(ResolvConfDnsTest, SymbolicLinkIsPutBackAsTheSameLink)
{
    const QString stub = etc() + u"/stub-resolv.conf"_s;
    PutFile(stub, "nameserver 127.0.0.53\n");
    ASSERT_TRUE(QFile::remove(resolvConf()));
    ASSERT_EQ(::symlink("stub-resolv.conf", QFile::encodeName(resolvConf()).constData()), 0);

    ResolvConfDns dns(paths());
    ASSERT_TRUE(dns.useServers(u"eth0"_s, kGoogle).ok);
    EXPECT_FALSE(QFileInfo(resolvConf()).isSymLink());
    EXPECT_EQ(FileBytes(stub), "nameserver 127.0.0.53\n"); // the link's target is not written
    EXPECT_EQ(dns.ownServers(QString()), std::vector<quint32>({0x7F000035}));

    ASSERT_TRUE(dns.restore(QString()).ok);
    ASSERT_TRUE(QFileInfo(resolvConf()).isSymLink());
    EXPECT_EQ(QFile::symLinkTarget(resolvConf()), stub);
    char target[64] = {};
    ASSERT_GT(::readlink(QFile::encodeName(resolvConf()).constData(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "stub-resolv.conf");
}

TEST_F(ResolvConfDnsTest, MissingFileIsMissingAgainAfterRestore)
{
    ASSERT_TRUE(QFile::remove(resolvConf()));
    ResolvConfDns dns(paths());
    ASSERT_TRUE(dns.useServers(u"eth0"_s, kGoogle).ok);
    EXPECT_TRUE(dns.changeInPlace());
    ASSERT_TRUE(dns.restore(QString()).ok);
    EXPECT_FALSE(QFileInfo::exists(resolvConf()));
    EXPECT_FALSE(dns.changeInPlace());
}

TEST_F(ResolvConfDnsTest, WriteThatFailsHalfwayLeavesTheOldFile)
{
    // The kept copy fits under the file size limit, the new file does not: its write stops
    // part of the way through.
    const QByteArray small = "nameserver 192.168.1.1\n";
    PutFile(resolvConf(), small);
    const qsizetype limit = ResolvConfMarker().size() + 8;
    ASSERT_GT(limit, small.size());

    ResolvConfDns dns(paths());
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved;
    tight.rlim_cur = rlim_t(limit);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    const DnsChange change = dns.useServers(u"eth0"_s, kGoogle);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(change.ok);
    EXPECT_FALSE(change.error.isEmpty());
    EXPECT_EQ(FileBytes(resolvConf()), small);
    EXPECT_EQ(etcFiles(), QStringList({u"resolv.conf"_s}));
    // Nothing changed, so nothing is kept and nothing is in place.
    EXPECT_FALSE(QFileInfo::exists(dns.keptPath()));
    EXPECT_FALSE(dns.changeInPlace());
}

TEST_F(ResolvConfDnsTest, NoServersChangesNothing)
{
    ResolvConfDns dns(paths());
    EXPECT_FALSE(dns.useServers(u"eth0"_s, {}).ok);
    EXPECT_EQ(FileBytes(resolvConf()), kOriginal);
    EXPECT_FALSE(QFileInfo::exists(dns.keptPath()));
}

// The real path, as containers have it: a file bind-mounted on /etc/resolv.conf, which
// cannot be renamed over. Only the private namespace's file is ever written.
TEST_F(ResolvConfDnsTest, BindMountedResolvConfIsChangedAndRestored)
{
    test::PrivateMounts mounts;
    VOLTARI_REQUIRE_MOUNTS(mounts);
    ASSERT_TRUE(mounts.bind(resolvConf(), u"/etc/resolv.conf"_s)) << mounts.failure().toStdString();
    ASSERT_EQ(FileBytes(u"/etc/resolv.conf"_s), kOriginal);

    ResolvConfDns dns({u"/etc/resolv.conf"_s, stateDir()});
    ASSERT_TRUE(dns.useServers(u"eth0"_s, kGoogle).ok);
    EXPECT_TRUE(FileBytes(u"/etc/resolv.conf"_s).contains("nameserver 8.8.8.8\n"));
    EXPECT_EQ(FileBytes(resolvConf()), FileBytes(u"/etc/resolv.conf"_s));
    ASSERT_TRUE(dns.restore(u"eth0"_s).ok);
    EXPECT_EQ(FileBytes(u"/etc/resolv.conf"_s), kOriginal);
    EXPECT_EQ(etcFiles(), QStringList({u"resolv.conf"_s}));
}

// VOLTARI_NETWORK_READONLY=1 (the demo without namespaces): the resolver is read, never
// changed. Checked against a private file all the same, so a fault cannot reach the machine's.
TEST_F(ResolvConfDnsTest, ReadOnlyPlatformNeverChangesTheResolver)
{
    test::PrivateMounts mounts;
    VOLTARI_REQUIRE_MOUNTS(mounts);
    ASSERT_TRUE(mounts.bind(resolvConf(), u"/etc/resolv.conf"_s)) << mounts.failure().toStdString();
    test::EnvGuard readOnly("VOLTARI_NETWORK_READONLY", QByteArray("1"));
    test::EnvGuard user("VOLTARI_USER_HIVE_DIR", QFile::encodeName(m_dir.filePath(u"u"_s)));
    test::EnvGuard machine("VOLTARI_MACHINE_HIVE_DIR", QFile::encodeName(stateDir()));
    test::EnvGuard key("VOLTARI_KEY_FILE", QFile::encodeName(m_dir.filePath(u"k.key"_s)));

    const Platform made = makeLinuxPlatform();
    ASSERT_TRUE(made.dns);
    EXPECT_EQ(made.dns->ownServers(u"eth0"_s), std::vector<quint32>({0xC0A80101}));
    EXPECT_FALSE(made.dns->useServers(u"eth0"_s, kGoogle).ok);
    EXPECT_FALSE(made.dns->restore(u"eth0"_s).ok);
    EXPECT_EQ(FileBytes(u"/etc/resolv.conf"_s), kOriginal);
    EXPECT_FALSE(QFileInfo::exists(stateDir() + u"/resolv.conf.original"_s));
}

} // namespace
} // namespace voltari
