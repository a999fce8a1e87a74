/*
 * Draws a pivot table from the lines and nodes that m_engine works out, lets the mouse rearrange
 * it, and writes it to text, HTML, XML, a workbook or a paged device. A change of field, sort
 * order or filter goes to the engine first and then through refresh(), which rebuilds the sums;
 * opening or closing a group needs just relayout(), which fetches new line lists. Painting and hit
 * testing share the same geometry helpers, so a click lands on what was drawn. Exports and
 * printing work from sheet(), a copy with its own line lists, so they leave the screen state
 * alone. The two dialogs at the end change the engine and then refresh the grid.
 */
#include "ui/pivot_grid.h"

#include "ui/export_file.h"
#include "ui/grid_format.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>
#include <xlsxwriter.h>

namespace ui {

namespace {

// paintEvent() pairs these by index with its own array of band styles, so a change of order here
// has to be made there too.
constexpr PivotArea shownAreas[] = {PivotArea::Filter, PivotArea::Data, PivotArea::Column, PivotArea::Row};

// An unset style sheet colour is an invalid QColor, and the palette colour then takes its place.
QColor or_(const QColor &c, const QColor &otherwise)
{
    return c.isValid() ? c : otherwise;
}

// Column types whose sums exportXlsx() may write as numbers. A sum of another type is not written
// as a number even if its text would parse as one.
bool numeric(db::ColType t)
{
    return t == db::ColType::Int || t == db::ColType::Double || t == db::ColType::Decimal;
}

} // namespace

PivotGrid::PivotGrid(QWidget *parent) : QAbstractScrollArea(parent)
{
    // Move events then arrive only while a button is held, which is all that dragging a header
    // needs.
    viewport()->setMouseTracking(false);
    horizontalScrollBar()->setSingleStep(cellWidth() / 2);
    // The whole viewport is repainted instead of being shifted, because the bands and headers stay
    // in place while the body moves under them. qOverload picks the update() that takes no
    // arguments.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
}

void PivotGrid::setSource(const GridSource *source)
{
    m_engine.setSource(source);
    refresh();
}

// The rebuild has to come before relayout(), which reads the engine's lines. Node indices held
// from before may mean other groups after a rebuild, so the focus goes back to node 0 on both
// axes.
void PivotGrid::refresh()
{
    m_engine.rebuild();
    relayout();
    setFocusedCell(0, 0);
}

// The focus is kept as engine nodes and not as screen lines, so scrolling or opening a group does
// not move it to another sum. The signal goes out even when the same cell is chosen again.
void PivotGrid::setFocusedCell(int rowNode, int columnNode)
{
    m_focusRow = rowNode;
    m_focusColumn = columnNode;
    viewport()->update();
    emit focusedCellChanged();
}

// Enough after groups open or close, but not after a change to fields, order or filters. The lists
// are fetched before the scroll bars are set, since the ranges come from their lengths.
void PivotGrid::relayout()
{
    m_rowLines = m_engine.lines(PivotEngine::Rows);
    m_columnLines = m_engine.lines(PivotEngine::Columns);
    updateScrollBars();
    viewport()->update();
}

void PivotGrid::setStyleSheetName(const QString &name)
{
    m_styleName = name;
    viewport()->update();
}

const GridStyleSheet &PivotGrid::style() const
{
    return gridStyleSheet(m_styleName);
}

// Six pixels are shared above and below the text. A font 14 pixels high gives rows of 20 and,
// through bandHeight(), bands of 26.
int PivotGrid::rowHeight() const
{
    return fontMetrics().height() + 6;
}

int PivotGrid::bandHeight() const
{
    return rowHeight() + 6;
}

// At least 1, so a column line keeps one cell of width with no data field chosen, and the
// divisions by this count hold.
int PivotGrid::dataCount() const
{
    return std::max(1, int(m_engine.dataFields().size()));
}

// One level wide even without row fields, which leaves room for the grand total's header.
int PivotGrid::rowHeaderWidth() const
{
    return std::max<int>(1, int(m_engine.axisFields(PivotEngine::Rows).size())) * levelWidth();
}

// One row for each column field, at least one, and a further row of captions when there are
// several data fields. Two column fields and three data fields make 3 rows; with a single data
// field they make 2.
int PivotGrid::columnHeaderRows() const
{
    return std::max<int>(1, int(m_engine.axisFields(PivotEngine::Columns).size()))
        + (m_engine.dataFields().size() > 1 ? 1 : 0);
}

// The filter band and the data and column band come first, then the column headers. Bands of 26
// and three header rows of 20 put the body at 52 + 60 = 112.
int PivotGrid::bodyTop() const
{
    return 2 * bandHeight() + columnHeaderRows() * rowHeight();
}

// Scroll values are pixels, and a range is the content size less the visible body, never below 0.
// Fifty lines of 20 pixels in a viewport 412 high with the body at 112 leave 300 visible, so the
// range ends at 700. QScrollBar pulls its value back into a smaller range, so closing groups
// cannot leave the view past the end.
void PivotGrid::updateScrollBars()
{
    const int width = int(m_columnLines.size()) * dataCount() * cellWidth();
    const int height = int(m_rowLines.size()) * rowHeight();
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, width - (view.width() - rowHeaderWidth())));
    horizontalScrollBar()->setPageStep(std::max(1, view.width() - rowHeaderWidth()));
    verticalScrollBar()->setRange(0, std::max(0, height - (view.height() - bodyTop())));
    verticalScrollBar()->setPageStep(std::max(1, view.height() - bodyTop()));
    verticalScrollBar()->setSingleStep(rowHeight());
}

void PivotGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// Viewport coordinates that do not scroll. The filter band spans the top; below it the data area
// sits over the row headers with the column area to its right, and the row area fills the corner
// beside the column headers. A hidden field's area has an empty rectangle.
QRect PivotGrid::areaRect(PivotArea area) const
{
    const int w = viewport()->width(), band = bandHeight();
    switch (area) {
    case PivotArea::Filter: return QRect(0, 0, w, band);
    case PivotArea::Data: return QRect(0, band, rowHeaderWidth(), band);
    case PivotArea::Column: return QRect(rowHeaderWidth(), band, std::max(0, w - rowHeaderWidth()), band);
    case PivotArea::Row: return QRect(0, 2 * band, rowHeaderWidth(), columnHeaderRows() * rowHeight());
    case PivotArea::Hidden: break;
    }
    return {};
}

