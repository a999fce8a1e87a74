/*
 * Checks the pivot engine and the grid drawn over it against one small set of sales. The rows come
 * from a PostgreSQL query, so a server has to be reachable; they are put into typed columns, given
 * to an engine or a grid as its source and grouped by its fields. The engine's cells are then
 * compared with the server's own grouping sets or with sums worked out by hand, the grand total
 * being 82.33. The grid's tests drag, filter, scroll, paint, export and print, and read the
 * outcome back through the engine, the sheet or the files written.
 */
#include "test_support.h"
#include "formats/xlsx_reader.h"
#include "ui/grid_export.h"
#include "ui/grid_format.h"
#include "ui/pivot_engine.h"
#include "ui/pivot_grid.h"

#include <QDir>
#include <set>
#include <QFile>
#include <QListWidget>
#include <QLocale>
#include <QPaintEngine>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextItem>
#include <gtest/gtest.h>

using namespace ui;
using testing_support::sql;

namespace {

// Two groups of two articles over two years, articles without a group, an amount left empty and
// negative amounts.
const char *salesSql = R"(
    select grupa, articol, an, suma from (values
      ('Grupa B', 'Bec',    2023, 10.50::numeric(18,2)),
      ('Grupa B', 'Bec',    2024, -3.25),
      ('Grupa B', 'Cablu',  2023, 7.00),
      ('Grupa B', 'Cablu',  2024, null),
      ('Grupa B', 'Cablu',  2024, 1.10),
      ('Ăla',     'Ax',     2023, 100.00),
      ('Ăla',     'Ax',     2023, -40.01),
      ('Ăla',     'Arc',    2024, 0.99),
      ('Ana',     'Ancora', 2024, 5.00),
      (null,      'Fara',   2023, 2.00),
      (null,      'Fara',   2024, null),
      (null,      'Altul',  2024, -1.00)
    ) t(grupa, articol, an, suma))";

// The server's rows as the company connection reads them: amounts as decimals of scale 2.
db::RowSet salesRows()
{
    // The connection is named here once for the rows; expectSameAsGroupingSets() runs its query
    // over the same text, so both sides see the same values.
    const db::RowSet server = sql(QStringLiteral("postgres"), QString::fromUtf8(salesSql));
    db::RowSet::Builder b;
    b.addColumn(QStringLiteral("grupa"), db::ColType::Text);
    b.addColumn(QStringLiteral("articol"), db::ColType::Text);
    b.addColumn(QStringLiteral("an"), db::ColType::Int);
    b.addColumn(QStringLiteral("suma"), db::ColType::Decimal, 2);
    for (int r = 0; r < server.rowCount(); ++r) {
        // A null has to go in as an empty QVariant and not as 0 or an empty text, because the
        // tests tell a missing amount from a zero and a missing group from a named one.
        for (int c = 0; c < 4; ++c)
            b.set(c, server.isNull(r, c) ? QVariant() : server.value(r, c));
        b.endRow();
    }
    return b.finish();
}

// An engine with grupa and articol down the side, an across the top and suma in the cells, already
// grouped. The source is declared before the engine that was given its address, so it is destroyed
// after it.
struct Sales {
    RowSetSource source;
    PivotEngine engine;
    // The numbers addField() returned, by which the engine is later asked about or told to change
    // each field.
    int grupa, articol, an, suma;

    explicit Sales(TotalsPlacement totals = TotalsPlacement::Far)
    {
        source.setRows(salesRows());
        engine.setSource(&source);
        grupa = engine.addField({QStringLiteral("grupa"), QStringLiteral("Grupa"), {}, PivotArea::Row});
        articol = engine.addField({QStringLiteral("articol"), QStringLiteral("Articol"), {}, PivotArea::Row});
        an = engine.addField({QStringLiteral("an"), QStringLiteral("An"), {}, PivotArea::Column});
        suma = engine.addField({QStringLiteral("suma"), QStringLiteral("Suma"), QStringLiteral("#,##0.00"), PivotArea::Data});
        engine.setTotals(PivotEngine::Rows, totals);
        engine.setTotals(PivotEngine::Columns, totals);
        // The fields and placements are all in place before this one grouping; cells and nodes are
        // read only after it.
        engine.rebuild();
    }

    // The group reached from the root through the values (a null QVariant: the rows without one).
    int node(PivotEngine::Axis axis, const QVariantList &path) const
    {
        // Node 0 is the root, so an empty path returns it, and cell(0, 0, 0) is the grand total of
        // both axes.
        int n = 0;
        for (const QVariant &v : path) {
            int found = -1;
            for (int c : engine.nodes(axis)[size_t(n)].children) {
                const QVariant &cv = engine.nodes(axis)[size_t(c)].value;
                // Nulls match only nulls, because a null also turns into an empty text and could
                // otherwise be taken for a group with an empty name. Other values are compared as
                // text, so 2024 is found whatever number type the node holds.
                if (v.isNull() ? cv.isNull() : (!cv.isNull() && cv.toString() == v.toString()))
                    found = c;
            }
            // -1 tells that no such group exists, which the filter tests count on. A caller that
            // goes on to read a cell has to check for it first.
            if (found < 0)
                return -1;
            n = found;
        }
        return n;
    }
};

QVariant nullable(const db::RowSet &rs, int row, int col)
{
    return rs.isNull(row, col) ? QVariant() : rs.value(row, col);
}

