#pragma once

// What the login window tells the user, once, about the preferences it keeps.

#include "service/loginsequence.h"

#include <optional>

namespace voltari {

class RegistryStore;

// Stored settings that could not be read were kept aside and the client starts without
// them; nothing when no hive was set aside since the store was last asked.
std::optional<LoginMessage> SettingsSetAsideMessage(RegistryStore &store, int languageCode);

// The remember-password box was checked but the password could not be protected.
LoginMessage PasswordNotRememberedMessage(int languageCode);

} // namespace voltari
