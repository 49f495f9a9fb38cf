// Supervision of a link: the redial watch after a drop, and the automatic line change
// (disconnect, clear the browser state when asked, then dial the next row of the line tree).
#include "dial/dialentry.h"
#include "dial/dialtexts.h"
#include "dial/linechange.h"
#include "dial/rascomponents.h"
#include "lines/linetreemodel.h"
#include "netcfg/routeplan.h"
#include "platform/browserstate.h"
#include "platform/platform.h"
#include "shell/delay.h"
#include "shell/language.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"
#include "shell/trayicon.h"

#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <QTreeView>

namespace voltari {

void Tfrmmain::autodialstatusTimer()
{
    SessionState &s = Session();
    m_rasCon->CurrentStatusEx(s.ConnHandle, 0);
    m_rasPer->bindSlot(s.ConnHandle);
    if (m_rasCon->ConnectState() != dialstate::Disconnected)
        return;
    const int language = s.LanguageCode.load();
    s.LinkUp = false;
    setStatus(DropStatus(language), true);
    const DropBalloon balloon = DropBalloonTexts(language);
    RzTrayIcon1->showBalloon(balloon.title, balloon.text, 10000);
    removeAppliedRoutes();
    RestoreIdleControls();
    for (QTimer *timer : {rast12, statuscheck, datecheck, dialupcheck})
        timer->stop();
    RemoveDialEntry();
    s.ExpiryBalloonCount = 0;

    if (SettingOn(s.RedialSetting)) {
        btn_connClick();
        ++RedialCount;
        if (const std::optional<int> ms = RedialIntervalMs(s.RedialInterval)) {
            autodialstatus->setInterval(ScaledMs(*ms));
            // A timer of interval 0 never fires (rather than firing without pause).
            if (*ms == 0)
                autodialstatus->stop();
        }
    }
    if (RedialCount >= kRedialLimit)
        autodialstatus->stop();
}

void Tfrmmain::autochangelineTimer()
{
    const SessionState &s = Session();
    if (!SettingOn(s.AutoChangeIpSetting))
        return;
    setStatus(NextLineStatus(s.LanguageCode.load()), true);
    Delay(1000);
    btn_disconn2Click();
    if (SettingOn(s.ClearCacheOnAutoChange) && !clearBrowserState())
        return; // the link stays down until the next tick or the user
    NextLineStep();
}

bool Tfrmmain::clearBrowserState()
{
    setStatus(CleaningStatus(Session().LanguageCode.load()), true);
    Delay(1000);
    const std::shared_ptr<BrowserState> browser = platform().browser;
    return browser && browser->endSession() && browser->purgeCache();
}

void Tfrmmain::NextLineStep()
{
    SessionState &s = Session();
    const QModelIndex current = s.CurrentLineNode;
    const int row = NextLineRow(current.isValid() ? current.row() : -1, vt1Model->rowCount());
    if (row < 0)
        return; // an empty tree: the link stays down until the next tick or the user
    const QModelIndex next = vt1Model->index(row, 0);
    vt1->setCurrentIndex(next);
    s.CurrentLineNode = QPersistentModelIndex(next);
    IPAddrTxt->setCurrentIndex(IPAddrTxt->findText(vt1Model->row(row).name, Qt::MatchFixedString));
    Delay(2000);
    btn_conn2Click();
}

} // namespace voltari
