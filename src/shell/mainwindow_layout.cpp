// The main window's controls at their places, and its timers.
#include "lines/linetreemodel.h"
#include "shell/browserview.h"
#include "shell/delay.h"
#include "shell/pas_mainfrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>

namespace voltari {

namespace {

// Fixed size of the central client area. The constructor fixes the layout's size constraint, so
// the window's size follows from this plus the menu bar.
constexpr int kClientWidth = 797;
constexpr int kClientHeight = 513;

// Sets the object name from a Latin-1 name and returns the same pointer, still typed as W. That
// lets a call be wrapped and assigned straight to a typed member.
template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Names the widget, then gives it an absolute geometry in its parent's coordinates. There is no
// layout, so these numbers are the final positions.
template <typename W> W *placed(W *widget, const char *name, int x, int y, int w, int h)
{
    named(widget, name)->setGeometry(x, y, w, h);
    return widget;
}

// Labels are forced to plain text, so text put in them later is never read as rich text.
QLabel *label(QWidget *parent, const char *name, const QString &text, int x, int y, int w, int h)
{
    auto *made = placed(new QLabel(text, parent), name, x, y, w, h);
    made->setTextFormat(Qt::PlainText);
    return made;
}

// Every bold button has the same fixed size of 130 by 45. The font grows by 15 percent, so for
// example a 9 pt font becomes 10.35 pt.
QPushButton *boldButton(QWidget *parent, const char *name, const QString &text, int x, int y)
{
    auto *button = placed(new QPushButton(text, parent), name, x, y, 130, 45);
    QFont font = button->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.15);
    button->setFont(font);
    return button;
}

// Controls other handlers use but the user never sees.
template <typename W> W *hidden(W *widget, const char *name)
{
    // The hidden widgets are still created and parented, so handlers can read and set them as
    // usual.
    named(widget, name)->hide();
    return widget;
}

} // namespace

