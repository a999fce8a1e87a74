#include "ui/data_grid.h"
#include "ui/data_grid_parts.h"

#include "ui/grid_format.h"

#include <QHeaderView>
#include <QTreeView>
#include <algorithm>

namespace ui {

namespace {
constexpr int padding = 16;
// The rows a column is fitted to by itself: about a screen of them.
constexpr int firstPageRows = 40;
} // namespace

int DataGrid::contentWidth(int column, int rows) const
{
    const QFontMetrics cells(m_view->font());
    const QFontMetrics captions(m_view->header()->font());
    int width = captions.horizontalAdvance(caption(column)) + padding;
    for (int p = 0; p < rows; ++p)
        width = std::max(width, cells.horizontalAdvance(cellText(p, column)) + padding);
    // A date is never cut, whichever dates the first rows hold.
    const int col = sourceColumn(column);
    const db::ColType type = col >= 0 ? m_source->columnType(col) : db::ColType::Text;
    if (type == db::ColType::Date || type == db::ColType::DateTime) {
        const QString widest = displayText(QDateTime(QDate(2088, 8, 28), QTime(20, 58, 58)), type,
                                           m_columns[column].displayFormat);
        width = std::max(width, cells.horizontalAdvance(widest) + padding);
    }
    return width;
}

void DataGrid::bestFitColumns(int maxRows)
{
    // Each column as wide as its caption and the texts of the first rows shown, so a long result
    // is not read through to size its columns.
    const int rows = std::min(maxRows, visibleRowCount());
    for (int c = 0; c < m_columns.size(); ++c) {
        m_columns[c].width = contentWidth(c, rows);
        m_view->header()->resizeSection(c, m_columns[c].width);
    }
    syncFrozen();
}

void DataGrid::fitAutoColumns()
{
    m_fitWidths.resize(m_columns.size());
    const int rows = std::min(firstPageRows, visibleRowCount());
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns[c].width > 0 || (rows == 0 && m_fitWidths[c] > 0))
            continue;
        m_fitWidths[c] = std::min(contentWidth(c, rows), autoWidthLimit);
    }
    applyAutoWidths();
}

void DataGrid::applyAutoWidths()
{
    QHeaderView *h = m_view->header();
    // The first shown column holds the tree: its data rows are indented once per grouping level,
    // and once more where the rows have expanders.
    const int tree = h->count() > 0 ? h->logicalIndex(0) : -1;
    const int levels = m_engine.groups().empty() ? 0 : int(m_engine.groupBy().size());
    const int indent = m_view->rootIsDecorated() ? m_view->indentation() * (levels + 1) : 0;
    m_autoFitting = true;
    bool resized = false;
    for (int c = 0; c < m_columns.size() && c < m_fitWidths.size(); ++c) {
        if (m_columns[c].width > 0 || m_fitWidths[c] <= 0)
            continue;
        const int width = m_fitWidths[c] + (c == tree ? indent : 0);
        if (h->isSectionHidden(c))
            h->resizeSection(c, width); // kept for when it is shown
        else if (h->sectionSize(c) != width) {
            h->resizeSection(c, width);
            resized = true;
        }
    }
    m_autoFitting = false;
    if (resized)
        syncFrozen();
}

} // namespace ui
