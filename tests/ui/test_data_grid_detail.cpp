/*
 * Checks how a grid shows rows of linked result sets as blocks under its own rows, over three
 * small sets in memory: contracts, the invoices under them and the payments under those. The
 * set-up helper gives a grid the contracts and two detail levels; each test then opens, sorts,
 * filters, groups, replaces or exports, and compares what the grid reports. Expected links are
 * source row numbers, counted from 0 in the order the builders add them, so adding or moving a
 * sample row changes the expectations of several tests. Expected screens are lists of text lines
 * made from the grid's visible lines. The last two tests build their own rows, for keys of mixed
 * types and for the time linking takes.
 */
#include "ui/data_grid.h"
#include "ui/grid_export.h"

#include "formats/xlsx_reader.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <iostream>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

using db::ColType;
using db::RowSet;
using namespace ui;
using namespace Qt::Literals::StringLiterals;

namespace {

// A small result: its columns by name and type, then its rows value by value.
RowSet table(const std::vector<std::pair<const char *, ColType>> &columns, const std::vector<QVariantList> &rows)
{
    RowSet::Builder b;
    for (const auto &[name, type] : columns)
        b.addColumn(QString::fromUtf8(name), type);
    for (const QVariantList &row : rows) {
        // A value's place in its list is its column number, so each row must list its values in
        // the order of the columns.
        for (int c = 0; c < row.size(); ++c)
            b.set(c, row[c]);
        b.endRow();
    }
    return b.finish();
}

// Contracts of two companies' documents; one contract without a number links nothing.
RowSet contracts()
{
    RowSet::Builder b;
    b.addColumn(QStringLiteral("firma"), ColType::Text);
    b.addColumn(QStringLiteral("nr"), ColType::Int);
    b.addColumn(QStringLiteral("client"), ColType::Text);
    b.addColumn(QStringLiteral("valoare"), ColType::Decimal, 2);
    // Source rows 0 to 3 are the contracts of B, A, C and D; the tests name contracts by these
    // numbers.
    const struct {
        const char *firma;
        int nr; // 0: null
        const char *client, *valoare;
    } rows[] = {{"kuv1", 1, "B", "100.00"}, {"kuv1", 2, "A", "50.00"}, {"kuv1", 3, "C", "10.00"}, {"kuv1", 0, "D", "5.00"}};
    for (const auto &r : rows) {
        b.set(0, QString::fromLatin1(r.firma));
        // An empty QVariant makes the key null. Storing the 0 itself would make it an ordinary
        // value, which can link: a key of 0 does so in the test of key kinds.
        b.set(1, r.nr ? QVariant(r.nr) : QVariant());
        b.set(2, QString::fromLatin1(r.client));
        b.set(3, QString::fromLatin1(r.valoare));
        b.endRow();
    }
    return b.finish();
}

// Invoices under contracts by (firma, nr_contr): two under 1, one under 2, none under 3; one
// without a contract and one of another company with the same number.
RowSet invoices()
{
    RowSet::Builder b;
    b.addColumn(QStringLiteral("firma"), ColType::Text);
    b.addColumn(QStringLiteral("nr_contr"), ColType::Int);
    b.addColumn(QStringLiteral("fact"), ColType::Text);
    b.addColumn(QStringLiteral("suma"), ColType::Decimal, 2);
    // The two invoices of contract 1 are rows 0 and 3, with others between them, so a link that
    // took only adjacent rows would fail. F9 has the number of contract 1 but another firma, so it
    // shows that both keys must match.
    const struct {
        const char *firma;
        int nr;
        const char *fact, *suma;
    } rows[] = {{"kuv1", 1, "F1", "60.50"}, {"kuv1", 2, "F2", "50.00"}, {"kuv1", 0, "FX", "1.00"},
                {"kuv1", 1, "F3", "39.50"}, {"kuv2", 1, "F9", "7.00"}};
    for (const auto &r : rows) {
        b.set(0, QString::fromLatin1(r.firma));
        // FX gets a null number, as the contract of D does; the two must still not link to each
        // other.
        b.set(1, r.nr ? QVariant(r.nr) : QVariant());
        b.set(2, QString::fromLatin1(r.fact));
        b.set(3, QString::fromLatin1(r.suma));
        b.endRow();
    }
    return b.finish();
}

// Payments under invoices by the invoice number.
RowSet payments()
{
    RowSet::Builder b;
    b.addColumn(QStringLiteral("factura"), ColType::Text);
    b.addColumn(QStringLiteral("plata"), ColType::Text);
    b.addColumn(QStringLiteral("incasat"), ColType::Decimal, 2);
    // F1 has one payment and F3 has two, each adding up to the invoice's suma: 20.00 + 19.50 =
    // 39.50. F2 has none, which gives the tests an invoice that cannot open.
    const struct {
        const char *fact, *plata, *incasat;
    } rows[] = {{"F1", "P1", "60.50"}, {"F3", "P2", "20.00"}, {"F3", "P3", "19.50"}};
    for (const auto &r : rows) {
        b.set(0, QString::fromLatin1(r.fact));
        b.set(1, QString::fromLatin1(r.plata));
        b.set(2, QString::fromLatin1(r.incasat));
        b.endRow();
    }
    return b.finish();
}

// A column with two decimals and a sum in its footer. In a detail level that footer gives the
// block its summary line; in the grid itself it gives the total that the text export ends with.
ColumnSpec summed(const char *field, const char *caption)
{
    ColumnSpec c{QString::fromLatin1(field), QString::fromLatin1(caption)};
    c.displayFormat = QStringLiteral("0.00");
    c.footer = SummaryKind::Sum;
    c.footerFormat = QStringLiteral("0.00");
    return c;
}

// The two levels below the grid's own rows, outermost first. The order matters: the master keys of
// the first are fields of the contracts, those of the second are fields of the invoices.
QList<DetailLevel> threeLevels()
{
    DetailLevel inv;
    inv.rows = invoices();
    inv.columns = {ColumnSpec{QStringLiteral("fact"), QStringLiteral("Factura")}, summed("suma", "Suma")};
    // Keys are paired by position, firma with firma and nr with nr_contr. They name fields of the
    // rows, not shown columns: the grid shows only client and valoare, yet links by these.
    inv.masterKeys = QStringList{QStringLiteral("firma"), QStringLiteral("nr")};
    inv.detailKeys = QStringList{QStringLiteral("firma"), QStringLiteral("nr_contr")};
    DetailLevel pay;
    pay.rows = payments();
    pay.columns = {ColumnSpec{QStringLiteral("plata"), QStringLiteral("Plata")}, summed("incasat", "Incasat")};
    // fact is looked up in the invoices, the level above, and matched with factura in the
    // payments.
    pay.masterKeys = QStringList{QStringLiteral("fact")};
    pay.detailKeys = QStringList{QStringLiteral("factura")};
    return {inv, pay};
}

// Not the fixture's SetUp: each test calls this on its own grid. The rows go in before the levels,
// since the levels given here are to link to rows the grid already has.
void setUp(DataGrid &g)
{
    g.setRows(contracts());
    g.setColumns({ColumnSpec{QStringLiteral("client"), QStringLiteral("Client")}, summed("valoare", "Valoare")});
    g.setDetailLevels(threeLevels());
}

// Each line as text: "D" a grid row, "H" a detail header, "R" a detail row, "S" a detail summary,
// "G" a group; detail lines are indented by their level.
QStringList render(const DataGrid &g, bool expandAll = false)
{
    QStringList out;
    for (const GridLine &l : g.lines(expandAll)) {
        QStringList cells;
        const QList<int> order = g.visibleColumnOrder();
        // The loop runs over the grid's visible columns for detail lines too, so a level with more
        // columns than the grid would be cut short here. Grid cells are asked for by column
        // number, detail cells by place from the left.
        for (int p = 0; p < order.size(); ++p)
            cells << (l.kind == GridLine::Data ? g.cellText(l.index, order[p]) : g.detailText(l, p));
        // Level 0 is indented by two spaces and level 1 by four, so an invoice reads "  R
        // F1|60.50" and a payment "    R P2|20.00".
        const QString indent(2 * (g.detailLevelOf(l) + 1), QLatin1Char(' '));
        switch (l.kind) {
        case GridLine::Group: out << QStringLiteral("G ") + g.groupText(l.index); break;
        case GridLine::Data: out << QStringLiteral("D ") + cells.join(QLatin1Char('|')); break;
        case GridLine::DetailHeader: out << indent + QStringLiteral("H ") + cells.join(QLatin1Char('|')); break;
        case GridLine::DetailData: out << indent + QStringLiteral("R ") + cells.join(QLatin1Char('|')); break;
        case GridLine::DetailSummary: out << indent + QStringLiteral("S ") + cells.join(QLatin1Char('|')); break;
        // Lines of other kinds are left out, so the expected lists do not speak of them.
        default: break;
        }
    }
    return out;
}

// Numbers shown with the C locale's separators whatever locale the suite runs under.
class DataGridDetail : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(m_previous); }

