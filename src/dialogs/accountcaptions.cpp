/*
 * Holds the fixed caption tables of the registration, recharge and password windows and hands each
 * out as a span over static storage, so callers never own or free it. Each table starts with the
 * row whose empty target names the window caption, then one row per control by object name, which
 * ApplyCaptions resolves when the window is shown.
 */
#include "dialogs/accountcaptions.h"

namespace voltari {

namespace {

// No row here sets traditionalSource, so Traditional text comes from the Simplified column.
constexpr DialogCaption kRegistration[] = {
    {"", u"Register", u"帐户注册"},
    {"sLabel1", u"UserName:", u"用户名:"},
    {"sLabel2", u"Password:", u"密码:"},
    {"sLabel3", u"Confirm Password:", u"确认密码:"},
    {"sLabel4", u"Phone:", u"电话:"},
    {"sLabel5", u"E-Mail:", u"邮箱:"},
    {"sLabel6", u"QQ/MSN:", u"QQ/MSN:"},
    {"sLabel7", u"Address:", u"地址:"},
    {"sLabel9", u"The above 4 at least need to fill in 1", u"这四项联系信息至少要填写一项"},
    {"sButton1", u"Submit", u"注册"},
    {"sButton2", u"Cancel", u"取消"},
};

constexpr DialogCaption kRecharge[] = {
    {"", u"Top Up by Pre-paid cards", u"帐户充值"},
    {"sLabel1", u"UserID:", u"用户名:"},
    {"sLabel2", u"Password:", u"密码:"},
    {"sLabel3", u"Card ID:", u"充值卡号:"},
    {"sLabel4", u"Card Password:", u"充值密码:"},
    {"sButton1", u"Submit", u"充值"},
    {"sButton2", u"Cancel", u"取消"},
    {"sButton3", u"Buy Card", u"在线充值续费"},
};

constexpr DialogCaption kPassword[] = {
    {"", u"Update Password", u"修改密码"},
    {"sLabel1", u"UserID:", u"用户名:"},
    {"sLabel2", u"Password:", u"旧密码:"},
    {"sLabel3", u"New Password:", u"新密码:"},
    {"sLabel4", u"Confirm Password:", u"确认密码:"},
    {"sButton1", u"Submit", u"修改"},
    {"sButton2", u"Cancel", u"取消"},
};

} // namespace

std::span<const DialogCaption> RegistrationCaptions()
{
    return kRegistration;
}

std::span<const DialogCaption> RechargeCaptions()
{
    return kRecharge;
}

std::span<const DialogCaption> PasswordCaptions()
{
    return kPassword;
}

} // namespace voltari
