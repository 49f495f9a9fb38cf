// The main window driven offscreen: layout, menus, first show, closing and the tray.
#include "lines/linetreemodel.h"
#include "netcfg/routejournal.h"
#include "netcfg/routeplan.h"
#include "service/credentials.h"
#include "shell/browserview.h"
#include "shell/language.h"
#include "shell/mainwindowtest.h"
#include "shell/signalwatch.h"
#include "shell/trayicon.h"
#include "support/messageboxdriver.h"
#include "textweb/codecs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <csignal>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

// Two areas in brackets, each followed by name=value lines: three lines in the first area and two
// in the second, the counts and order the first-show cases expect.
const QString kCatalogue = u"[华东电信]\n上海01=s1,76%,1,2\n杭州02=s2,44%,0,3\n上海03=s3,9%,1,1\n"
                           "[华南电信]\n广州01=s4,10%,1,1\n深圳02=s5,20%,0,1\n"_s;

class MainWindow : public test::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The catalogue is loaded only after the base SetUp has prepared the test environment.
        loadCatalogue(kCatalogue);
    }

    // Line names in the model's row order, to compare with the lines of the chosen area.
    QStringList rowNames() const
    {
        QStringList names;
        for (const ps &row : frm->vt1Model->rows())
            names.append(row.name);
        return names;
    }

    // A default route via 192.168.1.1 and, when asked, the host route a dial added.
    void fillRouteTable(bool withServiceRoute)
    {
        IpRoute defaultRoute;
        defaultRoute.nextHop = 0xC0A80101;
        defaultRoute.interfaceIndex = 2;
        // Destination and mask are not set on this row; the exit tests expect the single row left
        // afterwards to have mask 0.
        ip->table.rows.push_back(defaultRoute);
        if (withServiceRoute) {
            IpRoute host;
            host.destination = 0xCB007109; // 203.0.113.9
            host.mask = 0xFFFFFFFF;
            host.nextHop = 0xC0A80101;
            host.interfaceIndex = 2;
            ip->table.rows.push_back(host);
        }
    }
};

TEST_F(MainWindow, FixedClientAreaAndPlaces)
{
    frm = std::make_unique<Tfrmmain>();
    frm->show();
    EXPECT_EQ(frm->centralWidget()->size(), QSize(797, 513));
    // Equal minimum and maximum sizes fix the window size, and the maximise button is dropped from
    // the window flags.
    EXPECT_EQ(frm->minimumSize(), frm->maximumSize());
    EXPECT_FALSE(frm->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(frm->windowFlags() & Qt::WindowMinimizeButtonHint);

    // Expected geometries in parent coordinates, checked one widget at a time with its object name
    // in the failure text.
    const std::pair<QWidget *, QRect> places[] = {
        {frm->web1, {3, 1, 790, 75}},           {frm->GroupBox2, {6, 77, 380, 110}},
        {frm->vt1, {6, 216, 380, 257}},         {frm->btn_conn, {439, 94, 130, 45}},
        {frm->btn_disconn, {637, 94, 130, 45}}, {frm->web2, {393, 157, 400, 316}},
        {frm->Panel1, {6, 475, 787, 38}},
    };
    for (const auto &[widget, rect] : places)
        EXPECT_EQ(widget->geometry(), rect) << widget->objectName().toStdString();
    EXPECT_EQ(frm->linenametxt->pos(), QPoint(6, 191));
    EXPECT_EQ(frm->linenametxt->width(), 315);
    EXPECT_EQ(frm->AreaTxt2->width(), 234);
    EXPECT_EQ(frm->IPAddrTxt->width(), 234);
    EXPECT_EQ(frm->routetype->width(), 120);
    EXPECT_TRUE(frm->btn_conn->font().bold());
    EXPECT_FALSE(frm->btn_disconn->isEnabled());
    EXPECT_EQ(frm->statuslabel->text(), u"未连接"_s);

    QHeaderView *header = frm->vt1->header();
    EXPECT_EQ(header->height(), 22);
    // Header widths and Simplified labels, the default session language, for columns 0 to 3.
    const int widths[] = {150, 80, 70, 55};
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(header->sectionSize(column), widths[column]);
        EXPECT_EQ(frm->vt1Model->headerData(column, Qt::Horizontal, Qt::DisplayRole),
                  QStringList({u"线路名称"_s, u"延时(ms)"_s, u"在线率"_s, u"L2TP"_s})[column]);
    }
    EXPECT_FALSE(frm->vt1->rootIsDecorated());

    // Controls the user never sees.
    const QWidget *const neverSeen[] = {
        frm->AreaTxt, frm->com_game,  frm->StatusBar1, frm->sb001,    frm->pan_button,
        frm->Button1, frm->btn_conn2, frm->sButton1,   frm->sButton2, frm->sButton3};
    for (const QWidget *w : neverSeen)
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    // com_game is disabled as well as hidden.
    EXPECT_FALSE(frm->com_game->isEnabled());
}

