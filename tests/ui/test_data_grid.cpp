/*
 * Tests the data grid from its text formats up to its printed pages. Small row sets built in
 * memory go either straight into a GridEngine, which filters, sorts, groups and sums them, or into
 * a DataGrid, whose cells, footers, menus, layout and drawing are then read back. An engine is
 * read after rebuild(), while a DataGrid shows a new setting without such a call. Many expected
 * texts depend on the default locale, which RomanianLocale sets for one test and puts back.
 * Several tests show real widgets and send them keys and mouse events, so they need a working Qt
 * platform and pending events processed before looking.
 */
#include "platform/errors.h"
#include "ui/data_grid.h"
#include "test_support.h"
#include "ui/grid_format.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

#include <climits>

using db::ColType;
using db::RowSet;
using namespace ui;

namespace {

// Sales lines: article, group, date, quantity (int), value (numeric(18,2)), price (double).
RowSet sales()
{
    // Source rows are numbered in the order of the table below, from Ţuică as 0 to Ardei as 5, and
    // later tests name rows by these numbers. The quantities add up to 22 and the values to
    // 1234568.99, so a changed row changes the expected footers of several tests.
    RowSet::Builder b;
    b.addColumn(QStringLiteral("articol"), ColType::Text);
    b.addColumn(QStringLiteral("grupa"), ColType::Text);
    b.addColumn(QStringLiteral("data"), ColType::Date);
    b.addColumn(QStringLiteral("cant"), ColType::Int);
    b.addColumn(QStringLiteral("valoare"), ColType::Decimal, 2);
    b.addColumn(QStringLiteral("pret"), ColType::Double);
    const struct {
        const char *art, *grp;
        QDate d;
        int q;
        const char *v;
        double p;
    } rows[] = {
        {"Ţuică", "Băuturi", {2024, 1, 5}, 2, "0.10", 1.5},   {"apă", "Băuturi", {2024, 1, 3}, 5, "0.20", 2.25},
        {"Brânză", "Lactate", {2024, 2, 1}, 1, "1234567.89", 10}, {"Lapte", "Lactate", {2024, 1, 9}, 3, "-5.00", 4},
        {"Zahăr", nullptr, {2024, 3, 1}, 7, "2.50", 3},        {"Ardei", "Legume", {2024, 1, 2}, 4, "3.30", 0.5},
    };
    for (const auto &r : rows) {
        b.set(0, QString::fromUtf8(r.art));
        // An invalid QVariant stores a null; Zahăr is the one row without a group, on which the
        // tests of the null group, its empty caption and the count of 5 rest.
        b.set(1, r.grp ? QVariant(QString::fromUtf8(r.grp)) : QVariant());
        b.set(2, r.d);
        b.set(3, r.q);
        // Decimals go in as text, so that 1234567.89 is kept to its last digit and does not pass
        // through a double.
        b.set(4, QString::fromLatin1(r.v));
        b.set(5, r.p);
        b.endRow();
    }
    return b.finish();
}

QList<ColumnSpec> salesColumns()
{
    // The columns stand in the same order as in sales(), so one number, such as 4 for valoare,
    // means the same column in the grid, its header, its footers and the row set.
    QList<ColumnSpec> c;
    c << ColumnSpec{QStringLiteral("articol"), QStringLiteral("Articol")};
    c << ColumnSpec{QStringLiteral("grupa"), QStringLiteral("Grupa")};
    c << ColumnSpec{QStringLiteral("data"), QStringLiteral("Data")};
    ColumnSpec q{QStringLiteral("cant"), QStringLiteral("Cantitate")};
    // The grand footer and the group footer are chosen separately, and a column with neither, such
    // as pret, shows blank footers.
    q.footer = SummaryKind::Sum;
    q.groupFooter = SummaryKind::Sum;
    c << q;
    ColumnSpec v{QStringLiteral("valoare"), QStringLiteral("Valoare")};
    v.displayFormat = QStringLiteral("#,##0.00");
    v.footer = SummaryKind::Sum;
    v.footerFormat = QStringLiteral("#,##0.00");
    v.groupFooter = SummaryKind::Sum;
    c << v;
    c << ColumnSpec{QStringLiteral("pret"), QStringLiteral("Pret")};
    return c;
}

QStringList column(const DataGrid &g, int col)
{
    // The line's own index is what cellText() takes, so the texts come out in the order of the
    // lines after sorting and filtering, and rows filtered out are missing. The tests call it on
    // grids without groups.
    QStringList out;
    for (const GridLine &l : g.lines(true))
        if (l.kind == GridLine::Data)
            out << g.cellText(l.index, col);
    return out;
}

// Each line as text: "G <group text>", "D <cells>", "F <group footer cells>".
QStringList render(const DataGrid &g, bool expandAll)
{
    QStringList out;
    for (const GridLine &l : g.lines(expandAll)) {
        QStringList cells;
        // What a line's index means depends on its kind: a row for a data line, a group number for
        // a group line or a group footer. The cells follow the visible column order, so a hidden
        // column drops out and a moved one moves in the expected texts too.
        for (int c : g.visibleColumnOrder())
            cells << (l.kind == GridLine::Data ? g.cellText(l.index, c) : l.kind == GridLine::GroupFooter ? g.groupFooterText(l.index, c) : QString());
        switch (l.kind) {
        case GridLine::Group: out << QStringLiteral("G ") + g.groupText(l.index); break;
        case GridLine::Data: out << QStringLiteral("D ") + cells.join(QLatin1Char('|')); break;
        case GridLine::GroupFooter: out << QStringLiteral("F ") + cells.join(QLatin1Char('|')); break;
        case GridLine::DetailHeader:
        case GridLine::DetailData:
        case GridLine::DetailSummary: break; // these grids have no detail levels
        }
    }
    return out;
}

// The member is initialised before the constructor's body runs, so it catches the default locale
// from before the change, and the destructor puts that one back even when an assertion leaves the
// test early. It has to be a named local: a temporary would restore the locale at once.
struct RomanianLocale {
    QLocale previous;
    RomanianLocale() { QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania)); }
    ~RomanianLocale() { QLocale::setDefault(previous); }
};

} // namespace

TEST(GridFormat, NumbersDecimalsAndDates)
{
    // The table covers rounding half away from zero (2.5 as 3), a negative that rounds to zero and
    // loses its sign (-0.004 as 0,00), sections for negatives and zero, literal text around the
    // number, and optional digits, where 0.5 under "#.##" has no leading zero.
    RomanianLocale ro;
    const struct {
        double v;
        const char *fmt, *out;
    } numbers[] = {
        {1234567.891, "#,##0.00", "1.234.567,89"}, {-1234.5, "#,##0.00", "-1.234,50"}, {0.005, "0.00", "0,01"},
        {2.5, "0", "3"},   {-0.004, "#,##0.00", "0,00"},   {12.3, "0.###", "12,3"}, {0, "#,##0.00;-#,##0.00;' '", " "},
        {-5, "0;(0)", "(5)"}, {1234, "Total: #,##0 lei", "Total: 1.234 lei"}, {0.5, "#.##", ",5"},
    };
    for (const auto &c : numbers)
        EXPECT_EQ(formatNumber(c.v, QString::fromLatin1(c.fmt)), QString::fromUtf8(c.out)) << c.v << " " << c.fmt;
    // exact decimals round on their own digits
    EXPECT_EQ(formatDecimal(QStringLiteral("0.125"), QStringLiteral("0.00")), QStringLiteral("0,13"));
    // The carry runs through fourteen nines and makes the number one digit longer. Near this size
    // doubles lie 0.015625 apart, so the digits .995 survive only because the decimal is worked on
    // as text.
    EXPECT_EQ(formatDecimal(QStringLiteral("99999999999999.995"), QStringLiteral("#,##0.00")), QStringLiteral("100.000.000.000.000,00"));
    // a format's third section is for zero: a value is zero as rounded to thirty places
    const QString zeroSection = QStringLiteral("0.00;-0.00;'zero'");
    // The section is picked from the value rounded to thirty places, not from the digits shown. So
    // 0.004 prints as 0,00 without being zero, a 4 in the thirty-first place rounds away to zero,
    // and a 5 there rounds up to one in the thirtieth and takes the first section. The value
    // ending in 9 is negative and not zero, so the second section gives it its minus.
    const struct {
        const char *value, *out;
    } zeros[] = {{"0", "zero"}, {"-0.000", "zero"}, {".0", "zero"}, {"0.004", "0,00"}, {"100", "100,00"},
                 {"0.0000000000000000000000000000004", "zero"}, {"0.0000000000000000000000000000005", "0,00"},
                 {"-0.0000000000000000000000000000009", "-0,00"}, {"0.000000000000000000000000000001", "0,00"}};
    for (const auto &z : zeros)
        EXPECT_EQ(formatDecimal(QString::fromLatin1(z.value), zeroSection), QString::fromLatin1(z.out)) << z.value;
    EXPECT_EQ(formatDateTime(QDateTime(QDate(2024, 2, 9), QTime(7, 5, 3)), QStringLiteral("dd.mm.yyyy hh:nn:ss")),
              QStringLiteral("09.02.2024 07:05:03"));
    // The same letters mean two things here: m after the day is the month, while mm after hh is
    // the minutes, so 07:05 must not come out as 07:02.
    EXPECT_EQ(formatDateTime(QDateTime(QDate(2024, 2, 9), QTime(7, 5)), QStringLiteral("d.m.yy hh:mm")), QStringLiteral("9.2.24 07:05"));
}

