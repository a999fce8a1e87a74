#include "ui/grid_handover.h"

#include "ui/data_grid.h"

#include <QCoreApplication>
#include <QTreeView>

namespace ui {

void handOverRows(DataGrid &grid, const db::RowSet &rows)
{
    if (!grid.isVisible()) {
        grid.setRows(rows);
        return;
    }
    // The grid draws nothing until it is whole, so that the frames in between paint only what else
    // changed (the busy bar): the rows and the model; the view lays out every row (on its timer);
    // then the grid is drawn once.
    const auto step = [] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    };
    grid.setUpdatesEnabled(false);
    grid.setRows(rows);
    step();
    step();
    grid.setUpdatesEnabled(true);
}

} // namespace ui