// Every cell, subtotal and total against the server's grouping sets.
void expectSameAsGroupingSets(const Sales &s, const QString &where)
{
    // grouping() is 0 where a column takes part in the set and 1 where it was summed away. It is
    // needed because both a subtotal and the rows without a group show a null in grupa. The sum is
    // asked for as text, so it compares digit by digit and not through a double. The where clause
    // goes round the inner query and stands for a value filter in the engine.
    const db::RowSet server = sql(QStringLiteral("postgres"),
                                  QStringLiteral("select grupa, articol, an, sum(suma)::text as suma, grouping(grupa) as g1, "
                                                 "grouping(articol) as g2, grouping(an) as g3 from (%1) s %2 "
                                                 "group by grouping sets ((grupa, articol, an), (grupa, articol), (grupa, an), "
                                                 "(grupa), (an), ())")
                                      .arg(QString::fromUtf8(salesSql), where));
    // Counts the server's sums that have a value, for the comparison at the end.
    int valued = 0;
    for (int r = 0; r < server.rowCount(); ++r) {
        // A column summed away adds nothing to its path, so the path ends at the subtotal's node.
        // The set (grupa, an) with Ana and 2024 gives the row path {Ana} and the column path
        // {2024}; the empty set leaves both empty and means the grand total.
        QVariantList rowPath, columnPath;
        if (server.toInt(r, QStringLiteral("g1")) == 0)
            rowPath << nullable(server, r, 0);
        if (server.toInt(r, QStringLiteral("g2")) == 0)
            rowPath << nullable(server, r, 1);
        if (server.toInt(r, QStringLiteral("g3")) == 0)
            columnPath << nullable(server, r, 2);
        const int rowNode = s.node(PivotEngine::Rows, rowPath), columnNode = s.node(PivotEngine::Columns, columnPath);
        // A failed ASSERT leaves this helper only, not the test that called it, but it keeps -1
        // from being used as a node in the lines below.
        ASSERT_GE(rowNode, 0) << r;
        ASSERT_GE(columnNode, 0) << r;
        const QVariant mine = s.engine.cell(rowNode, columnNode, 0);
        // SQL gives null for a sum over nothing but nulls, as for Fara in 2024. The engine must
        // then have an invalid cell, not 0.
        if (server.isNull(r, QStringLiteral("suma"))) {
            EXPECT_FALSE(mine.isValid()) << "row " << r << ": " << mine.toString().toStdString();
        } else {
            ++valued;
            EXPECT_EQ(mine.toString(), server.text(r, QStringLiteral("suma"))) << "row " << r;
        }
    }
    // The loop above sees only combinations the server returned. Counting the valid cells over
    // every pair of nodes also catches one the engine made up, such as Ana in 2023, where there
    // are no rows.
    int mine = 0;
    for (size_t rn = 0; rn < s.engine.nodes(PivotEngine::Rows).size(); ++rn)
        for (size_t cn = 0; cn < s.engine.nodes(PivotEngine::Columns).size(); ++cn)
            mine += s.engine.cell(int(rn), int(cn), 0).isValid();
    EXPECT_EQ(mine, valued);
}

// Turns lines into plain pairs of numbers, which compare with == and print when a check fails.
std::vector<std::pair<int, int>> kinds(const std::vector<PivotLine> &lines)
{
    std::vector<std::pair<int, int>> out;
    for (const PivotLine &l : lines)
        out.emplace_back(int(l.kind), l.node);
    return out;
}

} // namespace

TEST(PivotEngine, CellsSubtotalsAndTotalsEqualTheServersGroupingSets)
{
    Sales s;
    expectSameAsGroupingSets(s, {});
    // an amount left empty is no 0: the null group's 2024 cell of "Fara" is empty
    EXPECT_FALSE(s.engine.cell(s.node(PivotEngine::Rows, {QVariant(), QStringLiteral("Fara")}),
                               s.node(PivotEngine::Columns, {2024}), 0)
                     .isValid());
    // the rows without a group are one group, first
    const PivotNode &root = s.engine.nodes(PivotEngine::Rows)[0];
    // The groups are the one without a name, Ana, Ăla and Grupa B.
    ASSERT_EQ(root.children.size(), 4u);
    EXPECT_TRUE(s.engine.nodes(PivotEngine::Rows)[size_t(root.children[0])].value.isNull());
    // The groups add up to 15.35 for Grupa B, 60.98 for Ăla, 5.00 for Ana and 1.00 for the rows
    // without a group, together 82.33. The expected text goes through formatDecimal() as well, so
    // the check does not depend on how separators are written.
    EXPECT_EQ(s.engine.cellText(0, 0, 0), formatDecimal(QStringLiteral("82.33"), QStringLiteral("#,##0.00")));
}

TEST(PivotEngine, GroupsFollowTheTextOrderOfTheLocaleEitherWay)
{
    Sales s;
    QStringList shown;
    for (int c : s.engine.nodes(PivotEngine::Rows)[0].children)
        shown << s.engine.groupText(PivotEngine::Rows, c);
    // Where Ăla stands depends on the language: Romanian order puts it right after Ana, while the
    // other expected list has it behind Grupa B. The empty text in front is the group without a
    // name.
    const bool romanian = QLocale().language() == QLocale::Romanian;
    const QStringList ascending = romanian ? QStringList{QString(), QStringLiteral("Ana"), QStringLiteral("Ăla"), QStringLiteral("Grupa B")}
                                           : QStringList{QString(), QStringLiteral("Ana"), QStringLiteral("Grupa B"), QStringLiteral("Ăla")};
    EXPECT_EQ(shown, ascending);

    s.engine.setSortOrder(s.grupa, Qt::DescendingOrder);
    s.engine.setSortOrder(s.an, Qt::DescendingOrder);
    // The new orders are read from nodes built again, so the rebuild comes before the lists are
    // looked at.
    s.engine.rebuild();
    shown.clear();
    for (int c : s.engine.nodes(PivotEngine::Rows)[0].children)
        shown << s.engine.groupText(PivotEngine::Rows, c);
    QStringList descending = ascending;
    // The whole list is turned round, the group without a name included, so in descending order
    // that one stands last.
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(shown, descending);
    const PivotNode &years = s.engine.nodes(PivotEngine::Columns)[0];
    EXPECT_EQ(s.engine.nodes(PivotEngine::Columns)[size_t(years.children[0])].value.toInt(), 2024); // numbers as numbers
    // Sorting may renumber nodes but must not change a sum, so the full comparison is made once
    // more.
    expectSameAsGroupingSets(s, {});
}

