#pragma once

// How a dial attempt or a link ended, and the dial error number the client shows for it.
// Every dialler maps its own causes (socket errors, a helper's exit status) to an ending,
// so the numbers mean the same whichever dialler is in use.

namespace voltari {

enum class DialEnding {
    HungUp,                // hung up from this side: no error
    AuthenticationRefused, // the server refused the user name or password
    ConnectionRefused,     // nothing accepts connections at the server address
    Unreachable,           // no route to the server, or it never answered the connection
    NameNotResolved,       // the server's name has no address
    ClosedByPeer,          // the server closed or reset the connection, or hung up
    PeerSilent,            // the server stopped answering
    ProtocolFailed,        // the server's messages made no sense; no link was agreed
    EncryptionRefused,     // the server refused the required encryption
    LocalFailure           // this machine could not open the device (socket, thread)
};

// 0 for HungUp, else the dial error number.
int DialErrorFor(DialEnding ending);

} // namespace voltari
