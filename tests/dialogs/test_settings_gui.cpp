// The settings window offscreen over a main window with a session filled directly: what it
// loads, what OK checks and stores, the DNS it applies to a resolver file of the test's own,
// and its layout. Its screenshots are in the dialog gallery.
#include "dialogs/Unit7.h"
#include "netcfg/dnscontrol.h"
#include "netcfg/routeplan.h"
#include "platform/linux/resolvconfdns.h"
#include "shell/language.h"
#include "shell/mainwindowtest.h"
#include "support/filebytes.h"
#include "support/messageboxdriver.h"
#include "textweb/codecs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

// The registry key under CurrentUser where the settings window keeps its values. The store helpers
// write there before a window opens, to stand for values left by an earlier run.
const QString kSettingsKey = u"Software\\zazirez"_s;

// Builds a main window over a fake adapter table, a fake route table and a DNS back end that edits
// a resolver file in a temporary directory, then opens settings windows over it.
class SettingsWindowTest : public test::MainWindowTest {
protected:
    // The DNS back end must be in place before openMain, because the first show reads the local
    // DNS from this resolver file.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(m_etc.isValid());
        // Tests compare against these exact bytes to show that no DNS change was written.
        putResolvConf("nameserver 192.168.1.53\n");
        // The resolver file and a state file both live in the test's own temporary directory.
        platform().dns = std::make_shared<ResolvConfDns>(
            ResolvConfDns::Paths{resolvConf(), m_etc.filePath(u"state"_s)});
        // eth0 carries the default gateway the route list goes through.
        IpAdapter eth0;
        // The default route below names this adapter by index 2 and uses its gateway as next hop,
        // so the route plan resolves its first gateway through eth0.
        eth0.name = u"eth0"_s;
        eth0.index = 2;
        eth0.type = AdapterType::Ethernet;
        eth0.gateways = {0xC0A80101};
        eth0.addresses = {{0xC0A8010A, 0xFFFFFF00}};
        ip->adapterTable.rows = {eth0};
        IpRoute defaultRoute;
        defaultRoute.nextHop = 0xC0A80101;
        defaultRoute.interfaceIndex = 2;
        ip->table.rows = {defaultRoute};
        // With "2" the routing-mode groups stay visible; the layout test sets "1" to hide them.
        Session().RouteListOffered = u"2"_s;
        Session().ServiceIp = u"203.0.113.9"_s;
        // The first show builds the global route via 192.168.1.1 and reads the local DNS.
        openMain();
        ASSERT_TRUE(frm->routePlan());
        ASSERT_EQ(frm->routePlan()->first().gateway, u"192.168.1.1"_s);
    }

    QString resolvConf() const { return m_etc.filePath(u"resolv.conf"_s); }
    void putResolvConf(const QByteArray &bytes) { test::PutFile(resolvConf(), bytes); }
    QByteArray resolvBytes() const { return test::FileBytes(resolvConf()); }

    // Parents the window to the main window and waits until it is exposed. EXPECT is used rather
    // than ASSERT because gtest allows fatal assertions only in functions returning void.
    std::unique_ptr<TForm7> openSettings()
    {
        auto window = std::make_unique<TForm7>(frm.get());
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }
    // Presses OK; returns the texts of the boxes it brought up.
    QStringList pressOk(TForm7 &window)
    {
        // The driver is created before the click so that it records every box the click brings up.
        test::MessageBoxDriver boxes;
        window.sButton1->click();
        QStringList texts;
        for (const auto &seen : boxes.seen())
            texts.append(seen.text);
        return texts;
    }
    // Creates the key first so the write has somewhere to go on an empty hive.
    void storeBool(const char *name, quint32 value)
    {
        registry->createKey(RegistryHive::CurrentUser, kSettingsKey);
        registry->writeDWord(RegistryHive::CurrentUser, kSettingsKey, QLatin1String(name), value);
    }
    void storeText(const char *name, const QString &value)
    {
        registry->createKey(RegistryHive::CurrentUser, kSettingsKey);
        registry->writeString(RegistryHive::CurrentUser, kSettingsKey, QLatin1String(name), value);
    }
    // Returns nullopt when the value was never written. EXPECT_FALSE on the result therefore tests
    // presence, not the stored number.
    std::optional<quint32> storedBool(const char *name)
    {
        if (!registry->valueExists(RegistryHive::CurrentUser, kSettingsKey, QLatin1String(name)))
            return std::nullopt;
        return registry->readDWord(RegistryHive::CurrentUser, kSettingsKey, QLatin1String(name));
    }
    std::optional<QString> storedText(const char *name)
    {
        if (!registry->valueExists(RegistryHive::CurrentUser, kSettingsKey, QLatin1String(name)))
            return std::nullopt;
        return registry->readString(RegistryHive::CurrentUser, kSettingsKey, QLatin1String(name));
    }

