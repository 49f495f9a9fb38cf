/*
 * Checks saving and loading the login window's choices (the save-password box, user name, password
 * and language index) through the registry helper under one current-user key, with the password
 * sealed by a SodiumDataProtection whose key file lives in a temporary folder. Each test gets a
 * fresh temporary registry, and SetUp creates the key first. The cases cover round trips, legacy
 * plain-text passwords, sealed values that fail to open, a protection with no key, a damaged hive
 * file, unparsable language values and a value of the wrong type.
 */
#include "platform/linux/jsonregistrystore.h"
#include "platform/linux/sodiumdataprotection.h"
#include "service/loginnotices.h"
#include "shell/language.h"
#include "shell/loginprefs.h"
#include "support/testenv.h"
#include "textweb/MYString.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace voltari {
namespace {

// The one registry key every test in this file reads and writes.
const QString kKey = QStringLiteral("Software\\zazirez");

class LoginPrefsTest : public ::testing::Test {
protected:
    test::TempRegistry reg;
    QTemporaryDir keyDir;
    // Members are built in declaration order, so keyDir exists before protection names its key
    // file inside it.
    SodiumDataProtection protection{{keyDir.path() + QStringLiteral("/k.key"), false}};
    // Declared after reg so the store it wraps already exists.
    strings4 helper{*reg.store};

    void SetUp() override { reg.store->createKey(RegistryHive::CurrentUser, kKey); }

    // Protection that can get no key, as with a keyring that stays locked: a file stands
    // where its key folder would be.
    SodiumDataProtection keyless()
    {
        // The file is only created and left empty; it stays on disk after QFile goes out of scope,
        // so the returned protection keeps failing to make its key folder.
        QFile blocker(keyDir.path() + QStringLiteral("/blocker"));
        EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
        return SodiumDataProtection({keyDir.path() + QStringLiteral("/blocker/k.key"), false});
    }

