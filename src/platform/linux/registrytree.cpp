/*
 * Keeps a registry-like tree of keys and values in memory, and saves and loads it as a JSON hive.
 * Name lookups, for children and for values, are case-insensitive linear searches, and findKey
 * walks path parts from the root. encodeHive writes the layout shown below. decodeHive returns no
 * tree at all, never part of one, on any malformed value, bad key name or name repeated
 * case-insensitively.
 */
#include "platform/linux/registrytree.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <cmath>

// Hive file layout (format 1):
//   {"format": 1,
//    "root": {"values": {"<name>": {"type": "sz", "data": "<text>"} |
//                                  {"type": "dword", "data": <0..4294967295>}},
//             "keys": {"<name>": { same shape as "root" }}}}
// "values" and "keys" may be left out when empty; other members are ignored.

namespace voltari {
namespace {

constexpr int kFormat = 1;

const QLatin1String kValues("values");
const QLatin1String kKeys("keys");
const QLatin1String kType("type");
const QLatin1String kData("data");
const QLatin1String kTypeString("sz");
const QLatin1String kTypeDWord("dword");

// Serves children and values, const or not, and returns the first case-insensitive match or null.
template <typename Items> auto *findByName(Items &items, const QString &name)
{
    const auto it = std::find_if(items.begin(), items.end(), [&](const auto &item) {
        return sameRegistryName(item.name, name);
    });
    return it == items.end() ? nullptr : &*it;
}

// An empty parts list yields the root itself; the first missing part gives null.
template <typename Node> Node *walk(Node &root, const QStringList &parts)
{
    Node *key = &root;
    for (const QString &part : parts) {
        key = key->child(part);
        if (!key)
            return nullptr;
    }
    return key;
}

QJsonObject encodeKey(const RegistryKeyNode &key)
{
    QJsonObject values;
    for (const RegistryValue &v : key.values) {
        QJsonObject entry;
        if (v.type == RegistryValueType::String) {
            entry.insert(kType, kTypeString);
            entry.insert(kData, v.text);
        } else {
            entry.insert(kType, kTypeDWord);
            // A double holds every 32-bit value exactly, so the number survives the JSON round
            // trip.
            entry.insert(kData, static_cast<double>(v.number));
        }
        // QJsonObject orders members by key, so the saved order is sorted, not the vector's order.
        values.insert(v.name, entry);
    }
    QJsonObject keys;
    for (const RegistryKeyNode &child : key.children)
        keys.insert(child.name, encodeKey(child));
    QJsonObject out;
    // Empty maps are left out, as the layout allows, so a key with nothing in it encodes as {}.
    if (!values.isEmpty())
        out.insert(kValues, values);
    if (!keys.isEmpty())
        out.insert(kKeys, keys);
    return out;
}

std::optional<RegistryValue> decodeValue(const QString &name, const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject entry = json.toObject();
    const QString type = entry.value(kType).toString();
    const QJsonValue data = entry.value(kData);
    RegistryValue value;
    value.name = name;
    if (type == kTypeString && data.isString()) {
        value.type = RegistryValueType::String;
        value.text = data.toString();
        return value;
    }
    if (type == kTypeDWord && data.isDouble()) {
        const double number = data.toDouble();
        // Negative, too large or fractional numbers, e.g. 4294967296 or 1.5, are refused, so the
        // cast below only sees values a uint32 holds.
        if (number < 0 || number > 4294967295.0 || std::floor(number) != number)
            return std::nullopt;
        value.type = RegistryValueType::DWord;
        value.number = static_cast<std::uint32_t>(number);
        return value;
    }
    return std::nullopt;
}

bool decodeKey(const QJsonObject &json, RegistryKeyNode &key)
{
    const QJsonValue values = json.value(kValues);
    if (!values.isUndefined()) {
        if (!values.isObject())
            return false;
        const QJsonObject object = values.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            std::optional<RegistryValue> value = decodeValue(it.key(), it.value());
            // JSON keys differing only in case, e.g. "Path" and "path", are distinct there but the
            // same registry name, so the second is refused.
            if (!value || key.value(value->name))
                return false;
            key.values.push_back(std::move(*value));
        }
    }
    const QJsonValue keys = json.value(kKeys);
    if (!keys.isUndefined()) {
        if (!keys.isObject())
            return false;
        const QJsonObject object = keys.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QString name = it.key();
            // A child's name must be a single path part, so a name holding a backslash, which
            // splits into several parts, is refused.
            if (splitKeyPath(name) != QStringList{name} || key.child(name) ||
                !it.value().isObject())
                return false;
            RegistryKeyNode child;
            child.name = name;
            // Nested keys decode recursively, one level of recursion per level of nesting.
            if (!decodeKey(it.value().toObject(), child))
                return false;
            key.children.push_back(std::move(child));
        }
    }
    return true;
}

} // namespace

RegistryKeyNode *RegistryKeyNode::child(const QString &childName)
{
    return findByName(children, childName);
}

const RegistryKeyNode *RegistryKeyNode::child(const QString &childName) const
{
    return findByName(children, childName);
}

RegistryValue *RegistryKeyNode::value(const QString &valueName)
{
    return findByName(values, valueName);
}

const RegistryValue *RegistryKeyNode::value(const QString &valueName) const
{
    return findByName(values, valueName);
}

QStringList splitKeyPath(const QString &path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

bool sameRegistryName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

RegistryKeyNode *findKey(RegistryKeyNode &root, const QStringList &parts)
{
    return walk(root, parts);
}

const RegistryKeyNode *findKey(const RegistryKeyNode &root, const QStringList &parts)
{
    return walk(root, parts);
}

QByteArray encodeHive(const RegistryKeyNode &root)
{
    QJsonObject doc;
    doc.insert(QLatin1String("format"), kFormat);
    doc.insert(QLatin1String("root"), encodeKey(root));
    return QJsonDocument(doc).toJson(QJsonDocument::Indented);
}

std::optional<RegistryKeyNode> decodeHive(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject object = doc.object();
    const QJsonValue root = object.value(QLatin1String("root"));
    // toInt(-1) makes a missing or non-integer format count as a mismatch.
    if (object.value(QLatin1String("format")).toInt(-1) != kFormat || !root.isObject())
        return std::nullopt;
    RegistryKeyNode key;
    if (!decodeKey(root.toObject(), key))
        return std::nullopt;
    return key;
}

} // namespace voltari