TEST(PivotEngine, NearFarAndOffMoveTotalsOnly)
{
    Sales far(TotalsPlacement::Far), near(TotalsPlacement::Near), off(TotalsPlacement::Off);
    for (auto axis : {PivotEngine::Rows, PivotEngine::Columns}) {
        const auto f = far.engine.lines(axis), n = near.engine.lines(axis), o = off.engine.lines(axis);
        // Keeps only the group lines, by node, so that their order can be compared while the
        // totals are left out.
        auto groupsOf = [](const std::vector<PivotLine> &lines) {
            std::vector<int> g;
            for (const PivotLine &l : lines)
                if (l.kind == PivotLine::Group)
                    g.push_back(l.node);
            return g;
        };
        // The three engines were built alike from equal rows, so their node numbers can be
        // compared directly. The loop over the near lines also relies on this, since it looks them
        // up in the nodes of the far engine.
        EXPECT_EQ(groupsOf(f), groupsOf(n));
        EXPECT_EQ(groupsOf(f), groupsOf(o));
        EXPECT_EQ(groupsOf(o).size(), o.size()); // off: no total line at all
        EXPECT_EQ(f.size(), n.size());
        // a total stands after its groups' lines (far) or before them (near)
        const auto &nodes = far.engine.nodes(axis);
        for (size_t i = 0; i < f.size(); ++i) {
            if (f[i].kind == PivotLine::Group)
                continue;
            // A far total has at least one line above it, so the look back at i - 1 stays inside
            // the list.
            ASSERT_GT(i, 0u);
            const int before = f[i - 1].node;
            // The root has the lowest pre and each node a lower one than the nodes under it. A far
            // total is preceded by a line from inside its group: above the total of Grupa B stands
            // one of its articles, with the higher pre. Near totals are checked the other way
            // round, against the line after them.
            EXPECT_TRUE(nodes[size_t(before)].pre > nodes[size_t(f[i].node)].pre) << i;
        }
        for (size_t i = 0; i < n.size(); ++i)
            if (n[i].kind != PivotLine::Group) {
                ASSERT_LT(i + 1, n.size());
                EXPECT_TRUE(nodes[size_t(n[i + 1].node)].pre > nodes[size_t(n[i].node)].pre) << i;
            }
        // The grand total follows the same rule as the others, as the very last line or the very
        // first.
        EXPECT_EQ(f.back().kind, PivotLine::GrandTotal);
        EXPECT_EQ(n.front().kind, PivotLine::GrandTotal);
    }
    expectSameAsGroupingSets(near, {});
    expectSameAsGroupingSets(off, {});

    // the placement of one axis leaves the other's alone
    far.engine.setTotals(PivotEngine::Rows, TotalsPlacement::Near);
    EXPECT_EQ(kinds(far.engine.lines(PivotEngine::Rows)), kinds(near.engine.lines(PivotEngine::Rows)));
    EXPECT_NE(kinds(far.engine.lines(PivotEngine::Columns)), kinds(near.engine.lines(PivotEngine::Columns)));
}

TEST(PivotEngine, AValueFilterChangesTheTotals)
{
    Sales s;
    // The empty QVariant stands for the rows without a group, which can be hidden like any named
    // value.
    s.engine.setHiddenValues(s.grupa, {QStringLiteral("Grupa B"), QVariant()});
    s.engine.rebuild();
    EXPECT_EQ(s.node(PivotEngine::Rows, {QStringLiteral("Grupa B")}), -1);
    EXPECT_EQ(s.node(PivotEngine::Rows, {QVariant()}), -1);
    // What is left is Ăla with 60.98 and Ana with 5.00.
    EXPECT_EQ(s.engine.cell(0, 0, 0).toString(), QStringLiteral("65.98"));
    expectSameAsGroupingSets(s, QStringLiteral("where grupa is not null and grupa <> 'Grupa B'"));

    // a filter on a field in no area still filters; the list of values offers every value
    s.engine.setHiddenValues(s.grupa, {});
    // This is a second field over the column articol, next to the one that groups the rows. Its
    // number is its own, so its hidden values do not have to be set on the row field.
    const int filter = s.engine.addField({QStringLiteral("articol"), QStringLiteral("Articol"), {}, PivotArea::Filter});
    s.engine.setHiddenValues(filter, {QStringLiteral("Ax")});
    s.engine.rebuild();
    // Every article has a name, so the comparison with 'Ax' drops no row through a null, and the
    // server keeps exactly the rows the filter does.
    expectSameAsGroupingSets(s, QStringLiteral("where articol <> 'Ax'"));
    // The values offered are still all four after the filter on another field; a list cut down to
    // what is left would give no way to bring a value back.
    EXPECT_EQ(s.engine.values(s.grupa).size(), 4);
    EXPECT_TRUE(s.engine.values(s.grupa).front().isNull());
}

TEST(PivotEngine, ASubtotalDrillsDownToExactlyItsRows)
{
    Sales s;
    const db::RowSet &rows = s.source.rows();
    // Collects the matching rows in ascending order. The lists are compared as they are, so
    // drillDown() has to return its rows in that order too.
    auto expected = [&](const std::function<bool(int)> &keep) {
        std::vector<int> out;
        for (int r = 0; r < rows.rowCount(); ++r)
            if (keep(r))
                out.push_back(r);
        return out;
    };
    const int groupB = s.node(PivotEngine::Rows, {QStringLiteral("Grupa B")});
    const int y2024 = s.node(PivotEngine::Columns, {2024});
    // Three rows answer to this cell, the second Cablu entry of 2024 and the one with no amount
    // included: a row without a value adds nothing to the sum but still belongs to the cell.
    EXPECT_EQ(s.engine.drillDown(groupB, y2024), expected([&](int r) {
        return rows.text(r, 0) == QLatin1String("Grupa B") && rows.toInt(r, 2) == 2024;
    }));
    EXPECT_EQ(s.engine.drillDown(s.node(PivotEngine::Rows, {QVariant()}), 0),
              expected([&](int r) { return rows.isNull(r, 0); }));
    // Both roots together stand for the grand total, which covers all twelve rows.
    EXPECT_EQ(s.engine.drillDown(0, 0).size(), size_t(rows.rowCount()));
    s.engine.setHiddenValues(s.an, {2023});
    s.engine.rebuild();
    // The filter reaches the drill-down as well: with 2023 hidden, even the grand total gives back
    // only the seven rows of 2024.
    EXPECT_EQ(s.engine.drillDown(0, 0), expected([&](int r) { return rows.toInt(r, 2) == 2024; }));
}

