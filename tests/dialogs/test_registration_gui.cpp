// The registration window against the reference back end: local checks, every reply, and
// failures of the request.
#include "dialogguitest.h"

#include "dialogs/Unit2.h"
#include "shell/language.h"
#include "shell/pas_comm.h"
#include "support/testenv.h"
#include "textweb/codecs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

using RegistrationGui = test::AccountDialogTest;

// The failure text every failed request or unrecognised reply must produce in the registration
// window.
const QString kFailed = u"注册失败，请再试"_s;

// Holds the seven edits in fill order. The last four are contact fields, of which the window
// requires at least one.
struct Form {
    QString user, password, confirmation, mobile, email, qq, address;
};

// Copies a Form into the window's edits, one field each.
void fill(TForm2 &w, const Form &f)
{
    w.UserID->setText(f.user);
    w.Upassword->setText(f.password);
    w.Upassword2->setText(f.confirmation);
    w.User_Mobile->setText(f.mobile);
    w.Email_Address->setText(f.email);
    w.User_QQ->setText(f.qq);
    w.User_Address->setText(f.address);
}

TEST_F(RegistrationGui, LocalChecksWarnMoveTheFocusAndSendNothing)
{
    struct Case {
        Form form;
        const char16_t *message;
        QLineEdit *TForm2::*focus;
    };
    // Each row breaks one rule with the earlier fields valid. " new bie " still has an inner blank
    // after trimming. "12345" is one character short of six. In the last row the only contact
    // given is a blank mobile number, which counts as none. Both the mismatch and the
    // missing-contact warnings send the focus to the first password edit.
    const Case cases[] = {
        {{{}, u"secret"_s, u"secret"_s, {}, {}, u"1"_s, {}}, u"用户名不能为空", &TForm2::UserID},
        {{u" new bie "_s, u"secret"_s, u"secret"_s, {}, {}, u"1"_s, {}},
         u"用户名只能为字母和数字或两者的组合",
         &TForm2::UserID},
        {{u"newbie"_s, u"12345"_s, u"12345"_s, {}, {}, u"1"_s, {}},
         u"密码至少6位",
         &TForm2::Upassword},
        {{u"newbie"_s, u"123456"_s, {}, {}, {}, u"1"_s, {}},
         u"确认密码不能为空",
         &TForm2::Upassword2},
        {{u"newbie"_s, u"123456 "_s, u"123456"_s, {}, {}, u"1"_s, {}},
         u"输入的二次密码不一致",
         &TForm2::Upassword},
        {{u"newbie"_s, u"123456"_s, u"123456"_s, u" "_s, {}, {}, {}},
         u"联系信息至少要填写一项",
         &TForm2::Upassword},
    };
    for (const Case &c : cases) {
        auto w = open<TForm2>();
        fill(*w, c.form);
        // The focus starts on Cancel, so the check alone can move it to the named edit.
        w->sButton2->setFocus();
        const auto boxes = click(w->sButton1);
        const std::string at = QString::fromUtf16(c.message).toStdString();
        ASSERT_EQ(boxes.size(), 1u) << at;
        EXPECT_EQ(boxes[0].text, QString::fromUtf16(c.message));
        EXPECT_EQ(boxes[0].icon, QMessageBox::Warning) << at;
        EXPECT_EQ(boxes[0].title, QString::fromUtf16(test::kAppTitle)) << at;
        EXPECT_EQ(w->focusWidget(), (*w).*c.focus) << at;
        // A failed local check never closes the window.
        EXPECT_TRUE(w->isVisible()) << at;
    }
    // No case reached the registration page.
    EXPECT_FALSE(requested(QString::fromUtf16(test::kRegisterPage)));
}

TEST_F(RegistrationGui, NewAccountIsCreatedWithTrimmedValuesAndTheWindowCloses)
{
    auto w = open<TForm2>();
    // Every value carries blanks, and the address is the only contact given.
    fill(*w, {u"  newbie7 "_s, u" secret1 "_s, u" secret1 "_s, {}, {}, {}, u" Shanghai "_s});
    const auto boxes = click(w->sButton1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"注册成功"_s);
    // Success uses the warning icon too.
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Accepted);
    // The back end got the name and password without their blanks.
    EXPECT_EQ(userCheck(u"newbie7"_s, u"secret1"_s), u"剩余天数: 3"_s);
}

TEST_F(RegistrationGui, TakenNameKeepsTheWindowAndTheInput)
{
    auto w = open<TForm2>();
    fill(*w, {u"demo"_s, u"secret1"_s, u"secret1"_s, u"13800000000"_s, {}, {}, {}});
    const auto boxes = click(w->sButton1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"用户名已经存在，请重新输入用户名"_s);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->UserID->text(), u"demo"_s);
    EXPECT_EQ(w->Upassword->text(), u"secret1"_s);
    // The submit button is enabled again after the request, so the user can retry with another
    // name.
    EXPECT_TRUE(w->sButton1->isEnabled());
    // The existing account is untouched.
    EXPECT_EQ(userCheck(u"demo"_s, u"demo123"_s), u"剩余天数: 25"_s);
}

