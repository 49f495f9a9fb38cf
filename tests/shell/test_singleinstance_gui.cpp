// One client per preference folder: a later start reaches the running one, which brings
// its window forward.
#include "shell/mainwindowtest.h"
#include "shell/singleinstance.h"
#include "shell/trayicon.h"

#include <QTemporaryDir>
#include <QTest>

#include <future>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

// A later start's question runs on a thread of its own: the running side answers from
// this thread's event loop.
std::future<bool> askFromAnotherThread(const QString &hive)
{
    return std::async(std::launch::async, [hive] {
        SingleInstance later(hive);
        return !later.isFirst() && later.askRunningClientToShow(5000);
    });
}

bool waitFor(std::future<bool> &answer)
{
    for (int i = 0; i < 1000; ++i) {
        if (answer.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready)
            return answer.get();
        QTest::qWait(10);
    }
    return false;
}

TEST(SingleInstance, ALaterStartReachesTheRunningClient)
{
    QTemporaryDir dir;
    const QString hive = dir.filePath(u"user"_s);
    SingleInstance running(hive);
    ASSERT_TRUE(running.isFirst());
    int requests = 0;
    QObject::connect(&running, &SingleInstance::showRequested, [&] { ++requests; });

    auto answer = askFromAnotherThread(hive);
    EXPECT_TRUE(waitFor(answer));
    EXPECT_EQ(requests, 1);

    // Another folder is another client.
    SingleInstance other(dir.filePath(u"other"_s));
    EXPECT_TRUE(other.isFirst());
}

TEST(SingleInstance, NobodyAnsweringIsNoAnswer)
{
    QTemporaryDir dir;
    const QString hive = dir.filePath(u"user"_s);
    InstanceLock heldWithoutChannel(hive);
    SingleInstance later(hive);
    EXPECT_FALSE(later.isFirst());
    EXPECT_FALSE(later.askRunningClientToShow(500));
}

using BringToFront = test::MainWindowTest;

TEST_F(BringToFront, TheMainWindowComesBackFromTheTaskBar)
{
    QTemporaryDir dir;
    const QString hive = dir.filePath(u"user"_s);
    Tfrmmain &main = openMain();
    SingleInstance running(hive);
    QObject::connect(&running, &SingleInstance::showRequested, &main, &Tfrmmain::bringToFront);

    main.RzTrayIcon1->minimizeToTray(); // no tray here: minimised
    ASSERT_TRUE(main.isMinimized());
    auto answer = askFromAnotherThread(hive);
    EXPECT_TRUE(waitFor(answer));
    EXPECT_FALSE(main.isMinimized());
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(Session().MainShowPending, u"1"_s);
}

TEST_F(BringToFront, BeforeTheLoginTheMainWindowStaysHidden)
{
    Session().LoggedIn = false;
    frm = std::make_unique<Tfrmmain>();
    frm->bringToFront();
    EXPECT_FALSE(frm->isVisible());
}

} // namespace
} // namespace voltari
