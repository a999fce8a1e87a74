#include "test_support.h"
#include "ui/grid_format.h"
#include "ui/pivot_engine.h"

#include <QLocale>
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

struct Sales {
    RowSetSource source;
    PivotEngine engine;
    int grupa, articol, an, suma;

    explicit Sales(TotalsPlacement totals = TotalsPlacement::Far)
    {
        // the server's rows as the company connection reads them: amounts as decimals of scale 2
        const db::RowSet server = sql(QStringLiteral("postgres"), QString::fromUtf8(salesSql));
        db::RowSet::Builder b;
        b.addColumn(QStringLiteral("grupa"), db::ColType::Text);
        b.addColumn(QStringLiteral("articol"), db::ColType::Text);
        b.addColumn(QStringLiteral("an"), db::ColType::Int);
        b.addColumn(QStringLiteral("suma"), db::ColType::Decimal, 2);
        for (int r = 0; r < server.rowCount(); ++r) {
            for (int c = 0; c < 4; ++c)
                b.set(c, server.isNull(r, c) ? QVariant() : server.value(r, c));
            b.endRow();
        }
        source.setRows(b.finish());
        engine.setSource(&source);
        grupa = engine.addField({QStringLiteral("grupa"), QStringLiteral("Grupa"), {}, PivotArea::Row});
        articol = engine.addField({QStringLiteral("articol"), QStringLiteral("Articol"), {}, PivotArea::Row});
        an = engine.addField({QStringLiteral("an"), QStringLiteral("An"), {}, PivotArea::Column});
        suma = engine.addField({QStringLiteral("suma"), QStringLiteral("Suma"), QStringLiteral("#,##0.00"), PivotArea::Data});
        engine.setTotals(PivotEngine::Rows, totals);
        engine.setTotals(PivotEngine::Columns, totals);
        engine.rebuild();
    }