private:
    QTemporaryDir m_etc;
};

// With an empty hive every feature mirror is "1" (off), except minimise to tray, which is "2"
// (on). A registered hotkey of 0 means none is registered.
TEST_F(SettingsWindowTest, FirstRunWithAnEmptyHive)
{
    // The start-up instance ran with the first show.
    const SessionState &s = Session();
    EXPECT_EQ(s.HotkeySetting, u"1"_s);
    EXPECT_EQ(s.ClearCacheOnHotkey, u"1"_s);
    EXPECT_EQ(s.AutoChangeIpSetting, u"1"_s);
    EXPECT_EQ(s.ClearCacheOnAutoChange, u"1"_s);
    EXPECT_EQ(s.RedialSetting, u"1"_s);
    EXPECT_EQ(s.MinimizeToTraySetting, u"2"_s);
    EXPECT_EQ(frm->registeredHotKey(), 0);

    const auto w = openSettings();
    EXPECT_FALSE(w->shortcutkeycheck->isChecked());
    EXPECT_FALSE(w->shortcutdelcheck->isChecked());
    EXPECT_FALSE(w->aclcheck->isChecked());
    EXPECT_FALSE(w->acldelcheck->isChecked());
    EXPECT_FALSE(w->redialcheck->isChecked());
    EXPECT_TRUE(w->taskmincheck->isChecked());
    EXPECT_EQ(w->shortcutname->currentText(), u"F6"_s);
    EXPECT_EQ(w->acltime->text(), u"180"_s);
    EXPECT_EQ(w->redialtime->text(), u"30"_s);
    EXPECT_TRUE(w->sRadioButton1->isChecked());
    EXPECT_EQ(w->dnsiptxt->text(), u"202.96.128.86,202.96.134.33"_s);
    EXPECT_EQ(w->size(), QSize(562, 388));
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(SettingsWindowTest, StoredValuesAreLoadedAndTheHotkeyRegistered)
{
    // Stored values use 1 for a checked box and 0 for an unchecked one.
    storeBool("shortcutkeycheck", 1);
    storeText("shortcutname", u"F8"_s);
    storeBool("shortcutdelcheck", 1);
    storeBool("redialcheck", 1);
    storeText("redialtime", u"45"_s);
    storeText("acltime", u"600"_s); // not read: automatic change is off
    storeBool("taskmincheck", 0);

    const auto w = openSettings();
    EXPECT_TRUE(w->shortcutkeycheck->isChecked());
    EXPECT_EQ(w->shortcutname->currentText(), u"F8"_s);
    // The interval edit keeps its default of 180 because the stored acltime is skipped.
    EXPECT_EQ(w->acltime->text(), u"180"_s);
    EXPECT_EQ(w->redialtime->text(), u"45"_s);
    EXPECT_FALSE(w->taskmincheck->isChecked());
    const SessionState &s = Session();
    // A checked box is mirrored in the session as "2" and an unchecked one as "1".
    EXPECT_EQ(s.HotkeySetting, u"2"_s);
    EXPECT_EQ(s.HotkeyName, u"F8"_s);
    EXPECT_EQ(s.ClearCacheOnHotkey, u"2"_s);
    EXPECT_EQ(s.RedialSetting, u"2"_s);
    EXPECT_EQ(s.RedialInterval, u"45"_s);
    EXPECT_EQ(s.MinimizeToTraySetting, u"1"_s);
    // F8 from the list registers a key code on the main window.
    EXPECT_EQ(frm->registeredHotKey(), 0x77);
}

TEST_F(SettingsWindowTest, HotkeyNameOutsideTheListRegistersNothing)
{
    storeBool("shortcutkeycheck", 1);
    // A key name outside the list is still loaded into the session, but no hotkey gets registered.
    storeText("shortcutname", u"F13"_s);
    const auto w = openSettings();
    EXPECT_EQ(Session().HotkeySetting, u"2"_s);
    EXPECT_EQ(Session().HotkeyName, u"F13"_s);
    EXPECT_EQ(frm->registeredHotKey(), 0);
}

TEST_F(SettingsWindowTest, ValueOfTheWrongTypeEndsOnlyItsBlock)
{
    storeText("aclcheck", u"yes"_s); // a text where a truth value belongs
    storeBool("acldelcheck", 1);
    storeBool("redialcheck", 1);
    storeText("redialtime", u"20"_s);
    // The mirror is cleared first, so an empty mirror afterwards shows the automatic-change block
    // stopped at the wrong-typed value.
    Session().AutoChangeIpSetting.clear();
    const auto w = openSettings();
    EXPECT_TRUE(w->acldelcheck->isChecked()); // read before the failing value
    EXPECT_TRUE(Session().AutoChangeIpSetting.isEmpty());
    // The redial block after it was still read.
    EXPECT_EQ(Session().RedialSetting, u"2"_s);
    EXPECT_EQ(Session().RedialInterval, u"20"_s);
}

TEST_F(SettingsWindowTest, EachWarningInItsOrderStoresNothing)
{
    // Each case breaks one check and leaves later fields broken or untouched, so only the first
    // warning in check order appears. The automatic-change interval is checked even while that
    // feature is off: 29 is refused against the 30-second minimum. A non-numeric interval gives
    // the same English text in both languages.
    const struct {
        const char *name;
        std::function<void(TForm7 &)> set;
        QString simplified;
        QString english;
    } cases[] = {
        {"W1 custom DNS empty",
         [](TForm7 &w) {
             w.sRadioButton6->setChecked(true);
             w.dnsiptxt->clear();
             w.acltime->clear(); // later checks do not run
         },
         u"DNS IP不能为空"_s, u"DNS IP can not be empty"_s},
        {"custom DNS not addresses",
         [](TForm7 &w) {
             w.sRadioButton6->setChecked(true);
             w.dnsiptxt->setText(u"dns.google,8.8.4.4"_s);
         },
         u"DNS IP必须是1到3个IPv4地址，用逗号分开，例如8.8.8.8,8.8.4.4"_s,
         u"DNS IP must be 1 to 3 IPv4 addresses separated by commas, for example 8.8.8.8,8.8.4.4"_s},
        {"W2 both enabled",
         [](TForm7 &w) {
             w.aclcheck->setChecked(true);
             w.redialcheck->setChecked(true);
             w.acltime->clear();
         },
         u"自动换IP和自动重拨不能同时启用"_s,
         u"Auto redial and Auto Change IP cannot simultaneously enabled"_s},
        {"W3 interval empty",
         [](TForm7 &w) {
             w.acltime->clear();
             w.redialtime->clear();
         },
         u"间隔时间不能为空"_s, u"Interval can not be empty"_s},
        {"W4 interval 29, automatic change off",
         [](TForm7 &w) { w.acltime->setText(u"29"_s); }, u"间隔时间不能小于30秒"_s,
         u"Interval Time cannot be less than 30 seconds"_s},
        {"W5 redial empty", [](TForm7 &w) { w.redialtime->clear(); }, u"自动重拨间隔时间不能为空"_s,
         u"auto redial Interval can not be empty"_s},
        {"W6 redial 14, redial off", [](TForm7 &w) { w.redialtime->setText(u"14"_s); },
         u"自动重拨间隔时间不能小于15秒"_s,
         u"auto redial Interval Time cannot be less than 15 seconds"_s},
        {"interval not a number", [](TForm7 &w) { w.acltime->setText(u"abc"_s); },
         u"'abc' is not a valid integer value"_s, u"'abc' is not a valid integer value"_s},
    };
    // Every case runs once in Simplified and once in English.
    for (const int language : {int(LanguageSimplified), int(LanguageEnglish)}) {
        Session().LanguageCode = language;
        for (const auto &c : cases) {
            const auto w = openSettings();
            c.set(*w);
            EXPECT_EQ(pressOk(*w),
                      QStringList({language == LanguageEnglish ? c.english : c.simplified}))
                << c.name;
            EXPECT_TRUE(w->isVisible()) << c.name;
            // Nothing was stored under the settings key by any refused press.
            EXPECT_FALSE(storedBool("aclcheck")) << c.name;
            EXPECT_FALSE(storedText("redialtime")) << c.name;
        }
    }
    // No case changed the resolver file, the invalid custom DNS included.
    EXPECT_EQ(resolvBytes(), "nameserver 192.168.1.53\n");
}

TEST_F(SettingsWindowTest, WarningsInTraditionalAreConverted)
{
    Session().LanguageCode = LanguageTraditional;
    const auto w = openSettings();
    w->redialtime->setText(u"14"_s);
    EXPECT_EQ(pressOk(*w), QStringList({ToTraditional(u"自动重拨间隔时间不能小于15秒"_s)}));
}

// The DNS choice is applied before the later check refuses the press. The resolver file and the
// DnsChanged mirror change, yet no setting is stored.
TEST_F(SettingsWindowTest, DnsChangeIsAppliedBeforeALaterWarning)
{
    const auto w = openSettings();
    w->sRadioButton3->setChecked(true);
    w->aclcheck->setChecked(true);
    w->redialcheck->setChecked(true);
    EXPECT_EQ(pressOk(*w), QStringList({u"自动换IP和自动重拨不能同时启用"_s}));
    EXPECT_TRUE(resolvBytes().contains("nameserver 8.8.8.8\nnameserver 8.8.4.4\n"));
    EXPECT_EQ(Session().DnsChanged, u"2"_s);
    EXPECT_FALSE(storedBool("aclcheck"));
}

// 30 and 15 are the lowest intervals the checks accept.
TEST_F(SettingsWindowTest, OkStoresTheValuesAndSetsTheMirrors)
{
    const auto w = openSettings();
    w->shortcutkeycheck->setChecked(true);
    w->shortcutname->setCurrentText(u"HOME"_s);
    w->aclcheck->setChecked(true);
    w->acltime->setText(u"30"_s);
    w->acldelcheck->setChecked(true);
    w->redialtime->setText(u"15"_s);
    w->taskmincheck->setChecked(false);
    EXPECT_TRUE(pressOk(*w).isEmpty());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Accepted);

    EXPECT_EQ(storedBool("shortcutkeycheck"), 1u);
    EXPECT_EQ(storedBool("shortcutdelcheck"), 0u);
    EXPECT_EQ(storedText("shortcutname"), u"HOME"_s);
    EXPECT_EQ(storedBool("aclcheck"), 1u);
    EXPECT_EQ(storedBool("acldelcheck"), 1u);
    EXPECT_EQ(storedText("acltime"), u"30"_s);
    EXPECT_EQ(storedBool("redialcheck"), 0u);
    EXPECT_EQ(storedText("redialtime"), u"15"_s);
    EXPECT_EQ(storedBool("taskmincheck"), 0u);

    const SessionState &s = Session();
    EXPECT_EQ(s.HotkeySetting, u"2"_s);
    EXPECT_EQ(s.HotkeyName, u"HOME"_s);
    EXPECT_EQ(s.AutoChangeIpSetting, u"2"_s);
    EXPECT_EQ(s.AutoChangeIpInterval, u"30"_s);
    EXPECT_EQ(s.ClearCacheOnAutoChange, u"2"_s);
    // The redial box was left unchecked, so its mirror is "1".
    EXPECT_EQ(s.RedialSetting, u"1"_s);
    EXPECT_EQ(s.MinimizeToTraySetting, u"1"_s);
    // HOME registers its own key code in place of any earlier one.
    EXPECT_EQ(frm->registeredHotKey(), 0x24);
    // The default first DNS choice leaves the resolver file alone.
    EXPECT_EQ(resolvBytes(), "nameserver 192.168.1.53\n"); // the DNS was kept

    // Unchecking the hotkey removes it; switching the feature off keeps the last interval.
    const auto again = openSettings();
    // Opening the window again does not unregister the hotkey; only OK with the box unchecked
    // does.
    EXPECT_EQ(frm->registeredHotKey(), 0x24);
    again->shortcutkeycheck->setChecked(false);
    again->aclcheck->setChecked(false);
    again->acltime->setText(u"90"_s);
    EXPECT_TRUE(pressOk(*again).isEmpty());
    EXPECT_EQ(frm->registeredHotKey(), 0);
    EXPECT_EQ(Session().HotkeySetting, u"1"_s);
    EXPECT_EQ(Session().AutoChangeIpSetting, u"1"_s);
    // The interval mirror keeps 30 while the stored value becomes 90, because the mirror is only
    // updated while the feature is on.
    EXPECT_EQ(Session().AutoChangeIpInterval, u"30"_s);
    EXPECT_EQ(storedText("acltime"), u"90"_s);
}

