/*
 * Fetches and parses the INI route catalogue and stores it in the session, where RoutePlan reads a
 * mode's routes from it.
 */
#include "netcfg/routecatalogue.h"

#include "service/endpoints.h"
#include "shell/pas_comm.h"
#include "textweb/MYString.h"
#include "textweb/inidocument.h"

namespace voltari {

std::shared_ptr<const IniDocument> LoadRouteCatalogue(const QString &reply)
{
    auto doc = std::make_shared<const IniDocument>(IniDocument::parse(reply));
    Session().RouteCatalogue = doc;
    return doc;
}

std::optional<QStringList> LoadOfferedRouteModes()
{
    const SessionState &s = Session();
    // Any value other than exactly "2" skips the fetch.
    if (s.RouteListOffered != u"2")
        return std::nullopt;
    const QString reply =
        FetchUrlText(ServiceUrl(s.ServiceHost, Endpoint::RouteList, s.LanguageCode.load()));
    // An empty reply keeps the previous catalogue.
    if (reply.isEmpty())
        return std::nullopt;
    return LoadRouteCatalogue(reply)->sections();
}

} // namespace voltari
