/*
 * Converts routes and per-route outcomes to and from JSON arrays of rows for the helper protocol.
 * Writers flatten each struct into a fixed-order row of numbers through U32Row. Readers go through
 * readRows(), which gives nothing for the whole value when it is not an array or any single row
 * fails. A partly read batch is therefore never returned.
 */
#include "platform/helper/routewire.h"

#include "platform/helper/helperframe.h"

#include <array>

namespace voltari::helper {
namespace {

template <typename Row, typename Read>
std::optional<std::vector<Row>> readRows(const QJsonValue &value, Read read)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    std::vector<Row> rows;
    rows.reserve(std::size_t(array.size()));
    for (const QJsonValue &item : array) {
        std::optional<Row> row = read(item);
        // One bad row rejects the whole array rather than being skipped, so indices stay aligned
        // with the request.
        if (!row)
            return std::nullopt;
        rows.push_back(*row);
    }
    return rows;
}

} // namespace

QJsonArray RouteSpecRows(std::span<const RouteSpec> routes)
{
    QJsonArray rows;
    for (const RouteSpec &r : routes) {
        // This field order is the wire order and must match the indices ReadRouteSpecRows() reads
        // back.
        const std::array<quint32, 5> fields{r.destination, r.mask, r.nextHop, r.interfaceIndex,
                                            r.metric};
        rows.append(U32Row(fields));
    }
    return rows;
}

QJsonArray IpRouteRows(std::span<const IpRoute> routes)
{
    QJsonArray rows;
    for (const IpRoute &r : routes) {
        // The enums go out as their MIB-II numbers in positions 4 and 5, where ReadIpRouteRows()
        // casts them back.
        const std::array<quint32, 8> fields{r.destination,    r.mask,          r.nextHop,
                                            r.interfaceIndex, quint32(r.type), quint32(r.protocol),
                                            r.nextHopAs,      r.metric};
        rows.append(U32Row(fields));
    }
    return rows;
}

QJsonArray RouteChangeRows(std::span<const RouteChange> results)
{
    QJsonArray rows;
    for (const RouteChange &r : results)
        rows.append(QJsonArray{r.error, r.message});
    return rows;
}

std::optional<std::vector<RouteSpec>> ReadRouteSpecRows(const QJsonValue &value)
{
    return readRows<RouteSpec>(value, [](const QJsonValue &item) -> std::optional<RouteSpec> {
        const auto f = ReadU32Row(item, 5);
        if (!f)
            return std::nullopt;
        return RouteSpec{(*f)[0], (*f)[1], (*f)[2], (*f)[3], (*f)[4]};
    });
}

std::optional<std::vector<IpRoute>> ReadIpRouteRows(const QJsonValue &value)
{
    return readRows<IpRoute>(value, [](const QJsonValue &item) -> std::optional<IpRoute> {
        const auto f = ReadU32Row(item, 8);
        // Only the type at index 4 is range-checked, to 1 through 4; the protocol at index 5 is
        // cast as it comes.
        if (!f || (*f)[4] < quint32(RouteType::Other) || (*f)[4] > quint32(RouteType::Indirect))
            return std::nullopt;
        return IpRoute{
            (*f)[0], (*f)[1], (*f)[2], (*f)[3], RouteType((*f)[4]), RouteProtocol((*f)[5]),
            (*f)[6], (*f)[7]};
    });
}

std::optional<std::vector<RouteChange>> ReadRouteChangeRows(const QJsonValue &value)
{
    return readRows<RouteChange>(value, [](const QJsonValue &item) -> std::optional<RouteChange> {
        const QJsonArray pair = item.toArray();
        // Each outcome must be exactly a two-element array of error and message.
        if (!item.isArray() || pair.size() != 2)
            return std::nullopt;
        const std::optional<qint64> error = ReadI64(pair[0]);
        const std::optional<QString> message = ReadString(pair[1]);
        // An error outside 0 to 4095 or a non-string message rejects the whole answer.
        // HelperIpHelper's change() then reports every route of that request as unsure.
        if (!error || *error < 0 || *error > 4095 || !message)
            return std::nullopt;
        return RouteChange{int(*error), *message};
    });
}

} // namespace voltari::helper