private:
    // Takes the default locale when the fixture is constructed, which is before SetUp changes it;
    // TearDown depends on that order to put the old one back.
    QLocale m_previous;
};

} // namespace

TEST_F(DataGridDetail, LinksByKeysWithZeroOneOrManyRowsAndNullKeysLinkingNothing)
{
    DataGrid g;
    setUp(g);
    // parentRow counts in the rows one level up: contracts for level 0, invoices for level 1. {1,
    // 3} therefore asks for the payments of invoice row 3, F3, and expects payment rows 1 and 2.
    const struct {
        int level, parentRow;
        std::vector<int> rows;
    } cases[] = {
        {0, 0, {0, 3}}, // many, in the level's own order
        {0, 1, {1}},    // one
        {0, 2, {}},     // none
        {0, 3, {}},     // a null key links nothing, not the invoice without a contract
        {1, 3, {1, 2}}, // F3's payments
        {1, 1, {}},     // F2 has none
    };
    for (const auto &c : cases)
        EXPECT_EQ(g.detailRowsOf(c.level, c.parentRow), c.rows) << c.level << "/" << c.parentRow;

    // an expander on rows with detail rows only
    QAbstractItemModel *m = g.view()->model();
    for (int pos = 0; pos < 4; ++pos) {
        // The view counts by shown position, the expectation by source row, so the position is
        // translated first; the check would hold in another sort order too.
        const int row = g.engine().rows()[size_t(pos)];
        EXPECT_EQ(m->hasChildren(m->index(pos, 0)), row == 0 || row == 1) << row;
        // a row of a grid with detail levels may open: it never says otherwise to the view
        EXPECT_FALSE(m->index(pos, 0).flags() & Qt::ItemNeverHasChildren) << row;
    }
}

