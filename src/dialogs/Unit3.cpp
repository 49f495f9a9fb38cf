/*
 * Builds the recharge dialog: four labelled edits for the account and the card, a recharge button,
 * a cancel button and a hidden button that opens the card purchase page. Each show centres the
 * dialog and reapplies its captions in the session's language. Recharge packs the four fields into
 * a RechargeInput. CheckRecharge may return a message and the field to refocus. Only input that
 * passes goes to RunSubmission, together with the recharge button.
 */
#include "dialogs/Unit3.h"

#include "dialogs/accountcaptions.h"
#include "dialogs/accountexchange.h"
#include "dialogs/dialogwidgets.h"
#include "shell/appicon.h"
#include "shell/openbrowser.h"
#include "shell/pas_comm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace voltari {

namespace {
constexpr int kClientWidth = 254;
constexpr int kClientHeight = 219;
constexpr int kLabelLeft = 6;
constexpr int kLabelWidth = 96;
constexpr int kEditLeft = 106;
constexpr int kEditWidth = 140;
constexpr int kRowHeight = 22;
constexpr int kFirstRow = 20;
constexpr int kRowStep = 34;
} // namespace

TForm3::TForm3(QWidget *parent) : QDialog(parent, AccountDialogFlags(false))
{
    setObjectName(QStringLiteral("Form3"));
    setWindowIcon(AppIcon());
    setWindowTitle(QStringLiteral("帐户充值"));
    setFixedSize(kClientWidth, kClientHeight);
    createControls();
    connect(sButton1, &QPushButton::clicked, this, &TForm3::sButton1Click);
    connect(sButton2, &QPushButton::clicked, this, &TForm3::sButton2Click);
    connect(sButton3, &QPushButton::clicked, this, &TForm3::sButton3Click);
}

TForm3::~TForm3() = default;

void TForm3::createControls()
{
    FieldGrid grid(this, {kLabelLeft, kLabelWidth, kEditLeft, kEditWidth, kRowHeight, kFirstRow,
                          kRowStep});
    grid.add(sLabel1, "sLabel1", QStringLiteral("用户名:"), UserID, "UserID", false);
    grid.add(sLabel2, "sLabel2", QStringLiteral("密码:"), Upassword, "Upassword", true);
    grid.add(sLabel3, "sLabel3", QStringLiteral("充值卡号:"), mycardid, "mycardid", false);
    grid.add(sLabel4, "sLabel4", QStringLiteral("充值密码:"), mycardpass, "mycardpass", false);

    // Buttons start 50 pixels above the bottom edge: 219 - 50 = 169.
    const int buttonTop = kClientHeight - 50;
    sButton1 = NewButton(this, "sButton1", QStringLiteral("充  值"));
    sButton1->setGeometry(36, buttonTop, 84, 28);
    sButton1->setDefault(true);
    sButton2 = NewButton(this, "sButton2", QStringLiteral("取消"));
    sButton2->setGeometry(134, buttonTop, 84, 28);
    sButton3 = NewButton(this, "sButton3", QStringLiteral("在线充值续费"));
    // sButton3 spans x 36 to 218 on the same row, covering both other buttons, so it is hidden
    // right after creation; showing it would lay it over them.
    sButton3->setGeometry(36, buttonTop, 182, 28);
    sButton3->hide();

    UserID->setFocus();
}

void TForm3::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CentreOnScreen(this);
    FormShow();
}

void TForm3::FormShow()
{
    // LanguageCode is read on every show, so captions follow the current language, not the one at
    // construction.
    ApplyCaptions(this, RechargeCaptions(), Session().LanguageCode.load());
}

// Upassword1 and Upassword2 are not on this form; they fall back to UserID, so setFocus always has
// a target.
QLineEdit *TForm3::control(AccountControl which) const
{
    switch (which) {
    case AccountControl::UserID:
        return UserID;
    case AccountControl::Upassword:
        return Upassword;
    case AccountControl::mycardid:
        return mycardid;
    case AccountControl::mycardpass:
        return mycardpass;
    case AccountControl::Upassword1:
    case AccountControl::Upassword2:
        break;
    }
    return UserID;
}

void TForm3::sButton1Click()
{
    const RechargeInput input{UserID->text(), Upassword->text(), mycardid->text(),
                              mycardpass->text()};
    if (const auto problem = CheckRecharge(input)) {
        ShowAccountWarning(this, problem->message);
        // Focus moves to the field the check named, and the dialog stays open with what was typed.
        control(problem->focus)->setFocus();
        return;
    }
    RunSubmission(this, sButton1, [&input] { return SubmitRecharge(input); });
}

void TForm3::sButton2Click()
{
    close();
}

void TForm3::sButton3Click()
{
    // Reached only once sButton3 is shown, since a hidden button cannot be clicked.
    OpenInBrowser(BuyCardPageUrl());
}

} // namespace voltari
