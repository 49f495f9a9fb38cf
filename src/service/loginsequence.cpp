/*
 * Turns each step of a login into a value or a text: the local field check and its warning, the
 * version decision taken from the node information, the user check POST, the reading of its reply
 * into an outcome, and the message each failed outcome shows. Every text is made by DisplayText
 * from the language code and an English and a simplified Chinese literal. RecordLoginSuccess
 * builds the account URLs from the ServiceHost already in the session. LoadLoginLineCatalogue
 * reads the UserName that RecordLoginSuccess stores, so it runs after that call.
 */
#include "service/loginsequence.h"

#include "service/endpoints.h"
#include "service/exchange.h"
#include "service/linelist.h"
#include "shell/language.h"
#include "shell/pas_comm.h"
#include "textweb/MYString.h"

namespace voltari {

FieldCheck CheckLoginFields(const QString &userText, const QString &passwordText)
{
    // The user name is checked first, so with both boxes empty only EmptyUser is reported.
    if (userText.isEmpty())
        return FieldCheck::EmptyUser;
    if (passwordText.isEmpty())
        return FieldCheck::EmptyPassword;
    return FieldCheck::Ok;
}

LoginMessage FieldCheckMessage(FieldCheck check, int languageCode)
{
    switch (check) {
    case FieldCheck::EmptyUser:
        return {DisplayText(languageCode, u"The user name cannot be empty", u"账号不能为空"),
                MessageIcon::Warning};
    case FieldCheck::EmptyPassword:
        return {DisplayText(languageCode, u"Password cannot be empty", u"密码必须输入"),
                MessageIcon::Warning};
    case FieldCheck::Ok:
        break;
    }
    // FieldCheck::Ok, or any value outside the enum, yields an empty text with the default
    // Information icon.
    return {};
}

QString ConnectingText(int languageCode)
{
    return DisplayText(languageCode, u"Connecting to server, please wait......",
                       u"请稍候，正在向主节点获取连接信息......");
}

LoginMessage NetworkProblemMessage(int languageCode)
{
    return {DisplayText(languageCode,
                        u"network quality is poor, please try connecting again or try again later",
                        u"服务器繁忙或此时网络质量差，请重新尝试连接或稍后再试"),
            MessageIcon::Information};
}

VersionDecision DecideVersion(const QString &serverVersion, const QString &updateMode)
{
    // Any version other than exactly "2.6" continues, including an empty one; the comparison is
    // exact, so "2.60" or " 2.6" continue too.
    if (serverVersion != u"2.6")
        return VersionDecision::Continue;
    // With "2.6", update mode "3" forces the update and every other mode, empty included, only
    // offers it: "2.6" with "1" gives OfferUpdate.
    return updateMode == u"3" ? VersionDecision::ForceUpdate : VersionDecision::OfferUpdate;
}

QString UpdateNoticeText(int languageCode)
{
    return DisplayText(languageCode,
                       u"There have been updated version, the old version may not be available, "
                       u"we strongly recommend that you download the latest version",
                       u"已经新版本，旧版本可能无法使用，建议您下载最新版本");
}

QString RunUserCheck(const QString &userName, const QString &password)
{
    // Only the reply text is kept from the PostWithFallback result; the caller judges it with
    // JudgeUserCheckReply.
    return PostWithFallback(Endpoint::UserCheck, AccountFields(userName, password)).reply;
}

LoginOutcome JudgeUserCheckReply(const QString &reply)
{
    // Ok and Payload both fall through to Success, so any reply not classified as Empty, Error,
    // Expire or UseUp logs the user in.
    switch (ClassifyReply(reply)) {
    case ReplyKind::Empty:
        return LoginOutcome::NetworkProblem;
    case ReplyKind::Error:
        return LoginOutcome::WrongCredentials;
    case ReplyKind::Expire:
        return LoginOutcome::Expired;
    case ReplyKind::UseUp:
        return LoginOutcome::UsedUp;
    case ReplyKind::Ok:
    case ReplyKind::Payload:
        break;
    }
    return LoginOutcome::Success;
}

OutcomeView LoginOutcomeView(LoginOutcome outcome, int languageCode)
{
    // Helper for the outcomes whose text also goes into Label3: Information icon and
    // labelShowsMessage true.
    const auto shown = [languageCode](QStringView english, QStringView simplified) {
        return OutcomeView{
            {DisplayText(languageCode, english, simplified), MessageIcon::Information}, true};
    };
    switch (outcome) {
    case LoginOutcome::NetworkProblem:
        // A network problem reuses the node-host message and keeps Label3 hidden.
        return {NetworkProblemMessage(languageCode), false};
    case LoginOutcome::WrongCredentials:
        return shown(u"The user name or password is incorrect", u"用户名或密码错误");
    case LoginOutcome::Expired:
        return shown(u"This account has expired, please recharge in time to use",
                     u"此帐户已过期，请及时充值后才能使用此功能");
    case LoginOutcome::UsedUp:
        return shown(u"This account free test time has run out, please register normal account",
                     u"此帐户免费测试时间已经用完，请注册正式帐户");
    case LoginOutcome::Success:
        break;
    }
    // Success has no view: an empty message with labelShowsMessage false.
    return {};
}

LoggedInLabels LoggedInLabelTexts(int languageCode, const QString &userName,
                                  const QString &accountInfo, const QString &clientPublicIp)
{
    // The user label joins the label text, the name, two spaces and the back-end text, so "u1"
    // with reply "r" gives "UserName：u1  r"; the status label starts as Disconnected.
    return {DisplayText(languageCode, u"UserName：", u"用户名：") + userName +
                QStringLiteral("  ") + accountInfo,
            DisplayText(languageCode, u"Disconnected", u"未连接"),
            DisplayText(languageCode, u"Local IP：", u"本地IP为：") + clientPublicIp};
}

void RecordLoginSuccess(const QString &userName, const QString &password, const QString &reply)
{
    SessionState &s = Session();
    s.LoggedIn = true;
    // The URLs follow the ServiceHost in effect now, which the user check may have switched to the
    // alternative host.
    const AccountUrls urls = AccountUrlsFor(s.ServiceHost);
    s.PasswordUrl = urls.passwordUrl;
    s.RegisterUrl = urls.registerUrl;
    s.RechargeUrl = urls.rechargeUrl;
    s.AccountPagesUrl = urls.accountPagesUrl;
    s.UserName = userName;
    s.Password = password;
    s.AccountInfo = reply;
}

void LoadLoginLineCatalogue()
{
    const SessionState &s = Session();
    const QString url =
        LineListUrl(s.ServiceHost, s.ViewKey, s.UserName, s.LanguageCode.load(), false);
    // The fetched text goes to LoadLineCatalogue with no check of its own here.
    LoadLineCatalogue(NewStrings()->FetchUrl(url, true));
}

} // namespace voltari
