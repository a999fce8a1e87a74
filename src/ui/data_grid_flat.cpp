// The grid's view without a record per row. The tree view keeps one record for every line it shows,
// built by walking the whole model at each layout: for an ungrouped result of a million rows that
// is a large array written on every search. When no line can have children, line i is row i of
// the model and stands i row heights below the first, so everything the tree works out from its
// records is worked out here from the row height; what is painted, chosen and scrolled is what the
// tree does for the same lines.

#include "ui/data_grid.h"
#include "ui/data_grid_parts.h"

#include <QImage>
#include <algorithm>

#include <QPaintEvent>
#include <QStyleOptionFocusRect>

namespace ui {

namespace {

// The walk begins at other itself, so a widget counts as its own ancestor; a null other, as when
// nothing has the focus, gives false.
bool ancestorOf(const QObject *widget, const QObject *other)
{
    for (const QObject *parent = other; parent; parent = parent->parent())
        if (parent == widget)
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Layout

bool GridTreeView::wantsFlat() const
{
    // The view that m_grid->view() returns is asked as well as this one, so forcing the tree there
    // takes the grid's other views out of flat mode too. It may be null here, hence the test
    // before its flag is read.
    const auto *main = static_cast<const GridTreeView *>(m_grid->view());
    if (m_treeForced || (main && main->m_treeForced) || !model() || rootIndex().isValid() || !uniformRowHeights()
        || verticalScrollMode() != ScrollPerItem || !m_grid->engine().groups().empty())
        return false;
    // The model's top lines are all data lines then, which either all may have details or none.
    const QModelIndex first = model()->index(0, 0);
    // An empty model counts as flat. Otherwise the first line's flag answers for all lines, which
    // spares a walk through the model.
    return !first.isValid() || (first.flags() & Qt::ItemNeverHasChildren);
}

// The flag is set before the layouts run, because each layout asks wantsFlat again. All tree views
// below the grid are laid out, not just this one, since their answer can depend on this view's
// flag.
void GridTreeView::setTreeForced(bool forced)
{
    m_treeForced = forced;
    for (QTreeView *view : m_grid->findChildren<QTreeView *>())
        view->doItemsLayout();
}

// Here the view switches between the two modes. The other overrides branch on m_flat, and many run
// a pending layout first, so that they do not decide by a mode the model has already outgrown.
void GridTreeView::doItemsLayout()
{
    if (!wantsFlat()) {
        if (m_flat) {
            m_flat = false;
            // the tree sets the step of its horizontal bar again from its columns
            horizontalScrollBar()->setSingleStep(-1);
        }
        QTreeView::doItemsLayout();
        return;
    }
    // The mode and the row height are settled before the base layout runs, because that layout
    // updates the geometries and may call back into methods that already depend on both.
    m_flat = true;
    // One row is measured for all of them, which holds because wantsFlat insists on uniform
    // heights. With no rows the earlier height is kept.
    if (model()->rowCount(rootIndex()) > 0)
        m_rowHeight = indexRowSizeHint(model()->index(0, 0, rootIndex()));
    // The layout of QAbstractItemView is called directly, past QTreeView's own, because the latter
    // would build the record per line that flat mode does without. The header is then laid out
    // separately, as the skipped version would have done.
    QAbstractItemView::doItemsLayout();
    header()->doItemsLayout();
}

int GridTreeView::flatRows() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int GridTreeView::flatRow(const QModelIndex &index) const
{
    // The column plays no part, so any cell of a line gives that line's row. An index of another
    // model, below another parent or past the last row gives -1, and callers rely on that to leave
    // stale or foreign indexes alone.
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() || index.row() >= flatRows())
        return -1;
    return index.row();
}

int GridTreeView::flatRowAt(int y) const
{
    const int rows = flatRows();
    if (rows == 0 || m_rowHeight <= 0)
        return -1;
    // Integer division rounds towards zero, so heights above the viewport are shifted first. With
    // rows 20 high, y = -1 becomes -20 and gives one row up; unshifted, -1 / 20 would be 0 and
    // name the first row in sight.
    if (y < 0)
        y -= m_rowHeight - 1;
    // The vertical bar counts rows, not pixels, so its value is the row at the top of the
    // viewport. With value 100 and rows 20 high, y = 65 gives row 103.
    const int row = verticalScrollBar()->value() + y / m_rowHeight;
    // Both ends give the same -1, above the first row as well as below the last. A caller that
    // needs to know which end was passed has to know the direction it came from, as the page moves
    // in moveCursor do.
    return row >= rows || row < 0 ? -1 : row;
}

bool GridTreeView::isTreeColumn(int logical) const
{
    // A negative tree position means the tree stands in whichever column is visually first, so the
    // answer can change when the user moves columns.
    const int tree = treePosition() < 0 ? header()->logicalIndex(0) : treePosition();
    return tree == logical;
}

QRect GridTreeView::flatRect(const QModelIndex &index, bool singleSection) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || index.model() != model())
        return {};
    // Only the rectangle of a single cell depends on its column being shown; the rectangle of a
    // whole row is still given for an index in a hidden column.
    if (singleSection && isIndexHidden(index))
        return {};
    const int row = flatRow(index);
    if (row < 0)
        return {};
    const int column = index.column();
    // The whole-row form spans the viewport whatever the columns measure, which suits repainting a
    // line from edge to edge.
    if (!singleSection)
        return QRect(0, flatRowTop(row), viewport()->width(), m_rowHeight);
    int x = columnViewportPosition(column);
    int width = columnWidth(column);
    // The room for the expanders is not part of the cell. It is taken off the width in both
    // directions, but the left edge moves only from left to right, because in a mirrored layout
    // that room lies at the right end.
    if (isTreeColumn(column)) {
        width -= flatIndentation();
        if (!isRightToLeft())
            x += flatIndentation();
    }
    return QRect(x, flatRowTop(row), width, m_rowHeight);
}

