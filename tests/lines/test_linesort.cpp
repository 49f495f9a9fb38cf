/*
 * Tests how line rows are keyed, compared, ordered and coloured. DelaySortKey turns a delay text
 * into a number and maps every non-numeric text to kUnmeasuredDelayKey, which sorts after any
 * measured delay. CompareLineKeys compares two rows on one column and answers -1, 0 or 1, negated
 * when the rows are swapped. SortedRowOrder returns row indices, not rows, and keeps equal keys in
 * their present order both ascending and descending. DelayFill and LineCellPaint choose cell
 * colours from delay bands and from whether the row has focus.
 */
#include "lines/linecolours.h"
#include "lines/linesort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

// Sets only the fields the sorting and painting read; every other field keeps its default.
ps row(const QString &name, const QString &delay, const QString &rate = {},
       const QString &l2tp = {})
{
    ps r;
    r.name = name;
    r.delay = delay;
    r.onlinerate = rate;
    r.l2tpstatus = l2tp;
    return r;
}

TEST(LineSort, DelayKeys)
{
    // "NA", the no-reply text, "timeout" and the empty text share one key, so they tie with one
    // another.
    const std::pair<QString, int> cases[] = {
        {u"0"_s, 0},
        {u"35"_s, 35},
        {u"1200"_s, 1200},
        {u"NA"_s, kUnmeasuredDelayKey},
        {u"超时"_s, kUnmeasuredDelayKey},
        {u"timeout"_s, kUnmeasuredDelayKey},
        {u""_s, kUnmeasuredDelayKey},
    };
    for (const auto &[text, key] : cases)
        EXPECT_EQ(DelaySortKey(text), key) << text.toStdString();
}

TEST(LineSort, ComparesOneColumnByItsKey)
{
    struct Case {
        ps a;
        ps b;
        int column;
        int expected;
    };
    // Columns: 0 is name, 1 is delay by key, 2 is online rate as text ("100%" < "95%" because '1'
    // < '9'), 3 is L2TP text. Column 4 and -1 compare as equal. "NA" against "5000" gives 1, so
    // unmeasured sorts after measured.
    const Case cases[] = {
        {row(u"B"_s, u"NA"_s), row(u"A"_s, u"NA"_s), 0, 1},
        {row(u"a"_s, u"NA"_s), row(u"B"_s, u"NA"_s), 0, 1}, // code units: 'a' > 'B'
        {row(u"A"_s, u"NA"_s), row(u"A"_s, u"NA"_s), 0, 0},
        {row(u"x"_s, u"9"_s), row(u"y"_s, u"10"_s), 1, -1}, // numbers, not text
        {row(u"x"_s, u"NA"_s), row(u"y"_s, u"5000"_s), 1, 1},
        {row(u"x"_s, u"超时"_s), row(u"y"_s, u"NA"_s), 1, 0},
        {row(u"x"_s, u"1"_s, u"100%"_s), row(u"y"_s, u"1"_s, u"95%"_s), 2, -1}, // text
        {row(u"x"_s, u"1"_s, {}, u"yes"_s), row(u"y"_s, u"1"_s, {}, u"-"_s), 3, 1},
        {row(u"x"_s, u"1"_s), row(u"y"_s, u"2"_s), 4, 0},
        {row(u"x"_s, u"1"_s), row(u"y"_s, u"2"_s), -1, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CompareLineKeys(c.a, c.b, c.column), c.expected)
            << c.a.name.toStdString() << " " << c.column;
        // Swapping the rows must negate the answer; a comparison that fails this cannot drive
        // std::sort.
        EXPECT_EQ(CompareLineKeys(c.b, c.a, c.column), -c.expected);
    }
}

std::vector<QString> namesInOrder(const std::vector<ps> &rows, const std::vector<int> &order)
{
    std::vector<QString> names;
    for (int i : order)
        names.push_back(rows[std::size_t(i)].name);
    return names;
}

TEST(LineSort, DelayAscendingPutsMeasuredFirstThenUnmeasuredInTheirOrder)
{
    const std::vector<ps> rows = {row(u"n1"_s, u"NA"_s),  row(u"m300"_s, u"300"_s),
                                  row(u"t"_s, u"超时"_s), row(u"m20"_s, u"20"_s),
                                  row(u"n2"_s, u"NA"_s),  row(u"m20b"_s, u"20"_s)};
    // Ascending puts the two 20s first, in input order, then 300, then n1, t and n2 as they stood.
    // Descending puts the unmeasured rows first, still in input order, and ends with m20 before
    // m20b.
    EXPECT_EQ(namesInOrder(rows, SortedRowOrder(rows, 1, true)),
              (std::vector<QString>{u"m20"_s, u"m20b"_s, u"m300"_s, u"n1"_s, u"t"_s, u"n2"_s}));
    // Descending keeps equal keys in their present order too.
    EXPECT_EQ(namesInOrder(rows, SortedRowOrder(rows, 1, false)),
              (std::vector<QString>{u"n1"_s, u"t"_s, u"n2"_s, u"m300"_s, u"m20"_s, u"m20b"_s}));
}

