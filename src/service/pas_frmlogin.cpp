/*
 * Builds the login dialog with fixed geometry, connects its buttons and language box to the
 * handlers, and loads the saved preferences. The constructor's order matters: controls exist
 * before handlers are connected, and FormCreate runs last because it fills them. Each show centres
 * the window on its screen, loads the banner page and, once the event loop has turned, tells of
 * set-aside settings. Messages go through showLoginMessage, which maps the LoginMessage icon onto
 * a message box. Clicks on the two links and double clicks on the language box reach their
 * handlers through eventFilter.
 */
#include "service/pas_frmlogin.h"

#include "dialogs/accountdialogs.h"
#include "service/loginpages.h"
#include "service/loginsequence.h"
#include "shell/appicon.h"
#include "shell/browserview.h"
#include "shell/language.h"
#include "shell/messagebox.h"
#include "shell/pas_comm.h"
#include "shell/openbrowser.h"
#include "textweb/codecs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>

namespace voltari {

namespace {

// Fixed client size; the status panel and its label are placed from these values.
constexpr int kClientWidth = 349;
constexpr int kClientHeight = 266;

template <typename W> W *named(W *widget, const char *name)
{
    // Returns the widget so construction and naming fit in one expression.
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel *plainLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = named(new QLabel(text, parent), name);
    // PlainText keeps label texts from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

Tfrmlogin::Tfrmlogin(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmlogin"));
    setWindowIcon(AppIcon());
    createControls();
    wireHandlers();
    FormCreate();
}

Tfrmlogin::~Tfrmlogin() = default;

void Tfrmlogin::createControls()
{
    setFixedSize(kClientWidth, kClientHeight);

    wb1 = named(new BrowserView(this), "wb1");
    // The banner is 352 wide, three pixels more than the client area.
    wb1->setGeometry(0, 0, 352, 80);

    sGroupBox1 = named(new QGroupBox(QStringLiteral("登陆"), this), "sGroupBox1");
    sGroupBox1->setGeometry(6, 84, 337, 116);

    sLabel1 = plainLabel(sGroupBox1, "sLabel1", QStringLiteral("用户名:"));
    sLabel1->setGeometry(12, 24, 70, 22);
    edt_user = named(new QLineEdit(sGroupBox1), "edt_user");
    edt_user->setGeometry(84, 24, 150, 22);

    sLabel2 = plainLabel(sGroupBox1, "sLabel2", QStringLiteral("密  码:"));
    sLabel2->setGeometry(12, 53, 70, 22);
    edt_pass = named(new QLineEdit(sGroupBox1), "edt_pass");
    edt_pass->setGeometry(84, 53, 150, 22);
    edt_pass->setEchoMode(QLineEdit::Password);
    // The style sheet sets the mask character by its code point.
    edt_pass->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));

    sLabel3 = plainLabel(sGroupBox1, "sLabel3", QStringLiteral("语  言:"));
    sLabel3->setGeometry(12, 82, 70, 22);
    lang = named(new QComboBox(sGroupBox1), "lang");
    lang->setGeometry(84, 82, 150, 24);
    // Items come in the order LanguageBoxItems gives; index 0 is selected until the preferences
    // are read.
    for (const char16_t *item : LanguageBoxItems())
        lang->addItem(QString::fromUtf16(item));
    lang->setCurrentIndex(0);

    chkpass = named(new QCheckBox(QStringLiteral("记住密码"), sGroupBox1), "chkpass");
    chkpass->setGeometry(242, 53, 90, 22);

    const int buttonTop = 207;
    sButton1 = named(new QPushButton(QStringLiteral("帐户注册"), this), "sButton1");
    sButton1->setGeometry(6, buttonTop, 80, 27);
    sButton2 = named(new QPushButton(QStringLiteral("帐户充值"), this), "sButton2");
    sButton2->setGeometry(91, buttonTop, 80, 27);
    btn_login = named(new QPushButton(QStringLiteral("登  陆"), this), "btn_login");
    btn_login->setGeometry(177, buttonTop, 80, 27);
    // Enter triggers login; the other buttons have auto-default off so focus on them does not take
    // Enter from btn_login.
    btn_login->setDefault(true);
    btn_exit = named(new QPushButton(QStringLiteral("关  闭"), this), "btn_exit");
    btn_exit->setGeometry(263, buttonTop, 80, 27);
    btn_exit->setAutoDefault(false);
    sButton1->setAutoDefault(false);
    sButton2->setAutoDefault(false);

    // The hidden buttons sit at the same positions as the visible ones.
    sButton3 = named(new QPushButton(QStringLiteral("官方网站"), this), "sButton3");
    sButton3->setGeometry(6, buttonTop, 80, 27);
    sButton3->hide();
    sButton4 = named(new QPushButton(QStringLiteral("客服QQ"), this), "sButton4");
    sButton4->setGeometry(91, buttonTop, 80, 27);
    sButton4->hide();
    Button1 = named(new QPushButton(QStringLiteral("判断语言"), this), "Button1");
    Button1->setGeometry(177, buttonTop, 80, 27);
    Button1->hide();
    chkstatus = named(new QCheckBox(QStringLiteral("断线重拨"), this), "chkstatus");
    chkstatus->setGeometry(242, 140, 90, 22);
    chkstatus->hide();