// Gives an empty rectangle for an index out of range or a hidden field, so callers can test
// contains() or isEmpty() without checking first.
QRect PivotGrid::fieldHeaderRect(int field) const
{
    if (field < 0 || field >= m_engine.fieldCount())
        return {};
    const PivotArea area = m_engine.field(field).area;
    if (area == PivotArea::Hidden)
        return {};
    const QRect band = areaRect(area);
    const QList<int> fields = m_engine.fieldsIn(area);
    const int height = rowHeight();
    if (area == PivotArea::Row) {
        // under the level each one groups
        const int i = int(fields.indexOf(field));
        // The header sits on the bottom row of the corner, next to the first body line, with a 2
        // pixel gap at each side of its level.
        return QRect(i * levelWidth() + 2, band.bottom() - height + 1, levelWidth() - 4, height - 2);
    }
    // Headers in the other areas follow one another, so a place depends on the captions before it.
    // The extra 34 pixels hold the margins and the filter button. Captions 50 and 70 wide start at
    // 4 and at 4 + 84 + 4 = 92 from the left edge.
    int x = band.left() + 4;
    for (int f : fields) {
        const int width = fontMetrics().horizontalAdvance(m_engine.field(f).caption) + 34;
        if (f == field)
            return QRect(x, band.top() + 3, width, height);
        x += width + 4;
    }
    return {};
}

// Lies inside the field's header, which is why mousePressEvent() finds the field first and then
// asks whether the button was hit.
QRect PivotGrid::filterButtonRect(int field) const
{
    const QRect r = fieldHeaderRect(field);
    if (r.isEmpty())
        return {};
    return QRect(r.right() - 16, r.top() + 2, 14, r.height() - 4);
}

QRect PivotGrid::cellRect(int rowLine, int columnLine, int data) const
{
    const int x = rowHeaderWidth() + (columnLine * dataCount() + data) * cellWidth() - horizontalScrollBar()->value();
    const int y = bodyTop() + rowLine * rowHeight() - verticalScrollBar()->value();
    return QRect(x, y, cellWidth(), rowHeight());
}

// The text of line i at one header level, for both axes, on screen and in sheet(). Levels deeper
// than the line's node are blank, its own level shows the group, and shallower ones show the
// parent. Node 0 has text just at level 0 of the grand total. The previous line is read from the
// list passed in, so that list must be the one being shown.
QString PivotGrid::axisHeaderText(PivotEngine::Axis axis, const std::vector<PivotLine> &lines, size_t i, int level) const
{
    const PivotLine &line = lines[i];
    if (line.node == 0)
        return level == 0 && (line.kind == PivotLine::GrandTotal) ? m_engine.groupText(axis, 0) : QString();
    const PivotNode &node = m_engine.nodes(axis)[size_t(line.node)];
    if (level > node.level)
        return {};
    if (level == node.level)
        return line.kind == PivotLine::Total ? QStringLiteral("Total ") + m_engine.groupText(axis, line.node)
                                             : m_engine.groupText(axis, line.node);
    // a parent's value on the first line of its block only
    const int parent = m_engine.ancestorAt(axis, line.node, level);
    // Lines A/x, A/y, B/z show A, blank, B at level 0. The level of the previous line is tested
    // before ancestorAt() is called, since a node above the wanted level has no ancestor there.
    if (i > 0 && lines[i - 1].node != 0 && m_engine.nodes(axis)[size_t(lines[i - 1].node)].level >= level
        && m_engine.ancestorAt(axis, lines[i - 1].node, level) == parent)
        return {};
    return m_engine.groupText(axis, parent);
}

