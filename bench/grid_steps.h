#pragma once

// The grid's steps as the operator takes them on a shown grid: page down, a jump of the scroll
// bar, a turn of the wheel, the down arrow; each step is one event and the paint it causes, timed
// together. Figures are "name value" lines in milliseconds.

#include <QByteArray>

class QWidget;

namespace ui {
class DataGrid;
}

namespace bench {

// The time from rows just handed over to the grid (ui::handOverRows) until its rows area has
// painted once, in ms: what is still queued for the window, then the paint.
double gridFirstPaintMs(ui::DataGrid &grid);

// Takes `steps` steps of each kind from the top of the grid's rows and reports, per kind
// (pagedown, jump, wheel, arrow), <prefix>grid_<kind>_median_ms, _p90_ms and _worst_ms (wall
// time), and _cpu_median_ms (the median CPU time of the GUI thread, steadier on a loaded machine).
void reportGridSteps(ui::DataGrid &grid, const QByteArray &prefix, int steps = 80);

} // namespace bench
