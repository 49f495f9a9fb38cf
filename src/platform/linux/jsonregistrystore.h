#pragma once

#include "platform/registrystore.h"

#include <QString>

#include <memory>
#include <mutex>

namespace voltari {

// Each hive is one JSON file ("user.json", "machine.json") in its folder, saved atomically.
// A file that cannot be read or understood is never written over: it is renamed to
// "<file>.unreadable-<UTC time>" or "<file>.damaged-<UTC time>", reported once (qWarning and
// takeSetAsideHives) and the hive starts empty. When it cannot be renamed, the hive reads
// as empty and refuses writes.
class JsonRegistryStore final : public RegistryStore {
public:
    JsonRegistryStore(QString userHiveDir, QString machineHiveDir);
    ~JsonRegistryStore() override;

    // Folders from VOLTARI_USER_HIVE_DIR / VOLTARI_MACHINE_HIVE_DIR when set; otherwise
    // the XDG config folder for the user hive and /var/lib/voltari for the machine hive,
    // or beside the user hive when that folder cannot be written.
    static std::unique_ptr<JsonRegistryStore> fromEnvironment();
    // The user hive folder fromEnvironment() uses.
    static QString userHiveDirFromEnvironment();
    // systemDir when it exists or can be created and is writable, else "<userHiveDir>/machine".
    static QString chooseMachineHiveDir(const QString &systemDir, const QString &userHiveDir);

    QString hiveFilePath(RegistryHive hive) const;

    bool keyExists(RegistryHive hive, const QString &key) override;
    void createKey(RegistryHive hive, const QString &key) override;
    bool deleteKey(RegistryHive hive, const QString &key) override;
    QStringList subKeys(RegistryHive hive, const QString &key) override;
    bool valueExists(RegistryHive hive, const QString &key, const QString &name) override;
    QString readString(RegistryHive hive, const QString &key, const QString &name) override;
    std::uint32_t readDWord(RegistryHive hive, const QString &key, const QString &name) override;
    void writeString(RegistryHive hive, const QString &key, const QString &name,
                     const QString &value) override;
    void writeDWord(RegistryHive hive, const QString &key, const QString &name,
                    std::uint32_t value) override;
    bool deleteValue(RegistryHive hive, const QString &key, const QString &name) override;
    // Reads both hives first, so a damaged file is found even before it is used.
    QStringList takeSetAsideHives() override;

private:
    struct Hive;
    // The hive brought up to date with its file; m_mutex must be held.
    Hive &hive(RegistryHive which);

    std::mutex m_mutex;
    std::unique_ptr<Hive> m_user;
    std::unique_ptr<Hive> m_machine;
};

} // namespace voltari