// Body, row headers and column headers are each painted under their own clip, so a half-scrolled
// cell cannot run into its neighbours. The bands and field headers come last and unclipped,
// because they never scroll.
void PivotGrid::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    const GridStyleSheet &st = style();
    const QPalette &pal = palette();
    const QFont base = font();
    p.fillRect(viewport()->rect(), or_(st.background.background, pal.base().color()));
    const int rh = rowHeight(), cw = cellWidth(), lw = levelWidth();
    const int data = dataCount();
    const int hx = horizontalScrollBar()->value(), vy = verticalScrollBar()->value();
    const int top = bodyTop(), left = rowHeaderWidth();
    const QColor grid = pal.mid().color();
    const QColor totalBack = or_(st.groupSummary.background, pal.alternateBase().color());

    // Paints one box for all parts of the grid. The element's own colours win over the ones passed
    // in, and bold applies if either side asks for it. The outline is drawn one pixel smaller
    // because QPainter draws a rectangle's right and bottom edges just outside its size.
    auto cell = [&](const QRect &r, const QString &text, const ElementStyle &e, const QColor &back, bool bold,
                    Qt::Alignment align) {
        p.fillRect(r, or_(e.background, back));
        p.setPen(grid);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        QFont f = st.font(e, base);
        f.setBold(bold || e.bold);
        p.setFont(f);
        p.setPen(or_(e.text, pal.text().color()));
        p.drawText(r.adjusted(4, 0, -4, 0), int(align | Qt::AlignVCenter), text);
    };

    // the body: cells in sight only
    const int firstColumn = std::max(0, hx / cw);
    // Columns are counted in single cells here: c / data is the column line and c % data the data
    // field. The end is exclusive, and the + 1 takes in a cell cut by the right edge: with a
    // scroll of 50, cells of 100 and 300 visible pixels, 350 / 100 + 1 = 4, so cells 0 to 3 are
    // painted.
    const int lastColumn = std::min(int(m_columnLines.size()) * data, (hx + viewport()->width() - left) / cw + 1);
    const int firstLine = std::max(0, vy / rh);
    const int lastLine = std::min(int(m_rowLines.size()), (vy + viewport()->height() - top) / rh + 1);
    p.save();
    p.setClipRect(QRect(left, top, viewport()->width() - left, viewport()->height() - top));
    for (int i = firstLine; i < lastLine; ++i) {
        const PivotLine &rl = m_rowLines[size_t(i)];
        for (int c = firstColumn; c < lastColumn; ++c) {
            const PivotLine &cl = m_columnLines[size_t(c / data)];
            // A total on either axis makes the cell a total. Its tint shows just when the content
            // style sets no background, since cell() tries the element's colour first.
            const bool total = rl.kind != PivotLine::Group || cl.kind != PivotLine::Group;
            cell(cellRect(i, c / data, c % data), m_engine.cellText(rl.node, cl.node, c % data), st.content,
                 total ? totalBack : pal.base().color(), total, Qt::AlignRight);
        }
    }
    p.restore();

    // row headers
    p.save();
    p.setClipRect(QRect(0, top, left, viewport()->height() - top));
    const int rowLevels = std::max<int>(1, int(m_engine.axisFields(PivotEngine::Rows).size()));
    for (int i = firstLine; i < lastLine; ++i) {
        const PivotLine &rl = m_rowLines[size_t(i)];
        for (int level = 0; level < rowLevels; ++level) {
            QString text = axisHeaderText(PivotEngine::Rows, m_rowLines, size_t(i), level);
            // A plus marks a group line whose own node has children; a minus marks a parent's text
            // shown at a level above the line's node. Groups without children and totals at their
            // own level get no sign. Both kinds of marked text can be clicked in
            // mousePressEvent().
            if (rl.node != 0 && !text.isEmpty() && rl.kind == PivotLine::Group
                && level == m_engine.nodes(PivotEngine::Rows)[size_t(rl.node)].level
                && !m_engine.nodes(PivotEngine::Rows)[size_t(rl.node)].children.empty())
                text.prepend(QStringLiteral("+ "));
            else if (rl.node != 0 && !text.isEmpty() && level < m_engine.nodes(PivotEngine::Rows)[size_t(rl.node)].level)
                text.prepend(QStringLiteral("- "));
            cell(QRect(level * lw, top + i * rh - vy, lw, rh), text, st.rowHeader, pal.button().color(),
                 rl.kind != PivotLine::Group, Qt::AlignLeft);
        }
    }
    p.restore();

    // column headers
    p.save();
    p.setClipRect(QRect(left, 2 * bandHeight(), viewport()->width() - left, columnHeaderRows() * rh));
    const int columnLevels = std::max<int>(1, int(m_engine.axisFields(PivotEngine::Columns).size()));
    // The whole style is swapped, font and text colour included, and the test is whether the
    // column header style sets a background.
    const ElementStyle &header = st.columnHeader.background.isValid() ? st.columnHeader : st.header;
    for (int c = firstColumn; c < lastColumn; ++c) {
        const int j = c / data;
        const PivotLine &cl = m_columnLines[size_t(j)];
        const int x = left + c * cw - hx;
        if (c % data == 0 || c == firstColumn)
            for (int level = 0; level < columnLevels; ++level)
                cell(QRect(left + j * data * cw - hx, 2 * bandHeight() + level * rh, data * cw, rh),
                     axisHeaderText(PivotEngine::Columns, m_columnLines, size_t(j), level), header, pal.button().color(),
                     cl.kind != PivotLine::Group, Qt::AlignLeft);
        if (m_engine.dataFields().size() > 1)
            cell(QRect(x, 2 * bandHeight() + columnLevels * rh, cw, rh),
                 m_engine.field(m_engine.dataFields()[c % data]).caption, header, pal.button().color(), false,
                 Qt::AlignLeft);
    }
    p.restore();

    // the bands and the field headers
    const ElementStyle *bands[] = {&st.filterHeaderArea, &st.dataHeaderArea, &st.columnHeaderArea, &st.rowHeaderArea};
    for (int a = 0; a < 4; ++a)
        p.fillRect(areaRect(shownAreas[a]), or_(bands[a]->background, pal.window().color().darker(108)));
    for (PivotArea area : shownAreas)
        for (int f : m_engine.fieldsIn(area)) {
            const QRect r = fieldHeaderRect(f);
            cell(r, m_engine.field(f).caption, st.fieldHeader, pal.button().color(), false, Qt::AlignLeft);
            const QRect b = filterButtonRect(f);
            // A field with hidden values shows a larger arrow in the highlight colour, so an
            // active filter can be seen without opening it.
            p.setPen(m_engine.hiddenValues(f).isEmpty() ? pal.text().color() : pal.highlight().color());
            p.drawText(b, Qt::AlignCenter, m_engine.hiddenValues(f).isEmpty() ? QStringLiteral("\u25BE") : QStringLiteral("\u25BC"));
        }
    if (m_dragging && m_pressField >= 0) {
        p.setPen(pal.highlight().color());
        p.drawRect(fieldHeaderRect(m_pressField).adjusted(1, 1, -2, -2));
    }
}

// Returns -1 when no header is hit. Hidden fields have no header and are not searched.
int PivotGrid::fieldAt(const QPoint &pos) const
{
    for (PivotArea area : shownAreas)
        for (int f : m_engine.fieldsIn(area))
            if (fieldHeaderRect(f).contains(pos))
                return f;
    return -1;
}

// A drop outside the visible areas leaves the area at Hidden, which takes the field out of the
// layout. The place in the new area is the number of headers whose centre lies left of the
// pointer: with centres at 50 and 150, a drop at 100 gives position 1.
void PivotGrid::dropField(int field, const QPoint &at)
{
    PivotArea area = PivotArea::Hidden;
    for (PivotArea a : shownAreas)
        if (areaRect(a).contains(at))
            area = a;
    if (area == PivotArea::Hidden && at.x() < rowHeaderWidth() && at.y() >= bodyTop())
        area = PivotArea::Row; // the row headers take row fields too
    int position = 0;
    for (int f : m_engine.fieldsIn(area))
        if (fieldHeaderRect(f).center().x() < at.x())
            ++position;
    m_engine.moveField(field, area, position);
    refresh();
    if (m_fieldList)
        m_fieldList->reload();
    // Sent last, when the engine, the grid and the field list already agree on the new layout.
    emit layoutChanged();
}

