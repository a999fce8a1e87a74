// The comparative sales forms over their views: the 24-month period, the year rows with their
// month and weekday columns, the weeks, the grids' columns, formats and sums, and what each
// form keeps when hidden.
#include "menu_helpers.h"
#include "analyses/base/analysis_form.h"
#include "analyses/comparative/comparative_forms.h"
#include "db/dm_kuv.h"
#include "forms/all_forms.h"
#include "platform/clock.h"
#include "shell/frm_grid_style.h"
#include "shell/frm_menu_analiza.h"
#include "shell/startup.h"
#include "test_support.h"
#include "ui/data_grid.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"
#include "ui/grid_source.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <optional>

using analyses::AnalysisForm;
using testing_support::Harness;
using testing_support::scalar;
using testing_support::sql;
using testing_support::TestDb;

namespace {

using testing_support::findById;
using testing_support::clickMenuItem;

// Pins platform::setClock to one day at 10:00 for as long as the object lives; the destructor
// hands over an empty function, so the pinned day does not outlast the scope. A test must build it
// before the show whose default dates it wants to control.
struct FixedClock {
    // The lambda copies d, because the clock is called long after the constructor's reference
    // argument may be gone.
    explicit FixedClock(const QDate &d) { platform::setClock([d] { return QDateTime(d, QTime(10, 0)); }); }
    ~FixedClock() { platform::setClock({}); }
};

// Sales of two articles to one customer, far from the demo's dates: A sold for 100 on
// 2023-01-15, 150 on 2024-01-10 and 50 on 2024-02-03 (a cancelled invoice of 2024-01-20 does not
// count); B sold on days around the turn of the year for the weeks.
const char *const vanzariA = R"sql(
insert into grupa_articol (grupa_articol, den_grupa_articol) values ('Grupa comp', 'Comparativ');
insert into articol (articol, cod_art, um, proc_tva, grupa_articol, da_nu_stocabil) values
    ('Comparativ A', 'CA1', 'buc', 19, 'Grupa comp', true),
    ('Comparativ B', 'CB1', 'buc', 9, 'Alimentare', true);
insert into partener (partener, cod_cci, da_nu_persoana_juridica, gr_partener, data_ins) values
    ('Client Comp SRL', 'RO91000001', true, 'CLIENTI', '2020-05-01');
insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, data_listare, data_anulare, comisionar) values
    ('2023-01-15', 'FactCI', 'C1', 'Client Comp SRL', 'Lei', 1, '2023-01-15 10:00', null, 'ANA'),
    ('2024-01-10', 'FactCI', 'C2', 'Client Comp SRL', 'Lei', 1, '2024-01-10 10:00', null, 'ANA'),
    ('2024-01-20', 'FactCI', 'CX', 'Client Comp SRL', 'Lei', 1, '2024-01-20 10:00', '2024-01-20 12:00', 'ANA'),
    ('2024-02-03', 'FactCI', 'C3', 'Client Comp SRL', 'Lei', 1, '2024-02-03 10:00', null, 'ANA');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, pret_stoc) values
    ('2023-01-15', 'FactCI', 'C1', 1, 'Comparativ A', 1, 100, 19, 60),
    ('2024-01-10', 'FactCI', 'C2', 1, 'Comparativ A', 1.5, 100, 19, 60),
    ('2024-01-20', 'FactCI', 'CX', 1, 'Comparativ A', 10, 100, 19, 60),
    ('2024-02-03', 'FactCI', 'C3', 1, 'Comparativ A', 1, 50, 19, 30);
)sql";

