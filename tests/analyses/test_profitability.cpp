// The cost and result analyses against their views and functions, driven as the operator does.
#include "analyses/base/analysis_form.h"
#include "analyses/holding/holding_forms.h"
#include "analyses/profitability/profitability_forms.h"
#include "db/dm_kuv.h"
#include "platform/clock.h"
#include "platform/convert.h"
#include "shell/login_state.h"
#include "shell/menu_dispatch.h"
#include "test_support.h"
#include "ui/chart_view.h"
#include "ui/data_grid.h"
#include "ui/date_edit.h"
#include "ui/grid_display_model.h"
#include "ui/form_registry.h"
#include "ui/pivot_grid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QTimer>
#include <gtest/gtest.h>

using analyses::AnalysisForm;
using db::Conn;
using shell::gl;
using testing_support::scalar;
using testing_support::sql;
namespace prof = analyses::profitability;

namespace {

// Scans from the top and returns the first row whose text in the field equals the value, or -1
// when none does. The result is not checked here: tests either assert it is at least 0 or pass it
// straight on, so a missing row then shows up in the reads that follow.
int rowOf(const db::RowSet &rows, const char *field, const QString &value)
{
    for (int r = 0; r < rows.rowCount(); ++r)
        if (rows.text(r, QLatin1String(field)) == value)
            return r;
    return -1;
}

// Reads a cell as a number for comparison with amounts worked out by hand. Where the difference
// between an empty cell and a zero matters, tests ask isNull as well or instead.
double num(const db::RowSet &rows, int r, const char *field)
{
    return rows.toDouble(r, QLatin1String(field));
}

// Distinguishes an SQL null from a stored 0, which several tests depend on: a missing rate must
// leave an amount empty, not zero. The column is looked up by name first because the null check
// takes an index.
bool isNull(const db::RowSet &rows, int r, const char *field)
{
    return rows.isNull(r, rows.indexOf(QLatin1String(field)));
}

// The one data_list row the program's connection sees.
db::RowSet dataList(Conn c)
{
    // The connection is a parameter because forms do not all write their period through the same
    // one: some tests read the row back on pgConn, others on pgConnGrid. Reading on the wrong one
    // would not show what the search wrote.
    return db::dmKUV().query(c, QStringLiteral("select * from data_list"));
}

// Lets the events posted by a focus move run (the checks of a box left).
void settle()
{
    // More than one pass, since handling an event can post another: a box that refuses its date
    // takes the focus back, and that move brings events of its own.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Three group levels chained through grupa_articol_sup, PrfGrupa under PrfSup under PrfSup2, with
// one article at the bottom. The brand test expects to find PrfSup2 as the second level above the
// article; the other tests that use it only need an article for their document lines.
const char *const articleFixture = R"sql(
insert into grupa_articol (grupa_articol, den_grupa_articol, grupa_articol_sup) values
    ('PrfSup2', 'Sus', null), ('PrfSup', 'Mijloc', 'PrfSup2'), ('PrfGrupa', 'Jos', 'PrfSup');
insert into articol (articol, cod_art, um, proc_tva, da_nu_stocabil, grupa_articol, brand)
values ('Articol profit', 'PRF1', 'buc', 19, true, 'PrfGrupa', 'BrandPrf');
)sql";

} // namespace

// Shared base of these tests. The database (db) and the message sink (h.sink) come from
// ConnectedTest; added here are the lookup of forms, a search that must stay silent, and the reset
// of the process-wide settings that single tests change.
class Profitability : public testing_support::ConnectedTest {
protected:
    // Clock and default locale belong to the process, not to the test, so a value left behind
    // would alter the preset dates and the number formats of whichever test runs next. The base's
    // own teardown is replaced by this override and therefore has to be called explicitly.
    void TearDown() override
    {
        platform::setClock({});
        QLocale::setDefault(QLocale(QLocale::C));
        testing_support::ConnectedTest::TearDown();
    }
    // Looks the form up by its class name. F is given when a test needs members of the concrete
    // form; the default is enough for forms driven through AnalysisForm alone. The registry gives
    // the same object the program opens, which is why a test can fetch a child form first and then
    // watch a button show it.
    template <typename F = AnalysisForm>
    F *form(const char *cls)
    {
        return ui::FormRegistry::instance().get<F>(QLatin1String(cls));
    }
    // Shows the form, sets the period and searches, expecting no message. The dates come after
    // show() because several forms preset their period when shown and would overwrite them.
    void searchOk(AnalysisForm *f, QDate start, QDate end)
    {
        f->show();
        f->dataIncep()->setDate(start);
        f->dataSf()->setDate(end);
        // Emptied right before the search, so only messages of the search itself are judged.
        h.sink->shown.clear();
        f->Cauta();
        // A failed ASSERT leaves only this helper, not the calling test, which goes on with
        // whatever rows the form holds. The texts of the messages are printed to explain the
        // failure.
        ASSERT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
    }
};

// Follows the path of a menu click for each id: it must not be listed as unbuilt, it must map to a
// class name, and the registry must produce a form for that class whose title is the menu id
// itself.
TEST_F(Profitability, EveryMenuRowOpensItsForm)
{
    const QStringList ids{"Analiza Profit Agenti Vanzare", "Analiza Profitabilitate",
                          "Analiza Profitabilitate pe Centre de Cost", "Analiza Profit si Pierdere",
                          "Balanta Documente pe Centre de Cost", "Analiza Cheltuieli Anuale",
                          "Analiza Profitabilitate Pe Grupe,Subgrupe,Branduri", "Balanta Chelt/Ven Anticipate",
                          "Analiza Evolutie Disponibil"};
    const QStringList unbuilt = shell::unbuiltMenuIds();
    for (const QString &id : ids) {
        EXPECT_FALSE(unbuilt.contains(id)) << id.toStdString();
        const QString cls = shell::formClassForMenuId(id);
        QWidget *w = ui::FormRegistry::instance().get(cls);
        // Fatal, because the title is read through the pointer on the next line.
        ASSERT_NE(w, nullptr) << id.toStdString();
        EXPECT_EQ(w->windowTitle(), id);
    }
}

