#pragma once

#include <QByteArray>
#include <QString>

namespace voltari::backend {

// The text in the reply code page of the build (GBK by default). Characters the code
// page lacks become "?", as a PHP page in that code page would show them.
QByteArray EncodeReply(const QString &text);

// The reply code page name, for the Content-Type header.
QByteArray ReplyCharset();

} // namespace voltari::backend
