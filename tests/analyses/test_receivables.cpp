/*
 * Tests the receivables forms against a test database: what is left to collect at a date or today,
 * ageing by due date and by issue date, credit limits, and the restoring of a shared grid layout.
 * A typical test inserts partners, documents and doc_fin allocations, gets a form by class name,
 * shows it, fills the date, currency and rate boxes, runs Cauta and compares the rows with amounts
 * worked out by hand. The boxes are filled after show(), because some forms reset them when shown.
 * State shared with the forms lies in the data_list row, which a search writes, and in the message
 * sink, which is emptied before a step whose messages are checked.
 */
#include "analyses/base/analysis_form.h"
#include "analyses/receivables/receivables_forms.h"
#include "db/dm_kuv.h"
#include "platform/clock.h"
#include "shell/frm_grid_style.h"
#include "test_support.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

using analyses::AnalysisForm;
using db::Conn;
using testing_support::scalar;
using testing_support::sql;

namespace {

// A partner of its own: 1,000 EUR invoiced on 2024-05-10 at 4.90, 400 collected on 05-20 and
// 100 on 06-05; EUR at 4.97 on Friday 05-24 and 5.00 on 05-31; an invoice of 06-01 after the cut-off.
const char *const euroInvoice = R"sql(
delete from curs where moneda = 'EUR' and data_curs between '2024-05-01' and '2024-06-30';
insert into curs (data_curs, moneda, curs_bnr) values ('2024-05-10', 'EUR', 4.90), ('2024-05-24', 'EUR', 4.97), ('2024-05-31', 'EUR', 5.00);
insert into partener (partener, da_nu_client, limita_creditare_la_client) values ('Client Rest Test', true, null);
insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, data_scadenta, data_listare) values
    ('2024-05-10', 'FactCI', 'RT-1', 'Client Rest Test', 'EUR', 4.90, 1000, '2024-05-20', '2024-05-10 10:00'),
    ('2024-06-01', 'FactCI', 'RT-2', 'Client Rest Test', 'EUR', 5.00, 50, '2024-06-10', '2024-06-01 10:00'),
    ('2024-05-20', 'ExtrInc', 'RI-1', 'Client Rest Test', 'EUR', 4.95, 400, null, '2024-05-20 10:00'),
    ('2024-06-05', 'ExtrInc', 'RI-2', 'Client Rest Test', 'EUR', 5.00, 150, null, '2024-06-05 10:00');
insert into doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_fin) values
    ('2024-05-20', 'ExtrInc', 'RI-1', '2024-05-10', 'FactCI', 'RT-1', 400),
    ('2024-06-05', 'ExtrInc', 'RI-2', '2024-05-10', 'FactCI', 'RT-1', 100),
    ('2024-06-05', 'ExtrInc', 'RI-2', '2024-06-01', 'FactCI', 'RT-2', 50);
)sql";

// Compares the cell's text exactly and returns the first matching row, or -1 when there is none.
// Tests therefore use ASSERT_GE(r, 0) before reading a row, and EXPECT_LT(..., 0) to state that a
// document must not be listed.
int rowOf(const db::RowSet &rows, const QString &field, const QString &value)
{
    for (int r = 0; r < rows.rowCount(); ++r)
        if (rows.text(r, field) == value)
            return r;
    return -1;
}

} // namespace

// Fixture for the receivables tests. It works through the common AnalysisForm interface, so one
// test can run the same steps over several forms just by changing the class name, and it reads
// data_list back to see what a search stored.
class Receivables : public testing_support::ConnectedTest {
protected:
    AnalysisForm *form(const char *cls) { return ui::FormRegistry::instance().get<AnalysisForm>(QLatin1String(cls)); }
    // Runs a search that is expected to succeed. The sink is emptied just before Cauta, so a
    // message left by show() or by an earlier step cannot fail it, and any message the search
    // gives is printed with the failure. The ASSERT returns from this helper only; the calling
    // test goes on. The dates are not touched here, so a caller that needs a cut-off sets it
    // first.
    void search(AnalysisForm *f, const QString &currency, const QString &rate)
    {
        f->Edit2()->setText(currency);
        f->Edit3()->setText(rate);
        h.sink->shown.clear();
        f->Cauta();
        ASSERT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
    }
    // Queries afresh at each call, on the connection the tests also use to update data_list, so
    // the result shows the table as it is after the latest search. Callers read row 0.
    db::RowSet dataList() { return db::dmKUV().query(Conn::pgConn, QStringLiteral("select * from data_list")); }
};

