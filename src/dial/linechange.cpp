/*
 * Holds the decisions behind the line changes: whether a key press changes the line, is refused or
 * only starts the guard, and which row comes next. It also builds the status texts; each passes an
 * English and a Chinese string to DisplayText.
 */
#include "dial/linechange.h"

#include "shell/language.h"

namespace voltari {

bool SettingOn(const QString &flag)
{
    // Only exactly "2" counts as on; "1", "" and " 2" are all off.
    return flag == u"2";
}

ManualChange ManualChangeAction(bool guardRunning, const QString &hotkeySetting)
{
    // The guard is tested first, so a running guard refuses the press even when the hotkey setting
    // is off.
    if (guardRunning)
        return ManualChange::Refused;
    return SettingOn(hotkeySetting) ? ManualChange::Change : ManualChange::GuardOnly;
}

// Examples: (0, 3) gives 1; (2, 3) wraps to 0; (-1, 3) gives 0; an out-of-range (5, 3) gives 0;
// (0, 0) gives -1.
int NextLineRow(int currentRow, int rowCount)
{
    if (rowCount <= 0)
        return -1;
    if (currentRow < 0 || currentRow + 1 >= rowCount)
        return 0;
    return currentRow + 1;
}

QString TooFrequentMessage(int languageCode)
{
    return DisplayText(languageCode,
                       u"You replace the IP too much, do not tired, please wait a moment",
                       u"你更换IP太频繁了，别累坏了，请稍等一下即可");
}

QString CleaningStatus(int languageCode)
{
    return DisplayText(languageCode, u"cleaning IE cache and cookies", u"正在清理缓存和cookies");
}

// Registered gives an empty text. Unavailable, and any value the switch does not match, fall
// through to the last text. Every failure text ends with keyName appended.
QString HotkeyFailureStatus(HotkeyResult result, const QString &keyName, int languageCode)
{
    switch (result) {
    case HotkeyResult::Registered:
        return {};
    case HotkeyResult::KeyTaken:
        return DisplayText(languageCode, u"The hotkey is used by another program: ",
                           u"热键已被其他程序占用：") +
               keyName;
    case HotkeyResult::UnknownKey:
        return DisplayText(languageCode, u"The hotkey is not on this keyboard: ",
                           u"此键盘没有这个热键：") +
               keyName;
    case HotkeyResult::Unavailable:
        break;
    }
    return DisplayText(languageCode, u"This desktop does not allow a global hotkey: ",
                       u"当前桌面不支持全局热键：") +
           keyName;
}

} // namespace voltari
