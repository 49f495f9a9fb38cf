// The speed test window beside the real main window, offscreen.
#include "backend/obscure.h"
#include "lines/Unit1.h"
#include "lines/fakeicmpecho.h"
#include "lines/probing.h"
#include "lines/speedtest.h"
#include "platform/linux/icmpechosocket.h"
#include "shell/language.h"
#include "shell/mainwindowtest.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

class SpeedTestWindow : public test::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The server of "HK1,BGP" is the loopback address stored through LayeredEncodeB, and its
        // result lines are labelled "HK1". "nowhere" points at a .invalid name, which is reserved
        // and does not resolve.
        loadCatalogue(u"[Test]\r\nHK1,BGP="_s + backend::LayeredEncodeB(u"127.0.0.1"_s) +
                      u",90%,1,1\r\nnowhere="_s + backend::LayeredEncodeB(u"line.invalid"_s) +
                      u",50%,0,1\r\n"_s);
    }

    static QStringList lines(const TForm1 &form)
    {
        QStringList out;
        for (int i = 0; i < form.ListBox1->count(); ++i)
            out.append(form.ListBox1->item(i)->text());
        return out;
    }

    // Chooses the line in the line box, clicks the cesu button, and returns the speed test form
    // that TForm1::of gives for this window.
    TForm1 *runOn(Tfrmmain &w, int lineIndex)
    {
        w.IPAddrTxt->setCurrentIndex(lineIndex);
        QTest::mouseClick(w.cesu, Qt::LeftButton);
        return TForm1::of(&w);
    }
};

TEST_F(SpeedTestWindow, SevenLinesForALoopbackLine)
{
    // Sends one real echo with the speed test's parameters first, and skips when no ICMP socket
    // can be opened.
    if (makeLinuxIcmpEcho()->echo({u"127.0.0.1"_s, 32, 64, 1000}).status == EchoStatus::NoSocket)
        GTEST_SKIP() << "this process may not send ICMP";
    platform().icmp = makeLinuxIcmpEcho();
    Tfrmmain &w = openMain();
    TForm1 *form = runOn(w, 0);
    EXPECT_TRUE(form->isVisible());
    // The offscreen platform reports a 2 pixel frame that it does not apply when moving.
    const QPoint offset = form->pos() - w.pos();
    // The speed test window sits 300 pixels right of and 20 pixels below the main window.
    EXPECT_NEAR(offset.x(), 300, 2);
    EXPECT_NEAR(offset.y(), 20, 2);
    // After the run the start button is enabled.
    EXPECT_TRUE(w.cesu->isEnabled());
    const QStringList got = lines(*form);
    ASSERT_EQ(got.size(), 7);
    for (const QString &l : got)
        EXPECT_TRUE(l.startsWith(u"HK1:  time"_s) && l.endsWith(u" ms"_s)) << l.toStdString();

    // Retry clears the list first.
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_EQ(lines(*form).size(), 7);
}