    m_statusPanel = new QFrame(this);
    m_statusPanel->setObjectName(QStringLiteral("statusPanel"));
    m_statusPanel->setFrameShape(QFrame::StyledPanel);
    m_statusPanel->setFrameShadow(QFrame::Sunken);
    // The panel fills the bottom 25 pixels, from y 241 to 266.
    m_statusPanel->setGeometry(0, kClientHeight - 25, kClientWidth, 25);
    Label3 = plainLabel(m_statusPanel, "Label3", QString());
    Label3->setGeometry(6, 2, kClientWidth - 12, 21);
    QPalette red = Label3->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label3->setPalette(red);

    // Links kept beyond the visible client area, as designed.
    const auto link = [this](const char *name, const QString &text, int top) {
        QLabel *label = plainLabel(this, name, text);
        // x is kClientWidth + 20 = 369, beyond the 349-wide fixed client area.
        label->setGeometry(kClientWidth + 20, top, 80, 20);
        QPalette blue = label->palette();
        blue.setColor(QPalette::WindowText, Qt::blue);
        label->setPalette(blue);
        label->setCursor(Qt::PointingHandCursor);
        // Clicks reach Label1Click and Label2Click only through this filter.
        label->installEventFilter(this);
        return label;
    };
    Label1 = link("Label1", QStringLiteral("注册帐户"), 100);
    Label2 = link("Label2", QStringLiteral("登录充值"), 124);

    // Double clicks on the language box are caught by the same filter.
    lang->installEventFilter(this);
    edt_user->setFocus();
}

void Tfrmlogin::wireHandlers()
{
    connect(btn_login, &QPushButton::clicked, this, &Tfrmlogin::btn_loginClick);
    connect(btn_exit, &QPushButton::clicked, this, &Tfrmlogin::btn_exitClick);
    connect(sButton1, &QPushButton::clicked, this, &Tfrmlogin::sButton1Click);
    connect(sButton2, &QPushButton::clicked, this, &Tfrmlogin::sButton2Click);
    connect(sButton3, &QPushButton::clicked, this, &Tfrmlogin::sButton3Click);
    connect(sButton4, &QPushButton::clicked, this, &Tfrmlogin::sButton4Click);
    connect(Button1, &QPushButton::clicked, this, &Tfrmlogin::Button1Click);
    // Index changes made in code also fire langChange unless the box's signals are blocked.
    connect(lang, &QComboBox::currentIndexChanged, this, &Tfrmlogin::langChange);
}

void Tfrmlogin::FormCreate()
{
    QCoreApplication::processEvents();
    setWindowTitle(AppTitle());

    const LoginPreferences prefs = ReadLoginPreferences();
    chkpass->setChecked(prefs.savePassword);
    // Name and password are filled only when saving was chosen; otherwise both boxes stay empty.
    if (prefs.savePassword) {
        edt_user->setText(prefs.userName);
        edt_pass->setText(prefs.password);
    }
    // Signals stay blocked for the rest of the method, so langChange is called directly once for a
    // saved index and not at all otherwise.
    const QSignalBlocker quiet(lang);
    if (prefs.languageIndex) {
        lang->setCurrentIndex(*prefs.languageIndex);
        langChange();
    } else {
        lang->setCurrentIndex(0);
    }
}

void Tfrmlogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centres on the available area of the window's current screen after the base handler; with no
    // screen the position is left as is.
    if (const QScreen *screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    FormShow();
}

void Tfrmlogin::FormShow()
{
    wb1->setUrl(QUrl(LoginBannerUrl()));
    // A zero-delay timer defers the notice until the show event has finished, so the box appears
    // over a visible window.
    QTimer::singleShot(0, this, &Tfrmlogin::showSettingsNotice);
}

void Tfrmlogin::showSettingsNotice()
{
    // Nothing is shown when no notice is returned.
    if (const auto notice = TakeSettingsSetAsideMessage(Session().LanguageCode.load()))
        showLoginMessage(*notice);
}

bool Tfrmlogin::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lang && event->type() == QEvent::MouseButtonDblClick) {
        langDblClick();
        // Returning true consumes the double click so the combo box does not handle it as well.
        return true;
    }
    // Only a left-button release counts as a link click; anything else falls through to the base
    // filter.
    if ((watched == Label1 || watched == Label2) && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == Label1)
            Label1Click();
        else
            Label2Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Tfrmlogin::btn_exitClick()
{
    close();
}

void Tfrmlogin::sButton1Click()
{
    ShowRegistrationDialog();
}

void Tfrmlogin::sButton2Click()
{
    ShowRechargeDialog();
}

void Tfrmlogin::sButton3Click()
{
    OpenInBrowser(VendorPageUrl());
}

void Tfrmlogin::sButton4Click()
{
    OpenInBrowser(ServiceChatUrl());
}

void Tfrmlogin::Label1Click()
{
    OpenInBrowser(LoginRegisterPageUrl());
}

void Tfrmlogin::Label2Click()
{
    OpenInBrowser(LoginAccountPagesUrl());
}

void Tfrmlogin::showLoginMessage(const LoginMessage &message)
{
    ShowMessageBox(this,
                   message.icon == MessageIcon::Warning ? QMessageBox::Warning
                                                        : QMessageBox::Information,
                   AppTitle(), message.text);
}

void Tfrmlogin::Button1Click()
{
    const auto say = [this](const QString &text) {
        showLoginMessage({text, MessageIcon::Information});
    };
    // With system language index 1 three boxes appear in turn, the last two with the results of
    // ToTraditional and ToSimplified; otherwise one box.
    if (SystemLanguageIndex() == 1) {
        say(QStringLiteral("是简体"));
        say(ToTraditional(QStringLiteral("汉字繁简转换")));
        say(ToSimplified(QStringLiteral("漢字繁簡轉換")));
    } else {
        say(QStringLiteral("其它"));
    }
}

} // namespace voltari
