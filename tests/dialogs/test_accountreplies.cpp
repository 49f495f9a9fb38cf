// Where the account windows post, and what each reply of the back end makes them say.
#include "buildsettings.h"
#include "dialogs/accountexchange.h"
#include "service/endpoints.h"
#include "shell/language.h"
#include "shell/pas_comm.h"
#include "textweb/codecs.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

// Resets the session before and after each test, so URLs or a language stored by one test never
// reach the next.
class AccountUrls : public ::testing::Test {
protected:
    void SetUp() override { ResetSession(); }
    void TearDown() override { ResetSession(); }
};

TEST_F(AccountUrls, AccountHostOnPort8000BeforeALogin)
{
    // Without URLs from a login, every address is built on build::kAccountHost at port 8000 under
    // /sysadmin/useradmin/.
    const QString base =
        u"http://"_s + QString::fromUtf8(build::kAccountHost) + u":8000/sysadmin/useradmin/"_s;
    // The language never picks a page variant here.
    Session().LanguageCode = LanguageEnglish;
    EXPECT_EQ(AccountActionUrl(AccountAction::Register), base + u"user_self_new_saveqx25.php"_s);
    EXPECT_EQ(AccountActionUrl(AccountAction::Recharge), base + u"reckon_new_saveqx25.php"_s);
    EXPECT_EQ(AccountActionUrl(AccountAction::ChangePassword), base + u"mypass_saveqx25.php"_s);
    // The card-buying page is the directory itself, with no page name.
    EXPECT_EQ(BuyCardPageUrl(), base);
}

TEST_F(AccountUrls, TheSessionsUrlsOnceTheLoginSetThem)
{
    // Qualified because, inside this test body, AccountUrls names the fixture class rather than
    // the struct that AccountUrlsFor returns.
    const voltari::AccountUrls urls = AccountUrlsFor(u"svc.example:7000"_s);
    // Copies each URL into the session, as a login would.
    Session().RegisterUrl = urls.registerUrl;
    Session().RechargeUrl = urls.rechargeUrl;
    Session().PasswordUrl = urls.passwordUrl;
    Session().AccountPagesUrl = urls.accountPagesUrl;
    EXPECT_EQ(AccountActionUrl(AccountAction::Register),
              u"http://svc.example:7000/sysadmin/useradmin/user_self_new_saveqx25.php"_s);
    EXPECT_EQ(AccountActionUrl(AccountAction::Recharge),
              u"http://svc.example:7000/sysadmin/useradmin/reckon_new_saveqx25.php"_s);
    EXPECT_EQ(AccountActionUrl(AccountAction::ChangePassword),
              u"http://svc.example:7000/sysadmin/useradmin/mypass_saveqx25.php"_s);
    EXPECT_EQ(BuyCardPageUrl(), u"http://svc.example:7000/sysadmin/useradmin/"_s);

    // Each field stands alone: one set, the others still fall back.
    Session().RechargeUrl.clear();
    EXPECT_TRUE(AccountActionUrl(AccountAction::Recharge).contains(u":8000/"_s));
    EXPECT_TRUE(AccountActionUrl(AccountAction::Register).startsWith(u"http://svc.example"_s));
}

// One back-end body, the English and Simplified messages it must produce, and whether the window
// closes. Traditional is derived from Simplified.
struct ReplyCase {
    const char16_t *reply;
    const char16_t *english;
    const char16_t *simplified;
    bool closes;
};

// Runs each row through the given reply view, checks all three languages and the close flag, and
// labels failures with the quoted body.
void expectTable(AccountReplyView (*view)(const QString &), std::initializer_list<ReplyCase> rows)
{
    for (const ReplyCase &row : rows) {
        const QString reply = QString::fromUtf16(row.reply);
        const AccountReplyView v = view(reply);
        const std::string at = "reply \"" + reply.toStdString() + "\"";
        EXPECT_EQ(v.message.text(LanguageEnglish), QString::fromUtf16(row.english)) << at;
        EXPECT_EQ(v.message.text(LanguageSimplified), QString::fromUtf16(row.simplified)) << at;
        EXPECT_EQ(v.message.text(LanguageTraditional),
                  ToTraditional(QString::fromUtf16(row.simplified)))
            << at;
        EXPECT_EQ(v.closes, row.closes) << at;
    }
}

// Shared by recharge and password change, where code "1" means the name or password is wrong.
constexpr const char16_t *kWrongAccountEn =
    u"The user name or password is incorrect, please check and try again";
constexpr const char16_t *kWrongAccountZh = u"用户名或密码不对，请核对后再试";

// Only the exact body "ok" closes the window. Trailing line ends, a leading blank, upper case,
// unknown codes and "2" followed by a line end all fall to the generic failure, so bodies are
// matched without trimming.
TEST(AccountReplies, Registration)
{
    constexpr const char16_t *failEn = u"Registration failed, please try again";
    constexpr const char16_t *failZh = u"注册失败，请再试";
    expectTable(RegistrationReplyView,
                {
                    {u"1", u"Has stopped registration function, please contact customer service",
                     u"已经停止注册功能，请联系客服", false},
                    {u"2", u"User name already exists, please re-enter a new name",
                     u"用户名已经存在，请重新输入用户名", false},
                    {u"ok", u"Successfully registered", u"注册成功", true},
                    {u"", failEn, failZh, false},
                    {u"0", failEn, failZh, false},
                    {u"ok\r\n", failEn, failZh, false},
                    {u"ok\n", failEn, failZh, false},
                    {u" ok", failEn, failZh, false},
                    {u"OK", failEn, failZh, false},
                    {u"2\r\n", failEn, failZh, false},
                    {u"error", failEn, failZh, false},
                });
}

// Codes "1", "2" and "3" each have their own message; "4" and "3 " with a trailing blank give the
// generic failure.
TEST(AccountReplies, Recharge)
{
    constexpr const char16_t *failEn = u"Recharge failed, please try again later";
    constexpr const char16_t *failZh = u"充值失败，请稍后再试";
    expectTable(RechargeReplyView,
                {
                    {u"1", kWrongAccountEn, kWrongAccountZh, false},
                    {u"2", u"The card number or password is incorrect, please check and try again",
                     u"充值卡号或密码不对，请核对后再试", false},
                    {u"3", u"This card has expired, please check and try again",
                     u"此充值卡已过期，请核对后再试", false},
                    {u"ok", u"Successfully recharged", u"充值成功", true},
                    {u"", failEn, failZh, false},
                    {u"ok\r\n", failEn, failZh, false},
                    {u"4", failEn, failZh, false},
                    {u"3 ", failEn, failZh, false},
                });
}

// Password change knows only "1" and "ok". Here "2", which registration and recharge map to their
// own messages, is a generic failure.
TEST(AccountReplies, PasswordChange)
{
    constexpr const char16_t *failEn = u"update failed, please try again later";
    constexpr const char16_t *failZh = u"修改失败，请稍后再试";
    expectTable(PasswordReplyView, {
                                       {u"1", kWrongAccountEn, kWrongAccountZh, false},
                                       {u"ok", u"Successfully updated", u"修改成功", true},
                                       {u"", failEn, failZh, false},
                                       {u"ok\r\n", failEn, failZh, false},
                                       {u"0", failEn, failZh, false},
                                       {u"2", failEn, failZh, false},
                                   });
}

} // namespace
} // namespace voltari