// Follows one EUR invoice through three forms. The cut-off decides which collections count, and
// the conversion differs by column and by form, so the rates 4.90, 4.97 and 5.00 are chosen to
// give a different amount for each rule.
TEST_F(Receivables, RemainderAtCutOffInLeiRevaluedAndReportingCurrency)
{
    sql(db.name(), QLatin1String(euroInvoice));
    AnalysisForm *f = form("TfrmAnaliza_Rest_de_Incasat2");
    f->show();
    // Both boxes get the same day, which makes it the cut-off: the collection of 05-20 counts, the
    // one of 06-05 does not.
    f->dateBoxes()[0]->setDate(QDate(2024, 5, 24));
    f->dateBoxes()[1]->setDate(QDate(2024, 5, 24));
    search(f, QStringLiteral("EUR"), QStringLiteral("4.97"));
    int r = rowOf(f->rows(), QStringLiteral("nr_doc"), QStringLiteral("RT-1"));
    ASSERT_GE(r, 0);
    // 1000 invoiced less the 400 collected on 05-20 gives 600. The further 100 collected on 06-05
    // would make it 500, so this also proves that later collections are ignored.
    EXPECT_EQ(f->rows().text(r, QStringLiteral("rest_mon_com")), QStringLiteral("600.00"));
    // The plain lei value keeps the invoice's own rate: 600 x 4.90 = 2940.
    EXPECT_EQ(f->rows().text(r, QStringLiteral("rest_mon_com_lei")), QStringLiteral("2940.00"));
    // The revalued lei use the rate of 05-31, the end of the cut-off's month, and not that of the
    // cut-off day: 600 x 5.00 = 3000, where 4.97 would give 2982.
    EXPECT_EQ(f->rows().text(r, QStringLiteral("rest_mon_com_reev_lei")), QStringLiteral("3000.00"));
    // The reporting amount does not start from the 3000 lei above: 3000 / 4.97 would be 603.62,
    // while a EUR remainder reported in EUR at the cut-off day's 4.97 stays 600.
    EXPECT_EQ(f->rows().text(r, QStringLiteral("rest_mon_com_mon_raportare")), QStringLiteral("600.00"));
    EXPECT_LT(rowOf(f->rows(), QStringLiteral("nr_doc"), QStringLiteral("RT-2")), 0) << "issued after the cut-off";
    // The search must also store the cut-off in data_list, in data_sf_f.
    EXPECT_EQ(dataList().date(0, QStringLiteral("data_sf_f")), QDate(2024, 5, 24));

    // Saturday: the latest rate before it.
    f->dateBoxes()[0]->setDate(QDate(2024, 5, 25));
    f->dateBoxes()[1]->setDate(QDate(2024, 5, 25));
    search(f, QStringLiteral("EUR"), QStringLiteral("4.97"));
    r = rowOf(f->rows(), QStringLiteral("nr_doc"), QStringLiteral("RT-1"));
    ASSERT_GE(r, 0);
    EXPECT_DOUBLE_EQ(f->rows().toDouble(r, QStringLiteral("curs_reevaluare")), 4.97);

    // The due-date buckets convert at the month-end rate.
    AnalysisForm *s = form("TfrmAnaliza_rest_IncPl_per_scad");
    s->show();
    s->dateBoxes()[0]->setDate(QDate(2024, 5, 24));
    s->dateBoxes()[1]->setDate(QDate(2024, 5, 24));
    search(s, QStringLiteral("EUR"), QStringLiteral("4.97"));
    r = rowOf(s->rows(), QStringLiteral("nr_doc"), QStringLiteral("RT-1"));
    ASSERT_GE(r, 0);
    // Due on 05-20 and cut off on 05-24, the invoice is 4 days late and falls in the 1-30 bucket.
    // The amount is 600 x 5.00 / 4.97 = 603.62, against 600.00 in the form above for the same
    // document and the same boxes.
    EXPECT_EQ(s->rows().text(r, QStringLiteral("rest_mon_com_1_30_mon_raportare")), QStringLiteral("603.62"));
    // With a single bucket filled, the document's total must equal that bucket.
    EXPECT_EQ(s->rows().text(r, QStringLiteral("rest_mon_com_mon_raportare")), QStringLiteral("603.62"));

    // Today everything is collected but 500.
    AnalysisForm *c = form("TfrmAnaliza_Rest_de_Incasat");
    c->show();
    search(c, QStringLiteral("Lei"), QStringLiteral("1"));
    r = rowOf(c->rows(), QStringLiteral("nr_doc"), QStringLiteral("RT-1"));
    ASSERT_GE(r, 0);
    // No cut-off is set on this form, so both collections count: 1000 - 400 - 100 = 500.
    EXPECT_EQ(c->rows().text(r, QStringLiteral("rest_mon_com")), QStringLiteral("500.00"));
}

