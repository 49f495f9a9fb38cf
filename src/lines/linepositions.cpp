/*
 * Keeps the key for the last chosen area and line under the local-machine hive and reads either
 * position back as an integer. OpenLinePositions only makes sure the key exists. ReadLinePosition
 * turns every registry failure and a stored -1 into 0, and raises only for text that is not a
 * number.
 */
#include "lines/linepositions.h"

#include "lines/linerows.h"
#include "platform/registrystore.h"

namespace voltari {

namespace {
const QString kKey = QStringLiteral("SOFTWARE\\vpnclient");
} // namespace

void OpenLinePositions(RegistryStore &registry)
{
    try {
        if (!registry.keyExists(RegistryHive::LocalMachine, kKey))
            registry.createKey(RegistryHive::LocalMachine, kKey);
    } catch (const RegistryError &) {
        // nothing stored yet is the same as an unwritable machine hive
    }
}

int ReadLinePosition(RegistryStore &registry, StoredPosition which)
{
    const QString name = which == StoredPosition::Area ? QStringLiteral("AREACombobox2")
                                                       : QStringLiteral("IPCombobox2");
    QString text;
    try {
        if (!registry.valueExists(RegistryHive::LocalMachine, kKey, name))
            return 0;
        text = registry.readString(RegistryHive::LocalMachine, kKey, name);
    } catch (const RegistryError &) {
        return 0;
    }
    if (text == u"-1")
        return 0;
    int value = 0;
    // ReadDecimalInt allows surrounding blanks and a sign, so " 3 " gives 3 and "3a" raises.
    if (!ReadDecimalInt(text, &value))
        throw PositionError(NotAnIntegerMessage(text).toStdString());
    return value;
}

} // namespace voltari
