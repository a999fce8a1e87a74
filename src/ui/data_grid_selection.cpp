/*
 * Tracks which source rows are chosen, in the order they were chosen. With multiple selection on,
 * selectionChanged copies each change of the view's selection model into m_selectionOrder; with it
 * off, the current row is the answer. The list holds source rows, not view positions, so
 * reapplySelection can rebuild the view's selection after positions change.
 */
#include "ui/data_grid.h"
#include "ui/data_grid_parts.h"

#include <QItemSelectionModel>
#include <QTreeView>

// ---------------------------------------------------------------------------------------------
// The rows shown and the rows chosen.

namespace ui {

QList<int> DataGrid::shownSourceRows() const
{
    const auto &rows = m_engine.rows();
    return QList<int>(rows.begin(), rows.end());
}

void DataGrid::setMultiSelect(bool on)
{
    if (on == m_multiSelect)
        return;
    m_multiSelect = on;
    m_view->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    m_selectionOrder.clear();
    if (on) {
        // No selectionChanged arrived while the signal was unconnected, so the current row is put
        // in by hand.
        const int current = currentSourceRow();
        if (current >= 0)
            m_selectionOrder << current;
        connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &DataGrid::selectionChanged,
                Qt::UniqueConnection);
    } else {
        disconnect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &DataGrid::selectionChanged);
        const int current = currentSourceRow();
        if (current >= 0)
            setCurrentSourceRow(current);
    }
}

void DataGrid::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    // While this flag is set the list is left alone, so the choice is still there for
    // reapplySelection.
    if (m_rebuilding)
        return;
    auto rowOf = [this](const QModelIndex &index) {
        const GridLine l = m_model->line(index);
        return l.kind == GridLine::Data && l.index >= 0 && l.index < int(m_engine.rows().size())
            ? m_engine.rows()[size_t(l.index)]
            : -1;
    };
    // A selected row gives an index for each column; looking at column 0 handles it once.
    for (const QModelIndex &index : deselected.indexes())
        if (index.column() == 0)
            m_selectionOrder.removeAll(rowOf(index));
    // rows chosen together (a Shift range) join in the order shown
    QList<int> added;
    for (const QModelIndex &index : selected.indexes()) {
        const int row = index.column() == 0 ? rowOf(index) : -1;
        if (row >= 0 && !m_selectionOrder.contains(row) && !added.contains(row))
            added << row;
    }
    // With 5 chosen first and a range shown as 9, 2, 7 added, the list becomes 5, 9, 2, 7.
    std::sort(added.begin(), added.end(), [this](int a, int b) { return m_engine.positionOf(a) < m_engine.positionOf(b); });
    m_selectionOrder << added;
}

void DataGrid::reapplySelection()
{
    if (!m_multiSelect)
        return;
    QItemSelection selection;
    QList<int> kept;
    for (int row : std::as_const(m_selectionOrder)) {
        const int pos = m_engine.positionOf(row);
        if (pos < 0)
            continue; // hidden by a filter: no longer chosen
        kept << row;
        const QModelIndex index = m_model->indexOfPosition(pos, 0);
        selection.select(index, index);
    }
    // Stored before select, whose signal runs selectionChanged: rows already listed are not added
    // again, so the old order survives.
    m_selectionOrder = kept;
    m_view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QList<int> DataGrid::selectedSourceRows() const
{
    if (m_multiSelect)
        return m_selectionOrder;
    const int current = currentSourceRow();
    return current >= 0 ? QList<int>{current} : QList<int>{};
}

void DataGrid::selectSourceRow(int row, bool add)
{
    const int pos = m_engine.positionOf(row);
    if (pos < 0)
        return;
    if (!m_multiSelect) {
        setCurrentSourceRow(row);
        return;
    }
    const QModelIndex index = m_model->indexOfPosition(pos, 0);
    // The parents are opened first so the row is in sight when it becomes current.
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        m_view->expand(p);
    m_view->selectionModel()->setCurrentIndex(
        index, (add ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) | QItemSelectionModel::Rows);
}

void DataGrid::clearSelection()
{
    m_view->selectionModel()->clearSelection();
    // Needed besides the signal, whose handler does nothing while m_rebuilding is set and is
    // unconnected in single selection.
    m_selectionOrder.clear();
}

} // namespace ui