// Makes the search slow, then makes it fail, by replacing a view it reads. The slow run shows that
// the clock advances while the statement is running and stands still afterwards; the failing run
// shows that the timer, the panel and the cursor are put back on the error path too.
TEST_F(Profitability, TheClockTicksDuringTheSearchAndStopsWithIt)
{
    auto *f = form<prof::TfrmAnaliza_Profitabilitate>("TfrmAnaliza_Profitabilitate");
    f->show();
    EXPECT_FALSE(f->clock()->isVisible()) << "hidden until the first search";
    EXPECT_EQ(f->clock()->text(), QStringLiteral("00:00:00"));

    // The real view is kept under a new name and the replacement selects from it, so columns and
    // rows stay the same. pg_sleep returns one row, which makes the condition true after a wait of
    // 2.5 seconds, long enough for a clock of whole seconds to tick.
    sql(db.name(), QStringLiteral("alter view view_postc_rulaj_det rename to view_postc_rulaj_det_0;"
                                  "create view view_postc_rulaj_det as select v.* from view_postc_rulaj_det_0 v "
                                  "where (select count(*) from pg_sleep(2.5)) = 1"));
    // The clock is read against the search's time as measured here: a busy machine makes the search
    // last longer, never the clock run ahead of it.
    QElapsedTimer measured;
    measured.start();
    searchOk(f, {2024, 2, 1}, {2024, 2, 29});
    // Integer division drops the fraction, so 2900 ms count as 2 seconds, the same whole seconds
    // the clock displays.
    const qint64 tookSeconds = measured.elapsed() / 1000;
    EXPECT_TRUE(f->clock()->isVisible());
    const QTime shown = QTime::fromString(f->clock()->text(), QStringLiteral("hh:mm:ss"));
    ASSERT_TRUE(shown.isValid()) << f->clock()->text().toStdString();
    const int shownSeconds = QTime(0, 0).secsTo(shown);
    EXPECT_GE(shownSeconds, 1) << "it ticked while the statement ran";
    EXPECT_LE(shownSeconds, tookSeconds) << "never more than the search took";
    EXPECT_FALSE(f->timer()->isActive());
    EXPECT_FALSE(f->Panel1()->isVisible());
    // Stopped: the last time shown stays while the events of the next seconds run.
    const QString last = f->clock()->text();
    // Waits 1.3 seconds with the event loop running. That is longer than one tick, so a timer left
    // active would have changed the text by the end.
    QElapsedTimer after;
    after.start();
    while (after.elapsed() < 1300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(f->clock()->text(), last) << "the last second shown stays";

    // The view now calls a function that raises an exception, so the search fails inside the
    // database. The view keeps its column list, as create or replace requires, and reads from the
    // renamed original.
    sql(db.name(), QStringLiteral(
        "create function t_cade() returns boolean language plpgsql as $$ begin raise exception 'vederea cade'; end $$;"
        "create or replace view view_postc_rulaj_det as select v.* from view_postc_rulaj_det_0 v "
        "where (select t_cade())"));
    h.sink->shown.clear();
    f->Cauta();
    // Exactly one message, carrying the database's text. It must be there before shown[0] is read.
    ASSERT_EQ(h.sink->shown.size(), 1u);
    EXPECT_TRUE(h.sink->shown[0].text.contains(QStringLiteral("vederea cade"))) << h.sink->shown[0].text.toStdString();
    EXPECT_FALSE(f->timer()->isActive());
    EXPECT_FALSE(f->Panel1()->isVisible());
    // A null override cursor means that each wait cursor set during the two searches was also
    // restored, the failed one included.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Profitability, PostCalculationEntriesOfThePeriodWithTheirCostCentre)
{
    // Two lines on one invoice at a rate of 5. The line on 628 is worth 2 x 10 x 5 = 100 lei and
    // carries cost centre 100000; the line on 371 is no expense and must not appear.
    sql(db.name(), QString::fromUtf8(articleFixture) + QStringLiteral(R"sql(
insert into doc (data_doc, tip_doc, nr_doc, moneda, curs) values ('2024-02-10', 'FactFI', 'PRC1', 'EUR', 5);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, conts, conta, com_int) values
    ('2024-02-10', 'FactFI', 'PRC1', 1, 'Articol profit', 2, 10, '628', '628.01', '100000'),
    ('2024-02-10', 'FactFI', 'PRC1', 2, 'Articol profit', 1, 10, '371', '371.01', null);
)sql"));
    auto *f = form<prof::TfrmAnaliza_Profitabilitate>("TfrmAnaliza_Profitabilitate");
    searchOk(f, {2024, 2, 1}, {2024, 2, 29});
    // Only the expense line; its value in lei.
    ASSERT_EQ(f->rows().rowCount(), 1);
    EXPECT_EQ(f->rows().text(0, QStringLiteral("com_int")), QStringLiteral("100000"));
    EXPECT_EQ(num(f->rows(), 0, "valoare_lei"), 100);
    EXPECT_EQ(f->rows().text(0, QStringLiteral("chelt_ven")), QStringLiteral("C"));
    // The period searched is also stored in data_list, read here on the connection this form uses.
    EXPECT_EQ(dataList(Conn::pgConn).date(0, QStringLiteral("data_incep")), QDate(2024, 2, 1));
}

// Runs the parent form and its cumulated child together. The child reads the temporary table that
// the parent's search creates, so it fails before a search, repeats the parent's figures after
// one, and changes when the parent searches another period.
TEST_F(Profitability, CostCentresPerIfrsPositionAndTheirCumulatedSums)
{
    // Each February line has its own cost centre and its own amount, so a sum placed in the wrong
    // column is noticed. NELISTAT stands for a centre without a column and must land in
    // ch_general; the line with a null centre goes to ch_fara. The 1000 in March belongs to the
    // second search only.
    sql(db.name(), QString::fromUtf8(articleFixture) + QStringLiteral(R"sql(
insert into postc_ifrs_pozitie (id_ifrs, budget_owner, ifrs_account, ifrs_position_name) values (90, 'Test', 'IFRS-90', 'Servicii test');
insert into postc_ifrs_cont (conts, id_ifrs) values ('6231', 90);
insert into doc (data_doc, tip_doc, nr_doc, moneda, curs) values
    ('2024-02-10', 'FactFI', 'CC1', 'Lei', 1), ('2024-03-10', 'FactFI', 'CC2', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, conts, com_int) values
    ('2024-02-10', 'FactFI', 'CC1', 1, 'Articol profit', 1, 100, '6231', '100000'),
    ('2024-02-10', 'FactFI', 'CC1', 2, 'Articol profit', 1, 55, '6231', '550000'),
    ('2024-02-10', 'FactFI', 'CC1', 3, 'Articol profit', 1, 7, '6231', 'NELISTAT'),
    ('2024-02-10', 'FactFI', 'CC1', 4, 'Articol profit', 1, 3, '6231', null),
    ('2024-03-10', 'FactFI', 'CC2', 1, 'Articol profit', 1, 1000, '6231', '100000');
)sql"));
    auto *f = form<prof::TfrmAnalizaProfitabilitateCentreCost>("TfrmAnalizaProfitabilitateCentreCost");
    auto *child = form<prof::TfrmAnalizaProfitabilitateCentrCostCumulat>("TfrmAnalizaProfitabilitateCentrCostCumulat");
    f->show();
    // The button opens the child, which can read nothing until a search has created the table. It
    // becomes enabled after the first successful search below.
    EXPECT_FALSE(f->btnCumulat()->isEnabled()) << "no table before a search";
    // Shown before any search, the sums have no table to read: the database says so.
    child->showSums();
    ASSERT_EQ(h.sink->shown.size(), 1u);
    EXPECT_TRUE(h.sink->shown[0].text.contains(QStringLiteral("temp_postc_suport_colect_loc"))) << h.sink->shown[0].text.toStdString();
    child->close();
    searchOk(f, {2024, 2, 1}, {2024, 2, 29});
    int r = rowOf(f->rows(), "id_ifrs", QStringLiteral("90"));
    ASSERT_GE(r, 0);
    EXPECT_EQ(num(f->rows(), r, "ch_100000"), 100);
    EXPECT_EQ(num(f->rows(), r, "ch_550000"), 55);
    EXPECT_EQ(num(f->rows(), r, "ch_general"), 7);
    EXPECT_EQ(num(f->rows(), r, "ch_fara"), 3);
    // A centre without entries is null in the parent's rows, while the child shows 0 for the same
    // centre further down.
    EXPECT_TRUE(isNull(f->rows(), r, "ch_200000"));
    EXPECT_TRUE(f->btnCumulat()->isEnabled());

    // The child sums every centre but 550000, 660000 and 770000.
    f->btnCumulat()->click();
    ASSERT_TRUE(child->isVisible());
    EXPECT_EQ(child->windowModality(), Qt::ApplicationModal);
    ASSERT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
    r = rowOf(child->rows(), "id_ifrs", QStringLiteral("90"));
    ASSERT_GE(r, 0);
    EXPECT_EQ(num(child->rows(), r, "ch_100000"), 100);
    EXPECT_EQ(num(child->rows(), r, "ch_200000"), 0);
    EXPECT_EQ(num(child->rows(), r, "ch_general"), 7);
    // A negative index means the column is absent from the child's result, which is stricter than
    // finding it empty.
    for (const char *omitted : {"ch_550000", "ch_660000", "ch_770000"})
        EXPECT_LT(child->rows().indexOf(QLatin1String(omitted)), 0) << omitted;
    child->close();
    EXPECT_EQ(child->rows().rowCount(), 0) << "closing closes its query";

    // The last period wins; the child follows it.
    searchOk(f, {2024, 3, 1}, {2024, 3, 31});
    // The row is looked up again because the search has replaced the rows; the index found for
    // February says nothing about the new result.
    r = rowOf(f->rows(), "id_ifrs", QStringLiteral("90"));
    EXPECT_EQ(num(f->rows(), r, "ch_100000"), 1000);
    EXPECT_TRUE(isNull(f->rows(), r, "ch_550000"));
    EXPECT_EQ(f->rows().date(r, QStringLiteral("data_incep")), QDate(2024, 3, 1));
    f->btnCumulat()->click();
    EXPECT_EQ(num(child->rows(), rowOf(child->rows(), "id_ifrs", QStringLiteral("90")), "ch_100000"), 1000);
    child->close();

    // Another session, of this program or another, has no such table.
    EXPECT_THROW(db::dmKUV().query(Conn::pgConnGrid, QStringLiteral("select * from temp_postc_suport_colect_loc")), std::exception);
    EXPECT_THROW(sql(db.name(), QStringLiteral("select * from temp_postc_suport_colect_loc")), std::exception);
}

// Covers the preset period, the rate box, the amounts with their EUR column, the grouping of the
// grid, and the three kinds of unusable rate: empty and zero are accepted without a EUR amount,
// text is refused.
TEST_F(Profitability, ProfitAndLossOfWholeMonthsWithTheEurColumn)
{
    // The 200 belong to an invoice of a partner marked as part of the holding; the 800 have no
    // document. Revenue is thus 1000, of which 200 inside the holding and 800 net. The 300 of
    // expense are in the period, the 999 dated 2 March are not.
    sql(db.name(), QStringLiteral(R"sql(
insert into partener (partener, da_nu_holding) values ('Firma din grup PL', true);
insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, curs) values ('2024-02-11', 'FactCI', 'PLH1', 'Firma din grup PL', 'Lei', 1);
insert into reg_jurnal (data_reg_jurnal, data_doc, tip_doc, nr_doc, conts_db, conts_cr, valoare_lei, gr_chelt_ven_postc) values
    ('2024-02-11', '2024-02-11', 'FactCI', 'PLH1', '4111', '707', 200, 'VANZ'),
    ('2024-02-12', null, null, null, '4111', '707', 800, 'VANZ'),
    ('2024-02-13', null, null, null, '628', '401', 300, 'SERV'),
    ('2024-03-02', null, null, null, '628', '401', 999, 'SERV');
)sql"));
    // With the clock on 15 March the form should offer the previous whole month, 1 to 29 February;
    // 2024 is a leap year.
    platform::setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); });
    auto *f = form<prof::TfrmAnalizaProfitSiPierdere>("TfrmAnalizaProfitSiPierdere");
    f->show();
    EXPECT_EQ(f->dataIncep()->date(), QDate(2024, 2, 1));
    EXPECT_EQ(f->dataSf()->date(), QDate(2024, 2, 29));
    // The newest EUR rate.
    EXPECT_EQ(f->Moneda()->text(), QStringLiteral("EUR"));
    EXPECT_FALSE(f->Moneda()->isEnabled());
    // The text of the box is read back with the program's own number reader and compared with the
    // latest rate by date in the database, so the check does not depend on how the number is
    // formatted.
    EXPECT_EQ(platform::readTypedNumber(f->Curs()->text()).value_or(platform::TypedNumber{}).value,
              scalar(db.name(), QStringLiteral("select curs_bnr from curs where moneda = 'EUR' order by data_curs desc limit 1")).toDouble());
    // A start inside the month is moved to its first day: 10 February becomes 1 February.
    f->dataIncep()->setDate({2024, 2, 10});
    EXPECT_EQ(f->dataIncep()->date(), QDate(2024, 2, 1));

    // A round rate gives EUR amounts that can be checked by hand: 800 / 5 = 160 for the revenue
    // and 300 / 5 = 60 for the expense.
    f->Curs()->setText(QStringLiteral("5"));
    h.sink->shown.clear();
    f->Cauta();
    ASSERT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dataList(Conn::pgConn).date(0, QStringLiteral("data_incep")), QDate(2024, 2, 1));
    const db::RowSet &rows = f->rows();
    // Three journal lines of February make two rows, since the 200 and the 800 share the group
    // VANZ.
    ASSERT_EQ(rows.rowCount(), 2);
    const int ven = rowOf(rows, "gr_chelt_ven_postc", QStringLiteral("VANZ"));
    const int ch = rowOf(rows, "gr_chelt_ven_postc", QStringLiteral("SERV"));
    EXPECT_EQ(rows.text(ven, QStringLiteral("gr_chelt_ven_postc_sup")), QStringLiteral("Venituri"));
    EXPECT_EQ(num(rows, ven, "valoare"), 1000);
    EXPECT_EQ(num(rows, ven, "valoare_din_holding"), 200);
    EXPECT_EQ(num(rows, ven, "valoare_neta"), 800);
    EXPECT_EQ(num(rows, ven, "consolidat_eur"), 160);
    EXPECT_EQ(num(rows, ch, "valoare"), 300) << "March stays out";
    EXPECT_EQ(num(rows, ch, "consolidat_eur"), 60);
    // Two hidden group levels, every group collapsed; captions and whole-number sums.
    ui::DataGrid *g = f->grid();
    EXPECT_FALSE(g->column(QStringLiteral("gr_chelt_ven_postc_sup")).visible);
    EXPECT_FALSE(g->column(QStringLiteral("gr_chelt_ven_postc")).visible);
    EXPECT_EQ(g->column(QStringLiteral("consolidat_eur")).caption, QStringLiteral("CONSOLIDAT EUR"));
    EXPECT_EQ(g->column(QStringLiteral("valoare_neta")).footerFormat, QStringLiteral("#,##0"));
    const std::vector<ui::GridLine> lines = g->lines(true);
    int groups = 0;
    for (const ui::GridLine &l : lines)
        if (l.kind == ui::GridLine::Group) {
            ++groups;
            EXPECT_FALSE(g->isGroupExpanded(l.index));
        }
    // Two outer groups with one inner group each, 2 + 2 = 4. The inner ones are listed although
    // their parents are collapsed.
    EXPECT_EQ(groups, 4);

    // Without a rate, or with a rate of zero, there is nothing to divide by: the search still
    // returns both rows, and their EUR column is null, not zero and not an error.
    for (const char *rate : {"", "0"}) {
        f->Curs()->setText(QLatin1String(rate));
        f->Cauta();
        ASSERT_EQ(f->rows().rowCount(), 2) << rate;
        for (int r = 0; r < f->rows().rowCount(); ++r)
            EXPECT_TRUE(isNull(f->rows(), r, "consolidat_eur")) << rate;
    }
    // A rate that is no number: the holding form's message, nothing written, the result kept.
    f->dataIncep()->setDate({2024, 3, 1});
    // March differs from the period searched last. If data_list still starts on 1 February after
    // the refusal, the rate was checked before the period was written.
    f->dataSf()->setDate({2024, 3, 31});
    f->Curs()->setText(QStringLiteral("abc"));
    h.sink->shown.clear();
    f->Cauta();
    EXPECT_EQ(h.sink->texts(), QStringList{QString::fromUtf8(analyses::holding::cursInvalidMessage)});
    EXPECT_EQ(dataList(Conn::pgConn).date(0, QStringLiteral("data_incep")), QDate(2024, 2, 1));
    EXPECT_EQ(f->rows().rowCount(), 2);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Dark pixels (text) inside a rectangle of a picture.
