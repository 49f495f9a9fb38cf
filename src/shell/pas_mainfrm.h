#pragma once

// The main window. Handlers are defined in the folder of their subsystem:
// shell (layout, menus, tray, first show, close), lines (line view), service (login
// results, refresh, update reminder), netcfg (routing mode).

#include <QMainWindow>
#include <QStringList>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTimer;
class QPoint;
class QTreeView;

namespace voltari {

class BrowserView;
class IpHelper;
class LineTreeModel;
class RasConnection;
class RasEntry;
class RasStatistics;
class RoutePlan;
class TRzTrayIcon;
struct ForcedDisconnectView;

class Tfrmmain : public QMainWindow {
    Q_OBJECT

public:
    explicit Tfrmmain(QWidget *parent = nullptr);
    ~Tfrmmain() override;

    // Main window creation: runs the modal login; false when the login did not succeed
    // (the window has then run the exit sequence).
    bool FormCreate();

    // --- controls (given names) ---
    BrowserView *web1 = nullptr;
    BrowserView *web2 = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QLabel *sLabel2 = nullptr;
    QLabel *sLabel3 = nullptr;
    QLabel *sLabel4 = nullptr;
    QLabel *sLabel5 = nullptr;
    QComboBox *AreaTxt2 = nullptr;
    QComboBox *IPAddrTxt = nullptr;
    QComboBox *AreaTxt = nullptr;    // hidden mirror of the area list
    QComboBox *routetype = nullptr;
    QComboBox *com_game = nullptr;   // hidden, disabled
    QRadioButton *rb_pptp = nullptr;
    QRadioButton *rb_lp2p = nullptr;
    QCheckBox *sCheckBox1 = nullptr;
    QPushButton *btn_speed = nullptr;
    QPushButton *cesu = nullptr;
    QLineEdit *linenametxt = nullptr;
    QPushButton *linenamesearch = nullptr;
    QTreeView *vt1 = nullptr;
    LineTreeModel *vt1Model = nullptr;
    QPushButton *btn_conn = nullptr;
    QPushButton *btn_disconn = nullptr;
    QFrame *Panel1 = nullptr;
    QLabel *statuslabel = nullptr;
    QLabel *protocollabel = nullptr;
    QLabel *linelabel = nullptr;
    QLabel *localiplabel = nullptr;
    QLabel *datalabel = nullptr;
    QLabel *userlabel = nullptr;
    // Hidden controls other handlers write to or read from.
    QStatusBar *StatusBar1 = nullptr;  // three panels as labels, see statusPanel()
    QLabel *sb001 = nullptr;
    QFrame *pan_button = nullptr;
    QLabel *lbl_info = nullptr;
    QPushButton *btn_zz = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *btn_conn2 = nullptr;
    QPushButton *sButton1 = nullptr;
    QPushButton *sButton2 = nullptr;
    QPushButton *sButton3 = nullptr;
    QLabel *statusPanel[3] = {nullptr, nullptr, nullptr};  // panels of StatusBar1

    // The frame bar of area titles, never visible: captions and the selected item.
    QStringList sbItems;
    int sbSelected = -1;

    // --- menus ---
    QMenu *N2 = nullptr;  // account management
    QAction *N11 = nullptr;
    QAction *N3 = nullptr;
    QAction *N4 = nullptr;
    QAction *N10 = nullptr;  // hidden
    QMenu *H1 = nullptr;     // hidden help menu
    QAction *V1 = nullptr;
    QAction *A1 = nullptr;
    QAction *N12 = nullptr;
    QAction *N13 = nullptr;
    QAction *N1 = nullptr;
    QMenu *O1 = nullptr;
    QAction *N14 = nullptr;
    QAction *L2TPQ1 = nullptr;  // hidden
    QAction *N15 = nullptr;
    QAction *onechangeline = nullptr;  // hidden
    QMenu *taskmenu1 = nullptr;        // tray
    QAction *N9 = nullptr;
    QAction *N7 = nullptr;
    QAction *N5 = nullptr;  // hidden
    QAction *N6 = nullptr;  // hidden
    QAction *N16 = nullptr;
    QAction *N8 = nullptr;
    QMenu *linemenu = nullptr;  // line tree
    QAction *N17 = nullptr;
    QAction *N18 = nullptr;
    QAction *N19 = nullptr;

    TRzTrayIcon *RzTrayIcon1 = nullptr;

    // --- timers (created stopped, given intervals) ---
    QTimer *mainshow = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;
    QTimer *rast12 = nullptr;
    QTimer *statuscheck = nullptr;
    QTimer *dialupcheck = nullptr;
    QTimer *dialupstatus = nullptr;
    QTimer *datecheck = nullptr;
    QTimer *vercheck = nullptr;
    QTimer *autodialstatus = nullptr;
    QTimer *autochangeline = nullptr;
    QTimer *onechangetime = nullptr;

    // --- shell: first show, menus, tray, close (src/shell) ---
    void FormShow();
    void mainshowTimer();
    void N1Click();  // also N8
    void N9Click();
    void N7Click();
    void N10Click();
    void V1Click();
    void A1Click();
    void N12Click();
    void N13Click();
    void N11Click();
    void N3Click();
    void N4Click();
    void N15Click();
    void N16Click();
    void N19Click();
    // True when the window may close; false after "No" (the window is minimised).
    bool FormCloseQuery();
    // Leaves without the "close while connected?" question: drops the link first, then
    // closes through the normal close path (FormClose). The tray's exit and the exit
    // signals (SIGTERM, SIGINT, SIGHUP) come here.
    void closeWithoutQuestion();
    // The exit sequence; ends the process with exit code 0 unless a test disabled that.
    void FormClose();
    // Logout, shutdown or kill: the tray's exit, asking nothing.
    void ExitOnSignal();
    // A second start: the window (or the login over it) comes to the front.
    void ShowOnRequest();
    void com_gameClick();
    void Button1Click();

