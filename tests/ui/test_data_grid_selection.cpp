#include "ui/data_grid.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

using db::ColType;
using db::RowSet;
using namespace ui;

namespace {

// Partners of two groups, in the order read.
RowSet partners()
{
    RowSet::Builder b;
    b.addColumn(QStringLiteral("partener"), ColType::Text);
    b.addColumn(QStringLiteral("grupa"), ColType::Text);
    const char *rows[][2] = {{"Delta SRL", "Clienti"}, {"Alfa SRL", "Furnizori"}, {"Gama SA", "Clienti"},
                             {"Beta SRL", "Furnizori"}, {"Epsilon SRL", "Clienti"}};
    for (const auto &r : rows) {
        b.set(0, QString::fromUtf8(r[0]));
        b.set(1, QString::fromUtf8(r[1]));
        b.endRow();
    }
    return b.finish();
}

QList<int> rowsOf(std::initializer_list<int> r) { return QList<int>(r); }

} // namespace

TEST(GridSelection, RowsAreHandedOverInTheOrderChosenAndAFilterDropsHiddenOnes)
{
    DataGrid grid;
    grid.setColumns({ColumnSpec(QStringLiteral("partener")), ColumnSpec(QStringLiteral("grupa"))});
    grid.setRows(partners());
    grid.resize(600, 300);
    grid.show();

    // without multiple choice the current row is the one chosen
    grid.setCurrentSourceRow(2);
    EXPECT_EQ(grid.selectedSourceRows(), rowsOf({2}));
    grid.selectSourceRow(4, true);
    EXPECT_EQ(grid.selectedSourceRows(), rowsOf({4}));

    grid.setMultiSelect(true);
    EXPECT_EQ(grid.selectedSourceRows(), rowsOf({4}));
    // chosen one by one: Gama, then Alfa, then Delta, whatever their places
    grid.selectSourceRow(2, false);
    grid.selectSourceRow(1, true);
    grid.selectSourceRow(0, true);
    EXPECT_EQ(grid.selectedSourceRows(), rowsOf({2, 1, 0}));
    // unchosen with Ctrl and a click on the row itself
    QTreeView *view = grid.view();
    const QModelIndex alfa = grid.model()->indexOfPosition(grid.engine().positionOf(1), 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, view->visualRect(alfa).center());
    EXPECT_EQ(grid.selectedSourceRows(), rowsOf({2, 0}));
    // a plain click chooses one row; Shift and a click add the rows up to it, in the order shown
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(grid.model()->indexOfPosition(0, 0)).center());
    EXPECT_EQ(grid.selectedSourceRows(), rowsOf({0}));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      view->visualRect(grid.model()->indexOfPosition(2, 0)).center());
    EXPECT_EQ(grid.selectedSourceRows(), rowsOf({0, 1, 2}));

    // sorting keeps the choice and its order
    grid.selectSourceRow(3, false);
    grid.selectSourceRow(2, true);
    grid.selectSourceRow(0, true);
    grid.setSort({{QStringLiteral("partener"), Qt::DescendingOrder}});
    EXPECT_EQ(grid.selectedSourceRows(), rowsOf({3, 2, 0}));
    // a filter hides Beta: it is no longer chosen; the others keep their order
    grid.setFilter({{QStringLiteral("grupa"), FilterOp::Equal, QStringLiteral("Clienti")}});
    EXPECT_EQ(grid.selectedSourceRows(), rowsOf({2, 0}));
    EXPECT_EQ(grid.shownSourceRows(), rowsOf({2, 4, 0})); // Gama, Epsilon, Delta: descending
    grid.clearSelection();
    EXPECT_TRUE(grid.selectedSourceRows().isEmpty());
}

TEST(GridSelection, TheRowsShownAreThoseOfEveryGroupOpenOrClosed)
{
    DataGrid grid;
    grid.setColumns({ColumnSpec(QStringLiteral("partener")), ColumnSpec(QStringLiteral("grupa"))});
    grid.setRows(partners());
    grid.setSort({{QStringLiteral("partener"), Qt::AscendingOrder}});
    grid.groupBy(QStringLiteral("grupa"));
    grid.view()->collapseAll();
    // Clienti: Delta, Epsilon, Gama; Furnizori: Alfa, Beta
    EXPECT_EQ(grid.shownSourceRows(), rowsOf({0, 4, 2, 1, 3}));
    grid.setFilter({{QStringLiteral("partener"), FilterOp::Like, QStringLiteral("G%")}});
    EXPECT_EQ(grid.shownSourceRows(), rowsOf({2}));
}
