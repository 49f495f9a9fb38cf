// The main window: creation with the modal login, events, and the wiring of its handlers.
#include "shell/pas_mainfrm.h"

#include "dial/rascomponents.h"
#include "lines/Unit1.h"
#include "lines/linetreemodel.h"
#include "netcfg/routeplan.h"
#include "platform/platform.h"
#include "service/pas_frmlogin.h"
#include "shell/appicon.h"
#include "shell/messagebox.h"
#include "shell/pas_comm.h"
#include "shell/trayicon.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeView>

namespace voltari {

namespace {
// Points at the last constructed main window. Its destructor clears it only while it still points
// at that window.
Tfrmmain *g_frmmain = nullptr;
// Process-wide flag, true by default, set and read through the static accessors below.
bool g_exitProcessOnClose = true;
} // namespace

Tfrmmain *frmmain()
{
    return g_frmmain;
}

void Tfrmmain::setExitProcessOnClose(bool exitProcess)
{
    g_exitProcessOnClose = exitProcess;
}

bool Tfrmmain::exitProcessOnClose()
{
    return g_exitProcessOnClose;
}

// The creation order matters. Controls come before menus because the tray needs statuslabel, and
// timers and dial components must exist before the two wiring steps connect their signals.
Tfrmmain::Tfrmmain(QWidget *parent) : QMainWindow(parent)
{
    g_frmmain = this;
    setObjectName(QStringLiteral("frmmain"));
    setWindowIcon(AppIcon());
    // Single fixed border with minimize but no maximize.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    createControls();
    createMenus();
    createTimers();
    createDialComponents();
    wireHandlers();
    wireDialHandlers();
    // The client area is fixed; the window is that plus the menu bar.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setWindowTitle(AppTitle());

    // A route plan is made only when the platform offers an ip component. Handlers check
    // m_routePlan before use.
    m_ip = platform().ip;
    if (m_ip)
        m_routePlan = std::make_unique<RoutePlan>(*m_ip, platform().registry.get());
}

Tfrmmain::~Tfrmmain()
{
    if (g_frmmain == this)
        g_frmmain = nullptr;
    // The components go with the window.
    SessionState &s = Session();
    // Clears the session's dial pointers only when they still point at this window's components.
    // Pointers to some other owner's components are left alone.
    if (s.RasCon == m_rasCon.get()) {
        s.RasCon = nullptr;
        s.RasEdt = nullptr;
        s.RasPer = nullptr;
    }
}

// Runs the whole login modally before the window is used. It returns false, after FormClose, when
// no login succeeded or the exit sequence already ran. On true the tray icon is enabled and its
// hint is set.
bool Tfrmmain::FormCreate()
{
    setWindowTitle(AppTitle());
    {
        // The whole login runs inside this modal loop.
        Tfrmlogin login;
        login.exec();
    }
    // An exit signal during the login has already run the exit sequence.
    if (!Session().LoggedIn || m_exitDone) {
        FormClose();
        return false;
    }
    RzTrayIcon1->setEnabled(true);
    RzTrayIcon1->setHint(windowTitle());
    return true;
}

void Tfrmmain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Spontaneous shows come from the window system, for example restoring from the taskbar. Only
    // shows the program asks for go on.
    if (event->spontaneous())
        return; // back from minimized: no first-show work
    // Centers the window once, on the available area of its current screen, which leaves out space
    // such as the taskbar.
    if (!m_placed) {
        m_placed = true;
        if (const QScreen *screen = this->screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    // Runs on every non-spontaneous show, not only the first one.
    FormShow();
}

void Tfrmmain::closeEvent(QCloseEvent *event)
{
    // The close goes ahead without asking after the exit sequence or when m_closeUnasked is set.
    // Thanks to the short-circuit, FormCloseQuery asks only otherwise. FormClose runs before the
    // event is accepted.
    if (m_exitDone || m_closeUnasked || FormCloseQuery()) {
        FormClose();
        event->accept();
    } else {
        event->ignore();
    }
}

void Tfrmmain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
}

bool Tfrmmain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == vt1->viewport() && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        // A right click opens the row menu without moving the focus: the menu acts on the
        // line chosen last.
        return true;
    }
    // ShortcutOverride is eaten too, so keys typed while com_game has focus do not fire shortcuts.
    if (watched == com_game &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        return true; // com_gameKeyPress: every key is discarded
    }
    return QMainWindow::eventFilter(watched, event);
}

