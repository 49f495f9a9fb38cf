/*
 * Tests for SodiumDataProtection, which seals byte arrays with a key kept in a file and opens them
 * again, returning no value when anything is wrong. Each fixture test works inside its own
 * temporary folder, with the key under a keys subfolder that does not exist yet, so the first
 * protect call has to create the folder and a private 32-byte key file. The sealed form is checked
 * for length, version byte, a fresh nonce on each call and refusal of any change. The last two
 * tests check how defaultOptions picks the key file path from the environment.
 */
#include "envguard.h"
#include "platform/linux/sodiumdataprotection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace voltari {
namespace {

// Sealed length is plain length plus 41, so the 15-byte "secret password" seals to 56 bytes; byte
// 0 is the version and bytes 1 to 24 are the nonce.
constexpr qsizetype kOverhead = 1 + 24 + 16; // version, nonce, authentication tag

class DataProtectionTest : public ::testing::Test {
protected:
    // The keys subfolder is not made here, so protection must create it unless a test makes it
    // first.
    QString keyPath(const QString &name = QStringLiteral("protection.key")) const
    {
        return m_dir.path() + QStringLiteral("/keys/") + name;
    }
    SodiumDataProtection make(const QString &path) const
    {
        // With the secret service off, the key comes only from the file at path.
        return SodiumDataProtection({path, /*trySecretService=*/false});
    }
    QTemporaryDir m_dir;
};

// All 256 byte values, including NUL and bytes that are not valid UTF-8, so binary input must
// survive unchanged.
QByteArray allByteValues()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

TEST_F(DataProtectionTest, RoundTrips)
{
    // Cases are empty, ASCII, multibyte UTF-8, every byte value, and 1 << 20 = 1048576 bytes.
    const QByteArray cases[] = {
        QByteArray(),    QByteArray("secret password"), QString::fromUtf8("密码 pässwörd").toUtf8(),
        allByteValues(), QByteArray(1 << 20, 'z'),
    };
    SodiumDataProtection protection = make(keyPath());
    for (const QByteArray &plain : cases) {
        SCOPED_TRACE(plain.size());
        const QByteArray sealed = protection.protect(plain);
        ASSERT_EQ(sealed.size(), plain.size() + kOverhead);
        EXPECT_EQ(sealed.at(0), char(0x01));
        // For empty input, left(32) is empty and indexOf finds an empty array at 0, hence the
        // expected 0 instead of -1.
        EXPECT_EQ(sealed.indexOf(plain.left(32)), plain.isEmpty() ? 0 : -1) << "no clear text";
        const std::optional<QByteArray> opened = protection.unprotect(sealed);
        ASSERT_TRUE(opened.has_value());
        EXPECT_EQ(*opened, plain);
    }
}

TEST_F(DataProtectionTest, KeyFileKeepsTheKeyForLaterInstances)
{
    // The second instance has no key in memory, so it can only open this by reading the file the
    // first one wrote.
    const QByteArray sealed = make(keyPath()).protect("remembered");
    ASSERT_FALSE(sealed.isEmpty());
    EXPECT_EQ(make(keyPath()).unprotect(sealed), QByteArray("remembered"));
}

TEST_F(DataProtectionTest, EveryProtectUsesAFreshNonce)
{
    SodiumDataProtection protection = make(keyPath());
    const QByteArray first = protection.protect("same text");
    const QByteArray second = protection.protect("same text");
    EXPECT_NE(first, second);
    // Comparing bytes 1 to 24 shows that the nonce itself differs, not only the ciphertext.
    EXPECT_NE(first.mid(1, 24), second.mid(1, 24));
}

TEST_F(DataProtectionTest, AnyAlteredByteIsRefused)
{
    SodiumDataProtection protection = make(keyPath());
    const QByteArray sealed = protection.protect("do not touch");
    for (qsizetype i = 0; i < sealed.size(); ++i) {
        // Both the lowest and highest bit of every byte are tried, covering the version byte,
        // nonce, ciphertext and tag.
        for (char flip : {char(0x01), char(0x80)}) {
            QByteArray altered = sealed;
            altered[i] = char(altered[i] ^ flip);
            EXPECT_FALSE(protection.unprotect(altered).has_value()) << "byte " << i;
        }
    }
    // The untouched form still opens, so the refusals above are not caused by a broken key.
    EXPECT_TRUE(protection.unprotect(sealed).has_value());
}

TEST_F(DataProtectionTest, TruncatedOrExtendedFormIsRefused)
{
    SodiumDataProtection protection = make(keyPath());
    const QByteArray sealed = protection.protect("whole");
    // Every prefix from 0 bytes up to one byte short, then one extra trailing NUL, must be
    // refused.
    for (qsizetype length = 0; length < sealed.size(); ++length)
        EXPECT_FALSE(protection.unprotect(sealed.left(length)).has_value()) << length;
    EXPECT_FALSE(protection.unprotect(sealed + '\0').has_value());
}

TEST_F(DataProtectionTest, AnotherKeyCannotOpenIt)
{
    const QByteArray sealed = make(keyPath()).protect("mine");
    SodiumDataProtection other = make(keyPath(QStringLiteral("other.key")));
    EXPECT_FALSE(other.unprotect(sealed).has_value());
    // The other key still works on its own data, so the refusal above comes from the key mismatch
    // alone.
    EXPECT_TRUE(other.unprotect(other.protect("theirs")).has_value());
}

TEST_F(DataProtectionTest, KeyFileIsCreatedPrivate)
{
    SodiumDataProtection protection = make(keyPath());
    ASSERT_FALSE(protection.protect("x").isEmpty());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(keyPath()).constData(), &st), 0);
    // Masking with 07777 also catches setuid, setgid and sticky bits; only owner read and write
    // may remain.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    ASSERT_EQ(::stat(QFile::encodeName(m_dir.path() + QStringLiteral("/keys")).constData(), &st),
              0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_F(DataProtectionTest, KeyFileOfTheWrongSizeIsRefusedAndKept)
{
    const QByteArray sealedWithGoodKey = make(keyPath(QStringLiteral("good.key"))).protect("x");
    // Sizes around the expected 32: empty, one short, one over, and double.
    for (int size : {0, 31, 33, 64}) {
        SCOPED_TRACE(size);
        const QString path = keyPath(QStringLiteral("bad%1.key").arg(size));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'k'));
        file.close();

        SodiumDataProtection protection = make(path);
        EXPECT_TRUE(protection.protect("secret").isEmpty());
        EXPECT_FALSE(protection.unprotect(sealedWithGoodKey).has_value());
        // The bad key file keeps its size, so it was neither overwritten nor replaced with a new
        // key.
        EXPECT_EQ(QFileInfo(path).size(), size);
    }
}

