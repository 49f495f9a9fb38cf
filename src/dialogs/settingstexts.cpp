/*
 * Supplies the settings window's caption table and the message for each settings warning. Rows
 * follow the caption table layout, window title first; the two interval labels carry a Traditional
 * source that ends in a plain colon instead of the full-width one, while every other row converts
 * from its Simplified text.
 */
#include "dialogs/settingstexts.h"

namespace voltari {

namespace {

// Targets must match the object names TForm7 gives its controls, since ApplyCaptions finds them by
// name and skips unknown ones.
constexpr DialogCaption kSettings[] = {
    {"", u"Advanced settings", u"高级设置"},
    {"sGroupBox2", u"Change Line Hotkey setting", u"手工换IP热键设置"},
    {"shortcutkeycheck", u"Enable Hotkey", u"启用手工换IP热键"},
    {"shortcutdelcheck", u"Auto clean  IE cache and Cookies when change ip",
     u"换IP时自动清理IE缓存和Cookies"},
    {"sGroupBox1", u"Auto Change IP setting", u"自动换IP"},
    {"aclcheck", u"Enable Auto Change IP", u"启用自动换IP"},
    {"sLabel1", u"Interval:", u"时间间隔为：", u"时间间隔为:"},
    {"sLabel2", u"seconds", u"秒"},
    {"acldelcheck", u"Auto clean  IE cache and Cookies when change ip",
     u"换IP时自动清理IE缓存和Cookies"},
    {"sGroupBox3", u"Auto Redial", u"自动断线重拨"},
    {"redialcheck", u"Enable auto redial", u"启用断线自动重拨"},
    {"sLabel3", u"redial interval:", u"重拨间隔时间：", u"重拨间隔时间:"},
    {"sLabel4", u"seconds", u"秒"},
    {"sGroupBox4", u"Other", u"其它"},
    {"taskmincheck", u"Minimized to the tray After successful", u"连接成功后最小化到任务栏"},
    {"sGroupBox5", u"DNS Settings", u"DNS设置"},
    {"sRadioButton1", u"Maintain the current DNS settings", u"保持当前DNS设置"},
    {"sRadioButton2", u"Recover the local default DNS settings", u"恢复默认本地DNS设置"},
    {"sRadioButton3", u"Set to GoogleDNS(8.8.8.8,8.8.4.4)", u"设置为GoogleDNS(8.8.8.8,8.8.4.4)"},
    {"sRadioButton4", u"Set to OpenDNS(208.67.222.222,208.67.220.220)",
     u"设置为OpenDNS(208.67.222.222,208.67.220.220)"},
    {"sRadioButton5", u"Set to security DNS(114.114.114.119,114.114.115.119)",
     u"设置为安全DNS(114.114.114.119,114.114.115.119)"},
    {"sRadioButton6", u"Custom setting:", u"手工设置为:"},
    {"sButton1", u"OK", u"确认"},
    {"sButton2", u"Cancel", u"取消"},
};

} // namespace

// The span views static storage, so callers may keep it for the program's lifetime.
std::span<const DialogCaption> SettingsCaptions()
{
    return kSettings;
}

MessagePair SettingsWarningText(SettingsWarning warning)
{
    // Each warning has one fixed pair; DnsListInvalid and any value outside the enumeration share
    // the final return.
    switch (warning) {
    case SettingsWarning::DnsEmpty:
        return {u"DNS IP can not be empty", u"DNS IP不能为空"};
    case SettingsWarning::BothEnabled:
        return {u"Auto redial and Auto Change IP cannot simultaneously enabled",
                u"自动换IP和自动重拨不能同时启用"};
    case SettingsWarning::IntervalEmpty:
        return {u"Interval can not be empty", u"间隔时间不能为空"};
    case SettingsWarning::IntervalTooShort:
        // The 30 and 15 second floors in these texts match the limits CheckSettingsIntervals
        // enforces.
        return {u"Interval Time cannot be less than 30 seconds", u"间隔时间不能小于30秒"};
    case SettingsWarning::RedialEmpty:
        return {u"auto redial Interval can not be empty", u"自动重拨间隔时间不能为空"};
    case SettingsWarning::RedialTooShort:
        return {u"auto redial Interval Time cannot be less than 15 seconds",
                u"自动重拨间隔时间不能小于15秒"};
    case SettingsWarning::DnsListInvalid:
        break;
    }
    return {u"DNS IP must be 1 to 3 IPv4 addresses separated by commas, for example "
            u"8.8.8.8,8.8.4.4",
            u"DNS IP必须是1到3个IPv4地址，用逗号分开，例如8.8.8.8,8.8.4.4"};
}

} // namespace voltari