// A decimal kept as a scaled integer is shown exactly as its text would be: every kind of format
// (sections for negatives and zero, grouping, optional and fixed places, literals, more places than
// the value has or fewer, rounding half away from zero, a value that rounds to zero) at every scale,
// under the Romanian separators and the C locale's; and so are a grid's integer and decimal cells.
TEST(GridFormat, ScaledDecimalsShowAsTheirText)
{
    const char *formats[] = {"#,##0.00", "0.000", "#,##0", "0;(0)", "0.00;-0.00;'zero'", "#.##", "Total: #,##0 lei",
                             "0.###", "#,##0.00 'lei'", "###", "0.0000000", "000000", "#,##0.0;(#,##0.0);-", "'x'",
                             "#,##0.00;;'nimic'", "0.00000000000000000000"};
    // The fixed values sit at rounding edges (49, 50, 995) and at the ends of the type. INT64_MIN
    // has no positive counterpart in 64 bits, so code that simply negates a negative value fails
    // on it, while INT64_MIN + 1 can still be negated.
    std::vector<int64_t> values = {0, 1, -1, 5, -5, 49, 50, -50, 99, 999, 1000, 123456789, -123456789, 995, -995,
                                   999999999999999999, INT64_MAX, INT64_MIN, INT64_MIN + 1};
    // A fixed seed gives the same numbers on each run, so a failure can be repeated.
    uint64_t seed = 7;
    for (int i = 0; i < 400; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        // The shift is between 1 and 60, so the results have from 4 to 63 bits and small and large
        // magnitudes both turn up. At least one bit is shifted out, so the value is not negative
        // and the negation on the next line cannot overflow.
        const int64_t v = int64_t(seed >> (1 + (seed & 63) % 60));
        values.push_back(i % 2 ? -v : v);
    }
    for (const bool romanian : {true, false}) {
        QLocale previous;
        QLocale::setDefault(romanian ? QLocale(QLocale::Romanian, QLocale::Romania) : QLocale::c());
        // Each value is read at nineteen scales: 995 is 995 at scale 0, 9.95 at scale 2 and 0.995
        // at scale 3. The expected text comes from formatDecimal() on the decimal written out, so
        // the two ways of formatting are checked against each other and not against a table.
        for (const char *format : formats)
            for (int scale = 0; scale <= 18; ++scale)
                for (const int64_t v : values)
                    ASSERT_EQ(formatScaled(v, scale, QString::fromLatin1(format)),
                              formatDecimal(RowSet::decimalText(v, scale), QString::fromLatin1(format)))
                        << v << " scale " << scale << " " << format << (romanian ? " ro" : " C");
        QLocale::setDefault(previous);
    }

    {
        // the same format at once under another locale takes that locale's separators
        QLocale previous;
        // The format text is the same in both calls and the locale alone changes between them, so
        // anything remembered for a format must not hold on to the old separators.
        QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania));
        EXPECT_EQ(formatScaled(123456789, 2, QStringLiteral("#,##0.00")), QStringLiteral("1.234.567,89"));
        QLocale::setDefault(QLocale::c());
        EXPECT_EQ(formatScaled(123456789, 2, QStringLiteral("#,##0.00")), QStringLiteral("1,234,567.89"));
        QLocale::setDefault(previous);
    }

    RomanianLocale ro;
    RowSet::Builder b;
    b.addColumn(QStringLiteral("cant"), ColType::Int);
    b.addColumn(QStringLiteral("valoare"), ColType::Decimal, 2);
    // Without a given scale the column keeps text, so the grid is tested on both ways of holding a
    // decimal, next to a plain integer column.
    b.addColumn(QStringLiteral("text"), ColType::Decimal); // kept as the server's text
    for (const int64_t v : values) {
        b.setInt(0, v);
        // setInt() on a decimal column takes the scaled integer: with scale 2, 123456789 stands
        // for 1234567.89.
        b.setInt(1, v);
        b.setBuffer(2, RowSet::decimalText(v, 3).toStdString());
        b.endRow();
    }
    for (int c = 0; c < 3; ++c)
        b.setNull(c);
    // A last row of nulls, so that the way an empty cell is shown is compared too.
    b.endRow();
    const RowSet rows = b.finish();
    DataGrid g;
    g.setRows(rows);
    for (const char *format : {"", "#,##0.00", "0.0;(0.0);'-'"})
        for (int c = 0; c < 3; ++c) {
            // No setColumns() was called, so the columns come from the row set and are found by
            // its names. column() gives a reference, and the new format is used by the next
            // cellText().
            g.column(rows.columnName(c)).displayFormat = QString::fromLatin1(format);
            for (int r = 0; r < rows.rowCount(); ++r)
                ASSERT_EQ(g.cellText(r, c), displayText(rows.value(r, c), rows.columnType(c), QString::fromLatin1(format)))
                    << r << " " << c << " " << format;
        }
}

// The local date and time of an instant are the toolkit's own: at the zone's changes (summer time
// begun and ended, the local mean time given up), around 1970, before it and at the ends of the
// calendar, at random instants of four centuries, and in another zone named by TZ meanwhile; a
// grid's date-and-time column shows them as the value's own text.
TEST(GridFormat, LocalDateTimeOfAnInstantIsTheToolkitsOwn)
{
    const auto at = [](int y, int mo, int d, int h, int mi) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC).toMSecsSinceEpoch();
    };
    // All instants are in milliseconds, so a quarter of an hour is 900000. The steps below fall
    // just before, on and just after each change and the quarter-hour borders around it, where a
    // result worked out for a whole stretch of time would go wrong first.
    const int64_t hour = 3600 * 1000, quarter = hour / 4;
    std::vector<int64_t> instants;
    for (const int64_t change : {at(2024, 3, 31, 1, 0), at(2024, 10, 27, 1, 0), at(1891, 9, 30, 22, 15), at(1970, 1, 1, 0, 0),
                                 at(1950, 7, 1, 0, 0), at(1900, 1, 1, 0, 0), at(1, 1, 1, 0, 0), at(9999, 12, 31, 23, 0)})
        for (const int64_t step : std::initializer_list<int64_t>{-hour, -quarter - 1, -quarter, -1 - 4 * 60 * 1000, -1, 0, 1, quarter - 1, quarter, hour + 1})
            instants.push_back(change + step);
    uint64_t seed = 42;
    const int64_t from = at(1800, 1, 1, 0, 0), span = at(2200, 1, 1, 0, 0) - from;
    for (int i = 0; i < 20000; ++i) {
        // The shift leaves 53 bits, far more than the milliseconds of four centuries, so the
        // remainder can land anywhere between 1800 and 2200.
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        instants.push_back(from + int64_t((seed >> 11) % uint64_t(span)));
    }
    const auto expectTheToolkits = [](const std::vector<int64_t> &instants) {
        // The second pass asks again for instants already answered, so a remembered answer is
        // compared as well as a fresh one.
        for (int twice = 0; twice < 2; ++twice)
            for (const int64_t ms : instants) {
                const auto [date, time] = localDateTime(ms); // first: the toolkit reads a new TZ itself
                const QDateTime want = QDateTime::fromMSecsSinceEpoch(ms);
                ASSERT_EQ(date, want.date()) << ms << " " << qgetenv("TZ").constData();
                ASSERT_EQ(time, want.time()) << ms << " " << qgetenv("TZ").constData();
            }
    };
    expectTheToolkits(instants);
    {
        // a zone whose offset changed in the middle of a quarter of an hour: Liberia's -0:44:30 ended
        // at 00:44:30 UTC on 7 January 1972; then the zone the test runs in again
        const QByteArray own = qgetenv("TZ");
        // The zone changes while the program runs, so whatever localDateTime() worked out for the
        // earlier zone no longer holds.
        qputenv("TZ", "Africa/Monrovia");
        std::vector<int64_t> liberia;
        for (const int64_t second : {-900, -60, -1, 0, 1, 60, 900})
            liberia.push_back(at(1972, 1, 7, 0, 44) + 30 * 1000 + second * 1000);
        liberia.push_back(at(1971, 6, 1, 12, 0));
        liberia.push_back(at(2024, 6, 1, 12, 0));
        expectTheToolkits(liberia);
        // Noon UTC less 44 minutes and 30 seconds is 11:15:30; an offset cut to whole minutes
        // would miss it.
        EXPECT_EQ(localDateTime(at(1971, 6, 1, 12, 0)).second, QTime(11, 15, 30));
        // qgetenv() returns a null array for a variable that is not set, which differs from one
        // set to nothing, so an unset TZ is removed again and not put back as an empty one.
        if (own.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", own);
        // The same instants again in the first zone: answers kept from Monrovia would show up
        // here.
        expectTheToolkits(liberia);
    }

    RowSet::Builder b;
    b.addColumn(QStringLiteral("moment"), ColType::DateTime);
    for (const int64_t ms : instants) {
        // A date-and-time column takes the instant itself, in milliseconds since 1970 UTC, the
        // same number localDateTime() is given above.
        b.setInt(0, ms);
        b.endRow();
    }
    b.setNull(0);
    b.endRow();
    // The stored mark for an infinite time is no instant to convert; it must come out as the word
    // "infinity", even under a format with day and time parts.
    b.setInt(0, db::infinityStored);
    b.endRow();
    const RowSet rows = b.finish();
    DataGrid g;
    g.setRows(rows);
    for (const QString &format : {QString(), QStringLiteral("dd.mm.yyyy hh:nn:ss.zzz")}) {
        g.column(QStringLiteral("moment")).displayFormat = format;
        for (int r = 0; r < rows.rowCount(); ++r)
            ASSERT_EQ(g.cellText(r, 0), displayText(rows.value(r, 0), ColType::DateTime, format)) << r;
    }
    EXPECT_EQ(g.cellText(rows.rowCount() - 1, 0), QStringLiteral("infinity"));
}

