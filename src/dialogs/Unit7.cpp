/*
 * Builds and runs the settings dialog: groups for the manual line-change hotkey, automatic line
 * change, redial, tray and DNS, with OK and Cancel buttons. On construction, FormCreate loads the
 * stored settings from the platform registry into the controls and registers or removes the hotkey
 * on the main window. Each show centres the dialog and reapplies its captions. It hides the two
 * line-change groups unless the session offers route lists, and disables the non-DNS controls
 * while the link is up. OK applies the DNS choice, checks the intervals, stores the blocks and
 * accepts; Cancel rejects.
 */
#include "dialogs/Unit7.h"

#include "dial/hotkeykeys.h"
#include "dialogs/dialogwidgets.h"
#include "dialogs/settingstexts.h"
#include "platform/platform.h"
#include "platform/registrystore.h"
#include "shell/appicon.h"
#include "shell/messagebox.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace voltari {

namespace {
constexpr int kClientWidth = 562;
constexpr int kClientHeight = 388;
constexpr int kLeft = 6;
// The English texts are long: the upper left groups and the DNS group get the room they
// need, the buttons sit beside the DNS group.
constexpr int kLeftWidth = 306;
// The right column starts after the left one plus a 4-pixel gap: 6 + 306 + 4 = 316, which leaves
// 562 - 316 - 6 = 240 for its width.
constexpr int kRight = kLeft + kLeftWidth + 4;
constexpr int kRightWidth = kClientWidth - kRight - 6;
constexpr int kDnsWidth = 352;
constexpr int kTop = 6;
constexpr int kSmallGroup = 80;
constexpr int kGap = 6;
constexpr int kRow1 = 22;
constexpr int kRow2 = 50;
constexpr int kRowHeight = 22;

// Sets the object name from Latin-1 text and returns the same control, so a control can be created
// and named in one expression.
template <typename Control> Control *named(const char *name, Control *control)
{
    control->setObjectName(QLatin1String(name));
    return control;
}

QGroupBox *newGroup(QWidget *parent, const char *name, const QString &title, const QRect &at)
{
    auto *group = named(name, new QGroupBox(title, parent));
    group->setGeometry(at);
    return group;
}

QCheckBox *newCheck(QGroupBox *group, const char *name, const QString &text, const QRect &at)
{
    auto *check = named(name, new QCheckBox(text, group));
    check->setGeometry(at);
    return check;
}

QLabel *newLabel(QGroupBox *group, const char *name, const QString &text, const QRect &at)
{
    auto *label = named(name, new QLabel(text, group));
    // Plain text, so a caption is never read as rich-text markup.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(at);
    return label;
}

QLineEdit *newEdit(QGroupBox *group, const char *name, const QString &text, const QRect &at)
{
    QLineEdit *edit = NewEdit(group, name, false);
    edit->setText(text);
    edit->setGeometry(at);
    return edit;
}

} // namespace

TForm7::TForm7(Tfrmmain *main, QWidget *parent)
    : QDialog(parent, AccountDialogFlags(true)), m_main(main)
{
    setObjectName(QStringLiteral("Form7"));
    setWindowIcon(AppIcon());
    setWindowTitle(QStringLiteral("设置"));
    setFixedSize(kClientWidth, kClientHeight);
    createControls();
    connect(sButton1, &QPushButton::clicked, this, &TForm7::sButton1Click);
    connect(sButton2, &QPushButton::clicked, this, &TForm7::sButton2Click);
    // FormCreate must follow createControls, because it reads the controls' defaults and writes
    // the loaded values back into them.
    FormCreate();
}

TForm7::~TForm7() = default;

