#pragma once

// A logged-in main window with the real back end and line servers in a network namespace
// of its own (the dial tests' fixture), for the reports that run while a link is up.

#include "dial/dialguitest.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"
#include "shell/trayicon.h"

#include <QLabel>

#include <QPushButton>
#include <QTimer>

namespace voltari::test {

// The line dialled with credentials issued by the back end, and its server.
inline constexpr const char *kIssuedLine = "Issued-2";
inline constexpr const char *kIssuedServer = "127.0.1.3";

class ReportsGuiTest : public DialGuiTest {
protected:
    // Dials the line and waits until the link is up and its connect notice was given
    // (without a tray the notice borrows the status label for a while).
    bool connectLine(const char *line)
    {
        chooseLine(QString::fromLatin1(line));
        press(frm->btn_conn);
        if (!waitFor([] { return Session().LinkUp; }) ||
            !waitFor([this] { return !frm->Timer2->isActive(); }))
            return false;
        // Where no notification service takes the notice, it reaches the label a little later.
        const auto &balloon = frm->RzTrayIcon1->lastBalloon();
        if (balloon) {
            const QString onLabel = balloon->text.split(u'\n', Qt::SkipEmptyParts).join(u"  ");
            waitFor([&] { return frm->statuslabel->text() == onLabel; }, 3000);
        }
        return true;
    }

    QList<BackendProcess::StatusReport> reports() const
    {
        const auto record = backend.statusRecord();
        return record ? record->reports : QList<BackendProcess::StatusReport>();
    }
};

} // namespace voltari::test
