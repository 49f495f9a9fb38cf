// Ending a link: the user's disconnect (which also stops the automatic line change) and
// the line changes' disconnect (which leaves it running).
#include "dial/dialtexts.h"
#include "dial/labelcolour.h"
#include "dial/rascomponents.h"
#include "netcfg/routeplan.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace voltari {
// The user's disconnect: it stops the automatic line change as well.
void Tfrmmain::btn_disconnClick()
{
    DisconnectLink(true);
}

// The line change's disconnect: it leaves the automatic line change timer running.
void Tfrmmain::btn_disconn2Click()
{
    DisconnectLink(false);
}

// stopsAutoChange decides only the last step; every step before it is the same for both buttons.
void Tfrmmain::DisconnectLink(bool stopsAutoChange)
{
    SessionState &s = Session();
    const int language = s.LanguageCode.load();
    setStatus(DisconnectingStatus(language), true);
    RestoreIdleControls();
    rast12->stop();
    statuscheck->stop();
    datecheck->stop();
    s.LinkUp = false;
    com_game->setEnabled(true);
    btn_zz->setEnabled(true);
    const StateTexts texts = DisconnectedTexts(language);
    statusPanel[0]->setText(texts.panel);
    statuslabel->setText(texts.status);
    SetFontRed(linelabel, false);
    SetFontRed(datalabel, false);
    removeAppliedRoutes();
    // The counters are bound to the session's handle before the reset, so the reset applies to
    // that link's counters.
    m_rasPer->bindSlot(s.ConnHandle);
    m_rasPer->ResetPerfStats();
    dialupcheck->stop();
    autodialstatus->stop();
    // The dial entry is removed on every disconnect.
    RemoveDialEntry();
    if (stopsAutoChange)
        autochangeline->stop();
}

} // namespace voltari
