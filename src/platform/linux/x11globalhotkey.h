#pragma once

// The line-change hotkey on an X11 desktop: a passive key grab on the root window, for the
// key alone and with every combination of the lock modifiers (Caps Lock, Num Lock, Scroll
// Lock), so that a lit lock key does not defeat it. The grab lives on a connection of its
// own, read on the creating thread's event loop.

#include "platform/globalhotkey.h"

#include <QByteArray>

#include <memory>

namespace voltari {

class X11GlobalHotkey : public GlobalHotkey {
public:
    // display: the X display the client's windows are on (":0"); empty where there is none
    // (a Wayland session), and then nothing registers.
    explicit X11GlobalHotkey(QByteArray display);
    ~X11GlobalHotkey() override;

    int addAtom(const QString &name) override;
    void deleteAtom(int id) override;
    HotkeyResult registerHotkey(int id, int virtualKey) override;
    void unregisterHotkey(int id) override;
    void setPressedHandler(std::function<void(int id)> handler) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The X keysym of a Windows virtual-key code (F1 to F24, Home, End); 0 for any other.
unsigned X11KeysymForVirtualKey(int virtualKey);

} // namespace voltari
