#include "platform/linux/jsonregistrystore.h"
#include "platform/linux/sodiumdataprotection.h"
#include "shell/loginprefs.h"
#include "support/testenv.h"
#include "textweb/MYString.h"

#include <QFile>

#include <gtest/gtest.h>

namespace voltari {
namespace {

const QString kKey = QStringLiteral("Software\\zazirez");

class LoginPrefsTest : public ::testing::Test {
protected:
    test::TempRegistry reg;
    QTemporaryDir keyDir;
    SodiumDataProtection protection{{keyDir.path() + QStringLiteral("/k.key"), false}};
    strings4 helper{*reg.store};

    void SetUp() override { reg.store->createKey(RegistryHive::CurrentUser, kKey); }

    void putString(const QString &name, const QString &value)
    {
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
    c.userNameText = QStringLiteral("  张三 & co ");
    c.passwordText = QStringLiteral("pa ss=字");
    ASSERT_TRUE(SaveLoginPreferences(helper, protection, c));

    strings4 again(*reg.store);
    const LoginPreferences p = LoadLoginPreferences(again, protection);
    EXPECT_TRUE(p.savePassword);
    EXPECT_EQ(p.userName, c.userNameText);  // as typed, not trimmed
    EXPECT_EQ(p.password, c.passwordText);
    EXPECT_EQ(p.languageIndex, 2);
    EXPECT_EQ(reg.store->readDWord(RegistryHive::CurrentUser, kKey, QStringLiteral("saveautodial")),
              0u);
}

TEST_F(LoginPrefsTest, PasswordIsNeverStoredInTheClear)
{
    LoginChoices c;
    c.savePassword = true;
    c.userNameText = QStringLiteral("alice");
    c.passwordText = QStringLiteral("s3cret-Passw0rd");
    ASSERT_TRUE(SaveLoginPreferences(helper, protection, c));

    const QString stored =
        reg.store->readString(RegistryHive::CurrentUser, kKey, QStringLiteral("password"));
    EXPECT_NE(stored, c.passwordText);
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
    ASSERT_TRUE(SaveLoginPreferences(helper, protection, c));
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
    const LoginPreferences p = LoadLoginPreferences(helper, protection);
    EXPECT_EQ(p.userName, QStringLiteral("bob"));
    EXPECT_EQ(p.password, QStringLiteral("abcd1234"));
}

TEST_F(LoginPrefsTest, TamperedProtectedValueIsNotDecryptedIntoSomethingElse)
{
    const QString sealed = ProtectPassword(protection, QStringLiteral("secret"));
    ASSERT_FALSE(sealed.isEmpty());
    QByteArray bytes = QByteArray::fromBase64(sealed.toLatin1());
    bytes[bytes.size() - 1] = char(bytes.back() ^ 0x01);
    const QString tampered = QString::fromLatin1(bytes.toBase64());
    // It does not unprotect, so it reads as a plain value, never as "secret".
    EXPECT_EQ(UnprotectPassword(protection, tampered), tampered);
    EXPECT_EQ(UnprotectPassword(protection, sealed), QStringLiteral("secret"));
}

TEST_F(LoginPrefsTest, SavePasswordWithoutUserNameGivesEmptyBox)
{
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
    const Case cases[] = {
        {u"0", 0}, {u"1", 1}, {u"2", 2}, {u"7", 7}, {u"", std::nullopt}, {u"abc", std::nullopt},
        {u"1x", std::nullopt},
    };
    for (const Case &c : cases) {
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
    const LoginPreferences p = LoadLoginPreferences(helper, protection);
    EXPECT_TRUE(p.savePassword);
    EXPECT_EQ(p.userName, QStringLiteral("carol"));
    EXPECT_TRUE(p.password.isEmpty());
    EXPECT_FALSE(p.languageIndex.has_value());
}

} // namespace
} // namespace voltari
