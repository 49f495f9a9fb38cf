// The tray reminders after a login that found a newer client.
#include "service/updateprompt.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"
#include "shell/trayicon.h"

#include <QTimer>

namespace voltari {

void Tfrmmain::vercheckTimer()
{
    SessionState &s = Session();
    const ReminderTick tick = UpdateReminderTick(s.UpdateBalloonCount, s.ServerVersion);
    if (tick.stopTimer) {
        vercheck->stop();
        return;
    }
    if (tick.showBalloon) {
        const BalloonText balloon = UpdateReminderBalloon(s.LanguageCode.load());
        RzTrayIcon1->showBalloon(balloon.title, balloon.text, kBalloonTimeoutMs);
    }
    s.UpdateBalloonCount = tick.balloonCount;
}

} // namespace voltari
