// The real pppd reads every options file the dialler writes: a wrong option name fails
// here, not on a user's machine. pppd parses all options before it looks for the kernel's
// PPP support, so "dryrun" checks them even where the kernel has none.
#include "dial/dialentry.h"
#include "platform/linux/pppdialup.h"
#include "platform/linux/pppoptions.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace voltari {
namespace {

const QString kPppd = QStringLiteral("/usr/sbin/pppd");

struct PppdAnswer {
    int status = -1;
    QString output;
};

PppdAnswer runPppd(const QStringList &args)
{
    QProcess pppd;
    pppd.setProcessChannelMode(QProcess::MergedChannels);
    pppd.start(kPppd, args);
    PppdAnswer answer;
    if (!pppd.waitForFinished(20000) || pppd.exitStatus() != QProcess::NormalExit)
        return answer;
    answer.status = pppd.exitCode();
    answer.output = QString::fromUtf8(pppd.readAll());
    return answer;
}

class RealPppdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFile::exists(kPppd))
            GTEST_SKIP() << "pppd is not installed (scripts/setup.sh installs it)";
        PppDialOptions options;
        options.runtimeFolder = m_dir.filePath(QStringLiteral("run"));
        m_dialup = std::make_unique<PppDialUp>(options);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<PppDialUp> m_dialup;
};

TEST_F(RealPppdTest, ParsesEveryGeneratedOptionsFile)
{
    struct Case {
        DialProtocol protocol;
        bool strong;
    };
    for (const Case c : {Case{DialProtocol::Pptp, true}, Case{DialProtocol::Pptp, false},
                         Case{DialProtocol::L2tp, false}}) {
        DialEntry entry = BuildDialEntry(c.protocol, c.strong, 1, QStringLiteral("0612 1:2:3 4"),
                                         QStringLiteral("vpn.example.invalid"));
        entry.userName = QStringLiteral("用户 name");
        entry.password = QStringLiteral("a\"b\\c #d\n1\t2");
        ASSERT_EQ(m_dialup->writeEntry(entry), 0);
        QStringList args =
            PppdArguments(PppFiles(m_dir.filePath(QStringLiteral("run"))).optionsFile(entry.name));
        args << QStringLiteral("dryrun");
        // For L2TP xl2tpd gives pppd its device; a harmless one stands in for it here.
        if (c.protocol == DialProtocol::L2tp)
            args << QStringLiteral("pty") << QStringLiteral("true");
        const PppdAnswer answer = runPppd(args);
        SCOPED_TRACE(answer.output.toStdString());
        // 0 where the kernel has PPP, 4 ("no kernel support") here; 2 is an option error.
        EXPECT_TRUE(answer.status == 0 || answer.status == 4) << answer.status;
        EXPECT_FALSE(answer.output.contains(QStringLiteral("unrecognized option")));
        // pppd never repeats the password.
        EXPECT_FALSE(answer.output.contains(QStringLiteral("a\"b")));
    }
}

TEST_F(RealPppdTest, AWrongOptionNameFailsTheCheck)
{
    DialEntry entry = BuildDialEntry(DialProtocol::Pptp, true, 1, QStringLiteral("e"),
                                     QStringLiteral("vpn.example.invalid"));
    ASSERT_EQ(m_dialup->writeEntry(entry), 0);
    QStringList args =
        PppdArguments(PppFiles(m_dir.filePath(QStringLiteral("run"))).optionsFile(entry.name));
    args << QStringLiteral("dryrun") << QStringLiteral("require-mppe-256");
    const PppdAnswer answer = runPppd(args);
    EXPECT_EQ(answer.status, 2);
    EXPECT_TRUE(answer.output.contains(QStringLiteral("unrecognized option 'require-mppe-256'")))
        << answer.output.toStdString();
}

} // namespace
} // namespace voltari
