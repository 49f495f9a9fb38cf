/*
 * Checks the pure rules behind line changes. They cover how the next tree row is picked, and how
 * the guard flag and the hotkey setting decide a manual change. The file also covers the warning
 * and cleaning texts in each language code, and the status and key names used for hotkeys.
 */
#include "dial/hotkeykeys.h"
#include "dial/linechange.h"

#include <gtest/gtest.h>

namespace voltari {
namespace {

// The focused row (-1 for none), the number of rows, and the row the change should dial next.
struct RowCase {
    int current;
    int rows;
    int next;
};

class NextRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(NextRow, FollowsTheTreeAndWrapsToTheFirst)
{
    EXPECT_EQ(NextLineRow(GetParam().current, GetParam().rows), GetParam().next);
}

// Worked cases: from row 4 of 6 the next is 5; from 5, one past the end wraps to 0; -1 and an
// out-of-range 9 also give 0; with no rows the answer is -1.
INSTANTIATE_TEST_SUITE_P(Table, NextRow,
                         ::testing::Values(RowCase{0, 6, 1}, RowCase{4, 6, 5},
                                           RowCase{5, 6, 0},  // the last row: the first
                                           RowCase{-1, 6, 0}, // no current line
                                           RowCase{0, 1, 0}, RowCase{-1, 0, -1},
                                           RowCase{3, 0, -1}, // rows gone since the dial
                                           RowCase{9, 6, 0}));

TEST(ManualChangeAction, TheGuardRefusesAndTheSettingDecides)
{
    // While the guard is active every press is refused, whatever the setting; otherwise "2"
    // changes the line and any other value, even empty, only starts the guard.
    EXPECT_EQ(ManualChangeAction(true, QStringLiteral("2")), ManualChange::Refused);
    EXPECT_EQ(ManualChangeAction(true, QStringLiteral("1")), ManualChange::Refused);
    EXPECT_EQ(ManualChangeAction(false, QStringLiteral("2")), ManualChange::Change);
    EXPECT_EQ(ManualChangeAction(false, QStringLiteral("1")), ManualChange::GuardOnly);
    EXPECT_EQ(ManualChangeAction(false, QString()), ManualChange::GuardOnly);
}

TEST(LineChangeTexts, InTheThreeLanguages)
{
    EXPECT_EQ(TooFrequentMessage(2),
              QStringLiteral("You replace the IP too much, do not tired, please wait a moment"));
    EXPECT_EQ(TooFrequentMessage(1), QStringLiteral("你更换IP太频繁了，别累坏了，请稍等一下即可"));
    EXPECT_EQ(TooFrequentMessage(3), QStringLiteral("你更換IP太頻繁了，別累壞了，請稍等一下即可"));
    // Language code 0 falls back to the same text as code 1.
    EXPECT_EQ(TooFrequentMessage(0), TooFrequentMessage(1));
    EXPECT_EQ(CleaningStatus(2), QStringLiteral("cleaning IE cache and cookies"));
    EXPECT_EQ(CleaningStatus(1), QStringLiteral("正在清理缓存和cookies"));
    EXPECT_EQ(CleaningStatus(3), QStringLiteral("正在清理緩存和cookies"));
}

TEST(HotkeyFailureStatus, NamesTheKeyAndTheReason)
{
    // A registered key yields an empty status text, so nothing needs showing.
    EXPECT_EQ(HotkeyFailureStatus(HotkeyResult::Registered, QStringLiteral("F6"), 2), QString());
    EXPECT_EQ(HotkeyFailureStatus(HotkeyResult::KeyTaken, QStringLiteral("F6"), 2),
              QStringLiteral("The hotkey is used by another program: F6"));
    EXPECT_EQ(HotkeyFailureStatus(HotkeyResult::Unavailable, QStringLiteral("END"), 2),
              QStringLiteral("This desktop does not allow a global hotkey: END"));
    EXPECT_EQ(HotkeyFailureStatus(HotkeyResult::UnknownKey, QStringLiteral("F9"), 1),
              QStringLiteral("此键盘没有这个热键：F9"));
    EXPECT_EQ(HotkeyFailureStatus(HotkeyResult::KeyTaken, QStringLiteral("F6"), 3),
              QStringLiteral("熱鍵已被其他程序佔用：F6"));
}

TEST(HotkeyKeyName, IsTheNameOfTheTable)
{
    for (const char16_t *name :
         {u"F6", u"F7", u"F8", u"F9", u"F10", u"F11", u"F12", u"HOME", u"END"}) {
        // Each name of the table maps to a code and back to the same name.
        const std::optional<int> code = HotkeyVirtualKey(name);
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(HotkeyKeyName(*code), QString::fromUtf16(name));
    }
    // A code outside the table is written in hexadecimal: 0x41 gives "0x41".
    EXPECT_EQ(HotkeyKeyName(0x41), QStringLiteral("0x41"));
}

} // namespace
} // namespace voltari
