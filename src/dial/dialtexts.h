#pragma once

// What the dial, the connection monitor and the disconnect say, in the session's three
// languages (2 English, 3 Traditional made from the Simplified text, else Simplified).

#include <QString>

namespace voltari {

// Boxes of the dial sequence.
QString LineMissingMessage(int languageCode);      // the line is not in the catalogue
QString L2tpUnsupportedMessage(int languageCode);  // the L2TP parameters key cannot be opened
QString L2tpFirstUseMessage(int languageCode);     // "ProhibitIpSec" is being set
QString L2tpPreparingStatus(int languageCode);     // status line during the preparation
QString CredentialsUnreachableStatus(int languageCode); // the credential request got no reply
QString CredentialsMissingMessage(int languageCode);    // no user name came back
QString EntryWriteFailedMessage(int languageCode);
// The dial did not start: number and the dial-up service's text.
QString DialNotStartedStatus(int error, const QString &statusText, int languageCode);

struct ProgressTexts {
    QString panel;  // StatusBar1 panel 0
    QString status; // statuslabel
    QString line;   // linelabel
};
ProgressTexts DialProgressTexts(const QString &lineName, int languageCode);

QString ProtocolLabelText(bool l2tp, int languageCode);

// The status poll's text for a dial error number (602 to 1000).
QString DialErrorStatus(int error, int languageCode);
// The deadline passed without a connection.
QString DialDeadlineStatus(int languageCode);

struct StateTexts {
    QString status; // statuslabel
    QString panel;  // StatusBar1 panel 0
};
StateTexts ConnectedTexts(int languageCode);
// The user's disconnect: "disconnecting" first, then these.
QString DisconnectingStatus(int languageCode);
StateTexts DisconnectedTexts(int languageCode);

// A drop found by the redial watch: the status line and the tray balloon.
QString DropStatus(int languageCode);
struct DropBalloon {
    QString title;
    QString text;
};
DropBalloon DropBalloonTexts(int languageCode);
// The line change is about to disconnect and dial the next line.
QString NextLineStatus(int languageCode);

// The connect balloon: user name, a line feed, the account text.
QString ConnectBalloonText(const QString &userName, const QString &accountInfo, int languageCode);

// bytes × 0.001, rounded to the nearest integer with ties to even.
quint64 KilobytesRounded(quint64 bytes);
// Hours, minutes and seconds of a clock ("hh:nn:ss"): hours wrap at 24.
QString ElapsedClock(qint64 elapsedMs);
QString TrafficText(quint64 bytesSent, quint64 bytesReceived, qint64 elapsedMs,
                    int languageCode);

// The hidden L2TP command: its question, and what it says when done.
QString L2tpForceQuestion(int languageCode);
QString L2tpForcedMessage(int languageCode);
// At start-up, when no dial could work here (the dial-up service's readiness error);
// empty for 0.
QString DialReadinessStatus(int error, int languageCode);

} // namespace voltari
