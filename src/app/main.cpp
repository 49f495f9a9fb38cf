// Process start: picks the platform implementations, then creates the windows in order.
#include "platform/platform.h"
#include "shell/exitsteps.h"
#include "shell/language.h"
#include "shell/pas_comm.h"

#include <QApplication>

int main(int argc, char **argv)
{
    using namespace voltari;

    QApplication app(argc, argv);
    Session().AppDir = ProgramFolder();
    QApplication::setApplicationName(QStringLiteral("voltari"));
    QApplication::setApplicationDisplayName(DisplayText(LanguageUnset, u"", u"Voltari网络加速器 v2.5"));
    installPlatform(makeLinuxPlatform());

    // The windows arrive with the login and main window; until then start-up ends here.
    return 0;
}
