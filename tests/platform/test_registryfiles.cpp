#include "envguard.h"
#include "platform/linux/jsonregistrystore.h"
#include "support/filebytes.h"
#include "support/privatemounts.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>
#include <unistd.h>

namespace voltari {
namespace {

constexpr auto HKCU = RegistryHive::CurrentUser;
constexpr auto HKLM = RegistryHive::LocalMachine;

using test::FileBytes;
using test::PutFile;

// Keeps only the permission bits, setuid, setgid and sticky included, so 0600 can be compared
// exactly. A failed stat gives 0, which makes a missing file fail the mode checks.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// True when a folder's permissions do not stop this process (root).
bool permissionsAreIgnored(const QString &dir)
{
    // Probes by really creating a file. Success inside a 0500 folder means this process bypasses
    // permission checks. The probe file is removed whether or not the write succeeded.
    const QString probe = dir + QStringLiteral("/.probe");
    QFile file(probe);
    const bool wrote = file.open(QIODevice::WriteOnly);
    file.close();
    QFile::remove(probe);
    return wrote;
}

// Counts warnings while it lives; the previous handler is put back afterwards.
class WarningCounter {
public:
    // The count is static and shared, so it is reset here before the handler goes in. Each counter
    // therefore starts from zero.
    WarningCounter()
    {
        s_count = 0;
        m_previous = qInstallMessageHandler(&WarningCounter::handle);
    }
    // Restores whatever handler was active before, so warnings after this point are no longer
    // counted.
    ~WarningCounter() { qInstallMessageHandler(m_previous); }
    int count() const { return s_count.load(); }

private:
    // Only warnings count: debug, info, critical and fatal messages are ignored. No message is
    // passed on to the previous handler, so all of them are swallowed while the counter lives.
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &)
    {
        if (type == QtWarningMsg)
            ++s_count;
    }
    // Atomic because Qt may call the handler from whichever thread logs the message.
    static inline std::atomic<int> s_count{0};
    QtMessageHandler m_previous = nullptr;
};

// Each test gets its own temporary folders through TempRegistry, together with a store already
// opened on them.
class RegistryFilesTest : public ::testing::Test {
protected:
    JsonRegistryStore &store() { return *m_reg.store; }
    test::TempRegistry m_reg;
};

// The fresh store below looks names up in a different case. The stored string includes a character
// outside the BMP, so a surrogate pair must survive the JSON file.
TEST_F(RegistryFilesTest, ValuesPersistForAnotherStoreOnTheSameFolders)
{
    store().createKey(HKCU, QStringLiteral("Software\\zazirez"));
    store().writeString(HKCU, QStringLiteral("Software\\zazirez"), QStringLiteral("username"),
                        QString::fromUtf8("用户 \xF0\x9F\x98\x80"));
    store().writeDWord(HKCU, QStringLiteral("Software\\zazirez"), QStringLiteral("savepassword"),
                       1);
    store().createKey(HKLM, QStringLiteral("SOFTWARE\\vpnclient"));
    store().writeString(HKLM, QStringLiteral("SOFTWARE\\vpnclient"), QStringLiteral("IPCombobox2"),
                        QStringLiteral("-1"));

    // This store is built only after the writes, so it can see them only through the files on
    // disk.
    JsonRegistryStore later(m_reg.userDir(), m_reg.machineDir());
    EXPECT_EQ(
        later.readString(HKCU, QStringLiteral("software\\ZAZIREZ"), QStringLiteral("UserName")),
        QString::fromUtf8("用户 \xF0\x9F\x98\x80"));
    EXPECT_EQ(
        later.readDWord(HKCU, QStringLiteral("Software\\zazirez"), QStringLiteral("savepassword")),
        1u);
    EXPECT_EQ(later.readString(HKLM, QStringLiteral("SOFTWARE\\vpnclient"),
                               QStringLiteral("IPCombobox2")),
              QStringLiteral("-1"));
    // Stored case survives the file.
    EXPECT_EQ(later.subKeys(HKCU, QStringLiteral("software")),
              QStringList{QStringLiteral("zazirez")});
}

// The other store checks the key straight away, before any loop, so a key created by one store is
// visible to the other without reopening.
TEST_F(RegistryFilesTest, TwoStoresSeeEachOthersWrites)
{
    JsonRegistryStore other(m_reg.userDir(), m_reg.machineDir());
    store().createKey(HKCU, QStringLiteral("K"));
    EXPECT_TRUE(other.keyExists(HKCU, QStringLiteral("K")));
    // Rapid rewrites of the same size must not be mistaken for the version already held.
    for (int i = 0; i < 30; ++i) {
        // Roles rotate: on rounds 0, 3, 6 … the other store writes and the fixture's store reads,
        // and the reverse on all other rounds. The values v0 to v9 are all two characters long, so
        // every rewrite leaves the file the same size, and each value comes back every ten rounds.
        JsonRegistryStore &writer = i % 3 == 0 ? other : store();
        JsonRegistryStore &reader = i % 3 == 0 ? store() : other;
        const QString value = QStringLiteral("v%1").arg(i % 10);
        writer.writeString(HKCU, QStringLiteral("K"), QStringLiteral("n"), value);
        ASSERT_EQ(reader.readString(HKCU, QStringLiteral("K"), QStringLiteral("n")), value) << i;
    }
    // A write starts from what is on disk, so the other store's values are kept.
    other.writeDWord(HKCU, QStringLiteral("K"), QStringLiteral("fromOther"), 1);
    store().writeDWord(HKCU, QStringLiteral("K"), QStringLiteral("fromFirst"), 2);
    // A third store opened only now reads the disk alone, so it proves both stores' values ended
    // up in one file.
    JsonRegistryStore third(m_reg.userDir(), m_reg.machineDir());
    EXPECT_TRUE(third.valueExists(HKCU, QStringLiteral("K"), QStringLiteral("fromOther")));
    EXPECT_TRUE(third.valueExists(HKCU, QStringLiteral("K"), QStringLiteral("fromFirst")));
    // Deleting through one store must be seen by the other without reopening it.
    EXPECT_TRUE(store().deleteKey(HKCU, QStringLiteral("K")));
    EXPECT_FALSE(other.keyExists(HKCU, QStringLiteral("K")));
}

// The files of the hive's folder that keep an unusable hive, by reason.
QStringList keptAside(const QString &hivePath, const QString &why)
{
    // Matches "<hive file name>.<why>-*" in the hive's own folder. Only bare names are returned,
    // so callers prepend the folder themselves.
    const QFileInfo hive(hivePath);
    return QDir(hive.absolutePath())
        .entryList({hive.fileName() + QLatin1Char('.') + why + QStringLiteral("-*")},
                   QDir::AllEntries | QDir::NoDotAndDotDot);
}

TEST_F(RegistryFilesTest, DamagedFileIsKeptAsideToldOnceAndTheHiveStartsEmpty)
{
    // Each entry must be rejected on load. The cases are: non-JSON bytes with embedded NULs
    // (length given explicitly so the zero byte is kept), an empty file, a top-level array, a root
    // that is an array, format 2, no format field, a negative dword, an sz holding a number, two
    // keys differing only in case, a key name containing a backslash, and "keys" that is not an
    // object.
    const QByteArray cases[] = {
        QByteArray("\x00\xff\xfe garbage \x01", 14),
        QByteArray(),
        QByteArray("[1, 2, 3]"),
        QByteArray("{\"format\": 1, \"root\": [] }"),
        QByteArray("{\"format\": 2, \"root\": {} }"),
        QByteArray("{\"root\": {\"keys\": {\"A\": {}}}}"),
        QByteArray("{\"format\": 1, \"root\": {\"values\": {\"x\": {\"type\": \"dword\", "
                   "\"data\": -1}}}}"),
        QByteArray("{\"format\": 1, \"root\": {\"values\": {\"x\": {\"type\": \"sz\", "
                   "\"data\": 5}}}}"),
        QByteArray("{\"format\": 1, \"root\": {\"keys\": {\"A\": {}, \"a\": {}}}}"),
        QByteArray("{\"format\": 1, \"root\": {\"keys\": {\"A\\\\B\": {}}}}"),
        QByteArray("{\"format\": 1, \"root\": {\"keys\": {\"A\": {\"keys\": 3}}}}"),
    };
    // The hive file is user.json. The kept name adds ".damaged-", eight digits, "T", six digits,
    // "Z", and an optional "-<n>" suffix that tells apart names made within the same second.
    const QRegularExpression keptName(
        QStringLiteral("^user\\.json\\.damaged-\\d{8}T\\d{6}Z(-\\d+)?$"));
    int index = 0;
    for (const QByteArray &damaged : cases) {
        SCOPED_TRACE(index++);
        // A fresh registry for every case keeps the kept files of earlier cases out of keptAside.
        test::TempRegistry reg;
        JsonRegistryStore &s = *reg.store;
        const QString path = s.hiveFilePath(HKCU);
        PutFile(path, damaged);

        // Installed before the first access, so the single expected warning comes from loading the
        // damaged file. The later calls on the same store must not warn again.
        WarningCounter warnings;
        // The root key exists even in an emptied hive, while reading an absent value still throws
        // rather than returning an empty string.
        EXPECT_TRUE(s.keyExists(HKCU, QString()));
        EXPECT_FALSE(s.keyExists(HKCU, QStringLiteral("A")));
        EXPECT_TRUE(s.subKeys(HKCU, QString()).isEmpty());
        EXPECT_FALSE(s.valueExists(HKCU, QString(), QStringLiteral("x")));
        EXPECT_THROW(s.readString(HKCU, QString(), QStringLiteral("x")), RegistryError);
        EXPECT_FALSE(s.deleteValue(HKCU, QString(), QStringLiteral("x")));
        EXPECT_EQ(warnings.count(), 1);
        // Touching the machine hive loads it too. It has no file, which is not damage, so the
        // count stays at 1.
        EXPECT_TRUE(s.keyExists(HKLM, QString()));
        EXPECT_EQ(warnings.count(), 1) << "the machine hive is not affected";

        // The damaged file keeps its bytes under a name that says when and why.
        const QStringList kept = keptAside(path, QStringLiteral("damaged"));
        ASSERT_EQ(kept.size(), 1);
        EXPECT_TRUE(keptName.match(kept.first()).hasMatch()) << kept.first().toStdString();
        const QString keptPath = QFileInfo(path).absolutePath() + QLatin1Char('/') + kept.first();
        EXPECT_EQ(FileBytes(keptPath), damaged);
        EXPECT_FALSE(QFile::exists(path));
        // Reports full paths and empties the list, so the second call returns nothing.
        EXPECT_EQ(s.takeSetAsideHives(), QStringList{keptPath});
        EXPECT_TRUE(s.takeSetAsideHives().isEmpty()) << "reported once";

        // The write after setting the file aside creates a new user.json. A separate store reading
        // it confirms it reached the disk.
        s.writeString(HKCU, QString(), QStringLiteral("x"), QStringLiteral("fresh"));
        EXPECT_EQ(JsonRegistryStore(reg.userDir(), reg.machineDir())
                      .readString(HKCU, QString(), QStringLiteral("x")),
                  QStringLiteral("fresh"));
        EXPECT_EQ(FileBytes(keptPath), damaged) << "a write never touches the kept file";
        EXPECT_EQ(warnings.count(), 1);
    }
}

// No lookup happens first here, so takeSetAsideHives must load the hives itself. Only the machine
// file is bad, and the valid user file stays where it is.
TEST_F(RegistryFilesTest, ADamagedFileFoundBeforeUseIsReportedToo)
{
    PutFile(store().hiveFilePath(HKLM), "not json");
    PutFile(store().hiveFilePath(HKCU), "{\"format\": 1, \"root\": {}}");
    const QStringList reported = store().takeSetAsideHives();
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported.first().startsWith(store().hiveFilePath(HKLM) +
                                            QStringLiteral(".damaged-")));
    EXPECT_EQ(FileBytes(reported.first()), QByteArray("not json"));
    EXPECT_TRUE(QFile::exists(store().hiveFilePath(HKCU)));
}

