// A new account's whole life through the windows as the login and main windows open them:
// register, recharge, change the password.
#include "dialogguitest.h"

#include "dialogs/Unit2.h"
#include "dialogs/Unit3.h"
#include "dialogs/Unit4.h"
#include "platform/envguard.h"
#include "service/pas_frmlogin.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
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
    if (w->isVisible())
        w->reject();
}

bool isAccountWindow(const QWidget *w)
{
    return qobject_cast<const TForm2 *>(w) || qobject_cast<const TForm3 *>(w) ||
           qobject_cast<const TForm4 *>(w);
}

TEST_F(AccountLife, RegisterRechargeAndChangeThePasswordFromTheLoginAndMainWindows)
{
    const test::EnvGuard noPages("VOLTARI_NO_WEBENGINE", QByteArray("1"));
    Tfrmmain main;
    Tfrmlogin login;
    login.show();

    QList<QString> titles;
    QList<QPointer<QDialog>> opened;
    QString newUser = u"traveller9"_s;
    const QString card = u"100000000000000002"_s;
    modals->onDialog = [&](QDialog *dialog) {
        // A fresh window for every opening: each earlier one is gone by now.
        for (const QPointer<QDialog> &earlier : std::as_const(opened))
            EXPECT_TRUE(earlier.isNull()) << "an account window was shown a second time";
        opened << dialog;
        // A top-level window without an owner, modal.
        EXPECT_TRUE(dialog->isWindow());
        EXPECT_EQ(dialog->parentWidget(), nullptr);
        EXPECT_EQ(dialog->parent(), nullptr);
        EXPECT_TRUE(dialog->isModal());
        if (auto *reg = qobject_cast<TForm2 *>(dialog)) {
            reg->UserID->setText(newUser);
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
    // Each opening returns only after its window closed, and the window is freed by then.
    const auto open = [&](const std::function<void()> &command) {
        const qsizetype before = opened.size();
        command();
        ASSERT_EQ(opened.size(), before + 1) << "no account window was shown";
        EXPECT_TRUE(opened.back().isNull()) << "the account window was not freed when it closed";
    };

    // Before the account exists no login succeeds.
    EXPECT_EQ(userCheck(u"traveller9"_s, u"firstpw"_s), u"error"_s);

    open([&] { login.sButton1->click(); });
    ASSERT_EQ(modals->boxes.size(), 1u);
    EXPECT_EQ(modals->boxes.back().text, u"注册成功"_s);
    EXPECT_EQ(userCheck(u"traveller9"_s, u"firstpw"_s), u"剩余天数: 3"_s);

    open([&] { login.sButton2->click(); });
    ASSERT_EQ(modals->boxes.size(), 2u);
    EXPECT_EQ(modals->boxes.back().text, u"充值成功"_s);
    EXPECT_EQ(userCheck(u"traveller9"_s, u"firstpw"_s), u"剩余天数: 93"_s);

    // The same card a second time, from the main window: refused, and the window stays
    // until cancelled.
    open([&] { main.N3->trigger(); });
    ASSERT_EQ(modals->boxes.size(), 3u);
    EXPECT_EQ(modals->boxes.back().text, u"此充值卡已过期，请核对后再试"_s);
    EXPECT_EQ(userCheck(u"traveller9"_s, u"firstpw"_s), u"剩余天数: 93"_s);

    open([&] { main.N4->trigger(); });
    ASSERT_EQ(modals->boxes.size(), 4u);
    EXPECT_EQ(modals->boxes.back().text, u"修改成功"_s);
    EXPECT_EQ(userCheck(u"traveller9"_s, u"secondpw"_s), u"剩余天数: 93"_s);
    EXPECT_EQ(userCheck(u"traveller9"_s, u"firstpw"_s), u"error"_s);

    newUser = u"traveller10"_s;
    open([&] { main.N11->trigger(); });
    ASSERT_EQ(modals->boxes.size(), 5u);
    EXPECT_EQ(modals->boxes.back().text, u"注册成功"_s);
    EXPECT_EQ(userCheck(u"traveller10"_s, u"firstpw"_s), u"剩余天数: 3"_s);

    EXPECT_EQ(titles, (QList<QString>{u"帐户注册"_s, u"帐户充值"_s, u"帐户充值"_s, u"修改密码"_s,
                                      u"帐户注册"_s}));
    QApplication::processEvents();
    for (const QWidget *top : QApplication::topLevelWidgets())
        EXPECT_FALSE(isAccountWindow(top)) << top->objectName().toStdString();
}

} // namespace
} // namespace voltari
