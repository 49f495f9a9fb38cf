// The recharge window against the reference back end: local checks, every reply, failures
// of the request and the buy page.
#include "dialogguitest.h"

#include "buildsettings.h"
#include "dialogs/Unit3.h"
#include "shell/language.h"
#include "shell/pas_comm.h"
#include "textweb/codecs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

using RechargeGui = test::AccountDialogTest;

// The card number has 18 digits and its password 12. The local-check cases shorten each by one
// character, through left(17) and left(11), to reach the format warnings.
const QString kCard1 = u"100000000000000001"_s;
const QString kCard1Pass = u"300000000001"_s;
// Wrong user and wrong password share one reply text.
const QString kWrongAccount = u"用户名或密码不对，请核对后再试"_s;
const QString kWrongCard = u"充值卡号或密码不对，请核对后再试"_s;
// A used card and an expired card both get this text.
const QString kCardExpired = u"此充值卡已过期，请核对后再试"_s;
const QString kRecharged = u"充值成功"_s;
const QString kFailed = u"充值失败，请稍后再试"_s;

// Fills the four edits of a fresh window; the card fields take the card number and card password.
void fill(TForm3 &w, const QString &user, const QString &password, const QString &card,
          const QString &cardPassword)
{
    w.UserID->setText(user);
    w.Upassword->setText(password);
    w.mycardid->setText(card);
    w.mycardpass->setText(cardPassword);
}

TEST_F(RechargeGui, LocalChecksWarnMoveTheFocusAndSendNothing)
{
    struct Case {
        QString user, password, card, cardPassword;
        const char16_t *message;
        QLineEdit *TForm3::*focus;
    };
    // Each row breaks one rule while the fields before it are valid. "de mo" fails the
    // letters-and-digits rule because of its inner blank. A password of a single blank is reported
    // as empty.
    const Case cases[] = {
        {u"de mo"_s, u"demo123"_s, kCard1, kCard1Pass, u"用户名只能为字母和数字或两者的组合",
         &TForm3::UserID},
        {u"demo"_s, u" "_s, kCard1, kCard1Pass, u"密码不能为空", &TForm3::Upassword},
        {u"demo"_s, u"demo123"_s, {}, kCard1Pass, u"充值卡号不能为空", &TForm3::mycardid},
        {u"demo"_s, u"demo123"_s, kCard1.left(17), kCard1Pass, u"充值卡号格式不对",
         &TForm3::mycardid},
        {u"demo"_s, u"demo123"_s, kCard1, {}, u"充值卡密码不能为空", &TForm3::mycardpass},
        {u"demo"_s, u"demo123"_s, kCard1, kCard1Pass.left(11), u"充值卡密码格式不对",
         &TForm3::mycardpass},
    };
    for (const Case &c : cases) {
        auto w = open<TForm3>();
        fill(*w, c.user, c.password, c.card, c.cardPassword);
        // The focus starts on the other button, so landing on the named edit proves the check
        // moved it there.
        w->sButton2->setFocus();
        const auto boxes = click(w->sButton1);
        const std::string at = QString::fromUtf16(c.message).toStdString();
        ASSERT_EQ(boxes.size(), 1u) << at;
        EXPECT_EQ(boxes[0].text, QString::fromUtf16(c.message));
        EXPECT_EQ(boxes[0].icon, QMessageBox::Warning) << at;
        EXPECT_EQ(boxes[0].title, QString::fromUtf16(test::kAppTitle)) << at;
        EXPECT_EQ(w->focusWidget(), (*w).*c.focus) << at;
    }
    // Six presses, and none of them sent a request to the recharge page.
    EXPECT_FALSE(requested(QString::fromUtf16(test::kRechargePage)));
}

TEST_F(RechargeGui, EveryReplyOfTheBackEnd)
{
    struct Case {
        const char *what;
        QString user, password, card, cardPassword;
        QString message;
        bool closes;
    };
    // The rows run in order against one back end state. "the same card again" relies on the good
    // card having been used in the row before it, so it now gets the expired-card reply.
    const Case cases[] = {
        {"wrong password", u"demo"_s, u"demo12"_s, kCard1, kCard1Pass, kWrongAccount, false},
        {"unknown user", u"nobody"_s, u"demo123"_s, kCard1, kCard1Pass, kWrongAccount, false},
        {"unknown card", u"demo"_s, u"demo123"_s, u"100000000000000009"_s, kCard1Pass, kWrongCard,
         false},
        {"wrong card password", u"demo"_s, u"demo123"_s, kCard1, u"300000000009"_s, kWrongCard,
         false},
        {"used card", u"demo"_s, u"demo123"_s, u"100000000000000004"_s, u"300000000004"_s,
         kCardExpired, false},
        {"expired card", u"demo"_s, u"demo123"_s, u"100000000000000005"_s, u"300000000005"_s,
         kCardExpired, false},
        // Blanks around every value are trimmed before sending.
        {"good card", u" demo "_s, u"demo123 "_s, u" "_s + kCard1, kCard1Pass + u" "_s, kRecharged,
         true},
        {"the same card again", u"demo"_s, u"demo123"_s, kCard1, kCard1Pass, kCardExpired, false},
    };
    for (const Case &c : cases) {
        auto w = open<TForm3>();
        fill(*w, c.user, c.password, c.card, c.cardPassword);
        const auto boxes = click(w->sButton1);
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes[0].text, c.message) << c.what;
        // Every reply, success included, is shown with a warning icon.
        EXPECT_EQ(boxes[0].icon, QMessageBox::Warning) << c.what;
        // Only the good card closes the window; every failure leaves it open for another try.
        EXPECT_EQ(w->isVisible(), !c.closes) << c.what;
        // The user edit keeps the text as typed, blanks included, even though trimmed values were
        // sent.
        EXPECT_EQ(w->UserID->text(), c.user) << c.what;
    }
    // The one good card added its 30 days.
    EXPECT_EQ(userCheck(u"demo"_s, u"demo123"_s), u"剩余天数: 55"_s);
}

