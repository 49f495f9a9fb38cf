/*
 * Builds the registration dialog: seven labelled edits laid out by a FieldGrid, a red note, submit
 * and cancel buttons, and a name box placed outside the client area. Each time the dialog is
 * shown, it is centred and its captions are reapplied in the session's current language. Submit
 * gathers all eight edits into a RegistrationInput. CheckRegistration may reject it with a message
 * and the field to focus. Only input that passes goes to RunSubmission, together with the submit
 * button.
 */
#include "dialogs/Unit2.h"

#include "dialogs/accountcaptions.h"
#include "dialogs/accountexchange.h"
#include "dialogs/dialogwidgets.h"
#include "shell/appicon.h"
#include "shell/pas_comm.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace voltari {

namespace {
constexpr int kClientWidth = 286;
constexpr int kClientHeight = 346;
constexpr int kLabelLeft = 6;
constexpr int kLabelWidth = 112;
constexpr int kEditLeft = 122;
constexpr int kEditWidth = 148;
constexpr int kRowHeight = 22;
constexpr int kFirstRow = 18;
constexpr int kRowStep = 33;
} // namespace

TForm2::TForm2(QWidget *parent) : QDialog(parent, AccountDialogFlags(true))
{
    setObjectName(QStringLiteral("Form2"));
    setWindowIcon(AppIcon());
    setWindowTitle(QStringLiteral("帐户注册"));
    setFixedSize(kClientWidth, kClientHeight);
    createControls();
    connect(sButton1, &QPushButton::clicked, this, &TForm2::sButton1Click);
    connect(sButton2, &QPushButton::clicked, this, &TForm2::sButton2Click);
}

TForm2::~TForm2() = default;

void TForm2::createControls()
{
    FieldGrid grid(this, {kLabelLeft, kLabelWidth, kEditLeft, kEditWidth, kRowHeight, kFirstRow,
                          kRowStep});
    grid.add(sLabel1, "sLabel1", QStringLiteral("用户名:"), UserID, "UserID", false);
    grid.add(sLabel2, "sLabel2", QStringLiteral("密码:"), Upassword, "Upassword", true);
    grid.add(sLabel3, "sLabel3", QStringLiteral("确认密码:"), Upassword2, "Upassword2", true);
    grid.add(sLabel4, "sLabel4", QStringLiteral("电话:"), User_Mobile, "User_Mobile", false);
    grid.add(sLabel5, "sLabel5", QStringLiteral("邮箱:"), Email_Address, "Email_Address", false);
    grid.add(sLabel6, "sLabel6", QStringLiteral("QQ/MSN:"), User_QQ, "User_QQ", false);
    grid.add(sLabel7, "sLabel7", QStringLiteral("地址:"), User_Address, "User_Address", false);

    // The note starts 4 pixels above the grid's next row and spans the width less both margins:
    // 286 - 2 * 6 = 274.
    const int noteTop = grid.nextTop() - 4;
    sLabel9 = NewFieldLabel(this, "sLabel9", QStringLiteral("这四项联系信息至少要填写一项"));
    sLabel9->setAlignment(Qt::AlignCenter);
    sLabel9->setWordWrap(true);
    sLabel9->setGeometry(kLabelLeft, noteTop, kClientWidth - 2 * kLabelLeft, 36);
    QPalette red = sLabel9->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    sLabel9->setPalette(red);

    // Buttons sit 44 pixels above the bottom edge: 346 - 44 = 302, so at 28 high they end at 330.
    const int buttonTop = kClientHeight - 44;
    sButton1 = NewButton(this, "sButton1", QStringLiteral("注  册"));
    sButton1->setGeometry(48, buttonTop, 84, 28);
    sButton1->setDefault(true);
    sButton2 = NewButton(this, "sButton2", QStringLiteral("取  消"));
    sButton2->setGeometry(154, buttonTop, 84, 28);

    // The name box lies beyond the client area, as designed, so nobody can fill it in.
    sGroupBox1 = new QGroupBox(QStringLiteral("帐户"), this);
    sGroupBox1->setObjectName(QStringLiteral("sGroupBox1"));
    sGroupBox1->setGeometry(kClientWidth + 20, 8, 200, 60);
    sLabel8 = NewFieldLabel(sGroupBox1, "sLabel8", QStringLiteral("姓名:"));
    sLabel8->setGeometry(8, 24, 50, kRowHeight);
    User_True = NewEdit(sGroupBox1, "User_True", false);
    User_True->setGeometry(62, 24, 120, kRowHeight);
    // NoFocus keeps Tab from reaching this edit, so the user cannot type into it.
    User_True->setFocusPolicy(Qt::NoFocus);

    UserID->setFocus();
}

void TForm2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centring after the base handler places the window on every show, not only the first.
    CentreOnScreen(this);
    FormShow();
}

void TForm2::FormShow()
{
    // LanguageCode is read on every show, so a language change takes effect the next time the
    // dialog opens.
    ApplyCaptions(this, RegistrationCaptions(), Session().LanguageCode.load());
}

// Fields this form lacks (Upassword1 and the card fields) fall back to UserID, so a focus request
// always gets an edit.
QLineEdit *TForm2::control(AccountControl which) const
{
    switch (which) {
    case AccountControl::UserID:
        return UserID;
    case AccountControl::Upassword:
        return Upassword;
    case AccountControl::Upassword2:
        return Upassword2;
    case AccountControl::Upassword1:
    case AccountControl::mycardid:
    case AccountControl::mycardpass:
        break;
    }
    return UserID;
}

void TForm2::sButton1Click()
{
    const RegistrationInput input{UserID->text(),    Upassword->text(),   Upassword2->text(),
                                  User_True->text(), User_Mobile->text(), Email_Address->text(),
                                  User_QQ->text(),   User_Address->text()};
    if (const auto problem = CheckRegistration(input)) {
        ShowAccountWarning(this, problem->message);
        // Focus moves to the field the check named, and the dialog stays open with what was typed.
        control(problem->focus)->setFocus();
        return;
    }
    RunSubmission(this, sButton1, [&input] { return SubmitRegistration(input); });
}

void TForm2::sButton2Click()
{
    close();
}

} // namespace voltari
