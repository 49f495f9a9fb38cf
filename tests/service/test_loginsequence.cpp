// The login's decisions and texts, without a window.
#include "buildsettings.h"
#include "platform/envguard.h"
#include "service/loginsequence.h"
#include "service/nodeinfo.h"
#include "service/updateprompt.h"
#include "shell/pas_comm.h"
#include "textweb/codecs.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

// Field rule traced by these cases: the reply is split on "|" with empty pieces dropped. Field 1
// splits on "-" into the client and service addresses, and field 2 into the server version and the
// update mode. Field 3 is the service host, field 4 the update URL with any surrounding brackets
// removed, and field 5 the route-list flag. Missing fields stay empty.
TEST(NodeInfo, FieldsAndSubFields)
{
    struct Case {
        const char16_t *reply;
        NodeInfo expected;
    };
    const Case cases[] = {
        {u"1.2.3.4-5.6.7.8|2.6-3|svc.example:7000|(http://dl/x.exe)|2",
         {u"1.2.3.4"_s, u"5.6.7.8"_s, u"2.6"_s, u"3"_s, u"svc.example:7000"_s, u"http://dl/x.exe"_s,
          u"2"_s}},
        // Only two fields: the service host and everything after it stay empty.
        {u"1.2.3.4-5.6.7.8|2.5-1", {u"1.2.3.4"_s, u"5.6.7.8"_s, u"2.5"_s, u"1"_s, {}, {}, {}}},
        // Field 1 without "-": the whole field is the client address.
        {u"1.2.3.4|2.5|h:1|()|1", {u"1.2.3.4"_s, {}, u"2.5"_s, {}, u"h:1"_s, {}, u"1"_s}},
        // Field 4 without brackets is taken whole; empty brackets give nothing.
        {u"a-b|2.6-1|h|http://plain/page|2",
         {u"a"_s, u"b"_s, u"2.6"_s, u"1"_s, u"h"_s, u"http://plain/page"_s, u"2"_s}},
        {u"a-b|2.6-1|h|()|2", {u"a"_s, u"b"_s, u"2.6"_s, u"1"_s, u"h"_s, {}, u"2"_s}},
        // Empty pieces are dropped by the split rule, so the fields move up.
        {u"a-b||2.5-1|h|()", {u"a"_s, u"b"_s, u"2.5"_s, u"1"_s, u"h"_s, {}, {}}},
        {u"", {}},
    };
    for (const Case &c : cases) {
        // Each field is compared on its own, with the reply as the failure note, so a shifted
        // field shows exactly where.
        const NodeInfo n = ParseNodeInfo(QString::fromUtf16(c.reply));
        const QString at = QString::fromUtf16(c.reply);
        EXPECT_EQ(n.clientPublicIp, c.expected.clientPublicIp) << at.toStdString();
        EXPECT_EQ(n.serviceIp, c.expected.serviceIp) << at.toStdString();
        EXPECT_EQ(n.serverVersion, c.expected.serverVersion) << at.toStdString();
        EXPECT_EQ(n.updateMode, c.expected.updateMode) << at.toStdString();
        EXPECT_EQ(n.serviceHost, c.expected.serviceHost) << at.toStdString();
        EXPECT_EQ(n.updateUrl, c.expected.updateUrl) << at.toStdString();
        EXPECT_EQ(n.routeListOffered, c.expected.routeListOffered) << at.toStdString();
    }
}

// The host that answered the node request becomes the service host and the other becomes the
// alternate, whichever of the two answered.
TEST(NodeInfo, TheHostThatAnsweredBecomesTheServiceHost)
{
    const ServiceHosts fromCheck =
        ChooseServiceHosts(NodeSource::CheckHost, u"named:1"_s, u"fallback:2"_s);
    EXPECT_EQ(fromCheck.serviceHost, u"named:1"_s);
    EXPECT_EQ(fromCheck.altServiceHost, u"fallback:2"_s);
    const ServiceHosts fromFallback =
        ChooseServiceHosts(NodeSource::FallbackHost, u"named:1"_s, u"fallback:2"_s);
    EXPECT_EQ(fromFallback.serviceHost, u"fallback:2"_s);
    EXPECT_EQ(fromFallback.altServiceHost, u"named:1"_s);
}

