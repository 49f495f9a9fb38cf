// Line changes and the redial watch from the main window, against the reference back end's
// line servers, each test in a network namespace of its own.
#include "dial/dialentry.h"
#include "dial/dialguitest.h"
#include "dial/fakebrowserstate.h"
#include "lines/linetreemodel.h"
#include "shell/delay.h"
#include "shell/language.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"
#include "support/messageboxdriver.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace voltari::test {
namespace {

// The line server whose last login user and live connections the tests check.
constexpr const char *kOwnServer = "127.0.1.1";

class LineChange : public DialGuiTest {
protected:
    // Logs in and brings the first line of the tree up.
    Tfrmmain &connectFirstLine()
    {
        // Logs in, picks row 0 by name, presses connect and waits for the link, showing the status
        // text if it never comes up.
        Tfrmmain &w = login();
        chooseLine(w.vt1Model->row(0).name);
        press(w.btn_conn);
        EXPECT_TRUE(waitFor([] { return Session().LinkUp; }))
            << w.statuslabel->text().toStdString();
        return w;
    }
    QString rowName(int row) const { return frm->vt1Model->row(row).name; }
    // The back end's count of line logins; tests compare it before and after to show that no dial
    // reached a server.
    int logins() const { return int(backend.lineReport()->logins.size()); }
};

TEST_F(LineChange, TheAutomaticChangeFromTheLastRowDialsTheFirst)
{
    Tfrmmain &w = login();
    // "2" turns the automatic change on; the timer slot is then called directly instead of waiting
    // for the interval.
    Session().AutoChangeIpSetting = QStringLiteral("2");
    Session().AutoChangeIpInterval = QStringLiteral("30");
    // Both the tree focus and the session's current node are on the last row, so the next row must
    // wrap to row 0.
    const int last = w.vt1Model->rowCount() - 1;
    ASSERT_GT(last, 0);
    w.vt1->setCurrentIndex(w.vt1Model->index(last, 0));
    Session().CurrentLineNode = QPersistentModelIndex(w.vt1Model->index(last, 0));

    w.autochangelineTimer();
    ASSERT_TRUE(waitFor([] { return Session().LinkUp; })) << w.statuslabel->text().toStdString();
    EXPECT_EQ(w.IPAddrTxt->currentText(), rowName(0));
    EXPECT_EQ(w.vt1->currentIndex().row(), 0);
    EXPECT_EQ(Session().CurrentLineNode.row(), 0);
    // The wrapped dial reached the own server with the demo account.
    EXPECT_EQ(lastLineUser(QString::fromLatin1(kOwnServer)), QStringLiteral("demo"));
    // The line change's own dial does not arm the change again.
    EXPECT_FALSE(w.autochangeline->isActive());
}

TEST_F(LineChange, ANameMissingFromTheLineBoxStopsAtTheEmptyLineCheck)
{
    Tfrmmain &w = connectFirstLine();
    Session().AutoChangeIpSetting = QStringLiteral("2");
    const int before = logins();
    // Removing row 1's name from the combo box leaves the next row with no entry to select, so the
    // box ends at -1.
    w.IPAddrTxt->removeItem(w.IPAddrTxt->findText(rowName(1)));

    w.autochangelineTimer();
    // The tree moves to row 1 but the empty-line check stops the dial: the old link is already
    // down, connect is usable again, the status watch is stopped and no login happened.
    EXPECT_EQ(w.vt1->currentIndex().row(), 1);
    EXPECT_EQ(w.IPAddrTxt->currentIndex(), -1);
    EXPECT_FALSE(Session().LinkUp);
    EXPECT_TRUE(w.btn_conn->isEnabled());
    EXPECT_FALSE(w.dialupstatus->isActive());
    EXPECT_EQ(logins(), before);
}

TEST_F(LineChange, TheAutomaticChangeIsOffWithoutItsSetting)
{
    Tfrmmain &w = connectFirstLine();
    // Any setting other than "2" makes the tick do nothing: the link and the line stay as they
    // were.
    Session().AutoChangeIpSetting = QStringLiteral("1");
    w.autochangelineTimer();
    EXPECT_TRUE(Session().LinkUp);
    EXPECT_EQ(w.IPAddrTxt->currentText(), rowName(0));
}

TEST_F(LineChange, AManualChangeWithNoFocusedRowDialsTheFirst)
{
    Tfrmmain &w = login();
    Session().HotkeySetting = QStringLiteral("2");
    // Without a focused row or a combo selection the manual change starts from nothing and dials
    // row 0.
    w.vt1->setCurrentIndex(QModelIndex());
    w.IPAddrTxt->setCurrentIndex(-1);

    w.onechangeline->trigger();
    ASSERT_TRUE(waitFor([] { return Session().LinkUp; })) << w.statuslabel->text().toStdString();
    EXPECT_EQ(w.IPAddrTxt->currentText(), rowName(0));
    EXPECT_EQ(w.vt1->currentIndex().row(), 0);
    // A manual change that ran arms the guard timer.
    EXPECT_TRUE(w.onechangetime->isActive());
}

TEST_F(LineChange, AManualChangeGoesFromTheFocusedRowToTheNext)
{
    Tfrmmain &w = connectFirstLine();
    Session().HotkeySetting = QStringLiteral("2");
    w.onechangeline->trigger();
    ASSERT_TRUE(waitFor([] { return Session().LinkUp; }));
    EXPECT_EQ(w.IPAddrTxt->currentText(), rowName(1));
    EXPECT_EQ(w.statusPanel[0]->text(), QStringLiteral("Connected"));
    EXPECT_TRUE(w.onechangetime->isActive());
    // The own server's live line connections drop to zero once the change has left the first line.
    EXPECT_TRUE(
        waitFor([&] { return backend.liveLineConnections(QString::fromLatin1(kOwnServer)) == 0; }));
}

TEST_F(LineChange, PressesWithinTheGuardShowTheBoxAndChangeNothing)
{
    Tfrmmain &w = connectFirstLine();
    Session().HotkeySetting = QStringLiteral("2");
    w.onechangeline->trigger();
    ASSERT_TRUE(waitFor([] { return Session().LinkUp; }));
    ASSERT_EQ(w.IPAddrTxt->currentText(), rowName(1));
    // Logins are counted before the refused presses so the test can show that none of them
    // dialled.
    const int dials = logins();

    // The driver records each box; the press inside the guard shows one warning and leaves the
    // line and link as they were.
    MessageBoxDriver boxes;
    w.onechangeline->trigger();
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].text,
              QStringLiteral("You replace the IP too much, do not tired, please wait a moment"));
    EXPECT_EQ(boxes.seen()[0].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes.seen()[0].title, AppTitle());
    EXPECT_EQ(w.IPAddrTxt->currentText(), rowName(1));
    EXPECT_TRUE(Session().LinkUp);

    // During the guard's own wait the guard still refuses; after it a change runs again.
    QTimer::singleShot(ScaledMs(3000), &w, [&w] { w.onechangeline->trigger(); });
    // The guard's tick runs its own wait inside; the press queued at 3000 ms lands during it and
    // is refused with a second box, and the guard then stops.
    w.onechangetimeTimer();
    EXPECT_EQ(boxes.seen().size(), 2u);
    EXPECT_FALSE(w.onechangetime->isActive());
    EXPECT_EQ(logins(), dials);

    // With the guard over, the next press moves on from row 1 to row 2 without a box.
    w.onechangeline->trigger();
    ASSERT_TRUE(waitFor([] { return Session().LinkUp; }));
    EXPECT_EQ(w.IPAddrTxt->currentText(), rowName(2));
    EXPECT_EQ(boxes.seen().size(), 2u);
}

