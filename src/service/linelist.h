#pragma once

// The line catalogue: its record strings, loading a reply, and refreshing it.

#include <QString>

#include <memory>

namespace voltari {

class IniDocument;

// One line record string split by position (empty pieces dropped, an empty last piece kept).
struct LineRecord {
    QString scrambledAddress;  // decoded with LayeredDecodeB
    QString onlineRate;        // shown as is
    QString l2tpFlag;          // "1" = the line supports L2TP
    QString markNumber;        // the line kind used by the dial

    QString serverAddress() const;
    bool supportsL2tp() const;
};

LineRecord SplitLineRecord(const QString &record);

// Parses the reply and replaces the session's catalogue as a whole; an empty reply gives an
// empty catalogue.
std::shared_ptr<const IniDocument> LoadLineCatalogue(const QString &reply);

// The core of the refresh command: fetch the refresh page for the session's user and language.
// An empty reply keeps the old catalogue and returns false (the caller tells the user).
bool RefreshLineCatalogue();

// The message shown when the refresh got nothing.
QString RefreshFailedMessage();

} // namespace voltari
