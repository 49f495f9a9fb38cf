// The hidden L2TP command and the start-up word on whether dialling can work here.
#include "dial/dialtexts.h"
#include "dial/l2tpenable.h"
#include "platform/dialupservice.h"
#include "platform/platform.h"
#include "platform/registrystore.h"
#include "shell/messagebox.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"

namespace voltari {

// Only a Yes answer goes on. A RegistryError shows its text as a warning and skips the message
// that the change is done.
void Tfrmmain::L2TPQ1Click()
{
    const int language = Session().LanguageCode.load();
    if (ShowMessageBox(this, QMessageBox::Question, AppTitle(), L2tpForceQuestion(language),
                       QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    try {
        // When a service host is found, this returns only after its Delay calls, 16000 ms in
        // total.
        EnableL2tp();
    } catch (const RegistryError &error) {
        ShowMessageBox(this, QMessageBox::Warning, AppTitle(), QString::fromUtf8(error.what()));
        return;
    }
    ShowMessageBox(this, QMessageBox::Information, AppTitle(), L2tpForcedMessage(language));
}

// Without a dial-up service nothing is said. A readiness of 0 gives an empty text, which leaves
// the status line untouched.
void Tfrmmain::ShowDialReadiness()
{
    const std::shared_ptr<DialUpService> service = platform().dialup;
    if (!service)
        return;
    const QString notice = DialReadinessStatus(service->readiness(), Session().LanguageCode.load());
    if (!notice.isEmpty())
        setStatus(notice, true);
}

} // namespace voltari
