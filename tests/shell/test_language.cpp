/*
 * Checks the shell's language rules: how a numeric language code picks between an English and a
 * Simplified literal, with Traditional derived from the Simplified text by conversion, how
 * language box indices map to codes, and how the caption table that labels each window is shaped.
 * One test changes the shared session language, so it resets the session before and after. The
 * caption tests look rows up by window and target name and check their texts in each language.
 */
#include "shell/language.h"
#include "shell/pas_comm.h"
#include "textweb/codecs.h"

#include <QSet>

#include <gtest/gtest.h>

namespace voltari {
namespace {

TEST(Language, DisplayRulePicksTheLiteralByCode)
{
    // Each case pairs a code with the text it must give: codes 0, 1 and an unknown code such as 9
    // all fall to the Simplified literal, 2 gives English and 3 gives the Traditional form.
    struct Case {
        int code;
        const char16_t *expected;
    };
    const Case cases[] = {
        {0, u"断开连接"}, {1, u"断开连接"}, {2, u"Disconnect"}, {3, u"斷開連接"}, {9, u"断开连接"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DisplayText(c.code, u"Disconnect", u"断开连接"), QString::fromUtf16(c.expected))
            << c.code;
}

TEST(Language, TrFollowsTheSessionLanguage)
{
    // The session is reset first so the default language is known (Simplified, by the first
    // expectation), and again at the end so no later test starts in Traditional.
    ResetSession();
    EXPECT_EQ(Tr(u"Exit", u"退出"), QStringLiteral("退出"));
    Session().LanguageCode = LanguageEnglish;
    EXPECT_EQ(Tr(u"Exit", u"退出"), QStringLiteral("Exit"));
    Session().LanguageCode = LanguageTraditional;
    // The Traditional result is compared with the converter's own output, not a fixed string, so
    // the test follows whatever ToTraditional produces.
    EXPECT_EQ(Tr(u"Exit", u"退出"), ToTraditional(QStringLiteral("退出")));
    ResetSession();
}

TEST(Language, BoxIndexGivesCode)
{
    // Index -1 (nothing selected) gives code 0, indices 0 to 2 give codes 1 to 3, and anything
    // past the end, such as 3 or 99, falls back to code 1.
    const std::pair<int, int> cases[] = {{-1, 0}, {0, 1}, {1, 2}, {2, 3}, {3, 1}, {99, 1}};
    for (const auto &[index, code] : cases)
        EXPECT_EQ(LanguageCodeForIndex(index), code) << index;
}

TEST(Language, DoubleClickTogglesBetweenFirstTwoAndFallsBackToSimplified)
{
    EXPECT_EQ(LanguageIndexAfterDoubleClick(0), 1);
    EXPECT_EQ(LanguageIndexAfterDoubleClick(1), 0);
    EXPECT_EQ(LanguageIndexAfterDoubleClick(2), 0);  // Traditional goes to Simplified, not English
}

TEST(Language, BoxItemsInOrder)
{
    const auto items = LanguageBoxItems();
    // Three items in the same order as the indices that LanguageCodeForIndex maps, so item n is
    // the language of index n.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(QString::fromUtf16(items[0]), QStringLiteral("简体中文"));
    EXPECT_EQ(QString::fromUtf16(items[1]), QStringLiteral("English"));
    EXPECT_EQ(QString::fromUtf16(items[2]), QStringLiteral("繁体中文"));
}

TEST(CaptionTable, TitleComesFirstAndTargetsAreUnique)
{
    const auto rows = CaptionTable();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().window, CaptionWindow::Application);
    EXPECT_EQ(rows.front().kind, CaptionKind::Title);

    QSet<QString> seen;
    for (const CaptionRow &row : rows) {
        // The key joins window, target, column and kind, so one target may have several rows only
        // if their column or kind differ; a repeat fails with the key printed.
        const QString id = QString::number(int(row.window)) + u'/' +
                           QString::fromLatin1(row.target) + u'/' + QString::number(row.column) +
                           u'/' + QString::number(int(row.kind));
        EXPECT_FALSE(seen.contains(id)) << id.toStdString();
        seen.insert(id);
        EXPECT_NE(QString::fromUtf16(row.english), QString());
        EXPECT_NE(QString::fromUtf16(row.simplified), QString());
    }
}

// Returns the first row for the window and target, whatever its column or kind, or null when none
// matches.
const CaptionRow *findRow(CaptionWindow window, const char *target)
{
    for (const CaptionRow &row : CaptionTable())
        if (row.window == window && qstrcmp(row.target, target) == 0)
            return &row;
    return nullptr;
}

TEST(CaptionTable, TextsInEachLanguage)
{
    struct Case {
        CaptionWindow window;
        const char *target;
        int code;
        const char16_t *expected;
    };
    const Case cases[] = {
        {CaptionWindow::Login, "btn_login", 1, u"登  录"},
        {CaptionWindow::Login, "btn_login", 2, u"Login"},
        {CaptionWindow::Main, "N2", 0, u"用户管理"},
        {CaptionWindow::Main, "N18", 1, u"启动连接"},
        {CaptionWindow::Main, "statuslabel", 2, u"Disconnected"},
        {CaptionWindow::Main, "btn_disconn", 3, u"斷開連接"},
        // The login status line shows the converted title in Traditional, not a welcome text.
        {CaptionWindow::Login, "Label3", 1, u"欢迎使用Voltari网络加速器 v2.5"},
        {CaptionWindow::Login, "Label3", 2, u"Welcome to use QX Network Client v2.5"},
        {CaptionWindow::Login, "Label3", 3, u"Voltari網絡加速器 v2.5"},
    };
    for (const Case &c : cases) {
        const CaptionRow *row = findRow(c.window, c.target);
        ASSERT_NE(row, nullptr) << c.target;
        EXPECT_EQ(CaptionText(*row, c.code), QString::fromUtf16(c.expected))
            << c.target << " " << c.code;
    }
}

TEST(CaptionTable, TraditionalKeepsTheLengthOfEverySimplifiedCaption)
{
    for (const CaptionRow &row : CaptionTable()) {
        // A row with a traditionalSource converts that text instead of its Simplified one, which
        // is how Label3 gets the converted title in Traditional; equal lengths show the conversion
        // maps character for character.
        const QString source = QString::fromUtf16(row.traditionalSource ? row.traditionalSource
                                                                        : row.simplified);
        EXPECT_EQ(CaptionText(row, LanguageTraditional).size(), source.size()) << row.target;
    }
}

TEST(CaptionTable, HeadersCoverTheFourColumns)
{
    QSet<int> columns;
    for (const CaptionRow &row : CaptionTable())
        if (row.kind == CaptionKind::ColumnHeader)
            columns.insert(row.column);
    // The header rows must name exactly columns 0 to 3, no more and no fewer.
    EXPECT_EQ(columns, (QSet<int>{0, 1, 2, 3}));
}

} // namespace
} // namespace voltari