    void putString(const QString &name, const QString &value)
    {
        // Writes straight to the store, bypassing SaveLoginPreferences, to set up values as an
        // earlier run or installation might have left them.
        reg.store->writeString(RegistryHive::CurrentUser, kKey, name, value);
    }
    void putDWord(const QString &name, std::uint32_t value)
    {
        reg.store->writeDWord(RegistryHive::CurrentUser, kKey, name, value);
    }
};

TEST_F(LoginPrefsTest, NothingStoredGivesEmptyBoxesAndNoLanguage)
{
    const LoginPreferences p = LoadLoginPreferences(helper, protection);
    EXPECT_FALSE(p.savePassword);
    EXPECT_TRUE(p.userName.isEmpty());
    EXPECT_TRUE(p.password.isEmpty());
    EXPECT_FALSE(p.languageIndex.has_value());
}

TEST_F(LoginPrefsTest, SavedChoicesComeBack)
{
    LoginChoices c;
    c.savePassword = true;
    c.languageIndex = 2;
    // Spaces, an ampersand, an equals sign and Chinese characters check that values come back
    // unchanged, neither trimmed nor escaped.
    c.userNameText = QStringLiteral("  张三 & co ");
    c.passwordText = QStringLiteral("pa ss=字");
    ASSERT_EQ(SaveLoginPreferences(helper, protection, c), PreferencesSaved::All);

    // A fresh helper on the same store, so the values loaded come from storage and not from the
    // first helper.
    strings4 again(*reg.store);
    const LoginPreferences p = LoadLoginPreferences(again, protection);
    EXPECT_TRUE(p.savePassword);
    EXPECT_EQ(p.userName, c.userNameText);  // as typed, not trimmed
    EXPECT_EQ(p.password, c.passwordText);
    EXPECT_EQ(p.languageIndex, 2);
    // Saving also writes saveautodial, always as 0 here.
    EXPECT_EQ(reg.store->readDWord(RegistryHive::CurrentUser, kKey, QStringLiteral("saveautodial")),
              0u);
}

TEST_F(LoginPrefsTest, PasswordIsNeverStoredInTheClear)
{
    LoginChoices c;
    c.savePassword = true;
    c.userNameText = QStringLiteral("alice");
    c.passwordText = QStringLiteral("s3cret-Passw0rd");
    ASSERT_EQ(SaveLoginPreferences(helper, protection, c), PreferencesSaved::All);

    const QString stored =
        reg.store->readString(RegistryHive::CurrentUser, kKey, QStringLiteral("password"));
    EXPECT_NE(stored, c.passwordText);
    // Besides the stored value, the raw hive file is scanned, so the password is absent from the
    // file bytes too.
    QFile hive(reg.store->hiveFilePath(RegistryHive::CurrentUser));
    ASSERT_TRUE(hive.open(QIODevice::ReadOnly));
    EXPECT_FALSE(hive.readAll().contains("s3cret-Passw0rd"));
}

TEST_F(LoginPrefsTest, UncheckedBoxKeepsEarlierValuesButDoesNotLoadThem)
{
    putString(QStringLiteral("username"), QStringLiteral("old"));
    LoginChoices c;
    c.savePassword = false;
    c.userNameText = QStringLiteral("new");
    // With the box unchecked the save leaves the earlier user name in place, and loading without
    // savepassword set returns no user name at all.
    ASSERT_EQ(SaveLoginPreferences(helper, protection, c), PreferencesSaved::All);
    EXPECT_EQ(reg.store->readString(RegistryHive::CurrentUser, kKey, QStringLiteral("username")),
              QStringLiteral("old"));
    EXPECT_TRUE(LoadLoginPreferences(helper, protection).userName.isEmpty());
}

TEST_F(LoginPrefsTest, PlainTextPasswordOfAnEarlierInstallationIsAccepted)
{
    putDWord(QStringLiteral("savepassword"), 1);
    putString(QStringLiteral("username"), QStringLiteral("bob"));
    // Also valid Base64, so it must be told apart by failing to unprotect.
    putString(QStringLiteral("password"), QStringLiteral("abcd1234"));
    // Unprotecting fails, so the stored text is taken as the password.
    const LoginPreferences p = LoadLoginPreferences(helper, protection);
    EXPECT_EQ(p.userName, QStringLiteral("bob"));
    EXPECT_EQ(p.password, QStringLiteral("abcd1234"));
}

TEST_F(LoginPrefsTest, ProtectedValueThatDoesNotOpenReadsAsEmpty)
{
    const QString sealed = ProtectPassword(protection, QStringLiteral("secret"));
    ASSERT_FALSE(sealed.isEmpty());
    QByteArray bytes = QByteArray::fromBase64(sealed.toLatin1());
    // Flipping the lowest bit of the last decoded byte keeps the Base64 valid while making the
    // sealed content fail to open.
    bytes[bytes.size() - 1] = char(bytes.back() ^ 0x01);
    const QString tampered = QString::fromLatin1(bytes.toBase64());

    // The key file lost (a new one made), and no key at all (as with a locked keyring).
    SodiumDataProtection newKey{{keyDir.path() + QStringLiteral("/new.key"), false}};
    SodiumDataProtection noKey = keyless();

    // Each case is a stored value and the protection that reads it; every one must give an empty
    // password while the user name still loads.
    const struct {
        const char *what;
        QString stored;
        DataProtection *reader;
    } cases[] = {
        {"altered", tampered, &protection},
        {"another key", sealed, &newKey},
        {"no key", sealed, &noKey},
    };
    putDWord(QStringLiteral("savepassword"), 1);
    putString(QStringLiteral("username"), QStringLiteral("dave"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        putString(QStringLiteral("password"), c.stored);
        // Our own sealed text is never taken for a password typed in an earlier version.
        const LoginPreferences p = LoadLoginPreferences(helper, *c.reader);
        EXPECT_TRUE(p.password.isEmpty()) << p.password.toStdString();
        EXPECT_EQ(p.userName, QStringLiteral("dave"));
    }
    // The original protection still opens the untouched sealed text, so the empty results above
    // come from each case and not from broken sealing.
    EXPECT_EQ(UnprotectPassword(protection, sealed), QStringLiteral("secret"));
}

TEST_F(LoginPrefsTest, PasswordThatCannotBeProtectedIsNotRememberedAndTheOldOneGoes)
{
    LoginChoices first;
    first.savePassword = true;
    first.userNameText = QStringLiteral("olduser");
    first.passwordText = QStringLiteral("old-password");
    ASSERT_EQ(SaveLoginPreferences(helper, protection, first), PreferencesSaved::All);

    SodiumDataProtection noKey = keyless();
    LoginChoices next = first;
    next.userNameText = QStringLiteral("newuser");
    next.passwordText = QStringLiteral("new-password");
    // A protection that cannot seal reports WithoutPassword: the new user name is saved, the
    // earlier sealed password is deleted, and the new password is written nowhere in the hive.
    EXPECT_EQ(SaveLoginPreferences(helper, noKey, next), PreferencesSaved::WithoutPassword);

    EXPECT_EQ(reg.store->readString(RegistryHive::CurrentUser, kKey, QStringLiteral("username")),
              QStringLiteral("newuser"));
    EXPECT_FALSE(
        reg.store->valueExists(RegistryHive::CurrentUser, kKey, QStringLiteral("password")));
    QFile hive(reg.store->hiveFilePath(RegistryHive::CurrentUser));
    ASSERT_TRUE(hive.open(QIODevice::ReadOnly));
    EXPECT_FALSE(hive.readAll().contains("new-password"));
    // Loading with a working protection afterwards gives the new name and an empty password.
    const LoginPreferences p = LoadLoginPreferences(helper, protection);
    EXPECT_EQ(p.userName, QStringLiteral("newuser"));
    EXPECT_TRUE(p.password.isEmpty());
}

TEST_F(LoginPrefsTest, DamagedHiveIsKeptAsideInsteadOfBeingWrittenOver)
{
    putString(QStringLiteral("savelang"), QStringLiteral("1"));
    const QString path = reg.store->hiveFilePath(RegistryHive::CurrentUser);
    // JSON cut off in the middle of an object, so the hive cannot be parsed.
    const QByteArray damaged("{\"format\": 1, \"root\": {\"keys\": {\"Software\": ");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
    }
    // The login window opens its key with create, which writes the hive.
    const LoginPreferences p = LoadLoginPreferences(helper, protection);
    EXPECT_FALSE(p.languageIndex.has_value());
    EXPECT_TRUE(reg.store->keyExists(RegistryHive::CurrentUser, kKey));

    const QStringList kept = QDir(QFileInfo(path).absolutePath())
                                 .entryList({QStringLiteral("user.json.damaged-*")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    QFile keptFile(QFileInfo(path).absolutePath() + QLatin1Char('/') + kept.first());
    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(keptFile.readAll(), damaged);

    // The warning names the kept file, and a second call returns nothing, so the user is told only
    // once.
    const auto told = SettingsSetAsideMessage(*reg.store, LanguageEnglish);
    ASSERT_TRUE(told.has_value());
    EXPECT_TRUE(told->text.contains(keptFile.fileName())) << told->text.toStdString();
    EXPECT_EQ(told->icon, MessageIcon::Warning);
    EXPECT_FALSE(SettingsSetAsideMessage(*reg.store, LanguageEnglish).has_value()) << "told once";
}

TEST_F(LoginPrefsTest, SavePasswordWithoutUserNameGivesEmptyBox)
{
    // savepassword set without a stored user name still ticks the box but leaves both fields
    // empty.
    putDWord(QStringLiteral("savepassword"), 1);
    const LoginPreferences p = LoadLoginPreferences(helper, protection);
    EXPECT_TRUE(p.savePassword);
    EXPECT_TRUE(p.userName.isEmpty());
    EXPECT_TRUE(p.password.isEmpty());
}

TEST_F(LoginPrefsTest, LanguageValueTable)
{
    struct Case {
        const char16_t *stored;
        std::optional<int> expected;
    };
    // Only whole decimal numbers parse; 7 is kept although no such language exists, while empty
    // text, letters or trailing characters give no value.
    const Case cases[] = {
        {u"0", 0}, {u"1", 1}, {u"2", 2}, {u"7", 7}, {u"", std::nullopt}, {u"abc", std::nullopt},
        {u"1x", std::nullopt},
    };
    for (const Case &c : cases) {
        // Each case overwrites the same savelang value before loading.
        putString(QStringLiteral("savelang"), QString::fromUtf16(c.stored));
        EXPECT_EQ(LoadLoginPreferences(helper, protection).languageIndex, c.expected)
            << QString::fromUtf16(c.stored).toStdString();
    }
}

TEST_F(LoginPrefsTest, WrongTypeStopsReadingButKeepsWhatCameBefore)
{
    putDWord(QStringLiteral("savepassword"), 1);
    putString(QStringLiteral("username"), QStringLiteral("carol"));
    putDWord(QStringLiteral("password"), 5);  // wrong type: reading raises
    putString(QStringLiteral("savelang"), QStringLiteral("1"));
    // Reading stops at the mistyped password, so savelang, though valid, is never reached, while
    // savePassword and the user name read before it are kept.
    const LoginPreferences p = LoadLoginPreferences(helper, protection);
    EXPECT_TRUE(p.savePassword);
    EXPECT_EQ(p.userName, QStringLiteral("carol"));
    EXPECT_TRUE(p.password.isEmpty());
    EXPECT_FALSE(p.languageIndex.has_value());
}

} // namespace
} // namespace voltari
