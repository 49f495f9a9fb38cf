/*
 * Tests the process-wide platform record and the Linux platform's construction. installPlatform
 * swaps the record in place and returns the one it replaced. makeLinuxPlatform builds its registry
 * and data protection from folders and a key file named by environment variables.
 */
#include "envguard.h"
#include "platform/dataprotection.h"
#include "platform/linux/jsonregistrystore.h"
#include "platform/platform.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace voltari {
namespace {

TEST(PlatformRecordTest, InstallReturnsThePreviousRecord)
{
    QTemporaryDir dir;
    Platform mine;
    mine.registry = std::make_shared<JsonRegistryStore>(dir.path() + QStringLiteral("/u"),
                                                        dir.path() + QStringLiteral("/m"));
    const auto registry = mine.registry;

    // Installing the previous record back restores the process-wide state for later tests and
    // returns the test's own record.
    Platform previous = installPlatform(mine);
    EXPECT_EQ(platform().registry, registry);
    Platform mineBack = installPlatform(previous);
    EXPECT_EQ(mineBack.registry, registry);
    EXPECT_EQ(platform().registry, previous.registry);
}

TEST(PlatformRecordTest, LinuxPlatformUsesTheEnvironmentFolders)
{
    QTemporaryDir dir;
    test::EnvGuard user("VOLTARI_USER_HIVE_DIR",
                        QFile::encodeName(dir.path() + QStringLiteral("/u")));
    test::EnvGuard machine("VOLTARI_MACHINE_HIVE_DIR",
                           QFile::encodeName(dir.path() + QStringLiteral("/m")));
    test::EnvGuard key("VOLTARI_KEY_FILE",
                       QFile::encodeName(dir.path() + QStringLiteral("/k.key")));

    const Platform made = makeLinuxPlatform();
    ASSERT_TRUE(made.registry);
    ASSERT_TRUE(made.protection);
    // Writing one machine-hive value is enough to create machine.json in the folder
    // VOLTARI_MACHINE_HIVE_DIR names.
    made.registry->writeDWord(RegistryHive::LocalMachine, QString(), QStringLiteral("n"), 3);
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/m/machine.json")));
    // A protect and unprotect round trip must give the input back, and the key file appears at the
    // VOLTARI_KEY_FILE path.
    const QByteArray sealed = made.protection->protect("p");
    EXPECT_EQ(made.protection->unprotect(sealed), QByteArray("p"));
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/k.key")));
}

} // namespace
} // namespace voltari
