/*
 * Tests the helpers that turn a line catalogue and a language into table rows and display texts.
 * BuildAreaRows takes one section of an IniDocument, keeps its keys in catalogue order, and splits
 * each value on commas into address, online rate, L2TP flag and mark. A malformed piece stops the
 * build but keeps the rows already made. Chinese texts serve simplified and unset languages; the
 * traditional language gets them through ToTraditional.
 */
#include "lines/linerows.h"
#include "shell/language.h"
#include "textweb/codecs.h"
#include "textweb/inidocument.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

TEST(LineRows, L2tpTextsByLanguage)
{
    struct Case {
        int flag;
        int language;
        QString expected;
    };
    // Only flag 1 counts as supported: 0, 7 and -1 all give the negative text. An unset language
    // gets the same text as simplified.
    const Case cases[] = {
        {1, LanguageEnglish, u"yes"_s},
        {0, LanguageEnglish, u"-"_s},
        {7, LanguageEnglish, u"-"_s},
        {1, LanguageSimplified, u"支持"_s},
        {0, LanguageSimplified, u"不支持"_s},
        {1, LanguageUnset, u"支持"_s},
        {1, LanguageTraditional, ToTraditional(u"支持"_s)},
        {-1, LanguageTraditional, ToTraditional(u"不支持"_s)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(L2tpStatusText(c.flag, c.language), c.expected) << c.flag << " " << c.language;
}

TEST(LineRows, DecimalIntegersOnly)
{
    struct Case {
        QString text;
        bool ok;
        int value;
    };
    // Surrounding spaces and a leading sign are accepted. Fractions, hex, full-width digits and a
    // value too large for int are refused. The value is checked only where parsing succeeds.
    const Case cases[] = {
        {u"1"_s, true, 1},    {u" 42 "_s, true, 42},
        {u"-3"_s, true, -3},  {u"+7"_s, true, 7},
        {u""_s, false, 0},    {u"NA"_s, false, 0},
        {u"1.5"_s, false, 0}, {u"0x10"_s, false, 0},
        {u"１"_s, false, 0},  {u"99999999999"_s, false, 0},
    };
    for (const Case &c : cases) {
        int value = 0;
        EXPECT_EQ(ReadDecimalInt(c.text, &value), c.ok) << c.text.toStdString();
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text.toStdString();
        }
    }
}

// East mixes key case and has a key with an empty value. West's only value has an empty
// online-rate piece, which the shift test relies on.
IniDocument catalogue()
{
    return IniDocument::parse(u"[East]\r\n"
                              "Ab1=srv1,76%,1,2\r\n"
                              "Cd1=srv2,44%,0,3\r\n"
                              "Empty=\r\n"
                              "Ab2=srv3,100%,1,1\r\n"
                              "AB3=srv4,5%,1,1\r\n"
                              "[West]\r\n"
                              "w1=srv5,,1,4\r\n"_s);
}

QStringList names(const AreaRows &rows)
{
    QStringList out;
    for (const ps &row : rows.rows)
        out.append(row.name);
    return out;
}

TEST(LineRows, AreaRowsInCatalogueOrderWithFields)
{
    const IniDocument doc = catalogue();
    // The area is asked for as "east" yet finds the [East] section.
    const AreaRows rows = BuildAreaRows(doc, u"east"_s, QString(), LanguageEnglish);
    EXPECT_TRUE(rows.error.isEmpty());
    // The line with an empty value gets no row.
    EXPECT_EQ(names(rows), QStringList({u"Ab1"_s, u"Cd1"_s, u"Ab2"_s, u"AB3"_s}));
    // The address is stored decoded. The delay is "NA" and losttimes is zero until the line is
    // measured.
    const ps &first = rows.rows.front();
    EXPECT_EQ(first.ip, LayeredDecodeB(u"srv1"_s));
    EXPECT_EQ(first.delay, u"NA"_s);
    EXPECT_EQ(first.onlinerate, u"76%"_s);
    EXPECT_EQ(first.l2tpstatus, u"yes"_s);
    EXPECT_EQ(first.marknum, u"2"_s);
    EXPECT_EQ(first.losttimes, 0);
    EXPECT_EQ(rows.rows[1].l2tpstatus, u"-"_s);
}

TEST(LineRows, SearchIsACaseSensitiveSubstringTest)
{
    const IniDocument doc = catalogue();
    // "ab" matches neither Ab1 nor Ab2, and "B3" matches only AB3, so the search text is tested
    // against the row name.
    EXPECT_EQ(names(BuildAreaRows(doc, u"East"_s, u"Ab"_s, 1)), QStringList({u"Ab1"_s, u"Ab2"_s}));
    EXPECT_EQ(names(BuildAreaRows(doc, u"East"_s, u"ab"_s, 1)), QStringList());
    EXPECT_EQ(names(BuildAreaRows(doc, u"East"_s, u"B3"_s, 1)), QStringList({u"AB3"_s}));
}

TEST(LineRows, EmptyOnlineRateShiftsTheFlagIntoItsPlace)
{
    // "w1=srv5,,1,4": the empty piece is dropped, so the flag reads as the online rate.
    const AreaRows rows = BuildAreaRows(catalogue(), u"West"_s, QString(), LanguageEnglish);
    // Trace of "srv5,,1,4": dropping the empty piece leaves srv5, 1, 4, so rate is "1", the flag
    // is 4 (not supported, "-") and there is no piece left for the mark.
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.rows[0].onlinerate, u"1"_s);
    EXPECT_EQ(rows.rows[0].l2tpstatus, u"-"_s); // flag position now holds the mark 4
    EXPECT_EQ(rows.rows[0].marknum, QString());
}