static int inkIn(const QImage &picture, const QRect &r)
{
    // The rectangle is clipped to the picture, so a cell partly or wholly outside it is counted
    // only where pixels exist and can give 0. QRect's bottom and right are inclusive, hence the <=
    // in both loops. Each comparison adds 1 for a pixel with a grey value under 110.
    int ink = 0;
    for (int y = std::max(0, r.top()); y <= std::min(picture.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(picture.width() - 1, r.right()); ++x)
            ink += qGray(picture.pixel(x, y)) < 110;
    return ink;
}

// The demo's profit and loss at the operator's screen size: both grouping columns are hidden, and
// the group rows, collapsed, are still drawn with their texts and expanders in the first column
// shown, wherever that column is.
TEST_F(Profitability, ProfitAndLossGroupRowsAreDrawnInTheFirstColumnShown)
{
    // Set before the form is shown, so that its rate box is filled and read with the Romanian
    // decimal comma.
    QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania));
    auto *f = form<prof::TfrmAnalizaProfitSiPierdere>("TfrmAnalizaProfitSiPierdere");
    f->resize(1366, 696);
    f->show();
    h.sink->shown.clear();
    f->Cauta();
    ASSERT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
    // The test relies on the demo's own data; without rows there would be no groups to look at.
    ASSERT_GT(f->rows().rowCount(), 0);
    ui::DataGrid *g = f->grid();
    QTreeView *v = g->view();
    const QAbstractItemModel *m = v->model();
    const int valoareNeta = g->columnIndex(QStringLiteral("valoare_neta"));
    // The first pass keeps the declared column order; the second drags valoare_neta to the front.
    // The second starts from the state the first leaves behind, so the order of the two matters.
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "CONSOLIDAT moved first" : "as declared");
        if (moved)
            v->header()->moveSection(v->header()->visualIndex(valoareNeta), 0);
        settle();
        // A logical column index, unlike the visual positions moveSection works with. It is the
        // column in which texts and expanders are looked for below.
        const int first = g->visibleColumnOrder().value(0);
        EXPECT_EQ(first, moved ? valoareNeta : g->columnIndex(QStringLiteral("valoare")));
        EXPECT_EQ(v->treePosition(), first) << "the expanders stand in the first column shown";
        const QImage picture = v->viewport()->grab().toImage();
        const std::vector<int> &top = g->engine().topGroups();
        // The rows at the top of the tree model correspond one to one, in the same order, to the
        // engine's top groups, which lets row r be compared with top[r].
        ASSERT_EQ(m->rowCount(), int(top.size()));
        ASSERT_GE(top.size(), 2u);
        for (int r = 0; r < m->rowCount(); ++r) {
            const QModelIndex cell = m->index(r, first);
            // Expansion is asked of the index in column 0, which stands for the whole row in the
            // tree, while text and position are taken from the first column shown. With hidden
            // columns these two differ.
            EXPECT_FALSE(v->isExpanded(m->index(r, 0))) << "collapsed after the search";
            EXPECT_EQ(cell.data().toString(), g->groupText(top[size_t(r)]));
            const QRect at = v->visualRect(cell);
            EXPECT_GE(at.height(), v->fontMetrics().height()) << r;
            EXPECT_TRUE(v->viewport()->rect().contains(at)) << r;
            // The model may return the right text and the view still paint nothing, so the picture
            // itself is examined. A threshold of 20 dark pixels separates written text from stray
            // marks.
            EXPECT_GT(inkIn(picture, at), 20) << "row " << r << " is drawn";
        }
        // A click on the expander drawn beside the first group opens it: its own groups are drawn.
        const QModelIndex group = m->index(0, 0);
        const QRect at = v->visualRect(m->index(0, first));
        // The expander is drawn in the indentation to the left of the cell's rectangle, so the
        // click goes half an indentation left of its edge, at mid-height.
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, QPoint(at.left() - v->indentation() / 2, at.center().y()));
        ASSERT_TRUE(v->isExpanded(group));
        settle();
        const QImage opened = v->viewport()->grab().toImage();
        ASSERT_GT(m->rowCount(group), 0);
        const QModelIndex inner = m->index(0, first, group);
        // Inner groups are children of the column 0 index. The model translates the child into its
        // line, whose index names the group in the engine.
        EXPECT_EQ(inner.data().toString(), g->groupText(g->model()->line(inner).index));
        EXPECT_GT(inkIn(opened, v->visualRect(inner)), 20);
        // Closed again because the next pass expects every top group collapsed.
        v->collapse(group);
    }
}