// Checks both edges of each ageing interval. A document due on the cut-off day itself is still
// within its term, day 1 opens the first late bucket, and the upper limits 30, 60, 90 and so on
// belong to the lower bucket.
TEST_F(Receivables, DaysPastDueFallInExactlyOneBucket)
{
    sql(db.name(), QStringLiteral("insert into partener (partener, da_nu_client) values ('Client Scadente Test', true)"));
    const struct {
        int days; // cut-off - due date
        const char *bucket;
    } cases[] = {{-5, "rest_termen"},    {0, "rest_termen"},      {1, "rest_1_30"},        {30, "rest_1_30"},
                 {31, "rest_31_60"},     {60, "rest_31_60"},      {61, "rest_61_90"},      {90, "rest_61_90"},
                 {91, "rest_91_180"},    {180, "rest_91_180"},    {181, "rest_181_270"},   {270, "rest_181_270"},
                 {271, "rest_271_360"},  {360, "rest_271_360"},   {361, "rest_361_720"},   {720, "rest_361_720"},
                 {721, "rest_peste_720"}};
    const QDate cut(2024, 12, 31);
    int n = 0;
    // The due date is the cut-off less the wanted number of days, so -5 gives a date five days
    // after it. The documents are dated 2022-01-01, earlier than the oldest due date used. The
    // number SC-n follows the position in cases, and the checking loop below counts the same way
    // to find each row again.
    for (const auto &c : cases)
        sql(db.name(), QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, partener, val_mon, data_scadenta) "
                                      "values ('2022-01-01', 'FactCI', :nr, 'Client Scadente Test', 100, :scad)"),
            {{QStringLiteral("nr"), QStringLiteral("SC-%1").arg(n++)}, {QStringLiteral("scad"), cut.addDays(-c.days)}});
    AnalysisForm *f = form("TfrmAnaliza_rest_IncPl_per_scad");
    f->show();
    // Set after show(), since this form goes back to today's date when it is shown.
    f->dateBoxes()[0]->setDate(cut);
    f->dateBoxes()[1]->setDate(cut);
    search(f, QStringLiteral("Lei"), QStringLiteral("1"));
    const QStringList buckets = {"rest_termen", "rest_1_30", "rest_31_60", "rest_61_90", "rest_91_180",
                                 "rest_181_270", "rest_271_360", "rest_361_720", "rest_peste_720"};
    n = 0;
    for (const auto &c : cases) {
        const int r = rowOf(f->rows(), QStringLiteral("nr_doc"), QStringLiteral("SC-%1").arg(n++));
        ASSERT_GE(r, 0);
        double total = 0;
        for (const QString &b : buckets) {
            const bool expected = b == QLatin1String(c.bucket);
            // The text is tested rather than the number: a bucket that does not apply must be
            // empty, and one showing 0.00 would fail.
            EXPECT_EQ(!f->rows().text(r, b).isEmpty(), expected) << c.days << " " << b.toStdString();
            total += f->rows().toDouble(r, b);
        }
        // The sum over the buckets must give back the whole remainder, so an amount that is lost
        // or counted twice shows up here even if the right cell is filled.
        EXPECT_DOUBLE_EQ(total, f->rows().toDouble(r, QStringLiteral("rest_mon_com"))) << c.days;
    }
    // The cumulated view sums its documents.
    AnalysisForm *k = form("TfrmAnaliza_rest_IncPl_per_scad_cumulat");
    k->show();
    k->dateBoxes()[0]->setDate(cut);
    k->dateBoxes()[1]->setDate(cut);
    search(k, QStringLiteral("Lei"), QStringLiteral("1"));
    const int r = rowOf(k->rows(), QStringLiteral("partener"), QStringLiteral("Client Scadente Test"));
    ASSERT_GE(r, 0);
    // There are 17 documents of 100, which gives 1700. Two of them, at -5 and 0 days, are within
    // term (200), and only the one at 721 days is past 720 (100).
    EXPECT_DOUBLE_EQ(k->rows().toDouble(r, QStringLiteral("rest")), 1700.0);
    EXPECT_DOUBLE_EQ(k->rows().toDouble(r, QStringLiteral("rest_in_termen")), 200.0);
    EXPECT_DOUBLE_EQ(k->rows().toDouble(r, QStringLiteral("rest_peste_720")), 100.0);
    // The cut-off of this search is read back from data_sf_bal; the first test reads its own from
    // data_sf_f.
    EXPECT_EQ(dataList().date(0, QStringLiteral("data_sf_bal")), cut);
}