// B: 2024-01-01 is a Monday, 2024-01-07 the Sunday of the same week, 2024-01-08 the next Monday;
// 2023-01-01 is a Sunday (week 1), 2023-01-02 the Monday of week 2.
const char *const vanzariB = R"sql(
insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, data_listare, comisionar) values
    ('2024-01-01', 'FactCI', 'Z1', 'Client Comp SRL', 'Lei', 1, '2024-01-01 10:00', 'ANA'),
    ('2024-01-07', 'FactCI', 'Z2', 'Client Comp SRL', 'Lei', 1, '2024-01-07 10:00', 'ANA'),
    ('2024-01-08', 'FactCI', 'Z3', 'Client Comp SRL', 'Lei', 1, '2024-01-08 10:00', 'ANA'),
    ('2023-01-01', 'FactCI', 'Z4', 'Client Comp SRL', 'Lei', 1, '2023-01-01 10:00', 'ANA'),
    ('2023-01-02', 'FactCI', 'Z5', 'Client Comp SRL', 'Lei', 1, '2023-01-02 10:00', 'ANA');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, pret_stoc) values
    ('2024-01-01', 'FactCI', 'Z1', 1, 'Comparativ B', 1, 10, 9, 5),
    ('2024-01-07', 'FactCI', 'Z2', 1, 'Comparativ B', 1, 20, 9, 5),
    ('2024-01-08', 'FactCI', 'Z3', 1, 'Comparativ B', 1, 30, 9, 5),
    ('2023-01-01', 'FactCI', 'Z4', 1, 'Comparativ B', 1, 40, 9, 5),
    ('2023-01-02', 'FactCI', 'Z5', 1, 'Comparativ B', 1, 50, 9, 5);
)sql";

// Registry keys of the four forms, compared as exact text: form() looks the form up by them, and
// the menu test asks for the opened instance with the same strings.
const char *const produs = "TfrmAnaliza_comparativa_vanzari";
const char *const partener = "TfrmAnaliza_comparativa_vanzari_partener";
const char *const articol = "TfrmAnaliza_comparativa_vanzari_articol";
const char *const zile = "TfrmAnaliza_comparativa_vanzari_ZileSaptamana";

// Fetches the form through the registry and narrows it to AnalysisForm. qobject_cast gives null
// for an object of another class and the callers use the result at once, so className must name a
// registered form derived from AnalysisForm.
AnalysisForm *form(const char *className)
{
    return qobject_cast<AnalysisForm *>(ui::FormRegistry::instance().get(QLatin1String(className)));
}

// Lists the field names in the order of the grid's column specs, so comparing the result with an
// expected list checks the order as well as the presence of the columns.
QStringList fields(const AnalysisForm &f)
{
    QStringList out;
    for (const ui::ColumnSpec &c : f.grid()->columns())
        out << c.field;
    return out;
}

// Counts rows at the grid's source rather than in the view. A grid without a source counts as 0,
// so a form that detaches its source on close and one that empties it look the same to the hiding
// test.
int gridRows(const AnalysisForm &f)
{
    return f.grid()->source() ? f.grid()->source()->rowCount() : 0;
}

// A number with the locale's decimal separator (no thousands in these values).
QString dec(const char *text)
{
    // With a comma locale "1.5" becomes "1,5". Every dot is replaced, so the argument must hold
    // the decimal point only and no dots for thousands.
    return QString::fromLatin1(text).replace(QLatin1Char('.'), QLocale().decimalPoint());
}

// The row of a key and year in a form's result; -1 when absent.
int rowOf(const AnalysisForm &f, const QString &keyField, const QString &key, double year,
          std::optional<std::pair<double, int>> monthWeek = std::nullopt)
{
    // Takes the first match in result order. The weekday form can have several rows for one
    // product and year, so its callers also pass month and week; without that pair the first week
    // of the year found would win. Exact comparison of doubles is fine here, as years, months and
    // weeks are small whole numbers.
    const db::RowSet &r = f.rows();
    for (int i = 0; i < r.rowCount(); ++i)
        if (r.text(i, keyField) == key && r.toDouble(i, QStringLiteral("an")) == year
            && (!monthWeek || (r.toDouble(i, QStringLiteral("luna")) == monthWeek->first
                               && r.toDouble(i, QStringLiteral("saptamana")) == monthWeek->second)))
            return i;
    return -1;
}

} // namespace

