#pragma once

#include "platform/registrystore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace voltari {

struct RegistryValue {
    QString name; // stored case
    RegistryValueType type = RegistryValueType::String;
    QString text;
    std::uint32_t number = 0;
};

// One key of a hive held in memory. Lookups compare names case-insensitively;
// the name keeps the case it was created with.
struct RegistryKeyNode {
    QString name;
    std::vector<RegistryValue> values;
    std::vector<RegistryKeyNode> children;

    RegistryKeyNode *child(const QString &childName);
    const RegistryKeyNode *child(const QString &childName) const;
    RegistryValue *value(const QString &valueName);
    const RegistryValue *value(const QString &valueName) const;
};

// Deepest key path a hive accepts; keeps every saved file within the JSON reader's nesting limit.
inline constexpr int kMaxRegistryKeyDepth = 400;

// The parts of a key path; empty parts (leading, trailing, doubled "\") are dropped.
QStringList splitKeyPath(const QString &path);
bool sameRegistryName(const QString &a, const QString &b);

RegistryKeyNode *findKey(RegistryKeyNode &root, const QStringList &parts);
const RegistryKeyNode *findKey(const RegistryKeyNode &root, const QStringList &parts);

QByteArray encodeHive(const RegistryKeyNode &root);
// Nothing when the bytes are not a hive file of a known format.
std::optional<RegistryKeyNode> decodeHive(const QByteArray &bytes);

} // namespace voltari