// Checks the month columns and the year's total, then the years that are refused, a change of
// locale, and an error from the database.
TEST_F(Profitability, YearlyExpensesMonthByMonth)
{
    // The dates sit at the edges of the year: 15 January and 31 December 2023 count, 100 + 50 =
    // 150, and 1 January 2024 does not. The 999 on 7071 are revenue and must stay out of an
    // expense analysis.
    sql(db.name(), QStringLiteral(R"sql(
insert into conta (conts, conta, den_conta) values ('6021', '6021.01', 'Materii prime');
insert into reg_jurnal (data_reg_jurnal, conts_db, conta_db, conts_cr, valoare_lei, moneda, gr_chelt_ven_postc) values
    ('2023-01-15', '6021', '6021.01', '401', 100, 'Lei', 'MAT'),
    ('2023-12-31', '6021', '6021.01', '401', 50, 'Lei', 'MAT'),
    ('2023-05-10', '7071', null, '4111', 999, 'Lei', null),
    ('2024-01-01', '6021', '6021.01', '401', 77, 'Lei', 'MAT');
)sql"));
    auto *f = form<prof::TfrmAnalizaCheltuieliAnuale>("TfrmAnalizaCheltuieliAnuale");
    f->show();
    // Shared by the two successful searches, so that the change of locale is held to the same
    // figures. Its ASSERTs leave the lambda only; the test itself continues.
    const auto check = [&](const char *when) {
        ASSERT_TRUE(h.sink->shown.empty()) << when << ": " << h.sink->texts().join(QLatin1Char('|')).toStdString();
        const db::RowSet &rows = f->rows();
        ASSERT_EQ(rows.rowCount(), 1) << when;
        EXPECT_EQ(rows.text(0, QStringLiteral("den_conta")), QStringLiteral("Materii prime")) << when;
        EXPECT_EQ(num(rows, 0, "ianuarie_db"), 100) << when;
        EXPECT_EQ(num(rows, 0, "decembrie_db"), 50) << when;
        EXPECT_EQ(num(rows, 0, "iunie_db"), 0) << when;
        EXPECT_EQ(num(rows, 0, "total"), 150) << when;
        // The footer is computed by the grid, separately from the row's own total; with a single
        // row both are 150.
        EXPECT_EQ(f->grid()->footerValue(f->grid()->columnIndex(QStringLiteral("total"))).toDouble(), 150) << when;
    };
    f->Anul()->setText(QStringLiteral("2023"));
    f->Cauta();
    check("2023");

    // Anything but four digits is no year, whatever the locale.
    for (const char *typed : {"", "20x4", "99999", "0000", " 23 "}) {
        h.sink->shown.clear();
        f->Anul()->setText(QLatin1String(typed));
        f->Cauta();
        ASSERT_EQ(h.sink->shown.size(), 1u) << typed;
        EXPECT_EQ(h.sink->shown[0].text, QString::fromUtf8(prof::anEmptyMessage)) << typed;
        EXPECT_EQ(h.sink->shown[0].kind, platform::MessageKind::Error) << typed;
        // The row of the search for 2023 stays: a refused year does not clear the earlier result.
        EXPECT_EQ(f->rows().rowCount(), 1) << typed;
    }
    // This locale groups thousands with a comma, and a year passed through number formatting could
    // become 2,023. The result must be the same as before.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    h.sink->shown.clear();
    f->Anul()->setText(QStringLiteral("2023"));
    f->Cauta();
    check("US locale");

    // Takes away a table the query reads, so the search fails in the database. The message must
    // start with the form's prefix and still carry the database's text, which names the table.
    sql(db.name(), QStringLiteral("alter table conta rename to conta_mutata"));
    h.sink->shown.clear();
    f->Cauta();
    ASSERT_EQ(h.sink->shown.size(), 1u);
    EXPECT_TRUE(h.sink->shown[0].text.startsWith(QString::fromUtf8(prof::anErrorPrefix))) << h.sink->shown[0].text.toStdString();
    EXPECT_TRUE(h.sink->shown[0].text.contains(QStringLiteral("conta"))) << h.sink->shown[0].text.toStdString();
}

// The newest EUR rate fills the rate box as the operator reads and types it, and is read back.
TEST_F(Profitability, TheRateBoxesShowTheNewestRateWithTheOperatorsDecimalMark)
{
    QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania));
    // Newest is decided by data_curs alone: the rate dated 2099 wins even though the clock is set
    // to March 2024.
    sql(db.name(), QStringLiteral("insert into curs (data_curs, moneda, curs_bnr) values ('2099-01-01', 'EUR', 4.9771)"));
    platform::setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); });
    auto *pl = form<prof::TfrmAnalizaProfitSiPierdere>("TfrmAnalizaProfitSiPierdere");
    pl->show();
    EXPECT_EQ(pl->Curs()->text(), QStringLiteral("4,9771"));
    h.sink->shown.clear();
    // Searching without touching the box proves that the program can read back what it wrote; a
    // comma it could not parse would bring the message for an invalid rate.
    pl->Cauta();
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
    auto *holding = ui::FormRegistry::instance().get<analyses::holding::TfrmAnalizaProfitSiPierdereHolding>(
        QStringLiteral("TfrmAnalizaProfitSiPierdereHolding"));
    ASSERT_NE(holding, nullptr);
    holding->show();
    EXPECT_EQ(holding->Curs()->text(), QStringLiteral("4,9771"));
}