// Fixture for the tests that drive the forms directly. Each test starts with the sales of article
// A, and those that need article B add vanzariB themselves, which is why the expected row counts
// differ between tests.
class Comparative : public testing_support::ConnectedTest {
protected:
    void SetUp() override
    {
        // The base fixture has to be ready before its database is used. vanzariA must also precede
        // any vanzariB, since it inserts the customer and the article "Comparativ B" that the
        // second script refers to.
        ConnectedTest::SetUp();
        sql(db.name(), QString::fromUtf8(vanzariA));
    }
    // Runs a search as an operator would and leaves the form open for the caller. The default
    // period covers every sale of both scripts. Tests call it again for the same class and go on
    // using their earlier pointer, which relies on the registry handing back the same instance.
    AnalysisForm *searched(const char *className, const QDate &start = QDate(2022, 3, 31), const QDate &end = QDate(2024, 3, 31))
    {
        AnalysisForm *f = form(className);
        // Showing comes before setting the dates, because each show resets the period to the last
        // 24 months and would overwrite them.
        f->show();
        f->dataIncep()->setDate(start);
        f->dataSf()->setDate(end);
        f->btnCauta()->click();
        // Any message the search raised fails the test and its text is printed. EXPECT is used
        // since ASSERT can't be placed in a function that returns a value.
        EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
        return f;
    }
};

// The default period is the last 24 months to today at every show (a shorter month clips the
// day), whatever the operator chose before; a search writes the two dates and nothing else.
TEST_F(Comparative, EveryShowSetsTheLast24MonthsAndTheSearchWritesOnlyThePeriod)
{
    for (const char *cls : {produs, partener, articol, zile}) {
        SCOPED_TRACE(cls);
        AnalysisForm *f = form(cls);
        const struct {
            // From 2024-02-29 the start falls on 2022-02-28, as 2022 has no 29 February. The third
            // entry repeats the first to show that the start is worked out from today each time: a
            // start carried over from the clipped 28th would not return to the 31st.
            QDate today, start;
        } shows[] = {{{2024, 3, 31}, {2022, 3, 31}}, {{2024, 2, 29}, {2022, 2, 28}}, {{2024, 3, 31}, {2022, 3, 31}}};
        for (const auto &s : shows) {
            // Built inside the loop so that each pass has its own day, set before the show that
            // reads it.
            FixedClock clock(s.today);
            f->show();
            EXPECT_EQ(f->dataIncep()->date(), s.start);
            EXPECT_EQ(f->dataSf()->date(), s.today);
            f->dataIncep()->setDate(QDate(2020, 1, 1)); // the operator's choice, forgotten at the next show
            // Closing makes the next pass a real show; calling show() on a form that is already
            // visible would not trigger the reset.
            f->close();
        }
    }

    // Puts recognisable values in the two neighbouring columns first, so a search that rewrote the
    // whole row would be noticed when they are read back.
    dm->exec(db::Conn::pgConn, QStringLiteral("update data_list set moneda_raportare = 'EUR', curs_raportare = 4.97"));
    FixedClock clock(QDate(2024, 3, 31));
    // 2023-11-15 differs from the 24-month default of 2022-03-31, so finding it in data_list
    // proves that the date came from the edit and not from the default.
    searched(produs, QDate(2023, 11, 15), QDate(2024, 3, 31));
    // The checks below read by position, so the order of the selected columns matters: 0 and 1 are
    // the dates, 2 the currency and 3 the rate.
    const db::RowSet row = dm->query(db::Conn::pgConn, QStringLiteral("select data_incep, data_sf, moneda_raportare, curs_raportare from data_list"));
    EXPECT_EQ(row.date(0, 0), QDate(2023, 11, 15));
    EXPECT_EQ(row.date(0, 1), QDate(2024, 3, 31));
    EXPECT_EQ(row.text(0, 2), QStringLiteral("EUR"));
    EXPECT_DOUBLE_EQ(row.toDouble(0, 3), 4.97);
}