TEST_F(SettingsWindowTest, CancelStoresNothing)
{
    const auto w = openSettings();
    w->sRadioButton3->setChecked(true);
    w->redialcheck->setChecked(true);
    // Cancel neither stores nor applies the DNS choice made in the window.
    w->sButton2->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(storedBool("redialcheck"));
    EXPECT_EQ(resolvBytes(), "nameserver 192.168.1.53\n");
}

// Each radio writes its own server pair. The custom choice uses the default text of the DNS edit.
TEST_F(SettingsWindowTest, DnsChoicesAndRecover)
{
    const struct {
        QRadioButton *TForm7::*radio;
        QByteArray servers;
    } cases[] = {
        {&TForm7::sRadioButton3, "nameserver 8.8.8.8\nnameserver 8.8.4.4\n"},
        {&TForm7::sRadioButton4, "nameserver 208.67.222.222\nnameserver 208.67.220.220\n"},
        {&TForm7::sRadioButton5, "nameserver 114.114.114.119\nnameserver 114.114.115.119\n"},
        {&TForm7::sRadioButton6, "nameserver 202.96.128.86\nnameserver 202.96.134.33\n"},
    };
    for (const auto &c : cases) {
        const auto w = openSettings();
        ((*w).*c.radio)->setChecked(true);
        EXPECT_TRUE(pressOk(*w).isEmpty());
        EXPECT_TRUE(resolvBytes().contains(c.servers)) << c.servers.toStdString();
        const QString key = InterfaceKey(u"eth0"_s);
        EXPECT_EQ(registry->readString(RegistryHive::LocalMachine, key, u"NameServer"_s),
                  QString::fromLatin1(c.servers)
                      .remove(u"nameserver "_s)
                      .replace(u'\n', u',')
                      .chopped(1));
    }
    // The setting read at start-up came from the system (source "3"): recover gives it back.
    EXPECT_EQ(Session().SavedDnsSource, u"3"_s);
    const auto w = openSettings();
    w->sRadioButton2->setChecked(true);
    EXPECT_TRUE(pressOk(*w).isEmpty());
    // Recover writes back the exact bytes the file had before the first change.
    EXPECT_EQ(resolvBytes(), "nameserver 192.168.1.53\n");
}