void GridTreeView::updateFlatGeometries()
{
    // Setting the margins and the bar ranges can resize the viewport, which asks for the
    // geometries again; the flag stops that recursion.
    if (m_geometryBusy)
        return;
    m_geometryBusy = true;
    int height = 0;
    // The header gets the larger of its minimum and its hint, but no more than its maximum. A
    // hidden header leaves height at 0, so the viewport takes up its space.
    if (!header()->isHidden())
        height = std::min(std::max(header()->minimumHeight(), header()->sizeHint().height()), header()->maximumHeight());
    setViewportMargins(0, height, 0, 0);
    // The viewport's geometry is read after the margins are set, because they move it. The header
    // is then placed in the strip just above it.
    const QRect vg = viewport()->geometry();
    header()->setGeometry(QRect(vg.left(), vg.top() - height, vg.width(), height));
    // The header's updateGeometries is a protected slot, which cannot be called on another object
    // from here, so it is invoked by name.
    QMetaObject::invokeMethod(header(), "updateGeometries");
    updateFlatScrollBars();
    m_geometryBusy = false;
    QAbstractItemView::updateGeometries();
}

void GridTreeView::updateFlatScrollBars()
{
    QSize size = viewport()->size();
    if (!size.isValid())
        size = QSize(0, 0);
    const int rows = flatRows();
    // Only rows that fit whole are counted: a viewport 410 high with rows of 20 shows 20. The
    // count is kept to at least 1, so that a viewport lower than a row can still be paged through.
    int rowsShown = m_rowHeight <= 0 ? rows : size.height() / m_rowHeight;
    if (rows > 0)
        rowsShown = std::max(1, rowsShown);
    QScrollBar *vbar = verticalScrollBar();
    // The largest value puts the last row at the bottom: 1000 rows with 20 shown scroll up to 980.
    // When all rows fit, the difference is negative or zero and setRange raises it to the minimum,
    // leaving nothing to scroll.
    vbar->setRange(0, rows - rowsShown);
    vbar->setPageStep(rowsShown);
    vbar->setSingleStep(1);

    QHeaderView *h = header();
    const int columnCount = h->count();
    int columnsShown = 0;
    // The columns are counted from the last one backwards, because the furthest item position must
    // bring the final columns into sight. Hidden sections have size 0 and so count without using
    // up any room.
    for (int width = 0, column = columnCount - 1; column >= 0; --column) {
        width += h->sectionSize(h->logicalIndex(column));
        if (width > size.width())
            break;
        ++columnsShown;
    }
    if (columnCount > 0)
        columnsShown = std::max(1, columnsShown);
    QScrollBar *hbar = horizontalScrollBar();
    if (horizontalScrollMode() == ScrollPerItem) {
        hbar->setRange(0, columnCount - columnsShown);
        hbar->setPageStep(columnsShown);
        hbar->setSingleStep(1);
    } else {
        const int length = h->length();
        // This is the room there would be without scroll bars. If all columns and rows fit into
        // it, the range is worked out from it, or the bars would keep each other alive: with
        // columns 800 wide, a viewport of 790 beside a vertical bar and 805 without one, the range
        // is 0 instead of 10. The vertical range must therefore be set before this test.
        const QSize most = maximumViewportSize();
        if (most.width() >= length && vbar->maximum() <= 0)
            size = most;
        hbar->setPageStep(size.width());
        hbar->setRange(0, std::max(length - size.width(), 0));
        // A step is roughly one column: 600 pixels with 4 columns shown give 600 / 5 = 120. The
        // lower bound of 2 keeps the arrows working in a very narrow viewport.
        hbar->setSingleStep(std::max(size.width() / (columnsShown + 1), 2));
    }
}

void GridTreeView::scrollFlatBy(int dx, int dy)
{
    dx = isRightToLeft() ? -dx : dx;
    if (dx) {
        QHeaderView *h = header();
        const QScrollBar *hbar = horizontalScrollBar();
        const int oldOffset = h->offset();
        if (horizontalScrollMode() == ScrollPerItem) {
            // At the far end the header is aligned to its last section, not to the start of a
            // section, so that the last column ends at the viewport's edge.
            if (hbar->maximum() > 0 && hbar->value() == hbar->maximum())
                h->setOffsetToLastSection();
            else
                h->setOffsetToSectionPosition(hbar->value());
            // In item mode dx arrives as a number of columns. The pixels to move are taken from
            // how far the header's offset really went, since columns differ in width.
            const int newOffset = h->offset();
            dx = isRightToLeft() ? newOffset - oldOffset : oldOffset - newOffset;
        } else {
            h->setOffset(hbar->value());
        }
    }
    // dy counts rows, as the vertical bar does, and becomes pixels through this height: 3 rows of
    // 20 move the picture by 60. Before a height is known the first row's hint stands in for it.
    const int rowHeight = m_rowHeight <= 0 ? sizeHintForRow(0) : m_rowHeight;
    const int rows = flatRows();
    if (rows == 0 || rowHeight <= 0)
        return;
    // a step of more than a page is drawn anew, unless an editor has to move with the rows
    const int shown = std::min(rows, viewport()->height() / rowHeight);
    if (std::abs(dy) > shown && state() != EditingState) {
        viewport()->update();
        return;
    }
    // the rows still in sight are moved, not drawn again (the scroll area's own version draws all)
    scrollDirtyRegion(dx, dy * rowHeight);
    viewport()->scroll(dx, dy * rowHeight);
}

int GridTreeView::verticalOffset() const
{
    // The base class expects pixels here while the bar holds a row number, so the flat answer is
    // the product: row 12 at the top with rows 20 high is an offset of 240.
    if (!m_flat)
        return QTreeView::verticalOffset();
    return verticalScrollBar()->value() * m_rowHeight;
}

QSize GridTreeView::viewportSizeHint() const
{
    // The pending layout may change m_flat, so it has to run before the mode is tested. It alters
    // the view, hence the cast in a const method; the other const methods that begin this way do
    // so for the same reason.
    const_cast<GridTreeView *>(this)->executeDelayedItemsLayout();
    if (!m_flat)
        return QTreeView::viewportSizeHint();
    const int rows = flatRows();
    const QRect last = rows > 0 ? flatRect(model()->index(rows - 1, 0, rootIndex()), true) : QRect();
    // The rectangle is invalid when there are no rows, and also when column 0 is hidden, because
    // flatRect gives nothing for a hidden cell. The base class's hint is used then.
    if (!last.isValid())
        return QAbstractItemView::viewportSizeHint();
    return QSize(header()->length(), last.bottom() + 1) + QSize(0, header()->isHidden() ? 0 : header()->height());
}

