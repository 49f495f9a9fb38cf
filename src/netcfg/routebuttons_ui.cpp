// The main window's hidden diagnostic buttons: route list in and out, and the adapter list.
#include "netcfg/dumpreaders.h"
#include "netcfg/iptextdumps.h"
#include "netcfg/routebuttons.h"
#include "platform/iphelper.h"
#include "shell/messagebox.h"
#include "shell/pas_mainfrm.h"

namespace voltari {

void Tfrmmain::sButton1Click()
{
    if (RoutePlan *plan = routePlan())
        LoadRouteTableByHand(*plan);
}

void Tfrmmain::sButton2Click()
{
    if (RoutePlan *plan = routePlan())
        RemoveRouteTableByHand(*plan);
}

void Tfrmmain::sButton3Click()
{
    if (!m_ip)
        return;
    for (const QString &message : AdapterButtonMessages(AdapterListText(*m_ip)))
        ShowMessageBox(this, QMessageBox::NoIcon, AppTitle(), message);
}

} // namespace voltari
