/*
 * Converts the dialling values to and from the helper protocol's JSON objects. Writers emit every
 * field. Readers rebuild a value only when each field it needs is present with the right type, and
 * give nothing otherwise, so the caller never sees a half-read value. The entry's string and
 * boolean members go through shared key-to-member tables, so both directions use the same keys. An
 * absent optional value travels as JSON null.
 */
#include "platform/helper/dialcodec.h"

#include "platform/helper/helperframe.h"

#include <QJsonValue>

#include <array>
#include <utility>

namespace voltari::helper {
namespace {

// These are the protocol's only two spellings on the wire; the reader refuses any other.
const QString kPptp = QStringLiteral("pptp");
const QString kL2tp = QStringLiteral("l2tp");

// The entry's booleans, in one table so writing and reading cannot drift apart.
using BoolField = std::pair<const char *, bool DialEntry::*>;
// Pointers to members let one loop write and one loop read all ten booleans, so a boolean needs
// only its row here.
constexpr std::array<BoolField, 10> kBoolFields = {{
    {"requireDataEncryption", &DialEntry::requireDataEncryption},
    {"strongEncryption", &DialEntry::strongEncryption},
    {"requireEncryptedPassword", &DialEntry::requireEncryptedPassword},
    {"allowPap", &DialEntry::allowPap},
    {"allowChap", &DialEntry::allowChap},
    {"allowMsChap", &DialEntry::allowMsChap},
    {"allowMsChap2", &DialEntry::allowMsChap2},
    {"headerCompression", &DialEntry::headerCompression},
    {"softwareCompression", &DialEntry::softwareCompression},
    {"remoteDefaultGateway", &DialEntry::remoteDefaultGateway},
}};

using StringField = std::pair<const char *, QString DialEntry::*>;
constexpr std::array<StringField, 4> kStringFields = {{
    {"name", &DialEntry::name},
    {"phoneNumber", &DialEntry::phoneNumber},
    {"deviceName", &DialEntry::deviceName},
    {"userName", &DialEntry::userName},
}};

} // namespace

// Writes the strings, then the protocol, then the booleans. The password is written only when
// asked for, and an object without it still reads back through DialEntryFromJson.
QJsonObject DialEntryToJson(const DialEntry &entry, WithPassword password)
{
    QJsonObject object;
    for (const auto &[key, member] : kStringFields)
        object.insert(QLatin1String(key), entry.*member);
    // Any protocol other than L2tp is written as pptp.
    object.insert(QStringLiteral("protocol"), entry.protocol == DialProtocol::L2tp ? kL2tp : kPptp);
    for (const auto &[key, member] : kBoolFields)
        object.insert(QLatin1String(key), entry.*member);
    if (password == WithPassword::Yes)
        object.insert(QStringLiteral("password"), entry.password);
    return object;
}

std::optional<DialEntry> DialEntryFromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    DialEntry entry;
    // One missing or non-string field refuses the whole entry, so a default of DialEntry never
    // stands in for a value that should have been sent.
    for (const auto &[key, member] : kStringFields) {
        const auto text = ReadString(object.value(QLatin1String(key)));
        if (!text)
            return std::nullopt;
        entry.*member = *text;
    }
    const auto protocol = ReadString(object.value(QStringLiteral("protocol")));
    // A missing or non-string protocol reads as nothing. That equals neither spelling, so it falls
    // through to the refusal.
    if (protocol == kPptp)
        entry.protocol = DialProtocol::Pptp;
    else if (protocol == kL2tp)
        entry.protocol = DialProtocol::L2tp;
    else
        return std::nullopt;
    for (const auto &[key, member] : kBoolFields) {
        const auto flag = ReadBool(object.value(QLatin1String(key)));
        if (!flag)
            return std::nullopt;
        entry.*member = *flag;
    }
    // An absent password leaves the entry's password empty; a password that is present but not a
    // string refuses the entry.
    const QJsonValue password = object.value(QStringLiteral("password"));
    if (!password.isUndefined()) {
        const auto text = ReadString(password);
        if (!text)
            return std::nullopt;
        entry.password = *text;
    }
    return entry;
}

