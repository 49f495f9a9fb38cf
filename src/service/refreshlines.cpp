// The menu command that fetches the line list again.
#include "service/linelist.h"
#include "shell/messagebox.h"
#include "shell/pas_mainfrm.h"

#include <QCoreApplication>

#include <stdexcept>

namespace voltari {

void Tfrmmain::N14Click()
{
    const bool loaded = RefreshLineCatalogue();
    QCoreApplication::processEvents();
    if (!loaded) {
        ShowMessageBox(this, QMessageBox::Information, AppTitle(), RefreshFailedMessage());
        return;
    }
    try {
        FillLineCombos();
    } catch (const std::runtime_error &e) {
        // A stored position that is not a number ends the refresh; the tree keeps its rows.
        ShowMessageBox(this, QMessageBox::Critical, AppTitle(), QString::fromUtf8(e.what()));
        return;
    }
    AreaTxt2Change();
}

} // namespace voltari
