/*
 * Checks the key and value semantics of JsonRegistryStore through its public calls. The tests
 * cover string and dword round trips, names matched without regard to case but stored with their
 * first spelling, and backslash paths whose leading, trailing and doubled separators are ignored.
 * They also check which failures throw RegistryError, the root key, parent creation, recursive
 * deletion, the unnamed default value, type replacement, separate hives, a depth limit and writes
 * from several threads. Each test works on its own TempRegistry, and several reopen the folders
 * with a second store to check what reached the disk.
 */
#include "platform/linux/jsonregistrystore.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace voltari {
namespace {

constexpr auto HKCU = RegistryHive::CurrentUser;
constexpr auto HKLM = RegistryHive::LocalMachine;

class RegistryStoreTest : public ::testing::Test {
protected:
    // Each test gets its own temporary folders and a store opened on them, so state never carries
    // from one test to the next.
    JsonRegistryStore &store() { return *m_reg.store; }
    test::TempRegistry m_reg;
};

TEST_F(RegistryStoreTest, StringValuesRoundTrip)
{
    // Every case goes into the same value name, so each write replaces the previous one. The list
    // includes a null string, surrounding spaces, a character outside the BMP, escapes and a
    // 10000-character string.
    const QString cases[] = {
        QString(),
        QStringLiteral("plain"),
        QStringLiteral("  spaces kept  "),
        QString::fromUtf8("汉字繁簡 ünïcödé \xF0\x9F\x98\x80"),
        QStringLiteral("back\\slash \"quote\"\n\ttab"),
        QString(10000, QLatin1Char('x')),
    };
    store().createKey(HKCU, QStringLiteral("Software\\zazirez"));
    for (const QString &value : cases) {
        store().writeString(HKCU, QStringLiteral("Software\\zazirez"), QStringLiteral("v"), value);
        EXPECT_EQ(
            store().readString(HKCU, QStringLiteral("Software\\zazirez"), QStringLiteral("v")),
            value);
    }
}

TEST_F(RegistryStoreTest, DWordValuesRoundTrip)
{
    // These values sit at the signed 32-bit boundary (0x7fffffff and 0x80000000) and at the
    // maximum, so any sign change or truncation in the file would show.
    const std::uint32_t cases[] = {0u, 1u, 0x7fffffffu, 0x80000000u, 0xffffffffu};
    store().createKey(HKLM, QStringLiteral("SOFTWARE\\vpnclient"));
    for (std::uint32_t value : cases) {
        store().writeDWord(HKLM, QStringLiteral("SOFTWARE\\vpnclient"), QStringLiteral("n"), value);
        EXPECT_EQ(
            store().readDWord(HKLM, QStringLiteral("SOFTWARE\\vpnclient"), QStringLiteral("n")),
            value);
    }
}

TEST_F(RegistryStoreTest, UnicodeKeyAndValueNames)
{
    const QString key = QString::fromUtf8("Software\\线路\\Ärger");
    const QString name = QString::fromUtf8("名字 ñ");
    store().createKey(HKCU, key);
    store().writeString(HKCU, key, name, QString::fromUtf8("值"));
    EXPECT_EQ(store().readString(HKCU, key, name), QString::fromUtf8("值"));
    // subKeys lists only the direct child of Software, not the deeper Ärger.
    EXPECT_EQ(store().subKeys(HKCU, QStringLiteral("Software")),
              QStringList{QString::fromUtf8("线路")});
}

TEST_F(RegistryStoreTest, NamesCompareCaseInsensitivelyAndKeepTheirCase)
{
    store().createKey(HKCU, QStringLiteral("Software\\Zazirez"));
    EXPECT_TRUE(store().keyExists(HKCU, QStringLiteral("SOFTWARE\\zAZIREZ")));

    store().writeString(HKCU, QStringLiteral("software\\zazirez"), QStringLiteral("UserName"),
                        QStringLiteral("first"));
    // The second write, in another case, reaches the same value and replaces it instead of adding
    // one.
    store().writeString(HKCU, QStringLiteral("SOFTWARE\\ZAZIREZ"), QStringLiteral("username"),
                        QStringLiteral("second"));
    EXPECT_EQ(
        store().readString(HKCU, QStringLiteral("Software\\Zazirez"), QStringLiteral("USERNAME")),
        QStringLiteral("second"));

    // Creating it again in another case neither duplicates nor renames it.
    store().createKey(HKCU, QStringLiteral("software\\ZAZIREZ"));
    // The spelling from the first creation, "Zazirez", is the one kept.
    EXPECT_EQ(store().subKeys(HKCU, QStringLiteral("software")),
              QStringList{QStringLiteral("Zazirez")});
}

TEST_F(RegistryStoreTest, SeparatorsAtTheEdgesAndDoubledAreIgnored)
{
    store().createKey(HKLM, QStringLiteral("\\SOFTWARE\\vpnclient"));
    const QString spellings[] = {
        QStringLiteral("SOFTWARE\\vpnclient"),           QStringLiteral("\\SOFTWARE\\vpnclient"),
        QStringLiteral("SOFTWARE\\vpnclient\\"),         QStringLiteral("SOFTWARE\\\\vpnclient"),
        QStringLiteral("\\\\SOFTWARE\\\\vpnclient\\\\"),
    };
    // Each spelling is written as the value and read back through the plain path. This proves
    // every spelling reaches the same key.
    for (const QString &path : spellings) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(store().keyExists(HKLM, path));
        store().writeString(HKLM, path, QStringLiteral("AREACombobox2"), path);
        EXPECT_EQ(store().readString(HKLM, QStringLiteral("SOFTWARE\\vpnclient"),
                                     QStringLiteral("AREACombobox2")),
                  path);
    }
    // Only one top-level key exists, so doubled or edge separators never created empty-named keys.
    EXPECT_EQ(store().subKeys(HKLM, QString()), QStringList{QStringLiteral("SOFTWARE")});
}

