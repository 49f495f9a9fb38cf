// The manual line change (the hotkey's menu item) and its guard against changes in quick
// succession. Unlike the automatic change it clears the browser state while the link is
// still up, and continues from the row that has the focus.
#include "dial/dialtexts.h"
#include "dial/linechange.h"
#include "shell/delay.h"
#include "shell/language.h"
#include "shell/messagebox.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"

#include <QTimer>
#include <QTreeView>

namespace voltari {

void Tfrmmain::onechangelineClick()
{
    SessionState &s = Session();
    const int language = s.LanguageCode.load();
    switch (ManualChangeAction(onechangetime->isActive(), s.HotkeySetting)) {
    case ManualChange::Refused:
        ShowMessageBox(this, QMessageBox::Warning, AppTitle(), TooFrequentMessage(language));
        return;
    case ManualChange::Change:
        setStatus(NextLineStatus(language), true);
        Delay(2000);
        if (SettingOn(s.ClearCacheOnHotkey) && !clearBrowserState())
            return; // the link stays as it was, and no guard
        vt1->setFocus();
        s.CurrentLineNode = QPersistentModelIndex(vt1->currentIndex());
        btn_disconn2Click();
        NextLineStep();
        break;
    case ManualChange::GuardOnly:
        break;
    }
    onechangetime->start();
}

void Tfrmmain::onechangetimeTimer()
{
    // The guard counts as running through this wait.
    Delay(kChangeGuardWaitMs);
    onechangetime->stop();
}

} // namespace voltari