TEST_F(RegistrationGui, ClosedRegistration)
{
    // A separate back end runs from the closed.json fixture. The registration URL is pointed at
    // it, so only this window talks to it. It stops when the object leaves scope.
    test::BackendProcess closed;
    closed.setLogFile(logDir->filePath(u"closed.log"_s));
    QString error;
    ASSERT_TRUE(closed.start(test::FixturePath("closed.json"), &error)) << error.toStdString();
    Session().RegisterUrl =
        u"http://"_s + closed.checkHost() + QString::fromUtf16(test::kRegisterPage);

    auto w = open<TForm2>();
    fill(*w, {u"newbie7"_s, u"secret1"_s, u"secret1"_s, {}, u"a@b.c"_s, {}, {}});
    const auto boxes = click(w->sButton1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"已经停止注册功能，请联系客服"_s);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(RegistrationGui, FailedRequestsAndUnknownRepliesGiveTheFailureMessage)
{
    const QString page = QString::fromUtf16(test::kRegisterPage);
    // The address used by the closed-port case: loopback, a port from FreeLoopbackPort, and the
    // registration page path.
    const QString closedPort =
        u"http://127.0.0.1:"_s + QString::number(test::FreeLoopbackPort()) + page;
    struct Case {
        const char *what;
        std::function<void()> arrange;
    };
    // Each arrange step either sets a fault on the shared back end, redirects the registration
    // URL, or supplies a reply body through answerWith. A fatal assertion inside a lambda returns
    // only from the lambda, not from the test.
    const Case cases[] = {
        {"connection dropped",
         [&] { ASSERT_TRUE(backend->setFault(u"check"_s, page, u"down"_s)); }},
        {"closed port", [&] { Session().RegisterUrl = closedPort; }},
        {"server error", [&] { ASSERT_TRUE(backend->setFault(u"check"_s, page, u"status500"_s)); }},
        {"empty reply", [&] { answerWith(page, {}); }},
        {"ok with a line break", [&] { answerWith(page, u"ok\r\n"_s); }},
        {"invalid form", [&] { answerWith(page, u"0"_s); }},
    };
    // Saved once, so each case can restore it after the closed-port case has redirected it.
    const QString savedUrl = Session().RegisterUrl;
    for (const Case &c : cases) {
        ASSERT_TRUE(backend->reset());
        Session().RegisterUrl = savedUrl;
        c.arrange();
        auto w = open<TForm2>();
        fill(*w, {u"newbie8"_s, u"secret1"_s, u"secret1"_s, {}, {}, u"12345"_s, {}});
        const auto boxes = click(w->sButton1);
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes[0].text, kFailed) << c.what;
        EXPECT_TRUE(w->isVisible()) << c.what;
        // The user name stays in the edit after a failure.
        EXPECT_EQ(w->UserID->text(), u"newbie8"_s) << c.what;
    }
}

TEST_F(RegistrationGui, MessagesFollowTheLanguage)
{
    // LanguageUnset falls back to the Simplified text.
    const struct {
        int code;
        QString taken;
    } cases[] = {
        {LanguageEnglish, u"User name already exists, please re-enter a new name"_s},
        {LanguageTraditional, ToTraditional(u"用户名已经存在，请重新输入用户名"_s)},
        {LanguageUnset, u"用户名已经存在，请重新输入用户名"_s},
    };
    for (const auto &c : cases) {
        Session().LanguageCode = c.code;
        auto w = open<TForm2>();
        fill(*w, {u"demo"_s, u"secret1"_s, u"secret1"_s, {}, {}, u"1"_s, {}});
        const auto boxes = click(w->sButton1);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.taken);
        EXPECT_EQ(boxes[0].title, QString::fromUtf16(test::kAppTitle));
    }
}

TEST_F(RegistrationGui, CaptionsAreSetEachTimeTheWindowShows)
{
    auto w = open<TForm2>();
    EXPECT_EQ(w->windowTitle(), u"帐户注册"_s);
    EXPECT_EQ(w->sButton1->text(), u"注册"_s);
    EXPECT_EQ(w->sLabel3->text(), u"确认密码:"_s);
    EXPECT_EQ(w->size(), QSize(286, 346));
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    // The registration window asks to stay above other windows.
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    w->hide();
    Session().LanguageCode = LanguageEnglish;
    w->show();
    EXPECT_EQ(w->windowTitle(), u"Register"_s);
    EXPECT_EQ(w->sButton1->text(), u"Submit"_s);
    EXPECT_EQ(w->sButton2->text(), u"Cancel"_s);
    EXPECT_EQ(w->sLabel1->text(), u"UserName:"_s);
    // The English note under the four contact fields states the at-least-one rule.
    EXPECT_EQ(w->sLabel9->text(), u"The above 4 at least need to fill in 1"_s);

    w->hide();
    Session().LanguageCode = LanguageTraditional;
    w->show();
    EXPECT_EQ(w->windowTitle(), ToTraditional(u"帐户注册"_s));
    EXPECT_EQ(w->sLabel9->text(), ToTraditional(u"这四项联系信息至少要填写一项"_s));
    EXPECT_EQ(w->sLabel5->text(), ToTraditional(u"邮箱:"_s));

    // The name box is beyond the visible area and so always sent empty.
    EXPECT_FALSE(w->rect().intersects(w->User_True->geometry().translated(
        w->User_True->parentWidget()->mapTo(w.get(), QPoint()))));
}

TEST_F(RegistrationGui, CancelClosesWithoutARequest)
{
    auto w = open<TForm2>();
    fill(*w, {u"newbie9"_s, u"secret1"_s, u"secret1"_s, {}, {}, u"1"_s, {}});
    // Cancel brings up no box, closes the window and sends nothing.
    EXPECT_TRUE(click(w->sButton2).empty());
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(requested(QString::fromUtf16(test::kRegisterPage)));
}

} // namespace
} // namespace voltari
