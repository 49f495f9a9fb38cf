#include "platform/linux/pppexit.h"

#include <QByteArray>

namespace voltari {

DialEnding EndingForPppdRun(const PppdRun &run)
{
    if (run.hangUpAsked)
        return DialEnding::HungUp;
    if (run.encryptionRefused)
        return DialEnding::EncryptionRefused;
    // Ending after the link was up is a drop unless pppd names another cause.
    const DialEnding dropOrTunnel =
        run.linkWasUp ? DialEnding::ClosedByPeer : DialEnding::ConnectionRefused;
    switch (run.exitStatus) {
    case 0:  // ended normally after being up: the server ended it
    case 5:  // a signal this side did not send
    case 12: // idle time-out
    case 13: // connect time limit
        return DialEnding::ClosedByPeer;
    case 1: // fatal error
    case 2: // option error
    case 3: // not setuid root
    case 4: // no kernel PPP support
    case 6: // the device could not be locked
    case 7: // the device could not be opened
        return DialEnding::LocalFailure;
    case 8:  // connect script failed
    case 9:  // the pty command (the tunnel helper) could not run
    case 18: // init script failed
        return DialEnding::ConnectionRefused;
    case 10: // no network protocol came up
    case 14: // callback negotiated
    case 17: // loopback
        return DialEnding::ProtocolFailed;
    case 11: // the server failed to authenticate itself
    case 19: // the server refused our credentials
        return DialEnding::AuthenticationRefused;
    case 15: // the server stopped answering echo requests
        return DialEnding::PeerSilent;
    case 16: // the tunnel helper hung up
        return dropOrTunnel;
    default:
        return dropOrTunnel;
    }
}

bool SaysEncryptionRefused(const QByteArray &outputLine)
{
    return outputLine.contains("MPPE required but");
}

} // namespace voltari
