#pragma once

#include "db/rowset.h"

namespace ui {

class DataGrid;

// Gives a shown grid new rows in steps, letting pending events through between them (the busy
// bar keeps painting): the rows and the model, then the view's layout of every row, then the
// drawing. No step of a million rows holds the window for long.
void handOverRows(DataGrid &grid, const db::RowSet &rows);

} // namespace ui