// The session is global, so it is reset before and after. A FallbackHost source makes the
// "fb:7000" argument the service host and the reply's "svc:80" the alternate, and the brackets
// around "u" are stripped.
TEST(NodeInfo, ApplyFillsTheSession)
{
    ResetSession();
    ApplyNodeInfo(ParseNodeInfo(u"9.9.9.9-8.8.8.8|2.6-1|svc:80|(u)|2"_s), NodeSource::FallbackHost,
                  u"fb:7000"_s);
    const SessionState &s = Session();
    EXPECT_EQ(s.ClientPublicIp, u"9.9.9.9"_s);
    EXPECT_EQ(s.ServiceIp, u"8.8.8.8"_s);
    EXPECT_EQ(s.ServerVersion, u"2.6"_s);
    EXPECT_EQ(s.UpdateMode, u"1"_s);
    EXPECT_EQ(s.UpdateUrl, u"u"_s);
    EXPECT_EQ(s.RouteListOffered, u"2"_s);
    EXPECT_EQ(s.ServiceHost, u"fb:7000"_s);
    EXPECT_EQ(s.AltServiceHost, u"svc:80"_s);
    ResetSession();
}

// Unset variables fall back to the build constants. An empty value counts as unset, as the
// fallback host shows.
TEST(NodeInfo, HostsComeFromTheBuildUnlessTheEnvironmentNamesOthers)
{
    {
        test::EnvGuard check("VOLTARI_CHECK_HOST", std::nullopt);
        test::EnvGuard fallback("VOLTARI_FALLBACK_HOST", std::nullopt);
        EXPECT_EQ(NodeCheckHost(), QString::fromUtf8(build::kCheckHost));
        EXPECT_EQ(NodeFallbackHost(), QString::fromUtf8(build::kFallbackHost));
    }
    test::EnvGuard check("VOLTARI_CHECK_HOST", QByteArray("127.0.0.1:1234"));
    test::EnvGuard fallback("VOLTARI_FALLBACK_HOST", QByteArray(""));
    EXPECT_EQ(NodeCheckHost(), u"127.0.0.1:1234"_s);
    EXPECT_EQ(NodeFallbackHost(), QString::fromUtf8(build::kFallbackHost));
}

// Only emptiness is checked, the user name before the password, and whitespace counts as typed.
// The messages depend on the language code: 2 is English and 0 is Simplified, both with a warning
// icon.
TEST(LoginSequence, EmptyFieldsAreCheckedAsTyped)
{
    EXPECT_EQ(CheckLoginFields({}, u"p"_s), FieldCheck::EmptyUser);
    EXPECT_EQ(CheckLoginFields({}, {}), FieldCheck::EmptyUser);
    EXPECT_EQ(CheckLoginFields(u"u"_s, {}), FieldCheck::EmptyPassword);
    EXPECT_EQ(CheckLoginFields(u"   "_s, u" "_s), FieldCheck::Ok);

    const LoginMessage user = FieldCheckMessage(FieldCheck::EmptyUser, 2);
    EXPECT_EQ(user.text, u"The user name cannot be empty"_s);
    EXPECT_EQ(user.icon, MessageIcon::Warning);
    const LoginMessage pass = FieldCheckMessage(FieldCheck::EmptyPassword, 0);
    EXPECT_EQ(pass.text, u"密码必须输入"_s);
    EXPECT_EQ(pass.icon, MessageIcon::Warning);
}

// Only the exact string "2.6" leads to an update: mode "3" forces it and any other mode, empty
// included, offers it. "2.5", "2.7" and "2.6 " all continue, so the comparison is an exact string
// match, not numeric ordering.
TEST(LoginSequence, VersionDecision)
{
    struct Case {
        const char16_t *version;
        const char16_t *mode;
        VersionDecision expected;
    };
    const Case cases[] = {
        {u"2.6", u"3", VersionDecision::ForceUpdate}, {u"2.6", u"1", VersionDecision::OfferUpdate},
        {u"2.6", u"", VersionDecision::OfferUpdate},  {u"2.5", u"3", VersionDecision::Continue},
        {u"2.7", u"3", VersionDecision::Continue},    {u"2.6 ", u"3", VersionDecision::Continue},
        {u"", u"", VersionDecision::Continue},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DecideVersion(QString::fromUtf16(c.version), QString::fromUtf16(c.mode)),
                  c.expected)
            << QString::fromUtf16(c.version).toStdString();
}