TEST(PivotEngine, ExpandAndCollapseWithoutNewSums)
{
    Sales s;
    const int groupB = s.node(PivotEngine::Rows, {QStringLiteral("Grupa B")});
    const QVariant total = s.engine.cell(groupB, 0, 0);
    // The number of lines with everything open, the measure for the collapsed and reopened states
    // below.
    const size_t all = s.engine.lines(PivotEngine::Rows).size();
    s.engine.setExpanded(PivotEngine::Rows, groupB, false);
    auto lines = s.engine.lines(PivotEngine::Rows);
    EXPECT_EQ(lines.size(), all - 2); // its two articles and its total become its one line
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const PivotLine &l) {
        return l.kind == PivotLine::Group && l.node == groupB;
    }));
    // A collapsed group keeps its node and its sums; only the lines change, so the cell can be
    // read without a new grouping.
    EXPECT_EQ(s.engine.cell(groupB, 0, 0), total);
    EXPECT_EQ(s.engine.lines(PivotEngine::Rows, true).size(), all); // expanded as exported

    // a single group stays collapsed through a new grouping of the same rows
    s.engine.rebuild();
    // The node is looked up again by its value, because a number from before the rebuild need not
    // mean the same group afterwards.
    EXPECT_FALSE(s.engine.isExpanded(PivotEngine::Rows, s.node(PivotEngine::Rows, {QStringLiteral("Grupa B")})));

    s.engine.setFieldExpanded(s.grupa, false);
    EXPECT_EQ(s.engine.lines(PivotEngine::Rows).size(), 5u); // four groups and the grand total
    s.engine.setAllExpanded(true);
    EXPECT_EQ(s.engine.lines(PivotEngine::Rows).size(), all);
    s.engine.setAllExpanded(false);
    // The years are the only level of the column axis and have nothing below them to close, so
    // both stay, followed by the grand total.
    EXPECT_EQ(s.engine.lines(PivotEngine::Columns).size(), 3u);
}

TEST(PivotEngine, MovedFieldsRegroupTheSameTotals)
{
    Sales s;
    // Position 0 puts the field in front of those already there; without a position, as on the
    // next line, it goes to the end of the area.
    s.engine.moveField(s.an, PivotArea::Row, 0);
    s.engine.moveField(s.grupa, PivotArea::Column);
    s.engine.rebuild();
    EXPECT_EQ(s.engine.fieldsIn(PivotArea::Row), (QList<int>{s.an, s.articol}));
    EXPECT_EQ(s.engine.fieldsIn(PivotArea::Column), QList<int>{s.grupa});
    EXPECT_EQ(s.engine.cell(0, 0, 0).toString(), QStringLiteral("82.33"));
    // The two axes have changed places, so the year is now the row and the group the column:
    // 100.00 - 40.01 = 59.99 for Ăla in 2023.
    EXPECT_EQ(s.engine.cell(s.node(PivotEngine::Rows, {2023}), s.node(PivotEngine::Columns, {QStringLiteral("Ăla")}), 0)
                  .toString(),
              QStringLiteral("59.99"));
    // a field moved within its own area goes where it is dropped
    s.engine.moveField(s.an, PivotArea::Row, 2);
    EXPECT_EQ(s.engine.fieldsIn(PivotArea::Row), (QList<int>{s.articol, s.an}));
}

TEST(PivotEngine, NewRowsOfTheSameShapeRegroupByTheirOwnValues)
{
    // the groups of a result are kept between rebuilds; a new result must never reuse them
    Sales s;
    // Groups the first rows with the year in front, so that the engine already holds groups for
    // this very arrangement when the new rows come.
    s.engine.moveField(s.an, PivotArea::Row, 0);
    s.engine.rebuild();
    db::RowSet::Builder b;
    b.addColumn(QStringLiteral("grupa"), db::ColType::Text);
    b.addColumn(QStringLiteral("articol"), db::ColType::Text);
    b.addColumn(QStringLiteral("an"), db::ColType::Int);
    b.addColumn(QStringLiteral("suma"), db::ColType::Decimal, 2);
    const QList<QVariantList> rows = {{QStringLiteral("Zeta"), QStringLiteral("Zar"), 2030, QStringLiteral("1.25")},
                                      {QStringLiteral("Zeta"), QStringLiteral("Zid"), 2031, QStringLiteral("2.50")}};
    for (const QVariantList &row : rows) {
        for (int c = 0; c < 4; ++c)
            b.set(c, row[c]);
        b.endRow();
    }
    // Same columns, types and scale as before, so nothing in the shape tells the two results
    // apart, only the values.
    s.source.setRows(b.finish());
    s.engine.rebuild();
    EXPECT_EQ(s.engine.cell(0, 0, 0).toString(), QStringLiteral("3.75"));
    EXPECT_EQ(s.engine.nodes(PivotEngine::Rows)[0].children.size(), 2u); // 2030 and 2031
    // The path follows the order of the row fields after the move: year, then group, then article.
    EXPECT_GE(s.node(PivotEngine::Rows, {2031, QStringLiteral("Zeta"), QStringLiteral("Zid")}), 0);
    EXPECT_EQ(s.node(PivotEngine::Rows, {2023}), -1);
    // a changed order on the same result is a new ranking, not the kept one
    s.engine.setSortOrder(s.an, Qt::DescendingOrder);
    s.engine.rebuild();
    const int first = s.engine.nodes(PivotEngine::Rows)[0].children.front();
    EXPECT_EQ(s.engine.groupText(PivotEngine::Rows, first), QStringLiteral("2031"));
}

