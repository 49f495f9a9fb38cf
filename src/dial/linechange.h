#pragma once

// The decisions and texts of the line changes and of the line-change hotkey.

#include "platform/globalhotkey.h"

#include <QString>

namespace voltari {

// A stored on/off setting: "2" is on, anything else off.
bool SettingOn(const QString &flag);

// What a press of the line-change key does.
enum class ManualChange {
    Refused,   // the guard is running: the warning box and nothing else
    GuardOnly, // the hotkey setting is off: only the guard starts
    Change,    // clear when asked, disconnect, dial the next line, then start the guard
};
ManualChange ManualChangeAction(bool guardRunning, const QString &hotkeySetting);

// The row a line change dials: the one after currentRow (-1: no current line), wrapping to
// the first; -1 when the tree has no rows.
int NextLineRow(int currentRow, int rowCount);

// The guard's handler waits this long before the guard stops, so a change is refused for
// one interval plus this wait.
inline constexpr int kChangeGuardWaitMs = 12000;

QString TooFrequentMessage(int languageCode);
QString CleaningStatus(int languageCode);
// The status line when the hotkey could not be registered; empty for a registered one.
QString HotkeyFailureStatus(HotkeyResult result, const QString &keyName, int languageCode);

} // namespace voltari