TEST_F(RechargeGui, FailedRequestsAndUnknownRepliesGiveTheFailureMessage)
{
    const QString page = QString::fromUtf16(test::kRechargePage);
    struct Case {
        const char *what;
        QString mode;
        QString body;
    };
    // "ok\r\n" and "4" are replies the window does not recognise. Like a dropped or empty reply,
    // they end in the failure message.
    const Case cases[] = {
        {"connection dropped", u"down"_s, {}},
        {"empty reply", u"empty"_s, {}},
        {"ok with a line break", u"body"_s, u"ok\r\n"_s},
        {"unknown digit", u"body"_s, u"4"_s},
    };
    for (const Case &c : cases) {
        // Each case installs its own fault mode and body on the recharge page before its window
        // opens.
        ASSERT_TRUE(backend->setFault(u"check"_s, page, c.mode, 0, c.body));
        auto w = open<TForm3>();
        fill(*w, u"demo"_s, u"demo123"_s, kCard1, kCard1Pass);
        const auto boxes = click(w->sButton1);
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes[0].text, kFailed) << c.what;
        EXPECT_TRUE(w->isVisible()) << c.what;
    }
    // No reset follows the loop, so this English request meets the back end as the last case left
    // it. The check is only that the failure text follows the language.
    Session().LanguageCode = LanguageEnglish;
    auto w = open<TForm3>();
    fill(*w, u"demo"_s, u"demo123"_s, kCard1, kCard1Pass);
    const auto boxes = click(w->sButton1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Recharge failed, please try again later"_s);
}

TEST_F(RechargeGui, BuyPageOpensInTheBrowser)
{
    auto w = open<TForm3>();
    // The buy button is hidden, but click() still runs its handler.
    EXPECT_TRUE(w->sButton3->isHidden());
    // The first click builds the address from the session's account pages URL. After that URL is
    // cleared, the second click falls back to the built-in account host on port 8000.
    w->sButton3->click();
    Session().AccountPagesUrl.clear();
    w->sButton3->click();
    // Exactly two pages were opened, one per click.
    ASSERT_EQ(browser->urls.size(), 2);
    EXPECT_EQ(browser->urls[0],
              QUrl(u"http://"_s + backend->checkHost() + u"/sysadmin/useradmin/"_s));
    EXPECT_EQ(browser->urls[1], QUrl(u"http://"_s + QString::fromUtf8(build::kAccountHost) +
                                     u":8000/sysadmin/useradmin/"_s));
}

TEST_F(RechargeGui, CaptionsAreSetEachTimeTheWindowShows)
{
    auto w = open<TForm3>();
    EXPECT_EQ(w->windowTitle(), u"帐户充值"_s);
    EXPECT_EQ(w->sButton1->text(), u"充值"_s);
    EXPECT_EQ(w->sLabel4->text(), u"充值密码:"_s);
    // The fixed size shows as equal minimum and maximum sizes.
    EXPECT_EQ(w->size(), QSize(254, 219));
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    // The user name edit starts empty.
    EXPECT_TRUE(w->UserID->text().isEmpty());
    EXPECT_EQ(w->Upassword->echoMode(), QLineEdit::Password);

    w->hide();
    Session().LanguageCode = LanguageEnglish;
    w->show();
    EXPECT_EQ(w->windowTitle(), u"Top Up by Pre-paid cards"_s);
    EXPECT_EQ(w->sLabel1->text(), u"UserID:"_s);
    EXPECT_EQ(w->sLabel4->text(), u"Card Password:"_s);
    EXPECT_EQ(w->sButton3->text(), u"Buy Card"_s);

    w->hide();
    Session().LanguageCode = LanguageTraditional;
    w->show();
    EXPECT_EQ(w->windowTitle(), ToTraditional(u"帐户充值"_s));
    EXPECT_EQ(w->sLabel3->text(), ToTraditional(u"充值卡号:"_s));
    EXPECT_EQ(w->sButton3->text(), ToTraditional(u"在线充值续费"_s));
}

} // namespace
} // namespace voltari