    // --- lines: the line view (src/lines) ---
    // Throws std::runtime_error when a stored position is not a number.
    void FillLineCombos();
    void RefillLineCombos();
    void AreaTxt2Change();
    void AreaTxtChange();
    // Appends the rows of an area; a non-empty search keeps only names containing it.
    // Returns the error that ended the load early (a malformed line), else empty; the
    // rows before that line stay.
    QString LoadAreaRows(const QString &area, const QString &search);
    // The start-up load of the selected area title (keeps IPAddrTxt's stored position).
    void sbTitleClick();
    void linenamesearchClick();
    void vt1Click();
    void vt1DblClick();
    void vt1HeaderClick(int column);
    void N17Click();
    void N18Click();
    // Batch probing (src/lines/batchprobe.cpp).
    void btn_speedClick();
    void Timer1Timer();
    void UpdateProbeCounter();

    // --- service (src/service) ---
    void N14Click();  // refresh the line list
    void vercheckTimer();
    // While a link made with issued credentials is up (src/service/linkreports.cpp).
    void StatusReport();        // statuscheck
    void CheckAccountExpiry();  // datecheck

    // --- dial: dial sequence, monitor, disconnect and line change (src/dial) ---
    void btn_connClick();   // also N5, N18 and the redial
    void btn_conn2Click();  // the line changes: does not arm the automatic change
    void RemoveDialEntry();
    void rb_pptpClick();
    void rb_lp2pClick();
    void L2TPQ1Click();        // hidden: the L2TP preparation on request
    void ShowDialReadiness();  // first show: says once when no dial can work here
    void dialupstatusTimer();
    void dialupcheckTimer();
    void Timer2Timer();
    void rast12Timer();
    // fromStatusPoll: also deletes the entry and ends the dial's timers (the deadline
    // leaves that to the poll's next tick).
    void EnterConnectedState(bool fromStatusPoll);
    void RestoreIdleControls();
    void RotateAfterFailure();
    void btn_disconnClick();   // also N6 and the forced disconnects; stops the line change
    void btn_disconn2Click();  // the line changes' disconnect
    void autochangelineTimer();
    void NextLineStep();
    void onechangelineClick();  // the manual line change, run by the hotkey
    void onechangetimeTimer();  // the guard against changes in quick succession
    void autodialstatusTimer();  // the redial watch
    // Redials started without an error during this run; never reset.
    int RedialCount = 0;
    // The line-change hotkey (src/dial/hotkey.cpp): a Windows virtual-key code, no
    // modifiers. HotKeyDown runs when the key is pressed anywhere on the desktop.
    void SetHotKeyClick(int virtualKey);
    void RemoveHotKey();
    void HotKeyDown();
    // The key of the last SetHotKeyClick; 0 when none or after RemoveHotKey.
    int registeredHotKey() const { return m_hotkeyKey; }
    // Whether the desktop granted that key (a failure is said in the status line).
    bool hotkeyGranted() const { return m_hotkeyGranted; }

    // --- netcfg (src/netcfg) ---
    void routetypeChange();
    void sButton1Click(); // hidden: add the pending routes
    void sButton2Click(); // hidden: delete the applied routes
    void sButton3Click(); // hidden: one message per line of the adapter list
    // DNS of the physical and the VPN adapter (src/netcfg/dnscontrol_ui.cpp).
    void getlocaldns();
    void setlocaldns(const QString &dnsipgroup);
    void setvpndns(const QString &dnsipgroup);

    // The pending routes of the chosen mode (routerlist) and the route table they go into.
    RoutePlan *routePlan() const { return m_routePlan.get(); }

    // Tests keep the process alive through the exit sequence.
    static void setExitProcessOnClose(bool exitProcess);
    static bool exitProcessOnClose();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void createMenus();
    void createTimers();
    void wireHandlers();
    void showLineMenu(const QPoint &pos);
    void createDialComponents();
    void wireDialHandlers();
    void runDial(bool armAutoChange);
    void lockDialPanel();
    void failureRestore();
    void removeAppliedRoutes();
    void DisconnectLink(bool stopsAutoChange);
    void setStatus(const QString &text, bool red);
    // The line changes' cleaner: false when it failed (the change then ends silently).
    bool clearBrowserState();
    // The user's disconnect, then the reason in the status label and a message box.
    void showForcedDisconnect(const ForcedDisconnectView &view);

    std::shared_ptr<IpHelper> m_ip;
    std::unique_ptr<RoutePlan> m_routePlan;
    std::unique_ptr<RasConnection> m_rasCon;
    std::unique_ptr<RasEntry> m_rasEdt;
    std::unique_ptr<RasStatistics> m_rasPer;
    bool m_exitDone = false;
    bool m_closeUnasked = false;
    bool m_placed = false;
    // The first-show work ran: once per login, not again when the window comes back from
    // the tray.
    bool m_firstShowDone = false;
    int m_hotkeyKey = 0;
    bool m_hotkeyGranted = false;
    QString m_hotkeyFailureShown;
};

// The one main window of the process (set by its constructor).
Tfrmmain *frmmain();

} // namespace voltari
