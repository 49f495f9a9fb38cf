// The online status report from the main window, against the real back end.
#include "dial/rascomponents.h"
#include "reportsguitest.h"
#include "noaddressdialup.h"

#include "buildsettings.h"
#include "platform/linux/jsonregistrystore.h"
#include "platform/linux/netlinkiphelper.h"
#include "service/endpoints.h"
#include "service/statusreport.h"
#include "shell/delay.h"
#include "shell/language.h"
#include "support/messageboxdriver.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace voltari::test {
namespace {

// The reply text that marks a report as over the account's session limit. The over-limit test
// expects the back end to send it, and the quiet-reply cases send altered forms of it.
const QString kToken = QString::fromLatin1(build::kOverlimitToken);

// Uses the shared fixture unchanged, only giving these tests their own suite name.
class StatusReportGui : public ReportsGuiTest {};

TEST_F(StatusReportGui, IssuedCredentialsAreReportedEveryInterval)
{
    login();
    ASSERT_TRUE(connectLine(kIssuedLine));
    // One report period: 218000 ms passed through ScaledMs. The other timings in this file are
    // built from it.
    const int interval = ScaledMs(218000);
    // Two reports need about two periods, so the wait allows that plus 15000 ms of slack.
    ASSERT_TRUE(waitFor([&] { return reports().size() >= 2; }, 2 * interval + 15000));
    const QList<BackendProcess::StatusReport> seen = reports();

    QStringList names;
    for (const auto &field : seen[0].fields)
        names.append(field.first);
    // The field names must arrive in exactly this order, not merely as a set.
    EXPECT_EQ(names, QStringList({u"serverip"_s, u"userpeerip"_s, u"clientip"_s, u"uniqueid"_s,
                                  u"username"_s, u"xmitdata"_s, u"recvdata"_s, u"onlinetime"_s}));
    const SessionState &s = Session();
    ASSERT_EQ(s.RasCon->GetProtocolEx(s.ConnHandle), 0);
    for (const auto &report : seen) {
        EXPECT_EQ(report.value(u"serverip"_s), QString::fromLatin1(kIssuedServer));
        EXPECT_EQ(report.value(u"userpeerip"_s), s.ClientPublicIp);
        EXPECT_FALSE(s.ClientPublicIp.isEmpty());
        EXPECT_EQ(report.value(u"clientip"_s), s.RasCon->ClientIP);
        EXPECT_TRUE(report.value(u"clientip"_s).startsWith(u"10.77."_s));
        EXPECT_EQ(report.value(u"uniqueid"_s), s.UniqueId);
        EXPECT_EQ(report.value(u"username"_s), u"demo"_s);
        // Every report got "1" from the back end, so none of them was refused.
        EXPECT_EQ(report.reply, u"1"_s);
    }
    // The line server trickles data, so the totals grow; the online time by about one
    // interval between two reports.
    bool ok = false;
    const quint64 received1 = seen[0].value(u"recvdata"_s).toULongLong(&ok);
    ASSERT_TRUE(ok);
    const quint64 received2 = seen[1].value(u"recvdata"_s).toULongLong(&ok);
    ASSERT_TRUE(ok);
    EXPECT_GT(received2, received1);
    // Only checked to parse as a number; the transmitted total is not required to grow.
    seen[1].value(u"xmitdata"_s).toULongLong(&ok);
    EXPECT_TRUE(ok);
    const qint64 online1 = seen[0].value(u"onlinetime"_s).toLongLong(&ok);
    ASSERT_TRUE(ok);
    const qint64 online2 = seen[1].value(u"onlinetime"_s).toLongLong(&ok);
    ASSERT_TRUE(ok);
    // Timers may fire up to 5 % early.
    EXPECT_GE(online1, interval * 9 / 10);
    EXPECT_GT(online2 - online1, interval * 3 / 4);
    EXPECT_LT(online2 - online1, interval * 3 / 2);
    EXPECT_TRUE(Session().LinkUp);
    // The report timer is still running after two reports.
    EXPECT_TRUE(frm->statuscheck->isActive());
}

TEST_F(StatusReportGui, NothingIsSentForOwnCredentialsOrWithoutALink)
{
    Tfrmmain &w = login();
    // No link: the state is not 8192.
    Session().UseAccountCredentials = false;
    w.StatusReport();
    // The account's own credentials.
    ASSERT_TRUE(connectLine("Own-1"));
    // A line on the account's own credentials does not start the report timer.
    EXPECT_FALSE(w.statuscheck->isActive());
    w.StatusReport();
    // Neither the call without a link nor the one on own credentials reached the back end.
    EXPECT_TRUE(reports().isEmpty());
    press(w.btn_disconn);

    // Issued credentials: reported while the link is up, not after it ended.
    ASSERT_TRUE(connectLine(kIssuedLine));
    w.StatusReport();
    EXPECT_EQ(reports().size(), 1);
    press(w.btn_disconn);
    // Disconnecting finishes later. The connect button coming back enabled marks its end, and only
    // then are the timer checked and a report tried.
    ASSERT_TRUE(waitFor([&] { return w.btn_conn->isEnabled(); }));
    EXPECT_FALSE(w.statuscheck->isActive());
    w.StatusReport();
    // The count is still the one report sent while the link was up.
    EXPECT_EQ(reports().size(), 1);
}

TEST_F(StatusReportGui, TheClientAddressIsEmptyWhenItCannotBeRead)
{
    // The dial-up layer is wrapped in NoAddressDialUp, so the client address cannot be read.
    installPlatform({registry, nullptr, std::make_shared<NetlinkIpHelper>(), nullptr,
                     std::make_shared<NoAddressDialUp>(dialup)});
    Tfrmmain &w = login();
    ASSERT_TRUE(connectLine(kIssuedLine));
    w.StatusReport();
    const QList<BackendProcess::StatusReport> seen = reports();
    ASSERT_EQ(seen.size(), 1);
    // The unreadable address does not drop the field: there are still eight, with clientip third
    // and empty.
    ASSERT_EQ(seen[0].fields.size(), 8);
    EXPECT_EQ(seen[0].fields[2], qMakePair(u"clientip"_s, QString()));
    EXPECT_EQ(seen[0].value(u"serverip"_s), QString::fromLatin1(kIssuedServer));
}

// Another computer already online with the account, which may have one session.
bool anotherComputerReports(const BackendProcess &backend)
{
    // This report has its own unique id and peer address and goes straight to the back end, taking
    // the account's session before this client connects.
    StatusReportValues other;
    other.serverIp = u"127.0.1.1"_s;
    other.userPeerIp = u"192.168.1.20"_s;
    other.uniqueId = u"2026121600000011111111"_s;
    other.userName = u"demo"_s;
    const PostResult result =
        PostForm(ServiceUrl(backend.checkHost(), Endpoint::StatusCheck, 1),
                 StatusReportFields(other), 2000);
    // True only when the request went through and the back end accepted it with "1".
    return result.ok && result.reply == u"1"_s;
}

// The parameter is passed to login. The expected texts are then built from the session's language
// code, so each of the three values is checked against its own wording.
class OverLimit : public ReportsGuiTest, public ::testing::WithParamInterface<int> {};

TEST_P(OverLimit, TheSecondComputerIsDisconnectedWithTheReason)
{
    // One session per account, which the other computer fills, so this client's first report is
    // refused.
    ASSERT_TRUE(backend.setAccountMaxSessions(u"demo"_s, 1));
    ASSERT_TRUE(anotherComputerReports(backend));
    Tfrmmain &w = login(GetParam());
    // Automatic line change armed, slower than the report.
    Session().AutoChangeIpSetting = u"2"_s;
    Session().AutoChangeIpInterval = u"600"_s;
    MessageBoxDriver boxes;
    ASSERT_TRUE(connectLine(kIssuedLine));
    // The line-change timer is running here, so its stopping below is caused by the refusal.
    ASSERT_TRUE(w.autochangeline->isActive());

    // The timer's first report is refused.
    ASSERT_TRUE(waitFor([&] { return !boxes.seen().empty(); }, ScaledMs(218000) + 15000));
    const ForcedDisconnectView expected = OverLimitView(Session().LanguageCode.load());
    EXPECT_EQ(boxes.seen().front().text, expected.message);
    EXPECT_EQ(boxes.seen().front().title, AppTitle());
    EXPECT_EQ(w.statuslabel->text(), expected.status);
    EXPECT_FALSE(Session().LinkUp);
    EXPECT_TRUE(w.btn_conn->isEnabled());
    // The refusal stops all four timers; the object name tells which one is still running.
    for (QTimer *timer : {w.statuscheck, w.datecheck, w.autochangeline, w.rast12})
        EXPECT_FALSE(timer->isActive()) << timer->objectName().toStdString();
    EXPECT_TRUE(waitFor(
        [&] { return backend.liveLineConnections(QString::fromLatin1(kIssuedServer)) == 0; }));
    const auto record = backend.statusRecord();
    ASSERT_TRUE(record);
    // Two reports: the other computer's first, then this client's, which got the token back.
    ASSERT_EQ(record->reports.size(), 2);
    EXPECT_EQ(record->reports[1].reply, kToken);
    // The first computer keeps its place.
    EXPECT_EQ(record->sessions.value(u"demo"_s), 1);
    // No report follows until the next connection.
    QTest::qWait(ScaledMs(218000) + 2000);
    EXPECT_EQ(reports().size(), 2);
    EXPECT_EQ(boxes.seen().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Languages, OverLimit, ::testing::Values(0, 1, 2));

TEST_F(StatusReportGui, DiallingAgainAfterAHangUpIsNotASecondComputer)
{
    ASSERT_TRUE(backend.setAccountMaxSessions(u"demo"_s, 1));
    Tfrmmain &w = login();
    MessageBoxDriver boxes;
    ASSERT_TRUE(connectLine(kIssuedLine));
    w.StatusReport();
    press(w.btn_disconn);
    ASSERT_TRUE(waitFor([&] { return w.btn_conn->isEnabled(); }));
    // The back end must release the session after the hang-up; otherwise the next connection would
    // count as a second computer.
    ASSERT_TRUE(waitFor([&] { return backend.statusRecord()->sessions.isEmpty(); }));
    ASSERT_TRUE(connectLine(kIssuedLine));
    w.StatusReport();
    const QList<BackendProcess::StatusReport> seen = reports();
    ASSERT_EQ(seen.size(), 2);
    // Each connection gets a new unique id, and with the old session gone the new one is accepted.
    EXPECT_NE(seen[0].value(u"uniqueid"_s), seen[1].value(u"uniqueid"_s));
    EXPECT_EQ(seen[1].reply, u"1"_s);
    EXPECT_TRUE(Session().LinkUp);
    EXPECT_TRUE(boxes.seen().empty());
}

// Replies that are not the token leave the link alone, as do failed requests.
struct QuietCase {
    // Kind of fault the back end applies to the status-check address, passed to setFault.
    const char *mode;
    // Reply text used by the "body" mode.
    QString body;
    // Delay in milliseconds passed to setFault.
    int delayMs;
};

class QuietReplies : public ReportsGuiTest, public ::testing::WithParamInterface<QuietCase> {};

TEST_P(QuietReplies, LeaveTheLinkUp)
{
    const QuietCase &c = GetParam();
    // Any answer the back end itself gave would be the over-limit token.
    ASSERT_TRUE(backend.setAccountMaxSessions(u"demo"_s, 1));
    ASSERT_TRUE(anotherComputerReports(backend));
    Tfrmmain &w = login();
    MessageBoxDriver boxes;
    ASSERT_TRUE(connectLine(kIssuedLine));
    // Installed after connecting, so only the report's request meets the fault, not the
    // connection.
    ASSERT_TRUE(backend.setFault(u"both"_s, u"/sysadmin/useradmin/statuscheckqx25.php"_s,
                                 QString::fromLatin1(c.mode), c.delayMs, c.body));
    // Kept to show that the report leaves the status text unchanged.
    const QString status = w.statuslabel->text();
    w.StatusReport();
    // A short pause lets any reply handling run before the checks.
    QTest::qWait(50);
    EXPECT_TRUE(boxes.seen().empty());
    EXPECT_TRUE(Session().LinkUp);
    // The report timer also keeps running, so reports continue.
    EXPECT_TRUE(w.statuscheck->isActive());
    EXPECT_EQ(w.statuslabel->text(), status);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, QuietReplies,
    ::testing::Values(QuietCase{"body", kToken.toUpper(), 0}, QuietCase{"body", kToken + u"\n"_s, 0},
                      QuietCase{"body", kToken + u"\r\n"_s, 0},
                      QuietCase{"body", u" "_s + kToken, 0},
                      QuietCase{"body", QString(700, u'剩'), 0},
                      QuietCase{"body", u"\u0001\u0002\u00ff\ufffd"_s, 0},
                      QuietCase{"empty", QString(), 0}, QuietCase{"down", QString(), 0},
                      QuietCase{"status500", QString(), 0},
                      // Slower than the read time-out.
                      QuietCase{"slow", QString(), 3000}));

} // namespace
} // namespace voltari::test
