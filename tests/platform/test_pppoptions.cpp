// What the pppd dialler hands to pppd and xl2tpd, its files, and the exit-status table.
#include "dial/dialentry.h"
#include "platform/dialending.h"
#include "platform/linux/pppdialup.h"
#include "platform/linux/pppexit.h"
#include "platform/linux/pppoptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace voltari {
namespace {

// These paths appear quoted in the ip-up-script and ip-down-script lines that the tests expect.
const PppHookPaths kHooks{QStringLiteral("/run/v/e.link/ip-up"),
                          QStringLiteral("/run/v/e.link/ip-down")};

// Splits the generated options text into lines and drops blank and '#' lines. The tests then check
// each directive by presence, not by position.
QStringList optionLines(const DialEntry &entry)
{
    QStringList lines;
    for (const QByteArray &line : PppOptionsText(entry, kHooks, PppPrograms()).split('\n')) {
        if (!line.isEmpty() && !line.startsWith('#'))
            lines << QString::fromUtf8(line);
    }
    return lines;
}

DialEntry entryFor(DialProtocol protocol, bool strong)
{
    // The credentials are set after BuildDialEntry, so every entry carries the same user and
    // password the expected lines quote.
    DialEntry entry =
        BuildDialEntry(protocol, strong, 2, QStringLiteral("e"), QStringLiteral("203.0.113.5"));
    entry.userName = QStringLiteral("alice");
    entry.password = QStringLiteral("s3cret");
    return entry;
}

// Lines in common appear for every protocol and strength. strongOnly appears only for PPTP with
// strong encryption, and the pty line that starts pptp appears only for PPTP. L2TP gets no pty
// line at all.
TEST(PppOptionsTest, SecurityFollowsTheEntry)
{
    const QStringList common = {QStringLiteral("noauth"),
                                QStringLiteral("noipdefault"),
                                QStringLiteral("defaultroute"),
                                QStringLiteral("refuse-eap"),
                                QStringLiteral("nobsdcomp"),
                                QStringLiteral("nodeflate"),
                                QStringLiteral("lcp-echo-interval 10"),
                                QStringLiteral("lcp-echo-failure 3"),
                                QStringLiteral("ip-up-script \"/run/v/e.link/ip-up\""),
                                QStringLiteral("ip-down-script \"/run/v/e.link/ip-down\""),
                                QStringLiteral("user \"alice\""),
                                QStringLiteral("password \"s3cret\"")};
    const QString pty = QStringLiteral("pty \"/usr/sbin/pptp 203.0.113.5 --nolaunchpppd\"");
    const QStringList strongOnly = {QStringLiteral("refuse-pap"), QStringLiteral("refuse-chap"),
                                    QStringLiteral("refuse-mschap"),
                                    QStringLiteral("require-mppe-128")};
    struct Case {
        DialProtocol protocol;
        bool strong;
        bool expectStrong;
        bool expectPty;
    };
    const Case cases[] = {
        {DialProtocol::Pptp, true, true, true},
        {DialProtocol::Pptp, false, false, true},
        {DialProtocol::L2tp, true, false, false}, // the check box means nothing for L2TP
        {DialProtocol::L2tp, false, false, false},
    };
    for (const Case &c : cases) {
        const QStringList lines = optionLines(entryFor(c.protocol, c.strong));
        SCOPED_TRACE(lines.join(u" | ").toStdString());
        for (const QString &line : common)
            EXPECT_TRUE(lines.contains(line)) << line.toStdString();
        for (const QString &line : strongOnly)
            EXPECT_EQ(lines.contains(line), c.expectStrong) << line.toStdString();
        EXPECT_EQ(lines.contains(pty), c.expectPty);
        // MS-CHAP v2 is allowed in every case.
        EXPECT_FALSE(lines.contains(QStringLiteral("refuse-mschap-v2")));
        EXPECT_FALSE(lines.contains(QStringLiteral("novj")));
    }

    // Turning off header compression, the remote default gateway and MS-CHAP v2 adds novj and
    // refuse-mschap-v2 and removes defaultroute.
    DialEntry plain = entryFor(DialProtocol::Pptp, false);
    plain.headerCompression = false;
    plain.remoteDefaultGateway = false;
    plain.allowMsChap2 = false;
    const QStringList lines = optionLines(plain);
    EXPECT_TRUE(lines.contains(QStringLiteral("novj")));
    EXPECT_TRUE(lines.contains(QStringLiteral("refuse-mschap-v2")));
    EXPECT_FALSE(lines.contains(QStringLiteral("defaultroute")));
}

// Every word is wrapped in double quotes, with quote and backslash escaped. Control bytes become a
// backslash and three octal digits. In "nl\n1", the newline becomes \012 and the 1 follows as a
// separate character, because the escape is always exactly three digits.
TEST(PppOptionsTest, WordsAreQuotedForPppdsReader)
{
    const std::pair<QByteArray, QByteArray> table[] = {
        {"plain", "\"plain\""},
        {"two words", "\"two words\""},
        {"q\"uote", "\"q\\\"uote\""},
        {"back\\slash", "\"back\\\\slash\""},
        {QByteArray("nl\n1", 4), "\"nl\\0121\""}, // the digit after stays a digit
        {QByteArray("tab\t", 4), "\"tab\\011\""},
        {"#not a comment", "\"#not a comment\""},
        {"", "\"\""},
    };
    for (const auto &[word, quoted] : table)
        EXPECT_EQ(PppQuoted(word), quoted) << word.constData();
}

// Accepts dotted addresses and host names of letters, digits, dots and inner hyphens. Rejects
// empty text, shell separators, $(), spaces, a leading hyphen, a label starting with a hyphen, any
// newline, even a trailing one, and colons.
TEST(PppOptionsTest, OnlyPlainServerAddressesReachTheShell)
{
    const std::pair<const char *, bool> table[] = {
        {"203.0.113.5", true},
        {"vpn.example.com", true},
        {"a-b.example", true},
        {"", false},
        {"1.2.3.4; rm -rf /", false},
        {"$(reboot)", false},
        {"host name", false},
        {"-flag", false},
        {"host.-bad", false},
        {"a\nb", false},
        {"vpn.example\n", false},
        {"vpn.example\n--nolaunchpppd", false},
        {"::1", false},
    };
    for (const auto &[server, safe] : table)
        EXPECT_EQ(IsSafeServerAddress(QString::fromUtf8(server)), safe) << server;

    // An address with a NUL and more after it is not the address alone.
    const QChar nul(0);
    // QChar(0) stays inside a QString, so each of these values holds a valid-looking address
    // followed by a NUL.
    EXPECT_FALSE(IsSafeServerAddress(QStringLiteral("1.2.3.4") + nul + QStringLiteral("; reboot")));
    EXPECT_FALSE(IsSafeServerAddress(QStringLiteral("192.168.1.1") + nul));
    EXPECT_FALSE(IsSafeServerAddress(QStringLiteral("vpn.example") + nul));
}

TEST(PppOptionsTest, ArgumentsCarryNoSecrets)
{
    // pppd gets only the options file path and nodetach; the credentials stay in the file.
    EXPECT_EQ(PppdArguments(QStringLiteral("/run/v/e.options")),
              QStringList({QStringLiteral("file"), QStringLiteral("/run/v/e.options"),
                           QStringLiteral("nodetach")}));
    EXPECT_EQ(Xl2tpdArguments(QStringLiteral("/c"), QStringLiteral("/ctl"), QStringLiteral("/p")),
              QStringList({QStringLiteral("-D"), QStringLiteral("-c"), QStringLiteral("/c"),
                           QStringLiteral("-C"), QStringLiteral("/ctl"), QStringLiteral("-p"),
                           QStringLiteral("/p")}));
    const QByteArray config =
        Xl2tpdConfigText(QStringLiteral("203.0.113.5"), QStringLiteral("/run/v/e.options"));
    // Each key is searched with newlines on both sides, so it must be a whole line of the config.
    EXPECT_TRUE(config.contains("\nlns = 203.0.113.5\n"));
    EXPECT_TRUE(config.contains("\npppoptfile = /run/v/e.options\n"));
    EXPECT_TRUE(config.contains("\nautodial = yes\n"));
    EXPECT_TRUE(config.contains("\nredial = no\n"));
}

// Each row gives pppd's exit status plus three run flags and expects the dial error derived
// through EndingForPppdRun. The same status can give different errors: 16 gives 619 when the link
// was up, 800 when it was not, and 742 when encryption was refused. Status 5 gives 0 only when
// this side asked to hang up.
TEST(PppExitTest, EveryStatusHasItsDialError)
{
    struct Case {
        int status;
        bool up;
        bool hungUp;
        bool encryption;
        int error;
    };
    const Case table[] = {
        {5, true, true, false, 0},                                    // this side hung up
        {5, false, true, false, 0},     {0, true, false, false, 619}, // the server ended the link
        {5, true, false, false, 619},                                 // someone else's signal
        {16, true, false, false, 619},                                // the tunnel dropped
        {16, false, false, false, 800},                               // the tunnel never came up
        {8, false, false, false, 800},  {9, false, false, false, 800},
        {18, false, false, false, 800}, {19, false, false, false, 691},
        {11, false, false, false, 691}, {10, false, false, false, 720},
        {17, false, false, false, 720}, {15, true, false, false, 718},
        {1, false, false, false, 633},  {2, false, false, false, 633},
        {3, false, false, false, 633},  {4, false, false, false, 633},
        {16, false, false, true, 742},  // "MPPE required but ..."
        {-1, false, false, false, 800}, // died from a signal
    };
    for (const Case &c : table) {
        PppdRun run;
        run.exitStatus = c.status;
        run.linkWasUp = c.up;
        run.hangUpAsked = c.hungUp;
        run.encryptionRefused = c.encryption;
        EXPECT_EQ(DialErrorFor(EndingForPppdRun(run)), c.error)
            << c.status << " up " << c.up << " hung up " << c.hungUp;
    }
    // Only messages beginning "MPPE required but" count as a refusal; other MPPE lines do not.
    EXPECT_TRUE(SaysEncryptionRefused("MPPE required but peer negotiation failed"));
    EXPECT_TRUE(SaysEncryptionRefused("MPPE required but not available"));
    EXPECT_FALSE(SaysEncryptionRefused("MPPE 128-bit stateless compression enabled"));
}

// options() and optionsPath() name the same run folder, so the test finds the dialer's files
// through PppFiles without asking the dialer.
class PppFilesTest : public ::testing::Test {
protected:
    PppDialOptions options()
    {
        PppDialOptions made;
        made.runtimeFolder = m_dir.filePath(QStringLiteral("run"));
        return made;
    }
    QString optionsPath(const QString &entry) const
    {
        return PppFiles(m_dir.filePath(QStringLiteral("run"))).optionsFile(entry);
    }
    static mode_t modeOf(const QString &path)
    {
        // lstat does not follow symlinks, so a link reads as the link's own mode. The 07777 mask
        // keeps only permission and special bits, and -1 means the path is missing.
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777
                                                                      : mode_t(-1);
    }

