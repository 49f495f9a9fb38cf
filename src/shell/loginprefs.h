#pragma once

// The login window's remembered preferences under HKEY_CURRENT_USER "Software\zazirez".

#include <QString>

#include <optional>

namespace voltari {

class Istrings4;
class DataProtection;

inline constexpr const char16_t *kPreferencesKey = u"Software\\zazirez";

struct LoginPreferences {
    bool savePassword = false;
    QString userName;
    QString password;
    // The stored language box index; absent when nothing (or no number) is stored.
    std::optional<int> languageIndex;
};

// Reads in the login window's order and stops silently at the first error,
// keeping what was read before it.
LoginPreferences LoadLoginPreferences(Istrings4 &registry, DataProtection &protection);

struct LoginChoices {
    bool savePassword = false;  // chkpass
    bool saveAutoDial = false;  // chkstatus
    int languageIndex = 0;      // lang item index
    QString userNameText;       // the box text as typed
    QString passwordText;       // the box text as typed
};

enum class PreferencesSaved {
    All,
    // The password could not be protected: it is not remembered, and the value of an earlier
    // login was removed so that it does not stay beside the new user name.
    WithoutPassword,
    Failed, // the registry refused; what was written before the error stays
};

// Written at a successful login. Errors are swallowed.
PreferencesSaved SaveLoginPreferences(Istrings4 &registry, DataProtection &protection,
                                      const LoginChoices &choices);

// Base64 of the protected UTF-8 bytes; empty when protection is unavailable.
QString ProtectPassword(DataProtection &protection, const QString &password);
// A value that does not unprotect is a plain-text value from an earlier installation, unless
// it is in the protected form: then it is ours but cannot be opened now, and gives nothing.
QString UnprotectPassword(DataProtection &protection, const QString &stored);

} // namespace voltari