// One row per product and year with the year's months; the group of the product sums them;
// a later start leaves the earlier year out; the group filter keeps the group's products.
TEST_F(Comparative, TheProductFormPutsEachYearOnARowWithItsMonths)
{
    AnalysisForm *f = searched(produs);
    // Article A sold in two years, hence two rows. The count is asserted before any row is read.
    ASSERT_EQ(f->rows().rowCount(), 2);
    EXPECT_EQ(f->LabelNo()->text(), QStringLiteral("Nr.Inregistrari:2"));
    EXPECT_TRUE(f->LabelNo()->isVisible());
    // January 2024 is 1.5 x 100 = 150, and with February's 50 the year makes 200. The cancelled
    // invoice would have added 10 x 100 = 1000 to January, so these figures also prove that it is
    // left out.
    const struct {
        double year, jan, feb, total;
    } years[] = {{2023, 100, 0, 100}, {2024, 150, 50, 200}};
    for (const auto &y : years) {
        const int r = rowOf(*f, QStringLiteral("produs"), QStringLiteral("Comparativ A"), y.year);
        ASSERT_GE(r, 0) << y.year;
        EXPECT_EQ(f->rows().text(r, QStringLiteral("cod")), QStringLiteral("CA1"));
        EXPECT_EQ(f->rows().text(r, QStringLiteral("grupa")), QStringLiteral("Grupa comp"));
        EXPECT_DOUBLE_EQ(f->rows().toDouble(r, QStringLiteral("jan_01")), y.jan);
        EXPECT_DOUBLE_EQ(f->rows().toDouble(r, QStringLiteral("feb_02")), y.feb);
        EXPECT_DOUBLE_EQ(f->rows().toDouble(r, QStringLiteral("mar_03")), 0); // no sales: 0, not empty
        EXPECT_FALSE(f->rows().isNull(r, QStringLiteral("dec_12")));
        EXPECT_DOUBLE_EQ(f->rows().toDouble(r, QStringLiteral("total")), y.total);
    }
    // Grouping by product puts both years of A in one group, whose footers add the year rows:
    // January 100 + 150 = 250 and total 100 + 200 = 300.
    f->grid()->setGroupBy({QStringLiteral("produs")});
    ASSERT_EQ(f->grid()->engine().groups().size(), 1u);
    EXPECT_TRUE(f->grid()->groupFootersVisible());
    EXPECT_EQ(f->grid()->groupFooterText(0, f->grid()->columnIndex(QStringLiteral("jan_01"))), QStringLiteral("250"));
    EXPECT_EQ(f->grid()->groupFooterText(0, f->grid()->columnIndex(QStringLiteral("total"))), QStringLiteral("300"));
    // Group footers only: the footer row stays empty.
    EXPECT_TRUE(f->grid()->footerText(f->grid()->columnIndex(QStringLiteral("total"))).isEmpty());
    // The grouping is taken off again because the checks further down address visible positions as
    // plain data rows.
    f->grid()->setGroupBy({});

    // The sale of 2023-01-15 lies before this start, so the 2023 row disappears altogether instead
    // of staying with zeros. The 2024 sales are inside the period and keep their row.
    searched(produs, QDate(2023, 11, 15));
    ASSERT_EQ(f->rows().rowCount(), 1);
    EXPECT_DOUBLE_EQ(f->rows().toDouble(0, QStringLiteral("an")), 2024);
    EXPECT_EQ(f->LabelNo()->text(), QStringLiteral("Nr.Inregistrari:1"));

    sql(db.name(), QString::fromUtf8(vanzariB));
    searched(produs);
    // B has sales in 2023 and in 2024, so it adds two year rows to the two of A.
    ASSERT_EQ(f->rows().rowCount(), 4);
    QStringList offered;
    for (int i = 0; i < f->ComboBox1()->count(); ++i)
        offered << f->ComboBox1()->itemText(i);
    EXPECT_EQ(offered, (QStringList{"produs", "cod", "grupa"}));
    // The field is chosen first, then the text typed. The filter acts on the rows already loaded,
    // with no new click on the search button. "grupa c" finds "Grupa comp", so part of the value
    // is enough and case is ignored.
    f->ComboBox1()->setCurrentText(QStringLiteral("grupa"));
    f->Edit1()->setText(QStringLiteral("grupa c"));
    EXPECT_EQ(f->grid()->visibleRowCount(), 2);
    for (int p = 0; p < f->grid()->visibleRowCount(); ++p)
        EXPECT_EQ(f->grid()->cellText(p, f->grid()->columnIndex(QStringLiteral("produs"))), QStringLiteral("Comparativ A"));
    // Now only B's group "Alimentare" matches, which leaves B's two year rows.
    f->Edit1()->setText(QStringLiteral("Alim"));
    EXPECT_EQ(f->grid()->visibleRowCount(), 2);
}