// Tests the date checks twice: first when a box is left, with the focus held on refusal, then at
// the search itself, where dates set by code have not passed through those checks. Between the two
// come the amounts of a normal search.
TEST_F(Profitability, BrandProfitabilityOnlyOverClosedMonths)
{
    // With this date at 1 March 2024, February is the last closed month. The period offered
    // follows from it, not from the clock, which this test leaves alone.
    gl().glData_co = QDateTime(QDate(2024, 3, 1), QTime(0, 0));
    auto *f = form("TfrmAnalizaProfitabilitatePeGrupeSubgrupeBranduri");
    f->show();
    // Qt reports a focus widget only for the active window; without this the focus checks below
    // would find nothing.
    QApplication::setActiveWindow(f);
    EXPECT_EQ(f->dataIncep()->date(), QDate(2024, 2, 1));
    EXPECT_EQ(f->dataSf()->date(), QDate(2024, 2, 29));

    const struct {
        bool start;        // the box left
        const char *other; // the other box's date first
        const char *typed;
        const char *message; // nullptr: accepted
        // The date in the box afterwards. An accepted start moves to the first of its month (29
        // February to 1 February) and an accepted end to the last (10 February to 29 February); a
        // refused date stays as typed.
        QDate kept;
    } cases[] = {
        {true, "29.02.2024", "01.03.2024", prof::lunaNeinchisaMessage, {2024, 3, 1}},
        {true, "29.02.2024", "29.02.2024", nullptr, {2024, 2, 1}},
        {true, "31.01.2024", "10.02.2024", prof::startAfterEndMessage, {2024, 2, 10}},
        {false, "01.02.2024", "01.03.2024", prof::lunaNeinchisaMessage, {2024, 3, 1}},
        {false, "01.02.2024", "10.02.2024", nullptr, {2024, 2, 29}},
        {false, "01.02.2024", "31.01.2024", prof::endBeforeStartMessage, {2024, 1, 31}},
        {false, "01.01.2024", "31.01.2024", nullptr, {2024, 1, 31}},
    };
    for (const auto &c : cases) {
        ui::DateEdit *box = c.start ? f->dataIncep() : f->dataSf();
        ui::DateEdit *other = c.start ? f->dataSf() : f->dataIncep();
        // A refused box keeps the focus until it holds an acceptable date.
        f->dataIncep()->setText(QStringLiteral("01.02.2024"));
        f->dataSf()->setText(QStringLiteral("29.02.2024"));
        // Each case begins with a valid period and the focus on the button, so that a box still
        // held by the previous case's refusal can be left.
        f->btnCauta()->setFocus();
        settle();
        // The other box is filled while the focus is on neither, so that the only box left after
        // this point is the one under test, and only its check can produce a message.
        other->setText(QLatin1String(c.other));
        box->setFocus();
        settle();
        box->setText(QLatin1String(c.typed));
        h.sink->shown.clear();
        f->btnCauta()->setFocus(); // the box is left
        settle();
        if (c.message) {
            ASSERT_EQ(h.sink->shown.size(), 1u) << c.typed;
            EXPECT_EQ(h.sink->shown[0].text, QString::fromUtf8(c.message)) << c.typed;
            EXPECT_EQ(QApplication::focusWidget(), box) << c.typed << ": the focus stays";
        } else {
            EXPECT_TRUE(h.sink->shown.empty()) << c.typed << ": " << h.sink->texts().join(QLatin1Char('|')).toStdString();
        }
        EXPECT_EQ(box->date(), c.kept) << c.typed;
    }

    // The search: sales of February with their list price and cost, the expenses spread by sales.
    sql(db.name(), QString::fromUtf8(articleFixture) + QStringLiteral(R"sql(
insert into doc (data_doc, tip_doc, nr_doc, moneda, curs, data_listare) values ('2024-02-10', 'FactCI', 'BR1', 'Lei', 1, '2024-02-10');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, pret_stoc, pret_vanz_lei) values
    ('2024-02-10', 'FactCI', 'BR1', 1, 'Articol profit', 2, 100, 19, 60, 110);
insert into reg_jurnal (data_reg_jurnal, conts_db, conts_cr, valoare_lei, gr_chelt_ven_postc) values
    ('2024-02-15', '6022', '401', 50, 'LOGISTICA'), ('2024-02-15', '641', '421', 30, 'REGIE'), ('2024-03-15', '641', '421', 999, 'REGIE');
)sql"));
    // The dates are set again because the cases above leave the boxes on their own last values.
    f->dataIncep()->setDate({2024, 2, 1});
    f->dataSf()->setDate({2024, 2, 29});
    h.sink->shown.clear();
    f->Cauta();
    ASSERT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dataList(Conn::pgConnGrid).date(0, QStringLiteral("data_sf")), QDate(2024, 2, 29));
    const db::RowSet &rows = f->rows();
    const int r = rowOf(rows, "brand", QStringLiteral("BrandPrf"));
    ASSERT_GE(r, 0);
    EXPECT_EQ(rows.text(r, QStringLiteral("grupa_articol_sup2")), QStringLiteral("PrfSup2"));
    // The one sale is 2 pieces at 100, list price 110 and cost 60: 200 sold, 220 at list price,
    // 120 cost, and a margin of 200 - 120 = 80.
    EXPECT_EQ(num(rows, r, "val_vanzare"), 200);
    EXPECT_EQ(num(rows, r, "val_pret_de_lista"), 220);
    EXPECT_EQ(num(rows, r, "val_cost_vanzare"), 120);
    EXPECT_EQ(num(rows, r, "val_adaos"), 80);
    EXPECT_EQ(num(rows, r, "logistica"), 50);
    EXPECT_EQ(num(rows, r, "val_regie_adm"), 30);
    // Cost 120, logistics 50 and administration 30 add up to 200. That equals the sales, so the
    // profit percentage is 0. The 999 dated 15 March are outside the period.
    EXPECT_EQ(num(rows, r, "val_chelt_total"), 200);
    EXPECT_EQ(num(rows, r, "proc_profit"), 0);
    // The table is the program's own: another client sees none of its rows.
    EXPECT_EQ(scalar(db.name(), QStringLiteral("select count(*) from avanz_brand")).toLongLong(), 0);

    // A start left on an open month is refused at the search too, nothing is written.
    f->dataIncep()->setDate({2024, 3, 1});
    // The start was set by code, without leaving the box, so only the check made by the search can
    // refuse it.
    h.sink->shown.clear();
    f->Cauta();
    EXPECT_EQ(h.sink->texts(), QStringList{QString::fromUtf8(prof::lunaNeinchisaMessage)});
    EXPECT_EQ(dataList(Conn::pgConnGrid).date(0, QStringLiteral("data_incep")), QDate(2024, 2, 1));
}