TEST(GridEngine, FilterSortGroupAndExactSums)
{
    // The engine gets a pointer to the source, so the source is declared first and outlives it.
    RowSetSource src;
    src.setRows(sales());
    GridEngine e;
    e.setSource(&src);

    // Sort by article: case and diacritics collate as a Romanian reader expects them to.
    e.setSort({{QStringLiteral("articol"), Qt::AscendingOrder}});
    // The settings are applied together by rebuild(); rows() and groups() are read after it.
    e.rebuild();
    QStringList order;
    for (int r : e.rows())
        order << src.text(r, 0);
    EXPECT_EQ(order, (QStringList{"apă", "Ardei", "Brânză", "Lapte", "Ţuică", "Zahăr"}));

    // Filters combine by AND; LIKE ignores case; a null group never matches a value.
    e.setFilter({{QStringLiteral("articol"), FilterOp::Like, QStringLiteral("%A%")},
                 {QStringLiteral("cant"), FilterOp::GreaterOrEqual, 3}});
    e.rebuild();
    order.clear();
    for (int r : e.rows())
        order << src.text(r, 0);
    EXPECT_EQ(order, (QStringList{"apă", "Ardei", "Lapte", "Zahăr"}));
    e.setFilter({{QStringLiteral("grupa"), FilterOp::IsNull, {}}});
    e.rebuild();
    ASSERT_EQ(e.rows().size(), 1u);
    // Switching the filter off keeps its conditions but lets all six rows through.
    e.setFilterActive(false);
    e.rebuild();
    EXPECT_EQ(e.rows().size(), 6u);
    e.setFilterActive(true);
    e.setFilter({});

    // Groups: null group first, rows of a group together, ranges over rows().
    e.setGroupBy({QStringLiteral("grupa")});
    // Grouping comes before sorting: the groups stand in the order of their own value, and the
    // sort by date orders the rows inside each one.
    e.setSort({{QStringLiteral("data"), Qt::DescendingOrder}});
    e.rebuild();
    // A group is a half-open range of positions in rows(), so last - first is its number of rows:
    // the null group is 0 to 1 and Băuturi 1 to 3. The positions lead to source rows through
    // rows(), as the check of the first drink does.
    ASSERT_EQ(e.topGroups().size(), 4u);
    QStringList groups;
    for (int g : e.topGroups())
        groups << e.groups()[size_t(g)].value.toString() + QLatin1Char(':') + QString::number(e.groups()[size_t(g)].last - e.groups()[size_t(g)].first);
    EXPECT_EQ(groups, (QStringList{":1", "Băuturi:2", "Lactate:2", "Legume:1"}));
    // This reference is used up before the next rebuild(), which makes the groups anew.
    const GridGroup &drinks = e.groups()[size_t(e.topGroups()[1])];
    EXPECT_EQ(src.text(e.rows()[size_t(drinks.first)], 0), QStringLiteral("Ţuică")); // newest first inside the group
    // Decimal sums are exact; integers sum as integers; averages and extremes.
    EXPECT_EQ(e.summary(4, SummaryKind::Sum, drinks.first, drinks.last), QVariant(QStringLiteral("0.30")));
    // The exact sum is compared as text with its two decimals. Adding 0.10 and 0.20 as doubles
    // would already give 0.30000000000000004.
    EXPECT_EQ(e.summary(4, SummaryKind::Sum, 0, 6), QVariant(QStringLiteral("1234568.99")));
    EXPECT_EQ(e.summary(3, SummaryKind::Sum, 0, 6).toLongLong(), 22);
    EXPECT_EQ(e.summary(4, SummaryKind::Min, 0, 6), QVariant(QStringLiteral("-5.00")));
    // The six prices add up to 21.25; the average is taken over positions 0 to 6, the end not
    // included.
    EXPECT_DOUBLE_EQ(e.summary(5, SummaryKind::Average, 0, 6).toDouble(), (1.5 + 2.25 + 10 + 4 + 3 + 0.5) / 6);
    EXPECT_EQ(e.summary(1, SummaryKind::Count, 0, 6).toLongLong(), 5); // the null group is not counted
    EXPECT_EQ(e.summary(2, SummaryKind::Max, 0, 6).toDate(), QDate(2024, 3, 1));

    // Two levels.
    e.setGroupBy({QStringLiteral("grupa"), QStringLiteral("cant")});
    e.rebuild();
    // Băuturi holds the quantities 2 and 5, so it has two groups below it.
    EXPECT_EQ(e.groups()[size_t(e.topGroups()[1])].children.size(), 2u);
}

TEST(GridEngine, LikePatterns)
{
    // A percent sign stands for any run of characters, also an empty one, and an underscore for
    // exactly one. An empty pattern does not match a text. In "abcabd" the first "ab" is followed
    // by the wrong letter, so the match has to be tried again further on.
    const struct {
        const char *text, *pattern;
        bool match;
    } cases[] = {{"Analiza", "ana%", true}, {"Analiza", "%LIZ%", true}, {"Analiza", "a_aliza", true},
                 {"Analiza", "%x%", false}, {"", "%", true},          {"abc", "", false},
                 {"ăla", "Ă%", true},       {"abcabd", "%abd", true}};
    for (const auto &c : cases)
        EXPECT_EQ(likeMatch(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)), c.match) << c.text << " " << c.pattern;
}

TEST(DataGrid, GroupRowsFootersAndExpansion)
{
    RomanianLocale ro;
    DataGrid g;
    g.setColumns(salesColumns());
    g.setRows(sales());
    g.setGroupBy({QStringLiteral("grupa")});
    g.setSort({{QStringLiteral("articol"), Qt::AscendingOrder}});
    g.setGroupFootersVisible(true);
    // render() follows the visible columns, so with date and price hidden a line has four cells:
    // article, group, quantity and value. A group footer is blank under the first two, which have
    // no summary.
    g.view()->header()->setSectionHidden(2, true); // no date
    g.view()->header()->setSectionHidden(5, true); // no price
    EXPECT_EQ(render(g, true), (QStringList{
        "G Grupa : ", "D Zahăr||7|2,50", "F ||7|2,50",
        "G Grupa : Băuturi", "D apă|Băuturi|5|0,20", "D Ţuică|Băuturi|2|0,10", "F ||7|0,30",
        "G Grupa : Lactate", "D Brânză|Lactate|1|1.234.567,89", "D Lapte|Lactate|3|-5,00", "F ||4|1.234.562,89",
        "G Grupa : Legume", "D Ardei|Legume|4|3,30", "F ||4|3,30"}));
    // The grand footer adds up the rows themselves: 2.50 + 0.30 + 1234562.89 + 3.30 gives the
    // 1234568.99 expected here.
    EXPECT_EQ(g.footerText(4), QStringLiteral("1.234.568,99"));
    EXPECT_EQ(g.footerText(3), QStringLiteral("22"));

    // Collapsed on screen: the group rows only; one group opened.
    g.collapseAll();
    EXPECT_EQ(render(g, false), (QStringList{"G Grupa : ", "G Grupa : Băuturi", "G Grupa : Lactate", "G Grupa : Legume"}));
    g.view()->expand(g.model()->indexOfGroup(g.engine().topGroups()[2]));
    // Four group rows, and under the opened Lactate its two articles and its footer, three lines
    // more.
    EXPECT_EQ(render(g, false).size(), 4 + 3);
}

TEST(DataGrid, GroupTextsOfAGridWithoutGroupsAreEmpty)
{
    // a caller asking for a group that is not there (no grouping, or a stale number) gets nothing
    DataGrid g;
    g.setColumns(salesColumns());
    g.setRows(sales());
    // Without grouping each of these numbers is out of range: the first group, the second, and a
    // negative one.
    for (int group : {0, 1, -1}) {
        EXPECT_TRUE(g.groupFooterText(group, 4).isEmpty()) << group;
        EXPECT_FALSE(g.groupFooterValue(group, 4).isValid()) << group;
        EXPECT_TRUE(g.groupText(group).isEmpty()) << group;
    }
    g.setGroupBy({QStringLiteral("grupa")});
    // A number equal to the count of groups is one past the last, the nearest wrong number above
    // the range.
    EXPECT_TRUE(g.groupFooterText(int(g.engine().groups().size()), 4).isEmpty());
    EXPECT_FALSE(g.groupText(0).isEmpty());
}

TEST(DataGrid, LayoutRoundTrip)
{
    DataGrid a;
    a.setColumns(salesColumns());
    a.setRows(sales());
    a.view()->header()->setSectionHidden(5, true);
    // moveSection() takes visual positions, so the logical column 4 is first turned into the place
    // where it stands now. resizeSection() on the next line takes the logical number instead.
    a.view()->header()->moveSection(a.view()->header()->visualIndex(4), 0); // value first
    a.view()->header()->resizeSection(0, 222);
    a.setGroupBy({QStringLiteral("grupa")});
    a.setSort({{QStringLiteral("cant"), Qt::DescendingOrder}});
    a.setFilter({{QStringLiteral("data"), FilterOp::Less, QDate(2024, 2, 15)}});
    // Changed through the reference from column(), on a column whose spec has no footer, so the
    // Max found in the second grid can have come from the layout alone.
    a.column(QStringLiteral("pret")).footer = SummaryKind::Max;
    a.setGroupFootersVisible(true);
    const QByteArray layout = a.saveLayout();

    DataGrid b;
    b.setColumns(salesColumns());
    b.setRows(sales());
    b.restoreLayout(layout);
    // The value column leads, and the hidden price is missing from the list.
    EXPECT_EQ(b.visibleColumnOrder(), (QList<int>{4, 0, 1, 2, 3}));
    EXPECT_EQ(b.view()->header()->sectionSize(0), 222);
    EXPECT_EQ(render(b, true), render(a, true));
    EXPECT_EQ(b.engine().filter(), a.engine().filter());
    EXPECT_EQ(b.column(QStringLiteral("pret")).footer, SummaryKind::Max);
    EXPECT_TRUE(b.groupFootersVisible());
    // Saving the restored grid gives the same bytes, so nothing the layout holds is lost or
    // changed on the way through.
    EXPECT_EQ(b.saveLayout(), layout);

    // A grid with a column less and one more: the known ones follow the layout.
    DataGrid c;
    QList<ColumnSpec> cols = salesColumns();
    // With grupa gone the columns after it move down by one: valoare is number 3 here, and the
    // added column is number 5. The layout therefore has to find columns by field name and not by
    // number.
    cols.removeAt(1);
    cols << ColumnSpec{QStringLiteral("extra"), QStringLiteral("Extra")};
    c.setColumns(cols);
    c.setRows(sales());
    c.restoreLayout(layout);
    EXPECT_EQ(c.visibleColumnOrder().first(), 3); // valoare
    EXPECT_TRUE(c.visibleColumnOrder().contains(5)); // extra keeps its place

    // Not a layout of this grid: refused, nothing changed.
    for (const char *bad : {"", "[Grid]\nColumns=3", "{\"x\":1}", "{\"kuvGridLayout\":1,\"filter\":[{\"field\":\"a\",\"op\":\"~\"}]}"}) {
        // The last of the bad texts starts as a proper layout and fails on an unknown filter
        // operator. A layout must be read and checked in full before any of it is applied, or the
        // comparison with the earlier state would fail.
        const QByteArray before = c.saveLayout();
        EXPECT_THROW(c.restoreLayout(QByteArray(bad)), platform::KuvError) << bad;
        EXPECT_EQ(c.saveLayout(), before) << bad;
    }
}