// Builds every widget under one client widget at absolute positions. It must run before
// createMenus, which hands statuslabel to the tray icon, and before wireHandlers, which connects
// these widgets' signals.
void Tfrmmain::createControls()
{
    auto *client = named(new QWidget(this), "client");
    client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(client);

    // Top strip of the window, 790 pixels wide, holding the first browser view.
    web1 = placed(new BrowserView(client), "web1", 3, 1, 790, 75);

    // Children of this frame use coordinates relative to the frame, not to the client area.
    GroupBox2 = placed(new QGroupBox(client), "GroupBox2", 6, 77, 380, 110);
    // Rows inside the frame: area, line, protocol, mode.
    const int labelX = 10, boxX = 66, boxW = 234, buttonX = 306, buttonW = 68;
    sLabel2 = label(GroupBox2, "sLabel2", QStringLiteral("地区："), labelX, 8, 56, 22);
    AreaTxt2 = placed(new QComboBox(GroupBox2), "AreaTxt2", boxX, 7, boxW, 24);
    btn_speed = placed(new QPushButton(QStringLiteral("批量测速"), GroupBox2), "btn_speed", buttonX,
                       7, buttonW, 24);
    sLabel3 = label(GroupBox2, "sLabel3", QStringLiteral("线路："), labelX, 34, 56, 22);
    IPAddrTxt = placed(new QComboBox(GroupBox2), "IPAddrTxt", boxX, 33, boxW, 24);
    cesu = placed(new QPushButton(QStringLiteral("单个测速"), GroupBox2), "cesu", buttonX, 33,
                  buttonW, 24);
    sLabel4 = label(GroupBox2, "sLabel4", QStringLiteral("协议："), labelX, 59, 56, 22);
    const QString protocolHint =
        QStringLiteral("PPTP连接：最常用的连接方式，连接速度快而稳定，适合大部分网络\n"
                       "L2TP连接：适合少数网吧网/教育网/铁通网/公司局域网等多样化网络");
    // The two radio buttons share GroupBox2 as their parent, so checking one unchecks the other.
    // PPTP is checked at the start.
    rb_pptp =
        placed(new QRadioButton(QStringLiteral("PPTP"), GroupBox2), "rb_pptp", boxX, 59, 60, 22);
    rb_pptp->setChecked(true);
    rb_pptp->setToolTip(protocolHint);
    rb_lp2p = placed(new QRadioButton(QStringLiteral("L2TP"), GroupBox2), "rb_lp2p", boxX + 64, 59,
                     60, 22);
    rb_lp2p->setToolTip(protocolHint);
    sCheckBox1 = placed(new QCheckBox(QStringLiteral("增强加密"), GroupBox2), "sCheckBox1",
                        boxX + 134, 59, 170, 22);
    sCheckBox1->setToolTip(QStringLiteral("采用128位强加密；用于增强web访问的稳定性和安全性"));
    sLabel5 = label(GroupBox2, "sLabel5", QStringLiteral("模式："), labelX, 84, 56, 22);
    // Holds a single item, so index 0 is the only choice at the start.
    routetype = placed(new QComboBox(GroupBox2), "routetype", boxX, 84, 120, 22);
    routetype->addItem(QStringLiteral("全局加速"));
    routetype->setCurrentIndex(0);
    routetype->setToolTip(
        QStringLiteral("全局加速：本地所有连接数据包括游戏/QQ/网页等全部走您连接的线路。\n\n"
                       "海外加速：境内的连接数据走本地网络；境外的连接数据走您连接的线路"));

    linenametxt = placed(new QLineEdit(client), "linenametxt", 6, 191, 315, 23);
    linenamesearch =
        placed(new QPushButton(QStringLiteral("搜索"), client), "linenamesearch", 325, 190, 61, 25);

    // The tree is used as a flat list. It has no root decoration or expansion, selects single
    // whole rows and never edits. Right clicks reach showLineMenu through
    // customContextMenuRequested.
    vt1 = placed(new QTreeView(client), "vt1", 6, 216, 380, 257);
    vt1Model = named(new LineTreeModel(vt1), "vt1Model");
    vt1->setModel(vt1Model);
    vt1->setItemDelegate(new LineCellDelegate(vt1));
    vt1->setRootIsDecorated(false);
    vt1->setItemsExpandable(false);
    vt1->setUniformRowHeights(true);
    vt1->setAllColumnsShowFocus(true);
    vt1->setSelectionBehavior(QAbstractItemView::SelectRows);
    vt1->setSelectionMode(QAbstractItemView::SingleSelection);
    vt1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vt1->setContextMenuPolicy(Qt::CustomContextMenu);
    vt1->setSortingEnabled(false); // the header click sorts, with its own rule
    QHeaderView *header = vt1->header();
    header->setFixedHeight(22);
    header->setSectionsClickable(true);
    // Sections can be reordered by the user. resizeSection takes logical indexes, so the widths
    // below still follow the model's columns.
    header->setSectionsMovable(true);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSortIndicatorShown(true);
    // The indicator starts from the model's own sort column and direction, so it is right before
    // the first header click.
    header->setSortIndicator(vt1Model->sortColumn(), vt1Model->sortDirection());
    // Widths for the first four columns only. Any further columns keep the header's default width.
    const int widths[] = {150, 80, 70, 55};
    for (int column = 0; column < 4; ++column)
        header->resizeSection(column, widths[column]);

    // Disconnect starts disabled because no link is up when the window is built.
    btn_conn = boldButton(client, "btn_conn", QStringLiteral("启动连接"), 439, 94);
    btn_disconn = boldButton(client, "btn_disconn", QStringLiteral("断开连接"), 637, 94);
    btn_disconn->setEnabled(false);

    web2 = placed(new BrowserView(client), "web2", 393, 157, 400, 316);

    // Bottom strip of the window. Its only visible edge is the 2-pixel sunken line at its top.
    Panel1 = placed(new QFrame(client), "Panel1", 6, 475, 787, 38);
    Panel1->setFrameShape(QFrame::NoFrame);
    auto *split = named(new QFrame(Panel1), "Panel1Line");
    split->setGeometry(0, 0, 787, 2);
    split->setFrameShape(QFrame::HLine);
    split->setFrameShadow(QFrame::Sunken);
    statuslabel = label(Panel1, "statuslabel", QStringLiteral("未连接"), 6, 5, 347, 17);
    // The status text is drawn red by changing the palette's WindowText role, not through markup,
    // because the label shows plain text.
    QPalette red = statuslabel->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    statuslabel->setPalette(red);
    protocollabel =
        label(Panel1, "protocollabel", QStringLiteral("连接方式：自动"), 6, 21, 258, 17);
    linelabel = label(Panel1, "linelabel", QString(), 270, 5, 252, 17);
    localiplabel = label(Panel1, "localiplabel", QString(), 270, 21, 252, 17);
    datalabel = label(Panel1, "datalabel", QString(), 528, 4, 253, 17);
    // The right-hand column of the strip is right-aligned so its text ends at the panel edge.
    datalabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    userlabel = label(Panel1, "userlabel", QString(), 528, 21, 253, 17);
    userlabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    AreaTxt = hidden(new QComboBox(client), "AreaTxt");
    com_game = hidden(new QComboBox(client), "com_game");
    // Disabled as well as hidden, and the event filter also discards its key presses.
    com_game->setEnabled(false);
    StatusBar1 = hidden(new QStatusBar(client), "StatusBar1");
    const int panelWidths[] = {200, 220, 200};
    // Three plain-text panels named StatusBar1Panel0 to StatusBar1Panel2, with fixed widths of
    // 200, 220 and 200, added left to right. The status bar holding them is hidden.
    for (int i = 0; i < 3; ++i) {
        statusPanel[i] = new QLabel(StatusBar1);
        statusPanel[i]->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
        statusPanel[i]->setTextFormat(Qt::PlainText);
        statusPanel[i]->setFixedWidth(panelWidths[i]);
        StatusBar1->addWidget(statusPanel[i]);
    }
    sb001 = hidden(new QLabel(client), "sb001");
    sb001->setTextFormat(Qt::PlainText);
    // lbl_info and btn_zz are not hidden themselves. They stay unseen because their parent frame
    // is hidden.
    pan_button = hidden(new QFrame(client), "pan_button");
    lbl_info = named(new QLabel(pan_button), "lbl_info");
    lbl_info->setTextFormat(Qt::PlainText);
    btn_zz = named(new QPushButton(QStringLiteral("启用中转(&Z)"), pan_button), "btn_zz");
    Button1 = hidden(new QPushButton(QStringLiteral("Button1"), client), "Button1");
    btn_conn2 = hidden(new QPushButton(QStringLiteral("l2tp"), client), "btn_conn2");
    sButton1 = hidden(new QPushButton(QStringLiteral("加载路由表"), client), "sButton1");
    sButton2 = hidden(new QPushButton(QStringLiteral("删除路由表"), client), "sButton2");
    sButton3 = hidden(new QPushButton(QStringLiteral("查看网卡"), client), "sButton3");
}

