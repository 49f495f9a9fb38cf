// What runs while a link made with issued credentials is up: the online status report and
// the account expiry check. Both may end the link.
#include "dial/rascomponents.h"
#include "service/expirycheck.h"
#include "service/statusreport.h"
#include "shell/messagebox.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"
#include "shell/trayicon.h"
#include "service/updateprompt.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>

namespace voltari {

void Tfrmmain::StatusReport()
{
    SessionState &s = Session();
    m_rasCon->CurrentStatusEx(s.ConnHandle, 0);
    // The status is refreshed and the performance counters are bound to the session's connection
    // handle before the state is tested.
    m_rasPer->bindSlot(s.ConnHandle);
    // Dials with the account's own credentials are never reported.
    if (m_rasCon->ConnectState() != dialstate::Connected || s.UseAccountCredentials)
        return;
    m_rasPer->GetPerfStats();

    StatusReportValues values;
    // The client IP is sent only when GetProtocolEx returns 0; otherwise the field stays empty.
    values.clientIp = m_rasCon->GetProtocolEx(s.ConnHandle) == 0 ? m_rasCon->ClientIP : QString();
    m_rasEdt->EntryName = s.PhonebookEntryName;
    // When the entry is read, the session's server address is updated; when it is not, the last
    // stored address is reported.
    if (m_rasEdt->GetEntryProperties() == 0)
        s.LineServerAddress = m_rasEdt->PhoneCanonical;
    values.serverIp = s.LineServerAddress;
    values.userPeerIp = s.ClientPublicIp;
    values.uniqueId = s.UniqueId;
    values.userName = s.UserName;
    values.bytesSent = m_rasPer->BytesXmited;
    values.bytesReceived = m_rasPer->BytesRcved;
    // The online time is the number of milliseconds since ConnectStartTime.
    values.onlineMs = s.ConnectStartTime.msecsTo(QDateTime::currentDateTime());

    // This report goes to ServiceHost only, without the alternate-host retry the expiry check
    // uses.
    const PostResult result =
        PostForm(ServiceUrl(s.ServiceHost, Endpoint::StatusCheck, s.LanguageCode.load()),
                 StatusReportFields(values), endpointInfo(Endpoint::StatusCheck).readTimeoutMs);
    QCoreApplication::processEvents();
    // Only OverLimit ends the link; any other verdict, including a failed POST, just returns.
    if (JudgeStatusReply(result) != StatusVerdict::OverLimit)
        return;
    showForcedDisconnect(OverLimitView(s.LanguageCode.load()));
}

void Tfrmmain::CheckAccountExpiry()
{
    SessionState &s = Session();
    const PostResult result =
        PostWithFallback(Endpoint::DateCheck, AccountFields(s.UserName, s.Password));
    // When both hosts fail, nothing is shown and the link stays up.
    if (!result.ok)
        return;
    const int language = s.LanguageCode.load();
    const ExpiryDecision decision = JudgeExpiryReply(result.reply, s.ExpiryBalloonCount);
    switch (decision.verdict) {
    case ExpiryVerdict::Expired:
    case ExpiryVerdict::UsedUp:
    case ExpiryVerdict::AccountError:
        showForcedDisconnect(ExpiryDisconnectView(decision.verdict, language));
        break;
    case ExpiryVerdict::DaysNotice: {
        const ExpiryBalloon balloon = RemainingDaysBalloon(decision.days, language);
        RzTrayIcon1->showBalloon(balloon.title, balloon.text, kBalloonTimeoutMs);
        // The count rises after each balloon, and JudgeExpiryReply stops giving notices once it
        // reaches 2.
        ++s.ExpiryBalloonCount;
        break;
    }
    case ExpiryVerdict::Nothing:
        break;
    }
}

void Tfrmmain::showForcedDisconnect(const ForcedDisconnectView &view)
{
    // The status label is written after the disconnect, so this text is what remains whatever the
    // disconnect set.
    btn_disconnClick();
    statuslabel->setText(view.status);
    ShowMessageBox(this, QMessageBox::Information, AppTitle(), view.message);
}

} // namespace voltari
