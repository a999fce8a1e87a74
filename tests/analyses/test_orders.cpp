// The internal-order analyses over the demo company with documents of their own: remainders and
// settlements by invoice, collections and payments spread over the orders of the lines, the
// supplier due date edited in the grid, lei values and material consumption.
#include "analyses/base/analysis_form.h"
#include "analyses/orders/orders_forms.h"
#include "analyses/orders/orders_queries.h"
#include "db/db_error.h"
#include "db/dm_kuv.h"
#include "platform/clock.h"
#include "shell/login_state.h"
#include "shell/menu_dispatch.h"
#include "test_support.h"
#include "ui/data_grid.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"

#include <QCloseEvent>
#include <QLabel>
#include <QTreeView>
#include <gtest/gtest.h>
#include <optional>

using analyses::AnalysisForm;
using analyses::orders::TfrmAnaliza_Doc_Comenzi;
using db::Conn;
using shell::gl;
using testing_support::scalar;
using testing_support::sql;

namespace {

// Base rows that the fixture inserts before each test: one partner who is only a customer and one
// who is only a supplier, plus the internal orders that later documents name by code. The `on
// conflict do nothing` lets a company that already has the type 'ExtrAv' keep its own row instead
// of failing on a duplicate. Codes such as 'AL-C1' and 'AL-O3' are built again in the allocation
// rows by joining a prefix and a line number, so they must keep that pattern.
const char *const partners = R"sql(
insert into partener (partener, da_nu_client, da_nu_furnizor) values
    ('Client Comenzi Test', true, false), ('Furnizor Comenzi Test', false, true);
insert into tip_doc (tip_doc, den_tip_doc, tip_doc_fel, gr_doc, incasare_b) values
    ('ExtrAv', 'Încasare avans prin bancă', 'Extras', 'Încasări', true)
on conflict (tip_doc) do nothing;
insert into com_int (com_int, den_comanda) values
    ('CT-1', 'Comanda test'), ('AL-C1', 'Lucrare 1'), ('AL-C2', 'Lucrare 2'),
    ('AL-O1', 'Ordin 1'), ('AL-O2', 'Ordin 2'), ('AL-O3', 'Ordin 3');
)sql";

// A customer invoice of 100 collected 30, paid back 5, reduced 10 in black and 2 in red, 7
// forecast; the supplier invoice in euro at 5 mirrors it; a cancelled invoice.
const char *const remainders = R"sql(
insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, com_int) values
    ('2024-05-10', 'FactCI', 'RC-1', 'Client Comenzi Test', 'Lei', 1, 100, 'CT-1'),
    ('2024-05-10', 'FactFI', 'RF-1', 'Furnizor Comenzi Test', 'EUR', 5, 100, 'CT-1'),
    ('2024-05-15', 'ExtrInc', 'RCI-1', 'Client Comenzi Test', 'Lei', 1, 30, null),
    ('2024-05-15', 'OP', 'RCP-1', 'Client Comenzi Test', 'Lei', 1, 5, null),
    ('2024-05-15', 'DimN', 'RCN-1', 'Client Comenzi Test', 'Lei', 1, 10, null),
    ('2024-05-15', 'DimR', 'RCR-1', 'Client Comenzi Test', 'Lei', 1, 2, null),
    ('2024-05-15', 'IncPrev', 'RCF-1', 'Client Comenzi Test', 'Lei', 1, 7, null),
    ('2024-05-16', 'OP', 'RFP-1', 'Furnizor Comenzi Test', 'EUR', 5, 30, null),
    ('2024-05-16', 'ExtrInc', 'RFI-1', 'Furnizor Comenzi Test', 'EUR', 5, 5, null),
    ('2024-05-16', 'DimN', 'RFN-1', 'Furnizor Comenzi Test', 'EUR', 5, 10, null),
    ('2024-05-16', 'DimR', 'RFR-1', 'Furnizor Comenzi Test', 'EUR', 5, 2, null),
    ('2024-05-16', 'PlPrev', 'RFF-1', 'Furnizor Comenzi Test', 'EUR', 5, 7, null);
insert into doc (data_doc, tip_doc, nr_doc, partener, val_mon, data_anulare) values
    ('2024-05-11', 'FactCI', 'RC-X', 'Client Comenzi Test', 50, '2024-05-11 18:00');
insert into doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_fin)
select f.data_doc, f.tip_doc, f.nr_doc, '2024-05-10', case when f.nr_doc like 'RC%' then 'FactCI' else 'FactFI' end,
       case when f.nr_doc like 'RC%' then 'RC-1' else 'RF-1' end, f.val_mon
  from doc f where f.nr_doc in ('RCI-1', 'RCP-1', 'RCN-1', 'RCR-1', 'RCF-1', 'RFP-1', 'RFI-1', 'RFN-1', 'RFR-1', 'RFF-1');
)sql";

// 119 collected on an invoice of two lines of 50 + 19 % on two orders; 10 collected on an invoice
// of 30 in three equal lines on three orders; advances of 0.05, 20 of 20.01 and 20 of 100.
const char *const allocations = R"sql(
insert into doc (data_doc, tip_doc, nr_doc, partener, val_mon, data_scadenta) values
    ('2024-07-10', 'FactCI', 'AL-1', 'Client Comenzi Test', 119, '2024-08-10'),
    ('2024-07-11', 'FactCI', 'AL-2', 'Client Comenzi Test', 30, '2024-08-11');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, com_int)
select date '2024-07-10', 'FactCI', 'AL-1', s, (select articol from articol order by articol limit 1), 1, 50, 19, 'AL-C' || s
  from generate_series(1, 2) s
union all
select date '2024-07-11', 'FactCI', 'AL-2', s, (select articol from articol order by articol limit 1), 1, 10, 0, 'AL-O' || s
  from generate_series(1, 3) s;
