#pragma once

// A system-wide hotkey: one key without modifiers that reaches the client whichever window
// has the focus.

#include <QString>

#include <functional>

namespace voltari {

enum class HotkeyResult {
    Registered,
    Unavailable, // the desktop offers no global hotkeys (no X11 server, a Wayland session)
    KeyTaken,    // another program holds the key
    UnknownKey,  // a virtual-key code the layer cannot map, or a key missing from the keyboard
};

class GlobalHotkey {
public:
    virtual ~GlobalHotkey() = default;

    // An identifier for a hotkey, from a named atom shared by the desktop; 0 when none.
    virtual int addAtom(const QString &name) = 0;
    virtual void deleteAtom(int id) = 0;

    // virtualKey is a Windows virtual-key code. Registering an id again replaces its key.
    virtual HotkeyResult registerHotkey(int id, int virtualKey) = 0;
    // Releases the key; nothing for an id that holds none.
    virtual void unregisterHotkey(int id) = 0;

    // Called on the thread that created the object, with the id of the pressed hotkey.
    virtual void setPressedHandler(std::function<void(int id)> handler) = 0;
};

} // namespace voltari
