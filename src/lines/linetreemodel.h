#pragma once

// The model behind vt1: one ps row per line, sorted in place by the header's column and
// direction. Cell colours come from LineCellPaint.

#include "lines/linerows.h"

#include <QAbstractTableModel>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

#include <array>
#include <vector>

namespace voltari {

class LineTreeModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int kColumns = 4;

    explicit LineTreeModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role) override;

    void clear();
    void appendRows(std::vector<ps> rows);
    const std::vector<ps> &rows() const { return m_rows; }
    const ps &row(int r) const { return m_rows[std::size_t(r)]; }
    // A probe result for one row.
    void setDelay(int row, const QString &delay);
    // One more probe without reply (not shown).
    void addLostTime(int row);

    // The header's sort column and direction; sortRows applies them.
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortDirection() const { return m_sortDirection; }
    void setSortColumn(int column) { m_sortColumn = column; }
    void setSortDirection(Qt::SortOrder direction) { m_sortDirection = direction; }
    // Stable: rows with equal keys keep their order.
    void sortRows();

    // The focused row is painted bold blue; -1 for none.
    void setFocusedRow(int row);
    int focusedRow() const;

private:
    void rowChanged(int row);

    std::vector<ps> m_rows;
    std::array<QString, kColumns> m_headers;
    int m_sortColumn = 1;
    Qt::SortOrder m_sortDirection = Qt::AscendingOrder;
    QPersistentModelIndex m_focused;
};

// Cells of vt1: 20 pixel rows, the model's colours instead of the selection colour, and a
// light line under each row.
class LineCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

} // namespace voltari