// Checks that the totals kept on the invoice follow its doc_fin rows when these are inserted,
// changed or deleted. No form takes part: the test writes only doc and doc_fin, then reads the
// totals from doc.
TEST_F(Receivables, DocumentTotalsFollowTheAllocationsOfEveryKind)
{
    // Each kind of allocating document has its own amount (100, 20, 30, 5, 200, 7), so a value
    // added to the wrong total cannot pass unnoticed. The allocations are copied from the
    // documents, each for its full val_mon against TT-1.
    sql(db.name(), QStringLiteral(R"sql(
insert into partener (partener) values ('Client Totaluri Test');
insert into doc (data_doc, tip_doc, nr_doc, partener, val_mon) values ('2024-01-10', 'FactCI', 'TT-1', 'Client Totaluri Test', 1000);
insert into doc (data_doc, tip_doc, nr_doc, partener, val_mon) values
  ('2024-01-11', 'ExtrInc', 'F1', 'Client Totaluri Test', 100), ('2024-01-11', 'OP', 'F2', 'Client Totaluri Test', 20),
  ('2024-01-11', 'DimN', 'F3', 'Client Totaluri Test', 30), ('2024-01-11', 'DimR', 'F4', 'Client Totaluri Test', 5),
  ('2024-01-11', 'IncPrev', 'F5', 'Client Totaluri Test', 200), ('2024-01-11', 'PlPrev', 'F6', 'Client Totaluri Test', 7);
insert into doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_fin)
select data_doc, tip_doc, nr_doc, '2024-01-10', 'FactCI', 'TT-1', val_mon from doc where partener = 'Client Totaluri Test' and tip_doc <> 'FactCI';
)sql"));
    // Six totals are joined into one string and compared at once. In SQL a null operand makes the
    // whole concatenation null, so the check also requires that no total is null.
    const QString totals = QStringLiteral("select val_mon_inc || '/' || val_mon_pl || '/' || val_mon_dimin_negru || '/' || "
                                          "val_mon_dimin_rosu || '/' || val_mon_inc_previz || '/' || val_mon_pl_previz "
                                          "from doc where nr_doc = 'TT-1'");
    EXPECT_EQ(scalar(db.name(), totals).toString(), QStringLiteral("100.00/20.00/30.00/5.00/200.00/7.00"));
    sql(db.name(), QStringLiteral("update doc_fin set val_fin = 60 where nr_doc_fin = 'F1'"));
    sql(db.name(), QStringLiteral("delete from doc_fin where nr_doc_fin in ('F3', 'F6')"));
    // F1 drops from 100 to 60, and the totals that lost their only allocation, F3 and F6, return
    // to 0.00 and not to null. The other three must not move.
    EXPECT_EQ(scalar(db.name(), totals).toString(), QStringLiteral("60.00/20.00/0.00/5.00/200.00/0.00"));
}

