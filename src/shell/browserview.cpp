#include "shell/browserview.h"

#include "shell/openbrowser.h"

#include <QDir>
#include <QPainter>
#include <QSet>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace voltari {

namespace {

QWebEngineProfile *g_profile = nullptr;

QSet<BrowserView *> &liveViews()
{
    static QSet<BrowserView *> views;
    return views;
}

} // namespace

bool BrowserView::webEngineDisabled()
{
    return qEnvironmentVariable("VOLTARI_NO_WEBENGINE") == u"1";
}

QString BrowserView::stateFolder()
{
    QString dir = qEnvironmentVariable("VOLTARI_BROWSER_DIR");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
              QStringLiteral("/browser");
    return dir;
}

QWebEngineProfile *BrowserView::existingProfile()
{
    return g_profile;
}

QWebEngineProfile *BrowserView::profile()
{
    if (!g_profile) {
        g_profile = new QWebEngineProfile(QStringLiteral("voltari"));
        const QString dir = stateFolder();
        QDir().mkpath(dir);
        g_profile->setPersistentStoragePath(dir + QStringLiteral("/storage"));
        g_profile->setCachePath(dir + QStringLiteral("/cache"));
        // Links in the back end's pages must not start other programs (mailto:, custom
        // schemes): only web pages leave the view, through OpenInBrowser.
        g_profile->settings()->setUnknownUrlSchemePolicy(
            QWebEngineSettings::DisallowUnknownUrlSchemes);
    }
    return g_profile;
}

BrowserView::BrowserView(QWidget *parent) : QWidget(parent)
{
    liveViews().insert(this);
    if (webEngineDisabled())
        return;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QWebEngineView(this);
    auto *page = new QWebEnginePage(profile(), m_view);
    m_view->setPage(page);
    // Links meant for a new window (target=_blank) go to the user's browser: the embedded
    // view has no windows of its own. Pages opening windows by themselves are ignored.
    connect(page, &QWebEnginePage::newWindowRequested, this,
            [](QWebEngineNewWindowRequest &request) {
                if (request.isUserInitiated())
                    OpenInBrowser(request.requestedUrl());
            });
    // Banners are pictures, not documents: no context menu.
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    layout->addWidget(m_view);
    connect(m_view, &QWebEngineView::loadFinished, this, [this](bool ok) {
        m_loaded = ok;
        Q_EMIT loadFinished(ok);
    });
}

BrowserView::~BrowserView()
{
    liveViews().remove(this);
    dropEngine();
}

void BrowserView::setUrl(const QUrl &url)
{
    m_url = url;
    m_loaded = false;
    if (m_view)
        m_view->setUrl(url);
    else
        update();
}

void BrowserView::dropEngine()
{
    // The page goes before the view, and both before the profile.
    if (!m_view)
        return;
    QWebEngineView *view = std::exchange(m_view, nullptr);
    delete view->page();
    delete view;
}

void BrowserView::shutDownAll()
{
    const auto views = liveViews();
    for (BrowserView *view : views) {
        view->dropEngine();
        view->update();
    }
    delete std::exchange(g_profile, nullptr);
}

void BrowserView::paintEvent(QPaintEvent *event)
{
    if (m_view) {
        QWidget::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.fillRect(rect(), QColor(234, 241, 247));
    p.setPen(QColor(190, 204, 216));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(QColor(110, 128, 144));
    p.drawText(rect().adjusted(8, 4, -8, -4), Qt::AlignCenter | Qt::TextWordWrap,
               m_url.toDisplayString());
}

} // namespace voltari
