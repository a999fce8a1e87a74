// Ungrouped grids are laid out without a record per row: they look, scroll, move and choose as the
// same grid laid out as a tree does, and go over to the tree's layout when grouped and back.

#include "ui/data_grid.h"
#include "ui/data_grid_parts.h"

#include <QApplication>
#include <QHeaderView>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>

using db::ColType;
using db::RowSet;
using namespace ui;

namespace {

// Seven names, repeated every seven rows by articles(), so grouping by judet gives seven groups as
// soon as there are seven rows. Two of them begin with "Ar", Argeș at 0 and Arad at 3, which the
// incremental search case uses.
const char *const counties[] = {"Argeș", "Iași", "Cluj", "Arad", "Brașov", "Dolj", "Alba"};

// Each value follows from the row number alone, so two calls with the same n give equal rows and
// two grids built from them can be compared. Row 14, for instance, gets cod 1014, judet Argeș (14
// % 7 = 0), pret 12.5 * 1 + 14 = 26.5 and um "buc", since 14 is no multiple of 3.
RowSet articles(int n)
{
    RowSet::Builder b;
    b.addColumn(QStringLiteral("cod"), ColType::Int);
    b.addColumn(QStringLiteral("denumire"), ColType::Text);
    b.addColumn(QStringLiteral("judet"), ColType::Text);
    b.addColumn(QStringLiteral("pret"), ColType::Double);
    b.addColumn(QStringLiteral("um"), ColType::Text);
    for (int i = 0; i < n; ++i) {
        b.setInt(0, 1000 + i);
        b.set(1, QStringLiteral("Articol %1 de test").arg(i));
        b.set(2, QString::fromUtf8(counties[i % 7]));
        b.setDouble(3, 12.5 * (i % 13) + i);
        b.set(4, i % 3 ? QStringLiteral("buc") : QStringLiteral("kg"));
        b.endRow();
    }
    return b.finish();
}

// A grid that is shown, active and focused before a test touches it. Its five columns take 60 +
// 170 + 90 + 90 + 60 = 470 pixels: the default width of 520 leaves a strip beside the last column,
// while a width of 420 makes the rows wider than the view, so the horizontal scroll bar has a
// range to move in.
struct Grid {
    DataGrid grid;
    explicit Grid(int rows, QSize size = QSize(520, 330))
    {
        QList<ColumnSpec> columns{ColumnSpec(QStringLiteral("cod")), ColumnSpec(QStringLiteral("denumire")),
                                  ColumnSpec(QStringLiteral("judet")), ColumnSpec(QStringLiteral("pret")),
                                  ColumnSpec(QStringLiteral("um"))};
        const int widths[] = {60, 170, 90, 90, 60};
        for (int c = 0; c < columns.size(); ++c)
            columns[c].width = widths[c];
        columns[3].displayFormat = QStringLiteral("#,##0.00");
        columns[3].footer = SummaryKind::Sum;
        grid.setColumns(columns);
        grid.setRows(articles(rows));
        grid.resize(size);
        grid.show();
        QApplication::setActiveWindow(&grid);
        grid.view()->setFocus();
        // The show, resize and layout events still waiting are run here, so that scroll ranges and
        // row rectangles are settled before a test reads them.
        QApplication::processEvents();
    }
    // The cast is not checked at run time: it holds only while DataGrid builds its view as a
    // GridTreeView.
    GridTreeView *view() { return static_cast<GridTreeView *>(grid.view()); }
    QScrollBar *bar() { return grid.view()->verticalScrollBar(); }
    // Takes the whole grid, headers and scroll bars included. Pending events go first, otherwise a
    // scroll or relayout asked for just before could be missing from the picture.
    QImage shot()
    {
        QApplication::processEvents();
        return grid.grab().toImage();
    }
    // the same grid laid out as a tree
    QImage treeShot()
    {
        // The layout is switched on the very grid under test, so columns, choice and scroll
        // position need no second set-up and a differing picture points at the layout. The check
        // that follows keeps a flat picture from being compared with another flat one.
        view()->setTreeForced(true);
        EXPECT_FALSE(view()->isFlat());
        const QImage image = shot();
        // The flat layout comes back before returning, because the caller goes on scrolling and
        // taking flat pictures of the same grid.
        view()->setTreeForced(false);
        return image;
    }
    // The point is in viewport coordinates and follows the scroll position, so it has to be asked
    // for after the last scroll and not kept across one.
    QPoint centreOf(int position, int column = 1)
    {
        return grid.view()->visualRect(grid.model()->indexOfPosition(position, column)).center();
    }
};

// Each arrangement is drawn flat and as a tree at three scroll positions, and the two pictures
// must agree pixel for pixel.
TEST(FlatGrid, LooksAsTheTreeDrawsIt)
{
    const struct {
        const char *name;
        std::function<void(DataGrid &)> arrange;
    } cases[] = {
        {"the current cell", [](DataGrid &g) { g.setCurrentSourceRow(3); }},
        {"several rows chosen",
         [](DataGrid &g) {
             g.setMultiSelect(true);
             g.selectSourceRow(2, false);
             g.selectSourceRow(5, true);
             g.selectSourceRow(12, true);
             g.selectSourceRow(11, true);
         }},
        {"the incremental search",
         [](DataGrid &g) {
             // Position 0 holds Argeș in column 2, so the search starts on a row that matches
             // "Ar". A failing ASSERT inside this lambda leaves only the lambda; the comparison
             // after it still runs.
             g.view()->setCurrentIndex(g.model()->indexOfPosition(0, 2));
             g.view()->keyboardSearch(QStringLiteral("Ar"));
             ASSERT_EQ(g.incrementalSearchText(), QStringLiteral("Ar"));
         }},
        {"a style sheet's even and odd rows",
         [](DataGrid &g) {
             g.setStyleSheetName(QStringLiteral("GridAnaliza"));
             g.setCurrentSourceRow(4);
         }},
        {"the toolkit's alternate rows under a short result",
         [](DataGrid &g) {
             g.view()->setAlternatingRowColors(true);
             // Of 30 rows only 3, 10, 17 and 24 have i % 7 == 3 and so hold Arad. Four rows leave
             // most of the viewport empty below them, and row 10, made current next, is one of
             // those kept.
             g.setFilter({FilterCondition{QStringLiteral("judet"), FilterOp::Equal, QStringLiteral("Arad")}});
             g.setCurrentSourceRow(10);
         }},
        {"fixed columns and the filter row",
         [](DataGrid &g) {
             g.setFixedColumnCount(2);
             g.setFilterRowVisible(true);
             g.setCurrentSourceRow(8);
         }},
        {"columns moved and hidden",
         [](DataGrid &g) {
             g.view()->header()->moveSection(0, 2);
             g.view()->setColumnHidden(4, true);
             g.setCurrentSourceRow(6);
         }},
        {"a row many times wider than the grid, seen from its middle",
         [](DataGrid &g) {
             g.view()->header()->resizeSection(1, 2400);
             g.setCurrentSourceRow(4);
             // The wider section has to reach the scroll bar's range first; a scroll bar clamps
             // its value, so 900 set too early would be cut to the old maximum.
             QApplication::processEvents();
             g.view()->horizontalScrollBar()->setValue(900);
         }},
        {"a window in the background",
         [](DataGrid &g) {
             g.setCurrentSourceRow(5);
             QApplication::setActiveWindow(nullptr);
         }},
        {"a grid that is off",
         [](DataGrid &g) {
             g.setCurrentSourceRow(2);
             g.setEnabled(false);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Grid g(30);
        c.arrange(g.grid);
        // An arrangement that made the grid leave the flat layout would turn the comparison below
        // into tree against tree, which proves nothing.
        ASSERT_TRUE(g.view()->isFlat());
        // The top, a place further down, and the end: -1 stands for the bar's maximum, which
        // differs from case to case. At the end the view is also moved sideways to 35, which
        // replaces any horizontal position the arrangement had set.
        for (const int at : {0, 9, -1}) {
            SCOPED_TRACE(at);
            g.bar()->setValue(at < 0 ? g.bar()->maximum() : at);
            if (at < 0)
                g.grid.view()->horizontalScrollBar()->setValue(35);
            // The flat picture is taken into a variable first, because treeShot() changes the
            // layout and the order in which a macro's arguments are evaluated should not matter.
            const QImage flat = g.shot();
            EXPECT_EQ(flat, g.treeShot());
        }
    }
}

// A key pressed on a tall grid: the row it moves to and the rows in sight.
TEST(FlatGrid, KeysMoveAsInTheTree)
{
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int row, top; // where the grid stands before
    } cases[] = {
        {Qt::Key_Down, {}, 0, 0},       {Qt::Key_Down, {}, 12, 0},       {Qt::Key_Up, {}, 40, 40},
        {Qt::Key_Up, {}, 0, 0},         {Qt::Key_Down, {}, 199, 187},    {Qt::Key_PageDown, {}, 0, 0},
        {Qt::Key_PageDown, {}, 50, 45}, {Qt::Key_PageDown, {}, 195, 187}, {Qt::Key_PageUp, {}, 100, 95},
        {Qt::Key_PageUp, {}, 3, 0},     {Qt::Key_PageUp, {}, 120, 60},   {Qt::Key_Home, {}, 120, 110},
        {Qt::Key_End, {}, 5, 0},        {Qt::Key_Home, Qt::ControlModifier, 150, 140},
        {Qt::Key_End, Qt::ControlModifier, 7, 0}, {Qt::Key_Right, {}, 30, 25}, {Qt::Key_Left, {}, 30, 25},
    };
    // Puts the grid into a known state, presses one key and returns the current row with both
    // scroll positions. The vertical bar is set after the current row, since choosing a row may
    // itself scroll. Every case resets all three, so the two grids can serve the whole table
    // without one key's result reaching the next.
    const auto press = [](Grid &g, Qt::Key key, Qt::KeyboardModifiers modifiers, int row, int top) {
        g.grid.setCurrentSourceRow(row);
        g.bar()->setValue(top);
        g.grid.view()->horizontalScrollBar()->setValue(20);
        QTest::keyClick(g.grid.view(), key, modifiers);
        return std::tuple(g.grid.currentSourceRow(), g.bar()->value(), g.grid.view()->horizontalScrollBar()->value());
    };
    Grid flat(200, QSize(420, 330));
    Grid tree(200, QSize(420, 330));
    tree.view()->setTreeForced(true);
    ASSERT_TRUE(flat.view()->isFlat());
    ASSERT_FALSE(tree.view()->isFlat());
    // With a page of more than five rows, Page Down and Page Up cannot be mistaken for a step of a
    // row or two.
    ASSERT_GT(flat.bar()->pageStep(), 5);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " from row " << c.row);
        const auto got = press(flat, c.key, c.modifiers, c.row, c.top);
        EXPECT_EQ(got, press(tree, c.key, c.modifiers, c.row, c.top));
        // Agreement alone would also hold if both layouts were wrong in the same way, so End and
        // Home are tied to fixed results too: the last of the 200 rows, and a view scrolled to the
        // top.
        if (c.key == Qt::Key_End)
            EXPECT_EQ(std::get<0>(got), 199);
        if (c.key == Qt::Key_Home)
            EXPECT_EQ(std::get<1>(got), 0);
    }
}