// Headers are tested first, then body cells, then group headers. A press on a field header merely
// notes the field and the point; whether it becomes a sort or a move is settled in
// mouseReleaseEvent().
void PivotGrid::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() != Qt::LeftButton)
        return;
    const int field = fieldAt(pos);
    if (field >= 0) {
        if (filterButtonRect(field).contains(pos)) {
            // open() returns at once, so the dialog outlives this call and reports back through
            // ValueFilter::apply().
            valueFilter(field)->open();
            return;
        }
        m_pressField = field;
        m_pressAt = pos;
        m_dragging = false;
        return;
    }
    const int hx = horizontalScrollBar()->value(), vy = verticalScrollBar()->value();
    // a cell takes the focus
    if (pos.x() >= rowHeaderWidth() && pos.y() >= bodyTop()) {
        const int i = (pos.y() - bodyTop() + vy) / rowHeight();
        const int j = (pos.x() - rowHeaderWidth() + hx) / cellWidth() / std::max(1, dataCount());
        // A click in the empty space after the last line or column keeps the present focus.
        if (i < int(m_rowLines.size()) && j < int(m_columnLines.size()))
            setFocusedCell(m_rowLines[size_t(i)].node, m_columnLines[size_t(j)].node);
        return;
    }
    // a group's header opens or closes it
    PivotEngine::Axis axis;
    const PivotLine *line = nullptr;
    int level = 0;
    if (pos.x() < rowHeaderWidth() && pos.y() >= bodyTop()) {
        const int i = (pos.y() - bodyTop() + vy) / rowHeight();
        if (i >= int(m_rowLines.size()))
            return;
        axis = PivotEngine::Rows;
        line = &m_rowLines[size_t(i)];
        level = pos.x() / levelWidth();
    } else if (pos.x() >= rowHeaderWidth() && pos.y() >= 2 * bandHeight() && pos.y() < bodyTop()) {
        const int j = (pos.x() - rowHeaderWidth() + hx) / cellWidth() / dataCount();
        if (j >= int(m_columnLines.size()))
            return;
        axis = PivotEngine::Columns;
        line = &m_columnLines[size_t(j)];
        // With several data fields, the caption row gives a level below the deepest group, and the
        // level test further down drops the click.
        level = (pos.y() - 2 * bandHeight()) / rowHeight();
    } else
        return;
    // Node 0 has no group to open or close, and a level deeper than the line's node is a blank
    // header cell.
    if (line->node == 0 || level > m_engine.nodes(axis)[size_t(line->node)].level)
        return;
    // The click acts on the group at the level under the pointer, so a parent can be closed from
    // any line of its block, even where its text is left blank.
    const int node = m_engine.ancestorAt(axis, line->node, level);
    if (m_engine.nodes(axis)[size_t(node)].children.empty())
        return;
    // Opening a group changes which lines are shown and not the sums, so no rebuild is needed.
    m_engine.setExpanded(axis, node, !m_engine.isExpanded(axis, node));
    relayout();
}

// Does nothing unless a field header was pressed. The pointer must travel the platform's drag
// distance first, so a slightly shaky click still sorts; after that it stays a drag even if the
// pointer comes back.
void PivotGrid::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressField < 0)
        return;
    if (!m_dragging
        && (event->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
        m_dragging = true;
        viewport()->setCursor(Qt::DragMoveCursor);
    }
    viewport()->update();
}

// The press state is copied and cleared before anything is done, so code reached through
// dropField() and its signal finds no drag in progress.
void PivotGrid::mouseReleaseEvent(QMouseEvent *event)
{
    const int field = m_pressField;
    const bool dragged = m_dragging;
    m_pressField = -1;
    m_dragging = false;
    viewport()->unsetCursor();
    if (field < 0)
        return;
    if (dragged) {
        // Sorting changes the order of the nodes, hence refresh() and not just relayout(). Data
        // fields form no groups to sort, so a click on them has no effect.
        dropField(field, event->position().toPoint());
    } else if (m_engine.field(field).area != PivotArea::Data) {
        // a click on a header turns its order round
        m_engine.setSortOrder(field, m_engine.field(field).sort == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                       : Qt::AscendingOrder);
        refresh();
    }
}

// The menu lives on the stack, which works because exec() waits until it closes and a chosen
// action runs before that. Actions on groups need relayout(), while hiding a field changes the
// sums and needs refresh(). Data fields get no open or close entries, as they form no groups.
void PivotGrid::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    const int field = fieldAt(event->pos());
    if (field >= 0 && m_engine.field(field).area != PivotArea::Data) {
        menu.addAction(QStringLiteral("Extinde"), this, [this, field] {
            m_engine.setFieldExpanded(field, true);
            relayout();
        });
        menu.addAction(QStringLiteral("Restrange"), this, [this, field] {
            m_engine.setFieldExpanded(field, false);
            relayout();
        });
    }
    if (field >= 0)
        menu.addAction(QStringLiteral("Ascunde"), this, [this, field] {
            m_engine.moveField(field, PivotArea::Hidden);
            refresh();
            if (m_fieldList)
                m_fieldList->reload();
            emit layoutChanged();
        });
    menu.addAction(QStringLiteral("Extinde tot"), this, [this] {
        m_engine.setAllExpanded(true);
        relayout();
    });
    menu.addAction(QStringLiteral("Restrange tot"), this, [this] {
        m_engine.setAllExpanded(false);
        relayout();
    });
    menu.addAction(QStringLiteral("Lista campuri"), this, [this] { fieldList()->show(); });
    menu.exec(event->globalPos());
}

// One filter dialog exists at a time. Deleting the old one and building anew makes the list start
// from the engine's present values and hidden set; pointers to the earlier dialog are dead after
// this call.
ValueFilter *PivotGrid::valueFilter(int field)
{
    delete m_filter;
    m_filter = new ValueFilter(this, field);
    return m_filter;
}

