/*
 * Checks the text helpers: SplitPieces and the Split5/Split10 members of strings, ReplaceText, and
 * the registry access of strings4. A strings object holds one text set by SetText; splitting and
 * replacing work on that text and leave it as is unless told to store the result. A strings4 works
 * on a RegistryStore: SetRootKey picks the hive, OpenKey the key and SetValueName the value that
 * the next read or write uses. Reads can also store what they find into the same text that GetText
 * returns.
 */
#include "textweb/MYString.h"

#include "platform/linux/jsonregistrystore.h"
#include "platform/platform.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

namespace voltari {
using namespace Qt::StringLiterals;
namespace {

// ---- split rule -------------------------------------------------------------------------

struct PiecesCase {
    const char16_t *text;
    const char16_t *separator;
    // The expected result; QString() stands for an empty piece.
    QStringList pieces;
};

class SplitPiecesTest : public ::testing::TestWithParam<PiecesCase> {};

TEST_P(SplitPiecesTest, FollowsTheSplitRule)
{
    const PiecesCase &c = GetParam();
    EXPECT_EQ(SplitPieces(QString::fromUtf16(c.text), QString::fromUtf16(c.separator)), c.pieces);
}

// Traced rule: empty pieces before the end are dropped and later pieces move up, but the piece
// after the last separator is kept even if empty. So "a|" gives {a, ""} and "|||" gives one empty
// piece, while an empty separator returns the whole text.
INSTANTIATE_TEST_SUITE_P(
    Split, SplitPiecesTest,
    ::testing::Values(PiecesCase{u"a|b|c", u"|", {u"a"_s, u"b"_s, u"c"_s}},
                      // the empty middle piece vanishes, later pieces move up
                      PiecesCase{u"a||b", u"|", {u"a"_s, u"b"_s}},
                      PiecesCase{u"|a", u"|", {u"a"_s}},
                      // the tail is kept even when empty
                      PiecesCase{u"a|", u"|", {u"a"_s, QString()}},
                      PiecesCase{u"", u"|", {QString()}}, PiecesCase{u"|||", u"|", {QString()}},
                      PiecesCase{u"no separator", u"|", {u"no separator"_s}},
                      PiecesCase{u"10.0.0.1-10.0.0.2", u"-", {u"10.0.0.1"_s, u"10.0.0.2"_s}},
                      PiecesCase{u"(1.2.3.4)", u"(", {u"1.2.3.4)"_s}},
                      PiecesCase{u"1.2.3.4)", u")", {u"1.2.3.4"_s, QString()}},
                      // separators longer than one character match as a whole
                      PiecesCase{u"a<>b<><>c", u"<>", {u"a"_s, u"b"_s, u"c"_s}},
                      PiecesCase{u"a<b>c<>d", u"<>", {u"a<b>c"_s, u"d"_s}},
                      PiecesCase{u"aaa", u"aa", {u"a"_s}},
                      PiecesCase{u"[area]=[line]", u"]=[", {u"[area"_s, u"line]"_s}},
                      // exact case
                      PiecesCase{u"aXbxc", u"x", {u"aXb"_s, u"c"_s}},
                      PiecesCase{u"北京|上海||广州", u"|", {u"北京"_s, u"上海"_s, u"广州"_s}},
                      PiecesCase{u"a|b", u"", {u"a|b"_s}}));

// The limit caps the number of pieces, and the rest of the text is dropped, not joined into the
// last piece; a limit above the piece count changes nothing.
TEST(SplitPieces, StopsAtTheLimit)
{
    EXPECT_EQ(SplitPieces(u"a|b|c|d"_s, u"|"_s, 2), (QStringList{u"a"_s, u"b"_s}));
    EXPECT_EQ(SplitPieces(u"a|b"_s, u"|"_s, 5), (QStringList{u"a"_s, u"b"_s}));
}

struct Split5Case {
    const char16_t *text;
    const char16_t *separator;
    // Fields that get no piece stay as empty QStrings, so a short result still compares as five
    // fields.
    std::array<QString, 5> fields;
};

class Split5Test : public ::testing::TestWithParam<Split5Case> {};

// Split5 splits the stored text and fills the fields in order, so the text must be set before the
// call.
TEST_P(Split5Test, FillsFiveFields)
{
    const Split5Case &c = GetParam();
    strings s;
    s.SetText(QString::fromUtf16(c.text));
    EXPECT_EQ(s.Split5(QString::fromUtf16(c.separator)), c.fields);
}

// "1|2|3|4||5|6" shows that an empty piece does not take a field: 5 still lands in the fifth.
INSTANTIATE_TEST_SUITE_P(
    Split, Split5Test,
    ::testing::Values(
        Split5Case{u"a|b|c", u"|", {u"a"_s, u"b"_s, u"c"_s, {}, {}}},
        Split5Case{u"a||b", u"|", {u"a"_s, u"b"_s, {}, {}, {}}},
        Split5Case{u"a|", u"|", {u"a"_s, {}, {}, {}, {}}}, Split5Case{u"", u"|", {}},
        Split5Case{u"10.0.0.1-10.0.0.2", u"-", {u"10.0.0.1"_s, u"10.0.0.2"_s, {}, {}, {}}},
        Split5Case{u"(10.1.1.1)", u"(", {u"10.1.1.1)"_s, {}, {}, {}, {}}},
        // seven separators: only the first five pieces are kept
        Split5Case{u"1|2|3|4|5|6|7|8", u"|", {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}},
        Split5Case{u"1|2|3|4||5|6", u"|", {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}}));

TEST(Split10, FillsTenFieldsAndDropsTheRest)
{
    strings s;
    s.SetText(u"0,1,2,3,4,5,6,7,8,9,10,11"_s);
    const auto all = s.Split10(u","_s);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(all[static_cast<size_t>(i)], QString::number(i));

    // Leading and middle empty pieces vanish and the empty tail fills the third field, which
    // equals the default, so only x and y are listed.
    s.SetText(u",x,,y,"_s);
    const std::array<QString, 10> few{u"x"_s, u"y"_s};
    EXPECT_EQ(s.Split10(u","_s), few);
}

TEST(SplitText, GetTextReturnsWhatSetTextStored)
{
    // A new object from NewStrings starts with empty text.
    const auto s = NewStrings();
    EXPECT_TRUE(s->GetText().isEmpty());
    s->SetText(u"线路|1"_s);
    EXPECT_EQ(s->GetText(), u"线路|1"_s);
    EXPECT_EQ(s->Split5(u"|"_s)[1], u"1"_s);
}

// ---- replace ----------------------------------------------------------------------------

struct ReplaceCase {
    const char16_t *text;
    const char16_t *oldText;
    const char16_t *newText;
    // A mask of ReplaceAll and IgnoreCase; 0 replaces only the first exact-case match.
    unsigned flags;
    const char16_t *expected;
};

class ReplaceTextTest : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceTextTest, Replaces)
{
    const ReplaceCase &c = GetParam();
    strings s;
    s.SetText(QString::fromUtf16(c.text));
    // The last argument is false, so only the returned text is checked here, never the stored one.
    EXPECT_EQ(
        s.ReplaceText(QString::fromUtf16(c.oldText), QString::fromUtf16(c.newText), c.flags, false),
        QString::fromUtf16(c.expected));
}

// An empty search text changes nothing, and each original match is replaced once: "aa" with a to
// aa gives "aaaa", not an endless loop.
INSTANTIATE_TEST_SUITE_P(
    Replace, ReplaceTextTest,
    ::testing::Values(ReplaceCase{u"a-b-c", u"-", u"+", 0, u"a+b-c"},
                      ReplaceCase{u"a-b-c", u"-", u"+", ReplaceAll, u"a+b+c"},
                      ReplaceCase{u"Hello hello", u"HELLO", u"bye", IgnoreCase, u"bye hello"},
                      ReplaceCase{u"Hello hello", u"HELLO", u"bye", IgnoreCase | ReplaceAll,
                                  u"bye bye"},
                      ReplaceCase{u"Hello hello", u"hello", u"bye", ReplaceAll, u"Hello bye"},
                      ReplaceCase{u"Hello", u"HELLO", u"bye", 0, u"Hello"},
                      ReplaceCase{u"abc", u"", u"x", ReplaceAll, u"abc"},
                      ReplaceCase{u"abc", u"zz", u"x", ReplaceAll, u"abc"},
                      // the replacement itself is never searched again
                      ReplaceCase{u"aa", u"a", u"aa", ReplaceAll, u"aaaa"},
                      ReplaceCase{u"a, b, c", u", ", u"", ReplaceAll, u"abc"},
                      ReplaceCase{u"线路一线路二", u"线路", u"Line", ReplaceAll, u"Line一Line二"},
                      ReplaceCase{u"", u"a", u"b", ReplaceAll, u""}));

// The fourth argument decides whether the result replaces the stored text; with false, GetText
// still returns the old text.
TEST(ReplaceText, StoresOnlyWhenAsked)
{
    strings s;
    s.SetText(u"one two"_s);
    EXPECT_EQ(s.ReplaceText(u"one"_s, u"1"_s, 0, false), u"1 two"_s);
    EXPECT_EQ(s.GetText(), u"one two"_s);
    EXPECT_EQ(s.ReplaceText(u"two"_s, u"2"_s, 0, true), u"one 2"_s);
    EXPECT_EQ(s.GetText(), u"one 2"_s);
}

// ---- registry ---------------------------------------------------------------------------

class Strings4Test : public ::testing::Test {
protected:
    // Each test gets its own temporary registry. It is declared before s, so it is built first and
    // s can bind to its store.
    test::TempRegistry reg;
    strings4 s{*reg.store};
};

// With or without one leading backslash the path opens the same key, in CurrentUser when no root
// key was set. The second pass opens a key that already exists with create set.
TEST_F(Strings4Test, OpenKeyDropsOneLeadingBackslash)
{
    const QString key = u"Software\\zazirez"_s;
    for (const QString &path : {u"\\Software\\zazirez"_s, u"Software\\zazirez"_s}) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(s.OpenKey(path, true));
        EXPECT_TRUE(reg.store->keyExists(RegistryHive::CurrentUser, key));
    }
    s.SetValueName(u"username"_s);
    s.WriteStringValue(u"alice"_s);
    EXPECT_EQ(reg.store->readString(RegistryHive::CurrentUser, key, u"username"_s), u"alice"_s);