TEST(DataGrid, FilterRowFilterPanelCurrentRowAndSearch)
{
    DataGrid g;
    g.setColumns(salesColumns());
    g.setRows(sales());
    g.resize(800, 400);
    g.show();
    g.setFilterRowVisible(true);
    g.setCurrentSourceRow(3); // Lapte
    // The first box in the filter row belongs to the first column, the article.
    auto *edit = g.findChildren<QLineEdit *>().at(0);
    edit->setText(QStringLiteral("a"));
    // setText() does not raise editingFinished, which a user causes with Enter or by leaving the
    // box, so the test sends it; the grid filters on this signal.
    emit edit->editingFinished();
    EXPECT_EQ(column(g, 0), (QStringList{"apă", "Lapte", "Zahăr", "Ardei"})); // "ă" and "â" are letters of their own
    edit->setText(QStringLiteral("LA"));
    emit edit->editingFinished();
    EXPECT_EQ(column(g, 0), (QStringList{"Lapte"}));
    EXPECT_EQ(g.currentSourceRow(), 3); // the current row stays when it passes the filter
    auto *panel = g.findChild<QWidget *>(QStringLiteral("FilterPanel"));
    ASSERT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->findChildren<QLabel *>().at(0)->text().contains(QStringLiteral("[Articol] like '%LA%'")));
    g.setFilterActive(false);
    // With the filter switched off the rows return though the condition is kept; clearing the
    // conditions is what hides the panel.
    EXPECT_EQ(column(g, 0).size(), 6);
    g.setFilter({});
    EXPECT_FALSE(panel->isVisible());

    // Typing in the grid looks for the text in the current column.
    g.view()->setFocus();
    g.view()->setCurrentIndex(g.model()->indexOfPosition(0, 0));
    // The search starts from the current cell's column, here the article, and ignores case: "br"
    // finds Brânză, source row 2.
    g.view()->keyboardSearch(QStringLiteral("br"));
    EXPECT_EQ(g.currentSourceRow(), 2);
}

namespace {
// A source whose value column can be edited.
class EditableSource : public RowSetSource {
public:
    // Edits lie over the row set by row and column, and the rows below stay as they were. value()
    // looks here first, and text() and integer() are worked out from it, so the three agree on an
    // edited cell.
    QMap<QPair<int, int>, QVariant> edits;
    bool isEditable(int, int col) const override { return col == 3; }
    bool setValue(int row, int col, const QVariant &v) override
    {
        // Stored before the signal, so that a listener which reads the cell at once gets the new
        // value.
        edits[{row, col}] = v;
        emit rowChanged(row);
        return true;
    }
    QVariant value(int row, int col) const override { return edits.value({row, col}, RowSetSource::value(row, col)); }
    QString text(int row, int col) const override { return value(row, col).toString(); }
    int64_t integer(int row, int col) const override { return value(row, col).toLongLong(); }
    std::optional<int64_t> storedInteger(int row, int col) const override
    {
        // The base class knows only the number from the row set, which is out of date once the
        // cell is edited. Without a stored integer a reader has to ask value(), which sees the
        // edit.
        return edits.contains({row, col}) ? std::nullopt : RowSetSource::storedInteger(row, col);
    }
};

// The sales rows on an editable source, the quantity column editable in the grid.
void showEditableSales(EditableSource &src, DataGrid &g)
{
    src.setRows(sales());
    QList<ColumnSpec> cols = salesColumns();
    // The grid's column and the source both have their say on editing: here the source allows
    // column 3 and the spec marks the same one.
    cols[3].editable = true;
    g.setColumns(cols);
    g.setSource(&src);
}
} // namespace

TEST(DataGrid, EditingAndCellButtons)
{
    EditableSource src;
    DataGrid g;
    showEditableSales(src, g);
    const QModelIndex qty = g.model()->indexOfPosition(1, 3);
    EXPECT_TRUE(g.model()->flags(qty) & Qt::ItemIsEditable);
    EXPECT_FALSE(g.model()->flags(g.model()->indexOfPosition(1, 0)) & Qt::ItemIsEditable);
    // Read before the edit on purpose: a sum the footer keeps from this call must be dropped when
    // the row changes.
    EXPECT_EQ(g.footerText(3), QStringLiteral("22"));
    EXPECT_TRUE(g.model()->setData(qty, 40));
    EXPECT_EQ(g.cellText(1, 3), QStringLiteral("40"));
    // The quantity of apă goes from 5 to 40, so the sum is 22 - 5 + 40 = 57.
    EXPECT_EQ(g.footerText(3), QStringLiteral("57")); // the footer follows the edit
    EXPECT_EQ(src.edits.value({1, 3}).toInt(), 40);

    int clicked = -1;
    g.setCellButton(QStringLiteral("articol"), [&](int row) { clicked = row; });
    g.resize(700, 300);
    g.show();
    QApplication::processEvents();
    const QRect cell = g.view()->visualRect(g.model()->indexOfPosition(2, 0));
    // The cell's button lies at its right edge, so the click goes five pixels inside it. Mouse
    // events of an item view go to its viewport, and visualRect() is already in the viewport's
    // coordinates.
    QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 5, cell.center().y()));
    EXPECT_EQ(clicked, 2);
}

TEST(DataGrid, StyledGroupRowsAndFooterAreDrawn)
{
    DataGrid g;
    g.setStyleSheetName(QStringLiteral("StandardKUV"));
    g.setColumns(salesColumns());
    g.setRows(sales());
    g.setGroupBy({QStringLiteral("grupa")});
    g.resize(700, 360);
    g.show();
    g.expandAll();
    QApplication::processEvents();
    const QImage shot = g.grab().toImage();
    if (qEnvironmentVariableIsSet("KUV_SAVE_SHOTS"))
        shot.save(qEnvironmentVariable("KUV_SAVE_SHOTS") + QStringLiteral("/grid.png"));
    // Looks at every second pixel both ways, which is enough for areas as large as rows and boxes,
    // and wants the exact colour, so a blended shade does not count.
    auto has = [&](const QColor &c) {
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2)
                if (shot.pixelColor(x, y) == c)
                    return true;
        return false;
    };
    EXPECT_TRUE(has(QColor(0xD7, 0xD6, 0xB3))); // group rows, even rows and the footer
    EXPECT_TRUE(has(QColor(0xE7, 0xE7, 0xD1))); // odd rows
    EXPECT_TRUE(has(QColor(0xE0, 0xD9, 0xA7))); // group-by box
    // An invalid colour means that the style sheet sets none for these rows.
    EXPECT_EQ(gridStyleSheet(QStringLiteral("GalbenFiltru")).evenRows.background.isValid(), false);
    EXPECT_EQ(gridStyleSheet(QStringLiteral("PivotGridAnaliza")).rowHeaderArea.background, QColor(0xDA, 0xD0, 0x8B));
}

