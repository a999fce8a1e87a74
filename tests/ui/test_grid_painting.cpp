// The grid's cells drawn from the texts it laid out before: they look as the style draws them, and
// a change of value, order, filter, format or width shows the new text.

#include "ui/data_grid.h"
#include "ui/grid_source.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>

using db::ColType;
using namespace ui;

namespace {

// Names and prices; the prices can be edited.
class Prices : public GridSource {
public:
    // The three lists run in parallel, one entry per source row, so a row added to one has to be
    // added to all; rowCount() goes by the names alone.
    QStringList names{QStringLiteral("Făină albă"), QStringLiteral("Zahăr"), QStringLiteral("Ulei de floarea-soarelui"),
                      QStringLiteral("Brânză"), QStringLiteral("Oțet")};
    QList<double> prices{1234.5, 7.25, 19.9, 42, 3.1};
    // Three of the five rows, 0, 1 and 4, share Băcănie, so the filter on it both keeps and drops
    // rows.
    QStringList groups{QStringLiteral("Băcănie"), QStringLiteral("Băcănie"), QStringLiteral("Uleiuri"),
                       QStringLiteral("Lactate"), QStringLiteral("Băcănie")};

    int rowCount() const override { return int(names.size()); }
    int columnCount() const override { return 3; }
    QString columnName(int col) const override
    {
        return col == 0 ? QStringLiteral("denumire") : col == 1 ? QStringLiteral("pret") : QStringLiteral("grupa");
    }
    ColType columnType(int col) const override { return col == 1 ? ColType::Double : ColType::Text; }
    bool isNull(int, int) const override { return false; }
    QVariant value(int row, int col) const override
    {
        return col == 0 ? QVariant(names[row]) : col == 1 ? QVariant(prices[row]) : QVariant(groups[row]);
    }
    bool isEditable(int, int col) const override { return col == 1; }
    // Only the price can change; any other column is refused without a signal. The value goes in
    // before rowChanged is sent, so whoever reads the row in answer to the signal gets the new
    // price.
    bool setValue(int row, int col, const QVariant &v) override
    {
        if (col != 1)
            return false;
        prices[row] = v.toDouble();
        emit rowChanged(row);
        return true;
    }
};

// The source stands before the grid because members are destroyed in reverse order: the grid,
// which was given its address, goes first. The constructor does not show the grid, which lets a
// test change it before anything has been drawn.
struct Shown {
    Prices source;
    DataGrid grid;
    Shown()
    {
        QList<ColumnSpec> columns{{QStringLiteral("denumire"), QStringLiteral("Denumire")},
                                  {QStringLiteral("pret"), QStringLiteral("Pret")},
                                  {QStringLiteral("grupa"), QStringLiteral("Grupa")}};
        columns[0].width = 170;
        columns[1].width = 90;
        columns[1].displayFormat = QStringLiteral("#,##0.00");
        columns[1].editable = true;
        columns[2].width = 90;
        grid.setColumns(columns);
        grid.setSource(&source);
        grid.resize(420, 260);
    }
    // Shown with the first row current (a shown grid chooses one).
    void show()
    {
        grid.show();
        QApplication::processEvents();
        grid.setCurrentSourceRow(0);
    }
    // Only the viewport is taken, so headers and scroll bars play no part in these comparisons.
    QImage shot()
    {
        QApplication::processEvents();
        return grid.view()->viewport()->grab().toImage();
    }
    // The same rows as the plain item delegate of the toolkit draws them.
    QImage styleShot()
    {
        QAbstractItemDelegate *own = grid.view()->itemDelegate();
        QStyledItemDelegate plain;
        grid.view()->setItemDelegate(&plain);
        const QImage image = shot();
        // The view does not take ownership of a delegate, and plain ends with this function, so
        // the grid's own has to be back before returning.
        grid.view()->setItemDelegate(own);
        return image;
    }
};

TEST(GridPainting, CellsLookAsTheStyleDrawsThem)
{
    const struct {
        const char *name;
        std::function<void(DataGrid &)> arrange;
    } cases[] = {
        {"plain rows", [](DataGrid &) {}},
        {"a chosen row", [](DataGrid &g) { g.setCurrentSourceRow(2); }},
        {"the rows of a style sheet", [](DataGrid &g) { g.setStyleSheetName(QStringLiteral("GridAnaliza")); }},
        {"a chosen row among a style sheet's rows",
         [](DataGrid &g) {
             g.setStyleSheetName(QStringLiteral("GridAnaliza"));
             g.setCurrentSourceRow(3);
         }},
        {"a chosen row of a grid that is off",
         [](DataGrid &g) {
             g.setCurrentSourceRow(2);
             g.setEnabled(false);
         }},
        {"texts cut by narrow columns",
         [](DataGrid &g) {
             // 45 and 30 pixels are narrower than texts such as "Ulei de floarea-soarelui" and
             // "1,234.50", so both text and number columns have to be cut.
             g.view()->header()->resizeSection(0, 45);
             g.view()->header()->resizeSection(1, 30);
         }},
        {"groups with their footers",
         [](DataGrid &g) {
             g.column(QStringLiteral("pret")).groupFooter = SummaryKind::Sum;
             g.setGroupFootersVisible(true);
             g.setGroupBy({QStringLiteral("grupa")});
             g.expandAll();
             g.setCurrentSourceRow(1);
         }},
        {"a grid that is off", [](DataGrid &g) { g.setEnabled(false); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Shown s;
        s.show();
        c.arrange(s.grid);
        // The order counts: the first picture comes from the grid's own drawing, the second from
        // the plain delegate, and the third asks the grid again after its delegate was taken off
        // and put back.
        const QImage own = s.shot();
        EXPECT_EQ(own, s.styleShot());
        EXPECT_EQ(own, s.shot()) << "drawn again from the kept texts";
    }
}

// Compares a grid that had drawn its cells before the change with one that was changed before it
// was first shown. The second can hold no older text, so any difference between them is something
// the first failed to renew.
TEST(GridPainting, EachChangeShowsTheNewText)
{
    const struct {
        const char *name;
        std::function<void(DataGrid &)> change;
    } cases[] = {
        {"a price edited",
         [](DataGrid &g) {
             // Goes through the model as an editor would: 1234.5 in the first row becomes 8.5, a
             // shorter text that would leave old digits visible if the cell were not drawn anew.
             g.model()->setData(g.model()->indexOfPosition(0, 1), 8.5, Qt::EditRole);
         }},
        {"sorted by price", [](DataGrid &g) { g.setSort({SortKey{QStringLiteral("pret"), Qt::DescendingOrder}}); }},
        {"filtered",
         [](DataGrid &g) {
             g.setFilter({FilterCondition{QStringLiteral("grupa"), FilterOp::Equal, QStringLiteral("Băcănie")}});
         }},
        {"another format",
         [](DataGrid &g) {
             QList<ColumnSpec> columns = g.columns();
             columns[1].displayFormat = QStringLiteral("0.000");
             g.setColumns(columns);
             g.setCurrentSourceRow(0);
         }},
        {"a wider column", [](DataGrid &g) { g.view()->header()->resizeSection(1, 140); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Shown warm;
        warm.show();
        const QImage before = warm.shot();
        c.change(warm.grid);
        const QImage after = warm.shot();
        Shown fresh; // nothing drawn before the change
        c.change(fresh.grid);
        fresh.show();
        // Without this a change that had no effect on either grid would pass the comparison that
        // follows.
        EXPECT_NE(after, before);
        EXPECT_EQ(after, fresh.shot());


    }
}

} // namespace