// Weeks start on Monday and week 1 holds 1 January; each weekday has its column.
TEST_F(Comparative, TheWeekdayFormCountsWeeksFromTheOneHolding1January)
{
    sql(db.name(), QString::fromUtf8(vanzariB));
    AnalysisForm *f = searched(zile);
    // The total belongs to the week's row, not to the day. The first two cases read the same row,
    // where Monday's 10 and Sunday's 20 make 30; the next week's total is also 30, but from its
    // single Monday sale.
    const struct {
        double year, month;
        int week;
        const char *day;
        double value, total;
    } cases[] = {
        {2024, 1, 1, "luni", 10, 30},     // Monday 2024-01-01
        {2024, 1, 1, "duminica", 20, 30}, // Sunday 2024-01-07, the same week
        {2024, 1, 2, "luni", 30, 30},     // Monday 2024-01-08
        {2023, 1, 1, "duminica", 40, 40}, // Sunday 2023-01-01
        {2023, 1, 2, "luni", 50, 50},     // Monday 2023-01-02
    };
    for (const auto &c : cases) {
        // Year alone would not do here: B has two rows in 2023 and two in 2024, told apart by the
        // week.
        const int r = rowOf(*f, QStringLiteral("produs"), QStringLiteral("Comparativ B"), c.year, std::pair{c.month, c.week});
        ASSERT_GE(r, 0) << c.year << " " << c.week << " " << c.day;
        EXPECT_DOUBLE_EQ(f->rows().toDouble(r, QLatin1String(c.day)), c.value) << c.year << " " << c.week << " " << c.day;
        EXPECT_DOUBLE_EQ(f->rows().toDouble(r, QStringLiteral("total")), c.total);
        // Nothing was sold on a Tuesday, so that column must read 0 in each of these rows.
        EXPECT_DOUBLE_EQ(f->rows().toDouble(r, QStringLiteral("marti")), 0);
    }
    // A's 2023-01-15, a Sunday of week 3.
    const int a = rowOf(*f, QStringLiteral("produs"), QStringLiteral("Comparativ A"), 2023, std::pair{1.0, 3});
    // In 2023 week 1 is the single Sunday 1 January, week 2 runs from the 2nd to the 8th and week
    // 3 from the 9th to the 15th, so this sale falls on the last day of week 3.
    ASSERT_GE(a, 0);
    EXPECT_DOUBLE_EQ(f->rows().toDouble(a, QStringLiteral("duminica")), 100);
    // The label is compared with the size of the result itself, so it stays right if more sales
    // are added to the scripts.
    EXPECT_EQ(f->LabelNo()->text(), QStringLiteral("Nr.Inregistrari:%1").arg(f->rows().rowCount()));
    // The weeks' group footers sum whole numbers.
    f->grid()->setGroupBy({QStringLiteral("produs")});
    // Records that B's group was really met; without it, a loop that matched no group would pass
    // with nothing checked.
    bool seen = false;
    for (int g = 0; g < int(f->grid()->engine().groups().size()); ++g)
        if (f->grid()->groupText(g).endsWith(QStringLiteral("Comparativ B"))) {
            // B's three Monday sales across both years: 10 + 30 + 50 = 90, shown without decimals.
            EXPECT_EQ(f->grid()->groupFooterText(g, f->grid()->columnIndex(QStringLiteral("luni"))), QStringLiteral("90"));
            seen = true;
        }
    EXPECT_TRUE(seen);
}

