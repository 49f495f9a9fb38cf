// The work done once the main window has been shown.
#include "dialogs/settingsdialog.h"
#include "lines/linerows.h"
#include "service/credentials.h"
#include "shell/browserview.h"
#include "shell/mainwindowtexts.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"

#include <QComboBox>
#include <QLabel>
#include <QTimer>

#include <exception>

namespace voltari {

void Tfrmmain::FormShow()
{
    // Once per login: a window brought back from the tray must not reload the line view
    // or rebuild the mode's routes under a live link.
    if (m_firstShowDone)
        return;
    Session().MainShowPending = QStringLiteral("2");
    mainshow->start();
}

void Tfrmmain::mainshowTimer()
{
    SessionState &s = Session();
    if (s.MainShowPending == u"2") {
        // A stale stored position (not a number, or beyond the list) falls back to the
        // first area.
        bool restored = true;
        try {
            FillLineCombos();
            restored = AreaTxt2->count() == 0 || AreaTxt2->currentIndex() >= 0;
        } catch (const std::exception &) {
            restored = false;
        }
        if (restored) {
            sbTitleClick();
        } else {
            AreaTxt2->setCurrentIndex(0);
            AreaTxt2Change();
        }

        const CheckCodes codes = ComputeCheckCodes(s.UserHash, s.PassHash);
        s.CheckCodeA = codes.a;
        s.CheckCodeB = codes.b;

        try {
            routetypeChange();
        } catch (const std::exception &) {
            // the mode's routes are built again when the mode changes
        }

        const bool modesOffered = s.RouteListOffered == u"2";
        sLabel5->setVisible(modesOffered);
        routetype->setVisible(modesOffered);

        linelabel->setText(LineLabelText(IPAddrTxt->currentText(), s.LanguageCode.load()));
        web1->setUrl(QUrl(MainBannerUrl(s.ServiceHost)));
        web2->setUrl(QUrl(MainNewsUrl(s.ServiceHost)));
        ShowDialReadiness();
        // The start-up settings window: the session's mirrors and the hotkey.
        LoadSettingsAtStart(this);
        try {
            getlocaldns();
        } catch (const std::exception &) {
            // errors ignored
        }
        m_firstShowDone = true;
    }
    s.MainShowPending = QStringLiteral("1");
    mainshow->stop();
}

} // namespace voltari