insert into doc (data_doc, tip_doc, nr_doc, partener, val_mon, val_mon_avans, reprezentind, banca_eu) values
    ('2024-07-20', 'ExtrInc', 'ALI-1', 'Client Comenzi Test', 119, 0, 'Incasare AL-1', 'Banca Test'),
    ('2024-07-21', 'ExtrInc', 'ALI-2', 'Client Comenzi Test', 10, 0, 'Incasare AL-2', null),
    ('2024-07-22', 'ExtrAv', 'AV-A', 'Client Comenzi Test', 100, 0.05, 'Avans A', null),
    ('2024-07-22', 'ExtrAv', 'AV-B', 'Client Comenzi Test', 20.01, 20, 'Avans B', null),
    ('2024-07-22', 'ExtrAv', 'AV-C', 'Client Comenzi Test', 100, 20, 'Avans C', null);
insert into doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_fin) values
    ('2024-07-20', 'ExtrInc', 'ALI-1', '2024-07-10', 'FactCI', 'AL-1', 119),
    ('2024-07-21', 'ExtrInc', 'ALI-2', '2024-07-11', 'FactCI', 'AL-2', 10),
    ('2024-07-22', 'ExtrAv', 'AV-A', '2024-07-11', 'FactCI', 'AL-2', 99.95),
    ('2024-07-22', 'ExtrAv', 'AV-B', '2024-07-11', 'FactCI', 'AL-2', 0.01),
    ('2024-07-22', 'ExtrAv', 'AV-C', '2024-07-11', 'FactCI', 'AL-2', 80);
)sql";

// Finds a row by the text of several fields at once, so values are given as the row set prints
// them, for example "59.50" and not 59.5. The first match wins when several rows fit, which is why
// callers add fields until the pair is distinct, such as settlement number plus order.
int rowWhere(const db::RowSet &rows, const QList<std::pair<QString, QString>> &values)
{
    for (int r = 0; r < rows.rowCount(); ++r) {
        // Starts true and is narrowed by each pair, so an empty list of conditions would match the
        // first row.
        bool all = true;
        for (const auto &[field, value] : values)
            all = all && rows.text(r, field) == value;
        if (all)
            return r;
    }
    // Minus one means not found. The tests rely on it in both directions: `ASSERT_GE(r, 0)` before
    // a row is read, `EXPECT_LT(r, 0)` to prove that a document was left out.
    return -1;
}

int rowOf(const db::RowSet &rows, const QString &field, const QString &value) { return rowWhere(rows, {{field, value}}); }

} // namespace

// Fixture for the order analyses. It adds the shared partners and orders to the connected test's
// database, hands out forms from the registry and runs a search that must end without a message.
// Documents are left to the tests, which insert just the ones their sums need.
class Orders : public testing_support::ConnectedTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the insert below goes through the database that it
        // prepares.
        ConnectedTest::SetUp();
        sql(db.name(), QLatin1String(partners));
    }
    // The type defaults to the common base, which is enough for dates, rows and grid. A test names
    // the concrete class only when it needs members of that class, as the remainder tests do for
    // `pDataS` and `settlements`.
    template <typename F = AnalysisForm>
    F *form(const char *cls)
    {
        return ui::FormRegistry::instance().get<F>(QLatin1String(cls));
    }
    // Runs one search over a period and fails if the form reports anything. The form is shown
    // before the dates are set, because a first show proposes its own period and would overwrite
    // them. A fatal assertion here leaves only this helper, so the calling test still goes on to
    // its next line.
    void search(AnalysisForm *f, const QDate &start, const QDate &end)
    {
        f->show();
        // First and last are used instead of named boxes, so a form with a single date box would
        // simply end up with the end date.
        f->dateBoxes().first()->setDate(start);
        f->dateBoxes().last()->setDate(end);
        // Messages from the show are discarded here, so the check below judges the search alone.
        h.sink->shown.clear();
        f->Cauta();
        ASSERT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
    }
    // A footer's sum (its text follows the locale's separators).
    double footer(AnalysisForm *f, const char *field)
    {
        return f->grid()->footerValue(f->grid()->columnIndex(QLatin1String(field))).toDouble();
    }
};

// Follows the path the menu takes: from the menu's text to a class name, then to the registry,
// which must return a form. It also checks that the same text is not on the list of unbuilt
// entries, as an entry could otherwise be registered and still be treated as unbuilt.
TEST_F(Orders, EveryFormOfTheMenuIsRegisteredUnderItsId)
{
    // Two of these texts differ only in the spaces around the slash, "Incasari/Plati" and
    // "Incasari / Plati". Both are looked up exactly as written, so tidying the spacing would test
    // one entry twice and drop the other.
    const QStringList ids = {"Analiza Documente pe Comenzi", "Analiza Documente pe Comenzi si Articole",
                             "Analiza Documente si Incasari / Plati pe Comenzi", "Analiza Incasari/Plati pe Comenzi",
                             "Analiza Incasari / Plati pe Comenzi", "Analiza Consumuri materiale pe Comenzi"};
    for (const QString &id : ids) {
        const QString cls = shell::formClassForMenuId(id);
        EXPECT_TRUE(ui::FormRegistry::instance().has(cls)) << id.toStdString();
        EXPECT_FALSE(shell::unbuiltMenuIds().contains(id)) << id.toStdString();
        EXPECT_NE(ui::FormRegistry::instance().get(cls), nullptr) << id.toStdString();
    }
}