TEST_F(LineChange, APressWithTheHotkeyOffOnlyStartsTheGuard)
{
    Tfrmmain &w = connectFirstLine();
    // With "1" the press only arms the guard; the line, the link and the status text stay
    // unchanged.
    Session().HotkeySetting = QStringLiteral("1");
    const QString status = w.statuslabel->text();
    w.onechangeline->trigger();
    EXPECT_TRUE(w.onechangetime->isActive());
    EXPECT_TRUE(Session().LinkUp);
    EXPECT_EQ(w.IPAddrTxt->currentText(), rowName(0));
    EXPECT_EQ(w.statuslabel->text(), status);
}

// manual picks the hotkey path over the timer; fails makes the fake browser cleaner report
// failure.
struct CleanerCase {
    bool manual;
    bool fails;
};

class LineChangeCleaner : public LineChange, public ::testing::WithParamInterface<CleanerCase> {};

// The automatic change clears after the disconnect, the manual one while the link is up; a
// failed cleaner ends either change there.
TEST_P(LineChangeCleaner, RunsInItsPlaceAndAFailureEndsTheChange)
{
    const CleanerCase &c = GetParam();
    Tfrmmain &w = connectFirstLine();
    auto cleaner = std::make_shared<FakeBrowserState>(c.fails);
    // The fake cleaner replaces the platform's browser, so its calls and the link state at the
    // first call are recorded.
    platform().browser = cleaner;
    SessionState &s = Session();
    // Both changes and both cache clearings are on, so only c.manual decides which path runs.
    s.AutoChangeIpSetting = QStringLiteral("2");
    s.ClearCacheOnAutoChange = QStringLiteral("2");
    s.HotkeySetting = QStringLiteral("2");
    s.ClearCacheOnHotkey = QStringLiteral("2");
    const int dials = logins();

    if (c.manual)
        w.onechangeline->trigger();
    else
        w.autochangelineTimer();

    // A failing endSession ends the cleaning before purgeCache is called.
    const QStringList expected =
        c.fails ? QStringList{QStringLiteral("endSession")}
                : QStringList{QStringLiteral("endSession"), QStringLiteral("purgeCache")};
    EXPECT_EQ(cleaner->calls, expected);
    ASSERT_FALSE(cleaner->linkUpAtCall.isEmpty());
    // The first call shows where cleaning sits: with the link up for the manual change, after the
    // disconnect for the automatic one.
    EXPECT_EQ(cleaner->linkUpAtCall[0], c.manual);
    if (c.fails) {
        EXPECT_EQ(w.statuslabel->text(), QStringLiteral("cleaning IE cache and cookies"));
        EXPECT_EQ(logins(), dials);
        EXPECT_FALSE(w.dialupstatus->isActive());
        EXPECT_FALSE(w.onechangetime->isActive());
        // The manual change stops before its disconnect, the automatic one after it.
        EXPECT_EQ(Session().LinkUp, c.manual);
        EXPECT_EQ(w.IPAddrTxt->currentText(), rowName(0));
    } else {
        ASSERT_TRUE(waitFor([] { return Session().LinkUp; }));
        EXPECT_EQ(w.IPAddrTxt->currentText(), rowName(1));
        // Only the manual change arms the guard.
        EXPECT_EQ(w.onechangetime->isActive(), c.manual);
    }
}

