#pragma once

// Pages the login window shows in its banner or opens in the user's browser, and the
// remembered preferences it reads and writes through the platform's registry.

#include "service/loginsequence.h"
#include "shell/loginprefs.h"

#include <QString>

#include <optional>

namespace voltari {

// "http://" + banner host + ":8000/qxclient25/top.htm"
QString LoginBannerUrl();
// The register page and the account pages of the login links host (port 8000).
QString LoginRegisterPageUrl();
QString LoginAccountPagesUrl();
QString VendorPageUrl();
QString ServiceChatUrl();

// The preferences through the installed platform; a missing or failing registry gives
// the defaults (empty boxes, no stored language).
LoginPreferences ReadLoginPreferences();
// Errors are swallowed; a missing registry or protection counts as a failure.
PreferencesSaved WriteLoginPreferences(const LoginChoices &choices);
// The installed registry's set-aside hives as a message, once.
std::optional<LoginMessage> TakeSettingsSetAsideMessage(int languageCode);

} // namespace voltari
