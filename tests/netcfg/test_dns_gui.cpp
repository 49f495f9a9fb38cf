// The DNS choice from the main window's menu, end to end: a logged-in client with a live
// line in a network namespace of the test's own, and a private /etc/resolv.conf in a mount
// namespace of the test's own, so the machine's resolver is never touched.
#include "dial/dialguitest.h"
#include "dialogs/Unit7.h"
#include "netcfg/dnscontrol.h"
#include "platform/linux/jsonregistrystore.h"
#include "platform/linux/resolvconfdns.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"
#include "support/filebytes.h"
#include "support/privatemounts.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace voltari::test {
namespace {

const QByteArray kOriginal = "# the machine's own\nnameserver 192.168.1.1\noptions edns0\n";

QByteArray resolvConf()
{
    return FileBytes(u"/etc/resolv.conf"_s);
}

// Picks a DNS choice in the settings window as soon as it shows, and presses OK.
class SettingsDriver : public QObject {
public:
    explicit SettingsDriver(QRadioButton *TForm7::*choice) : m_choice(choice)
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                auto *settings = qobject_cast<TForm7 *>(window);
                if (!settings || !settings->isVisible())
                    continue;
                m_timer.stop();
                seen = true;
                (settings->*m_choice)->setChecked(true);
                settings->sButton1->click();
            }
        });
        m_timer.start();
    }
    bool seen = false;

private:
    QRadioButton *TForm7::*m_choice;
    QTimer m_timer;
};

QAction *menuItem(Tfrmmain &w, const QString &text)
{
    for (QAction *action : w.menuBar()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

class DnsFromTheMenu : public DialGuiTest {};

TEST_F(DnsFromTheMenu, GoogleDnsThenRecoverTheLocalDefault)
{
    PrivateMounts mounts;
    VOLTARI_REQUIRE_MOUNTS(mounts);
    const QString privateFile = dir.filePath(u"resolv.conf"_s);
    PutFile(privateFile, kOriginal);
    ASSERT_TRUE(mounts.bind(privateFile, u"/etc/resolv.conf"_s)) << mounts.failure().toStdString();
    ASSERT_EQ(resolvConf(), kOriginal);
    // Only while the private file is in place does the client know a resolver.
    struct DnsInstalled {
        DnsInstalled(const QString &stateDir)
        {
            platform().dns = std::make_shared<ResolvConfDns>(
                ResolvConfDns::Paths{u"/etc/resolv.conf"_s, stateDir});
        }
        ~DnsInstalled() { platform().dns.reset(); }
    } installed(dir.filePath(u"machine"_s));

    Tfrmmain &w = login(0);
    EXPECT_EQ(Session().SavedLocalDns, u"192.168.1.1"_s);
    EXPECT_EQ(Session().SavedDnsSource, u"3"_s);
    chooseLine(u"Own-1"_s);
    press(w.btn_conn);
    ASSERT_TRUE(waitFor([] { return Session().LinkUp; })) << w.statuslabel->text().toStdString();

    QAction *settings = menuItem(w, u"高级设置"_s);
    ASSERT_TRUE(settings);
    {
        SettingsDriver driver(&TForm7::sRadioButton3);
        settings->trigger();
        EXPECT_TRUE(driver.seen);
    }
    const QByteArray changed = resolvConf();
    EXPECT_TRUE(changed.contains("nameserver 8.8.8.8\nnameserver 8.8.4.4\n")) << changed.data();
    EXPECT_FALSE(changed.contains("192.168.1.1"));
    EXPECT_EQ(registry->readString(RegistryHive::LocalMachine, InterfaceKey(u"v0"_s),
                                   u"NameServer"_s),
              u"8.8.8.8,8.8.4.4"_s);
    EXPECT_EQ(Session().DnsChanged, u"2"_s);

    {
        SettingsDriver driver(&TForm7::sRadioButton2);
        settings->trigger();
        EXPECT_TRUE(driver.seen);
    }
    EXPECT_EQ(resolvConf(), kOriginal);
    EXPECT_EQ(registry->readString(RegistryHive::LocalMachine, InterfaceKey(u"v0"_s),
                                   u"NameServer"_s),
              QString());
    press(w.btn_disconn);
    ASSERT_TRUE(waitFor([&] { return w.btn_conn->isEnabled(); }));
}

} // namespace
} // namespace voltari::test