// Checks three things on one form: the date that the first show proposes, the remainder computed
// for a customer and a supplier invoice, and which date a later show reads from. The order
// matters, since the last part depends on the search made in the middle.
TEST_F(Orders, RemainderOfCustomerAndSupplierInvoicesWithTheirSettlementsUnderThem)
{
    sql(db.name(), QLatin1String(remainders));
    // Must be set before the form is shown, because the first show subtracts these days from today
    // to get its start date.
    gl().glEmitent_select_zile_doc = 12;
    auto *f = form<TfrmAnaliza_Doc_Comenzi>("TfrmAnaliza_Doc_Comenzi");
    f->show();
    // The first show proposes the operator's document days and reads from there.
    EXPECT_EQ(f->dataSf()->date(), platform::today().addDays(-12));
    EXPECT_EQ(f->pDataS(), platform::today().addDays(-12));
    // RC-1 dates from May 2024, before the proposed start, so its absence shows that the first
    // read really used the proposed date.
    EXPECT_LT(rowOf(f->rows(), "nr_doc", "RC-1"), 0);

    f->dataSf()->setDate(QDate(2024, 5, 1));
    f->Cauta();
    ASSERT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
    const db::RowSet &rows = f->rows();
    const int c = rowOf(rows, "nr_doc", "RC-1");
    const int s = rowOf(rows, "nr_doc", "RF-1");
    ASSERT_GE(c, 0);
    ASSERT_GE(s, 0);
    // With the settlements above, 100 - 30 + 5 - 10 + 2 - 7 gives 60: the collection, the black
    // reduction and the forecast lower the remainder, while the money paid back and the red
    // reduction raise it.
    EXPECT_EQ(rows.text(c, "rest_incasat"), QStringLiteral("60.00"));
    EXPECT_EQ(rows.text(c, "rest_incasat_lei"), QStringLiteral("60.00"));
    EXPECT_EQ(rows.text(c, "venituri"), QStringLiteral("100.00"));
    // The column of the other side is null, not zero: a customer invoice fills `venituri` and a
    // supplier invoice fills `cheltuieli`.
    EXPECT_TRUE(rows.isNull(c, rows.indexOf("cheltuieli")));
    EXPECT_EQ(rows.text(s, "rest_incasat"), QStringLiteral("60.00"));
    // The supplier's remainder is also 60, but in euro at a rate of 5, so the lei column holds
    // 300, and the invoice's 100 becomes 500 of expense. The customer invoice has rate 1, which is
    // why its two remainders are equal.
    EXPECT_EQ(rows.text(s, "rest_incasat_lei"), QStringLiteral("300.00"));
    EXPECT_EQ(rows.text(s, "cheltuieli"), QStringLiteral("500.00"));
    EXPECT_TRUE(rows.isNull(s, rows.indexOf("venituri")));
    EXPECT_EQ(rows.text(c, "den_comanda"), QStringLiteral("Comanda test"));
    // RC-X is dated 11 May, inside the searched period, so only its cancellation date can keep it
    // out.
    EXPECT_LT(rowOf(rows, "nr_doc", "RC-X"), 0) << "cancelled";
    EXPECT_EQ(f->grid()->captionOf("rest_incasat"), QStringLiteral("rest"));
    EXPECT_EQ(f->grid()->captionOf("com_int"), QStringLiteral("actiune"));

    // The settlements of each invoice, under it.
    QStringList under;
    // The grid returns the detail rows of an invoice as row numbers of `settlements()`, not of
    // `rows()`, so the text has to be read from the settlements.
    for (int d : f->grid()->detailRowsOf(0, c))
        under << f->settlements().text(d, "nr_doc_fin") + QLatin1Char('=') + f->settlements().text(d, "val_incasata");
    // Sorted because the test is about which settlements belong to the invoice, not about the
    // order in which they are listed.
    under.sort();
    EXPECT_EQ(under, (QStringList{"RCF-1=7.00", "RCI-1=30.00", "RCN-1=10.00", "RCP-1=5.00", "RCR-1=2.00"}));
    // Five again, not ten: the supplier's settlements share the result set with the customer's,
    // but each invoice gets just its own.
    EXPECT_EQ(f->grid()->detailRowsOf(0, s).size(), 5u);

    // A later show reads again from the date of the last search, not from what the box holds.
    sql(db.name(), QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, partener, val_mon) values "
                                  "('2024-05-20', 'FactCI', 'RC-2', 'Client Comenzi Test', 40)"));
    f->close();
    f->dataSf()->setDate(QDate(2024, 6, 1));
    f->show();
    // RC-2 is dated 20 May, between the searched 1 May and the 1 June left in the box. It can be
    // found below only if the show read the database again and did so from the date of the last
    // search.
    EXPECT_EQ(f->pDataS(), QDate(2024, 5, 1));
    EXPECT_GE(rowOf(f->rows(), "nr_doc", "RC-2"), 0);
    EXPECT_GE(rowOf(f->rows(), "nr_doc", "RC-1"), 0);
}

