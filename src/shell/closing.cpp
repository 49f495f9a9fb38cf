// Closing the main window: the question while connected, the tray's exit, and the exit
// sequence.
#include "lines/batchprober.h"
#include "netcfg/routeplan.h"
#include "platform/platform.h"
#include "shell/browserview.h"
#include "shell/delay.h"
#include "shell/exitsteps.h"
#include "shell/mainwindowtexts.h"
#include "shell/messagebox.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"
#include "shell/trayicon.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QTimer>

namespace voltari {

bool Tfrmmain::FormCloseQuery()
{
    if (!Session().LinkUp)
        return true;
    const auto answer = ShowMessageBox(this, QMessageBox::Question, AppTitle(),
                                       CloseWhileConnectedQuestion(Session().LanguageCode.load()),
                                       QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes)
        return true;
    showMinimized();
    return false;
}

void Tfrmmain::N9Click()
{
    RzTrayIcon1->restoreApp();
}

void Tfrmmain::N7Click()
{
    closeWithoutQuestion();
}

void Tfrmmain::closeWithoutQuestion()
{
    if (m_closeUnasked || m_exitDone)
        return; // already leaving
    m_closeUnasked = true;
    if (Session().LinkUp)
        btn_disconnClick();
    close();
    if (!m_exitDone) {
        // A close was already under way, waiting for the answer to its question.
        FormClose();
        hide();
    }
}

void Tfrmmain::ExitOnSignal()
{
    // Nobody may be there to answer the question of a close while connected.
    N7Click();
    FormClose(); // nothing more when the close above ran it
}

void Tfrmmain::ShowOnRequest()
{
    // The login runs modally over the main window until it ends.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != this) {
        modal->showNormal();
        modal->raise();
        modal->activateWindow();
        return;
    }
    RzTrayIcon1->restoreApp();
}

void Tfrmmain::FormClose()
{
    if (m_exitDone)
        return;
    m_exitDone = true;
    SessionState &s = Session();

    if (s.LoggedIn) {
        if (const auto registry = platform().registry)
            SaveLinePositions(*registry, AreaTxt2->currentIndex(), IPAddrTxt->currentIndex());
    }
    RemoveHotKey();
    s.BatchProbeActive = false;
    StopBatchProbe(this);
    if (s.RoutesApplied && m_routePlan) {
        m_routePlan->DeleteRoutes(); // also empties the route journal
        s.RoutesApplied = false;
    }
    RemoveDialEntry();
    RzTrayIcon1->setEnabled(false);
    DeleteRouteScripts(s.AppDir);

    for (QTimer *timer : {mainshow, Timer1, Timer2, rast12, statuscheck, dialupcheck, dialupstatus,
                          datecheck, vercheck, autodialstatus, autochangeline, onechangetime})
        timer->stop();
    // Pages and their profile go first, so no browser helper process outlives the client.
    BrowserView::shutDownAll();

    if (exitProcessOnClose()) {
        MarkTerminating();
        QCoreApplication::exit(0);
    }
}

} // namespace voltari
