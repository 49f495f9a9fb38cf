// The account expiry check from the main window, against the real back end.
#include "reportsguitest.h"

#include "buildsettings.h"
#include "service/expirycheck.h"
#include "shell/delay.h"
#include "shell/language.h"
#include "shell/trayicon.h"
#include "support/messageboxdriver.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace voltari::test {
namespace {

// The date check page that the default login's language sends the expiry check to, as the English
// balloon texts below confirm. Faults are placed on this variant.
const QString kEnglishPage = u"/sysadmin/useradmin/datecheckqx25_en.php"_s;

class ExpiryGui : public ReportsGuiTest {
protected:
    // Everything a forced disconnect leaves behind.
    void expectForcedDisconnect(const MessageBoxDriver &boxes, ExpiryVerdict verdict)
    {
        // The expected texts come from ExpiryDisconnectView for the verdict and the current
        // language code, so the check holds in each language the parameterised cases log in with.
        const ForcedDisconnectView view =
            ExpiryDisconnectView(verdict, Session().LanguageCode.load());
        // Exactly one box is expected, titled with the application title.
        ASSERT_EQ(boxes.seen().size(), 1u);
        EXPECT_EQ(boxes.seen().front().text, view.message);
        EXPECT_EQ(boxes.seen().front().title, AppTitle());
        EXPECT_EQ(frm->statuslabel->text(), view.status);
        EXPECT_FALSE(Session().LinkUp);
        EXPECT_TRUE(frm->btn_conn->isEnabled());
        // The status, date and line-change timers must all have stopped, so that none of them
        // fires against a link that is gone.
        for (QTimer *timer : {frm->statuscheck, frm->datecheck, frm->autochangeline})
            EXPECT_FALSE(timer->isActive()) << timer->objectName().toStdString();
    }
};

TEST_F(ExpiryGui, AnAccountExpiredWhileConnectedIsDisconnectedAtTheNextCheck)
{
    Tfrmmain &w = login();
    MessageBoxDriver boxes;
    ASSERT_TRUE(connectLine(kIssuedLine));
    ASSERT_TRUE(w.datecheck->isActive());
    ASSERT_TRUE(backend.setAccountState(u"demo"_s, u"expired"_s));
    // Waits for the periodic date check to fire by itself, up to the scaled check period plus
    // 15000 ms.
    ASSERT_TRUE(waitFor([&] { return !boxes.seen().empty(); }, ScaledMs(900000) + 15000));
    expectForcedDisconnect(boxes, ExpiryVerdict::Expired);
    // The server side must also drop the connection, not just the window.
    EXPECT_TRUE(waitFor(
        [&] { return backend.liveLineConnections(QString::fromLatin1(kIssuedServer)) == 0; }));
}

struct AccountCase {
    const char16_t *state;
    ExpiryVerdict verdict;
    int languageIndex;
};

// Each case gives the account state set on the back end, the verdict expected and the login
// language index.
class ExpiryAccounts : public ExpiryGui, public ::testing::WithParamInterface<AccountCase> {};

TEST_P(ExpiryAccounts, EndTheLinkWithTheReason)
{
    const AccountCase &c = GetParam();
    Tfrmmain &w = login(c.languageIndex);
    // Automatic line change is switched on so the test can show that its timer is stopped as well.
    Session().AutoChangeIpSetting = u"2"_s;
    Session().AutoChangeIpInterval = u"600"_s;
    ASSERT_TRUE(connectLine(kIssuedLine));
    ASSERT_TRUE(w.autochangeline->isActive());
    ASSERT_TRUE(backend.setAccountState(u"demo"_s, QString::fromUtf16(c.state)));
    MessageBoxDriver boxes;
    // Runs the check directly instead of waiting for the timer.
    w.CheckAccountExpiry();
    expectForcedDisconnect(boxes, c.verdict);
}

// The rows with language index 0 and 2 show that the disconnect texts follow the login language.
INSTANTIATE_TEST_SUITE_P(
    States, ExpiryAccounts,
    ::testing::Values(AccountCase{u"expired", ExpiryVerdict::Expired, 1},
                      AccountCase{u"used-up", ExpiryVerdict::UsedUp, 1},
                      AccountCase{u"error", ExpiryVerdict::AccountError, 1},
                      AccountCase{u"expired", ExpiryVerdict::Expired, 0},
                      AccountCase{u"error", ExpiryVerdict::AccountError, 2}));

// Replies that neither end the link nor show a balloon.
class QuietExpiry : public ExpiryGui, public ::testing::WithParamInterface<QString> {};

TEST_P(QuietExpiry, LeavesTheLinkAlone)
{
    Tfrmmain &w = login();
    ASSERT_TRUE(connectLine(kIssuedLine));
    // "both" puts the same reply text on the check host and the fallback host.
    ASSERT_TRUE(backend.setFault(u"both"_s, kEnglishPage, u"body"_s, 0, GetParam()));
    const auto balloonBefore = w.RzTrayIcon1->lastBalloon();
    MessageBoxDriver boxes;
    w.CheckAccountExpiry();
    // A short wait lets any queued box or balloon appear before the checks below.
    QTest::qWait(50);
    EXPECT_TRUE(boxes.seen().empty());
    EXPECT_TRUE(Session().LinkUp);
    EXPECT_TRUE(w.datecheck->isActive());
    EXPECT_EQ(Session().ExpiryBalloonCount, 0);
    // The connect notice may already have left a balloon, so only whether a balloon exists and its
    // title are compared with what was there before.
    ASSERT_EQ(w.RzTrayIcon1->lastBalloon().has_value(), balloonBefore.has_value());
    if (balloonBefore) {
        EXPECT_EQ(w.RzTrayIcon1->lastBalloon()->title, balloonBefore->title);
    }
}

// Replies that differ from a real token by case, trailing space or line break, plus malformed or
// absent day counts, long text and control characters. Some well-formed day counts also stay
// quiet.
INSTANTIATE_TEST_SUITE_P(Replies, QuietExpiry,
                         ::testing::Values(u"remaind day:4"_s, u"remaind day:three"_s,
                                           u"remaind day:"_s, u"Expire"_s, u"expire\r\n"_s,
                                           u"useup "_s, QString(700, u'数'),
                                           u"\u0001\u0002:\u00ff\ufffd"_s, u"remaind day:25"_s));

TEST_F(ExpiryGui, TheRemainingDaysBalloonShowsTwicePerConnection)
{
    Tfrmmain &w = login();
    // The fault is set before connecting, so the very first check gets this reply.
    ASSERT_TRUE(backend.setFault(u"both"_s, kEnglishPage, u"body"_s, 0, u"remaind day:2"_s));
    ASSERT_TRUE(connectLine(kIssuedLine));

    w.CheckAccountExpiry();
    ASSERT_TRUE(w.RzTrayIcon1->lastBalloon().has_value());
    EXPECT_EQ(w.RzTrayIcon1->lastBalloon()->title, u"Expired prompt"_s);
    EXPECT_EQ(w.RzTrayIcon1->lastBalloon()->text,
              u"Your Account remaind day:2day,please top up in time"_s);
    // The balloon stays up for 10000 ms.
    EXPECT_EQ(w.RzTrayIcon1->lastBalloon()->timeoutMs, 10000);
    EXPECT_EQ(Session().ExpiryBalloonCount, 1);
    QTest::qWait(20);
    w.CheckAccountExpiry();
    EXPECT_EQ(Session().ExpiryBalloonCount, 2);
    const QDateTime second = w.RzTrayIcon1->lastBalloon()->shownAt;
    QTest::qWait(20);
    w.CheckAccountExpiry();
    // On the third check the count stays at 2 and the second balloon's time is unchanged, so no
    // third balloon was shown. The 20 ms waits make sure a new balloon would have had a different
    // time.
    EXPECT_EQ(Session().ExpiryBalloonCount, 2);
    EXPECT_EQ(w.RzTrayIcon1->lastBalloon()->shownAt, second);
    EXPECT_TRUE(Session().LinkUp);

    // A new connection starts counting again.
    press(w.btn_disconn);
    ASSERT_TRUE(waitFor([&] { return w.btn_conn->isEnabled(); }));
    ASSERT_TRUE(connectLine(kIssuedLine));
    // Connecting again sets the count back to 0.
    EXPECT_EQ(Session().ExpiryBalloonCount, 0);
    w.CheckAccountExpiry();
    EXPECT_EQ(Session().ExpiryBalloonCount, 1);
}

TEST_F(ExpiryGui, TheFallbackHostAnswersWhenTheFirstIsDownAndStaysInUse)
{
    Tfrmmain &w = login();
    // After login the session uses the check host, with the fallback host as its alternate.
    ASSERT_EQ(Session().ServiceHost, backend.checkHost());
    ASSERT_EQ(Session().AltServiceHost, backend.fallbackHost());
    ASSERT_TRUE(connectLine(kIssuedLine));
    ASSERT_TRUE(backend.setFault(u"check"_s, kEnglishPage, u"down"_s));
    ASSERT_TRUE(backend.setFault(u"fallback"_s, kEnglishPage, u"body"_s, 0, u"remaind day:1"_s));
    w.CheckAccountExpiry();
    ASSERT_TRUE(w.RzTrayIcon1->lastBalloon().has_value());
    EXPECT_EQ(w.RzTrayIcon1->lastBalloon()->title, u"Expired prompt"_s);
    // Once the fallback host has answered, it becomes the session's service host.
    EXPECT_EQ(Session().ServiceHost, backend.fallbackHost());

    // Later exchanges go to the fallback host: the check host would refuse this report.
    ASSERT_TRUE(backend.setFault(u"check"_s, u"/sysadmin/useradmin/statuscheckqx25.php"_s,
                                 u"body"_s, 0, QString::fromLatin1(build::kOverlimitToken)));
    // The box driver starts before the status report, so the expiry box that comes later is the
    // single one expected.
    MessageBoxDriver boxes;
    w.StatusReport();
    EXPECT_TRUE(Session().LinkUp);
    // The link is still up and the back end recorded one report, which shows the report went to
    // the fallback host.
    EXPECT_EQ(reports().size(), 1);

    // The account expires; the answer comes from the fallback host.
    ASSERT_TRUE(backend.setFault(u"fallback"_s, kEnglishPage, u"none"_s));
    ASSERT_TRUE(backend.setAccountState(u"demo"_s, u"expired"_s));
    w.CheckAccountExpiry();
    expectForcedDisconnect(boxes, ExpiryVerdict::Expired);
}

TEST_F(ExpiryGui, BothHostsDownIsSilent)
{
    Tfrmmain &w = login();
    ASSERT_TRUE(connectLine(kIssuedLine));
    ASSERT_TRUE(backend.setAccountState(u"demo"_s, u"expired"_s));
    // With both hosts down, no box is shown, the link stays up, and the service host does not
    // switch.
    ASSERT_TRUE(backend.setFault(u"both"_s, kEnglishPage, u"down"_s));
    MessageBoxDriver boxes;
    w.CheckAccountExpiry();
    QTest::qWait(50);
    EXPECT_TRUE(boxes.seen().empty());
    EXPECT_TRUE(Session().LinkUp);
    EXPECT_EQ(Session().ServiceHost, backend.checkHost());
}

} // namespace
} // namespace voltari::test
