#pragma once

// Handing addresses to the user's browser (the desktop's default handler for the address).

#include <QString>
#include <QUrl>

namespace voltari {

// Opens the address only when IsBrowserAddress accepts it; returns whether it was handed
// over. Anything else is dropped without a word.
bool OpenInBrowser(const QString &address);
bool OpenInBrowser(const QUrl &url);

} // namespace voltari
