// Balloons on a desktop without a system tray: the desktop's notification service takes
// them, and the status line does when there is none. A private session bus stands in for
// the desktop's.
#include "shell/language.h"
#include "shell/mainwindowtest.h"
#include "shell/trayicon.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QLabel>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTest>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

struct Notice {
    QString app;
    QString icon;
    QString summary;
    QString body;
    int timeoutMs = 0;
};

// The notification service of a desktop, as far as the client uses it.
class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QList<Notice> received;

public Q_SLOTS:
    uint Notify(const QString &app, uint replaces, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints,
                int timeoutMs)
    {
        Q_UNUSED(replaces);
        Q_UNUSED(actions);
        Q_UNUSED(hints);
        received.append({app, icon, summary, body, timeoutMs});
        return uint(received.size());
    }
};

class Notices : public test::MainWindowTest {
protected:
    static void SetUpTestSuite()
    {
        bus = new QProcess;
        bus->start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address"_s});
        ASSERT_TRUE(bus->waitForStarted());
        ASSERT_TRUE(bus->waitForReadyRead(10000));
        address = QString::fromUtf8(bus->readLine().trimmed());
        ASSERT_FALSE(address.isEmpty());
        // Before anything in this process asks for the session bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    }

    static void TearDownTestSuite()
    {
        bus->terminate();
        bus->waitForFinished();
        delete bus;
        bus = nullptr;
    }

    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
        SetAppTitle(u"Voltari网络加速器 v2.5"_s);
    }

    // The service on a connection of its own, as another program on the desktop.
    void startService()
    {
        desktop = QDBusConnection::connectToBus(address, u"desktop"_s);
        ASSERT_TRUE(desktop.isConnected());
        ASSERT_TRUE(desktop.registerObject(u"/org/freedesktop/Notifications"_s, &service,
                                           QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(desktop.registerService(u"org.freedesktop.Notifications"_s));
    }

    void TearDown() override
    {
        if (desktop.isConnected()) {
            desktop.unregisterService(u"org.freedesktop.Notifications"_s);
            desktop.unregisterObject(u"/org/freedesktop/Notifications"_s);
        }
        QDBusConnection::disconnectFromBus(u"desktop"_s);
        MainWindowTest::TearDown();
    }

    static inline QProcess *bus = nullptr;
    static inline QString address;
    NotificationService service;
    QDBusConnection desktop{QString()};
};

TEST_F(Notices, TheDesktopsNotificationServiceShowsTheBalloon)
{
    startService();
    Tfrmmain &main = openMain();
    main.RzTrayIcon1->setEnabled(true);
    ASSERT_FALSE(main.RzTrayIcon1->isInTray());
    const QString status = main.statuslabel->text();

    main.RzTrayIcon1->showBalloon(u"过期提醒"_s, u"您的帐户剩余天数为3天，请及时充值"_s, 10000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.received.size() == 1; }, 5000));
    const Notice &n = service.received[0];
    EXPECT_EQ(n.app, u"Voltari网络加速器 v2.5"_s);
    EXPECT_EQ(n.summary, u"过期提醒"_s);
    EXPECT_EQ(n.body, u"您的帐户剩余天数为3天，请及时充值"_s);
    EXPECT_EQ(n.icon, u"dialog-information"_s);
    EXPECT_EQ(n.timeoutMs, 10000);
    QTest::qWait(50);
    EXPECT_EQ(main.statuslabel->text(), status);

    // Servers may read markup: text is sent so that it shows as written.
    main.RzTrayIcon1->showBalloon(u"t"_s, u"<b>3</b> & more"_s, 10000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.received.size() == 2; }, 5000));
    EXPECT_EQ(service.received[1].body, u"&lt;b&gt;3&lt;/b&gt; &amp; more"_s);
}

TEST_F(Notices, WithoutANotificationServiceTheStatusLineShowsTheBalloonForItsTime)
{
    ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(
        u"org.freedesktop.Notifications"_s));
    Tfrmmain &main = openMain();
    main.RzTrayIcon1->setEnabled(true);
    const QString status = main.statuslabel->text();

    main.RzTrayIcon1->showBalloon(u"更新提示"_s, u"已经有更新版本，强烈建议您下载最新版本"_s, 300);
    const QString notice = u"已经有更新版本，强烈建议您下载最新版本"_s;
    EXPECT_TRUE(QTest::qWaitFor([&] { return main.statuslabel->text() == notice; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return main.statuslabel->text() == status; }, 5000));

    // The one-line status shows every line of the balloon.
    main.RzTrayIcon1->showBalloon(u"Voltari"_s, u"用户名:demo\n剩余天数: 8"_s, 300);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return main.statuslabel->text() == u"用户名:demo  剩余天数: 8"_s; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return main.statuslabel->text() == status; }, 5000));

    // What the link writes meanwhile stays.
    main.RzTrayIcon1->showBalloon(u"更新提示"_s, u"notice"_s, 300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.statuslabel->text() == u"notice"_s; }, 5000));
    main.statuslabel->setText(u"连接成功"_s);
    QTest::qWait(500);
    EXPECT_EQ(main.statuslabel->text(), u"连接成功"_s);
}

} // namespace
} // namespace voltari

#include "test_notices_gui.moc"
