// The line view of the real main window, driven offscreen.
#include "lines/linetreemodel.h"
#include "shell/language.h"
#include "shell/mainwindowtest.h"
#include "support/messageboxdriver.h"
#include "textweb/codecs.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

// Each bracketed section is an area and each line under it a line of that area. The third
// comma-separated field feeds the L2TP column as 1 or 0. West's "AB1" differs from East's "Ab1"
// only in case. In [Bad], the "yes" where a number belongs stops the load after "good".
const QString kCatalogue = u"[East]\r\n"
                           "Ab1=s1,76%,1,2\r\n"
                           "Cd1=s2,44%,0,3\r\n"
                           "Ab2=s3,100%,1,1\r\n"
                           "[West]\r\n"
                           "W1=s4,10%,1,1\r\n"
                           "AB1=s5,20%,0,1\r\n"
                           "[Bad]\r\n"
                           "good=s6,1%,1,1\r\n"
                           "broken=s7,2%,yes,1\r\n"
                           "after=s8,3%,1,1\r\n"_s;

// Every test starts with kCatalogue loaded. A test that needs other lines loads its own catalogue
// before calling openMain, and the window then shows that one.
class LineView : public test::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        loadCatalogue(kCatalogue);
    }

    // Gives the names in the model's current row order, so the result reflects both the last
    // search and the last sort.
    QStringList rowNames() const
    {
        QStringList names;
        for (const ps &row : frm->vt1Model->rows())
            names.append(row.name);
        return names;
    }

    static QStringList items(const QComboBox *box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out.append(box->itemText(i));
        return out;
    }

    // Clicks the centre of the row's first cell in viewport coordinates, the way a user would,
    // instead of setting the current index directly.
    void clickRow(int row)
    {
        const QRect rect = frm->vt1->visualRect(frm->vt1Model->index(row, 0));
        QTest::mouseClick(frm->vt1->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // The press and release reach the window as the windowing system sends them, so the
    // context menu event follows as it would for a user.
    void rightClickRowThroughTheWindow(int row)
    {
        const QRect rect = frm->vt1->visualRect(frm->vt1Model->index(row, 0));
        const QPoint at = frm->vt1->viewport()->mapTo(frm.get(), rect.center());
        QTest::mouseClick(frm->windowHandle(), Qt::RightButton, {}, at);
    }

    // Clicks 10 pixels right of the section's left edge in the header viewport, so the click lands
    // inside the wanted column.
    void clickHeader(int column)
    {
        QHeaderView *header = frm->vt1->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 10, 11));
    }
};

TEST_F(LineView, SearchIsCaseSensitiveAndSelectsTheFirstRow)
{
    Tfrmmain &w = openMain();
    ASSERT_EQ(w.AreaTxt2->currentText(), u"East"_s);

    w.linenametxt->setText(u"Ab"_s);
    QTest::mouseClick(w.linenamesearch, Qt::LeftButton);
    EXPECT_EQ(rowNames(), QStringList({u"Ab1"_s, u"Ab2"_s}));
    // The tree shows only the matches. The line box keeps all three lines of East and just moves
    // to the first match.
    EXPECT_EQ(w.IPAddrTxt->currentText(), u"Ab1"_s);
    EXPECT_EQ(items(w.IPAddrTxt), QStringList({u"Ab1"_s, u"Cd1"_s, u"Ab2"_s}));
    EXPECT_EQ(w.linenametxt->text(), u"Ab"_s);

    // Enter in the search box runs the same search; "ab" matches none of "Ab1", "Ab2".
    w.linenametxt->setText(u"ab"_s);
    QTest::keyClick(w.linenametxt, Qt::Key_Return);
    EXPECT_TRUE(rowNames().isEmpty());
    EXPECT_EQ(w.IPAddrTxt->currentIndex(), 0);
    EXPECT_EQ(items(w.IPAddrTxt).size(), 3);

    // An empty search lists the whole area again.
    w.linenametxt->clear();
    w.linenamesearchClick();
    EXPECT_EQ(rowNames(), QStringList({u"Ab1"_s, u"Cd1"_s, u"Ab2"_s}));
}