    QTemporaryDir m_dir;
};

TEST_F(PppFilesTest, TheEntryIsAPrivateFileUntilDeleted)
{
    PppDialUp dialup(options());
    DialEntry entry = entryFor(DialProtocol::Pptp, true);
    // The name has spaces, colons and a non-ASCII character, so the file name built from it must
    // cope with all three.
    entry.name = QStringLiteral("1216 5:3:1 月");
    ASSERT_EQ(dialup.writeEntry(entry), 0);
    const QString path = optionsPath(entry.name);
    // The run folder is 0700 and the entry file 0600, since the file holds the password.
    EXPECT_EQ(modeOf(m_dir.filePath(QStringLiteral("run"))), mode_t(0700));
    EXPECT_EQ(modeOf(path), mode_t(0600));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("password \"s3cret\"\n"));
    file.close();
    // The password stays in the file only.
    EXPECT_TRUE(dialup.readEntry(entry.name)->password.isEmpty());

    // Written again: a fresh file with the new password.
    entry.password = QStringLiteral("other");
    // Rewriting replaces the whole file: the old password must be gone, not just followed by the
    // new one.
    ASSERT_EQ(dialup.writeEntry(entry), 0);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray rewritten = file.readAll();
    EXPECT_TRUE(rewritten.contains("password \"other\"\n"));
    EXPECT_FALSE(rewritten.contains("s3cret"));
    file.close();