// Four requests differ only in their markup and in the order made from them. AG1 and AG2 have an
// order in February, AG3 has one in April, and AG4 has none, so two rows are expected.
TEST_F(Profitability, AgentProfitFromTheStockPriceOfTheRequests)
{
    sql(db.name(), QString::fromUtf8(articleFixture) + QStringLiteral(R"sql(
insert into doc (data_doc, tip_doc, nr_doc, moneda, curs, emitent, proc_gar) values
    ('2024-02-01', 'CerOfC', 'AG1', 'Lei', 1, 'KUV', 20),
    ('2024-02-01', 'CerOfC', 'AG2', 'Lei', 1, 'KUV', 100),
    ('2024-02-01', 'CerOfC', 'AG3', 'Lei', 1, 'KUV', 20),
    ('2024-02-01', 'CerOfC', 'AG4', 'Lei', 1, 'KUV', 20);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_discont_emitent, cant_refuzata)
select '2024-02-01', 'CerOfC', n, 1, 'Articol profit', 2, 100, 10, 50 from unnest(array['AG1', 'AG2', 'AG3', 'AG4']) n;
insert into doc (data_doc, tip_doc, nr_doc, moneda, curs, data_doc_baza, tip_doc_baza, nr_doc_baza) values
    ('2024-02-05', 'Cmd_C', 'AGD1', 'Lei', 1, '2024-02-01', 'CerOfC', 'AG1'),
    ('2024-02-06', 'Cmd_C', 'AGD2', 'Lei', 1, '2024-02-01', 'CerOfC', 'AG2'),
    ('2024-04-06', 'Cmd_C', 'AGD3', 'Lei', 1, '2024-02-01', 'CerOfC', 'AG3');
)sql"));
    auto *f = form("TfrmAnalizaProfitAgentiVanzare");
    f->show();
    // This form offers no period; its boxes stay empty until the operator fills them.
    EXPECT_FALSE(f->dataIncep()->date().isValid()) << "not preset";
    EXPECT_EQ(f->exportBar(), nullptr);
    auto *print = f->findChild<QPushButton *>(QStringLiteral("btnPrint"));
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->text(), QStringLiteral("PRINT"));
    EXPECT_EQ(f->grid()->printTitle(), QStringLiteral("Analiza Profit Agenti Vanzare")) << "its report's own title";
    searchOk(f, {2024, 2, 1}, {2024, 2, 29});
    const db::RowSet &rows = f->rows();
    ASSERT_EQ(rows.rowCount(), 2) << "a destination in the period only";
    const int a = rowOf(rows, "nr_doc", QStringLiteral("AG1"));
    EXPECT_EQ(rows.text(a, QStringLiteral("nr_doc_destinatie")), QStringLiteral("AGD1"));
    // 2 x 100 less 10 percent is 180. The stock value of 100 is 2 pieces at the 50 held in
    // cant_refuzata. The two profits share the difference: 55 + 25 = 180 - 100. With a markup of
    // 20 the dividing price is 100 / (1 - 0.20) = 125.
    EXPECT_NEAR(num(rows, a, "val_cu_disc_fara_tva_lei"), 180, 1e-9);
    EXPECT_NEAR(num(rows, a, "val_stoc_lei"), 100, 1e-9);
    EXPECT_NEAR(num(rows, a, "profit_agent_lei"), 55, 1e-9);
    EXPECT_NEAR(num(rows, a, "profit_firma_lei"), 25, 1e-9);
    // A markup of 100 leaves that line's profits empty.
    const int b = rowOf(rows, "nr_doc", QStringLiteral("AG2"));
    EXPECT_NEAR(num(rows, b, "val_cu_disc_fara_tva_lei"), 180, 1e-9);
    EXPECT_TRUE(isNull(rows, b, "profit_agent_lei"));
    EXPECT_TRUE(isNull(rows, b, "profit_firma_lei"));
    // The footer skips the null of AG2 and sums to 55.
    EXPECT_NEAR(f->grid()->footerValue(f->grid()->columnIndex(QStringLiteral("profit_agent_lei"))).toDouble(), 55, 1e-9);
    EXPECT_EQ(f->grid()->column(QStringLiteral("profit_agent_lei")).footerFormat, QStringLiteral("#,##0.00"));
}