// Ages the same eight documents in two ways: by the intervals the operator keeps in per_analiza,
// and by the fixed buckets of the Flasher form. The ages lie on both sides of the limits 30, 60
// and 90.
TEST_F(Receivables, IssueIntervalsAndFixedBucketsAgree)
{
    sql(db.name(), QStringLiteral("insert into partener (partener, da_nu_client) values ('Client Vechime Test', true), ('Client Zero Test', true)"));
    // The array fixed, and the labels further down, run parallel to ages: position i in each
    // speaks of document VE-<ages[i]>. A null entry means that no fixed bucket applies, which is
    // the case for a document issued today.
    const int ages[] = {0, 10, 30, 31, 60, 61, 90, 91};
    const char *fixed[] = {nullptr, "rest_monrap_peremit_1_30", "rest_monrap_peremit_1_30", "rest_monrap_peremit_31_60",
                           "rest_monrap_peremit_31_60", "rest_monrap_peremit_61_90", "rest_monrap_peremit_61_90",
                           "rest_monrap_peremit_peste_90"};
    for (int i = 0; i < 8; ++i)
        sql(db.name(), QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, partener, val_mon) "
                                      "values (current_date - cast(:age as integer), 'FactCI', :nr, 'Client Vechime Test', 10)"),
            {{QStringLiteral("age"), ages[i]}, {QStringLiteral("nr"), QStringLiteral("VE-%1").arg(ages[i])}});
    // A partner netting to 0 and a payable are left out of the cumulated form.
    sql(db.name(), QStringLiteral(R"sql(
insert into doc (data_doc, tip_doc, nr_doc, partener, val_mon) values
  (current_date, 'FactCI', 'Z-1', 'Client Zero Test', 10), (current_date, 'FactCI', 'Z-2', 'Client Zero Test', -10),
  (current_date, 'FactFI', 'Z-3', 'Client Vechime Test', 999);
)sql"));
    // Nothing lies below the smallest boundary: without a boundary 0 a young document is "Max>".
    const struct {
        const char *bounds;
        const char *labels[8];
        // Each document is worth 10, so a sum is ten times the number of labels. With the boundary
        // 0, ages 0, 10 and 30 give 30 under "0-30"; without it they join age 91 under "Max>",
        // which becomes 40.
        QMap<QString, double> sums;
    } sets[] = {
        {"0,30,60,90", {"0-30", "0-30", "0-30", "31-60", "31-60", "61-90", "61-90", "Max>"},
         {{"0-30", 30}, {"31-60", 20}, {"61-90", 20}, {"Max>", 10}}},
        {"30,60,90", {"Max>", "Max>", "Max>", "31-60", "31-60", "61-90", "61-90", "Max>"},
         {{"31-60", 20}, {"61-90", 20}, {"Max>", 40}}},
    };
    for (const auto &set : sets) {
        const char *bounds = set.bounds;
        const char *const *labels = set.labels;
        // The boundaries are replaced before the forms search, one row for each number in the
        // list, so the second set does not inherit the 0 of the first.
        sql(db.name(), QStringLiteral("delete from per_analiza"));
        sql(db.name(), QStringLiteral("insert into per_analiza select unnest(string_to_array(:b, ','))::integer"),
            {{QStringLiteral("b"), QLatin1String(bounds)}});
        AnalysisForm *v = form("TfrmAnalizaRestDeIncasat_PerZileDeLaEmitere");
        v->show();
        search(v, QStringLiteral("Lei"), QStringLiteral("1"));
        for (int i = 0; i < 8; ++i) {
            const int r = rowOf(v->rows(), QStringLiteral("nr_doc"), QStringLiteral("VE-%1").arg(ages[i]));
            ASSERT_GE(r, 0);
            EXPECT_EQ(v->rows().text(r, QStringLiteral("marja")), QLatin1String(labels[i])) << bounds << " " << ages[i];
        }
        AnalysisForm *c = form("TfrmAnaliza_RestIncPl_PerEmitere_Cumulat");
        c->show();
        search(c, QStringLiteral("Lei"), QStringLiteral("1"));
        // Adds up the rows by label for the one test partner, as other partners in the database
        // may have rows too. The payable of 999 belongs to the same partner, so it would distort a
        // sum here if the form let it in.
        QMap<QString, double> byLabel;
        for (int r = 0; r < c->rows().rowCount(); ++r) {
            EXPECT_NE(c->rows().text(r, QStringLiteral("partener")), QStringLiteral("Client Zero Test"));
            if (c->rows().text(r, QStringLiteral("partener")) == QStringLiteral("Client Vechime Test"))
                byLabel[c->rows().text(r, QStringLiteral("marja"))] += c->rows().toDouble(r, QStringLiteral("rest_mon_com_mon_raportare"));
        }
        // The maps are compared whole, so a label that should not be there fails the test just as
        // a wrong sum does.
        EXPECT_EQ(byLabel, set.sums) << bounds;
    }
    AnalysisForm *f = form("TfrmAnalizaRestDeIncasat_PerEmitere_Flasher");
    f->show();
    search(f, QStringLiteral("Lei"), QStringLiteral("1"));
    const QStringList buckets = {"rest_monrap_peremit_1_30", "rest_monrap_peremit_31_60", "rest_monrap_peremit_61_90",
                                 "rest_monrap_peremit_peste_90"};
    for (int i = 0; i < 8; ++i) {
        const int r = rowOf(f->rows(), QStringLiteral("nr_doc"), QStringLiteral("VE-%1").arg(ages[i]));
        ASSERT_GE(r, 0);
        // The remainder is there for each age, also for age 0, whose four buckets must all be
        // empty. Here the buckets need not add up to the remainder, unlike those by due date.
        EXPECT_EQ(f->rows().text(r, QStringLiteral("rest_mon_com_mon_raportare")), QStringLiteral("10.00"));
        for (const QString &b : buckets)
            EXPECT_EQ(f->rows().text(r, b).isEmpty(), !fixed[i] || b != QLatin1String(fixed[i])) << ages[i] << " " << b.toStdString();
    }
}