// Made on first use and then kept, with the grid as its parent. The reload on each call brings in
// fields hidden since it was last shown.
FieldList *PivotGrid::fieldList()
{
    if (!m_fieldList)
        m_fieldList = new FieldList(this);
    m_fieldList->reload();
    return m_fieldList;
}

// ---------------------------------------------------------------------------------------------
// The expanded pivot as a table

PivotSheet PivotGrid::sheet() const
{
    PivotSheet s;
    // The second argument asks for the expanded lines. They stay local, so m_rowLines and
    // m_columnLines keep matching the screen.
    const std::vector<PivotLine> rows = m_engine.lines(PivotEngine::Rows, true);
    const std::vector<PivotLine> columns = m_engine.lines(PivotEngine::Columns, true);
    const QList<int> &dataFields = m_engine.dataFields();
    const int data = std::max(1, int(dataFields.size()));
    const int rowLevels = std::max<int>(1, int(m_engine.axisFields(PivotEngine::Rows).size()));
    const int columnLevels = std::max<int>(1, int(m_engine.axisFields(PivotEngine::Columns).size()));
    s.headerColumns = rowLevels;
    s.headerRows = columnLevels + (dataFields.size() > 1 ? 1 : 0);
    // Two row levels, three column lines and two data fields give 2 + 3 * 2 = 8 columns.
    const int width = rowLevels + int(columns.size()) * data;
    // Each row is made at full width, so rows all have the same length and places not filled in
    // below keep a default item. The exporters and paintPage() rely on this when they index by
    // column.
    auto blankRow = [&] { return std::vector<PivotSheet::Item>(size_t(width)); };

    for (int h = 0; h < s.headerRows; ++h) {
        std::vector<PivotSheet::Item> row = blankRow();
        if (h == s.headerRows - 1) // the row fields' captions over their headers
            for (qsizetype l = 0; l < m_engine.axisFields(PivotEngine::Rows).size(); ++l)
                row[size_t(l)] = {m_engine.field(m_engine.axisFields(PivotEngine::Rows)[l]).caption, {}, db::ColType::Text,
                                  {}, PivotSheet::FieldCaption};
        // A single data field has no caption row of its own, so its name goes in the top left
        // corner. With one header row that place belongs to the first row field's caption, hence
        // the test for more.
        if (h == 0 && dataFields.size() == 1 && s.headerRows > 1)
            row[0] = {m_engine.field(dataFields[0]).caption, {}, db::ColType::Text, {}, PivotSheet::FieldCaption};
        for (size_t j = 0; j < columns.size(); ++j) {
            const PivotSheet::Role role = columns[j].kind == PivotLine::Group ? PivotSheet::Header : PivotSheet::TotalHeader;
            // The group's text goes in the first of its data columns and the others stay blank;
            // the further row below, if there is one, names each data field.
            if (h < columnLevels)
                row[size_t(rowLevels) + j * size_t(data)] = {axisHeaderText(PivotEngine::Columns, columns, j, h), {},
                                                             db::ColType::Text, {}, role};
            else
                for (int d = 0; d < data; ++d)
                    row[size_t(rowLevels) + j * size_t(data) + size_t(d)] = {m_engine.field(dataFields[d]).caption, {},
                                                                             db::ColType::Text, {}, role};
        }
        s.rows.push_back(std::move(row));
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        std::vector<PivotSheet::Item> row = blankRow();
        const bool totalRow = rows[i].kind != PivotLine::Group;
        for (int l = 0; l < rowLevels; ++l)
            row[size_t(l)] = {axisHeaderText(PivotEngine::Rows, rows, i, l), {}, db::ColType::Text, {},
                              totalRow ? PivotSheet::TotalHeader : PivotSheet::Header};
        for (size_t j = 0; j < columns.size(); ++j)
            for (int d = 0; d < int(dataFields.size()); ++d) {
                PivotSheet::Item &item = row[size_t(rowLevels) + j * size_t(data) + size_t(d)];
                // Both forms are kept: the raw value for numbers in the workbook and the XML
                // attribute, the formatted text for the rest.
                item.value = m_engine.cell(rows[i].node, columns[j].node, d);
                item.text = m_engine.cellText(rows[i].node, columns[j].node, d);
                item.type = m_engine.dataType(d);
                item.format = m_engine.field(dataFields[d]).format;
                item.role = totalRow || columns[j].kind != PivotLine::Group ? PivotSheet::TotalCell : PivotSheet::Cell;
            }
        s.rows.push_back(std::move(row));
    }
    // Widths are screen pixels; planPages() and paintPage() scale them to the device.
    s.widths.assign(size_t(width), cellWidth());
    for (int l = 0; l < rowLevels; ++l)
        s.widths[size_t(l)] = levelWidth();
    return s;
}

namespace {

bool isCell(const PivotSheet::Item &item)
{
    return item.role == PivotSheet::Cell || item.role == PivotSheet::TotalCell;
}

// Totals and field captions are bold, while plain sums and plain group headers are not.
bool isBold(const PivotSheet::Item &item)
{
    return item.role != PivotSheet::Cell && item.role != PivotSheet::Header;
}

// A tab or line break inside a text would start a new column or row in the text export. Each
// becomes one space, so a carriage return and line feed pair turns into two.
QString oneLine(QString text)
{
    for (QChar &ch : text)
        if (ch == QLatin1Char('\t') || ch == QLatin1Char('\r') || ch == QLatin1Char('\n'))
            ch = QLatin1Char(' ');
    return text;
}

// These words become the kind attribute in exportXml(), so changing one changes the file format.
// The last return covers a value outside the enum.
const char *roleName(PivotSheet::Role role)
{
    switch (role) {
    case PivotSheet::Corner: return "corner";
    case PivotSheet::FieldCaption: return "field";
    case PivotSheet::Header: return "header";
    case PivotSheet::TotalHeader: return "totalheader";
    case PivotSheet::Cell: return "cell";
    case PivotSheet::TotalCell: return "total";
    }
    return "cell";
}

// The spreadsheet format of a sum: its display format, else the scale of its decimals.
QString sheetFormat(const PivotSheet::Item &item)
{
    if (!item.format.isEmpty())
        return spreadsheetNumberFormat(item.format);
    if (item.type == db::ColType::Decimal) {
        const QString t = item.value.toString();
        const qsizetype point = t.indexOf(QLatin1Char('.'));
        // The zeros match the digits after the point: "12.50" has length 5 and its point at 2, so
        // 5 - 2 - 1 = 2 zeros give "0.00". Without a point the result is empty and no number
        // format is set.
        if (point >= 0)
            return QStringLiteral("0.") + QString(t.size() - point - 1, QLatin1Char('0'));
    }
    return {};
}

} // namespace