// The failure words match exactly and by case: "error\n" and "Error" count as success, as does any
// other non-empty reply. Only an empty reply means a network problem.
TEST(LoginSequence, ReplyOutcomes)
{
    struct Case {
        const char16_t *reply;
        LoginOutcome outcome;
    };
    const Case cases[] = {
        {u"", LoginOutcome::NetworkProblem}, {u"error", LoginOutcome::WrongCredentials},
        {u"expire", LoginOutcome::Expired},  {u"useup", LoginOutcome::UsedUp},
        {u"error\n", LoginOutcome::Success}, {u"Error", LoginOutcome::Success},
        {u"ok", LoginOutcome::Success},      {u"剩余天数: 25", LoginOutcome::Success},
    };
    for (const Case &c : cases)
        EXPECT_EQ(JudgeUserCheckReply(QString::fromUtf16(c.reply)), c.outcome)
            << QString::fromUtf16(c.reply).toStdString();
}

// Codes 0 and 1 both give Simplified, 2 gives English and 3 the ToTraditional form; the icon is
// always Information. Every outcome except the network problem is also shown in the label.
TEST(LoginSequence, OutcomeTextsInThreeLanguages)
{
    struct Case {
        LoginOutcome outcome;
        const char16_t *english;
        const char16_t *simplified;
        bool inLabel;
    };
    const Case cases[] = {
        {LoginOutcome::NetworkProblem,
         u"network quality is poor, please try connecting again or try again later",
         u"服务器繁忙或此时网络质量差，请重新尝试连接或稍后再试", false},
        {LoginOutcome::WrongCredentials, u"The user name or password is incorrect",
         u"用户名或密码错误", true},
        {LoginOutcome::Expired, u"This account has expired, please recharge in time to use",
         u"此帐户已过期，请及时充值后才能使用此功能", true},
        {LoginOutcome::UsedUp,
         u"This account free test time has run out, please register normal account",
         u"此帐户免费测试时间已经用完，请注册正式帐户", true},
    };
    for (const Case &c : cases) {
        const QString simplified = QString::fromUtf16(c.simplified);
        const std::pair<int, QString> languages[] = {{0, simplified},
                                                     {1, simplified},
                                                     {2, QString::fromUtf16(c.english)},
                                                     {3, ToTraditional(simplified)}};
        for (const auto &[code, text] : languages) {
            const OutcomeView view = LoginOutcomeView(c.outcome, code);
            EXPECT_EQ(view.message.text, text) << int(c.outcome) << " " << code;
            EXPECT_EQ(view.message.icon, MessageIcon::Information);
            EXPECT_EQ(view.labelShowsMessage, c.inLabel);
        }
    }
    // The Traditional form really differs from the Simplified text.
    EXPECT_EQ(LoginOutcomeView(LoginOutcome::WrongCredentials, 3).message.text,
              u"用戶名或密碼錯誤"_s);
}

// Connecting and update-notice texts follow the same code mapping: 2 is English, 0 and 1
// Simplified, 3 converted.
TEST(LoginSequence, StatusTexts)
{
    EXPECT_EQ(ConnectingText(2), u"Connecting to server, please wait......"_s);
    EXPECT_EQ(ConnectingText(1), u"请稍候，正在向主节点获取连接信息......"_s);
    EXPECT_EQ(UpdateNoticeText(0), u"已经新版本，旧版本可能无法使用，建议您下载最新版本"_s);
    EXPECT_EQ(UpdateNoticeText(3),
              ToTraditional(u"已经新版本，旧版本可能无法使用，建议您下载最新版本"_s));
}

// Only the fixed prefixes are translated or converted. The user name and the account text are
// inserted unchanged, after a full-width colon and before two spaces.
TEST(LoginSequence, LabelsAfterLoginConvertOnlyTheFixedPieces)
{
    // Back-end text stays as it came, also in the Traditional interface.
    const QString info = u"剩余天数: 25"_s;
    const LoggedInLabels zh = LoggedInLabelTexts(1, u"张三"_s, info, u"10.0.0.9"_s);
    EXPECT_EQ(zh.userLabel, u"用户名：张三  剩余天数: 25"_s);
    EXPECT_EQ(zh.statusLabel, u"未连接"_s);
    EXPECT_EQ(zh.localIpLabel, u"本地IP为：10.0.0.9"_s);

    const LoggedInLabels en = LoggedInLabelTexts(2, u"demo"_s, u"Days left: 25"_s, u"1.2.3.4"_s);
    EXPECT_EQ(en.userLabel, u"UserName：demo  Days left: 25"_s);
    EXPECT_EQ(en.statusLabel, u"Disconnected"_s);
    EXPECT_EQ(en.localIpLabel, u"Local IP：1.2.3.4"_s);

    const LoggedInLabels tw = LoggedInLabelTexts(3, u"张三"_s, info, u"1.2.3.4"_s);
    EXPECT_EQ(tw.userLabel, ToTraditional(u"用户名："_s) + u"张三  剩余天数: 25"_s);
    EXPECT_EQ(tw.localIpLabel, ToTraditional(u"本地IP为："_s) + u"1.2.3.4"_s);
}