void TForm7::createControls()
{
    // The second row of groups starts below the first group plus the gap: 6 + 80 + 6 = 92.
    const int secondTop = kTop + kSmallGroup + kGap;

    sGroupBox2 = newGroup(this, "sGroupBox2", QStringLiteral("手工换IP热键设置"),
                          {kLeft, kTop, kLeftWidth, kSmallGroup});
    shortcutkeycheck = newCheck(sGroupBox2, "shortcutkeycheck", QStringLiteral("启用手工换IP热键"),
                                {8, kRow1, 200, kRowHeight});
    shortcutname = named("shortcutname", new QComboBox(sGroupBox2));
    shortcutname->addItems({QStringLiteral("F6"), QStringLiteral("F7"), QStringLiteral("F8"),
                            QStringLiteral("F9"), QStringLiteral("F10"), QStringLiteral("F11"),
                            QStringLiteral("F12"), QStringLiteral("HOME"), QStringLiteral("END")});
    // Right-aligned in the group: x 306 - 88 = 218, and with width 80 it ends 8 pixels short of
    // the group's edge.
    shortcutname->setGeometry(kLeftWidth - 88, kRow1, 80, kRowHeight);
    shortcutdelcheck = newCheck(sGroupBox2, "shortcutdelcheck",
                                QStringLiteral("换IP时自动清理IE缓存和Cookies"),
                                {6, kRow2, kLeftWidth - 8, kRowHeight});

    sGroupBox1 = newGroup(this, "sGroupBox1", QStringLiteral("自动换IP"),
                          {kLeft, secondTop, kLeftWidth, kSmallGroup});
    aclcheck = newCheck(sGroupBox1, "aclcheck", QStringLiteral("启用自动换IP"),
                        {8, kRow1, 152, kRowHeight});
    sLabel1 = newLabel(sGroupBox1, "sLabel1", QStringLiteral("时间间隔:"),
                       {150, kRow1, 70, kRowHeight});
    sLabel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    acltime = newEdit(sGroupBox1, "acltime", QStringLiteral("180"), {222, kRow1, 34, kRowHeight});
    sLabel2 = newLabel(sGroupBox1, "sLabel2", QStringLiteral("秒"), {259, kRow1, 48, kRowHeight});
    acldelcheck = newCheck(sGroupBox1, "acldelcheck", QStringLiteral("换IP时自动清理IE缓存和Cookies"),
                           {6, kRow2, kLeftWidth - 8, kRowHeight});

    sGroupBox3 = newGroup(this, "sGroupBox3", QStringLiteral("自动断线重拨"),
                          {kRight, kTop, kRightWidth, kSmallGroup});
    redialcheck = newCheck(sGroupBox3, "redialcheck", QStringLiteral("启用断线自动重拨"),
                           {8, kRow1, kRightWidth - 10, kRowHeight});
    sLabel3 = newLabel(sGroupBox3, "sLabel3", QStringLiteral("重拨间隔时间:"),
                       {8, kRow2, 100, kRowHeight});
    redialtime = newEdit(sGroupBox3, "redialtime", QStringLiteral("30"), {110, kRow2, 34, kRowHeight});
    sLabel4 = newLabel(sGroupBox3, "sLabel4", QStringLiteral("秒"), {147, kRow2, 60, kRowHeight});

    sGroupBox4 = newGroup(this, "sGroupBox4", QStringLiteral("其它"),
                          {kRight, secondTop, kRightWidth, 56});
    taskmincheck = newCheck(sGroupBox4, "taskmincheck", QStringLiteral("连接成功后最小化到任务栏"),
                            {4, kRow1, kRightWidth - 6, kRowHeight});

    // The DNS group starts at 92 + 80 + 6 = 178 and fills down to 8 pixels above the bottom edge:
    // 388 - 178 - 8 = 202 high.
    const int dnsTop = secondTop + kSmallGroup + kGap;
    sGroupBox5 = newGroup(this, "sGroupBox5", QStringLiteral("DNS设置"),
                          {kLeft, dnsTop, kDnsWidth, kClientHeight - dnsTop - 8});
    const char *radioNames[] = {"sRadioButton1", "sRadioButton2", "sRadioButton3",
                                "sRadioButton4", "sRadioButton5", "sRadioButton6"};
    const QString radioTexts[] = {
        QStringLiteral("保持当前DNS设置"),
        QStringLiteral("恢复默认本地DNS设置"),
        QStringLiteral("设置为GoogleDNS(8.8.8.8,8.8.4.4)"),
        QStringLiteral("设置为OpenDNS(208.67.222.222,208.67.220.220)"),
        QStringLiteral("设置为安全DNS(114.114.114.119,114.114.115.119)"),
        QStringLiteral("手工设置为:"),
    };
    QRadioButton **radios[] = {&sRadioButton1, &sRadioButton2, &sRadioButton3,
                               &sRadioButton4, &sRadioButton5, &sRadioButton6};
    // Radios are 25 pixels apart from y 22, so the sixth lands at 22 + 5 * 25 = 147. It is only
    // 120 wide, so dnsiptxt fits beside it at x 130 on the same row.
    for (int i = 0; i < 6; ++i) {
        *radios[i] = named(radioNames[i], new QRadioButton(radioTexts[i], sGroupBox5));
        (*radios[i])->setGeometry(8, kRow1 + i * 25, i == 5 ? 120 : kDnsWidth - 10, kRowHeight);
    }
    sRadioButton1->setChecked(true);
    sRadioButton5->setToolTip(QString::fromUtf16(kSecureDnsHint));
    dnsiptxt = newEdit(sGroupBox5, "dnsiptxt", QStringLiteral("202.96.128.86,202.96.134.33"),
                       {130, kRow1 + 5 * 25, kDnsWidth - 142, kRowHeight});
    dnsiptxt->setToolTip(QString::fromUtf16(kDnsListHint));

    // The buttons sit right of the DNS group, at x 6 + 352 + 14 = 372 and 372 + 92 = 464. The
    // second ends at 548, inside the 562 width; the top is 388 - 36 = 352.
    const int buttonTop = kClientHeight - 8 - 28;
    const int buttonLeft = kLeft + kDnsWidth + 14;
    sButton1 = NewButton(this, "sButton1", QStringLiteral("确定"));
    sButton1->setGeometry(buttonLeft, buttonTop, 84, 28);
    sButton1->setDefault(true);
    sButton2 = NewButton(this, "sButton2", QStringLiteral("取消"));
    sButton2->setGeometry(buttonLeft + 84 + 8, buttonTop, 84, 28);
}

