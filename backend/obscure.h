#pragma once

// The obscured forms the client decodes, and the hashes both sides derive from a
// user name and password. The back end keeps its own copies so that it never
// depends on the client's code.

#include <QByteArray>
#include <QString>

namespace voltari::backend {

// Lower-case hex MD5 of the text's UTF-8 bytes.
QString Md5Hex(const QString &text);

// Standard Base64 (with padding) of the text's UTF-8 bytes; for ASCII text this is
// exactly what the client's decoder turns back into the same characters.
QString EncodeBase64Text(const QString &text);

// The inverse of the client's block swap (characters k+1..2k, then 1..k, then the rest).
QByteArray UnswapBlocks(const QByteArray &text, int k);

// Encoders of the two layered forms: issued line credentials (A) and line server
// addresses (B). Non-ASCII input reaches the client as its UTF-8 bytes.
QString LayeredEncodeA(const QString &text);
QString LayeredEncodeB(const QString &text);

// The eight-character key the client sends with the line list request.
QString ViewKey(const QString &user, const QString &password);

// The check code the client sends with a credential request.
QString CheckCode(const QString &user, const QString &password);

} // namespace voltari::backend
