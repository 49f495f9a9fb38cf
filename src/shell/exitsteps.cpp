/*
 * Exit helpers that need no window: the program folder with a trailing slash, the two saved line
 * indexes in the registry, and removal of the route scripts.
 */
#include "shell/exitsteps.h"

#include "platform/registrystore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace voltari {

QString ProgramFolder()
{
    QString dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty())
        dir = QDir::currentPath();
    // "/x/app" becomes "/x/app/", so file names can be appended directly.
    return dir.endsWith(u'/') ? dir : dir + u'/';
}

bool SaveLinePositions(RegistryStore &registry, int areaIndex, int lineIndex)
{
    const QString key = QStringLiteral("SOFTWARE\\vpnclient");
    // A RegistryError from any step returns false; a value already written by then stays written.
    try {
        if (!registry.keyExists(RegistryHive::LocalMachine, key))
            registry.createKey(RegistryHive::LocalMachine, key);
        registry.writeString(RegistryHive::LocalMachine, key, QStringLiteral("AREACombobox2"),
                             QString::number(areaIndex));
        registry.writeString(RegistryHive::LocalMachine, key, QStringLiteral("IPCombobox2"),
                             QString::number(lineIndex));
        return true;
    } catch (const RegistryError &) {
        return false;
    }
}

void DeleteRouteScripts(const QString &appDir)
{
    QFile::remove(appDir + QStringLiteral("delroute.bat"));
    QFile::remove(appDir + QStringLiteral("route.bat"));
}

} // namespace voltari
