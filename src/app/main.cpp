// Process start: picks the platform implementations, then creates the windows in order.
#include "app/demoscript.h"
#include "netcfg/routejournal.h"
#include "platform/linux/jsonregistrystore.h"
#include "platform/platform.h"
#include "service/pas_frmlogin.h"
#include "shell/appicon.h"
#include "shell/appstyle.h"
#include "shell/delay.h"
#include "shell/exitsignals.h"
#include "shell/exitsteps.h"
#include "shell/language.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"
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
    settings.holdOpen = qEnvironmentVariable("VOLTARI_DEMO_HOLD") == u"1";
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
    QApplication::setWindowIcon(AppIcon());
    // Only the main window's close handler ends the client; the tray keeps it alive.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallAppLook();

    // One client per user session: a second start hands over to the first and leaves
    // before it reads the route journal below.
    SingleInstance instance(JsonRegistryStore::userHiveDirFromEnvironment());
    if (!instance.isFirst()) {
        const bool shown = instance.askRunningClientToShow();
        std::fprintf(stderr, "voltari: already running for this user%s\n",
                     shown ? "; its window was brought to the front" : "");
        return 0;
    }

    ExitSignals exitSignals;
    installPlatform(makeLinuxPlatform());
    // Routes left behind by a client that did not exit cleanly.
    if (platform().ip && platform().registry)
        RecoverRouteJournal(*platform().ip, *platform().registry);

    std::unique_ptr<DemoScript> demo;
    if (const auto settings = demoSettings())
        demo = std::make_unique<DemoScript>(*settings);

    auto frmmain = std::make_unique<Tfrmmain>();
    QObject::connect(&instance, &SingleInstance::showRequested, frmmain.get(),
                     &Tfrmmain::bringToFront);
    // Log-out, shut-down and kill leave through the exit sequence, as the tray's exit does;
    // one that came before the main window existed is handled in the first event loop.
    QObject::connect(&exitSignals, &ExitSignals::exitRequested, frmmain.get(),
                     &Tfrmmain::closeWithoutQuestion);
    if (demo)
        demo->start(frmmain.get());
    // The modal login runs inside the main window's creation.
    if (!frmmain->FormCreate())
        return demo ? demo->exitCode() : 0;

    // The application's own login window: never shown; its creation re-applies the saved
    // language to the main window.
    Tfrmlogin frmlogin;
    // Its creation processes events: an exit signal may have run the exit sequence.
    if (IsTerminating())
        return demo ? demo->exitCode() : 0;

    frmmain->show();
    const int code = QApplication::exec();
    return demo ? demo->exitCode() : code;
}
