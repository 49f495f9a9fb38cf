#pragma once

// The parts of start-up and exit that need no window.

#include <QString>

namespace voltari {

class RegistryStore;

// Folder of the program file with a trailing "/".
QString ProgramFolder();

// HKEY_LOCAL_MACHINE "\SOFTWARE\vpnclient": "AREACombobox2" and "IPCombobox2" as decimal
// text. Errors are swallowed; returns whether both were written.
bool SaveLinePositions(RegistryStore &registry, int areaIndex, int lineIndex);

// Deletes appDir + "delroute.bat" and appDir + "route.bat"; missing files are fine.
void DeleteRouteScripts(const QString &appDir);

} // namespace voltari