// The partner and article forms: three measures per month and for the year, with the partner's
// group, agent and entry date; their formats and sums.
TEST_F(Comparative, PartnerAndArticleFormsShowQuantitySalesAndStockValuePerMonth)
{
    AnalysisForm *p = searched(partener);
    ASSERT_EQ(p->rows().rowCount(), 2);
    // Sales value is quantity times price and stock value is quantity times stock price. For
    // January 2024 that gives 1.5 x 100 = 150 and 1.5 x 60 = 90; with February's 50 and 30 the
    // year ends at 200 and 120, on a quantity of 1.5 + 1 = 2.5.
    const struct {
        double year;
        const char *field;
        double value;
    } cells[] = {{2023, "cant_ian", 1},        {2023, "val_vinz_ian", 100}, {2023, "val_stoc_ian", 60},
                 {2023, "cant_total", 1},      {2023, "val_stoc_feb", 0},   {2024, "cant_ian", 1.5},
                 {2024, "val_vinz_ian", 150},  {2024, "val_stoc_ian", 90},  {2024, "cant_feb", 1},
                 {2024, "val_vinz_feb", 50},   {2024, "val_stoc_feb", 30},  {2024, "cant_total", 2.5},
                 {2024, "val_vinz_total", 200}, {2024, "val_stoc_total", 120}};
    for (const auto &c : cells) {
        const int r = rowOf(*p, QStringLiteral("partener"), QStringLiteral("Client Comp SRL"), c.year);
        ASSERT_GE(r, 0);
        EXPECT_DOUBLE_EQ(p->rows().toDouble(r, QLatin1String(c.field)), c.value) << c.year << " " << c.field;
        // Agent, group and entry date come from the customer and its invoices, so they must be the
        // same on both year rows.
        EXPECT_EQ(p->rows().text(r, QStringLiteral("comisionar")), QStringLiteral("ANA"));
        EXPECT_EQ(p->rows().text(r, QStringLiteral("gr_partener")), QStringLiteral("CLIENTI"));
        EXPECT_EQ(p->rows().date(r, QStringLiteral("data_ins")), QDate(2020, 5, 1));
    }
    // The partner form stays open with its result, as the format checks below go back to it.
    AnalysisForm *a = searched(articol);
    const int r = rowOf(*a, QStringLiteral("articol"), QStringLiteral("Comparativ A"), 2024);
    ASSERT_GE(r, 0);
    EXPECT_DOUBLE_EQ(a->rows().toDouble(r, QStringLiteral("val_vinz_total")), 200);
    EXPECT_DOUBLE_EQ(a->rows().toDouble(r, QStringLiteral("cant_ian")), 1.5);

    // One cell of each format: values "#,###,##0.00" in the partner form (quantities as they
    // are), every measure "#0.##" in the article form; the footers of each.
    const int pr = rowOf(*p, QStringLiteral("partener"), QStringLiteral("Client Comp SRL"), 2024);
    // A position in the grid is not the same thing as a row number in the result, so the 2024 row
    // is looked for again among the visible rows. One customer has sales here, so the year is
    // enough to identify it.
    int pos = -1;
    for (int i = 0; i < p->grid()->visibleRowCount(); ++i)
        if (p->grid()->cellValue(i, p->grid()->columnIndex(QStringLiteral("an"))).toDouble() == 2024)
            pos = i;
    ASSERT_GE(pos, 0);
    ASSERT_GE(pr, 0);
    EXPECT_EQ(p->grid()->cellText(pos, p->grid()->columnIndex(QStringLiteral("val_vinz_ian"))), dec("150.00"));
    EXPECT_EQ(p->grid()->cellText(pos, p->grid()->columnIndex(QStringLiteral("cant_ian"))), dec("1.5"));
    // The footer adds both years: 100 + 200 = 300.00 in value and 1 + 2.5 = 3.50 in quantity. The
    // quantity footer has two fixed decimals although the quantity cells show "1.5".
    EXPECT_EQ(p->grid()->footerText(p->grid()->columnIndex(QStringLiteral("val_vinz_total"))), dec("300.00"));
    EXPECT_EQ(p->grid()->footerText(p->grid()->columnIndex(QStringLiteral("cant_total"))), dec("3.50"));
    int apos = -1;
    // Column 0 of the article form is the article name, so name and year together pick the row.
    for (int i = 0; i < a->grid()->visibleRowCount(); ++i)
        if (a->grid()->cellText(i, 0) == QStringLiteral("Comparativ A")
            && a->grid()->cellValue(i, a->grid()->columnIndex(QStringLiteral("an"))).toDouble() == 2024)
            apos = i;
    ASSERT_GE(apos, 0);
    // "#0.##" drops decimals that are zero, and the separator with them, so the expected text is
    // the same in every locale and needs no dec().
    EXPECT_EQ(a->grid()->cellText(apos, a->grid()->columnIndex(QStringLiteral("val_vinz_ian"))), QStringLiteral("150"));
    EXPECT_EQ(a->grid()->cellText(apos, a->grid()->columnIndex(QStringLiteral("cant_ian"))), dec("1.5"));
    EXPECT_EQ(a->grid()->footerText(a->grid()->columnIndex(QStringLiteral("cant_total"))), dec("3.5"));
    a->grid()->setGroupBy({QStringLiteral("articol")});
    // The group footer has its own format: the same sum of 3.5 appears here with two fixed
    // decimals, while the grid's footer above leaves the trailing zero out.
    EXPECT_EQ(a->grid()->groupFooterText(0, a->grid()->columnIndex(QStringLiteral("cant_total"))), dec("3.50"));
}