TEST(LineRows, MalformedFlagEndsTheLoadKeepingEarlierRows)
{
    // ok1 becomes a row. "yes" in the flag place stops the build, so ok2 is never read.
    const IniDocument doc =
        IniDocument::parse(u"[A]\nok1=s,1%,1,2\nbad=s,2%,yes,2\nok2=s,3%,0,2\n"_s);
    const AreaRows rows = BuildAreaRows(doc, u"A"_s, QString(), LanguageEnglish);
    EXPECT_EQ(names(rows), QStringList({u"ok1"_s}));
    EXPECT_EQ(rows.error, u"'yes' is not a valid integer value"_s);
}

TEST(LineRows, UnknownAreaGivesNothing)
{
    // A section that is not in the catalogue gives no rows and no error text.
    const AreaRows rows = BuildAreaRows(catalogue(), u"North"_s, QString(), 1);
    EXPECT_TRUE(rows.rows.empty());
    EXPECT_TRUE(rows.error.isEmpty());
}

TEST(LineRows, LineLabelConvertsOnlyThePrefix)
{
    // Only the prefix changes with the language; the line name passes through untouched, even
    // under traditional.
    EXPECT_EQ(LineLabelText(u"上海电信01"_s, LanguageEnglish), u"Line:上海电信01"_s);
    EXPECT_EQ(LineLabelText(u"上海电信01"_s, LanguageSimplified), u"当前节点：上海电信01"_s);
    EXPECT_EQ(LineLabelText(u"上海电信01"_s, LanguageTraditional),
              ToTraditional(u"当前节点："_s) + u"上海电信01"_s);
}

TEST(LineRows, ProbeRefusalByLanguage)
{
    EXPECT_EQ(ProbeRunningMessage(LanguageEnglish), u"please close bat speed"_s);
    EXPECT_EQ(ProbeRunningMessage(LanguageUnset), u"请先关闭测速"_s);
    EXPECT_EQ(ProbeRunningMessage(LanguageTraditional), ToTraditional(u"请先关闭测速"_s));
}

} // namespace
} // namespace voltari
