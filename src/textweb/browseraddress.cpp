/*
 * Decides whether an address may be opened in the user's browser: the text overload trims and
 * parses it, then the URL overload checks that it is valid, absolute, has a host and uses http or
 * https.
 */
#include "textweb/browseraddress.h"

namespace voltari {

bool IsBrowserAddress(const QUrl &url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme();
    return scheme.compare(u"http", Qt::CaseInsensitive) == 0 ||
           scheme.compare(u"https", Qt::CaseInsensitive) == 0;
}

QUrl BrowserUrl(const QString &address)
{
    return QUrl(address.trimmed());
}

bool IsBrowserAddress(const QString &address)
{
    return IsBrowserAddress(BrowserUrl(address));
}

} // namespace voltari