TEST(PivotEngine, SummaryHasOneRowPerCellShown)
{
    Sales s;
    // Closes all four groups, so the summary has rows for groups and years but none for articles.
    s.engine.setFieldExpanded(s.grupa, false);
    const db::RowSet sum = s.engine.summary();
    ASSERT_EQ(sum.columnNames(), (QStringList{QStringLiteral("grupa"), QStringLiteral("articol"), QStringLiteral("an"),
                                              QStringLiteral("suma")}));
    // Four groups by two years; totals are not among the rows. A pair without sales, such as Ana
    // in 2023, still has its row, with the amount left null.
    EXPECT_EQ(sum.rowCount(), 4 * 2);
    for (int r = 0; r < sum.rowCount(); ++r) {
        EXPECT_TRUE(sum.isNull(r, 1)); // below a collapsed group
        const int rowNode = s.node(PivotEngine::Rows, {nullable(sum, r, 0)});
        const int columnNode = s.node(PivotEngine::Columns, {sum.value(r, 2)});
        // Both sides become an empty text where there is no amount, so the empty pairs are
        // compared as well.
        EXPECT_EQ(nullable(sum, r, 3).toString(), s.engine.cell(rowNode, columnNode, 0).toString());
    }
}

TEST(PivotEngine, AMillionCentsSumToExactlyTenThousand)
{
    // Sums one cent a million times in three kinds of column, to show that decimals are added
    // exactly whether they have a fixed scale or come as plain text.
    db::RowSet::Builder b;
    b.addColumn(QStringLiteral("grupa"), db::ColType::Text);
    b.addColumn(QStringLiteral("suma"), db::ColType::Decimal, 2);
    b.addColumn(QStringLiteral("suma_text"), db::ColType::Decimal); // numeric without a scale
    b.addColumn(QStringLiteral("suma_double"), db::ColType::Double);
    const int n = 1000000;
    b.reserve(size_t(n));
    const char *groups[] = {"A", "B", "C"};
    for (int r = 0; r < n; ++r) {
        b.setBuffer(0, groups[r % 3]);
        // In a column of scale 2 the whole number 1 stands for one hundredth, so this stores the
        // same 0.01 as the text below.
        b.setInt(1, 1);
        b.setBuffer(2, "0.01");
        b.setDouble(3, 0.01);
        b.endRow();
    }
    RowSetSource source;
    source.setRows(b.finish());
    PivotEngine e;
    e.setSource(&source);
    e.addField({QStringLiteral("grupa"), {}, {}, PivotArea::Row});
    e.addField({QStringLiteral("suma"), {}, QStringLiteral("#,##0.00"), PivotArea::Data});
    e.addField({QStringLiteral("suma_text"), {}, {}, PivotArea::Data});
    e.addField({QStringLiteral("suma_double"), {}, {}, PivotArea::Data});
    // The last argument of cell() counts the data fields in the order they were added: 0 is suma,
    // 1 suma_text and 2 suma_double.
    e.rebuild();
    EXPECT_EQ(e.cell(0, 0, 0).toString(), QStringLiteral("10000.00"));
    EXPECT_EQ(e.cell(0, 0, 1).toString(), QStringLiteral("10000.00"));
    // 0.01 has no exact binary form, and the small error of each addition piles up over a million
    // of them.
    EXPECT_NE(e.cell(0, 0, 2).toDouble(), 10000.0); // what a sum of doubles would have given
    EXPECT_EQ(e.cellText(0, 0, 0), formatDecimal(QStringLiteral("10000.00"), QStringLiteral("#,##0.00")));
    // Group A takes the rows with r % 3 == 0, from 0 to 999999. That is 333334 rows, one more than
    // B or C, hence 3333.34.
    EXPECT_EQ(e.cell(e.nodes(PivotEngine::Rows)[0].children[0], 0, 0).toString(), QStringLiteral("3333.34"));
}

// ---------------------------------------------------------------------------------------------
// The grid

namespace {

// The same four fields as in Sales, but set on the engine inside a grid, with the totals left at
// the engine's own setting.
struct SalesGrid {
    RowSetSource source;
    PivotGrid grid;
    int grupa, articol, an, suma;

    SalesGrid()
    {
        source.setRows(salesRows());
        PivotEngine &e = grid.engine();
        grupa = e.addField({QStringLiteral("grupa"), QStringLiteral("Grupa"), {}, PivotArea::Row});
        articol = e.addField({QStringLiteral("articol"), QStringLiteral("Articol"), {}, PivotArea::Row});
        an = e.addField({QStringLiteral("an"), QStringLiteral("An"), {}, PivotArea::Column});
        suma = e.addField({QStringLiteral("suma"), QStringLiteral("Suma"), QStringLiteral("#,##0.00"), PivotArea::Data});
        grid.resize(900, 600);
        // The source comes last, when the fields are known. There is no call to rebuild(): the
        // grid groups its rows by itself once it has them.
        grid.setSource(&source);
    }
    // Reads the grand total, which has to stay the same however the fields are moved, so the tests
    // use it to see that no row was lost or counted twice.
    QString total() const { return grid.engine().cell(0, 0, 0).toString(); }
};

// A rows × columns pivot of whole numbers, for sizes.
db::RowSet gridRows(int rows, int columns)
{
    db::RowSet::Builder b;
    b.addColumn(QStringLiteral("articol"), db::ColType::Text);
    b.addColumn(QStringLiteral("luna"), db::ColType::Int);
    b.addColumn(QStringLiteral("cant"), db::ColType::Int);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // Padded to four digits, so that text order is also number order: "Articol 0009" comes
            // before "Articol 0010". Each article has one row per month, rows * columns in all.
            b.setBuffer(0, QStringLiteral("Articol %1").arg(r, 4, 10, QLatin1Char('0')).toStdString());
            b.setInt(1, c + 1);
            b.setInt(2, r + c);
            b.endRow();
        }
    return b.finish();
}

