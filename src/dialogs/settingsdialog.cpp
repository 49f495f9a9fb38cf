/*
 * Builds the settings window on the stack; the start-up path never shows it.
 */
#include "dialogs/settingsdialog.h"

#include "dialogs/Unit7.h"

namespace voltari {

void ShowSettingsDialog(Tfrmmain *main)
{
    TForm7 window(main);
    window.exec();
}

void LoadSettingsAtStart(Tfrmmain *main)
{
    TForm7 hidden(main);
}

} // namespace voltari