// The invoices and their settlements are read at once: the form shows what each query gives
// alone; when either fails, one message (the invoices' when both fail) and the grid keeps what it
// showed, not new invoices without their settlements.
TEST_F(Orders, InvoicesAndSettlementsReadAtOnceShowBothOrNeither)
{
    // Each case below breaks one or both queries by changing the data, never the form, then runs
    // the ordinary search and compares the form with the counts taken while everything worked.
    sql(db.name(), QLatin1String(remainders));
    gl().glEmitent_select_zile_doc = 0;
    auto *f = form<TfrmAnaliza_Doc_Comenzi>("TfrmAnaliza_Doc_Comenzi");
    f->show();
    f->dataSf()->setDate(QDate(2024, 5, 1));
    f->Cauta();
    ASSERT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();

    // The same parameter name and date as the form's search, so the queries run alone return what
    // the form should be showing.
    const ::db::Params p{{QStringLiteral("pDataS"), QDate(2024, 5, 1)}};
    const QString invoicesSql = QString::fromUtf8(analyses::orders::TfrmAnaliza_Doc_Comenzi_Query);
    const QString settlementsSql = QString::fromUtf8(analyses::orders::TfrmAnaliza_Doc_Comenzi_DocFin_Query);
    // Compares two row sets cell by cell and by position, including names and types of columns, so
    // a difference in row order counts as a failure too. The sizes are asserted first, because the
    // loops take their bounds from `alone` and index into `shown`.
    const auto sameRows = [](const ::db::RowSet &shown, const ::db::RowSet &alone) {
        ASSERT_EQ(shown.rowCount(), alone.rowCount());
        ASSERT_EQ(shown.columnNames(), alone.columnNames());
        for (int c = 0; c < alone.columnCount(); ++c) {
            EXPECT_EQ(shown.columnType(c), alone.columnType(c)) << c;
            for (int r = 0; r < alone.rowCount(); ++r)
                EXPECT_EQ(shown.text(r, c), alone.text(r, c)) << r << "/" << c;
        }
    };
    sameRows(f->rows(), dm->query(Conn::pgConn, invoicesSql, p));
    sameRows(f->settlements(), dm->query(Conn::pgConn, settlementsSql, p));
    // Copied as numbers now, because `rows()` and `settlements()` give the form's current state
    // and would follow a wrong replacement.
    const int invoices = f->rows().rowCount(), settlements = f->settlements().rowCount();
    const int c = rowOf(f->rows(), "nr_doc", "RC-1");
    // The row number `c` is used again after each failed search. That holds because the invoices
    // are expected to stay as they are.
    ASSERT_EQ(f->grid()->detailRowsOf(0, c).size(), 5u);

    // A new invoice with each failure: shown, it would be half of a search.
    const char *const newInvoice = "insert into doc (data_doc, tip_doc, nr_doc, partener, val_mon) values "
                                   "('2024-05-20', 'FactCI', 'RC-9', 'Client Comenzi Test', 40);";
    // RC-BIG has a value with sixteen digits before the point and a rate of 100, so the value in
    // lei would need eighteen. The row itself can be inserted; the error is meant to arise when
    // the invoices are read, which the run of the query alone confirms for each case.
    const char *const invoicesFail = "insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon) values "
                                     "('2024-05-21', 'FactCI', 'RC-BIG', 'Client Comenzi Test', 'EUR', 100, 9999999999999999.99);";
    // The division by zero sits in the view, so creating it succeeds and the error comes only when
    // the row of RCI-1 is read. The cast keeps the column's type, since PostgreSQL refuses to
    // replace a view when a column's name or type changes.
    const char *const settlementsFail =
        "create or replace view view_doc_fin_dimin_comp as "
        "select f.data_doc_com as data_doc, f.tip_doc_com as tip_doc, f.nr_doc_com as nr_doc, "
        "       f.data_doc_fin, f.tip_doc_fin, f.nr_doc_fin, "
        "       case when f.nr_doc_fin = 'RCI-1' then cast(f.val_fin / 0 as numeric(18,2)) else f.val_fin end as val_incasata "
        "  from doc_fin f;";
    // Undoes both kinds of failure whichever was applied. RC-9 has to be deleted as well, because
    // the next case inserts the same document again.
    const char *const mend =
        "delete from doc where nr_doc in ('RC-9', 'RC-BIG');"
        "create or replace view view_doc_fin_dimin_comp as "
        "select f.data_doc_com as data_doc, f.tip_doc_com as tip_doc, f.nr_doc_com as nr_doc, "
        "       f.data_doc_fin, f.tip_doc_fin, f.nr_doc_fin, f.val_fin as val_incasata "
        "  from doc_fin f;";
    // In the last case both flags are set, and the expected text is then taken from the invoices'
    // query: with two errors the form must report that one.
    const struct {
        const char *what;
        bool invoices, settlements; // which query fails
    } cases[] = {{"invoices", true, false}, {"settlements", false, true}, {"both", true, true}};
    for (const auto &k : cases) {
        // RC-9 goes in with each failure and is itself a valid invoice. When only the settlements
        // fail, the invoices' query succeeds with RC-9 in it, so seeing it would mean half of the
        // search was shown.
        sql(db.name(), QString::fromUtf8(newInvoice) + QString::fromUtf8(k.invoices ? invoicesFail : "")
                           + QString::fromUtf8(k.settlements ? settlementsFail : ""));
        QString expected;
        try {
            // The expected message is obtained from the database by running the failing query
            // directly, so it isn't tied to the server's wording. If the query does not throw, the
            // case fails here, since it would prove nothing about the form.
            dm->query(Conn::pgConn, k.invoices ? invoicesSql : settlementsSql, p);
            ADD_FAILURE() << k.what << ": the query alone does not fail";
        } catch (const ::db::DbError &e) {
            expected = e.message();
        }
        h.sink->shown.clear();
        f->Cauta();
        // Exactly one message, even when both reads fail at the same time.
        ASSERT_EQ(h.sink->shown.size(), 1u) << k.what << ": " << h.sink->texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(h.sink->texts().first().contains(expected)) << k.what << ": " << h.sink->texts().first().toStdString();
        EXPECT_EQ(f->rows().rowCount(), invoices) << k.what;
        EXPECT_LT(rowOf(f->rows(), "nr_doc", "RC-9"), 0) << k.what;
        EXPECT_EQ(f->settlements().rowCount(), settlements) << k.what;
        // The grid's source is checked besides the form's rows, as either could be replaced
        // without the other.
        EXPECT_EQ(f->grid()->source()->rowCount(), invoices) << k.what;
        EXPECT_EQ(f->grid()->detailRowsOf(0, c).size(), 5u) << k.what;
        sql(db.name(), QLatin1String(mend));
    }
    // and the next search reads both again
    h.sink->shown.clear();
    sql(db.name(), QLatin1String(newInvoice));
    f->Cauta();
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_GE(rowOf(f->rows(), "nr_doc", "RC-9"), 0);
    // RC-9 has no settlements, so the invoices grow while the number of settlements stays the
    // same.
    EXPECT_EQ(f->settlements().rowCount(), settlements);
}

