#pragma once

// The account expiry check while a link made with issued credentials is up: reading the
// reply, and what the window says about it.

#include "service/statusreport.h"

#include <QString>

namespace voltari {

enum class ExpiryVerdict {
    Nothing,      // an unknown reply, or remaining days above the notice limit
    Expired,      // "expire": the link ends
    UsedUp,       // "useup": the link ends
    AccountError, // "error": the link ends
    DaysNotice,   // remaining days at most 3: a balloon
};

struct ExpiryDecision {
    ExpiryVerdict verdict = ExpiryVerdict::Nothing;
    QString days; // DaysNotice: the days as the reply gave them, blanks trimmed
};

// Only the exact tokens end the link. The remaining-days reply ("remaind day:N" or its
// Chinese forms, key matched ignoring case) is read while fewer than two balloons were
// shown on this link; a count that is not a whole number is ignored like any unknown reply.
ExpiryDecision JudgeExpiryReply(const QString &reply, int balloonCount);

// The status label and message after one of the three account replies.
ForcedDisconnectView ExpiryDisconnectView(ExpiryVerdict verdict, int languageCode);

struct ExpiryBalloon {
    QString title;
    QString text;
};
ExpiryBalloon RemainingDaysBalloon(const QString &days, int languageCode);

} // namespace voltari
