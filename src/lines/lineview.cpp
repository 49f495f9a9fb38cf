// The main window's line view: area and line boxes, loading an area into vt1, search,
// row clicks, sorting and the row menu.
#include "lines/Unit1.h"
#include "lines/linepositions.h"
#include "lines/linerows.h"
#include "lines/linetreemodel.h"
#include "platform/platform.h"
#include "platform/registrystore.h"
#include "shell/messagebox.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"
#include "textweb/inidocument.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>

namespace voltari {

namespace {

// Each catalogue helper treats a session without a catalogue as empty, so the boxes are cleared
// instead of failing.
QStringList catalogueSections()
{
    const auto catalogue = Session().LineCatalogue;
    return catalogue ? catalogue->sections() : QStringList();
}

QStringList catalogueKeys(const QString &area)
{
    const auto catalogue = Session().LineCatalogue;
    return catalogue ? catalogue->keys(area) : QStringList();
}

// True only when a catalogue exists and the area has at least one entry. Callers use a false
// result to skip loading and to empty IPAddrTxt.
bool areaHasLines(const QString &area)
{
    const auto catalogue = Session().LineCatalogue;
    return catalogue && catalogue->entryCount(area) > 0;
}

// Replaces the whole list, which moves the current index, so callers that want a particular
// position set it afterwards.
void setItems(QComboBox *box, const QStringList &items)
{
    box->clear();
    box->addItems(items);
}

// Without a registry store the position is 0, the first item.
int storedPosition(StoredPosition which)
{
    const auto registry = platform().registry;
    return registry ? ReadLinePosition(*registry, which) : 0;
}

// Refused while batch probing runs: says so and returns false.
bool mayLoadArea(QWidget *window)
{
    if (!Session().BatchProbeActive.load())
        return true;
    ShowMessageBox(window, QMessageBox::Information, AppTitle(),
                   ProbeRunningMessage(Session().LanguageCode.load()));
    return false;
}

// A load that a malformed line ended early shows why and stops the caller.
bool loadedWhole(QWidget *window, const QString &error)
{
    if (error.isEmpty())
        return true;
    ShowMessageBox(window, QMessageBox::Critical, AppTitle(), error);
    return false;
}

} // namespace

// Fills both area boxes with the catalogue sections and restores the saved area and line
// positions. sbItems ends up as the sections plus the current area appended, and sbSelected points
// at that last entry so sbTitleClick loads it.
void Tfrmmain::FillLineCombos()
{
    const QStringList areas = catalogueSections();
    setItems(AreaTxt2, areas);
    setItems(AreaTxt, areas);
    setItems(IPAddrTxt, catalogueKeys(AreaTxt->currentText()));
    sbItems = areas;
    sbSelected = -1;

    if (const auto registry = platform().registry)
        OpenLinePositions(*registry);
    const int area = storedPosition(StoredPosition::Area);
    // An index beyond the list leaves the box without a selection.
    AreaTxt->setCurrentIndex(area);
    // IPAddrTxt is refilled after each area box moves, so it finally holds the keys of AreaTxt2's
    // area, the box the rows are loaded from, before the stored line index is applied.
    setItems(IPAddrTxt, catalogueKeys(AreaTxt->currentText()));
    AreaTxt2->setCurrentIndex(area);
    setItems(IPAddrTxt, catalogueKeys(AreaTxt2->currentText()));
    IPAddrTxt->setCurrentIndex(storedPosition(StoredPosition::Line));

    // For example, with sections A, B, C and a stored area of 1, sbItems becomes A, B, C, B and
    // sbSelected becomes 3.
    sbItems.append(AreaTxt2->currentText());
    sbSelected = int(sbItems.size()) - 1;
}

// Like FillLineCombos but without the registry. AreaTxt2 returns to Session().SearchAreaIndex, and
// sbSelected stays -1, so sbTitleClick does nothing afterwards.
void Tfrmmain::RefillLineCombos()
{
    const QStringList areas = catalogueSections();
    setItems(AreaTxt2, areas);
    setItems(AreaTxt, areas);
    setItems(IPAddrTxt, catalogueKeys(AreaTxt->currentText()));
    sbItems = areas;
    sbSelected = -1;
    AreaTxt2->setCurrentIndex(Session().SearchAreaIndex);
    setItems(IPAddrTxt, catalogueKeys(AreaTxt2->currentText()));
}

// Appends to vt1Model without clearing it, so callers clear first. Rows built before a malformed
// line are kept and come with a non-empty error. Without a catalogue it returns no error and adds
// nothing.
QString Tfrmmain::LoadAreaRows(const QString &area, const QString &search)
{
    const auto catalogue = Session().LineCatalogue;
    if (!catalogue)
        return {};
    AreaRows built = BuildAreaRows(*catalogue, area, search, Session().LanguageCode.load());
    vt1Model->appendRows(std::move(built.rows));
    return built.error;
}

// The batch-probe check comes before clearing, so a refused change keeps the current rows. A load
// error returns before IPAddrTxt and the search text are touched.
void Tfrmmain::AreaTxt2Change()
{
    if (!mayLoadArea(this))
        return;
    vt1Model->clear();
    const QString area = AreaTxt2->currentText();
    if (!areaHasLines(area)) {
        IPAddrTxt->clear();
        return;
    }
    if (!loadedWhole(this, LoadAreaRows(area, QString())))
        return;
    setItems(IPAddrTxt, catalogueKeys(area));
    IPAddrTxt->setCurrentIndex(0);
    linenametxt->clear();
}

void Tfrmmain::AreaTxtChange()
{
    setItems(IPAddrTxt, catalogueKeys(AreaTxt->currentText()));
    IPAddrTxt->setCurrentIndex(0);
}

// The range check makes this a no-op once RefillLineCombos has set sbSelected to -1.
void Tfrmmain::sbTitleClick()
{
    if (sbSelected < 0 || sbSelected >= int(sbItems.size()))
        return;
    if (!mayLoadArea(this))
        return;
    vt1Model->clear();
    const QString area = sbItems[sbSelected];
    if (!areaHasLines(area)) {
        IPAddrTxt->clear();
        return;
    }
    // IPAddrTxt keeps the list and position restored from the registry. This runs at first
    // show, which ignores errors: a malformed line just ends the list.
    LoadAreaRows(area, QString());
}

void Tfrmmain::linenamesearchClick()
{
    // Saved first because RefillLineCombos refills AreaTxt2 and restores its index from this
    // value.
    Session().SearchAreaIndex = AreaTxt2->currentIndex();
    RefillLineCombos();
    if (!mayLoadArea(this))
        return;
    vt1Model->clear();
    const QString area = AreaTxt2->currentText();
    if (!areaHasLines(area)) {
        IPAddrTxt->clear();
        return;
    }
    if (!loadedWhole(this, LoadAreaRows(area, linenametxt->text())))
        return;
    setItems(IPAddrTxt, catalogueKeys(area));
    IPAddrTxt->setCurrentIndex(0);
    if (vt1Model->rowCount() == 0)
        return;
    // Selects the first loaded row's name, ignoring case. findText gives -1 when the name is
    // absent, which leaves the box without a selection.
    IPAddrTxt->setCurrentIndex(IPAddrTxt->findText(vt1Model->row(0).name, Qt::MatchFixedString));
}

// Without a current row the line box returns to its first entry. A row with an empty name changes
// nothing. The label is built from the box's resulting text, not from the row name.
void Tfrmmain::vt1Click()
{
    const QModelIndex focused = vt1->currentIndex();
    if (!focused.isValid()) {
        IPAddrTxt->setCurrentIndex(0);
        return;
    }
    const QString name = vt1Model->row(focused.row()).name;
    if (name.isEmpty())
        return;
    IPAddrTxt->setCurrentIndex(IPAddrTxt->findText(name, Qt::MatchFixedString));
    linelabel->setText(LineLabelText(IPAddrTxt->currentText(), Session().LanguageCode.load()));
}

void Tfrmmain::vt1DblClick()
{
    // The same as a click: a double click does not connect.
    vt1Click();
}

// Each click flips the direction whatever the column, so after an ascending sort the first click
// on another column sorts descending. The header indicator is set to match the model before the
// rows are sorted, and the probe counter is refreshed afterwards.
void Tfrmmain::vt1HeaderClick(int column)
{
    vt1Model->setSortColumn(column);
    vt1Model->setSortDirection(
        vt1Model->sortDirection() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
    vt1->header()->setSortIndicator(column, vt1Model->sortDirection());
    vt1Model->sortRows();
    UpdateProbeCounter();
}

// Row menu entries hand over to TForm1's cesuClick and to the connect button's handler.
void Tfrmmain::N17Click()
{
    TForm1::of(this)->cesuClick();
}

void Tfrmmain::N18Click()
{
    btn_connClick();
}

} // namespace voltari
