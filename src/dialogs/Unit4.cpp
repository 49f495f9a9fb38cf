/*
 * Builds the password-change dialog: user name, old password, new password and confirmation, with
 * change and cancel buttons. Each show centres the dialog and reapplies its captions in the
 * session's language. Change collects the four fields into a PasswordInput. CheckPasswordChange
 * may return a message and the field to refocus. Otherwise RunSubmission takes the submission
 * together with the change button.
 */
#include "dialogs/Unit4.h"

#include "dialogs/accountcaptions.h"
#include "dialogs/accountexchange.h"
#include "dialogs/dialogwidgets.h"
#include "shell/appicon.h"
#include "shell/pas_comm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace voltari {

namespace {
constexpr int kClientWidth = 290;
constexpr int kClientHeight = 181;
constexpr int kLabelLeft = 6;
constexpr int kLabelWidth = 112;
constexpr int kEditLeft = 122;
constexpr int kEditWidth = 152;
constexpr int kRowHeight = 22;
constexpr int kFirstRow = 14;
constexpr int kRowStep = 30;
} // namespace

TForm4::TForm4(QWidget *parent) : QDialog(parent, AccountDialogFlags(false))
{
    setObjectName(QStringLiteral("Form4"));
    setWindowIcon(AppIcon());
    setWindowTitle(QStringLiteral("修改密码"));
    setFixedSize(kClientWidth, kClientHeight);
    createControls();
    connect(sButton1, &QPushButton::clicked, this, &TForm4::sButton1Click);
    connect(sButton2, &QPushButton::clicked, this, &TForm4::sButton2Click);
}

TForm4::~TForm4() = default;

void TForm4::createControls()
{
    FieldGrid grid(this, {kLabelLeft, kLabelWidth, kEditLeft, kEditWidth, kRowHeight, kFirstRow,
                          kRowStep});
    grid.add(sLabel1, "sLabel1", QStringLiteral("用户名:"), UserID, "UserID", false);
    grid.add(sLabel2, "sLabel2", QStringLiteral("旧密码:"), Upassword, "Upassword", true);
    grid.add(sLabel3, "sLabel3", QStringLiteral("新密码:"), Upassword1, "Upassword1", true);
    grid.add(sLabel4, "sLabel4", QStringLiteral("确认密码:"), Upassword2, "Upassword2", true);

    // Buttons sit 40 pixels above the bottom edge: 181 - 40 = 141.
    const int buttonTop = kClientHeight - 40;
    sButton1 = NewButton(this, "sButton1", QStringLiteral("修  改"));
    sButton1->setGeometry(50, buttonTop, 84, 28);
    sButton1->setDefault(true);
    sButton2 = NewButton(this, "sButton2", QStringLiteral("取消"));
    sButton2->setGeometry(156, buttonTop, 84, 28);

    UserID->setFocus();
}

void TForm4::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CentreOnScreen(this);
    FormShow();
}

void TForm4::FormShow()
{
    // LanguageCode is read on every show, so a language change applies the next time the dialog
    // opens.
    ApplyCaptions(this, PasswordCaptions(), Session().LanguageCode.load());
}

// The card fields are not on this form; they fall back to UserID, so a focus request never lacks
// an edit.
QLineEdit *TForm4::control(AccountControl which) const
{
    switch (which) {
    case AccountControl::UserID:
        return UserID;
    case AccountControl::Upassword:
        return Upassword;
    case AccountControl::Upassword1:
        return Upassword1;
    case AccountControl::Upassword2:
        return Upassword2;
    case AccountControl::mycardid:
    case AccountControl::mycardpass:
        break;
    }
    return UserID;
}

void TForm4::sButton1Click()
{
    const PasswordInput input{UserID->text(), Upassword->text(), Upassword1->text(),
                              Upassword2->text()};
    if (const auto problem = CheckPasswordChange(input)) {
        ShowAccountWarning(this, problem->message);
        // A failed check shows its message, moves focus and returns, leaving the dialog open with
        // the typed values.
        control(problem->focus)->setFocus();
        return;
    }
    RunSubmission(this, sButton1, [&input] { return SubmitPasswordChange(input); });
}

void TForm4::sButton2Click()
{
    close();
}

} // namespace voltari