TEST(DataGrid, FixedColumnsStayWhenTheGridScrollsSideways)
{
    DataGrid g;
    QList<ColumnSpec> cols = salesColumns();
    // Six columns of 220 make 1320 pixels in a grid of 500, so there is something to scroll.
    for (ColumnSpec &c : cols)
        c.width = 220;
    g.setColumns(cols);
    g.setRows(sales());
    g.resize(500, 300);
    g.show();
    g.setFixedColumnCount(1);
    QApplication::processEvents();
    // The fixed columns are drawn by a second tree view over the same model, found by its object
    // name. It is exactly as wide as the fixed column and hides the others.
    auto *fixed = g.findChild<QTreeView *>(QStringLiteral("FixedColumns"));
    ASSERT_NE(fixed, nullptr);
    EXPECT_TRUE(fixed->isVisible());
    EXPECT_EQ(fixed->width(), 220);
    for (int c = 1; c < cols.size(); ++c)
        EXPECT_TRUE(fixed->isColumnHidden(c));
    // Scrolled to the far right, the first column is still drawn at the left edge.
    g.view()->horizontalScrollBar()->setValue(g.view()->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_GT(g.view()->horizontalScrollBar()->value(), 0);
    // The main view has moved sideways, while the fixed one stays at 0 and keeps its column at the
    // left edge.
    EXPECT_EQ(fixed->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(fixed->visualRect(g.model()->indexOfPosition(0, 0)).left(), 0);
    // The two views move together and share the current row.
    g.setCurrentSourceRow(4);
    EXPECT_EQ(fixed->currentIndex().row(), g.view()->currentIndex().row());
    EXPECT_EQ(fixed->verticalScrollBar()->value(), g.view()->verticalScrollBar()->value());
    // The fixed column must not be dragged out of first place: either no section can be moved, or
    // at least not the first.
    EXPECT_FALSE(g.view()->header()->sectionsMovable() && g.view()->header()->isFirstSectionMovable());
}

TEST(DataGrid, PrintsTheGridAsShownToPdf)
{
    DataGrid g;
    g.setColumns(salesColumns());
    g.setRows(sales());
    g.setGroupBy({QStringLiteral("grupa")});
    g.setGroupFootersVisible(true);
    g.setPrintTitle(QStringLiteral("frmTest"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("grid.pdf"));
    {
        // The printer lives in a block of its own, so the PDF is finished and closed before it is
        // read back.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        g.print(&printer, true);
    }
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_GT(bytes.size(), 1000);
    EXPECT_TRUE(bytes.contains("/Type /Page"));
}

TEST(DataGrid, NumbersAndDatesAreSearchedAsShownAndTypedNumbersReadStrictly)
{
    RomanianLocale ro;
    DataGrid g;
    g.setColumns(salesColumns());
    g.setRows(sales());
    g.resize(800, 400);
    g.show();

    // The quick filter and the search box: a pattern on a date or number column matches the
    // text the grid shows ("05.01.2024", "1.234.567,89", "2,25"), not the value's own text.
    const struct {
        const char *field, *pattern;
        QStringList articles;
    } patterns[] = {
        {"data", "05.01%", {"Ţuică"}},
        {"data", "%.01.2024", {"Ţuică", "apă", "Lapte", "Ardei"}},
        {"data", "2024-01%", {}},
        {"valoare", "1.234.567,8%", {"Brânză"}},
        {"valoare", "-5,00", {"Lapte"}},
        {"pret", "2,2%", {"apă"}},
        {"cant", "7%", {"Zahăr"}},
    };
    for (const auto &c : patterns) {
        // setFilter() replaces the earlier conditions, so each pattern is tried alone on the six
        // rows.
        g.setFilter({{QLatin1String(c.field), FilterOp::Like, QString::fromUtf8(c.pattern)}});
        EXPECT_EQ(column(g, 0), c.articles) << c.field << " like " << c.pattern;
    }
    g.setFilter({});

    // The filter row: a number read as every typed number (either decimal mark, no thousands
    // separators) or a whole date is looked for as such; any other text in what the column shows.
    g.setFilterRowVisible(true);
    // The boxes come in column order, so the column number in the table below also picks the box.
    const QList<QLineEdit *> edits = g.findChildren<QLineEdit *>();
    ASSERT_GE(edits.size(), 6);
    const struct {
        int column;
        const char *typed;
        QStringList articles;
    } typed[] = {
        {4, "2,5", {"Zahăr"}},
        {4, "2.5", {"Zahăr"}},
        {4, "0,1", {"Ţuică"}},
        {4, "1.234.567,89", {"Brânză"}}, // not a number: the text shown
        {4, "1.234.567", {"Brânză"}},
        {5, "2.25", {"apă"}},
        {3, "7", {"Zahăr"}},
        {2, "01.02.2024", {"Brânză"}},
        {2, "09.01", {"Lapte"}},
        {2, "2024-02-01", {}},
    };
    for (const auto &c : typed) {
        // Boxes filled by the previous case are emptied first, each with its own editingFinished;
        // otherwise its condition would still hold together with the new one and hide rows.
        for (QLineEdit *e : edits)
            if (!e->text().isEmpty()) {
                e->clear();
                emit e->editingFinished();
            }
        QLineEdit *edit = edits.at(c.column);
        // "2,5" and "2.5" are both read as a number and find the stored 2.50, while "1.234.567" is
        // no typed number because of its separators and is looked for in the shown text. "09.01"
        // is no whole date and is found inside 09.01.2024.
        edit->setText(QString::fromUtf8(c.typed));
        emit edit->editingFinished();
        EXPECT_EQ(column(g, 0), c.articles) << "column " << c.column << " typed " << c.typed;
    }
    g.setFilterRowVisible(false);
}

namespace {

// Margins of sold lines: group, margin, cost (numeric(18,2)), the line's markup on cost as the
// server gives it, and the same amounts as doubles.
RowSet margins()
{
    // Group A has the same markup on both lines, group B has costs of zero and null, so nothing to
    // divide by, and group C gives an endless fraction, 1.00 over 3.00.
    RowSet::Builder b;
    b.addColumn(QStringLiteral("grupa"), ColType::Text);
    b.addColumn(QStringLiteral("adaos"), ColType::Decimal, 2);
    b.addColumn(QStringLiteral("stoc"), ColType::Decimal, 2);
    b.addColumn(QStringLiteral("proc"), ColType::Decimal, 2);
    b.addColumn(QStringLiteral("adaos_d"), ColType::Double);
    b.addColumn(QStringLiteral("stoc_d"), ColType::Double);
    b.addColumn(QStringLiteral("cant"), ColType::Int);
    const struct {
        const char *grp, *adaos, *stoc, *proc;
        int cant;
    } rows[] = {
        {"A", "19.46", "100.00", "19.46", 1}, {"A", "38.92", "200.00", "19.46", 2}, {"B", "5.00", "0.00", nullptr, 0},
        {"B", "-5.00", nullptr, nullptr, 0},  {"C", "1.00", "3.00", "33.33", 8},
    };
    for (const auto &r : rows) {
        b.set(0, QString::fromLatin1(r.grp));
        b.set(1, QString::fromLatin1(r.adaos));
        b.set(2, r.stoc ? QVariant(QString::fromLatin1(r.stoc)) : QVariant());
        b.set(3, r.proc ? QVariant(QString::fromLatin1(r.proc)) : QVariant());
        // The doubles are made from the same texts as the decimals, so both kinds of column go
        // through the same cases and can be compared.
        b.set(4, QString::fromLatin1(r.adaos).toDouble());
        b.set(5, r.stoc ? QVariant(QString::fromLatin1(r.stoc).toDouble()) : QVariant());
        b.set(6, r.cant);
        b.endRow();
    }
    return b.finish();
}

// The markup column sums nothing: its footers divide the margin by the cost.
QList<ColumnSpec> marginColumns()
{
    QList<ColumnSpec> c;
    c << ColumnSpec{QStringLiteral("grupa")};
    for (const char *field : {"adaos", "stoc"}) {
        ColumnSpec s{QLatin1String(field)};
        s.footer = s.groupFooter = SummaryKind::Sum;
        s.footerFormat = QStringLiteral(",0.00;-,0.00");
        c << s;
    }
    ColumnSpec p{QStringLiteral("proc")};
    // A ratio footer ignores its own column's values. It divides the sum of one named field by the
    // sum of another and multiplies by the factor, 100 for a percentage. Both fields must be
    // columns of the rows.
    p.footer = p.groupFooter = SummaryKind::Ratio;
    p.footerFormat = QStringLiteral(",0.00;-,0.00");
    p.ratioNumerator = QStringLiteral("adaos");
    p.ratioDenominator = QStringLiteral("stoc");
    p.ratioFactor = 100;
    c << p;
    return c;
}

} // namespace

TEST(GridEngine, RatioOfTwoSums)
{
    RowSetSource src;
    src.setRows(margins());
    GridEngine e;
    e.setSource(&src);
    // No sort or filter is set, so positions 0 to 5 are the source rows in order, and first and
    // last of each case mark a half-open range of them.
    e.rebuild();
    const struct {
        const char *numerator, *denominator;
        int factor, first, last;
        const char *expected; // nullptr: null
    } cases[] = {
        {"adaos", "stoc", 100, 0, 2, "19.46"},              // exact, as the lines hold it
        {"adaos", "stoc", 100, 0, 5, "19.5973597359"},      // cut after ten places; a null cost adds nothing
        {"adaos", "stoc", 1, 4, 5, "0.3333333333"},
        {"adaos", "stoc", 1, 3, 5, "-1.3333333333"},        // cut toward zero
        {"adaos", "stoc", 100, 2, 4, nullptr},              // the divisor sums to zero
        {"adaos", "stoc", 100, 3, 4, nullptr},              // the divisor is null
        {"stoc", "adaos", 1, 2, 4, nullptr},                // 0.00 over 0.00
        {"stoc", "adaos", 1, 2, 3, "0"},                    // 0.00 over 5.00
        {"adaos", "cant", 1, 0, 2, "19.46"},                // a decimal over whole numbers
        {"cant", "adaos", 1, 3, 5, "-2"},
        {"adaos_d", "stoc_d", 100, 2, 4, nullptr},          // doubles: zero divisor too
    };
    // For rows 0 to 5 the margins sum to 59.38 and the costs to 303.00; 5938 / 303 is
    // 19.59735973597..., cut and not rounded after ten places. For rows 3 to 5 it is -4.00 over
    // 3.00, which cut toward zero ends in 3.
    for (const auto &c : cases) {
        const QVariant v = e.ratio(src.indexOf(QLatin1String(c.numerator)), src.indexOf(QLatin1String(c.denominator)),
                                   c.factor, c.first, c.last);
        const std::string what = std::string(c.numerator) + "/" + c.denominator + " " + std::to_string(c.first) + ".."
                               + std::to_string(c.last);
        // A quotient without a usable divisor is an invalid value, not zero, so the footer stays
        // blank; a sum of zero over 5.00 is a real "0".
        if (!c.expected)
            EXPECT_FALSE(v.isValid()) << what << " " << v.toString().toStdString();
        else
            EXPECT_EQ(v, QVariant(QLatin1String(c.expected))) << what << " " << v.toString().toStdString();
    }
    // Doubles divide as doubles.
    const QVariant d = e.ratio(src.indexOf(QStringLiteral("adaos_d")), src.indexOf(QStringLiteral("stoc_d")), 100, 0, 2);
    EXPECT_EQ(d.metaType().id(), QMetaType::Double);
    // The doubles are summed inexactly, so the result is compared within a small distance and not
    // as text.
    EXPECT_NEAR(d.toDouble(), 19.46, 1e-9);
    // An exact quotient rounds on its own digits when shown: 0.57 / 2.00 is 0.285, which a double
    // holds as 0.28499999...
    RowSet::Builder b;
    b.addColumn(QStringLiteral("n"), ColType::Decimal, 2);
    b.addColumn(QStringLiteral("d"), ColType::Decimal, 2);
    b.set(0, QStringLiteral("0.57"));
    b.set(1, QStringLiteral("2.00"));
    b.endRow();
    RowSetSource half;
    half.setRows(b.finish());
    GridEngine h;
    h.setSource(&half);
    h.rebuild();
    RomanianLocale ro;
    // Column 0 over column 1, factor 1, for the single row: 0.285 is rounded away from zero to
    // 0,29. Through a double it would come out as 0,28.
    EXPECT_EQ(formatDecimal(h.ratio(0, 1, 1, 0, 1).toString(), QStringLiteral("0.00")), QStringLiteral("0,29"));
}

TEST(DataGrid, PercentageFootersDivideTheirSums)
{
    RomanianLocale ro;
    DataGrid g;
    g.setColumns(marginColumns());
    g.setRows(margins());
    g.setGroupBy({QStringLiteral("grupa")});
    g.setGroupFootersVisible(true);
    // Every line of group A holds 19.46: its footer too, not their sum 38.92.
    QStringList footers;
    for (const GridLine &l : g.lines(true))
        if (l.kind == GridLine::GroupFooter)
            footers << g.groupFooterText(l.index, 3);
    // Group B is blank because its costs sum to zero, and group C shows 100 / 3 with two places.
    EXPECT_EQ(footers, (QStringList{"19,46", "", "33,33"}));
    // 59.38 * 100 / 303.00 is 19.597..., shown as 19,60: the total is divided anew and not
    // averaged from the groups.
    EXPECT_EQ(g.footerText(3), QStringLiteral("19,60"));
    EXPECT_EQ(g.footerText(1), QStringLiteral("59,38"));

    // The ratio and its columns go with the layout.
    const QByteArray layout = g.saveLayout();
    DataGrid other;
    QList<ColumnSpec> plain = marginColumns();
    // The second grid starts with a plain markup column, so the ratio, its two fields and the
    // factor of 100 have to come from the layout for its footer to read 19,60.
    plain[3] = ColumnSpec{QStringLiteral("proc")};
    other.setColumns(plain);
    other.setRows(margins());
    other.restoreLayout(layout);
    EXPECT_EQ(other.column(QStringLiteral("proc")).footer, SummaryKind::Ratio);
    EXPECT_EQ(other.footerText(3), QStringLiteral("19,60"));
}

namespace {
// Picks the action of the popup menu that opens next, by its caption.
void chooseInNextPopup(const QString &caption, QStringList *offered = nullptr)
{
    // The popup runs an event loop of its own and holds up the code that opened it, so the choice
    // is queued beforehand and runs inside that loop. Call this just before the menu is opened,
    // and keep the list behind the pointer alive until then.
    QTimer::singleShot(0, [caption, offered] {
        QMenu *menu = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *m = qobject_cast<QMenu *>(w); m && m->isVisible())
                menu = m;
        if (!menu) {
            ADD_FAILURE() << "no popup menu";
            return;
        }
        for (QAction *a : menu->actions()) {
            // Captions are added to the list in menu order and the list is not cleared first, so a
            // caller using it twice has to empty it in between.
            if (offered)
                *offered << a->text();
            if (a->text() == caption)
                a->trigger();
        }
        // Closed also when no caption matched, since an open menu would keep the test waiting.
        menu->close();
    });
}
} // namespace

TEST(DataGrid, GroupFooterPopupChoosesTheGroupSummaries)
{
    RomanianLocale ro;
    DataGrid g;
    g.setColumns(marginColumns());
    g.setRows(margins());
    g.setGroupBy({QStringLiteral("grupa")});
    g.setGroupFootersVisible(true);
    g.resize(700, 400);
    g.show();
    g.expandAll();
    QApplication::processEvents();
    int changed = 0;
    QObject::connect(&g, &DataGrid::layoutChanged, [&] { ++changed; });
    const GridGroup &a = g.engine().groups()[size_t(g.engine().topGroups()[0])];
    // Inside its group the footer is the line after the data rows: group A has two rows, numbers 0
    // and 1, so its footer is child row 2.
    const int footerRow = a.last - a.first; // after the group's rows
    const QModelIndex stock = g.model()->index(footerRow, 2, g.model()->indexOfGroup(g.engine().topGroups()[0]));
    ASSERT_EQ(g.model()->line(stock).kind, GridLine::GroupFooter);
    EXPECT_EQ(g.groupFooterText(g.model()->line(stock).index, 2), QStringLiteral("300,00"));
    const QPoint at = g.view()->visualRect(stock).center();

    QStringList offered;
    chooseInNextPopup(QStringLiteral("Maxim"), &offered);
    // The signal is sent by hand with a point in the viewport, as a right click on the footer cell
    // would cause it.
    emit g.view()->customContextMenuRequested(at);
    EXPECT_EQ(g.column(QStringLiteral("stoc")).groupFooter, SummaryKind::Max);
    EXPECT_EQ(g.column(QStringLiteral("stoc")).footer, SummaryKind::Sum); // the grand footer keeps its own
    // The larger of the two costs, 200.00, replaces their sum of 300.00.
    EXPECT_EQ(g.model()->data(stock).toString(), QStringLiteral("200,00"));
    // One choice in the menu reports the changed layout once.
    EXPECT_EQ(changed, 1);
    // A column without a ratio is not offered one; the markup column is.
    EXPECT_EQ(offered, (QStringList{"Suma", "Minim", "Maxim", "Numar", "Medie", "Fara"}));
    offered.clear();
    const QPoint markup = g.view()->visualRect(stock.siblingAtColumn(3)).center();
    chooseInNextPopup(QStringLiteral("Fara"), &offered);
    emit g.view()->customContextMenuRequested(markup);
    EXPECT_TRUE(offered.contains(QStringLiteral("Raport")));
    EXPECT_EQ(g.column(QStringLiteral("proc")).groupFooter, SummaryKind::None);
    EXPECT_EQ(g.column(QStringLiteral("proc")).footer, SummaryKind::Ratio);
    // The index of the footer line is still good after both changes, since a new summary changes
    // texts and not lines.
    EXPECT_TRUE(g.model()->data(stock.siblingAtColumn(3)).toString().isEmpty());
}

namespace {
// Looks at each pixel, as the mark behind two typed letters is small and could be missed by taking
// samples.
bool hasColour(const QImage &shot, const QColor &c)
{
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y) == c)
                return true;
    return false;
}
} // namespace