TEST_F(SpeedTestWindow, ZeroMillisecondsAndTimeOuts)
{
    int call = 0;
    auto echo = std::make_shared<test::FakeIcmpEcho>([&call](const EchoRequest &request) {
        EXPECT_EQ(request.host, u"127.0.0.1"_s);
        EXPECT_EQ(request.timeoutMs, 1000);
        // The answers cover the edge cases: 400 microseconds and 0 both show as under 1 ms, and a
        // 1.2-second reply shows as a time-out.
        const EchoResult answers[] = {
            {EchoStatus::Reply, 400},     {EchoStatus::Reply, 35'000},
            {EchoStatus::TimedOut, 0},    {EchoStatus::Reply, 1'200'000},
            {EchoStatus::Unreachable, 0}, {EchoStatus::Reply, 999'000},
            {EchoStatus::Reply, 0},
        };
        // call counts every echo, so the modulo repeats the table if more than seven echoes are
        // sent.
        return answers[call++ % 7];
    });
    platform().icmp = echo;
    Tfrmmain &w = openMain();
    EXPECT_EQ(lines(*runOn(w, 0)), (QStringList{
                                       u"HK1:  time<1 ms"_s,
                                       u"HK1:  time=35 ms"_s,
                                       u"Request timed out."_s,
                                       u"Request timed out."_s,
                                       u"Request timed out."_s,
                                       u"HK1:  time=999 ms"_s,
                                       u"HK1:  time<1 ms"_s,
                                   }));
}

TEST_F(SpeedTestWindow, AnUnresolvableNameEndsTheTestAtOnce)
{
    platform().icmp = makeLinuxIcmpEcho();
    Tfrmmain &w = openMain();
    TForm1 *form = runOn(w, 1);
    EXPECT_TRUE(form->isVisible());
    // Failing name resolution ends the test before any line is written.
    EXPECT_TRUE(lines(*form).isEmpty());
    EXPECT_TRUE(w.cesu->isEnabled());
}

TEST_F(SpeedTestWindow, ASendErrorEndsTheTest)
{
    int call = 0;
    auto echo = std::make_shared<test::FakeIcmpEcho>([&call](const EchoRequest &) {
        // Only the second echo fails. The first reply gives one line, the failure stops the run,
        // and no third echo is sent.
        return call++ == 1 ? EchoResult{EchoStatus::SendFailed, 0}
                           : EchoResult{EchoStatus::Reply, 12'000};
    });
    platform().icmp = echo;
    Tfrmmain &w = openMain();
    EXPECT_EQ(lines(*runOn(w, 0)), QStringList{u"HK1:  time=12 ms"_s});
    EXPECT_EQ(echo->calls(), 2);
    EXPECT_TRUE(w.cesu->isEnabled());
}

TEST_F(SpeedTestWindow, WithoutIcmpPermissionItShowsTheBatchProbesNotice)
{
    for (int language : {LanguageSimplified, LanguageEnglish, LanguageTraditional}) {
        SCOPED_TRACE(language);
        Session().LanguageCode = language;
        auto echo = std::make_shared<test::FakeIcmpEcho>([](const EchoRequest &) {
            return EchoResult{EchoStatus::NoSocket, 0};
        });
        platform().icmp = echo;
        Tfrmmain &w = openMain();
        TForm1 *form = runOn(w, 0);
        // A missing ICMP socket puts the notice in the list, the status label and sb001, after a
        // single echo.
        EXPECT_EQ(lines(*form), QStringList{NoIcmpMessage(language)});
        EXPECT_EQ(w.statuslabel->text(), NoIcmpMessage(language));
        EXPECT_EQ(w.sb001->text(), NoIcmpMessage(language));
        EXPECT_EQ(echo->calls(), 1);
        EXPECT_TRUE(w.cesu->isEnabled());
        // Destroys the window so that the next language's openMain builds a fresh one.
        frm.reset();
    }
}

TEST_F(SpeedTestWindow, RowMenuOpensItAndCaptionsFollowTheLanguage)
{
    auto echo = std::make_shared<test::FakeIcmpEcho>([](const EchoRequest &) {
        return EchoResult{EchoStatus::Reply, 12'000};
    });
    platform().icmp = echo;
    // Screenshots for each language go to a gallery folder under the working directory.
    const QString gallery = QDir::currentPath() + u"/gallery"_s;
    QDir().mkpath(gallery);
    for (int language : {LanguageSimplified, LanguageEnglish, LanguageTraditional}) {
        Session().LanguageCode = language;
        Tfrmmain &w = openMain();
        w.IPAddrTxt->setCurrentIndex(0);
        // N17 opens the speed test for the chosen line and runs it, giving the same seven lines as
        // the cesu button.
        w.N17->trigger();
        TForm1 *form = TForm1::of(&w);
        EXPECT_EQ(form->windowTitle(), SpeedTestTitle(language));
        EXPECT_EQ(form->Button1->text(), SpeedTestRetryCaption(language));
        EXPECT_EQ(lines(*form).size(), 7);
        EXPECT_EQ(lines(*form).first(), u"HK1:  time=12 ms"_s);
        // The file name carries the language code, so each language writes its own image.
        EXPECT_TRUE(form->grab().save(gallery + u"/speedtest_%1.png"_s.arg(language)));
        frm.reset();
    }
}

TEST_F(SpeedTestWindow, NoLineChosenOnlyMovesTheFocus)
{
    auto echo = std::make_shared<test::FakeIcmpEcho>([](const EchoRequest &) {
        return EchoResult{EchoStatus::Reply, 12'000};
    });
    platform().icmp = echo;
    Tfrmmain &w = openMain();
    // With an empty line box no line is chosen, so no echo is sent and the form stays hidden.
    w.IPAddrTxt->clear();
    QTest::mouseClick(w.cesu, Qt::LeftButton);
    EXPECT_EQ(echo->calls(), 0);
    EXPECT_FALSE(TForm1::of(&w)->isVisible());
}

} // namespace
} // namespace voltari