TEST_F(LineView, SearchStaysInTheChosenArea)
{
    Tfrmmain &w = openMain();
    w.AreaTxt2->setFocus();
    QTest::keyClick(w.AreaTxt2, Qt::Key_Down); // a user's choice runs the change handler
    ASSERT_EQ(w.AreaTxt2->currentText(), u"West"_s);
    EXPECT_EQ(rowNames(), QStringList({u"W1"_s, u"AB1"_s}));

    w.linenametxt->setText(u"ab"_s);
    w.linenamesearchClick();
    EXPECT_TRUE(rowNames().isEmpty()); // "ab" does not match "AB1"
    w.linenametxt->setText(u"AB"_s);
    w.linenamesearchClick();
    EXPECT_EQ(w.AreaTxt2->currentText(), u"West"_s);
    EXPECT_EQ(rowNames(), QStringList({u"AB1"_s}));
    EXPECT_EQ(w.IPAddrTxt->currentText(), u"AB1"_s);
}

TEST_F(LineView, HeaderClicksFlipTheDirectionAndSort)
{
    Tfrmmain &w = openMain();
    w.vt1Model->setDelay(0, u"120"_s); // Ab1
    w.vt1Model->setDelay(2, u"35"_s);  // Ab2; Cd1 stays "NA"
    QHeaderView *header = w.vt1->header();
    EXPECT_EQ(header->sortIndicatorSection(), 1);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);

    struct Step {
        int column;
        Qt::SortOrder order;
        QStringList rows;
    };
    // Each click flips the direction, even when it moves to another column. Column 1 starts
    // ascending, so its first click gives descending, and moving to column 0 after an ascending
    // sort gives descending again. Column 1 compares delays as numbers (35 before 120), with "NA"
    // after every number when ascending and first when descending.
    const Step steps[] = {
        {1, Qt::DescendingOrder, {u"Cd1"_s, u"Ab1"_s, u"Ab2"_s}},
        {1, Qt::AscendingOrder, {u"Ab2"_s, u"Ab1"_s, u"Cd1"_s}},
        {0, Qt::DescendingOrder, {u"Cd1"_s, u"Ab2"_s, u"Ab1"_s}},
        {2, Qt::AscendingOrder, {u"Ab2"_s, u"Cd1"_s, u"Ab1"_s}}, // "100%" < "44%" < "76%"
    };
    for (const Step &step : steps) {
        clickHeader(step.column);
        EXPECT_EQ(w.vt1Model->sortColumn(), step.column);
        EXPECT_EQ(w.vt1Model->sortDirection(), step.order) << step.column;
        EXPECT_EQ(header->sortIndicatorSection(), step.column);
        EXPECT_EQ(header->sortIndicatorOrder(), step.order);
        EXPECT_EQ(rowNames(), step.rows) << step.column;
    }
}

TEST_F(LineView, CellColoursFollowTheDelay)
{
    // Six probe rows whose delays sit on either side of each colour boundary, plus one row left at
    // "NA".
    loadCatalogue(u"[Probe]\nd200=s,1%,1,1\nd201=s,1%,1,1\nd250=s,1%,1,1\nd251=s,1%,1,1\n"
                  "d300=s,1%,1,1\nd301=s,1%,1,1\nna=s,1%,1,1\n"_s);
    Tfrmmain &w = openMain();
    // The bands end inclusively at 200, 250 and 300: 200 gets the first colour, 201 to 250 the
    // second, 251 to 300 the third, and 301 a fourth.
    const std::pair<QString, QColor> cases[] = {
        {u"200"_s, QColor(170, 255, 155)}, {u"201"_s, QColor(200, 255, 150)},
        {u"250"_s, QColor(200, 255, 150)}, {u"251"_s, QColor(225, 255, 140)},
        {u"300"_s, QColor(225, 255, 140)}, {u"301"_s, QColor(240, 255, 140)},
    };
    // The delays rise with the row, so a re-sort by delay would leave rows 0 to 5 where they are.
    for (int row = 0; row < 6; ++row)
        w.vt1Model->setDelay(row, cases[row].first);
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 4; ++column) {
            const QVariant fill = w.vt1Model->index(row, column).data(Qt::BackgroundRole);
            ASSERT_TRUE(fill.canConvert<QBrush>()) << row;
            EXPECT_EQ(fill.value<QBrush>().color(), cases[row].second) << row << " " << column;
        }
    }
    EXPECT_FALSE(w.vt1Model->index(6, 0).data(Qt::BackgroundRole).isValid()); // "NA"
}