TEST_F(DataGridDetail, LevelsGivenForTheNextRowsLinkToThemInANewGridOrAfterOtherRows)
{
    // A bare {} cannot be an argument of EXPECT_EQ, so the empty list has a name.
    const std::vector<int> none;
    // a grid that never had rows, as a form's first search finds it
    DataGrid fresh;
    // The levels come before the rows here, the reverse of setUp. The links must be there as soon
    // as setRows returns, for both levels.
    fresh.setDetailLevelsForNextRows(threeLevels());
    fresh.setRows(contracts());
    EXPECT_EQ(fresh.detailRowsOf(0, 0), (std::vector<int>{0, 3}));
    EXPECT_EQ(fresh.detailRowsOf(1, 3), (std::vector<int>{1, 2}));
    EXPECT_EQ(fresh.detailRowsOf(0, 3), none);
    // a grid showing other rows: the levels wait for the new ones
    DataGrid g;
    RowSet::Builder other;
    // These rows have neither firma nor nr, so the levels set next have no keys to find in them
    // and must wait for the contracts.
    other.addColumn(QStringLiteral("x"), ColType::Int);
    other.set(0, 1);
    other.endRow();
    g.setRows(other.finish());
    g.setDetailLevelsForNextRows(threeLevels());
    g.setRows(contracts());
    EXPECT_EQ(g.detailRowsOf(0, 1), std::vector<int>{1});
    QAbstractItemModel *m = g.view()->model();
    // positionOf turns a source row into its shown place, the reverse of looking it up in rows().
    // Contract 1 has invoices and can open; contract 3 has none.
    EXPECT_TRUE(m->hasChildren(m->index(g.engine().positionOf(0), 0)));
    EXPECT_FALSE(m->hasChildren(m->index(g.engine().positionOf(2), 0)));
}

