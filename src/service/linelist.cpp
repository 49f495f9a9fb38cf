/*
 * Splits line record strings, and loads or refreshes the session's line catalogue.
 * LoadLineCatalogue parses a reply into a const IniDocument and stores it in the session.
 * RefreshLineCatalogue fetches the refresh page through LineListUrl and passes any non-empty reply
 * to LoadLineCatalogue.
 */
#include "service/linelist.h"

#include "service/endpoints.h"
#include "shell/language.h"
#include "shell/pas_comm.h"
#include "textweb/MYString.h"
#include "textweb/codecs.h"
#include "textweb/inidocument.h"

namespace voltari {

QString LineRecord::serverAddress() const
{
    return LayeredDecodeB(scrambledAddress);
}

bool LineRecord::supportsL2tp() const
{
    bool ok = false;
    // Trimming makes " 1 " count, and "01" also reads as 1; "1a" fails toInt and gives false.
    return l2tpFlag.trimmed().toInt(&ok, 10) == 1 && ok;
}

LineRecord SplitLineRecord(const QString &record)
{
    const auto f = NewStrings();
    f->SetText(record);
    const auto fields = f->Split5(QStringLiteral(","));
    // Only the first four of the five split pieces are kept; a fifth piece is dropped.
    return {fields[0], fields[1], fields[2], fields[3]};
}

std::shared_ptr<const IniDocument> LoadLineCatalogue(const QString &reply)
{
    auto doc = std::make_shared<const IniDocument>(IniDocument::parse(reply));
    // Holders of the old shared document keep it alive while the session points at the new one.
    Session().LineCatalogue = doc;
    return doc;
}

bool RefreshLineCatalogue()
{
    const SessionState &s = Session();
    const QString url =
        LineListUrl(s.ServiceHost, s.ViewKey, s.UserName, s.LanguageCode.load(), true);
    const QString reply = FetchUrlText(url);
    // An empty reply leaves Session().LineCatalogue untouched.
    if (reply.isEmpty())
        return false;
    LoadLineCatalogue(reply);
    return true;
}

QString RefreshFailedMessage()
{
    return Tr(u"Unable to update the server list, please try again later",
              u"无法更新服务器列表，请稍后再试");
}

} // namespace voltari