// Three partners owe the same 12000 and differ only in their limit. The form fills its rows on
// show(), with no call to Cauta.
TEST_F(Receivables, CreditOverrunAgainstTheLimit)
{
    sql(db.name(), QStringLiteral(R"sql(
insert into partener (partener, da_nu_client, limita_creditare_la_client) values
  ('Credit Peste', true, 10000), ('Credit Sub', true, 20000), ('Credit Fara', true, null);
insert into doc (data_doc, tip_doc, nr_doc, partener, val_mon) values
  (current_date - 3, 'FactCI', 'CR-1', 'Credit Peste', 12000), (current_date - 3, 'FactCI', 'CR-2', 'Credit Sub', 12000),
  (current_date - 3, 'FactCI', 'CR-3', 'Credit Fara', 12000);
)sql"));
    AnalysisForm *f = form("TfrmAnalizaLimitaCreditare");
    f->show();
    const struct {
        // 12000 over a limit of 10000 is an overrun of 2000. Under a limit of 20000 it is 0.00 and
        // not -8000, and without a limit the cell is empty, which keeps "no limit" apart from "not
        // exceeded".
        const char *partner, *overrun;
    } cases[] = {{"Credit Peste", "2000.00"}, {"Credit Sub", "0.00"}, {"Credit Fara", ""}};
    for (const auto &c : cases) {
        const int r = rowOf(f->rows(), QStringLiteral("partener"), QLatin1String(c.partner));
        ASSERT_GE(r, 0);
        EXPECT_EQ(f->rows().text(r, QStringLiteral("val_creditare_client")), QStringLiteral("12000.00"));
        EXPECT_EQ(f->rows().text(r, QStringLiteral("depasire_creditare_client")), QLatin1String(c.overrun)) << c.partner;
    }
    // A failing query is shown, not raised.
    f->hide();
    db::dmKUV().exec(Conn::pgConn, QStringLiteral("drop view view_creditare_partener"));
    h.sink->shown.clear();
    f->show();
    ASSERT_EQ(h.sink->shown.size(), 1u);
    EXPECT_TRUE(h.sink->shown[0].text.contains(QStringLiteral("view_creditare_partener")));
}

// A search with a bad currency or rate must stop before it writes to data_list, and must give one
// message only. The same cases are run on each listed form.
TEST_F(Receivables, InvalidCurrencyOrRateWritesNothingInEveryForm)
{
    const char *forms[] = {"TfrmAnaliza_Rest_de_Incasat", "TfrmAnaliza_Rest_de_Incasat2", "TfrmAnaliza_rest_IncPl_per_scad",
                           "TfrmAnaliza_rest_IncPl_per_scad_cumulat", "TfrmAnaliza_RestIncPl_PerEmitere_Cumulat",
                           "TfrmAnalizaRestDeIncasat_PerZileDeLaEmitere", "TfrmAnalizaRestDeIncasat_PerEmitere_Flasher",
                           "TfrmRestIncPlCrt"};
    // Marker values that no search in this test would write: if USD and the 2001 dates are still
    // there afterwards, the refused searches stored nothing.
    db::dmKUV().exec(Conn::pgConn, QStringLiteral("update data_list set data_incep = '2001-02-03', data_sf = '2001-02-28', "
                                                  "data_sf_f = '2001-02-28', moneda_raportare = 'USD', curs_raportare = 3"));
    const struct {
        const char *currency, *rate, *message;
    } bad[] = {{"", "", "Completati moneda de referinta !"},
               {"EUR", "", "Completati cursul de referinta pozitiv !"},
               {"EUR", "0", "Completati cursul de referinta pozitiv !"},
               {"EUR", "-1", "Completati cursul de referinta pozitiv !"},
               {"EUR", "abc", "Completati cursul de referinta pozitiv !"}};
    for (const char *cls : forms) {
        AnalysisForm *f = form(cls);
        ASSERT_NE(f, nullptr) << cls;
        f->show();
        for (const auto &c : bad) {
            f->Edit2()->setText(QLatin1String(c.currency));
            f->Edit3()->setText(QLatin1String(c.rate));
            h.sink->shown.clear();
            f->Cauta();
            // The whole list of texts is compared, so a second message would fail too.
            EXPECT_EQ(h.sink->texts(), QStringList{QLatin1String(c.message)}) << cls;
            EXPECT_EQ(f->rows().rowCount(), 0) << cls;
        }
        const db::RowSet dl = dataList();
        EXPECT_EQ(dl.text(0, QStringLiteral("moneda_raportare")), QStringLiteral("USD")) << cls;
        EXPECT_EQ(dl.date(0, QStringLiteral("data_sf")), QDate(2001, 2, 28)) << cls;
    }
    // A search of each form leaves data_incep alone.
    for (const char *cls : forms) {
        // These searches are valid and do write to data_list, yet the 2001-02-03 set above must
        // survive them, as data_incep is not theirs to change.
        AnalysisForm *f = form(cls);
        f->show();
        search(f, QStringLiteral("Lei"), QStringLiteral("1"));
        EXPECT_EQ(dataList().date(0, QStringLiteral("data_incep")), QDate(2001, 2, 3)) << cls;
    }
}

// The two kinds of form differ on a second show: the one at a chosen date keeps what the operator
// entered, the ageing one starts again from today, Lei and rate 1. Code that fills the boxes of an
// ageing form must do so after showing it.
TEST_F(Receivables, AtDateFormKeepsItsValuesAgeingFormsReturnToToday)
{
    AnalysisForm *a = form("TfrmAnaliza_Rest_de_Incasat2");
    a->show();
    a->dateBoxes()[0]->setDate(QDate(2023, 1, 5));
    a->Edit2()->setText(QStringLiteral("EUR"));
    a->hide();
    a->show();
    EXPECT_EQ(a->dateBoxes()[0]->date(), QDate(2023, 1, 5));
    EXPECT_EQ(a->Edit2()->text(), QStringLiteral("EUR"));

    AnalysisForm *g = form("TfrmAnaliza_rest_IncPl_per_scad");
    g->show();
    g->dateBoxes()[0]->setDate(QDate(2023, 1, 5));
    g->Edit2()->setText(QStringLiteral("EUR"));
    g->Edit3()->setText(QStringLiteral("4"));
    g->hide();
    g->show();
    EXPECT_EQ(g->dateBoxes()[0]->date(), platform::today());
    EXPECT_EQ(g->Edit2()->text(), QStringLiteral("Lei"));
    EXPECT_EQ(g->Edit3()->text(), QStringLiteral("1"));
}

// Covers opening the form for one partner from elsewhere in the program: it starts in Lei whatever
// data_list holds, and goes to another currency only when the operator searches.
TEST_F(Receivables, PartnerEntryPointShowsLeiThenRecomputes)
{
    sql(db.name(), QLatin1String(euroInvoice));
    // Makes today's EUR rate 5.00 whether or not the table already has a row for today, so the
    // amounts below do not depend on the day the test runs.
    sql(db.name(), QStringLiteral("update curs set curs_bnr = curs_bnr where false; "
                                  "insert into curs (data_curs, moneda, curs_bnr) values (current_date, 'EUR', 5.00) "
                                  "on conflict (data_curs, moneda) do update set curs_bnr = 5.00"));
    // A different currency and rate are stored beforehand, so finding Lei and 1 in the boxes shows
    // that they were not taken from data_list.
    db::dmKUV().exec(Conn::pgConn, QStringLiteral("update data_list set moneda_raportare = 'EUR', curs_raportare = 4.97"));
    QWidget *w = ui::FormRegistry::instance().get(QStringLiteral("TfrmRestIncPlCrt"));
    // The method is called by name through Qt's meta-object system, so it must stay invokable
    // under this name and take one QString; otherwise invokeMethod returns false and the test
    // stops here. The window is application-modal, yet the call returns while it is still open,
    // which lets the test go on.
    ASSERT_TRUE(QMetaObject::invokeMethod(w, "showForPartner", Q_ARG(QString, QStringLiteral("Client Rest Test"))));
    auto *f = qobject_cast<AnalysisForm *>(w);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(f->Edit2()->text(), QStringLiteral("Lei"));
    EXPECT_EQ(f->Edit3()->text(), QStringLiteral("1"));
    EXPECT_EQ(f->findChild<QLabel *>(QStringLiteral("Label1"))->text(),
              QStringLiteral("Apasati butonul Cauta dupa ce setati moneda si cursul  de referinta dorite pentru reevaluare"));
    int r = rowOf(f->rows(), QStringLiteral("nr_doc"), QStringLiteral("RT-1"));
    ASSERT_GE(r, 0);
    // Both collections count by now: 1000 - 400 - 100 = 500 EUR, and 500 x 5.00 = 2500 lei.
    EXPECT_EQ(f->rows().text(r, QStringLiteral("rest_mon_com_mon_raportare")), QStringLiteral("2500.00"));
    EXPECT_GE(rowOf(f->rows(), QStringLiteral("nr_doc"), QStringLiteral("RT-2")), 0) << "settled documents are listed";
    search(f, QStringLiteral("EUR"), QStringLiteral("4.97"));
    r = rowOf(f->rows(), QStringLiteral("nr_doc"), QStringLiteral("RT-1"));
    // The search converts the same 2500 lei at the rate in the box: 2500 / 4.97 = 503.02.
    EXPECT_EQ(f->rows().text(r, QStringLiteral("rest_mon_com_mon_raportare")), QStringLiteral("503.02"));
    f->hide();
    // For a name that matches no partner the form must come up empty, without the rows of the
    // partner shown before.
    QMetaObject::invokeMethod(w, "showForPartner", Q_ARG(QString, QStringLiteral("Nimeni")));
    EXPECT_EQ(f->rows().rowCount(), 0);
    f->hide();
}

// A layout saved from one grid is restored on another that has only part of its columns. Settings
// for shared columns must carry over, those for columns the target lacks must be dropped without a
// message, and columns unknown to the layout must stay visible.
TEST_F(Receivables, AHoldingLayoutRestoresTheCreditColumnsAndLeavesOutTheHoldingOnes)
{
    // The layout store writes its working file in the operator's Documents folder.
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    sql(db.name(), QStringLiteral("insert into partener (partener, da_nu_client, limita_creditare_la_client, gr_partener) "
                                  "values ('Credit Holding', true, 100, null)"));

    // The holding form's grid shares the key: its own columns beside the credit ones.
    ui::DataGrid holding;
    holding.setRows(db::dmKUV().query(Conn::pgConn, QStringLiteral(
        "select partener, 'H1'::varchar as holding, gr_partener, 0::numeric(18,2) as val_holding, val_creditare_client, "
        "depasire_creditare_client, nr_zile_intirz_admise from view_creditare_partener")));
    QHeaderView *header = holding.view()->header();
    header->setSectionHidden(holding.columnIndex(QStringLiteral("nr_zile_intirz_admise")), true);
    // The overrun goes to the first place, then val_holding to the second, which leaves the
    // overrun first. On restoring, the second place therefore belongs to a column the credit form
    // does not have.
    header->moveSection(header->visualIndex(holding.columnIndex(QStringLiteral("depasire_creditare_client"))), 0);
    header->moveSection(header->visualIndex(holding.columnIndex(QStringLiteral("val_holding"))), 1);
    holding.setSort({{QStringLiteral("val_creditare_client"), Qt::DescendingOrder}});
    // One group column is missing from the credit form and one is shared, so the restored grouping
    // must shrink to gr_partener alone.
    holding.setGroupBy({QStringLiteral("holding"), QStringLiteral("gr_partener")});
    holding.column(QStringLiteral("val_creditare_client")).footer = ui::SummaryKind::Sum;
    // Saved under the key analiza_holding, and restored below under the same key but with the
    // other form's grid. The key is what ties the two grids together.
    ASSERT_TRUE(shell::showGridStyle(QStringLiteral("analiza_holding"), &holding));
    shell::frmGridStyle().Salveaza();
    shell::frmGridStyle().close();

    AnalysisForm *f = form("TfrmAnalizaLimitaCreditare");
    f->show();
    h.sink->shown.clear();
    ASSERT_TRUE(shell::showGridStyle(QStringLiteral("analiza_holding"), f->grid()));
    shell::frmGridStyle().Restaureaza();
    shell::frmGridStyle().close();
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();

    ui::DataGrid *g = f->grid();
    EXPECT_LT(g->columnIndex(QStringLiteral("holding")), 0);
    EXPECT_LT(g->columnIndex(QStringLiteral("val_holding")), 0);
    // Guards the next line: first() must not be called on an empty list.
    ASSERT_FALSE(g->visibleColumnOrder().isEmpty());
    EXPECT_EQ(g->columns()[g->visibleColumnOrder().first()].field, QStringLiteral("depasire_creditare_client"));
    EXPECT_TRUE(g->view()->isColumnHidden(g->columnIndex(QStringLiteral("nr_zile_intirz_admise"))));
    // The holding query above does not select this column, so the saved layout says nothing about
    // it.
    EXPECT_FALSE(g->view()->isColumnHidden(g->columnIndex(QStringLiteral("limita_creditare_de_la_furnizor"))))
        << "a credit column the holding grid lacks keeps its place";
    ASSERT_EQ(g->engine().sort().size(), 1);
    EXPECT_EQ(g->engine().sort()[0].field, QStringLiteral("val_creditare_client"));
    EXPECT_EQ(g->engine().groupBy(), QStringList{QStringLiteral("gr_partener")});
    EXPECT_EQ(g->column(QStringLiteral("val_creditare_client")).footer, ui::SummaryKind::Sum);
    // The test gave the holding grid no display format for this column, so restoring the layout
    // must leave the credit form's own format in place.
    EXPECT_EQ(g->column(QStringLiteral("depasire_creditare_client")).displayFormat, QStringLiteral(",0.00;-,0.00"));
    f->hide();
    // Puts the process-wide variable back, so that later tests do not work in the temporary
    // folder, which is deleted when home goes out of scope.
    qputenv("HOME", oldHome);
}
