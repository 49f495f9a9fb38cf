/*
 * Checks what IniDocument::parse keeps from a text and how its lookups answer. The parsed document
 * lists sections and keys in order of first appearance and trims names and values. It skips lines
 * it cannot read rather than failing, matches names without regard to case while keeping their
 * stored spelling, and counts only the first value of a repeated key. Unknown names fall back to
 * empty results or a given default.
 */
#include "textweb/inidocument.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

// The CRLF line ends must not leak into names or values, and the lists come back in text order,
// not sorted.
TEST(IniDocument, SectionsAndKeysKeepTheirOrder)
{
    const IniDocument doc = IniDocument::parse(
        u"[Zeta]\r\nb=2\r\na=1\r\n[Alpha]\r\nz=26\r\ny=25\r\nx=24\r\n");
    EXPECT_EQ(doc.sections(), (QStringList{u"Zeta"_s, u"Alpha"_s}));
    EXPECT_EQ(doc.keys(u"Zeta"_s), (QStringList{u"b"_s, u"a"_s}));
    EXPECT_EQ(doc.keys(u"Alpha"_s), (QStringList{u"z"_s, u"y"_s, u"x"_s}));
    EXPECT_EQ(doc.value(u"Alpha"_s, u"y"_s), u"25"_s);
}

// Lines before the first section are dropped even when they hold '=', and lines starting with ';',
// lines without '=' and lines with an empty name add nothing. A value runs from the first '=' on,
// so "k=v=w" yields "v=w". Spaces inside a name stay.
TEST(IniDocument, TrimsNamesAndValuesAndIgnoresNoise)
{
    const QString text = QStringLiteral(
        "stray text before any section\n"
        "stray=also ignored\n"
        "  [  华东 电信 ]  \n"
        "; a comment=not a key\n"
        "\n"
        "   上海 1 号  =  abc,98%,1,3  \r\n"
        "no equals sign here\n"
        "=value without a name\n"
        "k=v=w\n");
    const IniDocument doc = IniDocument::parse(text);
    ASSERT_EQ(doc.sections(), QStringList{QStringLiteral("华东 电信")});
    EXPECT_EQ(doc.keys(QStringLiteral("华东 电信")),
              (QStringList{QStringLiteral("上海 1 号"), QStringLiteral("k")}));
    EXPECT_EQ(doc.value(QStringLiteral("华东 电信"), QStringLiteral("上海 1 号")),
              QStringLiteral("abc,98%,1,3"));
    EXPECT_EQ(doc.value(QStringLiteral("华东 电信"), QStringLiteral("k")), QStringLiteral("v=w"));
}

// Lookups by section and key ignore case, while sections() returns the spelling from the text.
TEST(IniDocument, NamesMatchWithoutRegardToCase)
{
    const IniDocument doc = IniDocument::parse(u"[Area One]\nLine-A=rec\n");
    EXPECT_TRUE(doc.hasSection(u"AREA ONE"_s));
    EXPECT_EQ(doc.entryCount(u"area one"_s), 1);
    EXPECT_EQ(doc.value(u"area one"_s, u"LINE-a"_s), u"rec"_s);
    EXPECT_EQ(doc.sections(), QStringList{u"Area One"_s});  // stored case is kept
}

// "[A]" reopens the earlier "[a]", so z joins it and no third section appears; "X=9" repeats key x
// and neither adds a key nor replaces 1.
TEST(IniDocument, RepeatedSectionContinuesAndFirstValueOfAKeyCounts)
{
    const IniDocument doc = IniDocument::parse(u"[a]\nx=1\n[b]\ny=2\n[A]\nz=3\nX=9\n");
    EXPECT_EQ(doc.sections(), (QStringList{u"a"_s, u"b"_s}));
    EXPECT_EQ(doc.keys(u"a"_s), (QStringList{u"x"_s, u"z"_s}));
    EXPECT_EQ(doc.value(u"a"_s, u"x"_s), u"1"_s);
}

TEST(IniDocument, UnknownNamesAndEmptyText)
{
    const IniDocument empty = IniDocument::parse(u"");
    EXPECT_TRUE(empty.sections().isEmpty());
    EXPECT_EQ(empty.entryCount(u"x"_s), 0);
    // The third argument of value() is what comes back when the section or key is absent.
    EXPECT_EQ(empty.value(u"x"_s, u"y"_s, u"dflt"_s), u"dflt"_s);

    // An HTML error page parses to an empty document, not a failure.
    const IniDocument page = IniDocument::parse(u"<html><body>500 Internal Error</body></html>");
    EXPECT_TRUE(page.sections().isEmpty());

    // A section with no keys still exists, and a last line without a line break is still read.
    const IniDocument doc = IniDocument::parse(u"[s]\n[t]\nk=v");  // last line without a break
    EXPECT_EQ(doc.entryCount(u"s"_s), 0);
    EXPECT_TRUE(doc.hasSection(u"s"_s));
    EXPECT_TRUE(doc.keys(u"nope"_s).isEmpty());
    EXPECT_EQ(doc.value(u"t"_s, u"k"_s), u"v"_s);
}

TEST(IniDocument, NoLimitOnTheNumberOfLines)
{
    QString text = QStringLiteral("[big]\n");
    for (int i = 0; i < 5000; ++i)
        text += QStringLiteral("line%1=rec%1\n").arg(i);
    const IniDocument doc = IniDocument::parse(text);
    EXPECT_EQ(doc.entryCount(u"big"_s), 5000);
    EXPECT_EQ(doc.keys(u"big"_s).last(), u"line4999"_s);
    EXPECT_EQ(doc.value(u"big"_s, u"line2500"_s), u"rec2500"_s);
}

} // namespace
} // namespace voltari
