#include "shell/profilebrowserstate.h"

#include "shell/browserview.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

namespace voltari {
namespace {

// The engine's cookie database and its journal, in the storage folder or, in newer
// engines, its "Network" folder.
const char *const kCookieFiles[] = {"Cookies", "Cookies-journal", "Network/Cookies",
                                    "Network/Cookies-journal"};

} // namespace

bool ProfileBrowserState::endSession()
{
    QWebEngineProfile *profile = BrowserView::existingProfile();
    const QString storage = profile ? profile->persistentStoragePath()
                                    : BrowserView::stateFolder() + QStringLiteral("/storage");
    if (profile) {
        // Pages already open lose their cookies too: the engine holds them in memory.
        QWebEngineCookieStore *cookies = profile->cookieStore();
        cookies->deleteSessionCookies();
        cookies->deleteAllCookies();
    }
    bool removed = true;
    for (const char *name : kCookieFiles) {
        const QString path = QDir(storage).filePath(QString::fromLatin1(name));
        if (QFileInfo::exists(path) && !QFile::remove(path))
            removed = false;
    }
    return removed;
}

bool ProfileBrowserState::purgeCache()
{
    if (QWebEngineProfile *profile = BrowserView::existingProfile()) {
        // The engine owns its cache files while it runs; it empties them itself.
        profile->clearHttpCache();
        return true;
    }
    QDir cache(BrowserView::stateFolder() + QStringLiteral("/cache"));
    return !cache.exists() || cache.removeRecursively();
}

} // namespace voltari
