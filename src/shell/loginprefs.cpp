/*
 * Loads and saves the login window's remembered choices under one per-user registry key through
 * Istrings4, which is pointed at the hive and key and then at each value name before a read or
 * write. Passwords are stored as the base64 text of DataProtection's sealed bytes; loading
 * reverses that and keeps unrecognised values as they are.
 */
#include "shell/loginprefs.h"

#include "platform/dataprotection.h"
#include "platform/registrystore.h"
#include "textweb/MYString.h"

namespace voltari {

namespace {
const QString kKey = QString::fromUtf16(kPreferencesKey);
} // namespace

QString ProtectPassword(DataProtection &protection, const QString &password)
{
    const QByteArray sealed = protection.protect(password.toUtf8());
    // Empty text reports that sealing failed; base64 lets the sealed bytes be stored as text.
    return sealed.isEmpty() ? QString() : QString::fromLatin1(sealed.toBase64());
}

QString UnprotectPassword(DataProtection &protection, const QString &stored)
{
    if (stored.isEmpty())
        return stored;
    // Strict decoding: text with characters outside base64 is not decoded and is returned
    // unchanged below.
    const auto decoded = QByteArray::fromBase64Encoding(stored.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (decoded) {
        if (const auto plain = protection.unprotect(*decoded))
            return QString::fromUtf8(*plain);
        // Sealed by us with a key we no longer have (or cannot reach now): the text is
        // not the password.
        if (protection.isProtectedForm(*decoded))
            return QString();
    }
    // Text that is not base64, or that decodes to bytes not in the sealed form, is taken as the
    // password itself.
    return stored;
}

LoginPreferences LoadLoginPreferences(Istrings4 &registry, DataProtection &protection)
{
    LoginPreferences prefs;
    try {
        registry.SetRootKey(RegistryHive::CurrentUser);
        registry.OpenKey(kKey, true);
        registry.SetValueName(QStringLiteral("savepassword"));
        prefs.savePassword = registry.ReadBoolValue();
        // The name and password are read only when saving was chosen; otherwise they keep their
        // defaults.
        if (prefs.savePassword) {
            registry.SetValueName(QStringLiteral("username"));
            prefs.userName = registry.ReadStringValue(false);
            registry.SetValueName(QStringLiteral("password"));
            prefs.password = UnprotectPassword(protection, registry.ReadStringValue(false));
        }
        registry.SetValueName(QStringLiteral("savelang"));
        const QString lang = registry.ReadStringValue(false);
        if (!lang.isEmpty()) {
            bool ok = false;
            const int index = lang.toInt(&ok, 10);
            // "2" gives index 2; text that is not a decimal number keeps the default index.
            if (ok)
                prefs.languageIndex = index;
        }
    } catch (const RegistryError &) {
        // Whatever was read before the failure stays.
    }
    return prefs;
}

PreferencesSaved SaveLoginPreferences(Istrings4 &registry, DataProtection &protection,
                                      const LoginChoices &choices)
{
    try {
        registry.SetRootKey(RegistryHive::CurrentUser);
        registry.OpenKey(kKey, true);
        registry.SetValueName(QStringLiteral("savepassword"));
        // Values are written one by one, so a RegistryError partway returns Failed with the
        // earlier values already written.
        registry.WriteBoolValue(choices.savePassword);
        registry.SetValueName(QStringLiteral("saveautodial"));
        registry.WriteBoolValue(choices.saveAutoDial);
        registry.SetValueName(QStringLiteral("savelang"));
        registry.WriteStringValue(QString::number(choices.languageIndex));
        // When saving is off, the stored username and password values are left in place; loading
        // ignores them while savepassword is false.
        if (choices.savePassword) {
            registry.SetValueName(QStringLiteral("username"));
            registry.WriteStringValue(choices.userNameText);
            // Never fall back to the clear text: without protection nothing is remembered,
            // and the previous account's password must not stay beside the new name.
            const QString sealed = ProtectPassword(protection, choices.passwordText);
            // An empty password is written as an empty value; only a failure to seal non-empty
            // text deletes the stored one, after the new name was already written.
            if (sealed.isEmpty() && !choices.passwordText.isEmpty()) {
                registry.DeleteValue(QStringLiteral("password"));
                return PreferencesSaved::WithoutPassword;
            }
            registry.SetValueName(QStringLiteral("password"));
            registry.WriteStringValue(sealed);
        }
        return PreferencesSaved::All;
    } catch (const RegistryError &) {
        return PreferencesSaved::Failed;
    }
}

} // namespace voltari
