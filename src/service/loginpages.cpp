/*
 * Builds the page URLs the login window uses from build-time hosts and reaches the remembered
 * preferences through the installed platform. Reads and writes use the platform's protection
 * object and a store made by NewStrings4. Missing protection, or a RegistryError, gives the
 * defaults on read and Failed on write. The set-aside notice goes through the platform's registry
 * in the same way.
 */
#include "service/loginpages.h"

#include "buildsettings.h"
#include "platform/platform.h"
#include "platform/registrystore.h"
#include "service/endpoints.h"
#include "service/loginnotices.h"
#include "textweb/MYString.h"

namespace voltari {

namespace {

QString onPort8000(const char *host)
{
    // A host "h" becomes "h:8000".
    return QString::fromUtf8(host) + QStringLiteral(":8000");
}

} // namespace

QString LoginBannerUrl()
{
    return PageUrl(onPort8000(build::kBannerHost), QStringLiteral("/qxclient25/top.htm"));
}

QString LoginRegisterPageUrl()
{
    return PageUrl(onPort8000(build::kLoginLinksHost),
                   QString::fromUtf16(kServicePath) + QStringLiteral("user_self_new.php"));
}

QString LoginAccountPagesUrl()
{
    return PageUrl(onPort8000(build::kLoginLinksHost), QString::fromUtf16(kServicePath));
}

QString VendorPageUrl()
{
    // These two URLs are used exactly as the build settings give them, without the port suffix.
    return QString::fromUtf8(build::kVendorUrl);
}

QString ServiceChatUrl()
{
    return QString::fromUtf8(build::kServiceChatUrl);
}

LoginPreferences ReadLoginPreferences()
{
    const auto protection = platform().protection;
    if (!protection)
        return {};
    try {
        // Only RegistryError is caught here.
        return LoadLoginPreferences(*NewStrings4(), *protection);
    } catch (const RegistryError &) {
        return {};
    }
}

PreferencesSaved WriteLoginPreferences(const LoginChoices &choices)
{
    const auto protection = platform().protection;
    if (!protection)
        return PreferencesSaved::Failed;
    try {
        return SaveLoginPreferences(*NewStrings4(), *protection, choices);
    } catch (const RegistryError &) {
        return PreferencesSaved::Failed;
    }
}

std::optional<LoginMessage> TakeSettingsSetAsideMessage(int languageCode)
{
    const auto registry = platform().registry;
    // Without an installed registry there is no message.
    if (!registry)
        return std::nullopt;
    return SettingsSetAsideMessage(*registry, languageCode);
}

} // namespace voltari