void PivotGrid::exportText(const QString &path) const
{
    const PivotSheet s = sheet();
    StagedFile file(path);
    TextSink out(file);
    // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding of a plain
    // text file.
    out << "\xEF\xBB\xBF";
    for (const auto &row : s.rows) {
        QStringList cells;
        for (const PivotSheet::Item &item : row)
            cells << oneLine(item.text);
        out << cells.join(QLatin1Char('\t')) << "\r\n";
    }
    // The sink writes through the staged file, so anything it still holds must be flushed before
    // the commit. The HTML and XML exports keep the same order.
    out.flush();
    file.commit();
}

void PivotGrid::exportHtml(const QString &path) const
{
    const PivotSheet s = sheet();
    StagedFile file(path);
    TextSink out(file);
    // The title is the file name without its last suffix, so "north.sales.html" gives
    // "north.sales". It is escaped like the cell texts, since a file name may hold an ampersand.
    out << "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\"/>\r\n<title>"
        << QFileInfo(path).completeBaseName().toHtmlEscaped() << "</title>\r\n"
        << "<style>\r\n"
           "table { border-collapse: collapse; font-family: sans-serif; font-size: 10pt; }\r\n"
           "th, td { border: 1px solid #a0a0a0; padding: 2px 4px; white-space: nowrap; }\r\n"
           "th { background: #e4e4e4; text-align: left; }\r\n"
           "td.n { text-align: right; }\r\n"
           ".t { font-weight: bold; }\r\n"
           "</style>\r\n</head>\r\n<body>\r\n<table>\r\n";
    for (size_t r = 0; r < s.rows.size(); ++r) {
        out << "<tr>";
        for (size_t c = 0; c < s.rows[r].size(); ++c) {
            const PivotSheet::Item &item = s.rows[r][c];
            // Header cells are told by position and not by role, so the blank items in the corner
            // get the header tag as well.
            const bool header = int(r) < s.headerRows || int(c) < s.headerColumns;
            QString cls;
            if (isCell(item))
                cls = QStringLiteral("n");
            // A total sum ends up with both classes, "n t": right aligned and bold.
            if (isBold(item))
                cls += cls.isEmpty() ? QStringLiteral("t") : QStringLiteral(" t");
            out << (header ? "<th" : "<td") << (cls.isEmpty() ? QString() : QStringLiteral(" class=\"%1\"").arg(cls)) << ">"
                << item.text.toHtmlEscaped() << (header ? "</th>" : "</td>");
        }
        out << "</tr>\r\n";
    }
    out << "</table>\r\n</body>\r\n</html>\r\n";
    out.flush();
    file.commit();
}

void PivotGrid::exportXml(const QString &path) const
{
    const PivotSheet s = sheet();
    StagedFile file(path);
    TextSink out(file);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        << QStringLiteral("<pivot headerrows=\"%1\" headercolumns=\"%2\">\r\n").arg(s.headerRows).arg(s.headerColumns);
    for (const auto &row : s.rows) {
        out << "  <row>\r\n";
        for (const PivotSheet::Item &item : row) {
            out << "    <cell kind=\"" << roleName(item.role) << "\"";
            // The value attribute carries the raw sum beside the formatted text. It is left out
            // for captions and headers and for sums without a valid value.
            if (isCell(item) && item.value.isValid())
                out << " value=\"" << xmlEscaped(item.value.toString()) << "\"";
            out << ">" << xmlEscaped(item.text) << "</cell>\r\n";
        }
        out << "  </row>\r\n";
    }
    out << "</pivot>\r\n";
    out.flush();
    file.commit();
}

