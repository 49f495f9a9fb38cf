/*
 * Serves the line rows to the tree view as a flat four-column table, with a delegate that draws
 * them. The model owns the rows: setDelay and addLostTime change a row in place by row number, and
 * sortRows reorders the rows through SortedRowOrder and moves every persistent index along. The
 * focused row is kept as a persistent index, so it follows its line through a sort. Colours and
 * bold text come from LineCellPaint for each cell. The delegate drops the style's selection and
 * focus look so those colours show, fixes rows at 20 pixels and draws a thin line under each cell.
 */
#include "lines/linetreemodel.h"

#include "lines/linecolours.h"
#include "lines/linesort.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPainter>

namespace voltari {

namespace {

QColor toColor(const Rgb &c)
{
    return QColor(c.r, c.g, c.b);
}

} // namespace

LineTreeModel::LineTreeModel(QObject *parent)
    : QAbstractTableModel(parent), m_headers{QStringLiteral("线路名称"), QStringLiteral("延时(ms)"),
                                             QStringLiteral("在线率"), QStringLiteral("L2TP")}
{
}

int LineTreeModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows, so no row has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int LineTreeModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant LineTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const ps &r = m_rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0:
            return r.name;
        case 1:
            return r.delay;
        case 2:
            return r.onlinerate;
        case 3:
            return r.l2tpstatus;
        }
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(
            (index.column() == 0 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter));
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::FontRole: {
        // All three styling roles compute the same paint. A row counts as focused by comparing it
        // with the persistent index, so an invalid focus (row -1) matches no row.
        const CellPaint paint = LineCellPaint(r.delay, index.row() == m_focused.row());
        if (role == Qt::BackgroundRole)
            return paint.fill ? QVariant(QBrush(toColor(*paint.fill))) : QVariant();
        if (role == Qt::ForegroundRole)
            return paint.text ? QVariant(QBrush(toColor(*paint.text))) : QVariant();
        if (!paint.bold)
            return {};
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    }
    return {};
}

QVariant LineTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < kColumns)
        return m_headers[std::size_t(section)];
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool LineTreeModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                                  int role)
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kColumns)
        return false;
    m_headers[std::size_t(section)] = value.toString();
    Q_EMIT headerDataChanged(orientation, section, section);
    return true;
}

void LineTreeModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void LineTreeModel::appendRows(std::vector<ps> rows)
{
    if (rows.empty())
        return;
    const int first = int(m_rows.size());
    // Inserted rows take the numbers after the present last row; for example, 3 rows added to 5
    // become rows 5 to 7.
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()),
                  std::make_move_iterator(rows.end()));
    endInsertRows();
}

void LineTreeModel::setDelay(int row, const QString &delay)
{
    if (row < 0 || row >= int(m_rows.size()))
        return;
    m_rows[std::size_t(row)].delay = delay;
    rowChanged(row);
}

void LineTreeModel::addLostTime(int row)
{
    // No dataChanged is sent: losttimes is not shown in any column.
    if (row >= 0 && row < int(m_rows.size()))
        ++m_rows[std::size_t(row)].losttimes;
}

void LineTreeModel::sortRows()
{
    const std::vector<int> order =
        SortedRowOrder(m_rows, m_sortColumn, m_sortDirection == Qt::AscendingOrder);
    // layoutAboutToBeChanged must go out before the rows move, so that views can store their
    // persistent indexes.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newRowOf(order.size());
    std::vector<ps> sorted;
    sorted.reserve(m_rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        // newRowOf maps an old row to its new row. Order {2, 0, 1} means old row 2 is now row 0,
        // so newRowOf is {1, 2, 0}.
        newRowOf[std::size_t(order[i])] = int(i);
        sorted.push_back(std::move(m_rows[std::size_t(order[i])]));
    }
    m_rows = std::move(sorted);
    // Persistent indexes still hold old row numbers at this point, so each one is moved to
    // newRowOf of its row; this keeps the focused row and the prober's targets on their lines.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before)
        after.append(this->index(newRowOf[std::size_t(index.row())], index.column()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void LineTreeModel::setFocusedRow(int row)
{
    // The old row is read before the index is replaced, so both the old and the new focused row
    // repaint.
    const int old = m_focused.row();
    // A row outside the table clears the focus.
    m_focused = (row >= 0 && row < int(m_rows.size())) ? QPersistentModelIndex(index(row, 0))
                                                       : QPersistentModelIndex();
    if (old >= 0)
        rowChanged(old);
    if (m_focused.isValid())
        rowChanged(m_focused.row());
}

int LineTreeModel::focusedRow() const
{
    return m_focused.isValid() ? m_focused.row() : -1;
}

void LineTreeModel::rowChanged(int row)
{
    Q_EMIT dataChanged(index(row, 0), index(row, kColumns - 1));
}

QSize LineCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Every row is 20 pixels high, whatever the font.
    size.setHeight(20);
    return size;
}

void LineCellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The focused row has its own colours; the style's selection would hide the latency fill.
    option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
}

void LineCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    // The separator is drawn after the cell so the cell's fill does not cover it.
    QStyledItemDelegate::paint(painter, option, index);
    painter->save();
    painter->setPen(QColor(226, 230, 234));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

} // namespace voltari