// Keeps the texts drawn on it, page by page.
class TextRecorder : public QPaintEngine {
public:
    // Claiming every feature keeps QPainter from replacing operations by others of its own, so
    // text arrives at drawTextItem() as text.
    TextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    QStringList texts;
    // QPainter becomes active only if this returns true; with false nothing would be drawn or
    // recorded.
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    // One entry per text item handed over. A test that looks for a whole title therefore needs it
    // to be drawn in one piece.
    void drawTextItem(const QPointF &, const QTextItem &item) override { texts << item.text(); }
    void drawRects(const QRectF *, int) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    Type type() const override { return QPaintEngine::User; }
};

class TextDevice : public QPaintDevice {
public:
    // Mutable, because paintEngine() is const in QPaintDevice but has to hand out an engine the
    // painter can change.
    mutable TextRecorder recorder;
    QPaintEngine *paintEngine() const override { return &recorder; }
    int metric(PaintDeviceMetric m) const override
    {
        // The sizes belong together: 500 by 400 pixels at 96 dots per inch are about 132 by 106
        // millimetres. They also match the page size and resolution the printing test passes
        // along.
        switch (m) {
        case PdmWidth: return 500;
        case PdmHeight: return 400;
        case PdmWidthMM: return 132;
        case PdmHeightMM: return 106;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }
};

} // namespace

TEST(PivotGrid, DraggingAHeaderMovesItsFieldToTheBandItIsDroppedOn)
{
    SalesGrid g;
    QWidget *view = g.grid.viewport();
    const QPoint from = g.grid.fieldHeaderRect(g.an).center();
    const QRect rows = g.grid.areaRect(PivotArea::Row);
    // A point just inside the right end of the row band, past the headers in it, so the field
    // should land behind grupa and articol.
    const QPoint to(rows.right() - 2, g.grid.fieldHeaderRect(g.grupa).center().y());
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    // The move is made in two steps: the first carries the pointer away from where it was pressed,
    // so that the grid can tell a drag from a click, and the second brings it to the target.
    QTest::mouseMove(view, (from + to) / 2);
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    EXPECT_EQ(g.grid.engine().fieldsIn(PivotArea::Row), (QList<int>{g.grupa, g.articol, g.an}));
    EXPECT_TRUE(g.grid.engine().fieldsIn(PivotArea::Column).isEmpty());
    EXPECT_EQ(g.grid.engine().axisFields(PivotEngine::Rows).size(), 3); // grouped again
    EXPECT_EQ(g.total(), QStringLiteral("82.33"));

    // back to the columns, before nothing; then to the front of the rows
    g.grid.dropField(g.an, g.grid.areaRect(PivotArea::Column).center());
    // One pixel from the left edge lies before the middle of the first header, so articol goes to
    // the front of grupa.
    g.grid.dropField(g.articol, QPoint(1, g.grid.fieldHeaderRect(g.grupa).center().y()));
    EXPECT_EQ(g.grid.engine().fieldsIn(PivotArea::Row), (QList<int>{g.articol, g.grupa}));
    EXPECT_EQ(g.grid.engine().fieldsIn(PivotArea::Column), QList<int>{g.an});
    // a click without a drag turns the field's order round
    QTest::mouseClick(view, Qt::LeftButton, {}, g.grid.fieldHeaderRect(g.an).center());
    // The press and release on one spot must change only the order; the check after this one makes
    // sure the field has not moved as well.
    EXPECT_EQ(g.grid.engine().field(g.an).sort, Qt::DescendingOrder);
    EXPECT_EQ(g.grid.engine().fieldsIn(PivotArea::Column), QList<int>{g.an});
}

TEST(PivotGrid, AFieldDroppedOffTheBandsGoesToTheFieldListAndBack)
{
    SalesGrid g;
    // The middle of a data cell belongs to no band, so dropping there takes the field out of the
    // pivot.
    g.grid.dropField(g.articol, g.grid.cellRect(0, 0, 0).center());
    EXPECT_EQ(g.grid.engine().field(g.articol).area, PivotArea::Hidden);
    // A hidden field has no header left, and its rectangle is empty; it can only be brought back
    // through the field list.
    EXPECT_TRUE(g.grid.fieldHeaderRect(g.articol).isEmpty());
    FieldList *list = g.grid.fieldList();
    ASSERT_EQ(list->list()->count(), 1);
    EXPECT_EQ(list->list()->item(0)->text(), QStringLiteral("Articol"));
    list->list()->setCurrentRow(0);
    // Works on the entry made current on the line before. The field goes behind those already in
    // the area, so articol follows an, and it leaves the list.
    list->addTo(PivotArea::Column);
    EXPECT_EQ(g.grid.engine().fieldsIn(PivotArea::Column), (QList<int>{g.an, g.articol}));
    EXPECT_EQ(list->list()->count(), 0);
    EXPECT_EQ(g.total(), QStringLiteral("82.33"));
}

TEST(PivotGrid, TheValueFilterHidesUncheckedValuesFromTheTotals)
{
    SalesGrid g;
    ValueFilter *f = g.grid.valueFilter(g.grupa);
    QStringList texts;
    for (int i = 0; i < f->list()->count(); ++i)
        texts << f->list()->item(i)->text();
    EXPECT_EQ(texts.size(), 4);
    // The rows without a group are offered under the text "(gol)" and stand first, as they do
    // among the groups.
    EXPECT_EQ(texts.front(), QStringLiteral("(gol)"));
    // The entry is found by its text, since the place of Grupa B depends on the order of the
    // language. Unchecking does nothing to the totals before apply().
    f->list()->item(int(texts.indexOf(QStringLiteral("Grupa B"))))->setCheckState(Qt::Unchecked);
    f->apply();
    // 82.33 less the 15.35 of Grupa B. The rows without a group stay in this time, so the result
    // is one more than the 65.98 of the engine's test.
    EXPECT_EQ(g.total(), QStringLiteral("66.98"));
    // opened again, it shows what is hidden
    f = g.grid.valueFilter(g.grupa);
    EXPECT_EQ(f->list()->item(int(texts.indexOf(QStringLiteral("Grupa B"))))->checkState(), Qt::Unchecked);
    f->setAll(true);
    f->apply();
    EXPECT_EQ(g.total(), QStringLiteral("82.33"));
}

