#pragma once

namespace voltari {

class Tfrmmain;

// The menus' "高级设置": a fresh settings window, run modally and freed when it closes.
void ShowSettingsDialog(Tfrmmain *main);

// The start-up instance, never shown: its creation loads the stored settings into the
// session and registers the hotkey.
void LoadSettingsAtStart(Tfrmmain *main);

} // namespace voltari