TEST_F(RegistryStoreTest, FailedReadsThrow)
{
    const QString key = QStringLiteral("Software\\zazirez");
    store().createKey(HKCU, key);
    store().writeString(HKCU, key, QStringLiteral("text"), QStringLiteral("1"));
    store().writeDWord(HKCU, key, QStringLiteral("number"), 1);

    struct Case {
        const char *what;
        QString key;
        QString name;
        bool asString;
    };
    // The last case reads the unnamed default value, which was never written, so it throws like
    // any other absent value.
    const Case cases[] = {
        {"missing value as string", key, QStringLiteral("nothing"), true},
        {"missing value as dword", key, QStringLiteral("nothing"), false},
        {"missing key", QStringLiteral("Software\\other"), QStringLiteral("text"), true},
        {"dword read as string", key, QStringLiteral("number"), true},
        {"string read as dword", key, QStringLiteral("text"), false},
        {"unset default value", key, QString(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.asString)
            EXPECT_THROW(store().readString(HKCU, c.key, c.name), RegistryError);
        else
            EXPECT_THROW(store().readDWord(HKCU, c.key, c.name), RegistryError);
    }
}

TEST_F(RegistryStoreTest, WritingToAMissingKeyThrowsAndCreatesNothing)
{
    // Neither write creates the key. The hive file is not created either, because nothing changed.
    EXPECT_THROW(store().writeString(HKCU, QStringLiteral("Software\\zazirez"),
                                     QStringLiteral("username"), QStringLiteral("u")),
                 RegistryError);
    EXPECT_THROW(
        store().writeDWord(HKCU, QStringLiteral("Software"), QStringLiteral("savepassword"), 1),
        RegistryError);
    EXPECT_FALSE(store().keyExists(HKCU, QStringLiteral("Software")));
    EXPECT_FALSE(QFile::exists(store().hiveFilePath(HKCU)));
}

TEST_F(RegistryStoreTest, RootKeyAlwaysExistsAndCannotBeDeleted)
{
    for (RegistryHive hive : {HKCU, HKLM}) {
        EXPECT_TRUE(store().keyExists(hive, QString()));
        // A lone backslash normalises to the root. Deleting the root throws, while deleting a
        // missing key only returns false.
        EXPECT_TRUE(store().keyExists(hive, QStringLiteral("\\")));
        EXPECT_TRUE(store().subKeys(hive, QString()).isEmpty());
        EXPECT_THROW(store().deleteKey(hive, QStringLiteral("\\")), RegistryError);
    }
    // Values may live directly at the root.
    store().writeDWord(HKCU, QString(), QStringLiteral("atroot"), 7);
    EXPECT_EQ(store().readDWord(HKCU, QStringLiteral("\\"), QStringLiteral("atroot")), 7u);
}

TEST_F(RegistryStoreTest, CreateKeyMakesParentsAndSubKeysListsDirectChildren)
{
    store().createKey(HKCU, QStringLiteral("A\\B\\C"));
    store().createKey(HKCU, QStringLiteral("A\\beta"));
    store().createKey(HKCU, QStringLiteral("A\\Alpha"));
    EXPECT_TRUE(store().keyExists(HKCU, QStringLiteral("A")));
    EXPECT_TRUE(store().keyExists(HKCU, QStringLiteral("A\\B")));
    EXPECT_TRUE(store().keyExists(HKCU, QStringLiteral("A\\B\\C")));
    EXPECT_FALSE(store().keyExists(HKCU, QStringLiteral("A\\C")));
    // The keys were created in the order B, beta, Alpha, but the list comes back sorted. Listing a
    // missing key throws.
    EXPECT_EQ(store().subKeys(HKCU, QStringLiteral("A")),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("B"), QStringLiteral("beta")}));
    EXPECT_THROW(store().subKeys(HKCU, QStringLiteral("A\\missing")), RegistryError);
}

