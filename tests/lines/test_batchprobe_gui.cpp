// Batch probing in the real main window, offscreen: loopback lines, names under .invalid,
// and a fake echo where the test must decide when replies arrive.
#include "backend/obscure.h"
#include "lines/batchprober.h"
#include "lines/fakeicmpecho.h"
#include "lines/linetreemodel.h"
#include "lines/probing.h"
#include "platform/linux/icmpechosocket.h"
#include "shell/language.h"
#include "shell/mainwindowtest.h"
#include "textweb/codecs.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

// Builds one catalogue line: the name, the address passed through LayeredEncodeB, the rate and two
// fixed fields, ended with CRLF.
QString line(const QString &name, const QString &address, const QString &rate = u"90%"_s)
{
    return name + u'=' + backend::LayeredEncodeB(address) + u',' + rate + u",1,1\r\n"_s;
}

class BatchProbe : public test::MainWindowTest {
protected:
    // Replaces the platform's echo for later probes; a test may swap it between runs.
    void useEcho(std::shared_ptr<IcmpEcho> echo) { platform().icmp = std::move(echo); }

    // Lines lo1..loN on 127.0.0.1..N.
    void loadLoopbackLines(int count)
    {
        QString ini = u"[Test]\r\n"_s;
        for (int i = 1; i <= count; ++i)
            ini += line(u"lo%1"_s.arg(i), u"127.0.0.%1"_s.arg(i));
        loadCatalogue(ini);
    }

    // True once no row still shows kDelayNotMeasured, whether the row now holds a number or a
    // no-reply text.
    bool allRowsProbed() const
    {
        for (const ps &row : frm->vt1Model->rows())
            if (row.delay == kDelayNotMeasured)
                return false;
        return true;
    }

    // Column 0 gives the names; any other value gives the delays.
    QStringList column(int c) const
    {
        QStringList out;
        for (const ps &row : frm->vt1Model->rows())
            out.append(c == 0 ? row.name : row.delay);
        return out;
    }

    static bool isNumber(const QString &text)
    {
        bool ok = false;
        text.toInt(&ok);
        return ok;
    }
};

TEST_F(BatchProbe, LoopbackLinesGetDelaysAndUnresolvableNamesSortLast)
{
    loadCatalogue(u"[Test]\r\n"_s + line(u"nowhere"_s, u"line.invalid"_s) +
                  line(u"lo1"_s, u"127.0.0.1"_s) + line(u"lo2"_s, u"127.0.0.2"_s) +
                  line(u"lo3"_s, u"localhost"_s));
    const auto echo = makeLinuxIcmpEcho();
    // A trial echo to the loopback decides whether this process can send ICMP; without a socket
    // the test is skipped rather than failed.
    if (echo->echo({u"127.0.0.1"_s, 56, 64, 1000}).status == EchoStatus::NoSocket)
        GTEST_SKIP() << "this process may not send ICMP";
    useEcho(echo);

    // The window is opened, driven and reset once per language, so the captions and texts are
    // checked in each one.
    for (int language : {LanguageSimplified, LanguageEnglish, LanguageTraditional}) {
        SCOPED_TRACE(language);
        Session().LanguageCode = language;
        Tfrmmain &w = openMain();
        w.btn_speed->setText(ProbeStartCaption(language));
        QTest::mouseClick(w.btn_speed, Qt::LeftButton);
        EXPECT_TRUE(Session().BatchProbeActive.load());
        EXPECT_EQ(w.btn_speed->text(), ProbePauseCaption(language));
        EXPECT_TRUE(w.Timer1->isActive());
        ASSERT_TRUE(QTest::qWaitFor([&] { return allRowsProbed(); }, 5000));
        // Wait for a pass to end so its sort has run.
        QSignalSpy passes(BatchProber::find(&w), &BatchProber::passFinished);
        ASSERT_TRUE(passes.wait(2000));

        const QStringList delays = column(1);
        // The unresolvable name sorts after the three loopback rows, which all show numbers.
        EXPECT_EQ(column(0).last(), u"nowhere"_s);
        EXPECT_EQ(delays.last(), NoReplyText(language));
        for (int r = 0; r < 3; ++r)
            EXPECT_TRUE(isNumber(delays[r])) << delays[r].toStdString();
        const ps &lost = w.vt1Model->rows().back();
        // The unreachable row counted at least one loss; the first row counted none.
        EXPECT_GE(lost.losttimes, 1);
        EXPECT_EQ(w.vt1Model->rows().front().losttimes, 0);

        const QString gallery = QDir::currentPath() + u"/gallery"_s;
        QDir().mkpath(gallery);
        EXPECT_TRUE(w.grab().save(gallery + u"/probing_%1.png"_s.arg(language)));

        // A manual timer tick fills the counter label while probing runs.
        w.Timer1Timer();
        EXPECT_TRUE(w.lbl_info->text().contains(u'/'));
        EXPECT_NE(w.lbl_info->text(), ProbeStoppedCounterText());
        QTest::mouseClick(w.btn_speed, Qt::LeftButton);
        EXPECT_FALSE(Session().BatchProbeActive.load());
        EXPECT_EQ(w.btn_speed->text(), ProbeStartCaption(language));
        EXPECT_EQ(w.lbl_info->text(), u"PNA/PNA"_s);
        EXPECT_FALSE(w.Timer1->isActive());
        EXPECT_EQ(BatchProber::liveFeeders(), 0);
        // Destroys the window so the next language opens a fresh one.
        frm.reset();
    }
}