TEST(DataGrid, IncrementalSearchAndPreviewAreDrawnInTheirStyles)
{
    DataGrid g;
    g.setStyleSheetName(QStringLiteral("GridAnaliza"));
    g.setColumns(salesColumns());
    g.setRows(sales());
    g.resize(700, 360);
    g.show();
    QApplication::processEvents();
    const QColor search(0xFE, 0xD5, 0x47), preview(0xFF, 0xFF, 0xE1);
    // Pending events run first, so that a change just made is laid out before the picture is
    // taken. The viewport alone is grabbed, so colours in the header or footer cannot be taken for
    // a match.
    auto shot = [&] {
        QApplication::processEvents();
        return g.view()->viewport()->grab().toImage();
    };
    // Neither colour may be there at the start, or finding it later would prove nothing.
    EXPECT_FALSE(hasColour(shot(), search));
    EXPECT_FALSE(hasColour(shot(), preview));

    // Typed keys add up: "b" then "r" finds Brânză, the typed part on the search colour.
    g.view()->setFocus();
    g.view()->setCurrentIndex(g.model()->indexOfPosition(0, 0));
    QTest::keyClicks(g.view(), QStringLiteral("br"));
    EXPECT_EQ(g.currentSourceRow(), 2);
    EXPECT_EQ(g.incrementalSearchText(), QStringLiteral("br"));
    // (seen without the focus frame, which the style tints over the current row)
    g.view()->clearFocus();
    EXPECT_TRUE(hasColour(shot(), search));
    g.view()->setFocus();
    // A letter that finds nothing is not taken; Backspace takes one back, Escape ends the search.
    QTest::keyClick(g.view(), Qt::Key_Q);
    // No article begins with "brq", so the text and the current row stay as they were.
    EXPECT_EQ(g.incrementalSearchText(), QStringLiteral("br"));
    QTest::keyClick(g.view(), Qt::Key_Backspace);
    EXPECT_EQ(g.incrementalSearchText(), QStringLiteral("b"));
    QTest::keyClick(g.view(), Qt::Key_Escape);
    EXPECT_TRUE(g.incrementalSearchText().isEmpty());
    EXPECT_FALSE(hasColour(shot(), search));
    // Moving to another row ends it too.
    QTest::keyClicks(g.view(), QStringLiteral("l"));
    EXPECT_EQ(g.incrementalSearchText(), QStringLiteral("l"));
    // The search for "l" has moved to Lapte, so setting row 0 is a real change of row.
    g.setCurrentSourceRow(0);
    EXPECT_TRUE(g.incrementalSearchText().isEmpty());

    // The preview: a text under each data row, on the preview colour.
    const int plainHeight = g.view()->visualRect(g.model()->indexOfPosition(0, 0)).height();
    g.setPreviewField(QStringLiteral("grupa"));
    const QImage withPreview = shot();
    EXPECT_TRUE(hasColour(withPreview, preview));
    EXPECT_GT(g.view()->visualRect(g.model()->indexOfPosition(0, 0)).height(), plainHeight);
    g.setPreviewField({});
    EXPECT_FALSE(hasColour(shot(), preview));
}