TEST_F(RegistryStoreTest, DeleteValueAndDeleteKey)
{
    store().createKey(HKCU, QStringLiteral("A\\B\\C"));
    store().createKey(HKCU, QStringLiteral("A\\Keep"));
    store().writeString(HKCU, QStringLiteral("A\\B"), QStringLiteral("x"), QStringLiteral("1"));
    store().writeDWord(HKCU, QStringLiteral("A\\B\\C"), QStringLiteral("y"), 2);

    // Matching ignores case. Deleting an absent value, or one under a missing key, returns false
    // instead of throwing.
    EXPECT_TRUE(store().deleteValue(HKCU, QStringLiteral("a\\b"), QStringLiteral("X")));
    EXPECT_FALSE(store().valueExists(HKCU, QStringLiteral("A\\B"), QStringLiteral("x")));
    EXPECT_FALSE(store().deleteValue(HKCU, QStringLiteral("A\\B"), QStringLiteral("x")));
    EXPECT_FALSE(store().deleteValue(HKCU, QStringLiteral("A\\missing"), QStringLiteral("x")));

    // Deleting a key removes its whole subtree but leaves its siblings.
    EXPECT_TRUE(store().deleteKey(HKCU, QStringLiteral("a\\B")));
    EXPECT_FALSE(store().keyExists(HKCU, QStringLiteral("A\\B")));
    EXPECT_FALSE(store().keyExists(HKCU, QStringLiteral("A\\B\\C")));
    EXPECT_TRUE(store().keyExists(HKCU, QStringLiteral("A\\Keep")));
    EXPECT_FALSE(store().deleteKey(HKCU, QStringLiteral("A\\B")));
    EXPECT_FALSE(store().deleteKey(HKCU, QStringLiteral("missing\\deeper")));

    // A key made again after deletion starts empty.
    store().createKey(HKCU, QStringLiteral("A\\B\\C"));
    // The recreated C does not get back the value y it had before deletion.
    EXPECT_FALSE(store().valueExists(HKCU, QStringLiteral("A\\B\\C"), QStringLiteral("y")));
}