    // Without create, an existing key still opens.
    ASSERT_TRUE(s.OpenKey(u"\\Software\\zazirez"_s, false));
    EXPECT_EQ(s.ReadStringValue(false), u"alice"_s);
}

TEST_F(Strings4Test, OpenKeyWithoutCreateFailsOnAMissingKey)
{
    // OpenKey without create reports false and leaves the registry unchanged.
    EXPECT_FALSE(s.OpenKey(u"\\Software\\missing"_s, false));
    EXPECT_FALSE(reg.store->keyExists(RegistryHive::CurrentUser, u"Software\\missing"_s));
}

// Before any OpenKey, writes go to the hive's root, an empty key path. OpenKey with an empty path
// returns there, and the value name from the first write is still in use.
TEST_F(Strings4Test, EmptyPathAndNoOpenKeyUseTheRoot)
{
    s.SetValueName(u"atroot"_s);
    s.WriteStringValue(u"1"_s); // nothing opened yet
    EXPECT_TRUE(reg.store->valueExists(RegistryHive::CurrentUser, QString(), u"atroot"_s));

    ASSERT_TRUE(s.OpenKey(u"\\Software\\zazirez"_s, true));
    EXPECT_FALSE(s.ValueExists(u"atroot"_s));
    ASSERT_TRUE(s.OpenKey(QString(), false));
    EXPECT_TRUE(s.ValueExists(u"atroot"_s));
    EXPECT_EQ(s.ReadStringValue(false), u"1"_s);
}