TEST(PivotGrid, PaintsOnlyTheCellsInSight)
{
    RowSetSource source;
    // 2000 articles by 60 months make 120000 rows, far more cells than a view of 500 by 400 can
    // hold.
    source.setRows(gridRows(2000, 60));
    PivotGrid grid;
    grid.engine().addField({QStringLiteral("articol"), QStringLiteral("Articol"), {}, PivotArea::Row});
    grid.engine().addField({QStringLiteral("luna"), QStringLiteral("Luna"), {}, PivotArea::Column});
    grid.engine().addField({QStringLiteral("cant"), QStringLiteral("Cant"), {}, PivotArea::Data});
    grid.resize(500, 400);
    grid.setSource(&source);
    // An upper limit: as many cells as fit into the whole widget plus two each way for those cut
    // at the edges. The headers take part of that room, so fewer are really needed.
    const int visible = (400 / grid.cellRect(0, 0, 0).height() + 2) * (500 / grid.cellRect(0, 0, 0).width() + 2);
    // The counter only grows, so each paint is measured as the difference between its readings
    // before and after.
    quint64 before = grid.engine().cellReads();
    grid.viewport()->grab();
    const quint64 painted = grid.engine().cellReads() - before;
    EXPECT_GT(painted, 0u);
    EXPECT_LE(painted, quint64(visible)); // of 2001 × 61 cells
    // At the far end the first cell in sight has a high number. Painting that starts from cell 0
    // and skips ahead would show here as too many reads.
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    before = grid.engine().cellReads();
    grid.viewport()->grab();
    EXPECT_LE(grid.engine().cellReads() - before, quint64(visible));
}

TEST(PivotGrid, ThePivotStyleSheetColoursItsAreas)
{
    SalesGrid g;
    g.grid.setStyleSheetName(QStringLiteral("PivotGridAnaliza"));
    const QImage image = g.grid.viewport()->grab().toImage();
    const GridStyleSheet &sheet = gridStyleSheet(QStringLiteral("PivotGridAnaliza"));
    // The cell and header rectangles serve as fixed points: the points to look at are a few pixels
    // inside or outside them, near corners and edges, where no text should cover the background.
    const QRect cell = g.grid.cellRect(0, 0, 0);
    const QRect field = g.grid.fieldHeaderRect(g.grupa);
    const struct {
        QPoint at;
        QColor expected;
        const char *what;
    } cases[] = {
        {QPoint(image.width() - 3, 2), sheet.filterHeaderArea.background, "filter band"},
        {QPoint(image.width() - 3, g.grid.areaRect(PivotArea::Column).top() + 2), sheet.columnHeaderArea.background, "column band"},
        {QPoint(g.grid.areaRect(PivotArea::Data).right() - 2, g.grid.areaRect(PivotArea::Data).top() + 2),
         sheet.dataHeaderArea.background, "data band"},
        {QPoint(field.left() + 2, field.top() + 2), sheet.fieldHeader.background, "field header"},
        {QPoint(cell.right() - 3, cell.top() - 4), sheet.columnHeader.background, "column header"},
        {QPoint(cell.left() - 3, cell.top() + 3), sheet.rowHeader.background, "row header"},
        {QPoint(cell.left() + 3, cell.top() + 3), sheet.background.background, "cell"},
    };
    // Rectangles are in logical pixels but the image is in device pixels, so each point is
    // multiplied by the ratio: at a ratio of 2 the point (3, 3) is read at (6, 6).
    for (const auto &c : cases)
        EXPECT_EQ(image.pixelColor(c.at * image.devicePixelRatio()).name(), c.expected.name()) << c.what;
}

TEST(PivotGrid, TwoPivotsOnOneFormEachWithItsOwnTotals)
{
    // The form is declared first and so destroyed last. The grids are members of local objects,
    // not allocated with new, and have to leave their parent before it would try to delete them.
    QWidget form;
    SalesGrid first, second;
    first.grid.setParent(&form);
    second.grid.setParent(&form);
    // Only the first grid's engine is told to drop its totals; the second is left alone, and its
    // "Total general" shows that the setting is not shared between grids.
    first.grid.engine().setTotals(PivotEngine::Rows, TotalsPlacement::Off);
    first.grid.engine().setTotals(PivotEngine::Columns, TotalsPlacement::Off);
    for (const auto &row : first.grid.sheet().rows)
        for (const PivotSheet::Item &item : row)
            EXPECT_FALSE(item.text.startsWith(QStringLiteral("Total"))) << item.text.toStdString();
    bool total = false;
    for (const auto &row : second.grid.sheet().rows)
        total = total || row[0].text == QStringLiteral("Total general");
    EXPECT_TRUE(total);
}