void PivotGrid::exportXlsx(const QString &path) const
{
    const PivotSheet s = sheet();
    // Checked before any file is made. Looking at the first row is enough for the width, because
    // sheet() makes rows of equal length.
    if (s.rows.size() > LXW_ROW_MAX || (!s.rows.empty() && s.rows[0].size() > LXW_COL_MAX))
        throw ExportError(QStringLiteral("EExportError"),
                          QStringLiteral("Tabelul pivot nu incape intr-o foaie de calcul; exportati in Text"));
    StagedFile file(path);
    // libxlsxwriter opens and writes the file itself, so it is given a name and not a stream.
    const QString temp = file.handOver();
    const QByteArray name = QFile::encodeName(temp);
    // The library's temporary files go in the target's folder. name and folder are kept as
    // variables because the library is handed raw pointers into them.
    const QByteArray folder = QFile::encodeName(QFileInfo(file.target()).absolutePath());
    lxw_workbook_options options{};
    options.tmpdir = const_cast<char *>(folder.constData());
    lxw_workbook *book = workbook_new_opt(name.constData(), &options);
    if (!book)
        throw ExportError(QStringLiteral("EOutOfMemory"), QStringLiteral("Memorie insuficienta pentru export"));
    QHash<QString, lxw_format *> formats;
    // Gives one shared format for each mix of number code, bold and header, instead of a new one
    // for each cell. The key for "0.00", bold and no header is "0.00|10". The workbook owns the
    // formats, so nothing is freed here.
    auto formatOf = [&](const QString &code, bool bold, bool header) {
        const QString key = code + QLatin1Char('|') + QString::number(bold) + QString::number(header);
        if (lxw_format *f = formats.value(key))
            return f;
        lxw_format *f = workbook_add_format(book);
        if (!code.isEmpty())
            format_set_num_format(f, code.toUtf8().constData());
        if (bold)
            format_set_bold(f);
        if (header)
            format_set_bg_color(f, 0xE4E4E4);
        formats.insert(key, f);
        return f;
    };
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    bool failed = !sheet;
    for (size_t c = 0; sheet && c < s.widths.size(); ++c)
        worksheet_set_column_pixels(sheet, lxw_col_t(c), lxw_col_t(c), uint32_t(s.widths[c]), nullptr);
    if (sheet)
        worksheet_freeze_panes(sheet, lxw_row_t(s.headerRows), lxw_col_t(s.headerColumns));
    // After a failed write the rest of that row is still tried, then the outer loop stops.
    for (size_t r = 0; sheet && !failed && r < s.rows.size(); ++r)
        for (size_t c = 0; c < s.rows[r].size(); ++c) {
            const PivotSheet::Item &item = s.rows[r][c];
            const bool header = int(r) < s.headerRows || int(c) < s.headerColumns;
            lxw_error error = LXW_NO_ERROR;
            if (isCell(item)) {
                bool ok = false;
                const double number = item.value.toString().toDouble(&ok);
                // A number is written if the value is valid, its text parses and the column type
                // is numeric. Failing that, a total still gets a blank bold cell, and a plain sum
                // is left unwritten.
                if (item.value.isValid() && ok && numeric(item.type))
                    error = worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), number,
                                                   formatOf(sheetFormat(item), isBold(item), false));
                else if (isBold(item))
                    error = worksheet_write_blank(sheet, lxw_row_t(r), lxw_col_t(c), formatOf({}, true, false));
            } else if (!item.text.isEmpty() || header) {
                // A worksheet cell holds at most 32767 characters, and libxlsxwriter returns an
                // error for more, which would fail the whole export. Empty header cells are
                // written too, so that they get the grey background.
                error = worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), item.text.left(32767).toUtf8().constData(),
                                               formatOf({}, isBold(item), header));
            }
            failed = failed || error != LXW_NO_ERROR;
        }
    // Closing is what frees the workbook, so it is done here even though the result is thrown
    // away. The exception then skips the commit.
    if (failed) {
        workbook_close(book);
        throw ExportError(QStringLiteral("EExportError"), QStringLiteral("Eroare la scrierea foii de calcul"));
    }
    // libxlsxwriter puts the file together when the workbook is closed, so the commit has to wait
    // until after this.
    closeWorkbook(book, temp, file.target());
    file.commit();
}

// ---------------------------------------------------------------------------------------------
// Printing

std::vector<PivotPage> PivotGrid::planPages(const QSizeF &page, int dpi, const QString &title) const
{
    // Row and column sizes are taken as pixels at 96 dpi; at 600 dpi the scale is 6.25. page is in
    // device units.
    const PivotSheet s = sheet();
    const double scale = dpi / 96.0;
    const double line = rowHeight() * scale;
    const double titleHeight = title.isEmpty() ? 0 : 2 * line;
    double headerWidth = 0;
    for (int c = 0; c < s.headerColumns; ++c)
        headerWidth += s.widths[size_t(c)] * scale;
    // The title and header rows repeat on each page and are taken off first: height 1000, lines of
    // 20, a title of 40 and three header rows leave 900 / 20 = 45 body lines. The minimum of 1
    // keeps the page loop below moving on a very small page.
    const int lines = std::max(1, int((page.height() - titleHeight - s.headerRows * line) / line));
    const int bodyRows = int(s.rows.size()) - s.headerRows;
    const int width = int(s.widths.size());
    std::vector<std::pair<int, int>> columnRanges;
    for (int c = s.headerColumns; c < width;) {
        int end = c + 1;
        // A range takes its first column whatever its width, so the loop moves on even when a
        // column is wider than the page. With headers of 150, columns of 100 and a page of 500,
        // three columns fit (450), and seven columns split into 3, 3 and 1.
        double used = headerWidth + s.widths[size_t(c)] * scale;
        while (end < width && used + s.widths[size_t(end)] * scale <= page.width())
            used += s.widths[size_t(end++)] * scale;
        columnRanges.emplace_back(c, end);
        c = end;
    }
    // Without value columns, an empty range still gives pages that show the row headers.
    if (columnRanges.empty())
        columnRanges.emplace_back(width, width);
    std::vector<PivotPage> pages;
    // Pages run across all column ranges before going down to the next block of rows. A table
    // without body rows still gets one block, with an empty row range.
    for (int r = 0; r < std::max(bodyRows, 1); r += lines)
        for (const auto &[first, last] : columnRanges)
            pages.push_back({r, std::min(bodyRows, r + lines), first, last});
    return pages;
}

