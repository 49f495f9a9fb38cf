#pragma once

// The decisions and texts of the login button, without the window: local checks, the
// version decision, the user check with its retry, the reading of its reply and what a
// successful login records.

#include <QString>

namespace voltari {

enum class MessageIcon { Warning, Information };

struct LoginMessage {
    QString text;
    MessageIcon icon = MessageIcon::Information;
};

// The boxes are looked at as typed: a name of blanks passes.
enum class FieldCheck { Ok, EmptyUser, EmptyPassword };
FieldCheck CheckLoginFields(const QString &userText, const QString &passwordText);
LoginMessage FieldCheckMessage(FieldCheck check, int languageCode);

// Label3 while the node information is fetched.
QString ConnectingText(int languageCode);
// Shown when neither node host nor either service host answered.
LoginMessage NetworkProblemMessage(int languageCode);

// Only "2.6" announces a newer client; update mode "3" forces it.
enum class VersionDecision { Continue, OfferUpdate, ForceUpdate };
VersionDecision DecideVersion(const QString &serverVersion, const QString &updateMode);
// Label3 while the update window is up.
QString UpdateNoticeText(int languageCode);

// POST of the user check to ServiceHost; when that request fails, once more to
// AltServiceHost, which becomes ServiceHost when it completes. Empty when both failed.
QString RunUserCheck(const QString &userName, const QString &password);

enum class LoginOutcome { NetworkProblem, WrongCredentials, Expired, UsedUp, Success };
LoginOutcome JudgeUserCheckReply(const QString &reply);

// What the window does with a failed outcome: the message, and whether Label3 shows the
// same text (otherwise it is hidden). Focus goes back to the user name in every case.
struct OutcomeView {
    LoginMessage message;
    bool labelShowsMessage = false;
};
OutcomeView LoginOutcomeView(LoginOutcome outcome, int languageCode);

// The main window's labels after a successful login; the back end's text is inserted as is.
struct LoggedInLabels {
    QString userLabel;
    QString statusLabel;
    QString localIpLabel;
};
LoggedInLabels LoggedInLabelTexts(int languageCode, const QString &userName,
                                  const QString &accountInfo, const QString &clientPublicIp);

// LoggedIn, the account URLs from ServiceHost, UserName, Password and AccountInfo.
void RecordLoginSuccess(const QString &userName, const QString &password, const QString &reply);

// The first line list fetch of the session's user; an empty reply loads an empty catalogue.
void LoadLoginLineCatalogue();

} // namespace voltari
