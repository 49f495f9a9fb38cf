#pragma once

// The back end's log on stderr: one line per event, never a secret.

#include <QString>

namespace voltari::backend {

// The text with every non-printable character replaced, cut to maxLength.
QString Printable(QString text, qsizetype maxLength);

// Writes the line and a line break in one piece, so lines of several threads never mix.
void LogLine(const QString &line);

} // namespace voltari::backend
