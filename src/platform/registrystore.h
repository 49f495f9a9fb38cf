#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <stdexcept>

namespace voltari {

enum class RegistryHive { CurrentUser, LocalMachine };

enum class RegistryValueType { String, DWord };

// Raised for what the Windows registry would refuse: a value of the wrong type,
// a key that does not exist where one is required, a hive that cannot be written.
class RegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE. Key paths use "\" between parts; leading,
// trailing and doubled separators are ignored and names compare case-insensitively.
// The empty value name is the key's default value.
class RegistryStore {
public:
    virtual ~RegistryStore() = default;

    virtual bool keyExists(RegistryHive hive, const QString &key) = 0;
    // Creates the key and every missing parent.
    virtual void createKey(RegistryHive hive, const QString &key) = 0;
    // Deletes the key with its values and sub-keys; false when it did not exist.
    // The root key (empty path) cannot be deleted: RegistryError.
    virtual bool deleteKey(RegistryHive hive, const QString &key) = 0;
    // Names of the direct sub-keys, in their stored case; RegistryError when the key is missing.
    virtual QStringList subKeys(RegistryHive hive, const QString &key) = 0;

    virtual bool valueExists(RegistryHive hive, const QString &key, const QString &name) = 0;
    // Throws RegistryError when the value is missing or of the other type.
    virtual QString readString(RegistryHive hive, const QString &key, const QString &name) = 0;
    virtual std::uint32_t readDWord(RegistryHive hive, const QString &key, const QString &name) = 0;
    // Throws RegistryError when the key does not exist or the hive cannot be written.
    virtual void writeString(RegistryHive hive, const QString &key, const QString &name,
                             const QString &value) = 0;
    virtual void writeDWord(RegistryHive hive, const QString &key, const QString &name,
                            std::uint32_t value) = 0;
    // False when the value did not exist.
    virtual bool deleteValue(RegistryHive hive, const QString &key, const QString &name) = 0;

    // Stored hives that could not be read or understood and were kept under another name
    // (the names they were kept under) since the last call; each is reported once, so the
    // user can be told. The store then starts that hive empty instead of overwriting it.
    virtual QStringList takeSetAsideHives() { return {}; }
};

} // namespace voltari
