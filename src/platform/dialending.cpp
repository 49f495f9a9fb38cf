/*
 * Maps each dial ending to the dial error number the client shows, with 0 for a hang-up from this
 * side.
 */
#include "platform/dialending.h"

#include "platform/dialupservice.h"

namespace voltari {

int DialErrorFor(DialEnding ending)
{
    switch (ending) {
    case DialEnding::HungUp:
        return 0;
    case DialEnding::AuthenticationRefused:
        return dialerror::AuthenticationFailed;
    case DialEnding::ConnectionRefused:
        return dialerror::TunnelFailed;
    case DialEnding::Unreachable:
        return dialerror::NoAnswer;
    case DialEnding::NameNotResolved:
        return dialerror::NameNotResolved;
    case DialEnding::ClosedByPeer:
        return dialerror::Disconnected;
    case DialEnding::PeerSilent:
        return dialerror::PppTimeout;
    case DialEnding::ProtocolFailed:
        return dialerror::PppNoProtocol;
    case DialEnding::EncryptionRefused:
        return dialerror::EncryptionRefused;
    case DialEnding::LocalFailure:
        return dialerror::PortNotAvailable;
    }
    // A value outside the enum's listed endings is reported as PortNotAvailable, the same as
    // LocalFailure.
    return dialerror::PortNotAvailable;
}

} // namespace voltari
