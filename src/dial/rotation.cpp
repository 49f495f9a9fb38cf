// Supervision of a link: the redial watch after a drop, and the automatic line change
// (disconnect, then dial the next row of the line tree).
#include "dial/dialentry.h"
#include "dial/dialtexts.h"
#include "dial/rascomponents.h"
#include "netcfg/routeplan.h"
#include "lines/linetreemodel.h"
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

    if (s.RedialSetting == u"2") {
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
    if (s.AutoChangeIpSetting != u"2")
        return;
    setStatus(NextLineStatus(s.LanguageCode.load()), true);
    Delay(1000);
    btn_disconn2Click();
    NextLineStep();
}

void Tfrmmain::NextLineStep()
{
    SessionState &s = Session();
    const QModelIndex current = s.CurrentLineNode;
    QModelIndex next;
    if (current.isValid())
        next = vt1Model->index(current.row() + 1, 0);
    if (!next.isValid())
        next = vt1Model->index(0, 0);
    if (!next.isValid())
        return; // an empty tree: the link stays down until the next tick or the user
    vt1->setCurrentIndex(next);
    s.CurrentLineNode = QPersistentModelIndex(next);
    IPAddrTxt->setCurrentIndex(
        IPAddrTxt->findText(vt1Model->row(next.row()).name, Qt::MatchFixedString));
    Delay(2000);
    btn_conn2Click();
}

} // namespace voltari