void GridTreeView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    // the row height follows the first row, as the tree's does
    if (m_flat && flatRow(topLeft) == 0) {
        // A change elsewhere cannot alter the common height, so only one that begins at row 0 gets
        // here. When the height differs, the number of rows that fit differs too, so the bars are
        // set again and the whole viewport is redrawn.
        const int height = indexRowSizeHint(topLeft);
        if (height != m_rowHeight) {
            m_rowHeight = height;
            updateFlatScrollBars();
            viewport()->update();
        }
    }
    QTreeView::dataChanged(topLeft, bottomRight, roles);
}

// ---------------------------------------------------------------------------------------------
// Where the rows are

QModelIndex GridTreeView::indexAt(const QPoint &point) const
{
    const_cast<GridTreeView *>(this)->executeDelayedItemsLayout();
    if (!m_flat)
        return QTreeView::indexAt(point);
    const int row = flatRowAt(point.y());
    if (row < 0)
        return {};
    const QModelIndex first = model()->index(row, 0, rootIndex());
    const int column = header()->logicalIndexAt(point.x());
    if (column == 0)
        return first;
    // A negative column means the point lies beside the last column: there is a row at that height
    // but no cell.
    if (column < 0)
        return {};
    return first.sibling(row, column);
}

QRect GridTreeView::visualRect(const QModelIndex &index) const
{
    const_cast<GridTreeView *>(this)->executeDelayedItemsLayout();
    if (!m_flat)
        return QTreeView::visualRect(index);
    return flatRect(index, true);
}

void GridTreeView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    executeDelayedItemsLayout();
    if (!m_flat) {
        QTreeView::scrollTo(index, hint);
        return;
    }
    if (!index.isValid() || index.model() != model())
        return;
    // The bars are brought up to date first, because the lines below read the value and page step
    // and then set a value, which the bar would cut to an outdated range.
    updateFlatScrollBars();
    int row = flatRow(index);
    if (row < 0)
        return;
    const QRect area = viewport()->rect();
    QScrollBar *vbar = verticalScrollBar();
    const int top = vbar->value();
    const int bottom = top + vbar->pageStep();
    // The page step counts whole rows, so a last row that is partly cut off falls outside this
    // test and is scrolled fully into sight.
    if (hint == EnsureVisible && row >= top && row < bottom) {
        // in sight already
    } else if (hint == PositionAtTop || (hint == EnsureVisible && row < top)) {
        vbar->setValue(row);
    } else {
        // the first row from which this one stands at the bottom (or the middle) of the viewport
        int y = hint == PositionAtCenter ? area.height() / 2 + m_rowHeight - 1 : area.height();
        // The row is moved up for as long as another whole row fits. For row 50, a viewport 105
        // high and rows of 20, y runs 85, 65, 45, 25, 5, -15 while row falls to 45, and the step
        // back gives 46: rows 46 to 50 fill 100 pixels. If the loop reaches -1, the bar raises it
        // to 0. When no more than one row fits, the row itself goes to the top.
        if (y > m_rowHeight) {
            while (row >= 0) {
                y -= m_rowHeight;
                if (y < 0) {
                    ++row;
                    break;
                }
                --row;
            }
        }
        vbar->setValue(row);
    }
    const QHeaderView *h = header();
    const int viewportWidth = viewport()->width();
    const int offset = h->offset();
    const int position = h->sectionPosition(index.column());
    const int width = h->sectionSize(index.column());
    if (hint == PositionAtCenter) {
        horizontalScrollBar()->setValue(position - ((viewportWidth - width) / 2));
    } else {
        // A cell wider than the viewport is aligned to its left edge, since it cannot be shown
        // whole; one that sticks out at the right is moved just far enough for its right edge to
        // show.
        if (position - offset < 0 || width > viewportWidth)
            horizontalScrollBar()->setValue(position);
        else if (position - offset + width > viewportWidth)
            horizontalScrollBar()->setValue(position - viewportWidth + width);
    }
}

QModelIndex GridTreeView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    executeDelayedItemsLayout();
    if (!m_flat)
        return QTreeView::moveCursor(action, modifiers);
    const int rows = flatRows();
    const QModelIndex root = rootIndex();
    // A row is usable when its first cell is enabled. The flag is tested after the range check, so
    // no index is asked for outside the model.
    const auto usable = [&](int row) {
        return row >= 0 && row < rows && (model()->flags(model()->index(row, 0, root)) & Qt::ItemIsEnabled);
    };
    const auto cell = [&](int row, int column) {
        return row < 0 || row >= rows ? QModelIndex() : model()->index(row, column, root);
    };
    const QModelIndex current = currentIndex();
    // Without a current cell any key leads to the first enabled row, in the first column on screen
    // that is not hidden. If there is no such row or column, the result is invalid.
    if (!current.isValid()) {
        int column = 0;
        while (column < header()->count() && header()->isSectionHidden(header()->logicalIndex(column)))
            ++column;
        int row = 0;
        while (row < rows && !usable(row))
            ++row;
        if (row < rows && column < header()->count())
            return cell(row, header()->logicalIndex(column));
        return {};
    }
    // A current index that is not a top line of this model gives -1, which is taken as row 0 so
    // that the moves below start from a real row.
    const int here = std::max(0, flatRow(current));
    const auto below = [&](int row) {
        int next = row + 1;
        while (next < rows && !usable(next))
            ++next;
        // With nothing usable further down the starting row itself is returned, so the cursor
        // stays where it is at the end. The upward search does the same at the top.
        return next >= rows ? row : next;
    };
    const auto above = [&](int row) {
        int next = row - 1;
        while (next >= 0 && !usable(next))
            --next;
        return next < 0 ? row : next;
    };
    switch (action) {
    case MoveNext:
    case MoveDown:
        return cell(below(here), current.column());
    case MovePrevious:
    case MoveUp:
        return cell(above(here), current.column());
    case MovePageUp: {
        // a viewport's height above, on the nearest usable row
        int row = flatRowAt(flatRowTop(here) - viewport()->height());
        // The search goes on upwards from the target. If the page led past the first row,
        // flatRowAt gave -1, and this loop ends there as well when nothing above is usable; both
        // cases restart at row 0 and look downwards. From row 12 with a page of 20 rows the target
        // is row -8, so the first usable row is taken.
        while (row >= 0 && row < rows && !usable(row))
            --row;
        if (row == -1)
            row = 0;
        while (row < rows && !usable(row))
            ++row;
        return cell(row >= rows ? 0 : row, current.column());
    }
    case MovePageDown: {
        int row = flatRowAt(flatRowTop(here) + viewport()->height());
        while (row >= 0 && row < rows && !usable(row))
            ++row;
        // Going down, -1 can only mean that the page led past the last row, so the search turns
        // back from the end. If no row is usable at all, the last one is returned.
        if (row == -1 || row >= rows)
            row = rows - 1;
        while (row >= 0 && !usable(row))
            --row;
        return cell(row == -1 ? rows - 1 : row, current.column());
    }
    case MoveHome: {
        int row = 0;
        while (row < rows && !usable(row))
            ++row;
        return cell(row >= rows ? 0 : row, current.column());
    }
    case MoveEnd: {
        int row = rows - 1;
        while (row >= 0 && !usable(row))
            --row;
        return cell(row == -1 ? rows - 1 : row, current.column());
    }
    case MoveLeft:
    case MoveRight:
        // a line without children neither opens nor closes: the tree scrolls sideways, which
        // needs none of its records
        return QTreeView::moveCursor(action, modifiers);
    }
    return current;
}

