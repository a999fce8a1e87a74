#include "ui/data_grid.h"

#include <QHeaderView>
#include <QTreeView>

namespace ui {

void DataGrid::bestFitColumns(int maxRows)
{
    // Each column as wide as its caption and the texts of the first rows shown, so a long result
    // is not read through to size its columns.
    QTreeView *tree = view();
    const QFontMetrics cells(tree->font());
    const QFontMetrics captions(tree->header()->font());
    constexpr int padding = 16;
    const int rows = std::min(maxRows, visibleRowCount());
    for (int c = 0; c < m_columns.size(); ++c) {
        int width = captions.horizontalAdvance(captionOf(m_columns[c].field)) + padding;
        for (int p = 0; p < rows; ++p)
            width = std::max(width, cells.horizontalAdvance(cellText(p, c)) + padding);
        m_columns[c].width = width;
        tree->header()->resizeSection(c, width);
    }
    syncFrozen();
}

} // namespace ui