TEST_F(LineView, RowClickSelectsTheLineAndPaintsItsRowBlue)
{
    Tfrmmain &w = openMain();
    // Row 2 is Ab2 in catalogue order; the click makes it both the focused row and the chosen
    // line.
    clickRow(2);
    EXPECT_EQ(w.IPAddrTxt->currentText(), u"Ab2"_s);
    EXPECT_EQ(w.linelabel->text(), u"当前节点：Ab2"_s);
    // The focused row has a light blue fill, blue text and a bold font in all four cells, while
    // other rows leave the font role unset.
    for (int column = 0; column < 4; ++column) {
        const QModelIndex cell = w.vt1Model->index(2, column);
        EXPECT_EQ(cell.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(100, 200, 255));
        EXPECT_EQ(cell.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 0, 255));
        EXPECT_TRUE(cell.data(Qt::FontRole).value<QFont>().bold());
    }
    EXPECT_FALSE(w.vt1Model->index(0, 0).data(Qt::FontRole).isValid());

    // A right click opens the row menu without moving the focus.
    int menuOpenings = 0;
    QObject::connect(w.linemenu, &QMenu::aboutToShow, w.linemenu, [&] { ++menuOpenings; });
    rightClickRowThroughTheWindow(0);
    EXPECT_EQ(menuOpenings, 1);
    EXPECT_TRUE(w.linemenu->isVisible());
    w.linemenu->close();
    EXPECT_EQ(w.vt1->currentIndex().row(), 2);
    EXPECT_EQ(w.IPAddrTxt->currentText(), u"Ab2"_s);

    // Sorting keeps the focus on the same line.
    w.vt1HeaderClick(0);
    // focusedRow gives the row's new index after sorting by name, and that row is still Ab2.
    EXPECT_EQ(w.vt1Model->row(w.vt1Model->focusedRow()).name, u"Ab2"_s);

    // Clicking and double-clicking a row selects its line; neither connects.
    Session().LanguageCode = LanguageEnglish;
    const QPoint first = w.vt1->visualRect(w.vt1Model->index(0, 0)).center();
    QTest::mouseClick(w.vt1->viewport(), Qt::LeftButton, {}, first);
    QTest::mouseDClick(w.vt1->viewport(), Qt::LeftButton, {}, first);
    // Row 0 is whichever name sorts first after the header click, so the expected text is built
    // from the model.
    EXPECT_EQ(w.linelabel->text(), u"Line:"_s + w.vt1Model->row(0).name);
}

TEST_F(LineView, CopyLineName)
{
    Tfrmmain &w = openMain();
    // Row 1 is Cd1; triggering N19 puts the focused line's name on the system clipboard.
    clickRow(1);
    w.N19->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"Cd1"_s);
}

TEST_F(LineView, L2tpColumnByLanguage)
{
    struct Case {
        int language;
        QString yes;
        QString no;
    };
    const Case cases[] = {
        {LanguageEnglish, u"yes"_s, u"-"_s},
        {LanguageSimplified, u"支持"_s, u"不支持"_s},
        {LanguageTraditional, ToTraditional(u"支持"_s), ToTraditional(u"不支持"_s)},
    };
    for (const Case &c : cases) {
        Session().LanguageCode = c.language;
        // openMain is called once per language, so the column text is built under each language
        // code in turn.
        Tfrmmain &w = openMain();
        // Row 0 is Ab1, whose flag is 1, so it shows the yes text; row 1 is Cd1, whose flag is 0,
        // so it shows the no text.
        EXPECT_EQ(w.vt1Model->index(0, 3).data().toString(), c.yes) << c.language;
        EXPECT_EQ(w.vt1Model->index(1, 3).data().toString(), c.no) << c.language;
    }
}