void GridTreeView::selectAll()
{
    executeDelayedItemsLayout();
    if (!m_flat) {
        QTreeView::selectAll();
        return;
    }
    const int rows = flatRows();
    if (!selectionModel() || selectionMode() == SingleSelection || selectionMode() == NoSelection || rows == 0)
        return;
    const QModelIndex first = model()->index(0, 0, rootIndex());
    const QModelIndex last = model()->index(rows - 1, model()->columnCount(rootIndex()) - 1, rootIndex());
    // The Rows flag widens the ranges to whole rows, so hidden or moved columns do not leave gaps.
    // However many rows there are, the selection holds just a range per run of columns.
    selectFlat(first, last, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void GridTreeView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    executeDelayedItemsLayout();
    if (!m_flat) {
        QTreeView::setSelection(rect, command);
        return;
    }
    if (!selectionModel() || rect.isNull())
        return;
    const bool rtl = isRightToLeft();
    // In a mirrored layout the first column lies at the right, so the corner called top left is
    // taken from the right edge there. Sorting the edges also lets the rectangle be dragged out in
    // any direction.
    const QPoint tl(rtl ? std::max(rect.left(), rect.right()) : std::min(rect.left(), rect.right()),
                    std::min(rect.top(), rect.bottom()));
    const QPoint br(rtl ? std::min(rect.left(), rect.right()) : std::max(rect.left(), rect.right()),
                    std::max(rect.top(), rect.bottom()));
    QModelIndex topLeft = indexAt(tl);
    QModelIndex bottomRight = indexAt(br);
    if (!topLeft.isValid() && !bottomRight.isValid()) {
        // A rectangle wholly outside the cells selects nothing, but it still clears the selection
        // when the command includes clearing, as a click on the empty area does.
        if (command & QItemSelectionModel::Clear)
            selectionModel()->clear();
        return;
    }
    const int rows = flatRows();
    // With one corner on a cell and the other outside, the outer one is moved to the end of the
    // grid: a drag from row 5 to below the last row selects from row 5 through the last.
    if (!topLeft.isValid() && rows > 0)
        topLeft = model()->index(0, 0, rootIndex());
    if (!bottomRight.isValid() && rows > 0)
        bottomRight = model()->index(rows - 1, header()->logicalIndex(header()->count() - 1), rootIndex());
    if (!(model()->flags(topLeft) & Qt::ItemIsEnabled) || !(model()->flags(bottomRight) & Qt::ItemIsEnabled))
        return;
    selectFlat(topLeft, bottomRight, command);
}

QList<QPair<int, int>> GridTreeView::columnRanges(const QModelIndex &top, const QModelIndex &bottom) const
{
    // the shown columns between both, as runs of consecutive logical columns
    const QHeaderView *h = header();
    // What lies between two cells on screen goes by visual order, while a selection range needs
    // logical columns, so the columns are gathered by one and grouped by the other.
    const int topVisual = h->visualIndex(top.column());
    const int bottomVisual = h->visualIndex(bottom.column());
    QList<int> logical;
    for (int c = std::min(topVisual, bottomVisual); c <= std::max(topVisual, bottomVisual); ++c)
        if (!h->isSectionHidden(h->logicalIndex(c)))
            logical << h->logicalIndex(c);
    // With the columns standing as 0, 3, 1, 2, going from column 0 to column 1 gathers 0, 3, 1.
    // Sorted they are 0, 1, 3, which makes the runs 0 to 1 and 3 to 3 and leaves out column 2.
    std::sort(logical.begin(), logical.end());
    QList<QPair<int, int>> ranges;
    for (const int column : logical) {
        if (!ranges.isEmpty() && ranges.last().second + 1 == column)
            ranges.last().second = column;
        else
            ranges.append({column, column});
    }
    return ranges;
}

void GridTreeView::selectFlat(const QModelIndex &top, const QModelIndex &bottom,
                              QItemSelectionModel::SelectionFlags command)
{
    QItemSelection selection;
    const int first = flatRow(top);
    const int last = flatRow(bottom);
    if (first >= 0 && last >= first) {
        const QModelIndex root = rootIndex();
        for (const auto &[left, right] : columnRanges(top, bottom))
            selection.append(QItemSelectionRange(model()->index(first, left, root), model()->index(last, right, root)));
    }
    // The command is passed on even when no range was made, because one that clears must still
    // clear.
    selectionModel()->select(selection, command);
}

QRegion GridTreeView::visualRegionForSelection(const QItemSelection &selection) const
{
    if (!m_flat)
        return QTreeView::visualRegionForSelection(selection);
    QRegion region;
    const QRect viewportRect = viewport()->rect();
    for (const QItemSelectionRange &range : selection) {
        if (!range.isValid())
            continue;
        const QModelIndex parent = range.parent();
        const int columnCount = model()->columnCount(parent);
        QModelIndex leftIndex = range.topLeft();
        // The range is narrowed from the left, and below from the right, to its outermost shown
        // columns, because flatRect has no rectangle for a hidden cell. A range with all its
        // columns hidden is skipped.
        while (leftIndex.isValid() && isIndexHidden(leftIndex))
            leftIndex = leftIndex.column() + 1 < columnCount ? model()->index(leftIndex.row(), leftIndex.column() + 1, parent)
                                                             : QModelIndex();
        if (!leftIndex.isValid())
            continue;
        const QRect leftRect = flatRect(leftIndex, true);
        QModelIndex rightIndex = range.bottomRight();
        while (rightIndex.isValid() && isIndexHidden(rightIndex))
            rightIndex = rightIndex.column() - 1 >= 0 ? model()->index(rightIndex.row(), rightIndex.column() - 1, parent)
                                                      : QModelIndex();
        if (!rightIndex.isValid())
            continue;
        const QRect rightRect = flatRect(rightIndex, true);
        int top = leftRect.top();
        int bottom = rightRect.bottom();
        if (top > bottom)
            std::swap(top, bottom);
        const int height = bottom - top + 1;
        // Once columns have been moved, neighbours in the range may stand apart on screen, and one
        // rectangle around them would take in columns that are not selected. Each column therefore
        // gets its own.
        if (header()->sectionsMoved()) {
            for (int c = range.left(); c <= range.right(); ++c) {
                const QRect rangeRect(columnViewportPosition(c), top, columnWidth(c), height);
                if (viewportRect.intersects(rangeRect))
                    region += rangeRect;
            }
        } else {
            QRect combined = leftRect | rightRect;
            // flatRect leaves out the room of the expanders, so the left edge is pulled back to
            // the column's own edge; otherwise that strip would not be redrawn when the selection
            // changes.
            combined.setX(columnViewportPosition(isRightToLeft() ? range.right() : range.left()));
            if (viewportRect.intersects(combined))
                region += combined;
        }
    }
    return region;
}

int GridTreeView::sizeHintForColumn(int column) const
{
    const_cast<GridTreeView *>(this)->executeDelayedItemsLayout();
    if (!m_flat)
        return QTreeView::sizeHintForColumn(column);
    const int rows = flatRows();
    if (rows == 0)
        return -1;
    ensurePolished();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex root = rootIndex();
    const auto widthOf = [&](int row, int hint) {
        const QModelIndex index = model()->index(row, column, root);
        // An open persistent editor must fit as well: its hint can widen the column, within the
        // editor's own minimum and maximum. The cell's text is then still measured against the
        // result.
        if (QWidget *editor = indexWidget(index); editor && isPersistentEditorOpen(index))
            hint = std::clamp(std::max(hint, editor->sizeHint().width()), editor->minimumSize().width(),
                              editor->maximumSize().width());
        const int width = itemDelegateForIndex(index)->sizeHint(option, index).width();
        return std::max(hint, width + (isTreeColumn(column) ? flatIndentation() : 0));
    };
    // the rows in sight, then as many around them as the header's precision asks for
    const int most = header()->resizeContentsPrecision();
    int start = verticalScrollBar()->value();
    int end = start < 0 || start >= rows ? -1
        : m_rowHeight <= 0               ? rows - 1
                                         : std::min(rows - 1, start + viewport()->height() / m_rowHeight);
    // When the rows in sight reach the last row, or none could be found, the rows to measure are
    // counted back from the end instead. A negative precision takes all rows, 0 about a viewport's
    // height of them, and a positive one that many before the last.
    if (start < 0 || start >= rows || end < 0 || end == rows - 1) {
        end = rows - 1;
        if (most < 0) {
            start = 0;
        } else if (most == 0) {
            start = std::max(0, end - 1);
            int remaining = viewport()->height();
            while (start > 0 && remaining > 0) {
                remaining -= m_rowHeight;
                --start;
            }
        } else {
            start = std::max(0, end - most);
        }
    }
    int width = 0;
    int done = 0;
    for (int row = start; row <= end; ++row) {
        width = widthOf(row, width);
        // The count is raised before it is compared, so a precision of 0 or less does not stop
        // this loop early.
        if (++done == most)
            break;
    }
    --end;
    // A precision of 0 asks for the rows in sight alone; making both numbers equal skips the
    // search around them.
    if (most == 0)
        done = 0;
    while (done != most && (start > 0 || end < rows - 1)) {
        int row;
        // Rows are added below and above in turn, by whether the count is even or odd, and from
        // the other side alone once one side has run out. With a precision of 1000 and 30 rows
        // measured so far, 970 more are measured if there are enough.
        if ((done % 2 && start > 0) || end == rows - 1)
            row = --start;
        else
            row = ++end;
        width = widthOf(row, width);
        ++done;
    }
    return width;
}

// ---------------------------------------------------------------------------------------------
// Events

void GridTreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    executeDelayedItemsLayout();
    if (!m_flat) {
        QTreeView::mouseDoubleClickEvent(event);
        return;
    }
    // as the tree: nothing outside the rows; a line has no expander to open
    const QPoint at = event->position().toPoint();
    if (state() != NoState || !viewport()->rect().contains(at) || flatRowAt(at.y()) < 0)
        return;
    // QTreeView's handler is passed over, since it looks up the line among its records. The base
    // class still sends the signals and starts editing.
    QAbstractItemView::mouseDoubleClickEvent(event);
}

