#pragma once

// The entry the dialling tests dial through the daemon, and the dial up to its link, shared
// by the tests and the client program they run as other users.

#include "dial/dialentry.h"
#include "platform/dialtesthelpers.h"

namespace voltari::test {

inline DialEntry SampleDialEntry(const QString &name = QStringLiteral("0612 1:2:3 99"))
{
    DialEntry entry =
        BuildDialEntry(DialProtocol::Pptp, true, 2, name, QStringLiteral("203.0.113.7"));
    entry.userName = QStringLiteral("bob");
    entry.password = QStringLiteral("secret");
    return entry;
}

// Writes the sample entry, dials it and waits for the link to be up.
inline bool DialSampleUp(DialUpService &dialup, ProgressRecorder &progress, quintptr &handle)
{
    return dialup.writeEntry(SampleDialEntry()) == 0 &&
           dialup.dial(SampleDialEntry().name, progress.sink(), handle) == 0 &&
           progress.waitFor(dialstate::Connected);
}

} // namespace voltari::test