TEST_F(RegistryStoreTest, EmptyNameIsTheDefaultValue)
{
    const QString key = QStringLiteral("Software\\zazirez");
    store().createKey(HKCU, key);
    // The unnamed default value is separate from the named ones, and deleting it leaves them in
    // place.
    EXPECT_FALSE(store().valueExists(HKCU, key, QString()));
    store().writeString(HKCU, key, QString(), QStringLiteral("default"));
    store().writeString(HKCU, key, QStringLiteral("named"), QStringLiteral("other"));
    EXPECT_TRUE(store().valueExists(HKCU, key, QString()));
    EXPECT_EQ(store().readString(HKCU, key, QString()), QStringLiteral("default"));
    EXPECT_TRUE(store().deleteValue(HKCU, key, QString()));
    EXPECT_FALSE(store().valueExists(HKCU, key, QString()));
    EXPECT_TRUE(store().valueExists(HKCU, key, QStringLiteral("named")));
}

TEST_F(RegistryStoreTest, WritingAnotherTypeReplacesTheValue)
{
    store().writeString(HKCU, QString(), QStringLiteral("v"), QStringLiteral("text"));
    // "v" and "V" are the same value, so the dword replaces the string, and reading it as a string
    // then throws.
    store().writeDWord(HKCU, QString(), QStringLiteral("V"), 5);
    EXPECT_EQ(store().readDWord(HKCU, QString(), QStringLiteral("v")), 5u);
    EXPECT_THROW(store().readString(HKCU, QString(), QStringLiteral("v")), RegistryError);
}

TEST_F(RegistryStoreTest, HivesAreIndependent)
{
    store().createKey(HKCU, QStringLiteral("Software\\zazirez"));
    store().writeString(HKCU, QStringLiteral("Software\\zazirez"), QStringLiteral("savelang"),
                        QStringLiteral("1"));
    // Only the user hive was written, so only its file exists and the machine hive has no keys.
    EXPECT_FALSE(store().keyExists(HKLM, QStringLiteral("Software")));
    EXPECT_FALSE(
        store().valueExists(HKLM, QStringLiteral("Software\\zazirez"), QStringLiteral("savelang")));
    EXPECT_EQ(store().hiveFilePath(HKCU), m_reg.userDir() + QStringLiteral("/user.json"));
    EXPECT_EQ(store().hiveFilePath(HKLM), m_reg.machineDir() + QStringLiteral("/machine.json"));
    EXPECT_TRUE(QFile::exists(store().hiveFilePath(HKCU)));
    EXPECT_FALSE(QFile::exists(store().hiveFilePath(HKLM)));
}

TEST_F(RegistryStoreTest, TooDeepAKeyIsRefused)
{
    QStringList parts;
    // 401 components are refused. Exactly 400 are accepted, and reloading them from the file must
    // be accepted too.
    for (int i = 0; i < 401; ++i)
        parts.append(QStringLiteral("k"));
    EXPECT_THROW(store().createKey(HKCU, parts.join(QLatin1Char('\\'))), RegistryError);
    parts.removeLast();
    const QString deepest = parts.join(QLatin1Char('\\'));
    store().createKey(HKCU, deepest);
    store().writeDWord(HKCU, deepest, QStringLiteral("d"), 1);
    // The deepest allowed key survives a reload from the file.
    JsonRegistryStore again(m_reg.userDir(), m_reg.machineDir());
    EXPECT_EQ(again.readDWord(HKCU, deepest, QStringLiteral("d")), 1u);
}

TEST_F(RegistryStoreTest, ConcurrentWritersFromThreadsAllLand)
{
    constexpr int kThreads = 4;
    constexpr int kWrites = 25;
    // Four threads each make 25 writes with distinct names on one shared store. A fresh store must
    // then find all 100, so no write is lost when writes overlap.
    store().createKey(HKCU, QStringLiteral("T"));
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < kWrites; ++i)
                store().writeDWord(HKCU, QStringLiteral("T"),
                                   QStringLiteral("t%1_%2").arg(t).arg(i), std::uint32_t(i));
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    JsonRegistryStore again(m_reg.userDir(), m_reg.machineDir());
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kWrites; ++i)
            EXPECT_EQ(
                again.readDWord(HKCU, QStringLiteral("T"), QStringLiteral("t%1_%2").arg(t).arg(i)),
                std::uint32_t(i));
}

} // namespace
} // namespace voltari
