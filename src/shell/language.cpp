/*
 * Holds the language rules and the caption table: DisplayText picks English, Simplified, or
 * Simplified converted to Traditional by code, Tr applies it with the session's code, and
 * CaptionText does the same for each caption row, preferring a row's own Traditional source text.
 * The title lives in one function-local string that AppTitle reads and SetAppTitle replaces.
 */
#include "shell/language.h"

#include "shell/pas_comm.h"
#include "textweb/codecs.h"

#include <array>

namespace voltari {

QString DisplayText(int languageCode, QStringView english, QStringView simplified)
{
    // Codes other than English and Traditional, including Unset and unknown values, fall through
    // to the Simplified text.
    if (languageCode == LanguageEnglish)
        return english.toString();
    if (languageCode == LanguageTraditional)
        return ToTraditional(simplified.toString());
    return simplified.toString();
}

QString Tr(QStringView english, QStringView simplified)
{
    // Reads the current code on each call, so a language change applies to every later call.
    return DisplayText(Session().LanguageCode.load(std::memory_order_relaxed), english, simplified);
}

int LanguageCodeForIndex(int boxIndex)
{
    // Follows the box's item order: index 0 is Simplified (1), 1 is English (2), 2 is Traditional
    // (3); -1 gives Unset, and any other index gives Simplified.
    switch (boxIndex) {
    case -1:
        return LanguageUnset;
    case 1:
        return LanguageEnglish;
    case 2:
        return LanguageTraditional;
    default:
        return LanguageSimplified;
    }
}

int LanguageIndexAfterDoubleClick(int boxIndex)
{
    // Toggles between the first two items: 0 goes to 1 and 1 goes to 0; index 2 also goes to 0.
    return boxIndex == 0 ? 1 : 0;
}

namespace {

// The order must match LanguageCodeForIndex, which maps each index of this list to a code.
constexpr std::array<const char16_t *, 3> kLanguageItems = {u"简体中文", u"English", u"繁体中文"};

constexpr const char16_t *kTitleEn = u"QX Network Client v2.5";
constexpr const char16_t *kTitleZh = u"Voltari网络加速器 v2.5";

using W = CaptionWindow;
using K = CaptionKind;

// Rows with a traditionalSource show that text converted instead of the converted simplified text;
// the other rows leave it null through the member's default. The array has static storage, so the
// span CaptionTable returns stays valid for the whole run.
constexpr CaptionRow kCaptions[] = {
    {W::Application, K::Title, "", -1, kTitleEn, kTitleZh},
    {W::Login, K::Text, "sLabel1", -1, u"UserName:", u"用户名:"},
    {W::Login, K::Text, "sLabel2", -1, u"Password:", u"密  码:"},
    {W::Login, K::Text, "sLabel3", -1, u"Language:", u"语  言:"},
    {W::Login, K::Text, "chkpass", -1, u"save pass", u"记住密码"},
    {W::Login, K::Text, "sButton1", -1, u"Register", u"帐户注册"},
    {W::Login, K::Text, "sButton2", -1, u"Top Up", u"帐户充值"},
    {W::Login, K::Text, "sButton3", -1, u"Website", u"官方网站"},
    {W::Login, K::Text, "sButton4", -1, u"Service QQ", u"客服QQ"},
    {W::Login, K::Text, "btn_login", -1, u"Login", u"登  录"},
    {W::Login, K::Text, "btn_exit", -1, u"Cancel", u"关  闭"},
    {W::Login, K::Text, "Label3", -1, u"Welcome to use QX Network Client v2.5",
     u"欢迎使用Voltari网络加速器 v2.5", kTitleZh},
    {W::Login, K::Text, "sGroupBox1", -1, u"Login", u"登录"},
    {W::Login, K::Title, "", -1, kTitleEn, kTitleZh},
    {W::Main, K::Title, "", -1, kTitleEn, kTitleZh},
    {W::Main, K::Text, "sLabel2", -1, u"Area:", u"地区:"},
    {W::Main, K::Text, "sLabel3", -1, u"Line:", u"线路:"},
    {W::Main, K::Text, "sLabel4", -1, u"Protocol:", u"协议:"},
    {W::Main, K::Text, "sLabel5", -1, u"Mode:", u"模式:"},
    {W::Main, K::Text, "routetype", -1, u"global", u"全局加速"},
    {W::Main, K::Text, "sCheckBox1", -1, u"128bit Encryption", u"增强加密"},
    {W::Main, K::Text, "btn_speed", -1, u"Bat Speed", u"批量测速"},
    {W::Main, K::Text, "cesu", -1, u"Speed test", u"单个测速"},
    {W::Main, K::Text, "statuslabel", -1, u"Disconnected", u"未连接"},
    {W::Main, K::Text, "protocollabel", -1, u"Protocol: pptp", u"协议:PPTP"},
    {W::Main, K::ColumnHeader, "vt1", 0, u"Line name", u"线路名称"},
    {W::Main, K::ColumnHeader, "vt1", 1, u"Delay(ms)", u"延时(ms)"},
    {W::Main, K::ColumnHeader, "vt1", 2, u"Online rate", u"在线率"},
    {W::Main, K::ColumnHeader, "vt1", 3, u"L2TP", u"L2TP"},
    {W::Main, K::Text, "N2", -1, u"User Management", u"用户管理"},
    {W::Main, K::Text, "N11", -1, u"Register", u"用户注册"},
    {W::Main, K::Text, "N3", -1, u"Top Up", u"用户充值"},
    {W::Main, K::Text, "N4", -1, u"Update Password", u"修改密码"},
    {W::Main, K::Text, "H1", -1, u"Help", u"使用帮助"},
    {W::Main, K::Text, "V1", -1, u"Tutorial", u"使用教程"},
    {W::Main, K::Text, "A1", -1, u"FAQ", u"常见问题"},
    {W::Main, K::Text, "N12", -1, u"Readme", u"用户须知"},
    {W::Main, K::Text, "N13", -1, u"News", u"新闻公告"},
    {W::Main, K::Text, "N1", -1, u"About", u"关于"},
    {W::Main, K::Text, "O1", -1, u"Refresh line", u"刷新线路"},
    {W::Main, K::Text, "N14", -1, u"Refresh line", u"刷新线路"},
    {W::Main, K::Text, "N15", -1, u"Advanced settings", u"高级设置"},
    {W::Main, K::Text, "N16", -1, u"Advanced settings", u"高级设置"},
    {W::Main, K::Text, "N17", -1, u"Speed test", u"单个测速"},
    {W::Main, K::Text, "N18", -1, u"Connect", u"启动连接"},
    {W::Main, K::Text, "N19", -1, u"copy line name", u"复制线路名称"},
    {W::Main, K::Text, "N9", -1, u"Show Main Window", u"显示主界面"},
    {W::Main, K::Text, "N7", -1, u"Exit", u"退出"},
    {W::Main, K::Text, "N8", -1, u"About", u"关于"},
    {W::Main, K::Text, "btn_conn", -1, u"Connect", u"启动连接"},
    {W::Main, K::Text, "btn_disconn", -1, u"Disconnect", u"断开连接"},
    {W::Main, K::Text, "linenamesearch", -1, u"Search", u"搜索"},
};

QString &appTitle()
{
    // Built on the first call rather than at start-up, then kept; SetAppTitle replaces this same
    // string, so every later AppTitle sees the new title.
    static QString title = QString::fromUtf16(kTitleZh);
    return title;
}

} // namespace

QString AppTitle()
{
    return appTitle();
}

void SetAppTitle(const QString &title)
{
    appTitle() = title;
}

std::span<const char16_t *const> LanguageBoxItems()
{
    return kLanguageItems;
}

std::span<const CaptionRow> CaptionTable()
{
    return kCaptions;
}

QString CaptionText(const CaptionRow &row, int languageCode)
{
    // Only code 3 with a set traditionalSource takes this path; every other case goes through
    // DisplayText.
    if (languageCode == LanguageTraditional && row.traditionalSource)
        return ToTraditional(QString::fromUtf16(row.traditionalSource));
    return DisplayText(languageCode, QStringView(row.english), QStringView(row.simplified));
}

} // namespace voltari