// The second PutFile puts a new bad file where the first one was moved from. The store notices the
// change and sets it aside again under a distinct name, and both are reported in the order found.
TEST_F(RegistryFilesTest, TwoDamagedVersionsInOneSecondAreBothKept)
{
    PutFile(store().hiveFilePath(HKCU), "first");
    EXPECT_FALSE(store().keyExists(HKCU, QStringLiteral("A")));
    PutFile(store().hiveFilePath(HKCU), "second");
    EXPECT_FALSE(store().keyExists(HKCU, QStringLiteral("A")));
    const QStringList reported = store().takeSetAsideHives();
    ASSERT_EQ(reported.size(), 2);
    EXPECT_NE(reported[0], reported[1]);
    EXPECT_EQ(FileBytes(reported[0]), QByteArray("first"));
    EXPECT_EQ(FileBytes(reported[1]), QByteArray("second"));
}

TEST_F(RegistryFilesTest, UnreadableFileIsKeptAsideAndTheHiveStartsEmpty)
{
    // A folder in the hive's place cannot be read by anyone, root included.
    const QString path = store().hiveFilePath(HKCU);
    // Writing a file inside the hive path makes that path a folder.
    PutFile(path + QStringLiteral("/inside"), "kept");
    WarningCounter warnings;
    // Two lookups give one warning: the folder is moved aside with reason "unreadable" on the
    // first one.
    EXPECT_FALSE(store().valueExists(HKCU, QString(), QStringLiteral("x")));
    EXPECT_FALSE(store().valueExists(HKCU, QString(), QStringLiteral("x")));
    EXPECT_EQ(warnings.count(), 1);
    const QStringList kept = keptAside(path, QStringLiteral("unreadable"));
    ASSERT_EQ(kept.size(), 1);
    const QString keptPath = QFileInfo(path).absolutePath() + QLatin1Char('/') + kept.first();
    // The whole folder is moved, contents included, and a later write makes a regular file at the
    // old path without touching it.
    EXPECT_EQ(FileBytes(keptPath + QStringLiteral("/inside")), QByteArray("kept"));
    EXPECT_EQ(store().takeSetAsideHives(), QStringList{keptPath});

    store().writeString(HKCU, QString(), QStringLiteral("x"), QStringLiteral("1"));
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(FileBytes(keptPath + QStringLiteral("/inside")), QByteArray("kept"));
}

