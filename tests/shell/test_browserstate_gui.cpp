// The cleaner of the line changes on the embedded pages' profile: a page's cookies and the
// profile folder's cookie store and HTTP cache are gone afterwards.
#include "platform/envguard.h"
#include "shell/browserview.h"
#include "shell/profilebrowserstate.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

// Files under a folder, by path relative to it.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    return files;
}

// Entries of the engine's disk cache: every file but its index.
QStringList cacheEntries(const QString &folder)
{
    QStringList entries;
    for (const QString &file : filesUnder(folder)) {
        if (!file.contains(u"index"_s))
            entries.append(file);
    }
    return entries;
}

class ProfileState : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        server.Get("/page", [this](const httplib::Request &, httplib::Response &res) {
            ++pageRequests;
            res.set_header("Set-Cookie", "keep=1; Max-Age=86400; Path=/");
            res.set_header("Set-Cookie", "sess=1; Path=/");
            res.set_header("Cache-Control", "max-age=3600");
            res.set_content("<html><body>page " + std::string(4096, 'x') + "</body></html>",
                            "text/html");
        });
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server.listen_after_bind(); });
        ASSERT_TRUE(QTest::qWaitFor([this] { return server.is_running(); }, 10000));
    }

    void TearDown() override
    {
        BrowserView::shutDownAll();
        server.stop();
        if (thread.joinable())
            thread.join();
        // The engine writes its cache index a while after the profile is gone.
        dir.setAutoRemove(false);
        for (int i = 0;
             i < 50 && !(QDir(dir.path()).removeRecursively() && !QFileInfo::exists(dir.path()));
             ++i)
            QTest::qWait(100);
    }

    QString storage() const { return dir.path() + u"/storage"_s; }
    QString cache() const { return dir.path() + u"/cache"_s; }

    // The page's own view of its cookies.
    static std::optional<QString> pageCookies(BrowserView &view)
    {
        std::optional<QString> cookies;
        view.engineView()->page()->runJavaScript(
            u"document.cookie"_s, [&cookies](const QVariant &v) { cookies = v.toString(); });
        if (!QTest::qWaitFor([&] { return cookies.has_value(); }, 10000))
            return std::nullopt;
        return cookies;
    }

    // Another page first, then the address: a navigation, not a reload.
    static bool visit(BrowserView &view, const QUrl &url)
    {
        view.setUrl(QUrl(u"about:blank"_s));
        if (!QTest::qWaitFor([&] { return view.pageLoaded(); }, 20000))
            return false;
        view.setUrl(url);
        return QTest::qWaitFor([&] { return view.pageLoaded(); }, 20000);
    }

    QTemporaryDir dir;
    test::EnvGuard engine{"VOLTARI_NO_WEBENGINE", std::nullopt};
    test::EnvGuard folder{"VOLTARI_BROWSER_DIR", dir.path().toLocal8Bit()};
    httplib::Server server;
    int port = 0;
    std::thread thread;
    std::atomic<int> pageRequests{0};
};

TEST_F(ProfileState, CookiesAndCacheOfTheLiveProfileAreGone)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the browser engine trips the sanitizers inside itself";
#endif
    BrowserView view;
    ASSERT_FALSE(view.isPlaceholder());
    view.resize(300, 200);
    view.show();
    const QUrl page(u"http://127.0.0.1:%1/page"_s.arg(port));
    view.setUrl(page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.pageLoaded(); }, 20000));
    const std::optional<QString> before = pageCookies(view);
    ASSERT_TRUE(before.has_value());
    EXPECT_TRUE(before->contains(u"keep=1"_s) && before->contains(u"sess=1"_s))
        << before->toStdString();
    // The engine writes its cookie store and cache entries in its own time.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return filesUnder(storage()).filter(u"Cookies"_s).size() > 0; }, 20000))
        << filesUnder(dir.path()).join(u' ').toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cacheEntries(cache()).isEmpty(); }, 20000))
        << filesUnder(dir.path()).join(u' ').toStdString();
    // Until the cleaning, a new visit is answered from the cache.
    ASSERT_TRUE(visit(view, page));
    ASSERT_EQ(pageRequests, 1);

    ProfileBrowserState state;
    EXPECT_TRUE(state.endSession());
    EXPECT_TRUE(state.purgeCache());

    EXPECT_TRUE(QTest::qWaitFor([&] { return pageCookies(view) == QString(); }, 10000))
        << pageCookies(view).value_or(u"(no answer)"_s).toStdString();
    EXPECT_TRUE(filesUnder(storage()).filter(u"Cookies"_s).isEmpty())
        << filesUnder(storage()).join(u' ').toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return cacheEntries(cache()).isEmpty(); }, 10000))
        << cacheEntries(cache()).join(u' ').toStdString();

    // The page comes from the server again, not from the cache.
    const int requests = pageRequests;
    ASSERT_TRUE(visit(view, page));
    EXPECT_EQ(pageRequests, requests + 1);
}

TEST_F(ProfileState, WithoutALiveProfileTheFolderIsCleared)
{
    const QStringList planted = {u"storage/Cookies"_s,
                                 u"storage/Network/Cookies"_s,
                                 u"storage/Network/Cookies-journal"_s,
                                 u"storage/Local Storage/leveldb/000003.log"_s,
                                 u"cache/Cache_Data/4f1e2a_0"_s,
                                 u"cache/Cache_Data/index"_s};
    for (const QString &file : planted) {
        const QString path = dir.filePath(file);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    ASSERT_EQ(BrowserView::existingProfile(), nullptr);

    ProfileBrowserState state;
    EXPECT_TRUE(state.endSession());
    EXPECT_TRUE(state.purgeCache());
    // Cookies and cache go; the pages' other storage stays.
    EXPECT_EQ(filesUnder(dir.path()), QStringList{u"storage/Local Storage/leveldb/000003.log"_s});
    EXPECT_EQ(BrowserView::existingProfile(), nullptr);
}

TEST_F(ProfileState, ACookieStoreThatCannotBeRemovedIsAFailure)
{
    // A folder where the store's file belongs: no file removal takes it away.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(u"storage/Cookies/held"_s)));
    ProfileBrowserState state;
    EXPECT_FALSE(state.endSession());
}

} // namespace
} // namespace voltari
