/*
 * Reads values out of the "|"-separated text dumps: the default gateway from the route table, the
 * gateway's interface index from the ARP table, and one name per adapter line. Fields are numbered
 * from 1, and a missing field reads as empty.
 */
#include "netcfg/dumpreaders.h"

#include "textweb/MYString.h"

namespace voltari {
namespace {

QString field(const QString &line, int number)
{
    const QStringList pieces = SplitPieces(line, QStringLiteral("|"), 10);
    return number <= pieces.size() ? pieces[number - 1] : QString();
}

QString withoutSpaces(QString text)
{
    return text.remove(u' ');
}

} // namespace

QString LocalDefaultGateway(const QStringList &routeTableText)
{
    if (routeTableText.isEmpty())
        return {};
    return withoutSpaces(field(routeTableText.first(), 3));
}

// An empty gateway gives 0 at once. The first line whose field 3 matches ends the search even when
// its index does not parse. Base 16 reads "1a" as 26.
quint32 GatewayInterfaceIndex(const QStringList &arpTableText, const QString &gateway)
{
    if (gateway.isEmpty())
        return 0;
    for (const QString &line : arpTableText) {
        if (withoutSpaces(field(line, 3)) != gateway)
            continue;
        bool ok = false;
        const uint index = withoutSpaces(field(line, 1)).toUInt(&ok, 16);
        return ok ? index : 0;
    }
    return 0;
}

// Output is in line order. A line without pieces gives an empty message, so the count always
// equals the line count.
QStringList AdapterButtonMessages(const QStringList &adapterListText)
{
    QStringList messages;
    messages.reserve(adapterListText.size());
    for (const QString &line : adapterListText)
        messages.append(field(line, 1));
    return messages;
}

} // namespace voltari
