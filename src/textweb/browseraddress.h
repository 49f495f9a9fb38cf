#pragma once

// Which addresses may be handed to the user's browser: the back end's download page, the
// account and help pages, links of the embedded pages.

#include <QString>
#include <QUrl>

namespace voltari {

// True only for an absolute http or https address with a host (letter case of the scheme
// does not matter; blanks around the text are ignored). Everything else — file:,
// javascript:, data:, other schemes, relative or empty text — is refused, so that text
// from the back end never opens local files or starts other programs.
bool IsBrowserAddress(const QUrl &url);
bool IsBrowserAddress(const QString &address);

// The address as it is handed over (blanks around it removed).
QUrl BrowserUrl(const QString &address);

} // namespace voltari
