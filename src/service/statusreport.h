#pragma once

// The online status report sent while a link made with issued credentials is up, and the
// reading of its reply.

#include "service/exchange.h"

#include <QString>

namespace voltari {

struct StatusReportValues {
    QString serverIp;    // the dialled line's server address
    QString userPeerIp;  // the client's address as the back end saw it at login
    QString clientIp;    // the tunnel's client address; empty when it could not be read
    QString uniqueId;    // of the current dial
    QString userName;
    quint64 bytesSent = 0;
    quint64 bytesReceived = 0;
    qint64 onlineMs = 0; // since the dial started
};

// The eight fields in the order the back end expects them.
FormFields StatusReportFields(const StatusReportValues &values);

// A failed request is silent; only the exact over-limit token acts. Letter case or a
// trailing line break makes it an ordinary reply.
enum class StatusVerdict { AllWell, OverLimit };
StatusVerdict JudgeStatusReply(const PostResult &result);

// What the window shows after a forced disconnect: the status label and the message.
struct ForcedDisconnectView {
    QString status;
    QString message;
};
ForcedDisconnectView OverLimitView(int languageCode);

} // namespace voltari
