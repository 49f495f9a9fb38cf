/*
 * The string overload converts through BrowserUrl. Both overloads reach the desktop only when
 * IsBrowserAddress accepts the address.
 */
#include "shell/openbrowser.h"

#include "textweb/browseraddress.h"

#include <QDesktopServices>

namespace voltari {

bool OpenInBrowser(const QUrl &url)
{
    return IsBrowserAddress(url) && QDesktopServices::openUrl(url);
}

bool OpenInBrowser(const QString &address)
{
    return OpenInBrowser(BrowserUrl(address));
}

} // namespace voltari