// Follows a collection from its document through the settled invoice to the orders on that
// invoice's lines, then checks when the advance part of a document gets a row of its own.
TEST_F(Orders, CollectionsAreSpreadOverTheOrdersOfTheLinesAndAdvancesShownApart)
{
    sql(db.name(), QLatin1String(allocations));
    // The two dates of the login state become the period that this form proposes, so they are set
    // before it is shown.
    gl().glData_co_incep = QDateTime(QDate(2024, 7, 1), QTime(0, 0));
    gl().glData_co_sf = QDateTime(QDate(2024, 7, 31), QTime(0, 0));
    AnalysisForm *f = form("TfrmAnalizaIncPl_Comenzi");
    f->show();
    EXPECT_EQ(f->dataIncep()->date(), QDate(2024, 7, 1));
    EXPECT_EQ(f->dataSf()->date(), QDate(2024, 7, 31));
    // The rows without a partner are filtered out from the start, in the grid's own filter.
    ASSERT_EQ(f->grid()->engine().filter().size(), 1);
    EXPECT_EQ(f->grid()->engine().filter()[0].field, QStringLiteral("partener"));
    EXPECT_EQ(f->grid()->engine().filter()[0].op, ui::FilterOp::NotLike);
    search(f, QDate(2024, 7, 1), QDate(2024, 7, 31));
    const db::RowSet &rows = f->rows();

    const struct {
        // ALI-1 settles 119 on two lines of 50 plus 19 %, which is 59.50 each. ALI-2 settles 10 on
        // three equal lines, and 10 / 3 rounds to 3.33 each; the three shares make 9.99, and the
        // missing cent is not added to a row.
        const char *fin, *order, *share;
    } cases[] = {{"ALI-1", "AL-C1", "59.50"}, {"ALI-1", "AL-C2", "59.50"}, {"ALI-2", "AL-O1", "3.33"},
                 {"ALI-2", "AL-O2", "3.33"},  {"ALI-2", "AL-O3", "3.33"}};
    for (const auto &c : cases) {
        // The settlement's number alone is not enough, since one collection has a row for each
        // order it is spread over.
        const int r = rowWhere(rows, {{"nr_doc_fin", c.fin}, {"com_int", c.order}});
        ASSERT_GE(r, 0) << c.fin << ' ' << c.order;
        EXPECT_EQ(rows.text(r, "pl_poz"), QLatin1String(c.share)) << c.fin << ' ' << c.order;
        EXPECT_EQ(rows.text(r, "val_inc_pl"), QLatin1String(c.share)) << c.fin << ' ' << c.order;
        EXPECT_EQ(rows.text(r, "grupa"), QStringLiteral("Încasări"));
    }
    const int bank = rowWhere(rows, {{"nr_doc_fin", "ALI-1"}, {"com_int", "AL-C1"}});
    EXPECT_EQ(rows.text(bank, "banca_casa_debitor"), QStringLiteral("Banca Test"));
    // The due date is that of the settled invoice AL-1, while the bank comes from the collection
    // itself.
    EXPECT_EQ(rows.date(bank, QStringLiteral("data_scadenta")), QDate(2024, 8, 10));
    EXPECT_TRUE(rows.text(bank, "descriere").startsWith(scalar(db.name(), QStringLiteral("select articol from articol order by articol limit 1")).toString()));
    EXPECT_EQ(f->grid()->captionOf("banca_casa_debitor"), QStringLiteral("banca/casa/debitor"));

    // The advance part of a financial document shows on a row without a settled document, only
    // when it is over 0.05 and differs from the document's value by more than 0.01.
    const auto advance = [&](const char *fin) { return rowWhere(rows, {{"nr_doc_fin", fin}, {"nr_doc_com", ""}}); };
    // Limits of the advance rule: AV-A has 0.05, which is not over 0.05. AV-B has 20 of 20.01, and
    // the difference of 0.01 is not more than 0.01. AV-C has 20 of 100 and passes both tests, so
    // it alone of the three gets an advance row, found by its empty invoice number.
    EXPECT_LT(advance("AV-A"), 0);
    EXPECT_LT(advance("AV-B"), 0);
    ASSERT_GE(advance("AV-C"), 0);
    EXPECT_EQ(rows.text(advance("AV-C"), "pl_poz"), QStringLiteral("20.00"));
    // With no invoice line to describe, the row shows the financial document's own text instead of
    // an article.
    EXPECT_EQ(rows.text(advance("AV-C"), "descriere"), QStringLiteral("Avans C"));
    EXPECT_TRUE(f->LabelNo()->text().startsWith(QStringLiteral("Nr.Inregistrari:")));
}