TEST(LineSort, OtherColumnsAndUnknownColumn)
{
    const std::vector<ps> rows = {row(u"b"_s, u"1"_s, u"95%"_s), row(u"a"_s, u"2"_s, u"100%"_s),
                                  row(u"c"_s, u"3"_s, u"95%"_s)};
    EXPECT_EQ(namesInOrder(rows, SortedRowOrder(rows, 0, true)),
              (std::vector<QString>{u"a"_s, u"b"_s, u"c"_s}));
    // Rate descending as text puts "95%" above "100%"; b and c tie and keep their input order.
    EXPECT_EQ(namesInOrder(rows, SortedRowOrder(rows, 2, false)),
              (std::vector<QString>{u"b"_s, u"c"_s, u"a"_s}));
    // Column 7 makes every pair equal, so the input order b, a, c comes back unchanged.
    EXPECT_EQ(namesInOrder(rows, SortedRowOrder(rows, 7, true)),
              (std::vector<QString>{u"b"_s, u"a"_s, u"c"_s}));
}

TEST(LineSort, ManyEqualKeysSortSafely)
{
    // The old rule answered -1 for equal keys both ways, which std::sort cannot take.
    std::vector<ps> rows;
    // A fixed seed keeps the run repeatable. Two rows in three are "NA" and the rest take delays 0
    // to 3, so most keys tie.
    std::mt19937 random(7);
    for (int i = 0; i < 5000; ++i)
        rows.push_back(row(QString::number(i), (i % 3) ? u"NA"_s : QString::number(random() % 4)));
    const std::vector<int> order = SortedRowOrder(rows, 1, true);
    ASSERT_EQ(order.size(), rows.size());
    // Keys must never fall, and within equal keys the indices must rise, which proves the order is
    // stable.
    for (std::size_t i = 1; i < order.size(); ++i) {
        const int prev = DelaySortKey(rows[std::size_t(order[i - 1])].delay);
        const int next = DelaySortKey(rows[std::size_t(order[i])].delay);
        ASSERT_LE(prev, next);
        if (prev == next) {
            ASSERT_LT(order[i - 1], order[i]);
        }
    }
}

TEST(LineColours, FillByDelay)
{
    // Bands: up to 200 is green, 201–250 lime, 251–300 yellowish, above 300 yellow. "NA" gets no
    // fill, although it shares the unmeasured sort key with the no-reply text.
    const Rgb green{170, 255, 155}, lime{200, 255, 150}, yellowish{225, 255, 140},
        yellow{240, 255, 140};
    const std::pair<QString, std::optional<Rgb>> cases[] = {
        {u"0"_s, green},         {u"200"_s, green},     {u"201"_s, lime},   {u"250"_s, lime},
        {u"251"_s, yellowish},   {u"300"_s, yellowish}, {u"301"_s, yellow}, {u"5000"_s, yellow},
        {u"NA"_s, std::nullopt}, {u"超时"_s, green}, // a no-reply text is not a number: it counts
                                                     // as 0
    };
    for (const auto &[delay, fill] : cases)
        EXPECT_EQ(DelayFill(delay), fill) << delay.toStdString();
}

TEST(LineColours, FocusedRowIsBoldBlueAndMeasuredFillWins)
{
    // A focused unmeasured row gets the light-blue focus fill, bold type and blue text.
    const CellPaint unmeasured = LineCellPaint(u"NA"_s, true);
    EXPECT_EQ(unmeasured.fill, (Rgb{100, 200, 255}));
    EXPECT_TRUE(unmeasured.bold);
    EXPECT_EQ(unmeasured.text, (Rgb{0, 0, 255}));

    // A focused row with delay 260 keeps the yellowish band fill rather than the focus blue, and
    // stays bold.
    const CellPaint measured = LineCellPaint(u"260"_s, true);
    EXPECT_EQ(measured.fill, (Rgb{225, 255, 140}));
    EXPECT_TRUE(measured.bold);

    // Without focus an unmeasured row gets no fill, no bold type and no text colour.
    const CellPaint plain = LineCellPaint(u"NA"_s, false);
    EXPECT_FALSE(plain.fill.has_value());
    EXPECT_FALSE(plain.bold);
    EXPECT_FALSE(plain.text.has_value());
}

} // namespace
} // namespace voltari
