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

// Written at a successful login. Errors are swallowed; returns whether all was written.
bool SaveLoginPreferences(Istrings4 &registry, DataProtection &protection, const LoginChoices &choices);

// Base64 of the protected UTF-8 bytes; empty when protection is unavailable.
QString ProtectPassword(DataProtection &protection, const QString &password);
// A value that does not unprotect is a plain-text value from an earlier installation.
QString UnprotectPassword(DataProtection &protection, const QString &stored);

} // namespace voltari
