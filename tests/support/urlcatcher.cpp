/*
 * Registers the object as the handler of each scheme listed, so URLs the code opens through
 * QDesktopServices are appended to urls instead of being launched. The destructor removes the
 * handlers.
 */
#include "support/urlcatcher.h"

#include <QDesktopServices>

namespace voltari::test {

namespace {
// Only URLs with these schemes are caught.
const char *const kSchemes[] = {"http", "https", "file", "ftp", "javascript", "data", "mailto"};
} // namespace

UrlCatcher::UrlCatcher()
{
    for (const char *scheme : kSchemes)
        QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
}

UrlCatcher::~UrlCatcher()
{
    for (const char *scheme : kSchemes)
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

void UrlCatcher::open(const QUrl &url)
{
    urls << url;
}

} // namespace voltari::test
