// The line-change hotkey. Registration is a stand-in that only records the key until
// the global hotkey layer exists.
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"

#include <QAction>

namespace voltari {

void Tfrmmain::SetHotKeyClick(int virtualKey)
{
    m_hotkeyKey = virtualKey;
}

void Tfrmmain::RemoveHotKey()
{
    m_hotkeyKey = 0;
}

void Tfrmmain::HotKeyDown()
{
    onechangeline->trigger();
}

} // namespace voltari
