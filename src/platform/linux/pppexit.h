#pragma once

// How a pppd run ended, from its exit status and what it said on its way out.

#include "platform/dialending.h"

#include <QByteArray>

namespace voltari {

struct PppdRun {
    int exitStatus = 0;             // pppd's exit status; -1 when it died from a signal
    bool linkWasUp = false;         // the up hook ran
    bool hangUpAsked = false;       // this side ended it
    bool encryptionRefused = false; // pppd said the required MPPE could not be agreed
};

DialEnding EndingForPppdRun(const PppdRun &run);

// True for a line of pppd's output that says the required encryption was not agreed.
bool SaysEncryptionRefused(const QByteArray &outputLine);

} // namespace voltari