TEST_F(BatchProbe, PauseDiscardsQueuedTasksAndLateRepliesChangeNothing)
{
    loadLoopbackLines(6);
    // Replies held back until the test releases them: 500 ms, shown as 450.
    auto echo = std::make_shared<test::FakeIcmpEcho>([](const EchoRequest &) {
        return EchoResult{EchoStatus::Reply, 500'000};
    });
    // Closed before probing starts, so every echo worker blocks inside echo().
    echo->close();
    useEcho(echo);
    Tfrmmain &w = openMain();
    QTest::mouseClick(w.btn_speed, Qt::LeftButton);
    BatchProber *prober = BatchProber::find(&w);
    ASSERT_NE(prober, nullptr);
    // Forty workers wait in the echo, the feeder keeps queueing behind them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return prober->queuedTasks() >= 3; }, 6000));
    // All kProbeWorkersMax workers are now held, with further tasks queued behind them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return echo->waiting() == kProbeWorkersMax; }, 2000));
    EXPECT_EQ(prober->workerThreads(), kProbeWorkersMax);

    QTest::mouseClick(w.btn_speed, Qt::LeftButton);
    // Pausing empties the queue at once, before any held echo returns.
    EXPECT_EQ(prober->queuedTasks(), 0);
    const int calls = echo->calls();
    echo->open();
    // Once the gate opens, the held workers finish; an unchanged call count shows that no queued
    // task started.
    prober->tp1.waitForDone(5000);
    QCoreApplication::processEvents();
    EXPECT_EQ(echo->calls(), calls) << "a discarded task ran";
    // The held workers' 500 ms replies arrive after the pause and leave every delay at NA.
    for (const ps &row : w.vt1Model->rows())
        EXPECT_EQ(row.delay, u"NA"_s);
}

TEST_F(BatchProbe, RepliesForAnEarlierLoadOfTheAreaChangeNothing)
{
    loadCatalogue(u"[Test]\r\n"_s + line(u"a"_s, u"127.0.0.1"_s) + line(u"b"_s, u"127.0.0.2"_s));
    // The first run's replies (500 ms, shown as 450) arrive only after the area was loaded
    // anew and probing started again; the second run's (10 ms, shown as 9) are held until
    // the test has looked, so nothing can cover a stale reply up.
    auto early = std::make_shared<test::FakeIcmpEcho>([](const EchoRequest &) {
        return EchoResult{EchoStatus::Reply, 500'000};
    });
    auto later = std::make_shared<test::FakeIcmpEcho>([](const EchoRequest &) {
        return EchoResult{EchoStatus::Reply, 10'000};
    });
    early->close();
    later->close();
    useEcho(early);
    Tfrmmain &w = openMain();
    QTest::mouseClick(w.btn_speed, Qt::LeftButton);
    // Both rows are probing with the early echo when the run is paused.
    ASSERT_TRUE(QTest::qWaitFor([&] { return early->waiting() >= 2; }, 3000));
    // The order matters: pause, rebuild the rows, swap the echo, restart. The early replies then
    // belong to rows that no longer exist.
    QTest::mouseClick(w.btn_speed, Qt::LeftButton);
    w.AreaTxt2Change(); // the rows are built anew
    useEcho(later);
    QTest::mouseClick(w.btn_speed, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return later->waiting() >= 1; }, 3000));

    // Only now is the early echo released, which makes its 500 ms replies the stale ones.
    early->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return early->waiting() == 0; }, 3000));
    QTest::qWait(300); // the stale results are posted right away; let them be applied
    // No row may take a stale value, and since the later echo is still closed, no fresh value can
    // hide one.
    for (const ps &row : w.vt1Model->rows())
        EXPECT_EQ(row.delay, QString::fromUtf16(kDelayNotMeasured)) << row.name.toStdString();

    // 10'000 is shown as 9, ninety percent of 10 ms.
    later->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return allRowsProbed(); }, 5000));
    for (const ps &row : w.vt1Model->rows())
        EXPECT_EQ(row.delay, u"9"_s) << row.name.toStdString();
    QTest::mouseClick(w.btn_speed, Qt::LeftButton);
}