TEST_F(DataProtectionTest, LinkInPlaceOfTheKeyFileIsNotFollowed)
{
    QDir().mkpath(m_dir.path() + QStringLiteral("/keys"));
    const QString target = m_dir.path() + QStringLiteral("/elsewhere.key");
    // A dangling symlink sits where the key file belongs; following it would create target.
    ASSERT_TRUE(QFile::link(target, keyPath()));
    EXPECT_TRUE(make(keyPath()).protect("x").isEmpty());
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(DataProtectionTest, KeyFolderThatCannotBeMadeGivesNoKey)
{
    // A plain file named blocker stands where the key folder would have to be created.
    QFile blocker(m_dir.path() + QStringLiteral("/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SodiumDataProtection protection = make(m_dir.path() + QStringLiteral("/blocker/k.key"));
    EXPECT_TRUE(protection.protect("x").isEmpty());
}

TEST(DataProtectionOptionsTest, KeyFileFromTheEnvironmentTurnsTheSecretServiceOff)
{
    test::EnvGuard keyFile("VOLTARI_KEY_FILE", QByteArray("/tmp/voltari-test/some.key"));
    const SodiumDataProtection::Options options = SodiumDataProtection::defaultOptions();
    EXPECT_EQ(options.keyFilePath, QStringLiteral("/tmp/voltari-test/some.key"));
    EXPECT_FALSE(options.trySecretService);
}

TEST(DataProtectionOptionsTest, DefaultKeyFileIsUnderTheDataFolder)
{
    QTemporaryDir dir;
    // With VOLTARI_KEY_FILE absent, the path is derived from XDG_DATA_HOME and the secret service
    // stays on.
    test::EnvGuard keyFile("VOLTARI_KEY_FILE", std::nullopt);
    test::EnvGuard data("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    const SodiumDataProtection::Options options = SodiumDataProtection::defaultOptions();
    EXPECT_EQ(options.keyFilePath, dir.path() + QStringLiteral("/voltari/protection.key"));
    EXPECT_TRUE(options.trySecretService);
}

} // namespace
} // namespace voltari