TEST_F(SettingsWindowTest, RecoverBeforeAnyChangeDoesNothing)
{
    // The file is changed after SetUp. Recover with no earlier DNS change leaves it untouched.
    putResolvConf("nameserver 10.0.0.53\n");
    const auto w = openSettings();
    w->sRadioButton2->setChecked(true);
    EXPECT_TRUE(pressOk(*w).isEmpty());
    EXPECT_EQ(resolvBytes(), "nameserver 10.0.0.53\n");
}

TEST_F(SettingsWindowTest, OnlyTheDnsGroupAndTheButtonsWhileConnected)
{
    // While connected, only the DNS group and the two buttons stay enabled.
    Session().LinkUp = true;
    const auto w = openSettings();
    for (QWidget *locked : std::initializer_list<QWidget *>{
             w->sGroupBox1, w->aclcheck, w->sLabel1, w->sLabel2, w->acltime, w->acldelcheck,
             w->sGroupBox2, w->shortcutkeycheck, w->shortcutdelcheck, w->shortcutname,
             w->sGroupBox3, w->redialcheck, w->redialtime, w->sLabel3, w->sLabel4, w->sGroupBox4,
             w->taskmincheck})
        EXPECT_FALSE(locked->isEnabled()) << locked->objectName().toStdString();
    for (QWidget *open : std::initializer_list<QWidget *>{
             w->sGroupBox5, w->sRadioButton1, w->sRadioButton6, w->dnsiptxt, w->sButton1,
             w->sButton2})
        EXPECT_TRUE(open->isEnabled()) << open->objectName().toStdString();
    // Disabled labels are drawn in a different text colour from the enabled radios.
    EXPECT_NE(w->sLabel1->palette().color(QPalette::WindowText),
              w->sRadioButton1->palette().color(QPalette::WindowText));
}

