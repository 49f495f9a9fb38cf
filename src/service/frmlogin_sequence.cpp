// The login button: local checks, node information, version decision, user check and,
// on success, everything the main window needs before it opens.
#include "service/pas_frmlogin.h"

#include "netcfg/routecatalogue.h"
#include "service/Unit6.h"
#include "service/credentials.h"
#include "service/loginnotices.h"
#include "service/loginpages.h"
#include "service/loginsequence.h"
#include "service/nodeinfo.h"
#include "service/updateprompt.h"
#include "shell/openbrowser.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace voltari {

namespace {

// The language is read on every call, so messages follow a language change made during the login.
int languageCode()
{
    return Session().LanguageCode.load();
}

} // namespace

void Tfrmlogin::setStatusText(const QString &text)
{
    Label3->setText(text);
    Label3->show();
}

void Tfrmlogin::startUpdateReminder()
{
    // The count is reset before the main window's version-check timer starts, so reminders count
    // up again from zero.
    Session().UpdateBalloonCount = 0;
    if (Tfrmmain *main = frmmain())
        main->vercheck->start();
}

void Tfrmlogin::btn_loginClick()
{
    const FieldCheck check = CheckLoginFields(edt_user->text(), edt_pass->text());
    if (check != FieldCheck::Ok) {
        showLoginMessage(FieldCheckMessage(check, languageCode()));
        (check == FieldCheck::EmptyUser ? edt_user : edt_pass)->setFocus();
        return;
    }

    SessionState &s = Session();
    // The hashes and requests use the trimmed text, while the saved preferences further down take
    // the untrimmed box text.
    const QString user = edt_user->text().trimmed();
    const QString password = edt_pass->text().trimmed();
    const LoginHashes hashes = ComputeLoginHashes(user, password);
    s.UserHash = hashes.userHash;
    s.PassHash = hashes.passHash;
    s.ViewKey = hashes.viewKey;

    // The requests below block the window: let it paint the waiting text first.
    setStatusText(ConnectingText(languageCode()));
    QCoreApplication::processEvents();

    const NodeReply node = FetchNodeInformation();
    // None means no source answered. The status label is hidden and the window stays open for
    // another try.
    if (node.source == NodeSource::None) {
        showLoginMessage(NetworkProblemMessage(languageCode()));
        QCoreApplication::processEvents();
        Label3->hide();
        return;
    }
    ApplyNodeInfo(ParseNodeInfo(node.text), node.source, NodeFallbackHost());

    switch (DecideVersion(s.ServerVersion, s.UpdateMode)) {
    case VersionDecision::Continue:
        break;
    case VersionDecision::ForceUpdate:
        // A forced update skips the user check: the reminder starts, the window closes, and the
        // update URL opens in the browser.
        startUpdateReminder();
        close();
        OpenInBrowser(s.UpdateUrl);
        return;
    case VersionDecision::OfferUpdate: {
        startUpdateReminder();
        setStatusText(UpdateNoticeText(languageCode()));
        // A child of this window, so that it stays above the always-on-top login window.
        TForm6 prompt(this);
        prompt.exec();
        // Only the chosen-update answer from the prompt closes the window; any other answer goes
        // on to the user check.
        if (s.UpdateChoice == QString::fromUtf16(kUpdateChosen)) {
            close();
            return;
        }
        break;
    }
    }

    const QString reply = RunUserCheck(user, password);
    const LoginOutcome outcome = JudgeUserCheckReply(reply);
    if (outcome != LoginOutcome::Success) {
        const OutcomeView view = LoginOutcomeView(outcome, languageCode());
        // Some outcomes also put the message on the status label; for the others, the label is
        // hidden after the message is shown.
        if (view.labelShowsMessage)
            setStatusText(view.message.text);
        showLoginMessage(view.message);
        if (!view.labelShowsMessage)
            Label3->hide();
        edt_user->setFocus();
        return;
    }
    finishLogin(user, password, reply);
}

void Tfrmlogin::finishLogin(const QString &userName, const QString &password, const QString &reply)
{
    // The labels below read UserName, AccountInfo and ClientPublicIp from the session after this
    // call.
    RecordLoginSuccess(userName, password, reply);
    const SessionState &s = Session();

    Tfrmmain *main = frmmain();
    if (main) {
        const LoggedInLabels labels =
            LoggedInLabelTexts(languageCode(), s.UserName, s.AccountInfo, s.ClientPublicIp);
        // Plain text format makes names and account text containing markup characters show
        // literally.
        main->userlabel->setTextFormat(Qt::PlainText);
        main->userlabel->setText(labels.userLabel);
        main->statuslabel->setText(labels.statusLabel);
        main->localiplabel->setTextFormat(Qt::PlainText);
        main->localiplabel->setText(labels.localIpLabel);
    }

    LoginChoices choices;
    choices.savePassword = chkpass->isChecked();
    choices.saveAutoDial = chkstatus->isChecked();
    choices.languageIndex = lang->currentIndex();
    choices.userNameText = edt_user->text();
    choices.passwordText = edt_pass->text();
    // Only a save that dropped the password shows a message; a Failed save passes without one.
    if (WriteLoginPreferences(choices) == PreferencesSaved::WithoutPassword)
        showLoginMessage(PasswordNotRememberedMessage(languageCode()));

    LoadLoginLineCatalogue();
    // The box is refilled only when modes were loaded and the main window exists; the first mode
    // is then selected.
    if (const auto modes = LoadOfferedRouteModes(); modes && main) {
        // Filling the box is not a choice of the user: the mode handler does not run here.
        const QSignalBlocker quiet(main->routetype);
        main->routetype->clear();
        main->routetype->addItems(*modes);
        main->routetype->setCurrentIndex(0);
    }
    // The login dialog closes with an accepted result only after all of the setup above.
    accept();
}

} // namespace voltari
