#include "ui/data_grid.h"
#include "ui/grid_handover.h"
#include "test_support.h"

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

TEST(GridHandOver, EventsRunBetweenTheStepsAndTheGridEndsWholeAndDrawable)
{
    ui::DataGrid grid;
    grid.resize(600, 400);
    grid.show();
    int ticks = 0;
    QTimer timer; // as the busy bar's frames
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(0);
    ui::handOverRows(grid, numbers(20000));
    EXPECT_GE(ticks, 2);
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