// Exercises the limit on missing rates, then the converted balances. Up to one missing weekday
// rate the balances open; from two on only the rates are shown, together with a message.
TEST_F(Profitability, AvailabilityOpensWithAtMostOneMissingWeekdayRate)
{
    // 10 March 2024 is a Sunday; the form opens with the period that starts seven days earlier.
    platform::setClock([] { return QDateTime(QDate(2024, 3, 10), QTime(10, 0)); });
    auto *f = ui::FormRegistry::instance().get<prof::TfrmAnalizaDisponibilBancaCasa_PivotGrid>(
        QStringLiteral("TfrmAnalizaDisponibilBancaCasa_PivotGrid"));
    f->show();
    EXPECT_EQ(f->dataIncep()->date(), QDate(2024, 3, 3));
    EXPECT_EQ(f->dataSf()->date(), QDate(2024, 3, 10));
    EXPECT_EQ(f->pivot()->engine().totals(ui::PivotEngine::Columns), ui::TotalsPlacement::Off);
    EXPECT_EQ(f->ratesPivot()->engine().totals(ui::PivotEngine::Columns), ui::TotalsPlacement::Off);
    EXPECT_EQ(f->ratesPivot()->engine().totals(ui::PivotEngine::Rows), ui::TotalsPlacement::Off);

    // Four accounts result: two currency accounts at BT, cash under Casa, and Banca, where the
    // payment of 400 without a named bank is booked.
    sql(db.name(), QStringLiteral(R"sql(
insert into doc (data_doc, tip_doc, nr_doc, moneda, curs, val_mon, banca) values
    ('2024-03-01', 'ExtrInc', 'DSP1', 'USD', 4.5, 100, 'BT USD'),
    ('2024-03-01', 'ExtrInc', 'DSP2', 'EUR', 5, 50, 'BT EUR'),
    ('2024-03-01', 'Chit', 'DSP3', 'Lei', 1, 1000, null),
    ('2024-03-06', 'OP', 'DSP4', 'Lei', 1, 400, null);
)sql"));
    // Restores the full week before each case, both currencies from Monday to Friday, so that
    // removals do not add up from case to case. The weekend never has rates.
    const QString rates = QStringLiteral(
        "delete from curs where data_curs between '2024-03-04' and '2024-03-10';"
        "insert into curs (data_curs, moneda, curs_bnr) "
        "select d::date, m, case when m = 'EUR' then 5 else 4.5 end "
        "  from generate_series(date '2024-03-04', date '2024-03-08', interval '1 day') d, unnest(array['EUR', 'USD']) m;");
    const struct {
        const char *missing; // rates removed after a full week
        // Weekdays are counted per foreign currency. A missing EUR rate counts twice, since USD is
        // converted to EUR through it: one missing day of EUR is already over the limit.
        qint64 counted;
        bool opens;
    } cases[] = {
        {"", 0, true},
        {"delete from curs where data_curs = '2024-03-05' and moneda = 'USD'", 1, true},
        {"delete from curs where data_curs in ('2024-03-05', '2024-03-06') and moneda = 'USD'", 2, false},
        {"delete from curs where data_curs = '2024-03-07' and moneda = 'EUR'", 2, false}, // both foreign currencies lack it
    };
    for (const auto &c : cases) {
        sql(db.name(), rates + QLatin1String(c.missing));
        // From Monday 4 to Sunday 10 March, seven days, of which the two weekend days without
        // rates are not counted as missing.
        f->dataIncep()->setDate({2024, 3, 4});
        h.sink->shown.clear();
        f->Cauta();
        EXPECT_EQ(f->missingRates(), c.counted) << c.missing;
        EXPECT_FALSE(f->rateRows().isEmpty()) << c.missing << ": the rates show in every case";
        if (c.opens) {
            EXPECT_TRUE(h.sink->shown.empty()) << c.missing << ": " << h.sink->texts().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(f->rows().rowCount(), 4 * 7) << c.missing; // three accounts, Lei cash, every day
            EXPECT_EQ(f->countLabel()->text(), QString::fromUtf8(prof::nrZileText) + QStringLiteral("7"));
        } else {
            EXPECT_EQ(h.sink->texts(), QStringList{QString::fromUtf8(prof::cursuriLipsaMessage)}) << c.missing;
            // A refused search leaves no balances on display, not even those of the preceding case
            // that opened.
            EXPECT_EQ(f->rows().rowCount(), 0) << c.missing;
        }
    }

    // The amounts by hand, a zero EUR rate and the weekend (no rates: no lei or EUR for currencies).
    sql(db.name(), rates + QStringLiteral("update curs set curs_bnr = 0 where data_curs = '2024-03-08' and moneda = 'EUR'"));
    h.sink->shown.clear();
    f->Cauta();
    ASSERT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
    const db::RowSet &rows = f->rows();
    // Finds the row of one account on one day; both are needed because each account has a row per
    // day. Returns -1 when there is none.
    const auto at = [&](const char *banca, const char *day) {
        for (int r = 0; r < rows.rowCount(); ++r)
            if (rows.text(r, QStringLiteral("banca")) == QLatin1String(banca)
                && rows.date(r, QStringLiteral("data_sold")) == QDate::fromString(QLatin1String(day), Qt::ISODate))
                return r;
        return -1;
    };
    int r = at("BT USD", "2024-03-04");
    ASSERT_GE(r, 0);
    EXPECT_EQ(num(rows, r, "sold"), 100);
    // 100 USD at 4.5 make 450 lei, and 450 / 5 = 90 EUR: currencies reach EUR through lei. The
    // cash of 1000 lei gives 200 EUR in the same way.
    EXPECT_EQ(num(rows, r, "sold_lei"), 450);
    EXPECT_EQ(num(rows, r, "sold_eur"), 90);
    EXPECT_EQ(num(rows, at("BT EUR", "2024-03-04"), "sold_eur"), 50);
    EXPECT_EQ(num(rows, at("Casa", "2024-03-05"), "sold_eur"), 200);
    EXPECT_EQ(num(rows, at("Banca", "2024-03-06"), "sold"), -400) << "the payment from its day on";
    EXPECT_EQ(num(rows, at("Banca", "2024-03-05"), "sold"), 0);
    EXPECT_TRUE(isNull(rows, at("BT USD", "2024-03-08"), "sold_eur")) << "a zero rate divides into nothing";
    EXPECT_TRUE(isNull(rows, at("BT USD", "2024-03-09"), "sold_lei"));
    EXPECT_TRUE(isNull(rows, at("BT USD", "2024-03-09"), "sold_eur"));
    // Lei need no rate, so the cash keeps its lei value on a Saturday while the currency accounts
    // are empty.
    EXPECT_EQ(num(rows, at("Casa", "2024-03-09"), "sold_lei"), 1000);
    // A rate of zero is still a rate on record: it empties the EUR amounts but does not count as
    // missing.
    EXPECT_EQ(f->missingRates(), 0);
    // Each pivot draws its chart: the banks, and the currencies of the rates.
    EXPECT_EQ(f->chart()->categories().size(), 4);
    EXPECT_EQ(f->ratesChart()->categories(), QStringList({"EUR", "USD"}));
    f->close();
    // Closing the form drops its result.
    EXPECT_EQ(f->rows().rowCount(), 0);
}

// The demo holds a rate for every day up to the day it was loaded: the availability searches the
// period it opens with and shows it. The workstation's day is the day the demo was loaded, in the
// test cluster's own zone (UTC): the newest rate's day, which is today or, for a run that went
// past midnight, yesterday.
TEST_F(Profitability, TheDemosAvailabilitySearchesThePeriodItOpensWith)
{
    const QDate serverDay = scalar(db.name(), QStringLiteral("select max(data_curs) from curs where moneda = 'EUR'")).toDate();
    const QDate utcToday = scalar(db.name(), QStringLiteral("select (now() at time zone 'UTC')::date")).toDate();
    ASSERT_TRUE(serverDay == utcToday || serverDay == utcToday.addDays(-1)) << serverDay.toString(Qt::ISODate).toStdString();
    // The day is captured by value, so the clock holds its own copy. Noon keeps the time well away
    // from midnight.
    platform::setClock([serverDay] { return QDateTime(serverDay, QTime(12, 0)); });
    auto *f = form<prof::TfrmAnalizaDisponibilBancaCasa_PivotGrid>("TfrmAnalizaDisponibilBancaCasa_PivotGrid");
    f->show();
    EXPECT_EQ(f->dataIncep()->date(), serverDay.addDays(-7));
    EXPECT_EQ(f->dataSf()->date(), serverDay);
    h.sink->shown.clear();
    f->Cauta();
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
    // The demo has rates for the whole period, so the balances must open, and both the balances
    // and the rates must have rows.
    EXPECT_EQ(f->missingRates(), 0);
    EXPECT_GT(f->rows().rowCount(), 0);
    EXPECT_GT(f->rateRows().rowCount(), 0);
    f->close();
}

// Checks how a balance for a period is put together: the opening balance taken at the end of the
// previous day, the movements of the period, and the closing balance.
TEST_F(Profitability, BalancePerCostCentreOpensOnTheDayBeforeTheStart)
{
    // The receipt of 200 is tied to the January invoice through doc_fin, which is how it reduces
    // BCC1 and not BCC3.
    sql(db.name(), QStringLiteral(R"sql(
insert into partener (partener) values ('Client balanta CC');
insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, conts_doc) values
    ('2024-01-20', 'FactCI', 'BCC1', 'Client balanta CC', 'Lei', 1, 500, '4111'),
    ('2024-02-10', 'ExtrInc', 'BCC2', 'Client balanta CC', 'Lei', 1, 200, null),
    ('2024-02-12', 'FactCI', 'BCC3', 'Client balanta CC', 'Lei', 1, 70, '4111');
insert into doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_fin) values
    ('2024-02-10', 'ExtrInc', 'BCC2', '2024-01-20', 'FactCI', 'BCC1', 200);
)sql"));
    auto *f = form("TfrmBalantaCentreCost");
    searchOk(f, {2024, 2, 1}, {2024, 2, 29});
    const db::RowSet dl = dataList(Conn::pgConnGrid);
    // The period asked for goes into the columns ending in _bal, while data_sf and data_sf_f
    // receive the day before its start, 31 January, on which the opening balance is taken.
    EXPECT_EQ(dl.date(0, QStringLiteral("data_incep_bal")), QDate(2024, 2, 1));
    EXPECT_EQ(dl.date(0, QStringLiteral("data_sf_bal")), QDate(2024, 2, 29));
    EXPECT_EQ(dl.date(0, QStringLiteral("data_sf")), QDate(2024, 1, 31));
    EXPECT_EQ(dl.date(0, QStringLiteral("data_sf_f")), QDate(2024, 1, 31));
    const db::RowSet &rows = f->rows();
    const int a = rowOf(rows, "nr_doc", QStringLiteral("BCC1"));
    ASSERT_GE(a, 0);
    // The invoice of January opens with 500, the receipt of February takes off 200, and 300
    // remain.
    EXPECT_EQ(num(rows, a, "sold_initial"), 500);
    EXPECT_EQ(num(rows, a, "incasare"), 200);
    EXPECT_EQ(num(rows, a, "sold_final"), 300);
    const int b = rowOf(rows, "nr_doc", QStringLiteral("BCC3"));
    EXPECT_EQ(num(rows, b, "sold_initial"), 0);
    // Issued within the period, BCC3 opens at 0, and its 70 are both the movement and the closing
    // balance.
    EXPECT_EQ(num(rows, b, "rulaj_db"), 70);
    EXPECT_EQ(num(rows, b, "sold_final"), 70);
    // Compared with the number of rows returned, not with a fixed figure, so other documents in
    // the database do not matter.
    EXPECT_EQ(f->LabelNo()->text(), QStringLiteral("Nr.Inregistrari:%1").arg(rows.rowCount()));
}

