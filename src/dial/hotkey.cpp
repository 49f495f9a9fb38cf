// The line-change hotkey: registered with the desktop through the platform's global
// hotkey; a press runs the hidden menu item of the manual line change.
#include "dial/hotkeykeys.h"
#include "dial/linechange.h"
#include "platform/globalhotkey.h"
#include "platform/platform.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"

#include <QAction>
#include <QLabel>
#include <QPointer>

namespace voltari {

void Tfrmmain::SetHotKeyClick(int virtualKey)
{
    SessionState &s = Session();
    m_hotkeyKey = virtualKey;
    HotkeyResult result = HotkeyResult::Unavailable;
    if (const std::shared_ptr<GlobalHotkey> hotkey = platform().hotkey) {
        s.HotkeyId = hotkey->addAtom(QStringLiteral("MyHotKey"));
        hotkey->setPressedHandler([window = QPointer<Tfrmmain>(this)](int) {
            if (window)
                window->HotKeyDown();
        });
        result = hotkey->registerHotkey(s.HotkeyId, virtualKey);
    }
    m_hotkeyGranted = result == HotkeyResult::Registered;
    if (m_hotkeyGranted) {
        m_hotkeyFailureShown.clear();
        return;
    }
    // Said once: the settings window registers again at every opening.
    const QString text =
        HotkeyFailureStatus(result, HotkeyKeyName(virtualKey), s.LanguageCode.load());
    if (text == m_hotkeyFailureShown)
        return;
    m_hotkeyFailureShown = text;
    setStatus(text, true);
}

void Tfrmmain::RemoveHotKey()
{
    SessionState &s = Session();
    if (const std::shared_ptr<GlobalHotkey> hotkey = platform().hotkey) {
        hotkey->unregisterHotkey(s.HotkeyId);
        hotkey->deleteAtom(s.HotkeyId);
        hotkey->setPressedHandler(nullptr);
    }
    m_hotkeyKey = 0;
    m_hotkeyGranted = false;
    m_hotkeyFailureShown.clear();
}

void Tfrmmain::HotKeyDown()
{
    onechangeline->trigger();
}

} // namespace voltari