// Booleans are stored as DWORD values 0 and 1. ReadBoolValue reads whatever name was set last,
// here autologin.
TEST_F(Strings4Test, WritesAndReadsStringsAndBooleans)
{
    ASSERT_TRUE(s.OpenKey(u"\\Software\\zazirez"_s, true));
    s.SetValueName(u"password"_s);
    s.WriteStringValue(u"密码 1"_s);
    s.SetValueName(u"savepassword"_s);
    s.WriteBoolValue(true);
    s.SetValueName(u"autologin"_s);
    s.WriteBoolValue(false);

    EXPECT_TRUE(s.ReadBoolValue() == false);
    EXPECT_EQ(
        reg.store->readDWord(RegistryHive::CurrentUser, u"Software\\zazirez"_s, u"autologin"_s),
        0u);
    s.SetValueName(u"savepassword"_s);
    EXPECT_TRUE(s.ReadBoolValue());
    EXPECT_EQ(
        reg.store->readDWord(RegistryHive::CurrentUser, u"Software\\zazirez"_s, u"savepassword"_s),
        1u);

    // ReadStringValue(false) only returns the value; with true it also replaces the text that
    // GetText returns.
    s.SetText(u"before"_s);
    s.SetValueName(u"password"_s);
    EXPECT_EQ(s.ReadStringValue(false), u"密码 1"_s);
    EXPECT_EQ(s.GetText(), u"before"_s);
    EXPECT_EQ(s.ReadStringValue(true), u"密码 1"_s);
    EXPECT_EQ(s.GetText(), u"密码 1"_s);
}