TEST_F(DataGridDetail, ExpandedBlocksShowTheirHeaderRowsAndSumsUnderTheirRowThroughSortAndFilter)
{
    // Each case starts from a fresh grid, acts on it and compares all its lines, so no open block
    // carries over to the next.
    const struct {
        const char *name;
        std::function<void(DataGrid &)> act;
        QStringList lines;
    } cases[] = {
        {"collapsed", [](DataGrid &) {}, {"D B|100.00", "D A|50.00", "D C|10.00", "D D|5.00"}},
        {"one block",
         [](DataGrid &g) { g.setDetailsExpanded(0, true); },
         {"D B|100.00", "  H Factura|Suma", "  R F1|60.50", "  R F3|39.50", "  S |100.00", "D A|50.00", "D C|10.00",
          "D D|5.00"}},
        {"three levels",
         [](DataGrid &g) {
             g.setDetailsExpanded(0, true);
             const QModelIndex contract = g.view()->model()->index(0, 0);
             // Children of a contract start with the header, so place 0 is the header, 1 is F1, 2
             // is F3 and 3 is the sum.
             g.view()->expand(g.view()->model()->index(2, 0, contract)); // F3
         },
         {"D B|100.00", "  H Factura|Suma", "  R F1|60.50", "  R F3|39.50", "    H Plata|Incasat", "    R P2|20.00",
          "    R P3|19.50", "    S |39.50", "  S |100.00", "D A|50.00", "D C|10.00", "D D|5.00"}},
        {"sorted and filtered master",
         [](DataGrid &g) {
             g.setDetailsExpanded(0, true);
             g.setSort({SortKey{QStringLiteral("client"), Qt::AscendingOrder}});
             // The filter leaves 100.00 and 50.00, and the sort puts A before B. The block was
             // opened for source row 0 and must move with it to the second place, while its own
             // rows are neither sorted nor filtered.
             g.setFilter({FilterCondition{QStringLiteral("valoare"), FilterOp::Greater, 20}});
         },
         {"D A|50.00", "D B|100.00", "  H Factura|Suma", "  R F1|60.50", "  R F3|39.50", "  S |100.00"}},
        {"collapsed again",
         [](DataGrid &g) {
             g.setDetailsExpanded(1, true);
             g.setDetailsExpanded(1, false);
         },
         {"D B|100.00", "D A|50.00", "D C|10.00", "D D|5.00"}},
    };
    for (const auto &c : cases) {
        DataGrid g;
        setUp(g);
        c.act(g);
        EXPECT_EQ(render(g), c.lines) << c.name;
    }
}

TEST_F(DataGridDetail, GroupedMasterAndEveryBlockExpanded)
{
    DataGrid g;
    setUp(g);
    // Grouping is by firma, a field that is not among the shown columns; the group line names it
    // by its field.
    g.setGroupBy({QStringLiteral("firma")});
    // With everything expanded, rows without detail rows still show no empty block: F2 has no
    // payments, and C and D have no invoices.
    EXPECT_EQ(render(g, true),
              (QStringList{"G firma : kuv1", "D B|100.00", "  H Factura|Suma", "  R F1|60.50", "    H Plata|Incasat",
                           "    R P1|60.50", "    S |60.50", "  R F3|39.50", "    H Plata|Incasat", "    R P2|20.00",
                           "    R P3|19.50", "    S |39.50", "  S |100.00", "D A|50.00", "  H Factura|Suma", "  R F2|50.00",
                           "  S |50.00", "D C|10.00", "D D|5.00"}));
}

TEST_F(DataGridDetail, NewRowsForALevelRelinkAndKeepOpenBlocksOpen)
{
    DataGrid g;
    setUp(g);
    // Source row 1 is the contract of A, with number 2. It is open before the new rows arrive and
    // is not opened again afterwards.
    g.setDetailsExpanded(1, true);
    RowSet::Builder b;
    b.addColumn(QStringLiteral("firma"), ColType::Text);
    b.addColumn(QStringLiteral("nr_contr"), ColType::Int);
    b.addColumn(QStringLiteral("fact"), ColType::Text);
    b.addColumn(QStringLiteral("suma"), ColType::Decimal, 2);
    for (const char *f : {"G1", "G2"}) {
        b.set(0, QStringLiteral("kuv1"));
        // Both new invoices go to contract 2, so the contract of B, which had two, must lose its
        // links.
        b.set(1, 2);
        b.set(2, QString::fromLatin1(f));
        b.set(3, QStringLiteral("0.10"));
        b.endRow();
    }
    // Only the rows of level 0 are replaced; its keys and columns stay as setUp gave them. The sum
    // is taken anew: 0.10 + 0.10 = 0.20 in place of F2's 50.00.
    g.setDetailRows(0, b.finish());
    EXPECT_EQ(g.detailRowsOf(0, 0), std::vector<int>{});
    EXPECT_EQ(render(g), (QStringList{"D B|100.00", "D A|50.00", "  H Factura|Suma", "  R G1|0.10", "  R G2|0.10",
                                      "  S |0.20", "D C|10.00", "D D|5.00"}));
}