    EXPECT_EQ(dialup.deleteEntry(entry.name), 0);
    EXPECT_FALSE(QFile::exists(path));
    // A second delete finds nothing and reports CannotFindEntry.
    EXPECT_EQ(dialup.deleteEntry(entry.name), dialerror::CannotFindEntry);
}

TEST_F(PppFilesTest, EntriesGoWithTheDiallerAndWithTheNextStart)
{
    const QString kept = m_dir.filePath(QStringLiteral("run/other.txt"));
    {
        PppDialUp dialup(options());
        ASSERT_EQ(dialup.writeEntry(entryFor(DialProtocol::Pptp, false)), 0);
        EXPECT_TRUE(QFile::exists(optionsPath(QStringLiteral("e"))));
    }
    // Destroying the dialer removed the entry file it had written.
    EXPECT_FALSE(QFile::exists(optionsPath(QStringLiteral("e"))));

    // What a killed client left: its entry and a dial's folder. Other files stay.
    const QString stale = optionsPath(QStringLiteral("left"));
    const QString staleLink =
        PppFiles(m_dir.filePath(QStringLiteral("run"))).linkFolder(QStringLiteral("left"));
    ASSERT_TRUE(QDir().mkpath(staleLink));
    for (const QString &path : {stale, kept}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The new dialer clears the stale entry file and link folder as it is built, but leaves
    // other.txt alone.
    PppDialUp next(options());
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_FALSE(QFileInfo::exists(staleLink));
    EXPECT_TRUE(QFile::exists(kept));
}

TEST_F(PppFilesTest, AnUnsafeServerWritesNothing)
{
    PppDialUp dialup(options());
    DialEntry entry = entryFor(DialProtocol::Pptp, false);
    entry.phoneNumber = QStringLiteral("1.2.3.4 --nolaunchpppd; touch /tmp/x");
    // The server text holds a space and shell separators. writeEntry refuses it with
    // NameNotResolved, and neither the entry nor its file exists afterwards.
    EXPECT_EQ(dialup.writeEntry(entry), dialerror::NameNotResolved);
    EXPECT_FALSE(dialup.entryExists(entry.name));
    EXPECT_FALSE(QFile::exists(optionsPath(entry.name)));
}

// pppd ends a word at a NUL byte and keeps 255 bytes of a name or password: such
// credentials would dial as someone else, so the entry is refused and nothing written.
TEST_F(PppFilesTest, CredentialsPppdWouldCutWriteNothing)
{
    // Each 'x' is one UTF-8 byte, so this string is exactly at the limit. Each 月 is three bytes,
    // and 85 × 3 = 255 bytes fits, while one more 'x' makes 256.
    const QString longest(kMaxPppSecretBytes, u'x');
    const QString withNul = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
    const struct {
        QString user;
        QString password;
        int result;
    } table[] = {
        {QStringLiteral("alice"), longest, 0},
        {longest, QStringLiteral("s3cret"), 0},
        {QStringLiteral("alice"), longest + u'x', dialerror::AuthenticationFailed},
        {longest + u'x', QStringLiteral("s3cret"), dialerror::AuthenticationFailed},
        {QStringLiteral("alice"), withNul, dialerror::AuthenticationFailed},
        {withNul, QStringLiteral("s3cret"), dialerror::AuthenticationFailed},
        // 255 bytes of UTF-8 fit; one character more does not.
        {QString(85, u'月'), QStringLiteral("s3cret"), 0},
        {QString(85, u'月') + u'x', QStringLiteral("s3cret"), dialerror::AuthenticationFailed},
    };
    for (const auto &row : table) {
        // A new dialer per row. All rows use the entry name "e", and the previous dialer's
        // destruction removes its file, so the exists check sees only this row's write.
        PppDialUp dialup(options());
        DialEntry entry = entryFor(DialProtocol::Pptp, false);
        entry.userName = row.user;
        entry.password = row.password;
        EXPECT_EQ(dialup.writeEntry(entry), row.result)
            << row.user.size() << ' ' << row.password.size();
        EXPECT_EQ(QFile::exists(optionsPath(entry.name)), row.result == 0);
    }
}

// Without VOLTARI_PPPD, pppd has a default path. The variables override pppd and xl2tpd one by
// one, and pptp keeps its default because its variable is never set.
TEST(PppSetupTest, ProgramsFromTheEnvironment)
{
    qunsetenv("VOLTARI_PPPD");
    EXPECT_EQ(PppDialUp::optionsFromEnvironment().programs.pppd, QStringLiteral("/usr/sbin/pppd"));
    qputenv("VOLTARI_PPPD", "/opt/ppp/pppd");
    qputenv("VOLTARI_XL2TPD", "/opt/l2tp/xl2tpd");
    const PppDialOptions options = PppDialUp::optionsFromEnvironment();
    EXPECT_EQ(options.programs.pppd, QStringLiteral("/opt/ppp/pppd"));
    EXPECT_EQ(options.programs.xl2tpd, QStringLiteral("/opt/l2tp/xl2tpd"));
    EXPECT_EQ(options.programs.pptp, QStringLiteral("/usr/sbin/pptp"));
    // Unset by hand at the end. EXPECT failures do not return early, so these lines always run.
    qunsetenv("VOLTARI_PPPD");
    qunsetenv("VOLTARI_XL2TPD");
}

} // namespace
} // namespace voltari
