// The password window against the reference back end: local checks, every reply and
// failures of the request.
#include "dialogguitest.h"

#include "dialogs/Unit4.h"
#include "shell/language.h"
#include "shell/pas_comm.h"
#include "textweb/codecs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

using PasswordGui = test::AccountDialogTest;

const QString kFailed = u"修改失败，请稍后再试"_s;

// Sets the four edits in the order the window reads them: user, old password, new password,
// confirmation. Each test opens a fresh window, so nothing carries over from an earlier fill.
void fill(TForm4 &w, const QString &user, const QString &old, const QString &fresh,
          const QString &confirmation)
{
    w.UserID->setText(user);
    w.Upassword->setText(old);
    w.Upassword1->setText(fresh);
    w.Upassword2->setText(confirmation);
}

TEST_F(PasswordGui, LocalChecksWarnMoveTheFocusAndSendNothing)
{
    // Each case pairs one invalid input with its expected warning, plus a pointer to the member
    // edit that must hold the focus afterwards.
    struct Case {
        QString user, old, fresh, confirmation;
        const char16_t *message;
        QLineEdit *TForm4::*focus;
    };
    // Each row breaks one rule while the fields before it are valid, so the checks are met in
    // their own order. For example, "newpw" has five characters and falls under the six-character
    // minimum. A mismatched confirmation sends the focus back to the first new-password edit, not
    // to the confirmation edit.
    const Case cases[] = {
        {{}, u"demo123"_s, u"newpw1"_s, u"newpw1"_s, u"用户名不能为空", &TForm4::UserID},
        {u"demo"_s, {}, u"newpw1"_s, u"newpw1"_s, u"旧密码不能为空", &TForm4::Upassword},
        {u"demo"_s, u"demo123"_s, u"newpw"_s, u"newpw"_s, u"新密码至少6位", &TForm4::Upassword1},
        {u"demo"_s, u"demo123"_s, u"newpw1"_s, {}, u"确认密码不能为空", &TForm4::Upassword2},
        {u"demo"_s, u"demo123"_s, u"newpw1"_s, u"newpw2"_s, u"输入的二次密码不一致",
         &TForm4::Upassword1},
    };
    for (const Case &c : cases) {
        auto w = open<TForm4>();
        fill(*w, c.user, c.old, c.fresh, c.confirmation);
        // The focus starts on the other button, so a focus change to an edit can only come from
        // the failed check.
        w->sButton2->setFocus();
        const auto boxes = click(w->sButton1);
        // The warning text, converted for gtest, labels each failing assertion with the case it
        // came from.
        const std::string at = QString::fromUtf16(c.message).toStdString();
        ASSERT_EQ(boxes.size(), 1u) << at;
        EXPECT_EQ(boxes[0].text, QString::fromUtf16(c.message));
        EXPECT_EQ(boxes[0].icon, QMessageBox::Warning) << at;
        EXPECT_EQ(boxes[0].title, QString::fromUtf16(test::kAppTitle)) << at;
        // The pointer to member is applied to this window instance, so it yields the edit of the
        // window just opened.
        EXPECT_EQ(w->focusWidget(), (*w).*c.focus) << at;
    }
    // The same missing-old-password case in English shows that the warning text follows the
    // session language.
    Session().LanguageCode = LanguageEnglish;
    auto w = open<TForm4>();
    fill(*w, u"demo"_s, {}, u"newpw1"_s, u"newpw1"_s);
    const auto boxes = click(w->sButton1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Password cannot be empty"_s);
    // None of the presses in this test, the English one included, reached the password page,
    // because every one of them stopped at a local check.
    EXPECT_FALSE(requested(QString::fromUtf16(test::kPasswordPage)));
}

TEST_F(PasswordGui, WrongOldPasswordKeepsTheWindow)
{
    // A wrong old password and an unknown user get the same reply text, and both leave the window
    // open for another try.
    for (const QString &user : {u"demo"_s, u"nobody"_s}) {
        auto w = open<TForm4>();
        fill(*w, user, u"demo12"_s, u"newpw1"_s, u"newpw1"_s);
        const auto boxes = click(w->sButton1);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, u"用户名或密码不对，请核对后再试"_s);
        EXPECT_TRUE(w->isVisible());
    }
    // The account still logs in with its old password and 25 days left, so the rejected changes
    // altered nothing on the back end.
    EXPECT_EQ(userCheck(u"demo"_s, u"demo123"_s), u"剩余天数: 25"_s);
}

