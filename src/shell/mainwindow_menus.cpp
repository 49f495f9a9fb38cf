// The main window's menus and tray, and the handlers of their items.
#include "dialogs/accountdialogs.h"
#include "dialogs/settingsdialog.h"
#include "netcfg/routeplan.h"
#include "shell/mainwindowtexts.h"
#include "shell/messagebox.h"
#include "shell/openbrowser.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"
#include "shell/trayicon.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>

namespace voltari {

namespace {

// Adds the action at the end of the menu, so the call order is the menu order. An invisible action
// stays in the menu with its connections and is only not shown.
QAction *item(QWidget *menu, const char *name, const QString &text, bool visible = true)
{
    auto *action = new QAction(text, menu);
    action->setObjectName(QLatin1String(name));
    action->setVisible(visible);
    menu->addAction(action);
    return action;
}

// Only creates the menu. The caller adds it to the menu bar, or uses it alone as a popup, as with
// taskmenu1 and linemenu.
QMenu *submenu(QWidget *parent, const char *name, const QString &title)
{
    auto *menu = new QMenu(title, parent);
    menu->setObjectName(QLatin1String(name));
    return menu;
}

} // namespace

// Needs statuslabel from createControls, which the tray icon receives at the end.
void Tfrmmain::createMenus()
{
    QMenuBar *mm1 = menuBar();
    mm1->setObjectName(QStringLiteral("mm1"));

    N2 = submenu(mm1, "N2", QStringLiteral("帐户管理"));
    mm1->addMenu(N2);
    N11 = item(N2, "N11", QStringLiteral("帐户注册"));
    N3 = item(N2, "N3", QStringLiteral("帐户充值"));
    N4 = item(N2, "N4", QStringLiteral("修改密码"));
    N10 = item(N2, "N10", QStringLiteral("登录查询"), false);

    H1 = submenu(mm1, "H1", QStringLiteral("使用帮助"));
    // The help menu is added, but its entry on the menu bar is hidden. Its actions still exist and
    // are connected in wireHandlers.
    mm1->addMenu(H1)->setVisible(false);
    V1 = item(H1, "V1", QStringLiteral("使用教程"));
    A1 = item(H1, "A1", QStringLiteral("常见问题"));
    N12 = item(H1, "N12", QStringLiteral("用户须知"));
    N13 = item(H1, "N13", QStringLiteral("新闻公告"));
    N1 = item(H1, "N1", QStringLiteral("关于"));

    O1 = submenu(mm1, "O1", QStringLiteral("刷新线路"));
    mm1->addMenu(O1);
    N14 = item(O1, "N14", QStringLiteral("刷新线路"));

    // These actions sit directly on the menu bar as top-level items. L2TPQ1 and onechangeline
    // start invisible.
    L2TPQ1 = item(mm1, "L2TPQ1", QStringLiteral("L2TP强制生效"), false);
    N15 = item(mm1, "N15", QStringLiteral("高级设置"));
    onechangeline = item(mm1, "onechangeline", QStringLiteral("一键换IP"), false);

    // Popup of the tray icon, with no title. Its connect and disconnect items start invisible.
    taskmenu1 = submenu(this, "taskmenu1", QString());
    N9 = item(taskmenu1, "N9", QStringLiteral("显示主界面"));
    N7 = item(taskmenu1, "N7", QStringLiteral("退出"));
    N5 = item(taskmenu1, "N5", QStringLiteral("连接"), false);
    N6 = item(taskmenu1, "N6", QStringLiteral("断开"), false);
    N16 = item(taskmenu1, "N16", QStringLiteral("高级设置"));
    N8 = item(taskmenu1, "N8", QStringLiteral("关于"));

    linemenu = submenu(this, "linemenu", QString());
    N17 = item(linemenu, "N17", QStringLiteral("单个测速"));
    N18 = item(linemenu, "N18", QStringLiteral("启用连接"));
    N19 = item(linemenu, "N19", QStringLiteral("复制线路名称"));

    // The tray icon gets the popup menu and the status label made in createControls.
    RzTrayIcon1 = new TRzTrayIcon(this);
    RzTrayIcon1->setObjectName(QStringLiteral("RzTrayIcon1"));
    RzTrayIcon1->setPopupMenu(taskmenu1);
    RzTrayIcon1->setStatusLine(statuslabel);
}

void Tfrmmain::N1Click()
{
    // Reads the language code atomically, because probe workers also read this field.
    const MessageText about = AboutBox(Session().LanguageCode.load());
    ShowMessageBox(this, QMessageBox::NoIcon, about.caption, about.text);
}

void Tfrmmain::N10Click()
{
    OpenInBrowser(AccountQueryUrl());
}

void Tfrmmain::V1Click()
{
    OpenInBrowser(HelpPageUrl(HelpPage::Tutorial));
}

void Tfrmmain::A1Click()
{
    OpenInBrowser(HelpPageUrl(HelpPage::Faq));
}

void Tfrmmain::N12Click()
{
    OpenInBrowser(HelpPageUrl(HelpPage::Readme));
}

void Tfrmmain::N13Click()
{
    OpenInBrowser(HelpPageUrl(HelpPage::News));
}

void Tfrmmain::N11Click()
{
    ShowRegistrationDialog();
}

void Tfrmmain::N3Click()
{
    ShowRechargeDialog();
}

void Tfrmmain::N4Click()
{
    ShowPasswordDialog();
}

void Tfrmmain::N15Click()
{
    ShowSettingsDialog(this);
}

void Tfrmmain::N16Click()
{
    // The tray's settings item runs the same handler as the menu bar's item.
    N15Click();
}

void Tfrmmain::N19Click()
{
    // Copies the text currently shown in IPAddrTxt.
    QGuiApplication::clipboard()->setText(IPAddrTxt->currentText());
}

void Tfrmmain::com_gameClick()
{
    // Acts only when an item is selected (index 0 or more) and a route plan exists. The
    // constructor leaves m_routePlan empty when the platform has no ip component.
    if (com_game->currentIndex() >= 0 && m_routePlan)
        m_routePlan->BuildModeRoutes(com_game->currentText());
}

void Tfrmmain::Button1Click()
{
    // Shows a 16-digit random number under the application title.
    ShowMessageBox(this, QMessageBox::NoIcon, AppTitle(), RandomDigits(16));
}

} // namespace voltari