void GridTreeView::mouseMoveEvent(QMouseEvent *event)
{
    // The base classes keep the cell under the pointer to themselves, so the flat painting has its
    // own copy. It is stored before the event is passed on, so that a repaint that follows finds
    // the new cell.
    if (m_flat)
        m_hover = indexAt(event->position().toPoint());
    QTreeView::mouseMoveEvent(event);
}

bool GridTreeView::viewportEvent(QEvent *event)
{
    if (m_flat) {
        switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
            m_hover = indexAt(static_cast<QHoverEvent *>(event)->position().toPoint());
            break;
        case QEvent::HoverLeave:
        case QEvent::Leave:
            m_hover = QPersistentModelIndex();
            break;
        default:
            break;
        }
    }
    return QTreeView::viewportEvent(event);
}

void GridTreeView::verticalScrollbarValueChanged(int value)
{
    QTreeView::verticalScrollbarValueChanged(value);
    if (m_flat) {
        // Rows that scroll under a resting pointer bring no mouse move, so the cell under it is
        // looked up again here; otherwise the highlight would travel away with the old row.
        const QPoint at = viewport()->mapFromGlobal(QCursor::pos());
        if (viewport()->rect().contains(at))
            m_hover = indexAt(at);
    }
}

void GridTreeView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    // When the focus is shown across all columns its frame spans the row, so redrawing the old and
    // the new cell alone would leave parts of the frame behind. The whole lines are redrawn
    // instead.
    if (m_flat && allColumnsShowFocus()) {
        if (previous.isValid())
            viewport()->update(flatRect(previous, false));
        if (current.isValid())
            viewport()->update(flatRect(current, false));
    }
}

