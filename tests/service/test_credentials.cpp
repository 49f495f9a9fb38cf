/*
 * Checks the login hashing helpers: exact outputs for one known user and password, a name in
 * Chinese characters, and the length and case of the outputs. Checks that depend on the build's
 * salt words are skipped or dropped when the build was made with other words.
 */
#include "buildsettings.h"
#include "service/credentials.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

// True only when all five build-time salt settings match the ones the reference values were
// computed with. The expected hashes below only hold in that case.
bool defaultSettings()
{
    return std::strcmp(build::kUserSalt, "kvqa") == 0 && std::strcmp(build::kPassSalt, "mzrte") == 0 &&
           std::strcmp(build::kCheckSaltA, "hqlbnsc") == 0 &&
           std::strcmp(build::kCheckSaltB, "wpodyrf") == 0 &&
           std::strcmp(build::kCheckConstant, "417") == 0;
}

// Reference values computed outside the project (Python hashlib) for the default settings.
TEST(Credentials, KnownValuesForTheDefaultSettings)
{
    if (!defaultSettings())
        GTEST_SKIP() << "built with other salt words";
    const LoginHashes h = ComputeLoginHashes(u"demo"_s, u"demo123"_s);
    EXPECT_EQ(h.userHash, u"f4e7fe4fbf0cdc1b180bec139c30c61a"_s);
    EXPECT_EQ(h.passHash, u"7400ed54068f942d13f623cecec49466"_s);
    EXPECT_EQ(h.viewKey, u"3bbed32f"_s);
    const CheckCodes codes = ComputeCheckCodes(h.userHash, h.passHash);
    EXPECT_EQ(codes.a, u"393d5f90518afb297c5f1b6c1938a706"_s);
    EXPECT_EQ(codes.b, u"c52841c31acae7f6f7bdaabf2533f895"_s);
    EXPECT_EQ(ComputeDialCheckCode(codes.a, codes.b), u"d3c09a90c4b1ae727beb5a176950e4ac"_s);
}

TEST(Credentials, ChineseNamesHashThroughUtf8)
{
    const LoginHashes h = ComputeLoginHashes(u"张三"_s, u"密码"_s);
    EXPECT_EQ(h.viewKey, u"65caae2b"_s);  // independent of the salt words
    if (defaultSettings()) {
        EXPECT_EQ(h.userHash, u"19aafcb48f5736cefa92936e574d595b"_s);
    }
}

TEST(Credentials, ShapeOfEveryValue)
{
    const LoginHashes h = ComputeLoginHashes(u"a"_s, u"b"_s);
    // Both hashes must be 32 hex characters with no uppercase letter, since toLower would
    // otherwise change them.
    for (const QString &hex : {h.userHash, h.passHash}) {
        EXPECT_EQ(hex.size(), 32);
        EXPECT_EQ(hex, hex.toLower());
    }
    EXPECT_EQ(h.viewKey.size(), 8);
    // Changing only the password changes the view key, so the key depends on the password as well
    // as the user.
    EXPECT_NE(ComputeLoginHashes(u"a"_s, u"c"_s).viewKey, h.viewKey);
}

} // namespace
} // namespace voltari