TEST_F(RegistryFilesTest, DamagedFileThatCannotBeMovedIsNeitherWrittenOverNorReported)
{
    const QString path = store().hiveFilePath(HKCU);
    PutFile(path, "damaged");
    const QByteArray before = FileBytes(path);
    {
        test::PrivateMounts mounts;
        VOLTARI_REQUIRE_MOUNTS(mounts);
        // With the folder read-only the damaged file cannot be renamed. Reads then treat the hive
        // as empty after one warning, writes throw instead of replacing the file, and nothing is
        // reported since nothing was moved.
        ASSERT_TRUE(mounts.makeReadOnly(m_reg.userDir())) << mounts.failure().toStdString();
        // Opened inside the read-only scope, so its first load happens while the rename is
        // impossible.
        JsonRegistryStore stuck(m_reg.userDir(), m_reg.machineDir());
        WarningCounter warnings;
        EXPECT_FALSE(stuck.keyExists(HKCU, QStringLiteral("A")));
        EXPECT_EQ(warnings.count(), 1);
        EXPECT_THROW(stuck.createKey(HKCU, QStringLiteral("A")), RegistryError);
        EXPECT_THROW(stuck.writeString(HKCU, QString(), QStringLiteral("x"), QStringLiteral("1")),
                     RegistryError);
        EXPECT_TRUE(stuck.takeSetAsideHives().isEmpty());
    }
    // Once the mounts scope ends, the file still holds its old bytes and no "damaged" copy exists.
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_TRUE(keptAside(path, QStringLiteral("damaged")).isEmpty());
}