QJsonObject LinkStatusToJson(const LinkStatus &status)
{
    return {{QStringLiteral("state"), int(status.state)}, {QStringLiteral("error"), status.error}};
}

// Both numbers are checked against their targets' ranges before narrowing. A state above 65535 or
// an error above 2147483647 is refused rather than wrapped.
std::optional<LinkStatus> LinkStatusFromJson(const QJsonObject &object)
{
    const auto state = ReadU32(object.value(QStringLiteral("state")));
    const auto error = ReadU32(object.value(QStringLiteral("error")));
    if (!state || *state > 0xffff || !error || *error > 0x7fffffff)
        return std::nullopt;
    return LinkStatus{quint16(*state), int(*error)};
}

QJsonValue LinkAddressesToJson(const std::optional<LinkAddresses> &addresses)
{
    if (!addresses)
        return QJsonValue::Null;
    return QJsonObject{{QStringLiteral("client"), addresses->clientAddress},
                       {QStringLiteral("server"), addresses->serverAddress}};
}

// A null or non-object value gives an empty object, whose fields then read as missing. The null
// written for no addresses therefore reads back as nothing; counters and the active connection
// below behave the same way.
std::optional<LinkAddresses> LinkAddressesFromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const auto client = ReadString(object.value(QStringLiteral("client")));
    const auto server = ReadString(object.value(QStringLiteral("server")));
    if (!client || !server)
        return std::nullopt;
    return LinkAddresses{*client, *server};
}

QJsonValue LinkCountersToJson(const std::optional<LinkCounters> &counters)
{
    if (!counters)
        return QJsonValue::Null;
    return QJsonObject{{QStringLiteral("sent"), U64Value(counters->bytesSent)},
                       {QStringLiteral("received"), U64Value(counters->bytesReceived)}};
}

std::optional<LinkCounters> LinkCountersFromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const auto sent = ReadU64(object.value(QStringLiteral("sent")));
    const auto received = ReadU64(object.value(QStringLiteral("received")));
    if (!sent || !received)
        return std::nullopt;
    return LinkCounters{*sent, *received};
}

QJsonValue ActiveConnectionToJson(const std::optional<ActiveConnection> &active)
{
    if (!active)
        return QJsonValue::Null;
    return QJsonObject{{QStringLiteral("entryName"), active->entryName},
                       {QStringLiteral("handle"), U64Value(active->handle)}};
}

std::optional<ActiveConnection> ActiveConnectionFromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const auto name = ReadString(object.value(QStringLiteral("entryName")));
    const auto handle = ReadU64(object.value(QStringLiteral("handle")));
    if (!name || !handle)
        return std::nullopt;
    // The handle travels as a 64-bit number and is narrowed back to quintptr here.
    return ActiveConnection{*name, quintptr(*handle)};
}

// These fields carry no "event" key, while DialProgressFromJson refuses any object whose event is
// not kDialProgressEvent.
QJsonObject DialProgressFields(quint64 handle, quint16 state, const QString &text)
{
    return {{QStringLiteral("handle"), U64Value(handle)},
            {QStringLiteral("state"), int(state)},
            {QStringLiteral("text"), text}};
}

std::optional<DialProgress> DialProgressFromJson(const QJsonObject &event)
{
    // A missing or non-string event reads as an empty string, which is refused as well.
    if (event.value(QStringLiteral("event")).toString() != QLatin1String(kDialProgressEvent))
        return std::nullopt;
    const auto handle = ReadU64(event.value(QStringLiteral("handle")));
    const auto state = ReadU32(event.value(QStringLiteral("state")));
    const auto text = ReadString(event.value(QStringLiteral("text")));
    // The state must fit in 16 bits, as in LinkStatusFromJson.
    if (!handle || !state || *state > 0xffff || !text)
        return std::nullopt;
    return DialProgress{*handle, quint16(*state), *text};
}

} // namespace voltari::helper
