#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace voltari {

// The keys a user may pick for the line-change hotkey, as Windows virtual-key codes
// (the stored setting holds the key's name; the codes are what the hotkey layer takes).
// Empty for any other text.
std::optional<int> HotkeyVirtualKey(QStringView name);
// The name of a key of that table; the code in hexadecimal for any other.
QString HotkeyKeyName(int virtualKey);

} // namespace voltari
