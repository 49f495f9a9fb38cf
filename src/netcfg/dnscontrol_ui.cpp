// The main window's DNS operations: the session's route list, adapters and link for the
// DNS control functions.
#include "dial/rascomponents.h"
#include "netcfg/dnscontrol.h"
#include "netcfg/iptextdumps.h"
#include "platform/platform.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"

namespace voltari {
namespace {

// The adapter list is dumped only when the first route holds a route, since the DNS functions
// return at once otherwise. The client address is filled only for withLink and only when
// GetProtocolEx on the session's connection handle returns 0.
DnsContext contextFor(const RoutePlan *plan, IpHelper *ip, bool withLink)
{
    DnsContext context;
    context.registry = platform().registry.get();
    context.system = platform().dns.get();
    if (plan)
        context.first = plan->first();
    if (ip && context.first.holdsRoute())
        context.adapterList = AdapterListText(*ip);
    SessionState &s = Session();
    if (withLink && s.RasCon && s.RasCon->GetProtocolEx(s.ConnHandle) == 0)
        context.clientAddress = s.RasCon->ClientIP;
    return context;
}

} // namespace

// The physical-adapter operations pass false, so clientAddress stays empty. Only setvpndns asks
// for the link.
void Tfrmmain::getlocaldns()
{
    voltari::getlocaldns(contextFor(m_routePlan.get(), m_ip.get(), false));
}

void Tfrmmain::setlocaldns(const QString &dnsipgroup)
{
    voltari::setlocaldns(contextFor(m_routePlan.get(), m_ip.get(), false), dnsipgroup);
}

void Tfrmmain::setvpndns(const QString &dnsipgroup)
{
    voltari::setvpndns(contextFor(m_routePlan.get(), m_ip.get(), true), dnsipgroup);
}

} // namespace voltari