void Tfrmmain::showLineMenu(const QPoint &pos)
{
    // pos comes in viewport coordinates from customContextMenuRequested and is mapped to the
    // screen for the popup.
    linemenu->popup(vt1->viewport()->mapToGlobal(pos));
}

// Connects the timers, combo boxes, tree and menu actions, so it needs every widget from
// createControls and createMenus. Of the timers, only mainshow, vercheck, statuscheck, datecheck
// and Timer1 get a handler here.
void Tfrmmain::wireHandlers()
{
    connect(mainshow, &QTimer::timeout, this, &Tfrmmain::mainshowTimer);
    connect(vercheck, &QTimer::timeout, this, &Tfrmmain::vercheckTimer);
    connect(statuscheck, &QTimer::timeout, this, &Tfrmmain::StatusReport);
    connect(datecheck, &QTimer::timeout, this, &Tfrmmain::CheckAccountExpiry);

    // activated is emitted only on a user's choice, so setting an index in code does not run these
    // handlers.
    connect(AreaTxt2, &QComboBox::activated, this, &Tfrmmain::AreaTxt2Change);
    connect(AreaTxt, &QComboBox::activated, this, &Tfrmmain::AreaTxtChange);
    connect(routetype, &QComboBox::activated, this, &Tfrmmain::routetypeChange);
    connect(com_game, &QComboBox::activated, this, &Tfrmmain::com_gameClick);
    com_game->installEventFilter(this);

    connect(linenamesearch, &QPushButton::clicked, this, &Tfrmmain::linenamesearchClick);
    connect(linenametxt, &QLineEdit::returnPressed, this, &Tfrmmain::linenamesearchClick);
    connect(vt1, &QTreeView::clicked, this, &Tfrmmain::vt1Click);
    connect(vt1, &QTreeView::doubleClicked, this, &Tfrmmain::vt1DblClick);
    connect(vt1->header(), &QHeaderView::sectionClicked, this, &Tfrmmain::vt1HeaderClick);
    // The model's focused row follows the current index. An invalid index gives row -1.
    connect(vt1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { vt1Model->setFocusedRow(current.row()); });
    connect(vt1, &QTreeView::customContextMenuRequested, this, &Tfrmmain::showLineMenu);
    vt1->viewport()->installEventFilter(this);

    connect(N1, &QAction::triggered, this, &Tfrmmain::N1Click);
    // The tray's About item shares N1Click with the help menu's item.
    connect(N8, &QAction::triggered, this, &Tfrmmain::N1Click);
    connect(N9, &QAction::triggered, this, &Tfrmmain::N9Click);
    connect(N7, &QAction::triggered, this, &Tfrmmain::N7Click);
    connect(N10, &QAction::triggered, this, &Tfrmmain::N10Click);
    connect(V1, &QAction::triggered, this, &Tfrmmain::V1Click);
    connect(A1, &QAction::triggered, this, &Tfrmmain::A1Click);
    connect(N12, &QAction::triggered, this, &Tfrmmain::N12Click);
    connect(N13, &QAction::triggered, this, &Tfrmmain::N13Click);
    connect(N11, &QAction::triggered, this, &Tfrmmain::N11Click);
    connect(N3, &QAction::triggered, this, &Tfrmmain::N3Click);
    connect(N4, &QAction::triggered, this, &Tfrmmain::N4Click);
    connect(N14, &QAction::triggered, this, &Tfrmmain::N14Click);
    connect(N15, &QAction::triggered, this, &Tfrmmain::N15Click);
    connect(N16, &QAction::triggered, this, &Tfrmmain::N16Click);
    connect(N17, &QAction::triggered, this, &Tfrmmain::N17Click);
    // The single-line speed test is handed to the TForm1 belonging to this window.
    connect(cesu, &QPushButton::clicked, this, [this] { TForm1::of(this)->cesuClick(); });
    connect(btn_speed, &QPushButton::clicked, this, &Tfrmmain::btn_speedClick);
    connect(Timer1, &QTimer::timeout, this, &Tfrmmain::Timer1Timer);
    connect(N18, &QAction::triggered, this, &Tfrmmain::N18Click);
    connect(N19, &QAction::triggered, this, &Tfrmmain::N19Click);
    connect(Button1, &QPushButton::clicked, this, &Tfrmmain::Button1Click);
    connect(sButton1, &QPushButton::clicked, this, &Tfrmmain::sButton1Click);
    connect(sButton2, &QPushButton::clicked, this, &Tfrmmain::sButton2Click);
    connect(sButton3, &QPushButton::clicked, this, &Tfrmmain::sButton3Click);
}

} // namespace voltari