    // The group reached from the root through the values (a null QVariant: the rows without one).
    int node(PivotEngine::Axis axis, const QVariantList &path) const
    {
        int n = 0;
        for (const QVariant &v : path) {
            int found = -1;
            for (int c : engine.nodes(axis)[size_t(n)].children) {
                const QVariant &cv = engine.nodes(axis)[size_t(c)].value;
                if (v.isNull() ? cv.isNull() : (!cv.isNull() && cv.toString() == v.toString()))
                    found = c;
            }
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
    const db::RowSet server = sql(QStringLiteral("postgres"),
                                  QStringLiteral("select grupa, articol, an, sum(suma)::text as suma, grouping(grupa) as g1, "
                                                 "grouping(articol) as g2, grouping(an) as g3 from (%1) s %2 "
                                                 "group by grouping sets ((grupa, articol, an), (grupa, articol), (grupa, an), "
                                                 "(grupa), (an), ())")
                                      .arg(QString::fromUtf8(salesSql), where));
    int valued = 0;
    for (int r = 0; r < server.rowCount(); ++r) {
        QVariantList rowPath, columnPath;
        if (server.toInt(r, QStringLiteral("g1")) == 0)
            rowPath << nullable(server, r, 0);
        if (server.toInt(r, QStringLiteral("g2")) == 0)
            rowPath << nullable(server, r, 1);
        if (server.toInt(r, QStringLiteral("g3")) == 0)
            columnPath << nullable(server, r, 2);
        const int rowNode = s.node(PivotEngine::Rows, rowPath), columnNode = s.node(PivotEngine::Columns, columnPath);
        ASSERT_GE(rowNode, 0) << r;
        ASSERT_GE(columnNode, 0) << r;
        const QVariant mine = s.engine.cell(rowNode, columnNode, 0);
        if (server.isNull(r, QStringLiteral("suma"))) {
            EXPECT_FALSE(mine.isValid()) << "row " << r << ": " << mine.toString().toStdString();
        } else {
            ++valued;
            EXPECT_EQ(mine.toString(), server.text(r, QStringLiteral("suma"))) << "row " << r;
        }
    }
    int mine = 0;
    for (size_t rn = 0; rn < s.engine.nodes(PivotEngine::Rows).size(); ++rn)
        for (size_t cn = 0; cn < s.engine.nodes(PivotEngine::Columns).size(); ++cn)
            mine += s.engine.cell(int(rn), int(cn), 0).isValid();
    EXPECT_EQ(mine, valued);
}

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
    ASSERT_EQ(root.children.size(), 4u);
    EXPECT_TRUE(s.engine.nodes(PivotEngine::Rows)[size_t(root.children[0])].value.isNull());
    EXPECT_EQ(s.engine.cellText(0, 0, 0), formatDecimal(QStringLiteral("82.33"), QStringLiteral("#,##0.00")));
}

TEST(PivotEngine, GroupsFollowTheTextOrderOfTheLocaleEitherWay)
{
    Sales s;
    QStringList shown;
    for (int c : s.engine.nodes(PivotEngine::Rows)[0].children)
        shown << s.engine.groupText(PivotEngine::Rows, c);
    const bool romanian = QLocale().language() == QLocale::Romanian;
    const QStringList ascending = romanian ? QStringList{QString(), QStringLiteral("Ana"), QStringLiteral("Ăla"), QStringLiteral("Grupa B")}
                                           : QStringList{QString(), QStringLiteral("Ana"), QStringLiteral("Grupa B"), QStringLiteral("Ăla")};
    EXPECT_EQ(shown, ascending);

    s.engine.setSortOrder(s.grupa, Qt::DescendingOrder);
    s.engine.setSortOrder(s.an, Qt::DescendingOrder);
    s.engine.rebuild();
    shown.clear();
    for (int c : s.engine.nodes(PivotEngine::Rows)[0].children)
        shown << s.engine.groupText(PivotEngine::Rows, c);
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(shown, descending);
    const PivotNode &years = s.engine.nodes(PivotEngine::Columns)[0];
    EXPECT_EQ(s.engine.nodes(PivotEngine::Columns)[size_t(years.children[0])].value.toInt(), 2024); // numbers as numbers
    expectSameAsGroupingSets(s, {});
}

TEST(PivotEngine, NearFarAndOffMoveTotalsOnly)
{
    Sales far(TotalsPlacement::Far), near(TotalsPlacement::Near), off(TotalsPlacement::Off);
    for (auto axis : {PivotEngine::Rows, PivotEngine::Columns}) {
        const auto f = far.engine.lines(axis), n = near.engine.lines(axis), o = off.engine.lines(axis);
        auto groupsOf = [](const std::vector<PivotLine> &lines) {
            std::vector<int> g;
            for (const PivotLine &l : lines)
                if (l.kind == PivotLine::Group)
                    g.push_back(l.node);
            return g;
        };
        EXPECT_EQ(groupsOf(f), groupsOf(n));
        EXPECT_EQ(groupsOf(f), groupsOf(o));
        EXPECT_EQ(groupsOf(o).size(), o.size()); // off: no total line at all
        EXPECT_EQ(f.size(), n.size());
        // a total stands after its groups' lines (far) or before them (near)
        const auto &nodes = far.engine.nodes(axis);
        for (size_t i = 0; i < f.size(); ++i) {
            if (f[i].kind == PivotLine::Group)
                continue;
            ASSERT_GT(i, 0u);
            const int before = f[i - 1].node;
            EXPECT_TRUE(nodes[size_t(before)].pre > nodes[size_t(f[i].node)].pre) << i;
        }
        for (size_t i = 0; i < n.size(); ++i)
            if (n[i].kind != PivotLine::Group) {
                ASSERT_LT(i + 1, n.size());
                EXPECT_TRUE(nodes[size_t(n[i + 1].node)].pre > nodes[size_t(n[i].node)].pre) << i;
            }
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
    s.engine.setHiddenValues(s.grupa, {QStringLiteral("Grupa B"), QVariant()});
    s.engine.rebuild();
    EXPECT_EQ(s.node(PivotEngine::Rows, {QStringLiteral("Grupa B")}), -1);
    EXPECT_EQ(s.node(PivotEngine::Rows, {QVariant()}), -1);
    EXPECT_EQ(s.engine.cell(0, 0, 0).toString(), QStringLiteral("65.98"));
    expectSameAsGroupingSets(s, QStringLiteral("where grupa is not null and grupa <> 'Grupa B'"));

    // a filter on a field in no area still filters; the list of values offers every value
    s.engine.setHiddenValues(s.grupa, {});
    const int filter = s.engine.addField({QStringLiteral("articol"), QStringLiteral("Articol"), {}, PivotArea::Filter});
    s.engine.setHiddenValues(filter, {QStringLiteral("Ax")});
    s.engine.rebuild();
    expectSameAsGroupingSets(s, QStringLiteral("where articol <> 'Ax'"));
    EXPECT_EQ(s.engine.values(s.grupa).size(), 4);
    EXPECT_TRUE(s.engine.values(s.grupa).front().isNull());
}

TEST(PivotEngine, ASubtotalDrillsDownToExactlyItsRows)
{
    Sales s;
    const db::RowSet &rows = s.source.rows();
    auto expected = [&](const std::function<bool(int)> &keep) {
        std::vector<int> out;
        for (int r = 0; r < rows.rowCount(); ++r)
            if (keep(r))
                out.push_back(r);
        return out;
    };
    const int groupB = s.node(PivotEngine::Rows, {QStringLiteral("Grupa B")});
    const int y2024 = s.node(PivotEngine::Columns, {2024});
    EXPECT_EQ(s.engine.drillDown(groupB, y2024), expected([&](int r) {
        return rows.text(r, 0) == QLatin1String("Grupa B") && rows.toInt(r, 2) == 2024;
    }));
    EXPECT_EQ(s.engine.drillDown(s.node(PivotEngine::Rows, {QVariant()}), 0),
              expected([&](int r) { return rows.isNull(r, 0); }));
    EXPECT_EQ(s.engine.drillDown(0, 0).size(), size_t(rows.rowCount()));
    s.engine.setHiddenValues(s.an, {2023});
    s.engine.rebuild();
    EXPECT_EQ(s.engine.drillDown(0, 0), expected([&](int r) { return rows.toInt(r, 2) == 2024; }));
}

TEST(PivotEngine, ExpandAndCollapseWithoutNewSums)
{
    Sales s;
    const int groupB = s.node(PivotEngine::Rows, {QStringLiteral("Grupa B")});
    const QVariant total = s.engine.cell(groupB, 0, 0);
    const size_t all = s.engine.lines(PivotEngine::Rows).size();
    s.engine.setExpanded(PivotEngine::Rows, groupB, false);
    auto lines = s.engine.lines(PivotEngine::Rows);
    EXPECT_EQ(lines.size(), all - 2); // its two articles and its total become its one line
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const PivotLine &l) {
        return l.kind == PivotLine::Group && l.node == groupB;
    }));
    EXPECT_EQ(s.engine.cell(groupB, 0, 0), total);
    EXPECT_EQ(s.engine.lines(PivotEngine::Rows, true).size(), all); // expanded as exported

    // a single group stays collapsed through a new grouping of the same rows
    s.engine.rebuild();
    EXPECT_FALSE(s.engine.isExpanded(PivotEngine::Rows, s.node(PivotEngine::Rows, {QStringLiteral("Grupa B")})));

    s.engine.setFieldExpanded(s.grupa, false);
    EXPECT_EQ(s.engine.lines(PivotEngine::Rows).size(), 5u); // four groups and the grand total
    s.engine.setAllExpanded(true);
    EXPECT_EQ(s.engine.lines(PivotEngine::Rows).size(), all);
    s.engine.setAllExpanded(false);
    EXPECT_EQ(s.engine.lines(PivotEngine::Columns).size(), 3u);
}