// Creates twelve timers from one table of member, name and interval. Each interval is given in
// milliseconds before ScaledMs; for example 218000 is 218 s and 900000 is 15 minutes. Only the
// interval is set here, so no timer is started by this method.
void Tfrmmain::createTimers()
{
    struct TimerEntry {
        QTimer **timer;
        const char *name;
        int intervalMs;
    };
    const TimerEntry timers[] = {
        {&mainshow, "mainshow", 1000},
        {&Timer1, "Timer1", 2000},
        {&Timer2, "Timer2", 1000},
        {&rast12, "rast12", 4000},
        {&statuscheck, "statuscheck", 218000},
        {&dialupcheck, "dialupcheck", 14000},
        {&dialupstatus, "dialupstatus", 1000},
        {&datecheck, "datecheck", 900000},
        {&vercheck, "vercheck", 15000},
        {&autodialstatus, "autodialstatus", 20000},
        {&autochangeline, "autochangeline", 30000},
        {&onechangetime, "onechangetime", 15000},
    };
    for (const TimerEntry &entry : timers) {
        // Each timer is parented to the window and is deleted with it.
        auto *timer = named(new QTimer(this), entry.name);
        timer->setInterval(ScaledMs(entry.intervalMs));
        *entry.timer = timer;
    }
}

} // namespace voltari