TEST_F(MainWindow, EveryCaptionTargetCarriesItsName)
{
    frm = std::make_unique<Tfrmmain>();
    // Each Main caption row other than the title must name an object that findChild can find by
    // object name; title rows are skipped since they name no child.
    for (const CaptionRow &row : CaptionTable()) {
        if (row.window != CaptionWindow::Main || row.kind == CaptionKind::Title)
            continue;
        EXPECT_NE(frm->findChild<QObject *>(QLatin1String(row.target)), nullptr) << row.target;
    }
    EXPECT_EQ(frm->menuBar()->objectName(), u"mm1"_s);
}

TEST_F(MainWindow, MenusShowOnlyTheirVisibleItems)
{
    frm = std::make_unique<Tfrmmain>();
    // For submenus the visibility checked is that of the submenu's menu action.
    for (QAction *hidden :
         {frm->N10, frm->H1->menuAction(), frm->L2TPQ1, frm->onechangeline, frm->N5, frm->N6})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    for (QAction *shown :
         {frm->N2->menuAction(), frm->N11, frm->N3, frm->N4, frm->O1->menuAction(), frm->N14,
          frm->N15, frm->N9, frm->N7, frm->N16, frm->N8, frm->N17, frm->N18, frm->N19})
        EXPECT_TRUE(shown->isVisible()) << shown->objectName().toStdString();
    EXPECT_EQ(frm->N2->title(), u"帐户管理"_s);
    EXPECT_EQ(frm->N18->text(), u"启用连接"_s);
}

TEST_F(MainWindow, TimersStartStoppedWithTheirIntervals)
{
    frm = std::make_unique<Tfrmmain>();
    // Intervals in milliseconds; after construction every timer is stopped.
    const std::pair<QTimer *, int> timers[] = {
        {frm->mainshow, 1000},        {frm->Timer1, 2000},          {frm->Timer2, 1000},
        {frm->rast12, 4000},          {frm->statuscheck, 218000},   {frm->dialupcheck, 14000},
        {frm->dialupstatus, 1000},    {frm->datecheck, 900000},     {frm->vercheck, 15000},
        {frm->autodialstatus, 20000}, {frm->autochangeline, 30000}, {frm->onechangetime, 15000},
    };
    for (const auto &[timer, interval] : timers) {
        EXPECT_EQ(timer->interval(), interval) << timer->objectName().toStdString();
        EXPECT_FALSE(timer->isActive()) << timer->objectName().toStdString();
    }
}

TEST_F(MainWindow, FirstShowRestoresTheStoredSelection)
{
    struct Case {
        const char *what;
        std::optional<QString> area;
        std::optional<QString> line;
        QString expectedArea;
        QString expectedLine;
        QStringList expectedRows;
    };
    const QStringList east = {u"上海01"_s, u"杭州02"_s, u"上海03"_s};
    const QStringList south = {u"广州01"_s, u"深圳02"_s};
    // Stored area and line indices: a missing, negative, too large or non-numeric area falls back
    // to the first area and its first line, while a valid pair picks within that area, so 0 and 2
    // give 上海03 and 1 and 1 give 深圳02.
    const Case cases[] = {
        {"nothing stored", std::nullopt, std::nullopt, u"华东电信"_s, u"上海01"_s, east},
        {"stored", u"1"_s, u"1"_s, u"华南电信"_s, u"深圳02"_s, south},
        {"minus one", u"-1"_s, u"-1"_s, u"华东电信"_s, u"上海01"_s, east},
        {"line kept", u"0"_s, u"2"_s, u"华东电信"_s, u"上海03"_s, east},
        {"area beyond the list", u"9"_s, u"1"_s, u"华东电信"_s, u"上海01"_s, east},
        {"not a number", u"x"_s, u"1"_s, u"华东电信"_s, u"上海01"_s, east},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The machine key is deleted each round so one case's stored positions do not reach the
        // next; opening the window creates it again.
        registry->deleteKey(RegistryHive::LocalMachine, u"SOFTWARE\\vpnclient"_s);
        if (c.area)
            storePosition(u"AREACombobox2"_s, *c.area);
        if (c.line)
            storePosition(u"IPCombobox2"_s, *c.line);
        Tfrmmain &main = openMain();
        EXPECT_TRUE(registry->keyExists(RegistryHive::LocalMachine, u"SOFTWARE\\vpnclient"_s));
        EXPECT_EQ(main.AreaTxt2->currentText(), c.expectedArea);
        EXPECT_EQ(main.IPAddrTxt->currentText(), c.expectedLine);
        EXPECT_EQ(rowNames(), c.expectedRows);
        EXPECT_EQ(main.linelabel->text(), u"当前节点："_s + c.expectedLine);
    }
}