// All four combinations of manual or automatic with a failing or working cleaner.
INSTANTIATE_TEST_SUITE_P(Orders, LineChangeCleaner,
                         ::testing::Values(CleanerCase{false, true}, CleanerCase{true, true},
                                           CleanerCase{false, false}, CleanerCase{true, false}));

class Redial : public DialGuiTest {};

TEST_F(Redial, ARedialTimeOfZeroLeavesTheWatchWithoutTicks)
{
    Tfrmmain &w = login();
    Session().RedialSetting = QStringLiteral("2");
    // An interval of 0 leaves the redial watch with a zero interval and stopped after the one
    // redial.
    Session().RedialInterval = QStringLiteral("0");
    ASSERT_TRUE(
        backend.setLineFault(QString::fromLatin1(kOwnServer), QStringLiteral("drop"), 0, 300));
    chooseLine(QStringLiteral("Own-1"));
    press(w.btn_conn);
    ASSERT_TRUE(waitFor([] { return Session().LinkUp; }));
    // Up to 10000 ms for the one redial that the server's drop causes.
    ASSERT_TRUE(waitFor([&] { return w.RedialCount == 1; }, 10000));
    ASSERT_TRUE(waitFor([] { return Session().LinkUp; }));
    EXPECT_EQ(w.autodialstatus->interval(), 0);
    EXPECT_FALSE(w.autodialstatus->isActive());
    // The link drops again and nobody notices: no second redial.
    QTest::qWait(ScaledMs(25000));
    EXPECT_EQ(w.RedialCount, 1);
}

// A redial that fails leaves the watch running with nothing to watch, until the limit:
// the redial that reaches it stops the watch.
class RedialLimit : public DialGuiTest, public ::testing::WithParamInterface<int> {};

TEST_P(RedialLimit, TheRedialThatReachesTheLimitStopsTheWatch)
{
    // The count before the drop; the redial adds one. With kRedialLimit - 1 the count reaches the
    // limit and the watch stops; with 0 or kRedialLimit - 2 it stays below and keeps running.
    const int countBefore = GetParam();
    Tfrmmain &w = login();
    Session().RedialSetting = QStringLiteral("2");
    Session().RedialInterval = QStringLiteral("20");
    w.RedialCount = countBefore;
    const QString server = QString::fromLatin1(kOwnServer);
    ASSERT_TRUE(backend.setLineFault(server, QStringLiteral("drop"), 0, 300));
    chooseLine(QStringLiteral("Own-1"));
    press(w.btn_conn);
    ASSERT_TRUE(waitFor([] { return Session().LinkUp; }));
    // The link up drops as set up; the redial is refused.
    ASSERT_TRUE(backend.setLineFault(server, QStringLiteral("refuse")));
    ASSERT_TRUE(waitFor([&] { return w.RedialCount == countBefore + 1; }, 10000));
    ASSERT_TRUE(
        waitFor([&] { return w.statuslabel->text().startsWith(QStringLiteral("Error:691")); }));
    EXPECT_FALSE(Session().LinkUp);
    // Active exactly while count + 1 is below the limit: count kRedialLimit - 1 gives
    // kRedialLimit, which is not below it.
    EXPECT_EQ(w.autodialstatus->isActive(), countBefore + 1 < kRedialLimit);
}

INSTANTIATE_TEST_SUITE_P(Counts, RedialLimit,
                         ::testing::Values(0, kRedialLimit - 2, kRedialLimit - 1));

} // namespace
} // namespace voltari::test