TEST(PivotGrid, ExportsTheExpandedPivotInFourFormats)
{
    SalesGrid g;
    g.grid.engine().setAllExpanded(false); // the export opens every group all the same
    QTemporaryDir dir;
    const QString base = dir.path() + QStringLiteral("/ExportVanzari");
    g.grid.exportXlsx(base + QStringLiteral(".xlsx"));
    g.grid.exportText(base + QStringLiteral(".txt"));
    g.grid.exportHtml(base + QStringLiteral(".html"));
    g.grid.exportXml(base + QStringLiteral(".xml"));
    g.grid.exportText(base + QStringLiteral(".txt")); // overwritten
    // Hidden files are counted too, so a temporary file left behind by a writer, or a second copy
    // made by writing the text twice, would be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);

    const PivotSheet s = g.grid.sheet();
    const formats::XlsxSheet x = formats::readXlsxFirstSheet(base + QStringLiteral(".xlsx"));
    // The workbook must have exactly the rows of the sheet, header rows included, so both can be
    // walked with the same row and column numbers.
    ASSERT_EQ(x.rowCount(), int(s.rows.size()));
    for (int r = 0; r < x.rowCount(); ++r)
        for (int c = 0; c < int(s.rows[size_t(r)].size()); ++c) {
            const PivotSheet::Item &item = s.rows[size_t(r)][size_t(c)];
            const formats::XlsxCell *cell = x.cell(r, c);
            if (item.role == PivotSheet::Cell || item.role == PivotSheet::TotalCell) {
                // An amount that is missing in the pivot must be missing in the workbook as well;
                // a 0 written there would change averages and counts made from it.
                if (!item.value.isValid()) {
                    EXPECT_TRUE(!cell || !cell->value.isValid()) << r << "," << c;
                    continue;
                }
                ASSERT_TRUE(cell) << r << "," << c;
                // Amounts go out as numbers with their display format beside them, not as
                // formatted texts, so the workbook can still calculate with them.
                EXPECT_EQ(cell->type, formats::XlsxCell::Type::Number);
                EXPECT_DOUBLE_EQ(cell->value.toDouble(), item.value.toDouble());
                EXPECT_EQ(cell->format, QStringLiteral("#,##0.00"));
            } else if (!item.text.isEmpty()) {
                ASSERT_TRUE(cell) << r << "," << c;
                EXPECT_EQ(cell->value.toString(), item.text);
            }
        }
    // the expanded pivot: every article is there
    QFile text(base + QStringLiteral(".txt"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QString all = QString::fromUtf8(text.readAll());
    EXPECT_TRUE(all.contains(QStringLiteral("\tCablu\t")));
    // 79.49 is the total of 2023: 10.50 + 7.00 + 100.00 - 40.01 + 2.00. The two tabs pass over the
    // empty articol column between the label and the first year.
    EXPECT_TRUE(all.contains(QStringLiteral("Total general\t\t") + formatDecimal(QStringLiteral("79.49"), QStringLiteral("#,##0.00"))));
    QFile html(base + QStringLiteral(".html"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(html.readAll()).contains(QStringLiteral("<th class=\"t\">Total Grupa B</th>")));
    QFile xml(base + QStringLiteral(".xml"));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(xml.readAll()).contains(QStringLiteral("<cell kind=\"total\" value=\"82.33\">")));

    // a folder that is not there: the writers' error, and no file
    EXPECT_THROW(g.grid.exportXlsx(dir.path() + QStringLiteral("/lipsa/ExportVanzari.xlsx")), ExportError);
    EXPECT_THROW(g.grid.exportText(dir.path() + QStringLiteral("/lipsa/ExportVanzari.txt")), ExportError);
    // The failed exports must not have created the folder on their way either.
    EXPECT_FALSE(QDir(dir.path() + QStringLiteral("/lipsa")).exists());
}

TEST(PivotGrid, PrintsAcrossAndDownPagesWithTheHeadersOnEach)
{
    RowSetSource source;
    source.setRows(gridRows(40, 12));
    PivotGrid grid;
    grid.engine().addField({QStringLiteral("articol"), QStringLiteral("Articol"), {}, PivotArea::Row});
    grid.engine().addField({QStringLiteral("luna"), QStringLiteral("Luna"), {}, PivotArea::Column});
    grid.engine().addField({QStringLiteral("cant"), QStringLiteral("Cant"), {}, PivotArea::Data});
    grid.setSource(&source);
    const QString title = QStringLiteral("Analiza Evolutie Vanzari");
    const PivotSheet sheet = grid.sheet();
    // Pages cut the sheet both ways. A page's columns are numbered as in the sheet, header columns
    // included, while its rows count from the first line below the headers; both last values stand
    // one past the end.
    const std::vector<PivotPage> pages = grid.planPages(QSizeF(500, 400), 96, title);
    std::set<int> across, down;
    int lines = 0, cells = 0;
    for (const PivotPage &p : pages) {
        across.insert(p.firstColumn);
        down.insert(p.firstRow);
        // Pages starting at the first data column form the leftmost strip, so their rows add up to
        // the full height once. The pages starting at row 0 do the same for the width.
        if (p.firstColumn == sheet.headerColumns)
            lines += p.lastRow - p.firstRow;
        if (p.firstRow == 0)
            cells += p.lastColumn - p.firstColumn;
    }
    EXPECT_GT(across.size(), 1u);
    EXPECT_GT(down.size(), 1u);
    EXPECT_EQ(lines, int(sheet.rows.size()) - sheet.headerRows); // every line once
    EXPECT_EQ(cells, int(sheet.rows[0].size()) - sheet.headerColumns); // every column once
    for (const PivotPage &p : pages) {
        // A new device for each page, so texts recorded from an earlier page cannot satisfy the
        // checks of this one.
        TextDevice device;
        QPainter painter(&device);
        grid.paintPage(painter, sheet, p, QRectF(0, 0, 500, 400), 96, title);
        painter.end();
        const QStringList &texts = device.recorder.texts;
        EXPECT_TRUE(texts.contains(title));
        EXPECT_TRUE(texts.contains(QStringLiteral("Articol"))); // the row field over its headers
        int column = p.firstColumn; // the column headers of the page
        // A header spanning several columns has its text only in the first of them. A page that
        // begins inside such a span must repeat that text, so the search goes left until it finds
        // one.
        while (sheet.rows[0][size_t(column)].text.isEmpty())
            --column;
        EXPECT_TRUE(texts.contains(sheet.rows[0][size_t(column)].text)) << p.firstColumn;
        EXPECT_TRUE(texts.contains(sheet.rows[size_t(sheet.headerRows + p.firstRow)][0].text)) << p.firstRow;
    }

    QTemporaryDir dir;
    const QString pdf = dir.path() + QStringLiteral("/pivot.pdf");
    int printed = 0;
    {
        // The inner block ends the writer before the file is read, since the PDF is complete only
        // when it has been closed.
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A6));
        writer.setResolution(96);
        printed = grid.print(&writer, title);
    }
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Latin-1 turns each byte into one character and rejects none, so the binary parts of the file
    // do no harm to the search.
    const QString bytes = QString::fromLatin1(file.readAll());
    EXPECT_GT(printed, 1);
    // Each page object carries "/Type /Page". The node that lists them is "/Type /Pages", and the
    // [^s] keeps it out of the count, which must equal the number print() returned.
    EXPECT_EQ(int(bytes.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]")))), printed);
}