TEST(PivotEngine, MovedFieldsRegroupTheSameTotals)
{
    Sales s;
    s.engine.moveField(s.an, PivotArea::Row, 0);
    s.engine.moveField(s.grupa, PivotArea::Column);
    s.engine.rebuild();
    EXPECT_EQ(s.engine.fieldsIn(PivotArea::Row), (QList<int>{s.an, s.articol}));
    EXPECT_EQ(s.engine.fieldsIn(PivotArea::Column), QList<int>{s.grupa});
    EXPECT_EQ(s.engine.cell(0, 0, 0).toString(), QStringLiteral("82.33"));
    EXPECT_EQ(s.engine.cell(s.node(PivotEngine::Rows, {2023}), s.node(PivotEngine::Columns, {QStringLiteral("Ăla")}), 0)
                  .toString(),
              QStringLiteral("59.99"));
    // a field moved within its own area goes where it is dropped
    s.engine.moveField(s.an, PivotArea::Row, 2);
    EXPECT_EQ(s.engine.fieldsIn(PivotArea::Row), (QList<int>{s.articol, s.an}));
}

TEST(PivotEngine, SummaryHasOneRowPerCellShown)
{
    Sales s;
    s.engine.setFieldExpanded(s.grupa, false);
    const db::RowSet sum = s.engine.summary();
    ASSERT_EQ(sum.columnNames(), (QStringList{QStringLiteral("grupa"), QStringLiteral("articol"), QStringLiteral("an"),
                                              QStringLiteral("suma")}));
    EXPECT_EQ(sum.rowCount(), 4 * 2);
    for (int r = 0; r < sum.rowCount(); ++r) {
        EXPECT_TRUE(sum.isNull(r, 1)); // below a collapsed group
        const int rowNode = s.node(PivotEngine::Rows, {nullable(sum, r, 0)});
        const int columnNode = s.node(PivotEngine::Columns, {sum.value(r, 2)});
        EXPECT_EQ(nullable(sum, r, 3).toString(), s.engine.cell(rowNode, columnNode, 0).toString());
    }
}

TEST(PivotEngine, AMillionCentsSumToExactlyTenThousand)
{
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
    e.rebuild();
    EXPECT_EQ(e.cell(0, 0, 0).toString(), QStringLiteral("10000.00"));
    EXPECT_EQ(e.cell(0, 0, 1).toString(), QStringLiteral("10000.00"));
    EXPECT_NE(e.cell(0, 0, 2).toDouble(), 10000.0); // what a sum of doubles would have given
    EXPECT_EQ(e.cellText(0, 0, 0), formatDecimal(QStringLiteral("10000.00"), QStringLiteral("#,##0.00")));
    EXPECT_EQ(e.cell(e.nodes(PivotEngine::Rows)[0].children[0], 0, 0).toString(), QStringLiteral("3333.34"));
}