// Clicks, Shift and Ctrl with a click, a double click and the wheel on rows far down.
TEST(FlatGrid, TheMouseChoosesAsInTheTree)
{
    // Plays one fixed series of gestures and packs every outcome into a flat list of numbers, so
    // the two layouts are compared at once. The order of the entries matters: the checks at the
    // end of the test pick them out by position.
    const auto act = [](Grid &g) {
        g.grid.setMultiSelect(true);
        QSignalSpy doubled(&g.grid, &DataGrid::rowDoubleClicked);
        g.grid.setCurrentSourceRow(150);
        g.grid.clearSelection();
        // Brings rows 142 to 147 into sight; centreOf() below needs them inside the viewport for
        // the clicks to land on them.
        g.bar()->setValue(140);
        QWidget *rows = g.grid.view()->viewport();
        QTest::mouseClick(rows, Qt::LeftButton, {}, g.centreOf(142));
        QTest::mouseClick(rows, Qt::LeftButton, Qt::ShiftModifier, g.centreOf(146, 3));
        QTest::mouseClick(rows, Qt::LeftButton, Qt::ControlModifier, g.centreOf(144));
        QList<int> outcome = g.grid.selectedSourceRows();
        outcome << g.grid.currentSourceRow();
        QTest::mouseClick(rows, Qt::LeftButton, {}, g.centreOf(147, 0));
        QTest::mouseDClick(rows, Qt::LeftButton, {}, g.centreOf(147, 0));
        // The -1 stands in when no double click was reported, so that first() is not called on an
        // empty list.
        outcome << int(doubled.size()) << (doubled.isEmpty() ? -1 : doubled.first().first().toInt());
        // An angle delta of -120 is one notch of an ordinary wheel turned towards the user, which
        // scrolls down.
        QWheelEvent wheel(QPointF(g.centreOf(147)), QPointF(rows->mapToGlobal(g.centreOf(147))), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(rows, &wheel);
        outcome << g.bar()->value();
        // every row chosen at once; a column as wide as the rows around those in sight need
        QTest::keyClick(g.grid.view(), Qt::Key_A, Qt::ControlModifier);
        outcome << int(g.grid.selectedSourceRows().size());
        g.grid.view()->resizeColumnToContents(1);
        outcome << g.grid.view()->header()->sectionSize(1);
        // a click under the last row chooses nothing new
        g.bar()->setValue(g.bar()->maximum());
        QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(30, rows->height() - 2));
        outcome << g.grid.currentSourceRow();
        return outcome;
    };
    // Two grids, because act() leaves its grid scrolled, chosen and with a resized column; a
    // second run on the same one would start from another state.
    Grid flat(200, QSize(420, 330));
    Grid tree(200, QSize(420, 330));
    tree.view()->setTreeForced(true);
    const QList<int> got = act(flat);
    EXPECT_EQ(got, act(tree));
    // The click chooses 142, Shift with a click extends that to 142 through 146, and Ctrl with a
    // click takes 144 out again. Four rows stay chosen, but 144 is still the current one and comes
    // last.
    EXPECT_EQ(got.mid(0, 5), QList<int>({142, 143, 145, 146, 144}));
    EXPECT_EQ(got.mid(5, 2), QList<int>({1, 147}));
}