TEST_F(BatchProbe, QuickClicksLeaveAtMostOneFeeder)
{
    loadCatalogue(u"[Test]\r\n"_s + line(u"a"_s, u"127.0.0.1"_s));
    useEcho(std::make_shared<test::FakeIcmpEcho>([](const EchoRequest &) {
        return EchoResult{EchoStatus::Reply, 1'000};
    }));
    Tfrmmain &w = openMain();
    // A start followed at once by a pause leaves no feeder.
    QTest::mouseClick(w.btn_speed, Qt::LeftButton);
    QTest::mouseClick(w.btn_speed, Qt::LeftButton);
    EXPECT_EQ(BatchProber::liveFeeders(), 0);
    QTest::mouseClick(w.btn_speed, Qt::LeftButton);
    EXPECT_EQ(BatchProber::liveFeeders(), 1);
    // A start request while the feeder runs makes no second one.
    BatchProber::find(&w)->start();
    EXPECT_EQ(BatchProber::liveFeeders(), 1);
    QTest::mouseClick(w.btn_speed, Qt::LeftButton);
    EXPECT_EQ(BatchProber::liveFeeders(), 0);
}

TEST_F(BatchProbe, EmptyLineBoxOnlyMovesTheFocus)
{
    loadCatalogue(u"[Test]\r\n"_s + line(u"a"_s, u"127.0.0.1"_s));
    Tfrmmain &w = openMain();
    w.IPAddrTxt->clear();
    const QString caption = w.btn_speed->text();
    // With the line box empty, the click changes nothing the test can see: no probing, no caption
    // change, no feeder.
    w.btn_speedClick();
    EXPECT_FALSE(Session().BatchProbeActive.load());
    EXPECT_EQ(w.btn_speed->text(), caption);
    EXPECT_EQ(BatchProber::liveFeeders(), 0);
}

TEST_F(BatchProbe, WithoutAnIcmpSocketTheStatusBarSaysSoOnce)
{
    loadCatalogue(u"[Test]\r\n"_s + line(u"a"_s, u"127.0.0.1"_s) + line(u"b"_s, u"127.0.0.2"_s));
    Session().LanguageCode = LanguageEnglish;
    auto echo = std::make_shared<test::FakeIcmpEcho>([](const EchoRequest &) {
        return EchoResult{EchoStatus::NoSocket, 0};
    });
    useEcho(echo);
    Tfrmmain &w = openMain();
    QTest::mouseClick(w.btn_speed, Qt::LeftButton);
    // Waiting for at least four failed calls lets the failures pile up; the status text must still
    // equal the message exactly, not repeat it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return echo->calls() >= 4; }, 3000));
    QTest::qWait(100);
    EXPECT_EQ(w.sb001->text(), NoIcmpMessage(LanguageEnglish));
    EXPECT_EQ(w.statuslabel->text(), NoIcmpMessage(LanguageEnglish));  // the visible line
    // Lines probed without a socket show NA.
    EXPECT_EQ(column(1), (QStringList{u"NA"_s, u"NA"_s}));
    QTest::mouseClick(w.btn_speed, Qt::LeftButton);
    // The next start clears the status bar.
    QTest::mouseClick(w.btn_speed, Qt::LeftButton);
    EXPECT_TRUE(w.sb001->text().isEmpty());
    QTest::mouseClick(w.btn_speed, Qt::LeftButton);
}

TEST_F(BatchProbe, ClosingTheWindowStopsProbing)
{
    loadCatalogue(u"[Test]\r\n"_s + line(u"a"_s, u"127.0.0.1"_s));
    useEcho(std::make_shared<test::FakeIcmpEcho>([](const EchoRequest &) {
        return EchoResult{EchoStatus::Reply, 1'000};
    }));
    Tfrmmain &w = openMain();
    QTest::mouseClick(w.btn_speed, Qt::LeftButton);
    ASSERT_EQ(BatchProber::liveFeeders(), 1);
    // FormClose alone stops the session, the feeder, the queue and the timer.
    w.FormClose();
    EXPECT_FALSE(Session().BatchProbeActive.load());
    EXPECT_EQ(BatchProber::liveFeeders(), 0);
    EXPECT_EQ(BatchProber::find(&w)->queuedTasks(), 0);
    EXPECT_FALSE(w.Timer1->isActive());
}

TEST_F(BatchProbe, ClosingTheWindowEndsTheEchoesInFlight)
{
    loadLoopbackLines(6);
    // Echoes that would wait until released, as a silent line holds a worker for 4 s.
    auto echo = std::make_shared<test::FakeIcmpEcho>([](const EchoRequest &) {
        return EchoResult{EchoStatus::TimedOut, 0};
    });
    echo->close();
    // The held echoes now end when their request's stop is requested, so closing the window can
    // end them.
    echo->heedStop();
    useEcho(echo);
    Tfrmmain &w = openMain();
    QTest::mouseClick(w.btn_speed, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return echo->waiting() >= 3; }, 3000));

    w.FormClose();
    const bool released = QTest::qWaitFor([&] { return echo->waiting() == 0; }, 3000);
    const int stopped = echo->stopped();
    // Opened before the checks so that a failing test does not leave workers blocked.
    echo->open(); // lets the window go even when the close did not end them
    EXPECT_TRUE(released);
    // At least the three workers seen waiting ended through their stop tokens.
    EXPECT_GE(stopped, 3);
    QCoreApplication::processEvents();
    // The cancelled echoes leave every row unmeasured.
    for (const ps &row : w.vt1Model->rows())
        EXPECT_EQ(row.delay, QString::fromUtf16(kDelayNotMeasured));
    frm.reset();
}

TEST_F(BatchProbe, ShownDelayIsNinetyPercentOfTheRoundTrip)
{
    loadCatalogue(u"[Test]\r\n"_s + line(u"a"_s, u"127.0.0.1"_s));
    useEcho(std::make_shared<test::FakeIcmpEcho>([](const EchoRequest &) {
        // 20'000 gives 18, ninety percent of 20 ms.
        return EchoResult{EchoStatus::Reply, 20'000};
    }));
    Tfrmmain &w = openMain();
    QTest::mouseClick(w.btn_speed, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return allRowsProbed(); }, 3000));
    EXPECT_EQ(column(1), QStringList{u"18"_s});
    QTest::mouseClick(w.btn_speed, Qt::LeftButton);
}

} // namespace
} // namespace voltari
