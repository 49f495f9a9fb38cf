// Links of the embedded pages: those meant for a new window go to the user's browser, web
// pages only, and only when the user clicked them.
#include "platform/envguard.h"
#include "shell/browserview.h"
#include "support/urlcatcher.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

// Each link a 200 × 20 block, one under the other; the page opens a window by itself too.
const QString kPage = uR"(<html><body style="margin:0">
<a id="mail" href="mailto:help@example.invalid" target="_blank"
   style="position:absolute;left:0;top:0;width:200px;height:20px;display:block">mail</a>
<a id="ftp" href="ftp://127.0.0.1:9/v.exe" target="_blank"
   style="position:absolute;left:0;top:30px;width:200px;height:20px;display:block">ftp</a>
<a id="custom" href="voltari-test:run" target="_self"
   style="position:absolute;left:0;top:60px;width:200px;height:20px;display:block">custom</a>
<a id="web" href="/kvclient162/gg.htm" target="_blank"
   style="position:absolute;left:0;top:90px;width:200px;height:20px;display:block">web</a>
<script>window.open("http://127.0.0.1:9/popup.htm");</script>
</body></html>)"_s;

TEST(BrowserViewLinks, NewWindowLinksOpenInTheUsersBrowserWhenClicked)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the browser engine trips the sanitizers inside itself";
#endif
    QTemporaryDir dir;
    const test::EnvGuard engine("VOLTARI_NO_WEBENGINE", std::nullopt);
    const test::EnvGuard state("VOLTARI_BROWSER_DIR", dir.path().toLocal8Bit());
    test::UrlCatcher browser;
    QDesktopServices::setUrlHandler(u"voltari-test"_s, &browser, "open");
    {
        BrowserView view;
        ASSERT_FALSE(view.isPlaceholder());
        view.resize(400, 300);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.engineView()->setHtml(kPage, QUrl(u"http://127.0.0.1:9/qxclient25/news.htm"_s));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.pageLoaded(); }, 20000));
        QWidget *surface = view.engineView()->focusProxy();
        ASSERT_NE(surface, nullptr);

        for (const int top : {0, 30, 60})
            QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(100, top + 10));
        QTest::qWait(500);
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(100, 100));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !browser.urls.isEmpty(); }, 10000));
        QTest::qWait(200);
    }
    BrowserView::shutDownAll();
    QDesktopServices::unsetUrlHandler(u"voltari-test"_s);
    // The engine writes its cache index a while after the profile is gone.
    dir.setAutoRemove(false);
    for (int i = 0;
         i < 50 && !(QDir(dir.path()).removeRecursively() && !QFileInfo::exists(dir.path())); ++i)
        QTest::qWait(100);
    EXPECT_EQ(browser.urls, QList<QUrl>{QUrl(u"http://127.0.0.1:9/kvclient162/gg.htm"_s)});
}

} // namespace
} // namespace voltari
