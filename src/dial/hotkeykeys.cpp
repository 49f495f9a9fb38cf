/*
 * Maps the key names a user may pick for the line-change hotkey to virtual-key codes and back,
 * through one table of nine entries that both lookups search in order.
 */
#include "dial/hotkeykeys.h"

namespace voltari {

namespace {

struct Key {
    const char16_t *name;
    int code;
};
constexpr Key kKeys[] = {
    {u"F6", 0x75},  {u"F7", 0x76},  {u"F8", 0x77},   {u"F9", 0x78},  {u"F10", 0x79},
    {u"F11", 0x7A}, {u"F12", 0x7B}, {u"HOME", 0x24}, {u"END", 0x23},
};

} // namespace

// The match is exact and case-sensitive, so "f6" or "Home" gives nullopt.
std::optional<int> HotkeyVirtualKey(QStringView name)
{
    for (const Key &key : kKeys) {
        if (name == QStringView(key.name))
            return key.code;
    }
    return std::nullopt;
}

QString HotkeyKeyName(int virtualKey)
{
    for (const Key &key : kKeys) {
        if (key.code == virtualKey)
            return QString::fromUtf16(key.name);
    }
    // A code that is not in the table, such as 0x41, gives "0x41"; 255 gives "0xFF".
    return QStringLiteral("0x") + QString::number(virtualKey, 16).toUpper();
}

} // namespace voltari