TEST_F(SettingsWindowTest, LayoutWithoutRoutingModes)
{
    // A window with the routing groups shown records the designed positions that the compact
    // layout reuses.
    const auto designed = openSettings();
    const QPoint group1 = designed->sGroupBox1->pos();
    const QPoint group3 = designed->sGroupBox3->pos();
    const QPoint group5 = designed->sGroupBox5->pos();
    const QPoint group4 = designed->sGroupBox4->pos();
    EXPECT_TRUE(designed->sGroupBox1->isVisible());
    EXPECT_TRUE(designed->sGroupBox2->isVisible());

    // "1" hides the first two groups, and the values stored here go under those hidden controls.
    Session().RouteListOffered = u"1"_s;
    storeBool("aclcheck", 1);
    storeText("acltime", u"300"_s);
    const auto w = openSettings();
    EXPECT_FALSE(w->sGroupBox1->isVisible());
    EXPECT_FALSE(w->sGroupBox2->isVisible());
    // Group 4 moves up to group 3's row, group 3 moves to group 1's column, and group 5 moves up
    // to group 1's row.
    EXPECT_EQ(w->sGroupBox4->pos(), QPoint(group4.x(), group3.y()));
    EXPECT_EQ(w->sGroupBox3->pos(), QPoint(group1.x(), group3.y()));
    EXPECT_EQ(w->sGroupBox5->pos(), QPoint(group5.x(), group1.y()));
    // Hidden values are still loaded and saved unchanged.
    EXPECT_EQ(Session().AutoChangeIpInterval, u"300"_s);
    // OK stores the hidden automatic-change values as loaded.
    EXPECT_TRUE(pressOk(*w).isEmpty());
    EXPECT_EQ(storedBool("aclcheck"), 1u);
    EXPECT_EQ(storedText("acltime"), u"300"_s);
}