// ---------------------------------------------------------------------------------------------
// Painting: the rows in sight, each cell set up as the tree sets up its cells.

void GridTreeView::paintEvent(QPaintEvent *event)
{
    executeDelayedItemsLayout();
    if (!m_flat) {
        QTreeView::paintEvent(event);
        return;
    }
    QPainter painter(viewport());
    paintFlat(&painter, event->region());
}

QPair<int, int> GridTreeView::startAndEndColumns(const QRect &rect) const
{
    // A point beside the columns gives -1 and is replaced by the outermost column on that side,
    // which is the other end in a mirrored layout. The pair is returned in ascending visual order
    // either way.
    int start = header()->visualIndexAt(rect.left());
    int end = header()->visualIndexAt(rect.right());
    if (isRightToLeft()) {
        start = start == -1 ? header()->count() - 1 : start;
        end = end == -1 ? 0 : end;
    } else {
        start = start == -1 ? 0 : start;
        end = end == -1 ? header()->count() - 1 : end;
    }
    return {std::min(start, end), std::max(start, end)};
}

void GridTreeView::logicalColumns(QList<int> *logical, QList<QStyleOptionViewItem::ViewItemPosition> *positions,
                                  int left, int right) const
{
    // the shown columns from visual index left to right, and where each stands in its row
    const QHeaderView *h = header();
    const int count = h->count();
    // The nearest shown columns outside the painted part are looked up too, so that a partial
    // repaint gives a cell the same position as a full one. When only column 2 of 0 to 3 is
    // redrawn, its neighbours 1 and 3 make it a middle cell; without them it would be drawn as the
    // beginning of the row.
    int before = -1, after = -1;
    for (int visual = left - 1; visual >= 0; --visual)
        if (!h->isSectionHidden(h->logicalIndex(visual))) {
            before = h->logicalIndex(visual);
            break;
        }
    for (int visual = left; visual < count; ++visual) {
        const int index = h->logicalIndex(visual);
        if (h->isSectionHidden(index))
            continue;
        if (visual > right) {
            after = index;
            break;
        }
        logical->append(index);
    }
    positions->resize(logical->size());
    for (int i = 0; i < logical->size(); ++i) {
        const int section = logical->at(i);
        const int next = i + 1 >= logical->size() ? after : logical->at(i + 1);
        const int previous = i - 1 < 0 ? before : logical->at(i - 1);
        QStyleOptionViewItem::ViewItemPosition position;
        if (count == 1 || (next == 0 && previous == -1) || (section == 0 && next == -1))
            position = QStyleOptionViewItem::OnlyOne;
        else if (isTreeColumn(section) || (next != 0 && previous == -1))
            position = QStyleOptionViewItem::Beginning;
        else if (next == 0 || next == -1)
            position = QStyleOptionViewItem::End;
        else
            position = QStyleOptionViewItem::Middle;
        (*positions)[i] = position;
    }
}

void GridTreeView::paintEmptyRows(QPainter *painter, QStyleOptionViewItem *option, int y, int bottom, int row) const
{
    if (!alternatingRowColors() || !style()->styleHint(QStyle::SH_ItemView_PaintAlternatingRowColorsForEmptyArea, option, this))
        return;
    int rowHeight = m_rowHeight;
    // Before any row has been laid out the delegate's hint for an empty index serves as the
    // height. A height of 0 must end here, because the loop below would not advance.
    if (rowHeight <= 0) {
        rowHeight = itemDelegate()->sizeHint(*option, QModelIndex()).height();
        if (rowHeight <= 0)
            return;
    }
    while (y <= bottom) {
        option->rect.setRect(0, y, viewport()->width(), rowHeight);
        // The row number goes on from the last real row, so the stripes continue without a break
        // into the empty area.
        option->features.setFlag(QStyleOptionViewItem::Alternate, row & 1);
        ++row;
        style()->drawPrimitive(QStyle::PE_PanelItemViewRow, option, painter, this);
        y += rowHeight;
    }
}