TEST_F(RegistryFilesTest, WritesAreAtomicAndPrivate)
{
    // Five keys go into the user hive and five values into the machine hive, so each file is
    // rewritten five times.
    for (int i = 0; i < 5; ++i) {
        store().createKey(HKCU, QStringLiteral("K%1").arg(i));
        store().writeDWord(HKLM, QString(), QStringLiteral("n%1").arg(i), std::uint32_t(i));
    }
    for (RegistryHive hive : {HKCU, HKLM}) {
        const QString path = store().hiveFilePath(hive);
        QJsonParseError error{};
        QJsonDocument::fromJson(FileBytes(path), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError);
        // Only the hive file itself: no temporary file left behind.
        EXPECT_EQ(QDir(QFileInfo(path).absolutePath())
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QFileInfo(path).fileName()});
    }
    // Exact modes: the user hive file must be 0600 and its folder 0700.
    EXPECT_EQ(modeOf(store().hiveFilePath(HKCU)), 0600u);
    EXPECT_EQ(modeOf(m_reg.userDir()), 0700u);
}

TEST_F(RegistryFilesTest, FailedWriteThrowsAndKeepsFileAndMemory)
{
    store().writeString(HKCU, QString(), QStringLiteral("x"), QStringLiteral("old"));
    const QString path = store().hiveFilePath(HKCU);
    // The bytes are captured before the folder becomes read-only, so they can be compared once the
    // mounts scope ends.
    const QByteArray before = FileBytes(path);
    {
        // A read-only folder stops root too.
        test::PrivateMounts mounts;
        VOLTARI_REQUIRE_MOUNTS(mounts);
        ASSERT_TRUE(mounts.makeReadOnly(m_reg.userDir())) << mounts.failure().toStdString();
        EXPECT_THROW(
            store().writeString(HKCU, QString(), QStringLiteral("x"), QStringLiteral("new")),
            RegistryError);
        EXPECT_THROW(store().createKey(HKCU, QStringLiteral("K")), RegistryError);
        // The failed writes leave memory unchanged as well: the old value stays readable and K
        // does not exist.
        EXPECT_EQ(store().readString(HKCU, QString(), QStringLiteral("x")), QStringLiteral("old"));
        EXPECT_FALSE(store().keyExists(HKCU, QStringLiteral("K")));
    }
    EXPECT_EQ(FileBytes(path), before);
}

