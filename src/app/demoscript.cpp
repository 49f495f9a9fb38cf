#include "app/demoscript.h"

#include "service/pas_frmlogin.h"
#include "shell/browserview.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <cstdio>

namespace voltari {

namespace {

constexpr int kPollMs = 200;
// Pages get this long to load before the picture is taken anyway.
constexpr int kPageWaitMs = 8000;
// Time for the last paint after the pages report they are loaded.
constexpr int kSettleMs = 1500;

bool pagesLoaded(std::initializer_list<BrowserView *> views)
{
    for (BrowserView *view : views) {
        if (view && !view->isPlaceholder() && !view->pageLoaded())
            return false;
    }
    return true;
}

// The visible top-level window of a kind. Without a window manager nothing becomes
// active, so the active modal widget cannot be asked.
template <typename W> W *visibleWindow()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto *found = qobject_cast<W *>(window); found && found->isVisible())
            return found;
    }
    return nullptr;
}

void say(const QString &text)
{
    std::fprintf(stderr, "voltari demo: %s\n", text.toLocal8Bit().constData());
}

} // namespace

DemoScript::DemoScript(Settings settings) : m_settings(std::move(settings))
{
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &DemoScript::tick);
}

void DemoScript::start(Tfrmmain *main)
{
    m_main = main;
    QDir().mkpath(m_settings.screenshotDir);
    m_sinceStart.start();
    m_sinceStep.start();
    m_poll.start();
}

void DemoScript::fail(const QString &why)
{
    say(why);
    m_exitCode = 1;
    m_poll.stop();
    // Leaves every loop, the modal login included; the main window then runs its exit.
    QCoreApplication::exit(1);
}

bool DemoScript::saveShot(QWidget *window, const QString &name)
{
    // The screen's pixels hold the embedded pages as drawn; an offscreen platform has no
    // screen to read, so the widget paints itself there.
    QPixmap shot;
    if (QScreen *screen = window->screen(); screen && QGuiApplication::platformName() == u"xcb")
        shot = screen->grabWindow(window->winId());
    if (shot.isNull())
        shot = window->grab();
    const QString path = QDir(m_settings.screenshotDir).filePath(name);
    if (!shot.save(path)) {
        say(QStringLiteral("cannot write %1").arg(path));
        return false;
    }
    say(QStringLiteral("saved %1").arg(path));
    return true;
}

void DemoScript::tick()
{
    if (m_sinceStart.elapsed() > m_settings.timeoutMs) {
        fail(QStringLiteral("timed out"));
        return;
    }
    // A message box means the login did not go as planned: say what it said.
    if (auto *box = visibleWindow<QMessageBox>()) {
        const QString text = box->text();
        box->done(QMessageBox::Ok);
        fail(QStringLiteral("message: %1").arg(text));
        return;
    }

    switch (m_step) {
    case Step::WaitLogin: {
        auto *login = visibleWindow<Tfrmlogin>();
        if (!login || !login->isVisible())
            return;
        if (!pagesLoaded({login->wb1}) && m_sinceStep.elapsed() < kPageWaitMs)
            return;
        login->edt_user->setText(m_settings.user);
        login->edt_pass->setText(m_settings.password);
        m_step = Step::LoginShown;
        m_sinceStep.restart();
        return;
    }
    case Step::LoginShown: {
        auto *login = visibleWindow<Tfrmlogin>();
        if (!login) {
            fail(QStringLiteral("the login window went away"));
            return;
        }
        if (m_sinceStep.elapsed() < kSettleMs)
            return;
        if (!saveShot(login, QStringLiteral("login.png"))) {
            fail(QStringLiteral("no login screenshot"));
            return;
        }
        // Queued: the login sequence runs its own waits and must not run inside this tick.
        QMetaObject::invokeMethod(login->btn_login, &QPushButton::click, Qt::QueuedConnection);
        m_step = Step::WaitMain;
        m_sinceStep.restart();
        return;
    }
    case Step::WaitMain:
        if (!m_main->isVisible() || Session().MainShowPending != u"1")
            return;
        m_step = Step::MainShown;
        m_sinceStep.restart();
        return;
    case Step::MainShown:
        if (!pagesLoaded({m_main->web1, m_main->web2}) && m_sinceStep.elapsed() < kPageWaitMs)
            return;
        if (m_sinceStep.elapsed() < kSettleMs)
            return;
        if (!saveShot(m_main, QStringLiteral("main.png"))) {
            fail(QStringLiteral("no main window screenshot"));
            return;
        }
        m_exitCode = 0;
        m_step = Step::Closing;
        m_poll.stop();
        if (m_settings.holdOpen) {
            say(QStringLiteral("holding the main window open"));
            return;
        }
        // The normal way out: the close handler runs the exit sequence.
        QMetaObject::invokeMethod(m_main, &QWidget::close, Qt::QueuedConnection);
        return;
    case Step::Closing:
        return;
    }
}

} // namespace voltari