void GridTreeView::paintFlat(QPainter *painter, const QRegion &region) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State state = option.state;
    const int rows = flatRows();
    const int first = verticalScrollBar()->value();
    if (rows == 0 || header()->count() == 0 || !itemDelegate() || first < 0 || first >= rows) {
        paintEmptyRows(painter, &option, 0, region.boundingRect().bottom() + 1, 0);
        return;
    }
    const int viewportWidth = viewport()->width();
    const QModelIndex root = rootIndex();
    QList<int> drawn;
    // When the region has several rectangles each is widened to the full width, and the rows
    // already drawn are remembered. A row touched by two rectangles is thus painted once and
    // whole.
    const bool multipleRects = region.rectCount() > 1;
    for (const QRect &a : region) {
        const QRect area = multipleRects ? QRect(0, a.y(), viewportWidth, a.height()) : a;
        const QPair<int, int> leftAndRight = startAndEndColumns(area);
        // the first row reaching into the area
        int row = rows;
        if (m_rowHeight > 0)
            row = area.top() < m_rowHeight ? first : std::min<qint64>(rows, first + qint64(area.top()) / m_rowHeight);
        // The painting starts at the row's own top, which may lie above the area: with row 100 at
        // the top, rows 20 high and an area from 65, it starts with row 103 at y = 60. While the
        // height is 0, row stays at rows, so nothing is divided by it and no row is drawn.
        int y = (row - first) * m_rowHeight;
        for (; row < rows && y <= area.bottom(); ++row) {
            const QModelIndex index = model()->index(row, 0, root);
            option.rect = QRect(0, y, viewportWidth, m_rowHeight);
            option.state = state | (row < rows - 1 ? QStyle::State_Sibling : QStyle::State_None);
            if (!multipleRects || !drawn.contains(row)) {
                paintFlatRow(painter, option, index, row, leftAndRight);
                if (multipleRects)
                    drawn.append(row);
            }
            y += m_rowHeight;
        }
        if (y <= area.bottom())
            paintEmptyRows(painter, &option, y, area.bottom(), row);
    }
}

void GridTreeView::paintFlatRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                                int row, QPair<int, int> leftAndRight) const
{
    // The copy is changed from cell to cell, while option keeps the state of the row for the focus
    // frame drawn at the end.
    QStyleOptionViewItem opt = option;
    const int y = option.rect.y();
    const QModelIndex parent = rootIndex();
    const QHeaderView *h = header();
    const QModelIndex current = currentIndex();
    const QModelIndex hover = m_hover;
    const bool reverse = isRightToLeft();
    const QStyle::State state = opt.state;
    const int left = leftAndRight.first;
    const int right = leftAndRight.second;
    const bool alternate = alternatingRowColors();
    const bool enabled = state & QStyle::State_Enabled;
    const bool allColumnsFocus = allColumnsShowFocus();
    const QAbstractItemModel *m = model();

    // a row whose editor has the focus is drawn as active
    bool indexWidgetHasFocus = false;
    if (current.row() == index.row()) {
        const QWidget *focus = QApplication::focusWidget();
        for (int c = 0; c < h->count() && !indexWidgetHasFocus; ++c)
            if (const QWidget *editor = indexWidget(m->index(index.row(), c, parent)))
                indexWidgetHasFocus = ancestorOf(editor, focus);
    }

    const bool widgetHasFocus = hasFocus();
    bool currentRowHasFocus = false;
    if (allColumnsFocus && widgetHasFocus && current.isValid()) {
        // the focus may be in a column out of the painted area
        const int r = index.row();
        // The current cell is searched for outside the painted columns here; the cell loop below
        // finds it among the painted ones. Without this, a repaint of a few columns would leave a
        // gap in the focus frame.
        for (int c = 0; c < left && !currentRowHasFocus; ++c)
            currentRowHasFocus = m->index(r, c, parent) == current;
        for (int c = right; c < h->count() && !currentRowHasFocus; ++c)
            currentRowHasFocus = m->index(r, c, parent) == current;
    }

    // a chosen row is drawn chosen across its first column too
    opt.showDecorationSelected = (selectionBehavior() & SelectRows) || option.showDecorationSelected;
    const int height = option.rect.height();
    // The whole row is highlighted only when rows are what is selected; otherwise just the cell
    // under the pointer is. With no cell under the pointer the hover row is -1 and matches no
    // line.
    const bool hoverRow = selectionBehavior() == SelectRows && index.parent() == hover.parent() && index.row() == hover.row();

    QList<int> logical;
    QList<QStyleOptionViewItem::ViewItemPosition> positions;
    logicalColumns(&logical, &positions, left, right);
    for (int i = 0; i < logical.size(); ++i) {
        const int section = logical.at(i);
        const int position = columnViewportPosition(section);
        const int width = h->sectionSize(section);
        const QModelIndex cell = m->index(index.row(), section, parent);
        if (!cell.isValid())
            continue;
        // The state starts afresh for each cell, so that selection, focus or a disabled cell does
        // not carry over to the next one.
        opt.state = state;
        opt.viewItemPosition = positions.at(i);
        if (indexWidgetHasFocus)
            opt.state |= QStyle::State_Active;
        if (selectionModel()->isSelected(cell))
            opt.state |= QStyle::State_Selected;
        if (widgetHasFocus && current == cell) {
            if (allColumnsFocus)
                currentRowHasFocus = true;
            else
                opt.state |= QStyle::State_HasFocus;
        }
        opt.state.setFlag(QStyle::State_MouseOver, hoverRow || cell == hover);
        if (enabled) {
            QPalette::ColorGroup group;
            if (!(m->flags(cell) & Qt::ItemIsEnabled)) {
                opt.state &= ~QStyle::State_Enabled;
                group = QPalette::Disabled;
            } else if (opt.state & QStyle::State_Active) {
                group = QPalette::Active;
            } else {
                group = QPalette::Inactive;
            }
            opt.palette.setCurrentColorGroup(group);
        }
        if (alternate)
            opt.features.setFlag(QStyleOptionViewItem::Alternate, row & 1);

        if (isTreeColumn(section)) {
            // the room of the expanders: the chosen row's background, then the cell's own
            const int indent = flatIndentation();
            const QRect branches(reverse ? position + width - indent : position, y, indent, height);
            // A column narrower than the indentation would let the expanders' room spill into its
            // neighbour, so the drawing is clipped to the column.
            const bool clip = branches.width() > width;
            if (clip) {
                painter->save();
                painter->setClipRect(QRect(position, y, width, height));
            }
            opt.rect = branches;
            const bool showDecorationSelected = opt.showDecorationSelected;
            opt.showDecorationSelected = style()->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, &opt, this);
            style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &opt, painter, this);
            const QStyle::State kept = opt.state;
            // The cell's own background is drawn as if not selected, because the delegate draws
            // the selection itself. The state is put back before the delegate runs, while the
            // rectangle stays reduced by the indentation, so the text begins after the expanders'
            // room.
            opt.state &= ~QStyle::State_Selected;
            opt.rect.setRect(reverse ? position : indent + position, y, width - indent, height);
            style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &opt, painter, this);
            opt.state = kept;
            opt.showDecorationSelected = showDecorationSelected;
            if (indentation() != 0)
                paintFlatBranch(painter, branches, index, row);
            if (clip)
                painter->restore();
        } else {
            const QStyle::State kept = opt.state;
            opt.state &= ~QStyle::State_Selected;
            opt.rect.setRect(position, y, width, height);
            paintRowPanel(painter, opt);
            opt.state = kept;
        }
        itemDelegateForIndex(cell)->paint(painter, opt, cell);
    }

    // The frame is drawn after the cells, since their backgrounds would otherwise cover it.
    if (currentRowHasFocus) {
        QStyleOptionFocusRect o;
        o.QStyleOption::operator=(option);
        o.state |= QStyle::State_KeyboardFocusChange;
        const QPalette::ColorGroup group = (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        o.backgroundColor = option.palette.color(group, selectionModel()->isSelected(index) ? QPalette::Highlight : QPalette::Window);
        int x = 0;
        // Where the selection does not cover the expanders' room, the frame leaves it out too and
        // starts after the indentation of column 0.
        if (!option.showDecorationSelected)
            x = h->sectionPosition(0) + flatIndentation();
        // Section positions count from the start of the header, so the offset is taken off to get
        // viewport coordinates. The frame may reach beyond the viewport; visualRect mirrors it for
        // a right-to-left layout.
        const QRect focusRect(x - h->offset(), y, h->length() - x, height);
        o.rect = style()->visualRect(layoutDirection(), viewport()->rect(), focusRect);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, painter);
        // the first column moved away from the left splits the focus in two
        if (allColumnsFocus && !option.showDecorationSelected && h->sectionsMoved() && h->visualIndex(0) != 0) {
            const QRect sectionRect(0, y, h->sectionPosition(0), height);
            o.rect = style()->visualRect(layoutDirection(), viewport()->rect(), sectionRect);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, painter);
        }
    }
}

