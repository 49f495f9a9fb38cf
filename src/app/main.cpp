// Process start: picks the platform implementations, then creates the windows in order.
#include "app/demoscript.h"
#include "netcfg/routejournal.h"
#include "platform/linux/x11globalhotkey.h"
#include "platform/platform.h"
#include "service/pas_frmlogin.h"
#include "shell/appicon.h"
#include "shell/appstyle.h"
#include "shell/exitsteps.h"
#include "shell/language.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"
#include "shell/profilebrowserstate.h"
#include "shell/signalwatch.h"
#include "shell/singleinstance.h"

#include <QApplication>

#include <cstdio>
#include <memory>
#include <optional>

#include <unistd.h>

namespace {

// VOLTARI_DEMO_SCRIPT=1 runs a scripted login (./run.sh without a display).
std::optional<voltari::DemoScript::Settings> demoSettings()
{
    if (qEnvironmentVariable("VOLTARI_DEMO_SCRIPT") != u"1")
        return std::nullopt;
    voltari::DemoScript::Settings settings;
    settings.user = qEnvironmentVariable("VOLTARI_DEMO_USER", QStringLiteral("demo"));
    settings.password = qEnvironmentVariable("VOLTARI_DEMO_PASSWORD", QStringLiteral("demo123"));
    settings.screenshotDir =
        qEnvironmentVariable("VOLTARI_SCREENSHOT_DIR", QStringLiteral("voltari-screenshots"));
    return settings;
}

} // namespace

int main(int argc, char **argv)
{
    using namespace voltari;

    // The embedded browser's sandbox cannot run as root.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    Session().AppDir = ProgramFolder();
    QApplication::setApplicationName(QStringLiteral("voltari"));
    // Ties the windows to the installed menu entry (its icon and name on Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.voltari.Voltari"));
    QApplication::setApplicationDisplayName(
        DisplayText(LanguageUnset, u"", u"Voltari网络加速器 v2.5"));
    QApplication::setWindowIcon(AppIcon());
    // Only the main window's close handler ends the client; the tray keeps it alive.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallAppLook();

    // Logout, shutdown, kill and Ctrl+C leave through the exit sequence; a second start's
    // request shows the window. Caught before the lock is taken, so that a second start
    // never signals a client that cannot take it.
    SignalWatch signalWatch({SIGTERM, SIGINT, SIGHUP, kShowRequestSignal}, [](int signalNumber) {
        Tfrmmain *main = frmmain();
        if (signalNumber == kShowRequestSignal) {
            if (main)
                main->ShowOnRequest();
        } else if (main) {
            main->ExitOnSignal();
        } else {
            QCoreApplication::exit(0);
        }
    });
    // One client per user session: a second one would take the first one's routes away.
    SingleInstance instance;
    if (instance.claim() == SingleInstance::Claim::Running) {
        if (!instance.askRunningToShow())
            std::fprintf(stderr, "voltari: another client is running\n");
        return 0;
    }

    Platform chosen = makeLinuxPlatform();
    // Keys are grabbed on the X server the windows are on; other window systems (Wayland)
    // offer no global hotkey to a client.
    chosen.hotkey = std::make_shared<X11GlobalHotkey>(
        QGuiApplication::platformName() == u"xcb" ? qgetenv("DISPLAY") : QByteArray());
    chosen.browser = std::make_shared<ProfileBrowserState>();
    installPlatform(std::move(chosen));
    // Routes left behind by a client that did not exit cleanly.
    if (platform().ip && platform().registry)
        RecoverRouteJournal(*platform().ip, *platform().registry);

    std::unique_ptr<DemoScript> demo;
    if (const auto settings = demoSettings())
        demo = std::make_unique<DemoScript>(*settings);

    auto frmmain = std::make_unique<Tfrmmain>();
    if (demo)
        demo->start(frmmain.get());
    // The modal login runs inside the main window's creation.
    if (!frmmain->FormCreate())
        return demo ? demo->exitCode() : 0;

    // The application's own login window: never shown; its creation re-applies the saved
    // language to the main window.
    Tfrmlogin frmlogin;

    frmmain->show();
    const int code = QApplication::exec();
    // The hotkey's X connection and its notifier go while the application still exists.
    platform().hotkey.reset();
    return demo ? demo->exitCode() : code;
}