TEST_F(DataGridDetail, ExportCarriesOpenBlocks)
{
    DataGrid g;
    setUp(g);
    g.setDetailsExpanded(0, true);
    // The directory is removed with everything exported into it when the test ends.
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("g.txt"));
    exportText(g, text, false);
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString all = QString::fromUtf8(f.readAll());
    // A byte order mark would otherwise stick to the first caption and make the first line differ.
    all.remove(QChar(0xFEFF));
    // Detail lines stand between the grid's lines without indentation, starting in the first
    // column. The last line sums the contracts alone, 100 + 50 + 10 + 5 = 165.00, with no detail
    // amounts added.
    EXPECT_EQ(all.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
              (QStringList{"Client\tValoare", "B\t100.00", "Factura\tSuma", "F1\t60.50", "F3\t39.50", "\t100.00", "A\t50.00",
                           "C\t10.00", "D\t5.00", "\t165.00"}));

    const QString xlsx = dir.filePath(QStringLiteral("g.xlsx"));
    exportXlsx(g, xlsx, false);
    const formats::XlsxSheet sheet = formats::readXlsxFirstSheet(xlsx);
    // Sheet rows count from 0: captions, B, then the block's header in row 2, F1 and F3 in rows 3
    // and 4, its sum in row 5 and A in row 6.
    EXPECT_EQ(sheet.value(2, 0).toString(), QStringLiteral("Factura"));
    EXPECT_EQ(sheet.value(3, 0).toString(), QStringLiteral("F1"));
    EXPECT_DOUBLE_EQ(sheet.value(3, 1).toDouble(), 60.50); // a number, not its text
    EXPECT_EQ(sheet.cell(3, 1)->type, formats::XlsxCell::Type::Number);
    EXPECT_DOUBLE_EQ(sheet.value(5, 1).toDouble(), 100.00);
    EXPECT_EQ(sheet.outlineLevel(3), 1);
    EXPECT_EQ(sheet.value(6, 0).toString(), QStringLiteral("A"));

    const QString html = dir.filePath(QStringLiteral("g.html")), xml = dir.filePath(QStringLiteral("g.xml"));
    exportHtml(g, html, false);
    exportXml(g, xml, false);
    for (const QString &path : {html, xml}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString content = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(content.contains(QStringLiteral("F3")) && content.contains(QStringLiteral("39.50"))) << path.toStdString();
        EXPECT_FALSE(content.contains(QStringLiteral("F2"))) << path.toStdString(); // a closed block stays out
    }
}

// Keys of every kind link by equal values: dates by their day, texts byte for byte (case and
// diacritics count), a number against a text by its text.
TEST_F(DataGridDetail, KeysOfEveryKindLinkByEqualValues)
{
    const QDate d10(2024, 5, 10), d11(2024, 5, 11), d12(2024, 5, 12);
    const RowSet master = table({{"data", ColType::Date}, {"nume", ColType::Text}, {"nr", ColType::Int}},
                                {{d10, u"Ștefan"_s, 7}, {d10, u"stefan"_s, 8}, {d11, u"Ștefan"_s, 70}, {d12, u""_s, 0}});
    const RowSet detail = table({{"data", ColType::Date}, {"nume", ColType::Text}, {"nr_text", ColType::Text}},
                                {{d10, u"Ștefan"_s, u"7"_s}, {d11, u"Ștefan"_s, u"07"_s}, {d10, u"Stefan"_s, u"8"_s},
                                 {d10, u"Ștefan"_s, u"70"_s}, {d12, u""_s, u"0"_s}});
    // In the first case master row 1, "stefan", gets nothing, as "Stefan" differs in case. In the
    // second, 7 links "7" but not "07", and 0 is a value that links "0". In the third, master row
    // 2 gets nothing: its 70 matches a text, but on another day.
    const struct {
        QStringList master, keys;
        std::vector<std::vector<int>> rows; // by master row
    } cases[] = {
        {{"data", "nume"}, {"data", "nume"}, {{0, 3}, {}, {1}, {4}}},
        {{"nr"}, {"nr_text"}, {{0}, {2}, {3}, {4}}},
        {{"data", "nr"}, {"data", "nr_text"}, {{0}, {2}, {}, {4}}},
    };
    for (const auto &c : cases) {
        DataGrid g;
        DetailLevel level;
        level.rows = detail;
        level.masterKeys = c.master;
        level.detailKeys = c.keys;
        // No columns are set on the grid or the level, so the links rest on the fields of the rows
        // alone.
        g.setDetailLevelsForNextRows({level});
        g.setRows(master);
        for (int r = 0; r < int(c.rows.size()); ++r)
            EXPECT_EQ(g.detailRowsOf(0, r), c.rows[size_t(r)]) << c.master.join(QLatin1Char(',')).toStdString() << " row " << r;
    }
}

