#include "support/urlcatcher.h"

#include <QDesktopServices>

namespace voltari::test {

UrlCatcher::UrlCatcher()
{
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
}

UrlCatcher::~UrlCatcher()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

void UrlCatcher::open(const QUrl &url)
{
    urls << url;
}

} // namespace voltari::test