// A grid goes away in whatever state the operator left it: filter boxes typed into (one still
// focused), fixed columns, groups, shown on its own or inside a shown window, its rows of its
// own or of a source that goes first.
TEST(DataGrid, DestroyedInAnyStateWithoutTouchingWhatIsGone)
{
    const struct {
        // The flags of one case: where the grid lives, what is open in it, and who is destroyed
        // first. The test has no closing checks; it fails by crashing or under a memory checker.
        bool inWindow, filterRow, focusedEdit, fixed, grouped, externalSource, sourceFirst;
    } cases[] = {
        {false, true, true, false, false, false, false}, {true, true, true, false, false, false, false},
        {false, true, false, true, true, false, false},  {true, true, true, true, true, false, false},
        {true, false, false, true, false, true, false},  {true, true, true, true, true, true, true},
        {false, true, true, true, true, true, true},
    };
    for (const auto &c : cases) {
        auto window = std::make_unique<QWidget>();
        auto source = std::make_unique<RowSetSource>();
        // In a window the grid is a child and is deleted by it; on its own it has no parent and is
        // deleted by the test.
        auto *g = new DataGrid(c.inWindow ? window.get() : nullptr);
        g->setColumns(salesColumns());
        if (c.externalSource) {
            source->setRows(sales());
            g->setSource(source.get());
        } else {
            g->setRows(sales());
        }
        if (c.grouped)
            g->setGroupBy({QStringLiteral("grupa")});
        (c.inWindow ? static_cast<QWidget *>(window.get()) : g)->resize(700, 300);
        (c.inWindow ? static_cast<QWidget *>(window.get()) : g)->show();
        if (c.fixed)
            g->setFixedColumnCount(1);
        if (c.filterRow) {
            g->setFilterRowVisible(true);
            const QList<QLineEdit *> edits = g->findChildren<QLineEdit *>();
            ASSERT_FALSE(edits.isEmpty());
            edits.at(0)->setText(QStringLiteral("a"));
            emit edits.at(0)->editingFinished();
            // Text is set here without editingFinished, so this box holds words not yet taken.
            // When it also has the focus, taking the grid down makes it lose the focus, and its
            // signal could then reach a grid half gone.
            edits.last()->setText(QStringLiteral("1"));
            if (c.focusedEdit) {
                g->activateWindow();
                edits.last()->setFocus();
            }
        }
        QApplication::processEvents();
        // The source goes while the grid still shows its rows, so the grid must let go of it
        // before its own end and before the next paint.
        if (c.sourceFirst)
            source.reset();
        if (c.inWindow)
            window.reset();
        else
            delete g;
        // Events posted during the destruction are delivered now, so that one aimed at a deleted
        // object would show.
        QApplication::processEvents();
    }
}

// A filter box left because its window closes keeps its word: the rows are filtered by it once the
// window is hidden.
TEST(DataGrid, FilterBoxLeftByClosingItsWindowIsTaken)
{
    QWidget window;
    auto *g = new DataGrid(&window);
    g->setColumns(salesColumns());
    g->setRows(sales());
    window.resize(700, 300);
    window.show();
    g->setFilterRowVisible(true);
    auto *edit = g->findChildren<QLineEdit *>().at(0);
    window.activateWindow();
    edit->setFocus();
    QApplication::processEvents();
    // Without the focus the test would mean nothing: the box finishes its edit because closing the
    // window takes the focus away, and no signal is sent by hand here.
    ASSERT_TRUE(edit->hasFocus());
    edit->setText(QStringLiteral("LA"));
    window.close();
    QApplication::processEvents();
    EXPECT_EQ(column(*g, 0), (QStringList{"Lapte"}));
}

TEST(DataGrid, CaptionsAndFilterRowAreBothVisibleOnEveryStyleSheet)
{
    for (const QString &sheet : gridStyleSheetNames()) {
        // The filter row is shown before or after the window, and with or without a fixed column,
        // since the header's height and the row's place are worked out at different moments in
        // each order.
        for (const bool filterRowFirst : {true, false}) {
            for (const int fixed : {0, 1}) {
                SCOPED_TRACE((sheet + QStringLiteral(" filter row first %1, fixed %2").arg(filterRowFirst).arg(fixed)).toStdString());
                DataGrid g;
                g.setStyleSheetName(sheet);
                g.setColumns(salesColumns());
                g.setRows(sales());
                if (filterRowFirst)
                    g.setFilterRowVisible(true);
                g.resize(500, 300);
                g.show();
                g.setFixedColumnCount(fixed);
                if (!filterRowFirst)
                    g.setFilterRowVisible(true);
                QApplication::processEvents();
                // Scrolled sideways a little, so that a box of a fixed column which moved along
                // with the others would be out of place.
                g.view()->horizontalScrollBar()->setValue(40);
                QApplication::processEvents();

                QHeaderView *h = g.view()->header();
                auto *filterRow = g.findChild<QWidget *>(QStringLiteral("FilterRow"));
                ASSERT_TRUE(h->isVisible());
                ASSERT_TRUE(filterRow->isVisible());
                const QRect header = h->geometry();
                const QRect filter = filterRow->geometry();
                const QRect rows = g.view()->viewport()->geometry();
                // A header lower than its size hint would cut the captions even if nothing lay
                // over it.
                EXPECT_GE(header.height(), h->sizeHint().height());
                EXPECT_FALSE(header.intersects(filter)) << header.y() << "+" << header.height() << " / " << filter.y();
                EXPECT_LE(header.bottom(), filter.top());
                EXPECT_LE(filter.bottom(), rows.top());
                // The box of every column is in the filter row, the fixed ones over the fixed columns.
                QList<QLineEdit *> edits;
                // Hidden boxes are left out, so the count must match the columns that can really
                // be typed into.
                for (QLineEdit *e : filterRow->findChildren<QLineEdit *>())
                    if (e->isVisible())
                        edits << e;
                ASSERT_EQ(edits.size(), salesColumns().size());
                if (fixed) {
                    auto *frozen = g.findChild<QTreeView *>(QStringLiteral("FixedColumns"));
                    ASSERT_NE(frozen, nullptr);
                    // The fixed view's header is turned into the main view's coordinates, so the
                    // two can be compared: a different top or height would break the caption line
                    // between them.
                    const QRect frozenHeader(frozen->mapTo(g.view(), frozen->header()->geometry().topLeft()), frozen->header()->size());
                    EXPECT_EQ(frozenHeader.top(), header.top());
                    EXPECT_EQ(frozenHeader.height(), header.height());
                    // childAt() gives the topmost visible child at that point, so this is the box
                    // really seen at the left edge, over ordinary boxes scrolled beneath it.
                    QWidget *first = filterRow->childAt(5, filterRow->height() / 2);
                    ASSERT_NE(first, nullptr);
                    EXPECT_EQ(first->geometry().left(), 0); // not scrolled away
                    EXPECT_EQ(first->width(), h->sectionSize(0) - 1);
                    const QWidgetList siblings = g.view()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
                    // Qt keeps sibling widgets in stacking order, so the one later in the list is
                    // drawn above.
                    EXPECT_GT(siblings.indexOf(filterRow), siblings.indexOf(frozen)); // drawn over the fixed view
                }
            }
        }
    }
}