// What a paint of the rows covered, painted after a step.
struct PaintedArea : QObject {
    // Grows with every paint event until the test empties it, so it has to be reset just before
    // the step being measured.
    QRegion painted;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(e)->region();
        // False lets the event go on to the widget, which therefore still paints as usual.
        return false;
    }
};

// A step of a few rows moves the rows still in sight and draws only those that come into it, as
// the tree does: drawing the whole page at every wheel step took a wide grid over a frame.
TEST(FlatGrid, AWheelOrArrowStepDrawsOnlyTheRowsComingIntoSight)
{
    for (const bool tree : {false, true}) {
        Grid g(400, QSize(520, 330));
        g.view()->setTreeForced(tree);
        ASSERT_EQ(g.view()->isFlat(), !tree);
        QWidget *rows = g.grid.view()->viewport();
        g.bar()->setValue(100);
        // The paint caused by the jump to row 100 is finished before the filter goes on, so it is
        // not counted with the wheel step.
        QApplication::processEvents();
        const int rowHeight = g.grid.view()->visualRect(g.grid.model()->indexOfPosition(100, 0)).height();
        ASSERT_GT(rowHeight, 0);
        PaintedArea area;
        rows->installEventFilter(&area);
        QWheelEvent wheel(QPointF(g.centreOf(105)), QPointF(rows->mapToGlobal(g.centreOf(105))), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(rows, &wheel);
        QApplication::processEvents(); // the paint of the step (a grab would paint everything)
        const int step = g.bar()->value() - 100;
        ASSERT_GT(step, 0) << "tree " << tree;
        // The rows that came in plus one more for a row cut by the edge: a step of 3 may paint a
        // band at most 4 rows high.
        EXPECT_LE(area.painted.boundingRect().height(), (step + 1) * rowHeight)
            << "tree " << tree << ": painted " << area.painted.boundingRect().height() << " of " << rows->height();
        // the current row moved down past the last row in sight: one row comes in
        const int last = g.grid.view()->indexAt(QPoint(5, rows->height() - rowHeight / 2)).row();
        // Making the lowest row current may scroll it fully into sight. That paint is run and
        // thrown away before the key is pressed, so only the Down step is measured.
        g.grid.view()->setCurrentIndex(g.grid.model()->index(last, 0));
        QApplication::processEvents();
        area.painted = QRegion();
        QTest::keyClick(g.grid.view(), Qt::Key_Down);
        QApplication::processEvents();
        // A box of up to three rows passes as it is. A taller one may span separate places, such
        // as the row left and the row entered, and is then allowed at most three rectangles.
        EXPECT_LE(area.painted.boundingRect().height() > 3 * rowHeight ? area.painted.rectCount() : 0, 3)
            << "tree " << tree;
        EXPECT_LT(area.painted.boundingRect().height(), rows->height() - rowHeight) << "tree " << tree;
        rows->removeEventFilter(&area);
    }
}

// The scroll bar of a long grid draws again only where its slider was and is when a step moves it,
// and what is on the screen after any run of steps, the ends reached and left included, is what
// the bar drawn whole shows.
TEST(FlatGrid, AScrollBarStepDrawsOnlyTheSliderAndLooksAsDrawnWhole)
{
    Grid g(5000, QSize(520, 330));
    QScrollBar *bar = g.bar();
    QTreeView *view = g.grid.view();
    // Reads the pixels already on the screen without asking the bar to paint, so anything left
    // stale by a partial paint shows up. Both helpers convert to one image format, because images
    // of different formats do not compare equal.
    const auto onScreen = [&] {
        QApplication::processEvents();
        const QPoint at = bar->mapTo(bar->window(), QPoint(0, 0));
        return bar->screen()
            ->grabWindow(bar->window()->winId(), at.x(), at.y(), bar->width(), bar->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const auto whole = [&] { return bar->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    ASSERT_EQ(onScreen().size(), whole().size());
    PaintedArea area;
    bar->installEventFilter(&area);
    // The steps run in order on one grid, each starting where the last one ended. Where part is
    // false the amount painted is not limited, only required to be something: these steps reach or
    // leave an end of the range or change the range itself.
    const struct {
        const char *name;
        std::function<void()> step;
        bool part; // drawn only in part
    } steps[] = {
        {"page down", [&] { QTest::keyClick(view, Qt::Key_PageDown); }, false}, // leaves the top
        {"page down again", [&] { QTest::keyClick(view, Qt::Key_PageDown); }, true},
        {"a jump", [&] { bar->setValue(bar->maximum() / 2); }, true},
        {"a wheel step",
         [&] {
             QWheelEvent wheel(QPointF(10, 10), QPointF(view->viewport()->mapToGlobal(QPoint(10, 10))), QPoint(),
                               QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(view->viewport(), &wheel);
         },
         true},
        {"the end", [&] { bar->setValue(bar->maximum()); }, false},
        {"up from the end", [&] { QTest::keyClick(view, Qt::Key_PageUp); }, false},
        {"the range shrinks", [&] { g.grid.setRows(articles(3000)); }, false},
        {"a jump in the new range", [&] { bar->setValue(bar->maximum() / 3); }, true},
        {"the top", [&] { QTest::keyClick(view, Qt::Key_Home); }, false},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.name);
        // Paints still owed from the previous comparison are run before the region is emptied, so
        // they are not charged to this step.
        QApplication::processEvents();
        area.painted = QRegion();
        s.step();
        const QImage shown = onScreen();
        const QRegion painted = area.painted; // before the bar is drawn whole for the comparison
        EXPECT_EQ(shown, whole());
        ASSERT_FALSE(painted.isEmpty());
        // Heights are added per rectangle instead of taking the bounding box: after a jump the
        // slider's old and new places lie far apart, and the box would count the untouched stretch
        // between them.
        int rows = 0;
        for (const QRect &r : painted)
            rows += r.height();
        if (s.part)
            EXPECT_LT(rows, bar->height() / 2);
    }
    bar->removeEventFilter(&area);
}

TEST(FlatGrid, ADoubleClickBesideTheLastColumnOpensNothing)
{
    for (const bool tree : {false, true}) {
        SCOPED_TRACE(tree ? "tree" : "flat");
        Grid g(30);
        g.view()->setTreeForced(tree);
        QSignalSpy doubled(&g.grid, &DataGrid::rowDoubleClicked);
        QWidget *rows = g.grid.view()->viewport();
        // Only x differs from a click on row 3: the point keeps that row's height but lies 4
        // pixels from the right edge, past the 470 pixels of columns.
        const QPoint beside(rows->width() - 4, g.centreOf(3).y());
        ASSERT_FALSE(g.grid.view()->indexAt(beside).isValid());
        QTest::mouseClick(rows, Qt::LeftButton, {}, beside);
        QTest::mouseDClick(rows, Qt::LeftButton, {}, beside);
        EXPECT_TRUE(doubled.isEmpty());
        // The same gestures on the row itself must report one double click, which shows that the
        // silence above comes from the place clicked and not from a signal that never arrives.
        QTest::mouseClick(rows, Qt::LeftButton, {}, g.centreOf(3));
        QTest::mouseDClick(rows, Qt::LeftButton, {}, g.centreOf(3));
        EXPECT_EQ(doubled.size(), 1);
    }
}

TEST(FlatGrid, AManyRowResultKeepsNoRecordPerRowAndGroupingGoesOverToTheTree)
{
    Grid g(300000);
    g.grid.setFixedColumnCount(1);
    QTreeView *fixed = nullptr;
    // A fixed column is shown in a second tree view inside the grid; it is found as the one that
    // is not the main view.
    for (QTreeView *v : g.grid.findChildren<QTreeView *>())
        if (v != g.grid.view())
            fixed = v;
    ASSERT_TRUE(fixed);
    const auto flat = [](QTreeView *v) { return static_cast<GridTreeView *>(v)->isFlat(); };
    const QModelIndex first = g.grid.model()->index(0, 0);
    ASSERT_TRUE(flat(g.grid.view()));
    EXPECT_TRUE(flat(fixed));
    // the tree's own record of its rows stays empty: it finds no row below the first
    EXPECT_FALSE(g.grid.view()->indexBelow(first).isValid());
    // Row 0 is made current before the picture so that the same state can be set again after
    // ungrouping and the two pictures compared.
    g.grid.setCurrentSourceRow(0);
    const QImage top = g.shot();

    // a row far down is reached and found where it is drawn
    const QModelIndex far = g.grid.model()->indexOfPosition(250000, 1);
    g.grid.view()->scrollTo(far);
    const QRect at = g.grid.view()->visualRect(far);
    EXPECT_TRUE(g.grid.view()->viewport()->rect().contains(at));
    EXPECT_EQ(g.grid.view()->indexAt(at.center()), far);
    EXPECT_EQ(fixed->verticalScrollBar()->value(), g.bar()->value());
    g.bar()->setValue(0);

    g.grid.groupBy(QStringLiteral("judet"));
    EXPECT_FALSE(flat(g.grid.view()));
    EXPECT_FALSE(flat(fixed));
    EXPECT_EQ(g.grid.view()->model()->rowCount(), 7);
    g.grid.expandAll();
    // After a group opens, the row below it is its first child and so has a valid parent; the flat
    // layout found nothing there.
    EXPECT_TRUE(g.grid.view()->indexBelow(g.grid.model()->index(0, 0)).isValid());
    EXPECT_TRUE(g.grid.view()->indexBelow(g.grid.model()->index(0, 0)).parent().isValid());

    g.grid.ungroup(QStringLiteral("judet"));
    EXPECT_TRUE(flat(g.grid.view()));
    EXPECT_TRUE(flat(fixed));
    g.grid.setCurrentSourceRow(0);
    g.bar()->setValue(0);
    EXPECT_EQ(g.shot(), top);
}

} // namespace