// Follows one deferred expense on 471 and one deferred revenue on 472 through a month, each with
// its own direction: 471 grows on the debit side, 472 on the credit side.
TEST_F(Profitability, DeferredExpensesAndRevenuesOfThePeriod)
{
    // The update gives the credit entries of ASG1 the analytic account 471.01, the same as the
    // debit entry, because the insert has no column for it. The releases then belong to the
    // account on which the 1200 were recorded.
    sql(db.name(), QStringLiteral(R"sql(
insert into reg_jurnal (data_reg_jurnal, data_doc, tip_doc, nr_doc, conts_db, conta_db, conts_cr, valoare_lei) values
    ('2024-01-05', '2024-01-05', 'FactFI', 'ASG1', '471', '471.01', '401', 1200),
    ('2024-01-31', '2024-01-05', 'FactFI', 'ASG1', '613', null, '471', 100),
    ('2024-02-29', '2024-01-05', 'FactFI', 'ASG1', '613', null, '471', 100),
    ('2024-02-10', '2024-02-10', 'FactCI', 'ABN1', '4111', null, '472', 600);
update reg_jurnal set conta_cr = '471.01' where nr_doc = 'ASG1' and conts_cr = '471';
)sql"));
    auto *f = form("TfrmBalantaCheltVenAnticipate");
    f->show();
    EXPECT_FALSE(f->dataIncep()->date().isValid()) << "not preset";
    searchOk(f, {2024, 2, 1}, {2024, 2, 29});
    const db::RowSet dl = dataList(Conn::pgConn);
    EXPECT_EQ(dl.date(0, QStringLiteral("data_incep_bal")), QDate(2024, 2, 1));
    EXPECT_EQ(dl.date(0, QStringLiteral("data_sf_bal")), QDate(2024, 2, 29));
    const db::RowSet &rows = f->rows();
    const int a = rowOf(rows, "nr_doc", QStringLiteral("ASG1"));
    ASSERT_GE(a, 0);
    EXPECT_EQ(rows.text(a, QStringLiteral("conts")), QStringLiteral("471"));
    // 1200 recorded on 5 January less the 100 released on 31 January leave 1100 at the start of
    // February; the 100 of 29 February, the last day of the period, still count and leave 1000.
    EXPECT_EQ(num(rows, a, "sold_initial"), 1100);
    EXPECT_EQ(num(rows, a, "iesiri"), 100);
    EXPECT_EQ(num(rows, a, "sold_final"), 1000);
    EXPECT_EQ(rows.text(a, QStringLiteral("perioada")), QStringLiteral("2024-02-01-2024-02-29"));
    const int b = rowOf(rows, "nr_doc", QStringLiteral("ABN1"));
    ASSERT_GE(b, 0);
    EXPECT_EQ(rows.text(b, QStringLiteral("conts")), QStringLiteral("472"));
    // The 600 are credited to 472, yet appear as a positive entry and a positive closing balance.
    EXPECT_EQ(num(rows, b, "intrari"), 600);
    EXPECT_EQ(num(rows, b, "sold_final"), 600);
}