TEST(LoginSequence, SuccessRecordsAccountAndUrls)
{
    ResetSession();
    Session().ServiceHost = u"svc:7000"_s;
    RecordLoginSuccess(u"demo"_s, u"demo123"_s, u"Days left: 25"_s);
    const SessionState &s = Session();
    EXPECT_TRUE(s.LoggedIn);
    EXPECT_EQ(s.UserName, u"demo"_s);
    EXPECT_EQ(s.Password, u"demo123"_s);
    EXPECT_EQ(s.AccountInfo, u"Days left: 25"_s);
    EXPECT_EQ(s.PasswordUrl, u"http://svc:7000/sysadmin/useradmin/mypass_saveqx25.php"_s);
    EXPECT_EQ(s.RegisterUrl, u"http://svc:7000/sysadmin/useradmin/user_self_new_saveqx25.php"_s);
    EXPECT_EQ(s.RechargeUrl, u"http://svc:7000/sysadmin/useradmin/reckon_new_saveqx25.php"_s);
    EXPECT_EQ(s.AccountPagesUrl, u"http://svc:7000/sysadmin/useradmin/"_s);
    ResetSession();
}

// UpdateReminderTick takes the count and the server version and returns the new count plus two
// flags. For "2.6" the count goes 0 to 1 to 2 with balloons, and at 2 it stops the timer without a
// balloon.
TEST(UpdatePrompt, ReminderShowsTwoBalloonsAndStopsAtTheThirdTick)
{
    int count = 0;
    std::vector<std::pair<bool, bool>> ticks; // (balloon, stop)
    for (int i = 0; i < 3; ++i) {
        const ReminderTick t = UpdateReminderTick(count, u"2.6"_s);
        ticks.emplace_back(t.showBalloon, t.stopTimer);
        count = t.balloonCount;
    }
    const std::vector<std::pair<bool, bool>> expected = {
        {true, false}, {true, false}, {false, true}};
    EXPECT_EQ(ticks, expected);
    // The third tick leaves the count at 2.
    EXPECT_EQ(count, 2);

    // No newer version: the count runs on, without balloons.
    const ReminderTick quiet = UpdateReminderTick(0, u"2.5"_s);
    EXPECT_FALSE(quiet.showBalloon);
    EXPECT_FALSE(quiet.stopTimer);
    EXPECT_EQ(quiet.balloonCount, 1);
}

TEST(UpdatePrompt, TextsInThreeLanguages)
{
    const UpdateWindowTexts en = UpdateWindowTextsFor(2);
    EXPECT_EQ(en.caption, u"Update"_s);
    EXPECT_EQ(en.download, u"Download"_s);
    EXPECT_EQ(en.cancel, u"Cancel"_s);
    EXPECT_TRUE(en.message.startsWith(u"There have been updated version"_s));

    const UpdateWindowTexts zh = UpdateWindowTextsFor(0);
    EXPECT_EQ(zh.caption, u"软件更新"_s);
    EXPECT_EQ(zh.message, u"已经有新版，请立即下载更新，否则可能无法使用"_s);
    EXPECT_EQ(zh.download, u"立即下载"_s);
    EXPECT_EQ(zh.cancel, u"下次再说"_s);

    const UpdateWindowTexts tw = UpdateWindowTextsFor(3);
    EXPECT_EQ(tw.caption, u"軟件更新"_s);
    EXPECT_EQ(tw.message, ToTraditional(zh.message));

    // Balloon texts follow the code: 1 gives the Simplified title, 2 the English one.
    EXPECT_EQ(UpdateReminderBalloon(1).title, u"更新提示"_s);
    EXPECT_EQ(UpdateReminderBalloon(1).text, u"已经有更新版本，强烈建议您下载最新版本"_s);
    EXPECT_EQ(UpdateReminderBalloon(2).title, u"Update Info"_s);
}

} // namespace
} // namespace voltari