TEST_F(LineView, AreaChangeIsRefusedWhileProbing)
{
    Tfrmmain &w = openMain();
    Session().BatchProbeActive = true;
    test::MessageBoxDriver boxes;
    // The change handler is called explicitly after setCurrentIndex, so the refusal is tested
    // without a user event.
    w.AreaTxt2->setCurrentIndex(1);
    w.AreaTxt2Change();
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].text, u"请先关闭测速"_s);
    EXPECT_EQ(boxes.seen()[0].icon, QMessageBox::Information);
    EXPECT_EQ(boxes.seen()[0].title, AppTitle());
    EXPECT_EQ(rowNames(), QStringList({u"Ab1"_s, u"Cd1"_s, u"Ab2"_s}));
    EXPECT_EQ(items(w.IPAddrTxt), QStringList({u"Ab1"_s, u"Cd1"_s, u"Ab2"_s}));

    // The search refills the boxes all the same, then refuses the load.
    Session().LanguageCode = LanguageEnglish;
    w.linenametxt->setText(u"W"_s);
    w.linenamesearchClick();
    EXPECT_EQ(boxes.lastText(), u"please close bat speed"_s);
    EXPECT_EQ(rowNames(), QStringList({u"Ab1"_s, u"Cd1"_s, u"Ab2"_s}));
    // The line box takes all of West, index 1 still set above, and not just "W1". The tree keeps
    // East because the load itself was refused.
    EXPECT_EQ(items(w.IPAddrTxt), QStringList({u"W1"_s, u"AB1"_s}));
}

TEST_F(LineView, MalformedL2tpFieldEndsTheLoadWithAMessage)
{
    Tfrmmain &w = openMain();
    test::MessageBoxDriver boxes;
    // Index 2 is the [Bad] area, whose "broken" line has "yes" in a numeric field.
    w.AreaTxt2->setCurrentIndex(2);
    w.AreaTxt2Change();
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].text, u"'yes' is not a valid integer value"_s);
    EXPECT_EQ(boxes.seen()[0].format, Qt::PlainText);
    // Rows read before the bad line stay, and "after" is never reached.
    EXPECT_EQ(rowNames(), QStringList({u"good"_s}));
    // The line box is not refilled.
    EXPECT_EQ(items(w.IPAddrTxt), QStringList({u"Ab1"_s, u"Cd1"_s, u"Ab2"_s}));
}

TEST_F(LineView, HiddenAreaBoxFillsTheLineBox)
{
    Tfrmmain &w = openMain();
    // Only the line box is refilled by this handler, here with West's lines, and its first entry
    // is selected.
    w.AreaTxt->setCurrentIndex(1);
    w.AreaTxtChange();
    EXPECT_EQ(items(w.IPAddrTxt), QStringList({u"W1"_s, u"AB1"_s}));
    EXPECT_EQ(w.IPAddrTxt->currentIndex(), 0);
}

TEST_F(LineView, LineNamesAreShownAsPlainText)
{
    loadCatalogue(u"[<b>Area</b>]\n<i>x</i>=s,1%,1,1\n"_s);
    Tfrmmain &w = openMain();
    clickRow(0);
    // With a plain-text label the tags appear literally instead of styling the name.
    EXPECT_EQ(w.linelabel->textFormat(), Qt::PlainText);
    EXPECT_EQ(w.linelabel->text(), u"当前节点：<i>x</i>"_s);
    EXPECT_EQ(w.AreaTxt2->currentText(), u"<b>Area</b>"_s);
}

} // namespace
} // namespace voltari