// Draws one page of the plan. The line height and scale must match those in planPages(), or the
// rows would no longer fit the page.
void PivotGrid::paintPage(QPainter &painter, const PivotSheet &s, const PivotPage &page, const QRectF &area, int dpi,
                          const QString &title) const
{
    const double scale = dpi / 96.0;
    const double line = rowHeight() * scale;
    QFont f = font();
    // A font set in pixels reports a point size of -1; 9 points are used in that case.
    f.setPointSizeF(f.pointSizeF() > 0 ? f.pointSizeF() : 9);
    painter.save();
    double y = area.top();
    if (!title.isEmpty()) {
        QFont t = f;
        t.setBold(true);
        t.setPointSizeF(f.pointSizeF() * 1.3);
        painter.setFont(t);
        painter.drawText(QRectF(area.left(), y, area.width(), 2 * line), Qt::AlignLeft | Qt::AlignVCenter, title);
        y += 2 * line;
    }
    // Header columns come first on each page, followed by the page's own range, so a page can be
    // read without its neighbours. Rows are put together the same way.
    std::vector<int> columns;
    for (int c = 0; c < s.headerColumns; ++c)
        columns.push_back(c);
    for (int c = page.firstColumn; c < page.lastColumn; ++c)
        columns.push_back(c);
    std::vector<int> rows;
    for (int r = 0; r < s.headerRows; ++r)
        rows.push_back(r);
    // Page rows are counted from the first body row, so the header rows are added to reach the
    // index in the sheet. Page columns are already sheet indices.
    for (int r = page.firstRow; r < page.lastRow; ++r)
        rows.push_back(s.headerRows + r);
    for (int r : rows) {
        double x = area.left();
        for (int c : columns) {
            const PivotSheet::Item &item = s.rows[size_t(r)][size_t(c)];
            const QRectF box(x, y, s.widths[size_t(c)] * scale, line);
            const bool header = r < s.headerRows || c < s.headerColumns;
            if (header)
                painter.fillRect(box, QColor(0xE4, 0xE4, 0xE4));
            painter.setPen(Qt::gray);
            painter.drawRect(box);
            QFont cf = f;
            cf.setBold(isBold(item));
            painter.setFont(cf);
            painter.setPen(Qt::black);
            painter.drawText(box.adjusted(3 * scale, 0, -3 * scale, 0),
                             int((isCell(item) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter), item.text);
            x += box.width();
        }
        y += line;
    }
    painter.restore();
}

// Returns the number of pages painted. One painter stays open for the whole job, and newPage() is
// called between pages only, so no blank page follows the last.
int PivotGrid::print(QPagedPaintDevice *device, const QString &title) const
{
    const PivotSheet s = sheet();
    const int dpi = device->logicalDpiY();
    const QSizeF size(device->width(), device->height());
    const std::vector<PivotPage> pages = planPages(size, dpi, title);
    QPainter painter(device);
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0)
            device->newPage();
        paintPage(painter, s, pages[i], QRectF(QPointF(0, 0), size), dpi, title);
    }
    return int(pages.size());
}

// ---------------------------------------------------------------------------------------------
// Value filter and field list

ValueFilter::ValueFilter(PivotGrid *grid, int field) : QDialog(grid), m_grid(grid), m_field(field)
{
    setWindowTitle(grid->engine().field(field).caption);
    m_list = new QListWidget(this);
    const PivotEngine &e = grid->engine();
    // List rows are added in this order, and apply() finds the value of row i at m_values[i], so
    // the list must not be sorted or filtered.
    m_values = e.values(field);
    // Without a source there is no column type to ask for, and the values are then shown as text.
    const int col = e.source() ? e.source()->indexOf(e.field(field).column) : -1;
    const QVariantList hidden = e.hiddenValues(field);
    for (const QVariant &v : m_values) {
        const QString text = v.isNull() ? QStringLiteral("(gol)")
                                        : displayText(v, col < 0 ? db::ColType::Text : e.source()->columnType(col),
                                                      e.field(field).format);
        auto *item = new QListWidgetItem(text, m_list);
        bool shown = true;
        // Null matches only null; other values are compared by their text. The null test stands
        // apart because a null and an empty string may both turn into empty text.
        for (const QVariant &h : hidden)
            if ((h.isNull() && v.isNull()) || (!h.isNull() && !v.isNull() && h.toString() == v.toString()))
                shown = false;
        item->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
    }
    auto *all = new QPushButton(QStringLiteral("Toate"), this);
    connect(all, &QPushButton::clicked, this, [this] { setAll(true); });
    auto *none = new QPushButton(QStringLiteral("Niciunul"), this);
    connect(none, &QPushButton::clicked, this, [this] { setAll(false); });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addWidget(all);
    row->addWidget(none);
    row->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(row);
    layout->addWidget(buttons);
}

// Changes the check marks and nothing else; the engine hears of it when the dialog is confirmed
// and apply() runs.
void ValueFilter::setAll(bool checked)
{
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// The unchecked values replace the field's whole hidden set, so checking everything clears the
// filter. The refresh rebuilds the sums and puts the focus back on node 0.
void ValueFilter::apply()
{
    QVariantList hidden;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->checkState() != Qt::Checked)
            hidden << m_values[i];
    m_grid->engine().setHiddenValues(m_field, hidden);
    m_grid->refresh();
}

// The list starts empty, and PivotGrid::fieldList() fills it through reload() straight after
// construction.
FieldList::FieldList(PivotGrid *grid) : QDialog(grid), m_grid(grid)
{
    setWindowTitle(QStringLiteral("Lista campuri"));
    m_list = new QListWidget(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Campuri nefolosite:"), this));
    layout->addWidget(m_list);
    auto *row = new QHBoxLayout;
    const std::pair<const char *, PivotArea> targets[] = {{"Randuri", PivotArea::Row},
                                                          {"Coloane", PivotArea::Column},
                                                          {"Date", PivotArea::Data},
                                                          {"Filtru", PivotArea::Filter}};
    for (const auto &[caption, area] : targets) {
        auto *button = new QPushButton(QString::fromLatin1(caption), this);
        // The area is copied into a capture of its own, as a structured binding could not be
        // captured by name before C++20.
        connect(button, &QPushButton::clicked, this, [this, area = area] { addTo(area); });
        row->addWidget(button);
    }
    layout->addLayout(row);
}

// Shows the fields in no visible area, by caption or, if that is empty, by column name. Each item
// carries its engine index, because its row in the list is not the field's number.
void FieldList::reload()
{
    m_list->clear();
    const PivotEngine &e = m_grid->engine();
    for (int f : e.fieldsIn(PivotArea::Hidden)) {
        auto *item = new QListWidgetItem(e.field(f).caption.isEmpty() ? e.field(f).column : e.field(f).caption, m_list);
        item->setData(Qt::UserRole, f);
    }
}

void FieldList::addTo(PivotArea area)
{
    QListWidgetItem *item = m_list->currentItem();
    if (!item)
        return;
    // The index is read before reload(), which clears the list and deletes the item.
    m_grid->engine().moveField(item->data(Qt::UserRole).toInt(), area);
    m_grid->refresh();
    reload();
    // Sent in the grid's name, so its listeners treat a field added here like one moved by
    // dragging.
    emit m_grid->layoutChanged();
}

} // namespace ui
