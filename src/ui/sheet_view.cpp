/*
 * Shows a table of texts read-only by handing it to a private item model that the view owns.
 * setSheet() moves the table into the model, which announces a full reset, and the view then asks
 * it for cells and headers as it paints. sheet() returns a reference to that same table, so its
 * contents change with the next setSheet(). Rows count from 1 towards callers and from 0 inside
 * the model.
 */
#include "ui/sheet_view.h"

#include <QAbstractTableModel>
#include <QHeaderView>

namespace ui {

class SheetView::Model : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    SheetTable table;

    int rowCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : int(table.rows.size());
    }
    int columnCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : int(table.headers.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
            return {};
        const QStringList &row = table.rows[size_t(index.row())];
        // A row may hold fewer texts than there are headers; its missing cells show as empty.
        return index.column() < row.size() ? QVariant(row[index.column()]) : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Vertical)
            return section + 1;
        return section < table.headers.size() ? QVariant(table.headers[section]) : QVariant();
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }
    void reset(SheetTable t)
    {
        // The table changes only between these two calls, so the view drops its old indexes before
        // reading new rows.
        beginResetModel();
        table = std::move(t);
        endResetModel();
    }
};

SheetView::SheetView(QWidget *parent) : QTableView(parent), m_model(new Model(this))
{
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

void SheetView::setSheet(SheetTable table)
{
    m_model->reset(std::move(table));
}

const SheetTable &SheetView::sheet() const
{
    return m_model->table;
}

void SheetView::moveToRow(qint64 row)
{
    if (row < 1 || row > qint64(m_model->table.rows.size()))
        return;
    // Row 5 becomes model row 4; without a current cell the column is -1, raised here to 0.
    const QModelIndex index = m_model->index(int(row - 1), std::max(0, currentIndex().column()));
    setCurrentIndex(index);
    scrollTo(index);
}

qint64 SheetView::currentRow() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.row() + 1 : 0;
}

} // namespace ui