TEST_F(MainWindow, FirstShowWorkRunsOnceFromTheTimer)
{
    SessionState &s = Session();
    s.RouteListOffered = u"2"_s;
    frm = std::make_unique<Tfrmmain>();
    frm->show();
    // Showing marks the first-show work pending as "2" and starts the mainshow timer; one tick
    // does the work, sets "1" and stops the timer.
    EXPECT_EQ(s.MainShowPending, u"2"_s);
    EXPECT_TRUE(frm->mainshow->isActive());
    frm->mainshowTimer();
    EXPECT_EQ(s.MainShowPending, u"1"_s);
    EXPECT_FALSE(frm->mainshow->isActive());

    // The check codes must match those computed from the session's user and password hashes.
    const CheckCodes codes = ComputeCheckCodes(s.UserHash, s.PassHash);
    EXPECT_EQ(s.CheckCodeA, codes.a);
    EXPECT_EQ(s.CheckCodeB, codes.b);
    // With the route list offered as "2" the mode controls show; the next test hides them with
    // "1".
    EXPECT_FALSE(frm->routetype->isHidden());
    EXPECT_FALSE(frm->sLabel5->isHidden());
    EXPECT_EQ(frm->web1->url(), QUrl(u"http://127.0.0.1:8000/qxclient25/maintop.htm"_s));
    EXPECT_EQ(frm->web2->url(), QUrl(u"http://127.0.0.1:8000/qxclient25/news.htm"_s));

    // A tick with nothing pending does nothing.
    frm->linelabel->clear();
    frm->mainshowTimer();
    EXPECT_TRUE(frm->linelabel->text().isEmpty());

    // Shown again (back from the tray): the work is not due again for this login.
    frm->hide();
    frm->show();
    EXPECT_EQ(s.MainShowPending, u"1"_s);
    EXPECT_FALSE(frm->mainshow->isActive());
}

TEST_F(MainWindow, ModeControlsHiddenWhenNotOffered)
{
    Session().RouteListOffered = u"1"_s;
    Tfrmmain &main = openMain();
    EXPECT_TRUE(main.routetype->isHidden());
    EXPECT_TRUE(main.sLabel5->isHidden());
}

TEST_F(MainWindow, FirstShowBuildsTheGlobalRoute)
{
    fillRouteTable(false);
    Session().ServiceIp = u"203.0.113.9"_s;
    Tfrmmain &main = openMain();
    ASSERT_NE(main.routePlan(), nullptr);
    EXPECT_EQ(main.routePlan()->first(),
              (Tmyrouter{u"203.0.113.9"_s, u"255.255.255.255"_s, u"192.168.1.1"_s}));
}

