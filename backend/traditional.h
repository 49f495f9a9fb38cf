#pragma once

#include <QString>

namespace voltari::backend {

// Simplified Chinese text in Traditional characters, one character for one character,
// for the "_tw" pages. Characters without a single-character counterpart stay.
QString ToTraditionalText(const QString &simplified);

} // namespace voltari::backend