// Covers every setting except DNS, which dnsChoice and dnsiptxt supply separately.
SettingsValues TForm7::values() const
{
    SettingsValues v;
    v.shortcutkeycheck = shortcutkeycheck->isChecked();
    v.shortcutname = shortcutname->currentText();
    v.shortcutdelcheck = shortcutdelcheck->isChecked();
    v.aclcheck = aclcheck->isChecked();
    v.acltime = acltime->text();
    v.acldelcheck = acldelcheck->isChecked();
    v.redialcheck = redialcheck->isChecked();
    v.redialtime = redialtime->text();
    v.taskmincheck = taskmincheck->isChecked();
    return v;
}

void TForm7::setValues(const SettingsValues &v)
{
    shortcutkeycheck->setChecked(v.shortcutkeycheck);
    // A drop-down list shows only its items: a stored name outside them shows none.
    shortcutname->setCurrentIndex(shortcutname->findText(v.shortcutname));
    shortcutdelcheck->setChecked(v.shortcutdelcheck);
    aclcheck->setChecked(v.aclcheck);
    acltime->setText(v.acltime);
    acldelcheck->setChecked(v.acldelcheck);
    redialcheck->setChecked(v.redialcheck);
    redialtime->setText(v.redialtime);
    taskmincheck->setChecked(v.taskmincheck);
}

void TForm7::FormCreate()
{
    RegistryStore *registry = platform().registry.get();
    // Without a registry, the controls keep their creation defaults and the hotkey is left as it
    // is.
    if (!registry)
        return;
    // Starting from the current control values means any setting a Load call leaves untouched
    // keeps its default.
    SettingsValues v = values();
    // The hotkey is registered or removed only when its block loads; otherwise it is left alone.
    if (LoadHotkeyBlock(*registry, v)) {
        if (v.shortcutkeycheck) {
            // Registration goes by the stored name, also one outside the list.
            if (const auto key = HotkeyVirtualKey(v.shortcutname); key && m_main)
                m_main->SetHotKeyClick(*key);
        } else {
            removeHotkey();
        }
    }
    LoadAutoChangeBlock(*registry, v);
    LoadRedialBlock(*registry, v);
    LoadTrayBlock(*registry, v);
    setValues(v);
}

void TForm7::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CentreOnScreen(this);
    FormShow();
}

void TForm7::FormShow()
{
    const SessionState &s = Session();
    ApplyCaptions(this, SettingsCaptions(), s.LanguageCode.load());
    // Only the value 2 offers the two line-change groups; any other value, empty included, hides
    // them.
    const bool modesOffered = s.RouteListOffered == u"2";
    sGroupBox1->setVisible(modesOffered);
    sGroupBox2->setVisible(modesOffered);
    if (!modesOffered)
        arrangeWithoutModes();
    if (s.LinkUp)
        lockWhileConnected();
}

