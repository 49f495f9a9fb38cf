// The language box over the login and main windows, the saved preferences at creation,
// the update window and reminder, and the refresh command.
#include "loginguitest.h"

#include "lines/linetreemodel.h"
#include "platform/linux/jsonregistrystore.h"
#include "service/Unit6.h"
#include "service/pas_frmlogin.h"
#include "shell/language.h"
#include "shell/loginprefs.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"
#include "shell/trayicon.h"
#include "textweb/codecs.h"
#include "textweb/inidocument.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

using LoginLanguage = test::LoginGuiTest;

// Reads the display text of one horizontal header section of the main window's tree model, so that
// column captions can be checked after a language change.
QString header(Tfrmmain &m, int column)
{
    return m.vt1->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

// Sends a single left-button double-click event to the widget's centre through sendEvent. The
// widget's handler has therefore already run when this returns.
void doubleClick(QWidget *widget)
{
    // The point is in local coordinates: for a 100x20 widget it is (50, 10). The global position
    // is mapped from it for handlers that read that one.
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QMouseEvent event(QEvent::MouseButtonDblClick, at, widget->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Each box index maps to a language code one higher (index 0 gives 1, 1 gives 2, 2 gives 3).
// Setting the index alone recaptions the login window, the shared AppTitle and every listed
// main-window control synchronously, so the checks can follow right after the call. The main
// window is created first so that the change can reach it.
TEST_F(LoginLanguage, ChoosingALanguageRecaptionsBothWindows)
{
    Tfrmmain &m = mainWindow();
    auto w = openLogin();

    // Index 1 is English: code 2. The same title string lands in AppTitle, the login window and
    // the main window.
    w->lang->setCurrentIndex(1);
    EXPECT_EQ(Session().LanguageCode.load(), 2);
    EXPECT_EQ(AppTitle(), u"QX Network Client v2.5"_s);
    EXPECT_EQ(w->windowTitle(), u"QX Network Client v2.5"_s);
    EXPECT_EQ(w->sLabel1->text(), u"UserName:"_s);
    EXPECT_EQ(w->sLabel2->text(), u"Password:"_s);
    EXPECT_EQ(w->chkpass->text(), u"save pass"_s);
    EXPECT_EQ(w->sGroupBox1->title(), u"Login"_s);
    EXPECT_EQ(w->btn_login->text(), u"Login"_s);
    EXPECT_EQ(w->btn_exit->text(), u"Cancel"_s);
    EXPECT_EQ(w->sButton4->text(), u"Service QQ"_s);
    EXPECT_EQ(w->Label3->text(), u"Welcome to use QX Network Client v2.5"_s);
    EXPECT_EQ(m.windowTitle(), u"QX Network Client v2.5"_s);
    EXPECT_EQ(m.sLabel2->text(), u"Area:"_s);
    EXPECT_EQ(m.statuslabel->text(), u"Disconnected"_s);
    EXPECT_EQ(m.btn_conn->text(), u"Connect"_s);
    EXPECT_EQ(m.linenamesearch->text(), u"Search"_s);
    EXPECT_EQ(m.N2->title(), u"User Management"_s);
    EXPECT_EQ(m.N14->text(), u"Refresh line"_s);
    EXPECT_EQ(m.N9->text(), u"Show Main Window"_s);
    EXPECT_EQ(m.N19->text(), u"copy line name"_s);
    // Column 1 of the line tree's model is read through the header helper, so the caption comes
    // from the model and not from the view.
    EXPECT_EQ(header(m, 1), u"Delay(ms)"_s);
    // Not in the table: keeps its designed text.
    EXPECT_EQ(m.N10->text(), u"登录查询"_s);

    // The Traditional expectations are built with ToTraditional from the Simplified source, so
    // they follow the converter instead of fixed strings.
    w->lang->setCurrentIndex(2);
    EXPECT_EQ(Session().LanguageCode.load(), 3);
    // The status line shows the converted title, not a welcome text.
    EXPECT_EQ(w->Label3->text(), ToTraditional(u"Voltari网络加速器 v2.5"_s));
    EXPECT_EQ(w->btn_login->text(), ToTraditional(u"登  录"_s));
    EXPECT_EQ(w->sButton1->text(), ToTraditional(u"帐户注册"_s));
    EXPECT_EQ(m.N2->title(), ToTraditional(u"用户管理"_s));
    EXPECT_EQ(header(m, 0), ToTraditional(u"线路名称"_s));
    EXPECT_EQ(m.statuslabel->text(), ToTraditional(u"未连接"_s));

    // Going back to index 0 gives code 1 and the Simplified table. The login caption then differs
    // from the designed one (the creation test shows the designed caption "登  陆").
    w->lang->setCurrentIndex(0);
    EXPECT_EQ(Session().LanguageCode.load(), 1);
    EXPECT_EQ(w->btn_login->text(), u"登  录"_s); // the table's text, not the designed one
    EXPECT_EQ(w->Label3->text(), u"欢迎使用Voltari网络加速器 v2.5"_s);
    EXPECT_EQ(m.N18->text(), u"启动连接"_s);
    EXPECT_EQ(header(m, 2), u"在线率"_s);
    EXPECT_EQ(AppTitle(), u"Voltari网络加速器 v2.5"_s);
}

// The null frmmain() is asserted first, so this checks that a language change with no main window
// still works and only recaptions the login window.
TEST_F(LoginLanguage, WithoutAMainWindowOnlyTheLoginWindowChanges)
{
    ASSERT_EQ(frmmain(), nullptr);
    auto w = openLogin();
    w->lang->setCurrentIndex(1);
    EXPECT_EQ(Session().LanguageCode.load(), 2);
    EXPECT_EQ(w->btn_login->text(), u"Login"_s);
    EXPECT_EQ(w->windowTitle(), u"QX Network Client v2.5"_s);
}

// Double-clicking the box switches between index 0 and 1. From index 2 it goes to 0, as from any
// non-English choice, and each switch runs the same recaptioning as a normal selection.
TEST_F(LoginLanguage, DoubleClickTogglesBetweenSimplifiedAndEnglish)
{
    mainWindow();
    auto w = openLogin();
    w->lang->setCurrentIndex(2);

    doubleClick(w->lang);
    EXPECT_EQ(w->lang->currentIndex(), 0); // not English
    EXPECT_EQ(Session().LanguageCode.load(), 1);
    EXPECT_EQ(w->btn_login->text(), u"登  录"_s);

    doubleClick(w->lang);
    EXPECT_EQ(w->lang->currentIndex(), 1);
    EXPECT_EQ(Session().LanguageCode.load(), 2);
    // main is the fixture's main window created by mainWindow() above; its disconnect button shows
    // that the toggle also reached that window.
    EXPECT_EQ(main->btn_disconn->text(), u"Disconnect"_s);
}

// Creation reads the "savelang" string as the box index. With no value or a non-number, the index
// stays 0 and the code 0, the designed caption remains and no change runs. Any valid number, "0"
// included, runs the change handler, which also recaptions an existing main window.
TEST_F(LoginLanguage, CreationAppliesTheStoredPreferences)
{
    struct Case {
        const char16_t *savelang; // nullptr: no value
        int index;
        int code;
        QString loginCaption;
        QString mainStatus; // empty: the main window is not touched
    };
    const Case cases[] = {
        {nullptr, 0, 0, u"登  陆"_s, {}},
        {u"1", 1, 2, u"Login"_s, u"Disconnected"_s},
        {u"2", 2, 3, ToTraditional(u"登  录"_s), ToTraditional(u"未连接"_s)},
        {u"0", 0, 1, u"登  录"_s, u"未连接"_s},
        // Not a number: the box stays at its first item and no change runs.
        {u"abc", 0, 0, u"登  陆"_s, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.savelang ? QString::fromUtf16(c.savelang).toStdString() : "none");
        // Each case starts from a reset session, no main window and a deleted preferences key, so
        // no value from an earlier case can leak into it.
        ResetSession();
        main.reset();
        registry->deleteKey(RegistryHive::CurrentUser, QString::fromUtf16(kPreferencesKey));
        if (c.savelang)
            putUserString(u"savelang"_s, QString::fromUtf16(c.savelang));
        Tfrmmain &m = mainWindow();
        // The placeholder "-" shows whether creating the login window touched the main window's
        // status label.
        m.statuslabel->setText(u"-"_s);

        Tfrmlogin hidden; // the application's own instance: never shown
        EXPECT_EQ(hidden.lang->currentIndex(), c.index);
        EXPECT_EQ(Session().LanguageCode.load(), c.code);
        EXPECT_EQ(hidden.btn_login->text(), c.loginCaption);
        EXPECT_EQ(m.statuslabel->text(), c.mainStatus.isEmpty() ? u"-"_s : c.mainStatus);
    }
}

// With "savepassword" set to 1, creation fills the user name and the password. The password is
// stored through ProtectPassword with the platform protection, and the edit shows it back as plain
// text in password echo mode.
TEST_F(LoginLanguage, CreationFillsTheRememberedAccount)
{
    putUserDWord(u"savepassword"_s, 1);
    putUserString(u"username"_s, u"张三"_s);
    putUserString(u"password"_s, ProtectPassword(*platform().protection, u"zhangsan123"_s));
    Tfrmlogin remembered;
    EXPECT_TRUE(remembered.chkpass->isChecked());
    EXPECT_EQ(remembered.edt_user->text(), u"张三"_s);
    EXPECT_EQ(remembered.edt_pass->text(), u"zhangsan123"_s);
    EXPECT_EQ(remembered.edt_pass->echoMode(), QLineEdit::Password);

    // The box unchecked: the values stay stored but are not loaded.
    putUserDWord(u"savepassword"_s, 0);
    // The same stored values are still present; only the flag changed, which shows that the flag
    // alone decides whether they are loaded.
    Tfrmlogin forgotten;
    EXPECT_FALSE(forgotten.chkpass->isChecked());
    EXPECT_TRUE(forgotten.edt_user->text().isEmpty());
    EXPECT_TRUE(forgotten.edt_pass->text().isEmpty());
}

// The fixed size is 349x266 and the window stays on top. Label1 and Label2 lie outside the
// window's rect, yet the next test still clicks them.
TEST_F(LoginLanguage, WindowShapeAndHiddenControls)
{
    auto w = openLogin();
    EXPECT_EQ(w->size(), QSize(349, 266));
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(w->btn_login->isDefault());
    EXPECT_TRUE(w->sButton1->isVisible());
    EXPECT_FALSE(w->sButton3->isVisible());
    EXPECT_FALSE(w->sButton4->isVisible());
    EXPECT_FALSE(w->Button1->isVisible());
    EXPECT_FALSE(w->chkstatus->isVisible());
    EXPECT_FALSE(w->rect().intersects(w->Label1->geometry()));
    EXPECT_FALSE(w->rect().intersects(w->Label2->geometry()));
    QStringList languages;
    for (int i = 0; i < w->lang->count(); ++i)
        languages << w->lang->itemText(i);
    // This item order fixes the index-to-code mapping used in every language test.
    EXPECT_EQ(languages, (QStringList{u"简体中文"_s, u"English"_s, u"繁体中文"_s}));
}

// The two label links and the two hidden buttons each open one URL through the test browser, four
// in all. The first two are the register page and the account pages on port 8000, and every host
// begins with "127.", the local back end.
TEST_F(LoginLanguage, LinksAndHiddenButtonsOpenTheirPages)
{
    auto w = openLogin();
    QTest::mouseClick(w->Label1, Qt::LeftButton);
    QTest::mouseClick(w->Label2, Qt::LeftButton);
    w->sButton3Click();
    w->sButton4Click();
    ASSERT_EQ(browser->urls.size(), 4);
    EXPECT_TRUE(
        browser->urls[0].toString().endsWith(u":8000/sysadmin/useradmin/user_self_new.php"_s));
    EXPECT_TRUE(browser->urls[1].toString().endsWith(u":8000/sysadmin/useradmin/"_s));
    for (const QUrl &url : browser->urls)
        EXPECT_TRUE(url.host().startsWith(u"127."_s)) << url.toString().toStdString();
}

// Button1Click reports, in modal boxes, the language found from LC_ALL; each EnvGuard puts the
// variable back at the end of its scope. Two clicks yield four boxes, compared in order, so at
// least one click shows more than one box.
TEST_F(LoginLanguage, LanguageTestButton)
{
    auto w = openLogin();
    {
        test::EnvGuard locale("LC_ALL", QByteArray("zh_CN.UTF-8"));
        w->Button1Click();
    }
    {
        test::EnvGuard locale("LC_ALL", QByteArray("en_US.UTF-8"));
        w->Button1Click();
    }
    QStringList texts;
    for (const test::SeenBox &box : modals->boxes)
        texts << box.text;
    EXPECT_EQ(texts, (QStringList{u"是简体"_s, u"漢字繁簡轉換"_s, u"汉字繁简转换"_s, u"其它"_s}));
}

// The update window takes its texts from the language code that is current when it is built. The
// expected size is 379x94 and the message wraps. Closing it without pressing a button leaves
// UpdateChoice empty.
TEST_F(LoginLanguage, UpdateWindowTextsFollowTheLanguage)
{
    struct Case {
        int code;
        QString caption;
        QString download;
        QString cancel;
        QString message;
    };
    const QString zh = u"已经有新版，请立即下载更新，否则可能无法使用"_s;
    const Case cases[] = {
        {0, u"软件更新"_s, u"立即下载"_s, u"下次再说"_s, zh},
        {2, u"Update"_s, u"Download"_s, u"Cancel"_s,
         u"There have been updated version, the old version may not be available, we strongly "
         u"recommend that you download the latest version"_s},
        {3, u"軟件更新"_s, u"立即下載"_s, u"下次再說"_s, ToTraditional(zh)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // Set before the form is constructed, so the form reads this code.
        Session().LanguageCode = c.code;
        TForm6 f;
        f.show();
        EXPECT_EQ(f.size(), QSize(379, 94));
        EXPECT_EQ(f.windowTitle(), c.caption);
        EXPECT_EQ(f.sLabel1->text(), c.message);
        EXPECT_TRUE(f.sLabel1->wordWrap());
        EXPECT_EQ(f.sButton1->text(), c.download);
        EXPECT_EQ(f.sButton2->text(), c.cancel);
        f.close();
    }
    EXPECT_TRUE(Session().UpdateChoice.isEmpty());
}

// vercheck ticks every 15000 ms. With a server version of "2.6", each of the first two ticks shows
// a balloon for 10000 ms, and the count reaches 2. The third tick stops the timer without a
// balloon. The balloon title follows the language code at the time of each tick.
TEST_F(LoginLanguage, ReminderShowsTwoBalloonsAndStopsAtTheThirdTick)
{
    Tfrmmain &m = mainWindow();
    Session().ServerVersion = u"2.6"_s;
    Session().UpdateBalloonCount = 0;
    m.vercheck->start();
    EXPECT_EQ(m.vercheck->interval(), 15000);

    m.vercheckTimer();
    ASSERT_TRUE(m.RzTrayIcon1->lastBalloon());
    EXPECT_EQ(m.RzTrayIcon1->lastBalloon()->title, u"更新提示"_s);
    EXPECT_EQ(m.RzTrayIcon1->lastBalloon()->text, u"已经有更新版本，强烈建议您下载最新版本"_s);
    EXPECT_EQ(m.RzTrayIcon1->lastBalloon()->timeoutMs, 10000);

    // A change of language tells the second balloon from the first.
    Session().LanguageCode = 2;
    m.vercheckTimer();
    EXPECT_EQ(m.RzTrayIcon1->lastBalloon()->title, u"Update Info"_s);
    EXPECT_TRUE(m.vercheck->isActive());
    EXPECT_EQ(Session().UpdateBalloonCount, 2);

    // A third balloon would carry the Simplified title for code 1; the unchanged English title
    // shows that none appeared.
    Session().LanguageCode = 1;
    m.vercheckTimer();
    EXPECT_FALSE(m.vercheck->isActive());
    EXPECT_EQ(m.RzTrayIcon1->lastBalloon()->title, u"Update Info"_s); // no third balloon
}

// After a login, N14Click fetches a new catalogue without any message box and refills the area box
// (2 items) and the tree (3 rows). When the refresh endpoint returns empty replies on both hosts,
// one box is shown and the old catalogue and its rows stay in place.
TEST_F(LoginLanguage, RefreshReplacesTheCatalogueOrKeepsItWithAMessage)
{
    Tfrmmain &m = mainWindow();
    auto w = openLogin();
    login(*w, u"demo"_s, u"demo123"_s);
    ASSERT_TRUE(Session().LoggedIn);
    // Held so that the later check compares identity: a refresh must install a different catalogue
    // object.
    const auto first = Session().LineCatalogue;

    m.N14Click();
    EXPECT_TRUE(modals->boxes.empty());
    ASSERT_TRUE(Session().LineCatalogue);
    EXPECT_NE(Session().LineCatalogue, first);
    EXPECT_EQ(m.AreaTxt2->count(), 2);
    EXPECT_EQ(m.AreaTxt2->itemText(0), u"华东电信"_s);
    EXPECT_EQ(m.vt1->model()->rowCount(), 3);

    ASSERT_TRUE(
        backend->setFault(u"both"_s, u"/sysadmin/useradmin/flushvpnlistqx25.php"_s, u"empty"_s));
    const auto kept = Session().LineCatalogue;
    m.N14Click();
    ASSERT_EQ(modals->boxes.size(), 1u);
    EXPECT_EQ(modals->boxes[0].text, u"无法更新服务器列表，请稍后再试"_s);
    EXPECT_EQ(Session().LineCatalogue, kept);
    EXPECT_EQ(m.vt1->model()->rowCount(), 3);
}

} // namespace
} // namespace voltari