TEST_F(SettingsWindowTest, TextsInThreeLanguages)
{
    Session().LanguageCode = LanguageEnglish;
    auto w = openSettings();
    EXPECT_EQ(w->windowTitle(), u"Advanced settings"_s);
    EXPECT_EQ(w->sRadioButton2->text(), u"Recover the local default DNS settings"_s);
    EXPECT_EQ(w->sButton1->text(), u"OK"_s);
    EXPECT_EQ(w->sGroupBox4->title(), u"Other"_s);
    EXPECT_EQ(w->sLabel1->text(), u"Interval:"_s);
    // This tooltip stays in Simplified Chinese even in English mode.
    EXPECT_EQ(w->sRadioButton5->toolTip(),
              u"此DNS拦截钓鱼、病毒、木马等网站  增强网银、证券、购物、游戏、隐私信息安全"_s);

    Session().LanguageCode = LanguageSimplified;
    w = openSettings();
    EXPECT_EQ(w->windowTitle(), u"高级设置"_s);
    EXPECT_EQ(w->sButton1->text(), u"确认"_s);
    EXPECT_EQ(w->sLabel1->text(), u"时间间隔为："_s);
    EXPECT_EQ(w->sLabel3->text(), u"重拨间隔时间："_s);

    Session().LanguageCode = LanguageTraditional;
    w = openSettings();
    EXPECT_EQ(w->windowTitle(), ToTraditional(u"高级设置"_s));
    // The Traditional captions are converted from texts with an ASCII colon, while the Simplified
    // caption uses a full-width one.
    EXPECT_EQ(w->sLabel1->text(), ToTraditional(u"时间间隔为:"_s));
    EXPECT_EQ(w->sLabel3->text(), ToTraditional(u"重拨间隔时间:"_s));
    EXPECT_EQ(w->sRadioButton2->text(), ToTraditional(u"恢复默认本地DNS设置"_s));
}

} // namespace
} // namespace voltari
