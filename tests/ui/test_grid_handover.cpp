#include "ui/busy_bar.h"
#include "ui/data_grid.h"
#include "ui/grid_handover.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QFrame>
#include <QTimer>
#include <QTreeView>

namespace {

db::RowSet numbers(int n)
{
    db::RowSet::Builder b;
    b.addColumn(QStringLiteral("nr"), db::ColType::Int);
    b.addColumn(QStringLiteral("judet"), db::ColType::Text);
    for (int i = 0; i < n; ++i) {
        b.setInt(0, i);
        b.setBuffer(1, i % 2 ? "Argeș" : "Iași");
        b.endRow();
    }
    return b.finish();
}

} // namespace

TEST(GridHandOver, PendingEventsRunAndTheGridEndsWholeAndDrawable)
{
    ui::DataGrid grid;
    grid.resize(600, 400);
    grid.show();
    int ticks = 0;
    QTimer timer; // what else the window had to do meanwhile
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(0);
    ui::handOverRows(grid, numbers(20000));
    EXPECT_GE(ticks, 1);
    EXPECT_TRUE(grid.updatesEnabled());
    EXPECT_EQ(grid.view()->model()->rowCount(), 20000);
    EXPECT_EQ(grid.engine().rows().size(), 20000u);
    EXPECT_EQ(grid.view()->model()->index(1, 1).data().toString(), QStringLiteral("Argeș"));
}

TEST(GridHandOver, AHiddenGridTakesItsRowsAtOnce)
{
    ui::DataGrid grid;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(0);
    ui::handOverRows(grid, numbers(10));
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(grid.view()->model()->rowCount(), 10);
}

TEST(GridHandOver, TheBusyBarPaintsBetweenTheBlocksEvenWhenItsTimerCannotFire)
{
    // The bar's timer would wait ten seconds: every frame painted during the hand-over is one the
    // hand-over gave it between two blocks of work (before the rows, before the layout, after it).
    QWidget window;
    window.resize(800, 600);
    auto *panel = new QFrame(&window);
    panel->setGeometry(0, 0, 300, 20);
    auto *grid = new ui::DataGrid(&window);
    grid->setGeometry(0, 30, 800, 560);
    window.show();
    auto *bar = new ui::TAnimationThread(panel, panel->rect(), Qt::white, ui::busyBarColor(), 10000);
    QCoreApplication::processEvents();
    std::vector<int> rights;
    QObject::connect(bar, &ui::TAnimationThread::framePainted, [&](int, int right) { rights.push_back(right); });
    ui::handOverRows(*grid, numbers(50000));
    ASSERT_GE(rights.size(), 3u);
    EXPECT_LT(rights.front(), rights.back()) << "every frame moves the bar on";
    EXPECT_EQ(grid->view()->model()->rowCount(), 50000);

    // once stopped, a bar paints no more frames
    bar->Terminate();
    const size_t painted = rights.size();
    ui::TAnimationThread::paintRunningBars();
    EXPECT_EQ(rights.size(), painted);
}

TEST(GridHandOver, LinesThatCanNeverOpenSaySoToTheView)
{
    // The view looks every line up among its open ones unless the line says it never opens; a data
    // line that says so wrongly could never show its detail level.
    ui::DataGrid grid;
    grid.setRows(numbers(6));
    QAbstractItemModel *m = grid.view()->model();
    EXPECT_TRUE(m->index(0, 0).flags() & Qt::ItemNeverHasChildren);

    grid.setGroupBy({QStringLiteral("judet")});
    const QModelIndex group = m->index(0, 0);
    ASSERT_TRUE(group.isValid());
    EXPECT_FALSE(group.flags() & Qt::ItemNeverHasChildren);
    ASSERT_GT(m->rowCount(group), 0);
    EXPECT_TRUE(m->index(0, 0, group).flags() & Qt::ItemNeverHasChildren);
}
