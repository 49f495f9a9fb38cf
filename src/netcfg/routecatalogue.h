#pragma once

// The route catalogue: one INI section per routing mode, one "destination|mask" value per
// route.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace voltari {

class IniDocument;

// Parses the reply and replaces the session's RouteCatalogue as a whole.
std::shared_ptr<const IniDocument> LoadRouteCatalogue(const QString &reply);

// The login's route-list step: only when the back end offers modes (RouteListOffered "2"),
// fetch the page of the session's language; a non-empty reply replaces the catalogue.
// Returns its section names, the new items of the mode box, in file order; nothing when no
// catalogue was loaded, and the mode box then keeps its designed item.
std::optional<QStringList> LoadOfferedRouteModes();

} // namespace voltari