TEST_F(MainWindow, CloseWhileConnectedAsksAndNoMinimises)
{
    storePosition(u"AREACombobox2"_s, u"1"_s);
    Tfrmmain &main = openMain();
    main.IPAddrTxt->setCurrentIndex(1);
    Session().LinkUp = true;
    Session().LanguageCode = LanguageEnglish;

    // The driver answers every message box with the given button and records what each box showed.
    test::MessageBoxDriver boxes(QMessageBox::No);
    EXPECT_FALSE(main.close());
    ASSERT_EQ(boxes.seen().size(), 1u);
    const auto &question = boxes.seen()[0];
    EXPECT_EQ(question.text, u"Network is connected, are you sure you want to close it?"_s);
    EXPECT_EQ(question.icon, QMessageBox::Question);
    EXPECT_EQ(question.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(question.title, AppTitle());
    EXPECT_TRUE(main.isVisible());
    // Answering No keeps the window open but minimised, the link up and no line position stored.
    EXPECT_TRUE(main.isMinimized());
    EXPECT_TRUE(Session().LinkUp);
    EXPECT_FALSE(storedPosition(u"IPCombobox2"_s).has_value());

    boxes.setAnswer(QMessageBox::Yes);
    EXPECT_TRUE(main.close());
    EXPECT_EQ(boxes.seen().size(), 2u);
    EXPECT_EQ(storedPosition(u"AREACombobox2"_s), u"1"_s);
    EXPECT_EQ(storedPosition(u"IPCombobox2"_s), u"1"_s);
    EXPECT_FALSE(main.RzTrayIcon1->isEnabled());
}

TEST_F(MainWindow, TrayExitWhileConnectedAsksNothing)
{
    Tfrmmain &main = openMain();
    main.RzTrayIcon1->setEnabled(true);
    Session().LinkUp = true;
    test::MessageBoxDriver boxes(QMessageBox::No);
    // Exit from the tray menu skips the question, drops the link, hides the window and stores area
    // position 0.
    main.N7->trigger();
    EXPECT_TRUE(boxes.seen().empty());
    EXPECT_FALSE(Session().LinkUp);
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(storedPosition(u"AREACombobox2"_s), u"0"_s);
    EXPECT_FALSE(main.RzTrayIcon1->isEnabled());
}

TEST_F(MainWindow, ExitSequenceRemovesRoutesAndScripts)
{
    fillRouteTable(true);
    SessionState &s = Session();
    s.ServiceIp = u"203.0.113.9"_s;
    // Empty scripts in the application folder, which the exit sequence must delete.
    for (const char *name : {"route.bat", "delroute.bat"}) {
        QFile script(s.AppDir + QLatin1String(name));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    }
    Tfrmmain &main = openMain();
    s.RoutesApplied = true;
    s.BatchProbeActive = true;
    // FormClose clears both flags, removes the host route and deletes both scripts.
    main.FormClose();
    EXPECT_FALSE(s.RoutesApplied);
    EXPECT_FALSE(s.BatchProbeActive);
    ASSERT_EQ(ip->table.rows.size(), 1u); // only the default route is left
    EXPECT_EQ(ip->table.rows[0].mask, 0u);
    EXPECT_FALSE(QFile::exists(s.AppDir + u"route.bat"_s));
    EXPECT_FALSE(QFile::exists(s.AppDir + u"delroute.bat"_s));
}

TEST_F(MainWindow, AnExitSignalWhileTheCloseQuestionIsOpenStillLeaves)
{
    Tfrmmain &main = openMain();
    Session().LinkUp = true;
    // On SIGTERM the watch calls ExitOnSignal.
    SignalWatch watch({SIGTERM}, [&main](int) { main.ExitOnSignal(); });
    // The question is left open; the signal comes while it waits.
    bool raised = false;
    QElapsedTimer sinceRaised;
    QTimer poll;
    poll.setInterval(10);
    // Every 10 ms the visible message box is looked for: on first sight SIGTERM is raised, then
    // once an area position has been stored (the exit ran) or 3 seconds have passed, the box is
    // answered No so close() returns.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box || !box->isVisible())
                continue;
            if (!raised) {
                raised = true;
                sinceRaised.start();
                ::raise(SIGTERM);
            } else if (storedPosition(u"AREACombobox2"_s) || sinceRaised.elapsed() > 3000) {
                box->done(QMessageBox::No);
            }
        }
    });
    poll.start();
    main.close();

    EXPECT_TRUE(raised);
    // A stored area position of 0, a dropped link and a disabled tray show the exit sequence ran
    // during the question despite the No answer.
    EXPECT_EQ(storedPosition(u"AREACombobox2"_s), u"0"_s);
    EXPECT_FALSE(Session().LinkUp);
    EXPECT_FALSE(main.RzTrayIcon1->isEnabled());
}