// The year is shown as a number without a thousands separator, in its cells and its group rows.
TEST_F(Comparative, YearsAreShownWithoutAThousandsSeparator)
{
    sql(db.name(), QString::fromUtf8(vanzariB));
    // The loop variable hides the helper form() inside this body; searched() still reaches the
    // helper, because it is defined outside.
    for (const char *form : {produs, partener, articol, zile}) {
        AnalysisForm *f = searched(form);
        ui::DataGrid *g = f->grid();
        const int an = g->columnIndex(QStringLiteral("an"));
        ASSERT_GT(g->visibleRowCount(), 0) << form;
        QStringList years;
        for (int p = 0; p < g->visibleRowCount(); ++p)
            years << g->cellText(p, an);
        // Several rows share a year, so repeats are removed and the rest sorted. The comparison
        // then doesn't depend on row order, yet a single cell formatted as "2,024" would remain as
        // an extra entry.
        years.removeDuplicates();
        years.sort();
        EXPECT_EQ(years, (QStringList{"2023", "2024"})) << form;
        // A group row builds its text from the column caption, " : " and the value, so the year's
        // format has to hold there as well as in the cells.
        g->setGroupBy({QStringLiteral("an")});
        QStringList groups;
        for (int group : g->engine().topGroups())
            groups << g->groupText(group);
        groups.sort();
        EXPECT_EQ(groups, (QStringList{g->captionOf(QStringLiteral("an")) + QStringLiteral(" : 2023"),
                                       g->captionOf(QStringLiteral("an")) + QStringLiteral(" : 2024")}))
            << form;
        g->setGroupBy({});
    }
}