void GridTreeView::paintRowPanel(QPainter *painter, const QStyleOptionViewItem &option) const
{
    // A row that is neither chosen nor alternate usually gets nothing from the style, yet the style
    // works out its colours at each call, for every cell of every row drawn. What a style draws for
    // a kind of panel is tried once, off screen.
    if (option.rect.isEmpty())
        return;
    const QStyle *s = style();
    const qint64 palette = option.palette.cacheKey();
    const QPalette::ColorGroup group = option.palette.currentColorGroup();
    // The size of the cell is not compared, so a result found for one cell serves for cells of
    // other sizes. Whatever else can change the style's drawing of a panel should be compared
    // here, or a panel could be left out by mistake.
    const auto same = [&](const PanelKind &k) {
        return k.style == s && k.palette == palette && k.group == group && k.state == option.state && k.features == option.features
            && k.position == option.viewItemPosition && k.decorationSelected == option.showDecorationSelected;
    };
    auto it = std::find_if(m_panelKinds.begin(), m_panelKinds.end(), same);
    if (it == m_panelKinds.end()) {
        // The trial image starts fully transparent, so any pixel that is not 0 afterwards shows
        // that the style has drawn something. The panel is moved to the image's origin, as the
        // cell's own position could lie outside it.
        QImage trial(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
        trial.fill(Qt::transparent);
        {
            QPainter p(&trial);
            QStyleOptionViewItem at = option;
            at.rect.moveTo(0, 0);
            s->drawPrimitive(QStyle::PE_PanelItemViewRow, &at, &p, this);
        }
        bool drawn = false;
        for (int y = 0; y < trial.height() && !drawn; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(trial.constScanLine(y));
            drawn = std::any_of(line, line + trial.width(), [](QRgb px) { return px != 0; });
        }
        // A new palette or style adds new kinds while the old ones stay behind, so the list is
        // emptied when it reaches 32 entries. A kind dropped this way costs one more trial when it
        // is next needed.
        if (m_panelKinds.size() >= 32)
            m_panelKinds.clear();
        m_panelKinds.push_back({s, palette, group, option.state, option.features, option.viewItemPosition,
                                option.showDecorationSelected, drawn});
        // Adding an entry can move the list in memory, so the iterator is taken anew.
        it = m_panelKinds.end() - 1;
    }
    if (it->drawn)
        s->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, painter, this);
}

void GridTreeView::paintFlatBranch(QPainter *painter, const QRect &rect, const QModelIndex &index, int row) const
{
    // a top line without children: its branch is drawn only where the root is decorated
    if (!rootIsDecorated())
        return;
    const bool reverse = isRightToLeft();
    const int indent = indentation();
    // The branch has the width of one indentation and lies against the cell. From left to right it
    // ends where rect ends: for a rect 20 wide from 0, right() is 19, so 19 + 1 - 20 puts it at 0.
    QRect primitive(reverse ? rect.left() : rect.right() + 1, rect.top(), indent, rect.height());
    primitive.moveLeft(reverse ? primitive.left() : primitive.left() - indent);
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    QStyle::State extra = QStyle::State_None;
    if (isEnabled())
        extra |= QStyle::State_Enabled;
    if (hasFocus())
        extra |= QStyle::State_Active;
    if (alternatingRowColors())
        opt.features.setFlag(QStyleOptionViewItem::Alternate, row & 1);
    const QModelIndex hover = m_hover;
    const bool hoverRow = selectionBehavior() == SelectRows && opt.showDecorationSelected
        && index.parent() == hover.parent() && index.row() == hover.row();
    if (selectionModel()->isSelected(index))
        extra |= QStyle::State_Selected;
    opt.rect = primitive;
    // The state says nothing of children, so the style draws no expander, only what belongs to a
    // plain line. The sibling flag, left out for the last row, tells the style whether a
    // connecting line goes on below.
    opt.state = QStyle::State_Item | extra | (row < flatRows() - 1 ? QStyle::State_Sibling : QStyle::State_None);
    opt.state.setFlag(QStyle::State_MouseOver, hoverRow);
    style()->drawPrimitive(QStyle::PE_IndicatorBranch, &opt, painter, this);
}

} // namespace ui