namespace {
// Drags a header section with the mouse through the given points (in the header's viewport) and
// drops it at the last one, as the window system delivers it: every event to the pressed widget.
void dragHeader(DataGrid &g, int logical, const QList<QPoint> &path)
{
    QWidget *vp = g.view()->header()->viewport();
    // Twenty pixels into the section, away from its border, where a press would start resizing
    // instead of moving.
    const QPoint start(g.view()->header()->sectionViewportPosition(logical) + 20, vp->height() / 2);
    auto send = [&](QEvent::Type type, const QPoint &p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(p), QPointF(vp->mapToGlobal(p)), button, buttons, Qt::NoModifier);
        // Sent to the header's viewport wherever the point lies, even above it, because a widget
        // keeps getting the mouse events while the button is held. Sending is immediate, so each
        // step is handled before the next.
        QApplication::sendEvent(vp, &e);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    QPoint last = start;
    for (const QPoint &p : path) {
        last = p.x() == INT_MIN ? QPoint(start.x(), p.y()) : p; // INT_MIN: straight up or down
        send(QEvent::MouseMove, last, Qt::NoButton, Qt::LeftButton);
    }
    // On release the button is named as the cause but is no longer among those held down, the way
    // Qt reports it.
    send(QEvent::MouseButtonRelease, last, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
}
} // namespace

TEST(DataGrid, HeaderDraggedToTheGroupByBoxLeavesNoTrace)
{
    const struct {
        const char *name;
        QStringList groupedBefore;
        bool sideways;   // moved along the header before going up to the box
        bool toBox;      // else back to where it started
        QStringList groupedAfter;
    } cases[] = {
        {"dropped on the box", {}, true, true, {"grupa"}},
        {"straight up to the box", {}, false, true, {"grupa"}},
        {"column already grouped", {"grupa"}, true, true, {"grupa"}},
        {"taken back", {}, true, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DataGrid g;
        g.setGroupByBoxVisible(true);
        g.setColumns(salesColumns());
        g.setRows(sales());
        g.setGroupBy(c.groupedBefore);
        g.resize(700, 300);
        g.show();
        QApplication::processEvents();
        QHeaderView *h = g.view()->header();
        QWidget *vp = h->viewport();
        // One text for each section with its number, its place, its width and a mark when hidden,
        // so one comparison catches a section moved, resized or left hidden by the drag.
        auto sectionsOf = [](QHeaderView *h) {
            QStringList out;
            for (int i = 0; i < h->count(); ++i)
                out << QStringLiteral("%1@%2:%3%4").arg(i).arg(h->visualIndex(i)).arg(h->sectionSize(i)).arg(h->isSectionHidden(i) ? "h" : "");
            return out;
        };
        auto sections = [&] { return sectionsOf(h); };
        // The sections of the same grid grouped without a drag (grouping widens the first column
        // by its indentation).
        DataGrid plain;
        plain.setGroupByBoxVisible(true);
        plain.setColumns(salesColumns());
        plain.setRows(sales());
        plain.setGroupBy(c.groupedAfter);
        plain.resize(700, 300);
        plain.show();
        QApplication::processEvents();
        // The state to end with comes from the second grid, which got the final grouping without a
        // drag, and not from the dragged grid before it was touched.
        const QStringList before = sectionsOf(plain.view()->header());
        const QWidgetList childrenBefore = g.findChildren<QWidget *>();
        auto *box = g.findChild<QWidget *>(QStringLiteral("GroupByBox"));
        // The middle of the box in the header viewport's coordinates. The box lies above the
        // header, so its y is negative there.
        const QPoint overBox = vp->mapFrom(&g, box->geometry().center());
        const int x = h->sectionViewportPosition(1) + 20;
        QList<QPoint> path;
        // These two points would make the header start moving the section, which has to be undone
        // when the drag goes on to the box.
        if (c.sideways)
            path << QPoint(x + 40, vp->height() / 2) << QPoint(x + 150, vp->height() / 2);
        if (c.toBox)
            path << QPoint(c.sideways ? overBox.x() : INT_MIN, overBox.y());
        else
            path << QPoint(x, vp->height() / 2);
        dragHeader(g, 1, path);

        EXPECT_EQ(g.engine().groupBy(), c.groupedAfter);
        EXPECT_EQ(sections(), before);
        // A press and release on a header also looks like a click, so a drag must not leave a sort
        // behind.
        EXPECT_TRUE(g.engine().sort().isEmpty());
        // Whatever the header shows to follow a dragged section must be hidden again after the
        // drop.
        for (QWidget *w : vp->findChildren<QWidget *>())
            EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
        for (QWidget *w : g.findChildren<QWidget *>())
            if (w->isVisible() && !childrenBefore.contains(w)) {
                EXPECT_TRUE(box->isAncestorOf(w)) << w->metaObject()->className();
            } // only the box's own buttons are new

        // The header is back to plain clicks: one sorts by its column.
        const QPoint first(h->sectionViewportPosition(0) + 10, vp->height() / 2);
        QTest::mouseClick(vp, Qt::LeftButton, {}, first);
        ASSERT_EQ(g.engine().sort().size(), 1);
        EXPECT_EQ(g.engine().sort().first().field, QStringLiteral("articol"));
    }
}

TEST(GridPrint, PagePlan)
{
    auto repeat = [](int n, int w) { return QList<int>(n, w); };
    // The list given as head stands before the range, as the fixed columns do on later pages:
    // range(12, 19, {0}) is column 0 and then 12 to 19.
    auto range = [](int from, int to, QList<int> head = {}) {
        for (int i = from; i <= to; ++i)
            head << i;
        return head;
    };
    const struct {
        const char *name;
        QList<int> widths;
        int fixed;
        bool landscapeChosen;
        bool landscape;
        double scale;
        QList<QList<int>> pages;
    } cases[] = {
        {"fits the portrait page", repeat(6, 100), 0, false, false, 1.0, {range(0, 5)}},
        {"kept in landscape when chosen", repeat(6, 100), 0, true, true, 1.0, {range(0, 5)}},
        {"shrunk on portrait above the smallest font", repeat(8, 100), 0, false, false, 700.0 / 800, {range(0, 7)}},
        {"too small on portrait: landscape", repeat(12, 100), 0, false, true, 1000.0 / 1200, {range(0, 11)}},
        {"too small on landscape: pages across with the fixed column", repeat(20, 100), 1, false, true, 7.0 / 9,
         {range(0, 11), range(12, 19, {0})}},
        {"two fixed columns head every page", repeat(30, 100), 2, false, true, 7.0 / 9,
         {range(0, 11), range(12, 21, {0, 1}), range(22, 29, {0, 1})}},
        {"a column wider than a page has a page of its own", {300, 2000, 300}, 0, false, true, 7.0 / 9, {{0}, {1}, {2}}},
        {"fixed columns wider than half a page are not repeated", {800, 400, 400, 400}, 1, false, true, 7.0 / 9,
         {{0, 1}, {2, 3}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The page is 700 wide upright and 1000 across, the font 9 points and the smallest allowed
        // 7. Twelve columns of 100 would print at 5.25 points upright, so the page is turned,
        // where 1000 / 1200 gives 7.5. For twenty columns that is 4.5, so the scale stops at 7/9;
        // a page then holds about 1285 units, twelve columns with the fixed one counted in.
        const PrintPagePlan plan = planPrintPages(c.widths, c.fixed, 700, 1000, c.landscapeChosen, 9, 7);
        EXPECT_EQ(plan.landscape, c.landscape);
        EXPECT_NEAR(plan.scale, c.scale, 1e-9);
        EXPECT_EQ(plan.pagesAcross, c.pages);
        EXPECT_GE(plan.scale * 9, 7 - 1e-9); // never below the smallest font
    }
}

namespace {
int pdfPages(const QByteArray &pdf)
{
    // The character after the name is counted along with it, so that the page tree's "/Type
    // /Pages" is not taken for a page.
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page ") + pdf.count("/Type /Page/") + pdf.count("/Type /Page>"));
}
bool pdfLandscape(const QByteArray &pdf)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("/MediaBox \\[\\s*0 0 ([0-9.]+) ([0-9.]+)"))
                                          .match(QString::fromLatin1(pdf));
    // Reads the first page size in the file and compares width with height; without a match the
    // answer is false.
    return m.hasMatch() && m.captured(1).toDouble() > m.captured(2).toDouble();
}
} // namespace

TEST(GridPrint, WideGridSpreadsOverPagesAcross)
{
    // Four columns fit one upright page; ninety-two cannot, even at the smallest font, so the same
    // code is checked on both sides of the choice.
    for (const int columns : {4, 92}) {
        SCOPED_TRACE(columns);
        QWidget window;
        window.setWindowTitle(QStringLiteral("Analiza Vanzari"));
        auto *g = new DataGrid(&window);
        QList<ColumnSpec> cols;
        RowSet::Builder b;
        for (int i = 0; i < columns; ++i) {
            cols << ColumnSpec{QStringLiteral("c%1").arg(i), QStringLiteral("Coloana %1").arg(i)};
            b.addColumn(QStringLiteral("c%1").arg(i), ColType::Text);
        }
        for (int r = 0; r < 3; ++r) {
            for (int i = 0; i < columns; ++i)
                b.set(i, QStringLiteral("r%1c%2").arg(r).arg(i));
            b.endRow();
        }
        g->setColumns(cols);
        g->setRows(b.finish());
        g->setFixedColumnCount(1);
        // No print title is set, so the window's title stands in for it.
        EXPECT_EQ(g->printTitle(), QStringLiteral("Analiza Vanzari"));

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("wide.pdf"));
        PrintPagePlan plan;
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            // The printer starts upright, so a landscape page at the end comes from the plan and
            // not from the printer's setting.
            printer.setPageOrientation(QPageLayout::Portrait);
            plan = g->printPlan(&printer);
            g->print(&printer);
            EXPECT_EQ(printer.pageLayout().orientation() == QPageLayout::Landscape, plan.landscape);
        }
        QFile pdf(file);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        if (columns == 4) {
            EXPECT_FALSE(plan.landscape);
            EXPECT_EQ(plan.pagesAcross.size(), 1);
            EXPECT_EQ(pdfPages(bytes), 1);
            EXPECT_FALSE(pdfLandscape(bytes));
        } else {
            EXPECT_TRUE(plan.landscape);
            EXPECT_GE(plan.pagesAcross.size(), 5);
            EXPECT_EQ(pdfPages(bytes), plan.pagesAcross.size()); // three rows: one page down
            EXPECT_TRUE(pdfLandscape(bytes));
            // A font sized in pixels reports -1 points, so the real size is then asked from
            // QFontInfo.
            const double points = g->font().pointSizeF() > 0 ? g->font().pointSizeF() : QFontInfo(g->font()).pointSizeF();
            EXPECT_GE(plan.scale * points, DataGrid::minPrintFontPoints - 1e-9);
            for (const QList<int> &page : plan.pagesAcross)
                EXPECT_EQ(page.first(), 0); // the fixed column heads every page
        }
    }
}

// Footer summaries worked out ahead (a column a thread over the grid's own rows, one after another
// over another source) show what the footer's own paint would, and give way to new values.
TEST(DataGrid, FooterSummariesWorkedOutAheadAreThoseOfThePaintAndFollowChanges)
{
    RomanianLocale ro;
    const struct {
        QList<ColumnSpec> columns;
        RowSet rows;
    } cases[] = {{salesColumns(), sales()}, {marginColumns(), margins()}};
    for (const auto &c : cases) {
        // Two grids of the same rows: one works out a footer when it is asked for, the other has
        // them all ready beforehand, and both must show the same text.
        DataGrid lazy, ahead;
        for (DataGrid *g : {&lazy, &ahead}) {
            g->setColumns(c.columns);
            g->setRows(c.rows);
        }
        ahead.computeFooterSummaries();
        int shown = 0;
        for (int col = 0; col < c.columns.size(); ++col) {
            EXPECT_EQ(ahead.footerText(col), lazy.footerText(col)) << col;
            shown += ahead.footerText(col).isEmpty() ? 0 : 1;
        }
        // Blank footers would match each other too, so at least two must have text: quantity and
        // value for the sales, and margin, cost and ratio for the margins.
        EXPECT_GE(shown, 2);
    }

    EditableSource src;
    DataGrid g;
    showEditableSales(src, g);
    g.computeFooterSummaries();
    // Prepared before the edit, so the new sum of 57 shows that a prepared footer is thrown away
    // when its row changes.
    EXPECT_EQ(g.footerText(3), QStringLiteral("22"));
    EXPECT_TRUE(g.model()->setData(g.model()->indexOfPosition(1, 3), 40));
    EXPECT_EQ(g.footerText(3), QStringLiteral("57"));
    g.setFilter({});
    // Worked out ahead once more over the edited source: the edited cell has no stored integer, so
    // the sum must take the 40 through the source and not the 5 in the rows below it.
    g.computeFooterSummaries();
    EXPECT_EQ(g.footerText(3), QStringLiteral("57"));
}
