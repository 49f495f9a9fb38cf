#pragma once

// The texts of the settings window and its warnings.

#include "dialogs/accountcaptions.h"
#include "dialogs/accountchecks.h"

#include <span>

namespace voltari {

// The window caption first, then the controls.
std::span<const DialogCaption> SettingsCaptions(); // TForm7

// The hints, shown as they are in every language.
inline constexpr char16_t kSecureDnsHint[] =
    u"此DNS拦截钓鱼、病毒、木马等网站  增强网银、证券、购物、游戏、隐私信息安全";
inline constexpr char16_t kDnsListHint[] =
    u"输入你想设置的DNS服务器IP地址，2个地址之间用逗号分开";

enum class SettingsWarning {
    DnsEmpty,          // W1
    BothEnabled,       // W2
    IntervalEmpty,     // W3
    IntervalTooShort,  // W4
    RedialEmpty,       // W5
    RedialTooShort,    // W6
    DnsListInvalid,    // a custom list that is not IPv4 addresses
};

MessagePair SettingsWarningText(SettingsWarning warning);

} // namespace voltari