// Edits the supplier's due date through the grid's model and checks both what is stored and what
// is shown after a No, a refusal and a Yes. The order is deliberate: the steps that must change
// nothing run first, while the stored dates are still the inserted ones.
TEST_F(Orders, TheSupplierDueDateIsWrittenOnlyWhenConfirmedForTheOneSupplierInvoice)
{
    // Each order DD-n has a customer invoice DC-n and names a supplier document by partner, date
    // and number. DD-1 finds one supplier invoice, DD-2 none, and DD-3 two, of types FactFI and
    // AVZ_F. The customer invoice that also has number DF-1 and the same date is there to show
    // that it isn't touched.
    sql(db.name(), QStringLiteral(R"sql(
insert into com_int (com_int, den_comanda, furnizor, data_doc_furn, nr_doc_furn) values
    ('DD-1', 'Cu factura', 'Furnizor Comenzi Test', '2024-10-01', 'DF-1'),
    ('DD-2', 'Fara factura', 'Furnizor Comenzi Test', '2024-10-01', 'DF-NICI'),
    ('DD-3', 'Doua facturi', 'Furnizor Comenzi Test', '2024-10-01', 'DF-3');
insert into doc (data_doc, tip_doc, nr_doc, partener, val_mon, data_scadenta) values
    ('2024-10-01', 'FactFI', 'DF-1', 'Furnizor Comenzi Test', 500, '2024-10-31'),
    ('2024-10-01', 'FactCI', 'DF-1', 'Client Comenzi Test', 70, '2024-10-31'),
    ('2024-10-01', 'FactFI', 'DF-3', 'Furnizor Comenzi Test', 300, '2024-10-20'),
    ('2024-10-01', 'AVZ_F', 'DF-3', 'Furnizor Comenzi Test', 300, '2024-10-21'),
    ('2024-10-05', 'FactCI', 'DC-1', 'Client Comenzi Test', 11.90, null),
    ('2024-10-05', 'FactCI', 'DC-2', 'Client Comenzi Test', 11.90, null),
    ('2024-10-05', 'FactCI', 'DC-3', 'Client Comenzi Test', 11.90, null);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, com_int)
select '2024-10-05', 'FactCI', 'DC-' || s, 1, (select articol from articol order by articol limit 1), 1, 10, 19, 'DD-' || s
  from generate_series(1, 3) s;
)sql"));
    AnalysisForm *f = form("TfrmAnaliza_Doc_Comenzi_sum");
    search(f, QDate(2024, 10, 1), QDate(2024, 10, 31));
    // Reads the date straight from the table, so a date that changed only in the grid would be
    // noticed.
    const auto dueOf = [&](const char *tip, const char *nr) {
        return scalar(db.name(), QStringLiteral("select data_scadenta from doc where tip_doc = :t and nr_doc = :n"),
                      {{QStringLiteral("t"), QLatin1String(tip)}, {QStringLiteral("n"), QLatin1String(nr)}}).toDate();
    };
    ui::DataGrid *g = f->grid();
    const int column = g->columnIndex(QStringLiteral("data_scadenta_furn"));
    ASSERT_GE(column, 0);
    // Finds the cell anew at each call, because a confirmed edit reads the rows again and an index
    // from before it may no longer fit. Row numbers of the result are translated to grid positions
    // by the engine, as sorting and filtering can make the two differ. A fatal assertion cannot be
    // used in a lambda that returns a value, hence `EXPECT_GE`.
    const auto cell = [&](const char *nr) {
        const int r = rowOf(f->rows(), "nr_doc", QLatin1String(nr));
        EXPECT_GE(r, 0) << nr;
        return g->model()->indexOfPosition(g->engine().positionOf(r), column);
    };
    const auto shownDue = [&](const char *nr) {
        return g->cellValue(g->engine().positionOf(rowOf(f->rows(), "nr_doc", QLatin1String(nr))), column).toDate();
    };
    EXPECT_TRUE(g->model()->flags(cell("DC-1")) & Qt::ItemIsEditable);
    // A cell of another column is checked as well, so that making the whole grid editable would
    // fail the test.
    EXPECT_FALSE(g->model()->flags(g->model()->indexOfPosition(0, g->columnIndex(QStringLiteral("nr_doc")))) & Qt::ItemIsEditable);
    // The customer invoice DC-1 was stored without a due date, so 31 October can only come from
    // the supplier invoice DF-1.
    EXPECT_EQ(shownDue("DC-1"), QDate(2024, 10, 31));
    const QDate newDue(2024, 11, 15);

    // No: nothing written, the cell shows the stored date.
    h.sink->answers = {false};
    // The answer is placed in the sink beforehand, because the question is asked and answered
    // while `setData` runs. A No makes `setData` return false.
    EXPECT_FALSE(g->model()->setData(cell("DC-1"), newDue));
    EXPECT_EQ(h.sink->questions, QStringList{QStringLiteral("Sigur doriti modificarea datei scadente cu noua valoare : "
                                                            "15.11.2024 pentru documentul selectat?")});
    EXPECT_EQ(dueOf("FactFI", "DF-1"), QDate(2024, 10, 31));
    EXPECT_EQ(shownDue("DC-1"), QDate(2024, 10, 31));

    // Refusals: no supplier invoice, or two of them; nothing asked, nothing written.
    const struct {
        // The messages come from the form's own constants, so a change of wording does not break
        // the test, while swapping the two reasons does.
        const char *nr, *message;
    } refusals[] = {{"DC-2", analyses::orders::noSupplierInvoiceMessage},
                    {"DC-3", analyses::orders::severalSupplierInvoicesMessage}};
    for (const auto &c : refusals) {
        h.sink->shown.clear();
        h.sink->questions.clear();
        EXPECT_FALSE(g->model()->setData(cell(c.nr), newDue));
        EXPECT_EQ(h.sink->texts(), QStringList{QString::fromUtf8(c.message)}) << c.nr;
        EXPECT_TRUE(h.sink->questions.isEmpty()) << c.nr;
    }
    EXPECT_EQ(dueOf("FactFI", "DF-3"), QDate(2024, 10, 20));
    EXPECT_EQ(dueOf("AVZ_F", "DF-3"), QDate(2024, 10, 21));
    EXPECT_EQ(shownDue("DC-3"), QDate(2024, 10, 20));

    // Yes: written on the supplier invoice only; the rows are read again for the period of the
    // search (whatever data_list holds meanwhile) and the grid is back on the edited row.
    analyses::writeDataListRow(Conn::pgConn, {{QStringLiteral("data_incep"), QDate(2020, 1, 1)},
                                              {QStringLiteral("data_sf"), QDate(2020, 1, 31)}});
    // The current row is moved to DC-3 first. Otherwise DC-1 could be current at the end simply
    // because nobody had moved away from it.
    g->setCurrentSourceRow(rowOf(f->rows(), "nr_doc", "DC-3"));
    h.sink->shown.clear();
    h.sink->answers = {true};
    g->model()->setData(cell("DC-1"), newDue);
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dueOf("FactFI", "DF-1"), newDue);
    EXPECT_EQ(dueOf("FactCI", "DF-1"), QDate(2024, 10, 31)) << "a customer invoice of the same date and number";
    EXPECT_EQ(shownDue("DC-1"), newDue);
    ASSERT_GE(g->currentSourceRow(), 0);
    // The row number belongs to the rows as read again after the edit, so it is checked by the
    // document it points to and not by its old number.
    EXPECT_EQ(f->rows().text(g->currentSourceRow(), "nr_doc"), QStringLiteral("DC-1"));
    // Three lines of 11.90 make 35.70, so all the invoices of the searched period came back after
    // the edit. The period of January 2020 written to `data_list` would have brought back none of
    // them.
    EXPECT_NEAR(footer(f, "val_poz_det"), 35.70, 1e-9);
}

