#pragma once

// The client's side of the line protocol of the reference back end's line servers
// (backend/README.md): reading the server's messages and writing the client's.

#include <QByteArray>
#include <QString>

namespace voltari::lineprotocol {

// Longest message, without its line feed.
inline constexpr int kMaxLine = 2048;
inline constexpr int kVersion = 1;

enum class Kind { Hello, State, Login, Fail, Addresses, Up, Data, Bye, Invalid };

struct ServerMessage {
    Kind kind = Kind::Invalid;
    int number = 0;        // Hello: version; State: progress state; Fail: error number
    QString clientAddress; // Addresses, dotted IPv4
    QString serverAddress;
};

// One message without its line feed; anything malformed is Invalid.
ServerMessage ParseServerMessage(const QByteArray &line);

// "AUTH" with the user name and password as Base64 of their UTF-8 bytes.
QByteArray AuthMessage(const QString &user, const QString &password);
// A message of traffic carrying size payload characters.
QByteArray DataMessage(int size);
QByteArray ByeMessage();

} // namespace voltari::lineprotocol