TEST_F(PasswordGui, ChangedPasswordWorksAndTheSessionKeepsItsOwn)
{
    // The session holds the old credentials, so the last check can show that a successful change
    // leaves them as they were.
    Session().UserName = u"demo"_s;
    Session().Password = u"demo123"_s;
    auto w = open<TForm4>();
    // Blanks around every value are trimmed before sending, which is why the back end then accepts
    // "newpw1" without the trailing blank.
    fill(*w, u"demo "_s, u" demo123"_s, u"newpw1 "_s, u"newpw1 "_s);
    const auto boxes = click(w->sButton1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"修改成功"_s);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(userCheck(u"demo"_s, u"newpw1"_s), u"剩余天数: 25"_s);
    EXPECT_EQ(userCheck(u"demo"_s, u"demo123"_s), u"error"_s);
    // The dialog changes the password only on the back end; the session keeps the old one.
    EXPECT_EQ(Session().Password, u"demo123"_s);
}

TEST_F(PasswordGui, FailedRequestsAndUnknownRepliesGiveTheFailureMessage)
{
    const QString page = QString::fromUtf16(test::kPasswordPage);
    struct Case {
        const char *what;
        QString mode;
        QString body;
    };
    const Case cases[] = {
        {"connection dropped", u"down"_s, {}},
        {"ok with a line break", u"body"_s, u"ok\r\n"_s},
        {"invalid form", u"body"_s, u"0"_s},
        {"slower than the read time-out", u"slow"_s, {}},
    };
    for (const Case &c : cases) {
        // The back end is reset before each case, so one case's fault cannot carry into the next.
        ASSERT_TRUE(backend->reset());
        ASSERT_TRUE(
            backend->setFault(u"check"_s, page, c.mode, c.mode == u"slow" ? 3500 : 0, c.body));
        auto w = open<TForm4>();
        // A wrong old password: the late answer to the slow request must change nothing.
        fill(*w, u"demo"_s, u"wrong12"_s, u"newpw1"_s, u"newpw1"_s);
        const auto boxes = click(w->sButton1);
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes[0].text, kFailed) << c.what;
        EXPECT_TRUE(w->isVisible()) << c.what;
    }
    ASSERT_TRUE(backend->reset());
    ASSERT_TRUE(backend->setFault(u"check"_s, page, u"down"_s));
    // In Traditional mode the failure message is the converted form of the Simplified text.
    Session().LanguageCode = LanguageTraditional;
    auto w = open<TForm4>();
    fill(*w, u"demo"_s, u"demo123"_s, u"newpw1"_s, u"newpw1"_s);
    const auto boxes = click(w->sButton1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, ToTraditional(kFailed));
}

TEST_F(PasswordGui, CaptionsAreSetEachTimeTheWindowShows)
{
    auto w = open<TForm4>();
    EXPECT_EQ(w->windowTitle(), u"修改密码"_s);
    EXPECT_EQ(w->sButton1->text(), u"修改"_s);
    EXPECT_EQ(w->sLabel2->text(), u"旧密码:"_s);
    // The minimum size equals the maximum, so the window keeps this fixed size.
    EXPECT_EQ(w->size(), QSize(290, 181));
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    for (QLineEdit *masked : {w->Upassword, w->Upassword1, w->Upassword2})
        EXPECT_EQ(masked->echoMode(), QLineEdit::Password);

    // Hiding and showing again makes the window reread the language set in between, since captions
    // are applied on each show.
    w->hide();
    Session().LanguageCode = LanguageEnglish;
    w->show();
    EXPECT_EQ(w->windowTitle(), u"Update Password"_s);
    EXPECT_EQ(w->sLabel2->text(), u"Password:"_s);
    EXPECT_EQ(w->sLabel3->text(), u"New Password:"_s);
    EXPECT_EQ(w->sButton1->text(), u"Submit"_s);

    w->hide();
    Session().LanguageCode = LanguageTraditional;
    w->show();
    EXPECT_EQ(w->windowTitle(), ToTraditional(u"修改密码"_s));
    EXPECT_EQ(w->sLabel3->text(), ToTraditional(u"新密码:"_s));
}

} // namespace
} // namespace voltari
