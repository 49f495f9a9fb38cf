/*
 * Resolves where each account action posts, sends the trimmed form fields and maps the back end's
 * short reply to a message and a close flag. URLs prefer the ones the session holds and fall back
 * to addresses built on the account host. post wipes its field copies once the request returns,
 * and a failed request reaches the views as an empty reply, so each view's final row also covers
 * network failure.
 */
#include "dialogs/accountexchange.h"

#include "buildsettings.h"
#include "service/endpoints.h"
#include "shell/language.h"
#include "shell/pas_comm.h"

namespace voltari {

namespace {

constexpr MessagePair kWrongAccount{
    u"The user name or password is incorrect, please check and try again",
    u"用户名或密码不对，请核对后再试"};

QString accountHost()
{
    return QString::fromUtf8(build::kAccountHost) + QStringLiteral(":8000");
}

// ChangePassword and any value outside the enumeration both fall through to the password endpoint.
Endpoint endpointOf(AccountAction action)
{
    switch (action) {
    case AccountAction::Register:
        return Endpoint::Register;
    case AccountAction::Recharge:
        return Endpoint::Recharge;
    case AccountAction::ChangePassword:
        break;
    }
    return Endpoint::PasswordChange;
}

// Returns a reference into the session state; AccountActionUrl copies it before returning.
const QString &sessionUrl(AccountAction action)
{
    const SessionState &s = Session();
    switch (action) {
    case AccountAction::Register:
        return s.RegisterUrl;
    case AccountAction::Recharge:
        return s.RechargeUrl;
    case AccountAction::ChangePassword:
        break;
    }
    return s.PasswordUrl;
}

// Only the request's own reply decides; a failed request is the empty reply.
QString post(AccountAction action, FormFields fields)
{
    const PostResult result = PostForm(AccountActionUrl(action), fields, kAccountPostTimeoutMs);
    // The fields are taken by value, so this wipe clears the call's own copy right after the
    // request, whether it succeeded or not.
    WipeFormValues(fields);
    return result.ok ? result.reply : QString();
}

} // namespace

QString AccountActionUrl(AccountAction action)
{
    const QString &url = sessionUrl(action);
    // An empty session URL selects the address built from the account host with ":8000" appended.
    if (!url.isEmpty())
        return url;
    return ServiceUrl(accountHost(), endpointOf(action), LanguageUnset);
}

QString BuyCardPageUrl()
{
    const QString &url = Session().AccountPagesUrl;
    if (!url.isEmpty())
        return url;
    return PageUrl(accountHost(), QString::fromUtf16(kServicePath));
}

AccountReplyView RegistrationReplyView(const QString &reply)
{
    // Codes are matched against the whole reply: "1" and "2" are refusals, "ok" closes the window,
    // and anything else, including "", is the generic failure.
    if (reply == u"1")
        return {{u"Has stopped registration function, please contact customer service",
                 u"已经停止注册功能，请联系客服"},
                false};
    if (reply == u"2")
        return {{u"User name already exists, please re-enter a new name",
                 u"用户名已经存在，请重新输入用户名"},
                false};
    if (reply == u"ok")
        return {{u"Successfully registered", u"注册成功"}, true};
    return {{u"Registration failed, please try again", u"注册失败，请再试"}, false};
}

AccountReplyView RechargeReplyView(const QString &reply)
{
    // "1" shares the wrong account message with the password window.
    if (reply == u"1")
        return {kWrongAccount, false};
    if (reply == u"2")
        return {{u"The card number or password is incorrect, please check and try again",
                 u"充值卡号或密码不对，请核对后再试"},
                false};
    if (reply == u"3")
        return {
            {u"This card has expired, please check and try again", u"此充值卡已过期，请核对后再试"},
            false};
    if (reply == u"ok")
        return {{u"Successfully recharged", u"充值成功"}, true};
    return {{u"Recharge failed, please try again later", u"充值失败，请稍后再试"}, false};
}

AccountReplyView PasswordReplyView(const QString &reply)
{
    if (reply == u"1")
        return {kWrongAccount, false};
    if (reply == u"ok")
        return {{u"Successfully updated", u"修改成功"}, true};
    return {{u"update failed, please try again later", u"修改失败，请稍后再试"}, false};
}

AccountReplyView SubmitRegistration(const RegistrationInput &input)
{
    return RegistrationReplyView(post(AccountAction::Register, RegistrationFields(input)));
}

AccountReplyView SubmitRecharge(const RechargeInput &input)
{
    return RechargeReplyView(post(AccountAction::Recharge, RechargeFields(input)));
}

AccountReplyView SubmitPasswordChange(const PasswordInput &input)
{
    return PasswordReplyView(post(AccountAction::ChangePassword, PasswordFields(input)));
}

} // namespace voltari
