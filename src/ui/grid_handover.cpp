#include "ui/grid_handover.h"

#include "ui/busy_bar.h"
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
    // changed (the busy bar). The work comes in blocks, each right after a frame of the bar: the rows
    // and the model; each view's layout (of every line for a grouped grid, nothing per row for an
    // ungrouped one); the rest of the pending events; then the grid is drawn once, unless the caller
    // keeps it from drawing until it is done with it too.
    const bool drawing = grid.updatesEnabled();
    grid.setUpdatesEnabled(false);
    TAnimationThread::paintRunningBars();
    grid.setRows(rows);
    TAnimationThread::paintRunningBars();
    for (QTreeView *view : grid.findChildren<QTreeView *>()) {
        view->doItemsLayout(); // now, not on the view's timer at some later turn
        TAnimationThread::paintRunningBars(); // the fixed columns' view is a block of its own
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    grid.setUpdatesEnabled(drawing);
}

} // namespace ui