// Checks a result in which an invoice line is repeated for each settlement: what is summed once
// per line, what is summed on every row, and how shares are rounded.
TEST_F(Orders, InvoiceLinesCarryTheirShareOfEachSettlement)
{
    sql(db.name(), QLatin1String(allocations));
    // One date is enough here: the form turns it into the whole month, 1 to 31 July.
    gl().glData_co = QDateTime(QDate(2024, 7, 1), QTime(0, 0));
    AnalysisForm *f = form("TfrmAnaliza_Doc_Articole_Comenzi");
    f->show();
    EXPECT_EQ(f->dataIncep()->date(), QDate(2024, 7, 1));
    EXPECT_EQ(f->dataSf()->date(), QDate(2024, 7, 31));
    // A single day, so that AL-1 is the only invoice of the allocation rows in the result: two
    // lines of 59.50, each settled in full by ALI-1.
    search(f, QDate(2024, 7, 10), QDate(2024, 7, 10));
    const db::RowSet &rows = f->rows();
    ASSERT_EQ(rows.rowCount(), 2);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(rows.text(r, "val_poz_det"), QStringLiteral("59.50"));
        EXPECT_EQ(rows.text(r, "val_inc_pl"), QStringLiteral("59.50"));
        EXPECT_EQ(rows.text(r, "nr_doc_fin"), QStringLiteral("ALI-1"));
    }
    EXPECT_NEAR(footer(f, "val_poz_det"), 119.00, 1e-9);
    EXPECT_NEAR(footer(f, "val_inc_pl"), 119.00, 1e-9);
    EXPECT_EQ(f->grid()->captionOf("val_inc_pl"), QStringLiteral("val_fin"));

    // The invoice of three lines settled four times: each line's value counts once, its shares of
    // the settlements add up (10, 99.95, 0.01 and 80 in thirds, each share to the cent).
    search(f, QDate(2024, 7, 11), QDate(2024, 7, 11));
    // Three lines times four settlements give twelve rows. Summed over all rows the line values
    // would make 120; the footer must show 30, the value of the invoice.
    EXPECT_EQ(f->rows().rowCount(), 12);
    EXPECT_NEAR(footer(f, "val_poz_det"), 30.00, 1e-9);
    // By settlement, the shares are 3 x 3.33 = 9.99, 3 x 33.32 = 99.96, 3 x 0.00 and 3 x 26.67 =
    // 80.01, together 189.96. The rounding differences cancel out here, as the four settlements
    // themselves add up to the same amount.
    EXPECT_NEAR(footer(f, "val_inc_pl"), 189.96, 1e-9);

    // Closing the window drops the rows.
    f->close();
    EXPECT_EQ(f->rows().rowCount(), 0);
}

TEST_F(Orders, FinancialDocumentsInLeiAtTheRateOfTheirDayOrEmptyWithoutOne)
{
    // The rates of both days are deleted first, because the company may already have them; then
    // only 5 August gets one. LE-2 carries 4.97 on the document itself but falls on the day
    // without a rate.
    sql(db.name(), QStringLiteral(R"sql(
delete from curs where moneda = 'EUR' and data_curs in ('2024-08-05', '2024-08-06');
insert into curs (data_curs, moneda, curs_bnr) values ('2024-08-05', 'EUR', 4.97);
insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, com_int) values
    ('2024-08-05', 'ExtrInc', 'LE-1', 'Client Comenzi Test', 'EUR', 4.97, 100, 'AL-C1'),
    ('2024-08-06', 'ExtrInc', 'LE-2', 'Client Comenzi Test', 'EUR', 4.97, 100, 'AL-C1'),
    ('2024-08-06', 'ExtrInc', 'LE-3', 'Client Comenzi Test', 'Lei', 1, 250, 'AL-C2');
)sql"));
    gl().glData_co = QDateTime(QDate(2024, 8, 1), QTime(0, 0));
    AnalysisForm *f = form("TfrmAnaliza_Inc_pl_Comenzi");
    f->show();
    EXPECT_EQ(f->dataIncep()->date(), QDate(2024, 8, 1));
    EXPECT_EQ(f->dataSf()->date(), QDate(2024, 8, 31));
    search(f, QDate(2024, 8, 5), QDate(2024, 8, 6));
    const db::RowSet &rows = f->rows();
    // (The grid's connection reads numbers as doubles.)
    const struct {
        const char *nr;
        // An empty optional stands for a null amount in lei, kept apart from an amount of zero.
        std::optional<double> lei;
    } cases[] = {{"LE-1", 497.00}, {"LE-2", std::nullopt}, {"LE-3", 250.00}};
    for (const auto &c : cases) {
        const int r = rowOf(rows, "nr_doc_fin", QLatin1String(c.nr));
        ASSERT_GE(r, 0) << c.nr;
        const int col = rows.indexOf(QStringLiteral("val_fin_comanda_lei"));
        // LE-2 must be null even though its document has a rate and the day before has one in the
        // table, so neither serves as a substitute. LE-1 is 100 x 4.97 = 497, and LE-3 is already
        // in lei and needs no rate.
        EXPECT_EQ(rows.isNull(r, col), !c.lei.has_value()) << c.nr;
        if (c.lei) {
            EXPECT_NEAR(rows.toDouble(r, col), *c.lei, 1e-9) << c.nr;
        }
    }
    EXPECT_EQ(rows.text(rowOf(rows, "nr_doc_fin", "LE-1"), "com_int_analiza"), QStringLiteral("AL-C1"));
    // 497 + 250: the null of LE-2 adds nothing to the footer and does not make the sum empty.
    EXPECT_NEAR(footer(f, "val_fin_comanda_lei"), 747.00, 1e-9);
    EXPECT_EQ(f->grid()->captionOf("val_fin_comanda"), QStringLiteral("valoare"));
}

