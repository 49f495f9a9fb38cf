// A new account's whole life through the windows as the login and main windows open them:
// register, log in, recharge, change the password.
#include "dialogguitest.h"

#include "dialogs/Unit2.h"
#include "dialogs/Unit3.h"
#include "dialogs/Unit4.h"
#include "dialogs/accountdialogs.h"
#include "shell/pas_comm.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

using AccountLife = test::AccountDialogTest;

// Submits the window the driver found; a window still open afterwards is cancelled so
// that the modal call returns either way.
template <typename Window> void submitAndLeave(Window *w, QList<QString> *seenTitles)
{
    *seenTitles << w->windowTitle();
    w->sButton1->click();
    if (w->isVisible())
        w->sButton2->click();
}

TEST_F(AccountLife, RegisterLogInRechargeAndChangeThePassword)
{
    QList<QString> titles;
    QList<QDialog *> windows;
    QString card = u"100000000000000002"_s;
    modals->onDialog = [&](QDialog *dialog) {
        windows << dialog;
        EXPECT_EQ(dialog->parentWidget(), nullptr);
        EXPECT_TRUE(dialog->isModal());
        if (auto *reg = qobject_cast<TForm2 *>(dialog)) {
            reg->UserID->setText(u"traveller9"_s);
            reg->Upassword->setText(u"firstpw"_s);
            reg->Upassword2->setText(u"firstpw"_s);
            reg->Email_Address->setText(u"t9@example.invalid"_s);
            submitAndLeave(reg, &titles);
        } else if (auto *top = qobject_cast<TForm3 *>(dialog)) {
            top->UserID->setText(u"traveller9"_s);
            top->Upassword->setText(u"firstpw"_s);
            top->mycardid->setText(card);
            top->mycardpass->setText(u"300000000002"_s);
            submitAndLeave(top, &titles);
        } else if (auto *pw = qobject_cast<TForm4 *>(dialog)) {
            pw->UserID->setText(u"traveller9"_s);
            pw->Upassword->setText(u"firstpw"_s);
            pw->Upassword1->setText(u"secondpw"_s);
            pw->Upassword2->setText(u"secondpw"_s);
            submitAndLeave(pw, &titles);
        }
    };

    // Before the account exists no login succeeds.
    EXPECT_EQ(userCheck(u"traveller9"_s, u"firstpw"_s), u"error"_s);

    ShowRegistrationDialog();
    ASSERT_EQ(modals->boxes.size(), 1u);
    EXPECT_EQ(modals->boxes.back().text, u"注册成功"_s);
    EXPECT_EQ(userCheck(u"traveller9"_s, u"firstpw"_s), u"剩余天数: 3"_s);

    ShowRechargeDialog();
    ASSERT_EQ(modals->boxes.size(), 2u);
    EXPECT_EQ(modals->boxes.back().text, u"充值成功"_s);
    EXPECT_EQ(userCheck(u"traveller9"_s, u"firstpw"_s), u"剩余天数: 93"_s);

    // The same card a second time: refused, and the window stays until cancelled.
    ShowRechargeDialog();
    ASSERT_EQ(modals->boxes.size(), 3u);
    EXPECT_EQ(modals->boxes.back().text, u"此充值卡已过期，请核对后再试"_s);
    EXPECT_EQ(userCheck(u"traveller9"_s, u"firstpw"_s), u"剩余天数: 93"_s);

    ShowPasswordDialog();
    ASSERT_EQ(modals->boxes.size(), 4u);
    EXPECT_EQ(modals->boxes.back().text, u"修改成功"_s);
    EXPECT_EQ(userCheck(u"traveller9"_s, u"secondpw"_s), u"剩余天数: 93"_s);
    EXPECT_EQ(userCheck(u"traveller9"_s, u"firstpw"_s), u"error"_s);

    // Every opening made a window of its own, and each was freed when it closed.
    EXPECT_EQ(titles, (QList<QString>{u"帐户注册"_s, u"帐户充值"_s, u"帐户充值"_s, u"修改密码"_s}));
    QApplication::processEvents();
    for (const QWidget *top : QApplication::topLevelWidgets())
        EXPECT_FALSE(windows.contains(qobject_cast<const QDialog *>(top)));
}

} // namespace
} // namespace voltari