TEST_F(MainWindow, ExitOnSignalRunsTheExitSequenceAndAsksNothing)
{
    fillRouteTable(true);
    SessionState &s = Session();
    s.ServiceIp = u"203.0.113.9"_s;
    storePosition(u"AREACombobox2"_s, u"1"_s);
    Tfrmmain &main = openMain();
    main.IPAddrTxt->setCurrentIndex(1);
    main.RzTrayIcon1->setEnabled(true);
    s.LinkUp = true;
    s.RoutesApplied = true;

    test::MessageBoxDriver boxes(QMessageBox::No);
    // The signal exit asks nothing, removes the host route, stores the line position and hides the
    // window; a second call leaves the route table as it was.
    main.ExitOnSignal();
    EXPECT_TRUE(boxes.seen().empty());
    EXPECT_FALSE(s.LinkUp);
    EXPECT_FALSE(s.RoutesApplied);
    ASSERT_EQ(ip->table.rows.size(), 1u); // only the default route is left
    EXPECT_EQ(storedPosition(u"IPCombobox2"_s), u"1"_s);
    EXPECT_FALSE(main.isVisible());
    EXPECT_FALSE(main.RzTrayIcon1->isEnabled());
    main.ExitOnSignal(); // a second signal during the exit changes nothing
    EXPECT_EQ(ip->table.rows.size(), 1u);
}

TEST_F(MainWindow, AShowRequestBringsTheWindowBackFromTheTray)
{
    Tfrmmain &main = openMain();
    main.hide();
    main.ShowOnRequest();
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(main.isMinimized());
}

TEST_F(MainWindow, FailedLoginWritesNothingToTheMachineHive)
{
    // With no login, closing must not create the machine key at all.
    Session().LoggedIn = false;
    frm = std::make_unique<Tfrmmain>();
    frm->FormClose();
    EXPECT_FALSE(registry->keyExists(RegistryHive::LocalMachine, u"SOFTWARE\\vpnclient"_s));
}

TEST_F(MainWindow, AboutBoxInEachLanguage)
{
    Tfrmmain &main = openMain();
    struct Case {
        int language;
        QAction *item;
        QString caption;
        QString text;
    };
    // English uses item N1 and the other two languages N8; the Traditional caption and text are
    // the converter's output of the Simplified ones.
    const Case cases[] = {
        {LanguageEnglish, main.N1, u"About"_s, u"QX Network Client v2.5"_s},
        {LanguageSimplified, main.N8, u"关于"_s, u"Voltari网络加速器 v2.5"_s},
        {LanguageTraditional, main.N8, ToTraditional(u"关于"_s),
         ToTraditional(u"Voltari网络加速器 v2.5"_s)},
    };
    test::MessageBoxDriver boxes;
    for (const Case &c : cases) {
        Session().LanguageCode = c.language;
        c.item->trigger();
        ASSERT_FALSE(boxes.seen().empty());
        EXPECT_EQ(boxes.seen().back().title, c.caption);
        EXPECT_EQ(boxes.seen().back().text, c.text);
        EXPECT_EQ(boxes.seen().back().buttons, QMessageBox::Ok);
    }
    // One box per trigger, three in all.
    EXPECT_EQ(boxes.seen().size(), 3u);
}

TEST_F(MainWindow, TestButtonShowsSixteenDigits)
{
    Tfrmmain &main = openMain();
    test::MessageBoxDriver boxes;
    // The test button shows a single box whose text is exactly sixteen decimal digits.
    main.Button1Click();
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_TRUE(QRegularExpression(u"^[0-9]{16}$"_s).match(boxes.lastText()).hasMatch())
        << boxes.lastText().toStdString();
}

TEST_F(MainWindow, TrayRemembersTheLastBalloonAndRestoresTheWindow)
{
    Tfrmmain &main = openMain();
    TRzTrayIcon &tray = *main.RzTrayIcon1;
    // No balloon is remembered until one is shown; then its title, text and timeout are kept.
    EXPECT_FALSE(tray.lastBalloon().has_value());
    tray.setEnabled(true);
    tray.setHint(main.windowTitle());
    EXPECT_EQ(tray.hint(), main.windowTitle());
    tray.showBalloon(u"Voltari"_s, u"有新版本"_s, 10000);
    ASSERT_TRUE(tray.lastBalloon().has_value());
    EXPECT_EQ(tray.lastBalloon()->title, u"Voltari"_s);
    EXPECT_EQ(tray.lastBalloon()->text, u"有新版本"_s);
    EXPECT_EQ(tray.lastBalloon()->timeoutMs, 10000);

    main.showMinimized();
    // N9 brings the minimised window back to normal and visible.
    main.N9->trigger();
    EXPECT_FALSE(main.isMinimized());
    EXPECT_TRUE(main.isVisible());
}

} // namespace
} // namespace voltari
