/*
 * Checks the dial-up manager's "ProhibitIpSec" value through the registry seam and writes 1 when
 * needed. It reports whether the value already read 1, has just been written, or could not be
 * reached.
 */
#include "dial/l2tpcheck.h"

#include "platform/registrystore.h"

namespace voltari {

QString RasManParametersKey()
{
    return QStringLiteral("SYSTEM\\CurrentControlSet\\Services\\RasMan\\Parameters");
}

// A RegistryError from the existence checks, the key creation or the write becomes KeyUnavailable.
// Only a failed read of an existing value goes on to the write. When installed is false, a missing
// key is not created.
L2tpCheck CheckProhibitIpSec(RegistryStore &registry, bool installed)
{
    const RegistryHive hive = RegistryHive::LocalMachine;
    const QString key = RasManParametersKey();
    const QString name = QStringLiteral("ProhibitIpSec");
    try {
        if (!registry.keyExists(hive, key)) {
            if (!installed)
                return L2tpCheck::KeyUnavailable;
            registry.createKey(hive, key);
        }
        if (registry.valueExists(hive, key, name)) {
            try {
                // Any other number, such as 0 or 2, also goes on to the write and returns
                // Prepared.
                if (registry.readDWord(hive, key, name) == 1)
                    return L2tpCheck::Ready;
            } catch (const RegistryError &) {
                // a value of another type is rewritten like any other number
            }
        }
        registry.writeDWord(hive, key, name, 1);
        return L2tpCheck::Prepared;
    } catch (const RegistryError &) {
        return L2tpCheck::KeyUnavailable;
    }
}

} // namespace voltari