// Fills the space left by the hidden left groups. The redial group moves to the left column at the
// top, the other group takes the redial group's top-right place, and DNS moves up to y 92. Each
// move copies coordinates that these moves never change, so repeated shows give the same layout.
void TForm7::arrangeWithoutModes()
{
    sGroupBox4->move(sGroupBox4->x(), sGroupBox3->y());
    sGroupBox3->move(sGroupBox1->x(), sGroupBox3->y());
    sGroupBox5->move(sGroupBox5->x(), sGroupBox1->y());
}

// While the link is up, every control except the DNS group and the two buttons is disabled, so
// only DNS can be changed. Nothing in this file enables them again.
void TForm7::lockWhileConnected()
{
    for (QWidget *control : std::initializer_list<QWidget *>{
             sGroupBox1, aclcheck, sLabel1, sLabel2, acltime, acldelcheck, sGroupBox2,
             shortcutkeycheck, shortcutdelcheck, shortcutname, sGroupBox3, redialcheck,
             redialtime, sLabel3, sLabel4, sGroupBox4, taskmincheck})
        control->setEnabled(false);
    for (QLabel *label : {sLabel1, sLabel2, sLabel3, sLabel4}) {
        QPalette colours = label->palette();
        // The disabled mid-tone is set explicitly as each label's text colour, so the labels look
        // greyed like their groups.
        colours.setColor(QPalette::WindowText, colours.color(QPalette::Disabled, QPalette::Mid));
        label->setPalette(colours);
    }
}

// Radios are checked from the second one on; the first radio, or none checked, means Keep.
DnsChoice TForm7::dnsChoice() const
{
    if (sRadioButton2->isChecked())
        return DnsChoice::Recover;
    if (sRadioButton3->isChecked())
        return DnsChoice::Google;
    if (sRadioButton4->isChecked())
        return DnsChoice::OpenDns;
    if (sRadioButton5->isChecked())
        return DnsChoice::Secure;
    if (sRadioButton6->isChecked())
        return DnsChoice::Custom;
    return DnsChoice::Keep;
}

// Nothing is registered when the name has no key or there is no main window.
void TForm7::registerHotkey()
{
    if (const auto key = HotkeyVirtualKey(shortcutname->currentText()); key && m_main)
        m_main->SetHotKeyClick(*key);
}

void TForm7::removeHotkey()
{
    if (m_main)
        m_main->RemoveHotKey();
}

void TForm7::sButton1Click()
{
    const int language = Session().LanguageCode.load();
    const auto warn = [this, language](SettingsWarning warning) {
        ShowMessageBox(this, QMessageBox::Warning, AppTitle(),
                       SettingsWarningText(warning).text(language));
    };

    // DNS comes first, so a DNS warning returns before anything is applied or stored.
    const DnsStep dns = DnsStepFor(dnsChoice(), dnsiptxt->text());
    if (dns.warning) {
        warn(*dns.warning);
        return;
    }
    // The local list is applied, and the VPN one too when vpnToo is set, before the intervals are
    // checked. An interval problem therefore returns with the DNS already changed.
    if (dns.localList && m_main) {
        m_main->setlocaldns(*dns.localList);
        if (dns.vpnToo)
            m_main->setvpndns(*dns.localList);
    }

    const SettingsValues v = values();
    const IntervalCheck check = CheckSettingsIntervals(v);
    if (check.warning) {
        warn(*check.warning);
        return;
    }
    // A conversion error is shown with its own text in a critical box, not as a settings warning.
    if (!check.conversionError.isEmpty()) {
        ShowMessageBox(this, QMessageBox::Critical, AppTitle(), check.conversionError);
        return;
    }

    if (RegistryStore *registry = platform().registry.get()) {
        // The hotkey is registered or removed only when its block was stored.
        if (StoreHotkeyBlock(*registry, v)) {
            if (v.shortcutkeycheck)
                registerHotkey();
            else
                removeHotkey();
        }
        StoreAutoChangeBlock(*registry, v);
        StoreRedialBlock(*registry, v);
    }
    // Valid input is accepted even when there is no registry to store it in.
    accept();
}

void TForm7::sButton2Click()
{
    reject();
}

} // namespace voltari