TEST_F(RegistryFilesTest, HiveFolderThatCannotBeMadeGivesRegistryError)
{
    // A regular file where the folder should be stops root too.
    PutFile(m_reg.dir.path() + QStringLiteral("/blocker"), "x");
    // Both hive folders would sit under a regular file, so creating them fails for any user.
    JsonRegistryStore blocked(m_reg.dir.path() + QStringLiteral("/blocker/user"),
                              m_reg.dir.path() + QStringLiteral("/blocker/machine"));
    EXPECT_THROW(blocked.createKey(HKCU, QStringLiteral("K")), RegistryError);
    EXPECT_THROW(blocked.writeDWord(HKLM, QString(), QStringLiteral("n"), 1), RegistryError);
    // Reads on the folderless hives report "absent" instead of throwing.
    EXPECT_FALSE(blocked.keyExists(HKCU, QStringLiteral("K")));
    EXPECT_FALSE(blocked.valueExists(HKLM, QString(), QStringLiteral("n")));
}

TEST(RegistryEnvironmentTest, FoldersComeFromTheEnvironment)
{
    QTemporaryDir dir;
    const QString user = dir.path() + QStringLiteral("/u");
    const QString machine = dir.path() + QStringLiteral("/m");
    test::EnvGuard userEnv("VOLTARI_USER_HIVE_DIR", QFile::encodeName(user));
    test::EnvGuard machineEnv("VOLTARI_MACHINE_HIVE_DIR", QFile::encodeName(machine));
    const auto store = JsonRegistryStore::fromEnvironment();
    // The folder comes from the variable, and the file names are fixed: user.json and
    // machine.json.
    EXPECT_EQ(store->hiveFilePath(HKCU), user + QStringLiteral("/user.json"));
    EXPECT_EQ(store->hiveFilePath(HKLM), machine + QStringLiteral("/machine.json"));
}

TEST(RegistryEnvironmentTest, UserHiveDefaultsToTheConfigFolder)
{
    QTemporaryDir dir;
    test::EnvGuard config("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    // Unsetting the user variable makes the user hive fall back to XDG_CONFIG_HOME plus
    // "/voltari". The machine variable is still set, so the choice never touches a system folder.
    test::EnvGuard userEnv("VOLTARI_USER_HIVE_DIR", std::nullopt);
    test::EnvGuard machineEnv("VOLTARI_MACHINE_HIVE_DIR",
                              QFile::encodeName(dir.path() + QStringLiteral("/m")));
    const auto store = JsonRegistryStore::fromEnvironment();
    EXPECT_EQ(store->hiveFilePath(HKCU), dir.path() + QStringLiteral("/voltari/user.json"));
}

TEST(RegistryEnvironmentTest, MachineHiveFallsBackBesideTheUserHive)
{
    QTemporaryDir dir;
    const QString user = dir.path() + QStringLiteral("/user");
    const QString system = dir.path() + QStringLiteral("/var/lib/voltari");
    // When the preferred folder can be made, it is returned and created, as the isDir check shows.
    EXPECT_EQ(JsonRegistryStore::chooseMachineHiveDir(system, user), system);
    EXPECT_TRUE(QFileInfo(system).isDir());

    PutFile(dir.path() + QStringLiteral("/file"), "x");
    // A path under a regular file cannot be made, so the choice falls back to the user folder plus
    // "/machine".
    EXPECT_EQ(
        JsonRegistryStore::chooseMachineHiveDir(dir.path() + QStringLiteral("/file/sub"), user),
        user + QStringLiteral("/machine"));

    const QString locked = dir.path() + QStringLiteral("/locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    ::chmod(QFile::encodeName(locked).constData(), 0500);
    // A 0500 folder only blocks a process that obeys permissions, so the fallback is checked only
    // then. The mode is set back to 0700 afterwards so QTemporaryDir can remove the folder.
    if (!permissionsAreIgnored(locked)) {
        EXPECT_EQ(JsonRegistryStore::chooseMachineHiveDir(locked, user),
                  user + QStringLiteral("/machine"));
    }
    ::chmod(QFile::encodeName(locked).constData(), 0700);
}

} // namespace
} // namespace voltari