// The columns in their order; the count, the plain look, and what hiding keeps, per form.
TEST_F(Comparative, ColumnsCountAndHidingPerForm)
{
    // Per month, then for the year: quantity, sales value and stock value, as the views name them.
    const QStringList measures{
        "cant_ian",   "val_vinz_ian",   "val_stoc_ian",   "cant_feb", "val_vinz_feb", "val_stoc_feb",
        "cant_mar",   "val_vinz_mar",   "val_stoc_mar",   "cant_apr", "val_vinz_apr", "val_stoc_apr",
        "cant_mai",   "val_vinz_mai",   "val_stoc_mai",   "cant_jun", "val_vinz_jun", "val_stoc_jun",
        "cant_jul",   "val_vinz_jul",   "val_stoc_jul",   "cant_aug", "val_vinz_aug", "val_stoc_aug",
        "cant_sep",   "val_vinz_sep",   "val_stoc_sep",   "cant_oct", "val_vinz_oct", "val_stoc_oct",
        "cant_noi",   "val_vinz_noi",   "val_stoc_noi",   "cant_dec", "val_vinz_dec", "val_stoc_dec",
        "cant_total", "val_vinz_total", "val_stoc_total",
    };
    // The product form's view names its months differently from the measures above, "jan_01"
    // against "ian", so it needs a list of its own.
    const QStringList months = {"jan_01", "feb_02", "mar_03", "apr_04", "may_05", "jun_06",
                                "jul_07", "aug_08", "sep_09", "oct_10", "nov_11", "dec_12"};
    // What sets the forms apart. count tells whether the record count label is visible, and
    // keepsRows whether the grid still has its rows after closing; the two forms that show the
    // count are the ones that drop their rows. layoutKey is the name the grid's layouts are stored
    // under, and the captions include their outer spaces.
    const struct {
        const char *cls;
        QStringList columns;
        bool count, keepsRows;
        const char *layoutKey, *periodCaption;
    } forms[] = {
        {produs, QStringList{"produs", "an", "total"} + months + QStringList{"cod", "grupa"}, true, false,
         "analiza comparativa vanzari", " Perioada contabila dorita "},
        {partener, QStringList{"partener", "gr_partener", "comisionar"} + measures + QStringList{"data_ins", "an"}, false, true,
         "analiza comparativa partener", " Perioada "},
        {articol, QStringList{"articol"} + measures + QStringList{"an"}, false, true, "analiza comparativa articol", " Perioada "},
        {zile,
         QStringList{"produs", "an", "luna", "saptamana", "luni", "marti", "miercuri", "joi", "vineri", "sambata", "duminica",
                     "total", "cod", "grupa"},
         true, false, "analiza comparata vanz_zile", " Perioada contabila dorita "},
    };
    for (const auto &c : forms) {
        SCOPED_TRACE(c.cls);
        AnalysisForm *f = searched(c.cls);
        // Compares the whole list, so a column that is added, lost or moved fails here.
        EXPECT_EQ(fields(*f), c.columns);
        EXPECT_EQ(f->LabelNo()->isVisible(), c.count);
        EXPECT_TRUE(f->grid()->styleSheetName().isEmpty());
        // the layout button opens the store on the form's key
        ASSERT_NE(f->btnLayout(), nullptr);
        // The click must both open the layout form and hand it this grid's name, which is checked
        // in its row set and in its label.
        f->btnLayout()->click();
        EXPECT_TRUE(shell::frmGridStyle().isVisible());
        EXPECT_EQ(shell::frmGridStyle().rows()->gridName(), QLatin1String(c.layoutKey));
        EXPECT_EQ(shell::frmGridStyle().gridLabel()->text(), QLatin1String(c.layoutKey));
        // The same layout form serves each pass, so it is closed here; left open, it would make
        // the next visibility check pass without the click having worked.
        shell::frmGridStyle().close();
        EXPECT_EQ(f->btnCauta()->toolTip(), QStringLiteral("cauta"));
        auto *box = f->findChild<QGroupBox *>(QStringLiteral("Perioada"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->title(), QLatin1String(c.periodCaption));
        // Counted before closing and required to be above 0, since with an empty grid keeping the
        // rows and dropping them would give the same result.
        const int shown = gridRows(*f);
        EXPECT_GT(shown, 0);
        f->close();
        EXPECT_EQ(gridRows(*f), c.keepsRows ? shown : 0);
    }
}

// Fixture for the path through the menu. It registers the forms itself and leaves connecting to
// shell::startUp, which gets the test database's parameters.
class ComparativeMenu : public ::testing::Test {
protected:
    void SetUp() override { forms::registerAllForms(); }
    // Destroys the form instances while h and db still exist, as the fixture's members go only
    // after TearDown.
    void TearDown() override { ui::FormRegistry::instance().destroyInstances(); }
    Harness h;
    TestDb db;
};

// Each menu id opens its form, the comparative ones and the negotiated-price analysis.
TEST_F(ComparativeMenu, EachMenuIdOpensItsForm)
{
    // The session is held for the whole test because the menu is reached through it.
    shell::Session s = shell::startUp(db.parameters());
    s.menu->show();
    const struct {
        // The id is matched against the menu tree as exact text, including the brackets and the
        // plus sign; cls is the registry name expected to open.
        const char *id, *cls;
    } items[] = {{"Analiza Comparativa Vanzari (pe luni)", produs},
                 {"Analiza Comparativa Vanzari (pe luni si parteneri)", partener},
                 {"Analiza Comparativa Vanzari (pe luni +val.stoc)", articol},
                 {"Analiza Comparativa Vanzari (pe zilele saptamanii)", zile},
                 {"Analiza Vanzari cu Preturi Negociate", "TfrmAnalizaVanzariCuPreturiNegociate"}};
    for (const auto &c : items) {
        QTreeWidgetItem *item = findById(s.menu->tree(), QLatin1String(c.id));
        ASSERT_NE(item, nullptr) << c.id;
        clickMenuItem(s.menu->tree(), item);
        // Asked for after the click, so a null here means that the menu item did not create its
        // form.
        QWidget *w = ui::FormRegistry::instance().instanceOf(QLatin1String(c.cls));
        ASSERT_NE(w, nullptr) << c.id;
        EXPECT_TRUE(w->isVisible()) << c.id;
    }
    // Checked once after all the items: opening the forms one after another, with the earlier ones
    // still open, must raise no message.
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
}