// Linking hashes each level once: 100,000 rows with 300,000 detail rows link in about the time
// the grid takes to sort its own rows, where matching row by row would take hours.
TEST_F(DataGridDetail, LinkingALargeLevelCostsAboutOneRebuild)
{
    const int masters = 100000;
    RowSet::Builder mb;
    mb.addColumn(QStringLiteral("nr"), ColType::Int);
    mb.addColumn(QStringLiteral("client"), ColType::Text);
    for (int i = 0; i < masters; ++i) {
        // 7919 shares no factor with 100,000, so every number from 0 to 99,999 comes up exactly
        // once, in mixed order. The product fits an int here, but would overflow with more than
        // about 271,000 masters.
        mb.set(0, (i * 7919) % masters);
        mb.set(1, QStringLiteral("c%1").arg((i * 31) % 1000));
        mb.endRow();
    }
    RowSet::Builder db;
    db.addColumn(QStringLiteral("nr_contr"), ColType::Int);
    db.addColumn(QStringLiteral("suma"), ColType::Decimal, 2);
    for (int i = 0; i < 3 * masters; ++i) {
        // Contract k gets the detail rows k, k + 100,000 and k + 200,000, far apart in the level.
        db.set(0, i % masters);
        db.set(1, QStringLiteral("1.%1").arg(i % 100, 2, 10, QLatin1Char('0')));
        db.endRow();
    }
    DataGrid g;
    g.setRows(mb.finish());
    QElapsedTimer t;
    t.start();
    g.setSort({SortKey{QStringLiteral("client"), Qt::DescendingOrder}});
    // The second sort also leaves the grid ordered by nr, which the lookup by place at the end of
    // the test needs.
    g.setSort({SortKey{QStringLiteral("nr"), Qt::AscendingOrder}});
    // The mean of the two sorts, at least 1 ms so that a very fast run does not give 0.
    const qint64 rebuild = std::max<qint64>(t.elapsed() / 2, 1);

    DetailLevel level;
    level.rows = db.finish();
    level.masterKeys = QStringList{QStringLiteral("nr")};
    level.detailKeys = QStringList{QStringLiteral("nr_contr")};
    // Restarted after the level's rows are built, so that only the linking is timed.
    t.restart();
    g.setDetailLevels({level});
    const qint64 link = t.elapsed();
    // a link that compared every master with every detail row would take minutes here; the bound
    // leaves room for a machine busy with other work
    EXPECT_LT(link, 50 * rebuild + 3000) << "link " << link << " ms, rebuild " << rebuild << " ms";
    const int nr = (5 * 7919) % masters; // source row 5's key; the grid shows it at that place, sorted by it
    // For source row 5 the key is 39,595, so the linked rows are 39,595, 139,595 and 239,595, in
    // the level's own order.
    EXPECT_EQ(g.detailRowsOf(0, 5), (std::vector<int>{nr, nr + masters, nr + 2 * masters}));
    g.setDetailsExpanded(5, true);
    EXPECT_EQ(g.view()->model()->rowCount(g.view()->model()->index(nr, 0)), 4); // header and 3 rows; nothing sums
    std::cout << "link " << link << " ms, rebuild " << rebuild << " ms\n";
}