TEST_F(Orders, MaterialConsumedOnTheOrdersOfThePeriod)
{
    // The order is given on the document and left null on the lines, so the rows must take it from
    // the document. The sale price is 0, so a value can come only from the stock price. BCT-2 is a
    // copy dated in October, outside the searched month.
    sql(db.name(), QStringLiteral(R"sql(
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, com_int) values
    ('2024-09-03', 'BonCons', 'BCT-1', 'M01', 'AL-C1'),
    ('2024-10-03', 'BonCons', 'BCT-2', 'M01', 'AL-C1');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, pret_stoc, com_int)
select d, 'BonCons', n, s, (select articol from articol order by articol limit 1), s + 1, 0, 5.25 * s, null
  from (values ('2024-09-03'::date, 'BCT-1'), ('2024-10-03'::date, 'BCT-2')) v(d, n), generate_series(1, 2) s;
)sql"));
    gl().glData_co_incep = QDateTime(QDate(2024, 9, 1), QTime(0, 0));
    gl().glData_co_sf = QDateTime(QDate(2024, 9, 30), QTime(0, 0));
    AnalysisForm *f = form("TfrmConsumuriMaterialePeComenzi");
    f->show();
    EXPECT_EQ(f->dataIncep()->date(), QDate(2024, 9, 1));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Analiza consumuri materiale pe comenzi interne  "));
    search(f, QDate(2024, 9, 1), QDate(2024, 9, 30));
    const db::RowSet &rows = f->rows();
    QStringList lines;
    for (int r = 0; r < rows.rowCount(); ++r)
        if (rows.text(r, "com_int") == QLatin1String("AL-C1"))
            lines << rows.text(r, "nr_doc") + QLatin1Char('/') + rows.text(r, "scv") + QLatin1Char('=') + rows.text(r, "valoare");
    EXPECT_EQ(lines, (QStringList{"BCT-1/1=10.50", "BCT-1/2=31.50"}));
    EXPECT_EQ(rows.text(rowOf(rows, "nr_doc", "BCT-1"), "den_comanda"), QStringLiteral("Lucrare 1"));
    EXPECT_EQ(f->grid()->captionOf("valoare"), QStringLiteral("Valoare"));
    EXPECT_NEAR(footer(f, "valoare"), 42.00, 1e-9);
    EXPECT_EQ(f->findChild<QWidget *>(QStringLiteral("btnPrint")), nullptr);
}

// Runs each form over the company's existing documents, with none added by the test, to see that
// real-sized results load, are summed and are then kept or dropped on closing.
TEST_F(Orders, EachFormSearchesTheDemoYearAndKeepsOrDropsItsRowsWhenClosed)
{
    // The year is counted back from the platform's date and not from a fixed one, so the company's
    // documents must reach into the last 365 days.
    const QDate today = platform::today();
    const struct {
        const char *cls, *summed;
        bool dropsOnClose;
    } cases[] = {{"TfrmAnaliza_Doc_Articole_Comenzi", "val_poz_det", true},
                 {"TfrmAnaliza_Doc_Comenzi_sum", "val_poz_det", true},
                 {"TfrmAnaliza_Inc_pl_Comenzi", "val_fin_comanda_lei", false},
                 {"TfrmAnalizaIncPl_Comenzi", "val_inc_pl", false},
                 {"TfrmConsumuriMaterialePeComenzi", "valoare", true}};
    for (const auto &c : cases) {
        AnalysisForm *f = form(c.cls);
        search(f, today.addDays(-365), today);
        // Fatal, because with no rows the check after closing could not tell a form that drops its
        // rows from one that keeps them.
        ASSERT_GT(f->rows().rowCount(), 0) << c.cls;
        // only the allocation form counts its records
        EXPECT_EQ(f->LabelNo()->isVisibleTo(f), QLatin1String(c.cls) == QLatin1String("TfrmAnalizaIncPl_Comenzi")) << c.cls;
        // The allocation form is set up to sum per group, so its column's group footer is checked;
        // the others must show a total other than zero.
        if (QLatin1String(c.cls) != QLatin1String("TfrmAnalizaIncPl_Comenzi"))
            EXPECT_NE(footer(f, c.summed), 0.0) << c.cls;
        else
            EXPECT_EQ(f->grid()->column(QStringLiteral("val_inc_pl")).groupFooter, ui::SummaryKind::Sum) << c.cls;
        f->close();
        // Comparing two booleans tests both directions: a form that should keep its rows fails if
        // they vanish, and one that should drop them fails if they stay.
        EXPECT_EQ(f->rows().rowCount() == 0, c.dropsOnClose) << c.cls;
    }
}