TEST_F(Strings4Test, AnyNonZeroDWordIsTrue)
{
    // A DWORD written straight to the store with 7 reads as true, so any non-zero value counts.
    reg.store->createKey(RegistryHive::CurrentUser, u"k"_s);
    reg.store->writeDWord(RegistryHive::CurrentUser, u"k"_s, u"v"_s, 7);
    ASSERT_TRUE(s.OpenKey(u"k"_s, false));
    s.SetValueName(u"v"_s);
    EXPECT_TRUE(s.ReadBoolValue());
}

// A missing value reads as an empty string and false, and a read with true clears the stored text.
// A null value name reads the key's default value.
TEST_F(Strings4Test, MissingValuesReadAsEmptyAndFalse)
{
    ASSERT_TRUE(s.OpenKey(u"\\Software\\zazirez"_s, true));
    s.SetValueName(u"nothing"_s);
    s.SetText(u"old"_s);
    EXPECT_EQ(s.ReadStringValue(true), QString());
    EXPECT_EQ(s.GetText(), QString());
    EXPECT_FALSE(s.ReadBoolValue());
    EXPECT_FALSE(s.ValueExists(u"nothing"_s));

    s.SetValueName(QString()); // the key's default value, never set
    EXPECT_EQ(s.ReadStringValue(false), QString());
}

// Reading a value as the other type throws RegistryError instead of converting, so the string "2"
// is not a boolean. A failed read leaves the values in place.
TEST_F(Strings4Test, ReadingTheOtherTypeRaises)
{
    ASSERT_TRUE(s.OpenKey(u"\\Software\\zazirez"_s, true));
    s.SetValueName(u"flag"_s);
    s.WriteBoolValue(true);
    EXPECT_THROW(s.ReadStringValue(false), RegistryError);
    s.SetValueName(u"text"_s);
    s.WriteStringValue(u"2"_s);
    EXPECT_THROW(s.ReadBoolValue(), RegistryError);
    EXPECT_TRUE(s.ValueExists(u"flag"_s));
    EXPECT_TRUE(s.ValueExists(u"text"_s));
}

// SetRootKey switches the hive for later calls, so nothing lands in CurrentUser.
TEST_F(Strings4Test, RootKeySelectsTheHive)
{
    s.SetRootKey(RegistryHive::LocalMachine);
    ASSERT_TRUE(s.OpenKey(u"\\SOFTWARE\\vpnclient"_s, true));
    s.SetValueName(u"AREACombobox2"_s);
    s.WriteStringValue(u"3"_s);
    EXPECT_EQ(reg.store->readString(RegistryHive::LocalMachine, u"SOFTWARE\\vpnclient"_s,
                                    u"AREACombobox2"_s),
              u"3"_s);
    EXPECT_FALSE(reg.store->keyExists(RegistryHive::CurrentUser, u"SOFTWARE\\vpnclient"_s));
}

TEST(Strings4Platform, NewStrings4UsesTheInstalledStore)
{
    // installPlatform returns the platform it replaces, kept here to be put back. With an empty
    // platform, NewStrings4 throws RegistryError.
    const Platform saved = installPlatform({});
    EXPECT_THROW(NewStrings4(), RegistryError);

    auto tmp = std::make_shared<test::TempRegistry>();
    Platform p;
    // The aliasing shared_ptr constructor points at the store while sharing ownership of the whole
    // TempRegistry.
    p.registry = std::shared_ptr<RegistryStore>(tmp, tmp->store.get());
    installPlatform(p);
    auto s = NewStrings4();
    // After the old platform is back and p is cleared, the write below still reaches tmp's store,
    // so NewStrings4 took the store when it was created rather than on each call.
    installPlatform(saved); // the object keeps the store alive on its own
    p = {};

    ASSERT_TRUE(s->OpenKey(u"\\Software\\zazirez"_s, true));
    s->SetValueName(u"language"_s);
    s->WriteStringValue(u"2"_s);
    EXPECT_EQ(
        tmp->store->readString(RegistryHive::CurrentUser, u"Software\\zazirez"_s, u"language"_s),
        u"2"_s);
}

} // namespace
} // namespace voltari
