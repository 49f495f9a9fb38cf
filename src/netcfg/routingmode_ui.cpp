// The main window's mode box: the pending route list follows the chosen mode.
#include "netcfg/routeplan.h"
#include "shell/pas_mainfrm.h"

#include <QComboBox>

namespace voltari {

void Tfrmmain::routetypeChange()
{
    if (RoutePlan *plan = routePlan())
        plan->ApplyModeChoice(routetype->currentIndex(), routetype->currentText());
}

} // namespace voltari
