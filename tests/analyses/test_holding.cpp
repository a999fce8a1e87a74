/*
 * Runs the holding analysis forms against the consolidation database and checks the rows, grids
 * and messages they produce. A test usually inserts a few documents, rates or company links for
 * two companies of its own, shows a form, calls Cauta and compares the result with figures worked
 * out from the inserted rows. The tests that switch to company kuv1 use rows that the database
 * already holds. The current company in gl() and the message list in h.sink are shared state, so
 * tests set the one before searching and clear the other before checking for new messages.
 */
#include "analyses/holding/holding_forms.h"
#include "db/dm_kuv.h"
#include "platform/clock.h"
#include "shell/frm_grid_style.h"
#include "shell/login_state.h"
#include "test_support.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"
#include "ui/pivot_grid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

using analyses::holding::HoldingAnalysisForm;
using analyses::holding::TfrmAnalizaHolding;
using analyses::holding::TfrmAnalizaProfitSiPierdereHolding;
using db::Conn;
using shell::gl;
using testing_support::sql;

namespace {

// Connection on which the fixture inserts and deletes its rows.
const QString mgm = QStringLiteral("kuv_mgm");

// Values of a column, one per row, as text.
QStringList column(const db::RowSet &rows, const char *field)
{
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r)
        out << rows.text(r, QLatin1String(field));
    return out;
}

// Gives the first row whose text matches, or -1 when none does, so with duplicate values the later
// rows are not seen.
int rowOf(const db::RowSet &rows, const char *field, const QString &value)
{
    for (int r = 0; r < rows.rowCount(); ++r)
        if (rows.text(r, QLatin1String(field)) == value)
            return r;
    return -1;
}

// A null reads as 0 here, so tests where null and 0 mean different things ask isNull as well.
double num(const db::RowSet &rows, int r, const char *field) { return rows.value(r, rows.indexOf(QLatin1String(field))).toDouble(); }
bool isNull(const db::RowSet &rows, int r, const char *field) { return rows.isNull(r, rows.indexOf(QLatin1String(field))); }

} // namespace

// Each test owns a holding of two companies in the consolidation database, named after its own
// company database (A, with a quote in its name, and B), and removes it at the end.
class Holding : public testing_support::ConnectedTest {
protected:
    // Company keys derived from the test database's name: a database called t gives t'a and t_b.
    QString A, B;
    void SetUp() override
    {
        ConnectedTest::SetUp();
        // With the quote in the current company's key, an ordinary search also proves that the key
        // is passed as a value and not pasted into the statement.
        A = db.name() + QStringLiteral("'a");
        B = db.name() + QStringLiteral("_b");
        // Both companies get the same holding key. TearDown finds everything to delete through
        // these rows, so they have to exist before a test inserts its documents.
        sql(mgm, QStringLiteral("insert into holding_firma (firma, holding, den) values (:a, :h, 'A'), (:b, :h, 'B')"),
            {{"a", A}, {"b", B}, {"h", db.name()}});
        // A is the current company unless a test picks another one before it shows its form.
        gl().glSchema = A;
    }
    void TearDown() override
    {
        const QVariantMap p{{"h", db.name()}};
        // The order matters. Each delete looks up its companies in holding_firma, so that table
        // goes last; emptied earlier, it would make the subqueries match nothing and leave the
        // rows behind. Allocations and positions likewise go before the documents they belong to.
        for (const char *stmt : {"delete from rezervari_holding where firma_rezervare in (select firma from holding_firma where holding = :h)",
                                 "delete from h_alocare where firma in (select firma from holding_firma where holding = :h)",
                                 "delete from h_doc_poz where firma in (select firma from holding_firma where holding = :h)",
                                 "delete from h_doc where firma in (select firma from holding_firma where holding = :h)",
                                 "delete from h_inregistrare where firma in (select firma from holding_firma where holding = :h)",
                                 "delete from h_cont where firma in (select firma from holding_firma where holding = :h)",
                                 "delete from h_curs where firma in (select firma from holding_firma where holding = :h)",
                                 "delete from h_articol where firma in (select firma from holding_firma where holding = :h)",
                                 "delete from h_partener where firma in (select firma from holding_firma where holding = :h)",
                                 "delete from h_magazie where firma in (select firma from holding_firma where holding = :h)",
                                 "delete from holding_firma where holding = :h"})
            sql(mgm, QLatin1String(stmt), p);
        ConnectedTest::TearDown();
    }
    // Runs each statement of a fixture with :a and :b bound to the two companies.
    void mgmSql(const char *statements)
    {
        // The split is on every semicolon, so a fixture must not have one inside a text value. The
        // blank piece after the last statement is skipped. Both names are bound even when a
        // statement uses only one of them.
        for (const QString &s : QString::fromUtf8(statements).split(QLatin1Char(';')))
            if (!s.trimmed().isEmpty())
                sql(mgm, s, {{"a", A}, {"b", B}});
    }
    // The class name picks the form and F is the type it is handed back as. The base type is
    // enough for tests that only need the dates, the search and the rows.
    template <typename F = HoldingAnalysisForm>
    F *form(const char *cls) { return ui::FormRegistry::instance().get<F>(QLatin1String(cls)); }
    db::RowSet search(const char *cls, const QDate &start, const QDate &end)
    {
        // The dates are set after show() because a form may fill in its own period when it is
        // shown, as the profit and loss test expects. The rows are returned by value, so the
        // caller keeps them apart from the form.
        auto *f = form(cls);
        f->show();
        f->dataIncep()->setDate(start);
        f->dataSf()->setDate(end);
        f->Cauta();
        return f->rows();
    }
};

// Checks the view chosen when the form opens, then goes through other views to see which panels
// and dates belong to each.
TEST_F(Holding, CombinedFormShowsOnlyTheCompaniesOfTheHoldingAndBindsItsArguments)
{
    gl().glSchema = QStringLiteral("kuv1");
    // Set before the form is shown. The month views below expect the whole month that this date
    // starts, 1 to 31 March 2024.
    gl().glData_co_incep = QDateTime(QDate(2024, 3, 1), QTime());
    auto *f = form<TfrmAnalizaHolding>("TfrmAnalizaHolding");
    f->show();
    EXPECT_FALSE(f->periodPanel()->isVisible());
    EXPECT_FALSE(f->monthPanel()->isVisible());
    EXPECT_FALSE(f->ComboBox2()->isEditable());
    f->Cauta();
    // kuv1 and kuv2 must appear together although only kuv1 is current, while kuv3 and kuv9 must
    // stay out. This test inserts none of them, so it depends on the data already in the database.
    const QStringList firms = column(f->rows(), "firma");
    EXPECT_TRUE(firms.contains("kuv1"));
    EXPECT_TRUE(firms.contains("kuv2"));
    EXPECT_FALSE(firms.contains("kuv9"));
    EXPECT_FALSE(firms.contains("kuv3"));
    EXPECT_EQ(f->grid()->columns().size(), f->rows().columnCount()) << "one column per field";

    // An empty date means the view takes no period: it compares equal to the invalid date read
    // from the parameters. No view shows both panels, and the two without dates show neither.
    const struct {
        const char *item;
        QDate start, end;
        bool period, month;
    } cases[] = {
        {"Rest Incasat/Plata curent", {}, {}, false, false},
        {"Balanta Analitica", {2024, 3, 1}, {2024, 3, 31}, false, true},
        {"Cash flow metoda directa", {2024, 3, 1}, {2024, 3, 31}, false, true},
        {"Analiza Vanzari", {2024, 2, 1}, {2024, 2, 29}, true, false},
        {"Facturi In Perioada Holding", {2024, 2, 1}, {2024, 2, 29}, true, false},
        {"Stoc Curent", {}, {}, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        // Choosing the item has to update the panels and the parameters by itself, which is why
        // both are checked before the search runs.
        f->ComboBox2()->setCurrentText(QString::fromUtf8(c.item));
        const db::Params p = f->searchParams();
        EXPECT_EQ(p.value("pFirma").toString(), "kuv1");
        EXPECT_EQ(p.value("pDataIncep").toDate(), c.start);
        EXPECT_EQ(p.value("pDataSf").toDate(), c.end);
        EXPECT_EQ(f->periodPanel()->isVisible(), c.period);
        EXPECT_EQ(f->monthPanel()->isVisible(), c.month);
        // Cleared for each view, so that a message is blamed on the view that raised it.
        h.sink->shown.clear();
        f->Cauta();
        EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join('|').toStdString();
    }
}

TEST_F(Holding, CombinedFormWithAQuotedCompanyAndADroppedFunction)
{
    auto *f = form<TfrmAnalizaHolding>("TfrmAnalizaHolding");
    f->show();
    f->Cauta();
    EXPECT_TRUE(h.sink->shown.empty()) << "a quote in the company key is only a value";
    EXPECT_GT(f->grid()->columns().size(), 0);

    // PostgreSQL can undo a drop inside a transaction. The begin, the drop and the rollback go
    // over one connection, and the form's search must use that same connection to see the function
    // missing.
    db::dmKUV().exec(Conn::pgConnMgmGrid, QStringLiteral("begin"));
    db::dmKUV().exec(Conn::pgConnMgmGrid, QStringLiteral("drop function o_holding_view_doc_com_rest_curent(text)"));
    f->Cauta();
    // Rolled back before any check, since a failing ASSERT leaves the test at once and would
    // otherwise leave the function dropped.
    db::dmKUV().exec(Conn::pgConnMgmGrid, QStringLiteral("rollback"));
    ASSERT_EQ(h.sink->shown.size(), 1u);
    EXPECT_TRUE(h.sink->shown[0].text.contains("o_holding_view_doc_com_rest_curent")) << h.sink->shown[0].text.toStdString();
    // A failed search must also clear what the successful one before it had shown, both rows and
    // columns.
    EXPECT_EQ(f->rows().rowCount(), 0);
    EXPECT_EQ(f->grid()->columns().size(), 0);
}

TEST_F(Holding, ASavedLayoutAppliesToTheColumnsBuiltFromTheResult)
{
    // The layout store writes its working file in the operator's Documents folder.
    QTemporaryDir home;
    // HOME points at a temporary folder while the layout is saved and read back, so the working
    // file stays out of the real Documents folder. The old value is kept to be put back at the
    // end.
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    gl().glSchema = QStringLiteral("kuv1");
    auto *f = form<TfrmAnalizaHolding>("TfrmAnalizaHolding");
    f->show();
    f->Cauta();
    ui::DataGrid *g = f->grid();
    // The columns come from the result, so they can be looked up only after a search.
    ASSERT_GE(g->columnIndex(QStringLiteral("rest_mon_com")), 0);
    QHeaderView *header = g->view()->header();
    header->setSectionHidden(g->columnIndex(QStringLiteral("tip")), true);
    // moveSection works with positions on screen while columnIndex gives the column's fixed index,
    // hence the conversion through visualIndex. Hiding a section takes the fixed index directly.
    header->moveSection(header->visualIndex(g->columnIndex(QStringLiteral("rest_mon_com"))), 0);
    g->setSort({{QStringLiteral("val_mon"), Qt::DescendingOrder}});
    g->column(QStringLiteral("val_mon")).footer = ui::SummaryKind::Sum;
    // This call ties the style form to a layout name and a grid; Salveaza and Restaureaza then
    // work on that pair, so it comes before each of them.
    ASSERT_TRUE(shell::showGridStyle(QStringLiteral("analiza_holding"), g));
    shell::frmGridStyle().Salveaza();
    shell::frmGridStyle().close();

    // The next search builds its columns afresh; the saved layout then goes onto them.
    f->Cauta();
    // Proves that the rebuilt grid is back in its default order. Without this check, finding
    // rest_mon_com first further down could just mean that the old columns had survived.
    ASSERT_EQ(g->columns()[g->visibleColumnOrder().first()].field, QStringLiteral("firma")) << "columns rebuilt";
    h.sink->shown.clear();
    ASSERT_TRUE(shell::showGridStyle(QStringLiteral("analiza_holding"), g));
    shell::frmGridStyle().Restaureaza();
    shell::frmGridStyle().close();
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
    ASSERT_FALSE(g->visibleColumnOrder().isEmpty());
    // From here each change made before saving is looked for in turn: column order, hidden column,
    // sort and footer sum.
    EXPECT_EQ(g->columns()[g->visibleColumnOrder().first()].field, QStringLiteral("rest_mon_com"));
    EXPECT_TRUE(g->view()->isColumnHidden(g->columnIndex(QStringLiteral("tip"))));
    ASSERT_EQ(g->engine().sort().size(), 1);
    EXPECT_EQ(g->engine().sort()[0].field, QStringLiteral("val_mon"));
    EXPECT_EQ(g->column(QStringLiteral("val_mon")).footer, ui::SummaryKind::Sum);
    EXPECT_EQ(g->visibleRowCount(), f->rows().rowCount()) << "the rows stay";
    qputenv("HOME", oldHome);
}

TEST_F(Holding, ReservationsLowerTheAvailableStockOnlyWhileOpen)
{
    mgmSql(R"sql(
insert into h_articol (firma, articol) values (:a, 'ART');
insert into h_doc (firma, data_doc, tip_doc, nr_doc, magazie_dest) values (:a, '2024-01-10', 'NIR', 'N1', 'M1'), (:a, '2024-01-11', 'NIR', 'N2', 'M1');
insert into h_doc_poz (firma, data_doc, tip_doc, nr_doc, scv, articol, cant, pret) values
  (:a, '2024-01-10', 'NIR', 'N1', 1, 'ART', 4, 10), (:a, '2024-01-11', 'NIR', 'N2', 1, 'ART', 6, 11);
insert into rezervari_holding (articol, firma_rezervare, magazie_rezervare, cant_rezervata, data_inchidere_rezervare) values
  ('ART', :a, 'M1', 3, null), ('ART', :a, 'M1', 5, '2024-02-01');
)sql");
    auto *f = form("TfrmAnalizaHoldingStocFaraPretCuRez");
    f->show();
    f->Cauta();
    const db::RowSet &r = f->rows();
    // Two receipts and two reservations of one article in one store must fold into a single row. A
    // plain join of the two sets would repeat quantities.
    ASSERT_EQ(r.rowCount(), 1);
    // Received 4 + 6 = 10. Only the reservation of 3 has no closing date, so 10 - 3 = 7 is
    // available. Counting the closed one of 5 as well would give 8 reserved and 2 available.
    EXPECT_EQ(num(r, 0, "cant"), 10);
    EXPECT_EQ(num(r, 0, "cant_rez"), 3);
    EXPECT_EQ(num(r, 0, "cant_disp"), 7);
}

TEST_F(Holding, InitialPriceIsTheEarliestReceiptThenTheCheapest)
{
    // N1 has the lowest price, 5, but is dated five days after the others, so it must lose. N2 and
    // N3 share the earliest date and the cheaper of them, at 8, wins.
    mgmSql(R"sql(
insert into h_articol (firma, articol) values (:a, 'ART'), (:b, 'ART');
insert into h_doc (firma, data_doc, tip_doc, nr_doc, magazie_dest) values
  (:a, '2024-01-10', 'NIR', 'N1', 'M1'), (:b, '2024-01-05', 'NIR', 'N2', 'M1'), (:b, '2024-01-05', 'NIR', 'N3', 'M1');
insert into h_doc_poz (firma, data_doc, tip_doc, nr_doc, scv, articol, cant, pret) values
  (:a, '2024-01-10', 'NIR', 'N1', 1, 'ART', 4, 5), (:b, '2024-01-05', 'NIR', 'N2', 1, 'ART', 1, 9),
  (:b, '2024-01-05', 'NIR', 'N3', 1, 'ART', 1, 8);
insert into h_curs (firma, moneda, data_curs, curs_bnr) values (:b, 'EUR', '2024-01-05', 4);
)sql");
    auto *f = form("TfrmAnalizaStocCurentHolding");
    f->show();
    f->Cauta();
    const db::RowSet &r = f->rows();
    ASSERT_EQ(r.rowCount(), 3);
    // The rows of both companies carry the same initial receipt, although it belongs to B. At B's
    // rate of 4 for that day, 8 lei make 2 euro.
    for (int i = 0; i < r.rowCount(); ++i) {
        EXPECT_EQ(r.date(i, "datanir_initial_holding"), QDate(2024, 1, 5));
        EXPECT_EQ(num(r, i, "pretnir_initial_holding_lei"), 8);
        EXPECT_EQ(num(r, i, "pretnir_initial_holding_eur"), 2);
    }
}

TEST_F(Holding, HoldingMarkupCases)
{
    // Each article received once at its price and sold at another, at a rate of 1 at both dates
    // (ZR: the invoice's rate is 0).
    mgmSql(R"sql(
insert into h_doc (firma, data_doc, tip_doc, nr_doc, magazie_dest) values (:a, '2024-02-01', 'NIR', 'N1', 'M1');
insert into h_doc (firma, data_doc, tip_doc, nr_doc, magazie_sursa) values (:a, '2024-02-05', 'FactCI', 'F1', 'M1'), (:b, '2024-02-06', 'FactCI', 'F2', 'M1');
insert into h_doc_poz (firma, data_doc, tip_doc, nr_doc, scv, articol, cant, pret) values
  (:a, '2024-02-01', 'NIR', 'N1', 1, 'R0S5', 1, 0), (:a, '2024-02-01', 'NIR', 'N1', 2, 'R0S0', 1, 0),
  (:a, '2024-02-01', 'NIR', 'N1', 3, 'R2S3', 1, 2), (:a, '2024-02-01', 'NIR', 'N1', 4, 'ZR', 1, 2),
  (:a, '2024-02-05', 'FactCI', 'F1', 1, 'R0S5', 1, 5), (:a, '2024-02-05', 'FactCI', 'F1', 2, 'R0S0', 1, 0),
  (:a, '2024-02-05', 'FactCI', 'F1', 3, 'R2S3', 2, 3), (:b, '2024-02-06', 'FactCI', 'F2', 1, 'ZR', 1, 3),
  (:a, '2024-02-05', 'FactCI', 'F1', 4, 'NONIR', 1, 3);
insert into h_curs (firma, moneda, data_curs, curs_bnr) values
  (:a, 'EUR', '2024-02-01', 1), (:a, 'EUR', '2024-02-05', 1), (:b, 'EUR', '2024-02-06', 0);
)sql");
    const db::RowSet r = search("TfrmAnalizaAdaosHolding", {2024, 2, 1}, {2024, 2, 29});
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join('|').toStdString();
    // The percentage is the gain over the receipt price: R2S3 gives (3 - 2) / 2 = 50. With a
    // receipt price of 0 there is nothing to divide by, so R0S5 counts as 100 and R0S0 as 0. ZR
    // has no euro percentage because its sale price cannot be divided by a rate of 0.
    const struct {
        const char *art;
        double eur;
        bool eurNull;
    } cases[] = {{"R0S5", 100, false}, {"R0S0", 0, false}, {"R2S3", 50, false}, {"ZR", 0, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.art);
        const int i = rowOf(r, "articol", QLatin1String(c.art));
        ASSERT_GE(i, 0) << r.rowCount() << column(r, "articol").join(',').toStdString();
        EXPECT_EQ(isNull(r, i, "proc_adaos_holding_eur"), c.eurNull);
        if (!c.eurNull) {
            EXPECT_NEAR(num(r, i, "proc_adaos_holding_eur"), c.eur, 1e-9);
        }
    }
    // The amount covers the quantity sold, not the quantity received: 2 pieces at a gain of 1 each
    // make 2.
    EXPECT_NEAR(num(r, rowOf(r, "articol", "R2S3"), "adaos_holding_eur"), 2, 1e-9);
    // An article sold without a receipt still gets its row, with the reason in eroare2; an article
    // that has a receipt leaves that field null.
    const int none = rowOf(r, "articol", "NONIR");
    EXPECT_EQ(r.text(none, "eroare2"), "Lipsa NIR holding");
    EXPECT_TRUE(isNull(r, rowOf(r, "articol", "R2S3"), "eroare2"));
    const int zr = rowOf(r, "articol", "ZR");
    EXPECT_TRUE(isNull(r, zr, "eroare1")) << "a rate of 0 is known";
    // A received ZR and B sold it, so the receipt is found across the holding. In lei no rate is
    // needed and (3 - 2) / 2 gives 50.
    EXPECT_NEAR(num(r, zr, "proc_adaos_holding_lei"), 50, 1e-9);
}

TEST_F(Holding, ContractMarkupNetOfTheFactorAndQuantities)
{
    mgmSql(R"sql(
insert into h_doc (firma, data_doc, tip_doc, nr_doc, magazie_dest) values (:a, '2024-01-01', 'NIR', 'N1', 'M1');
insert into h_doc (firma, data_doc, tip_doc, nr_doc, moneda, curs) values (:a, '2024-02-01', 'ContrC', 'C1', 'Lei', 1);
insert into h_doc_poz (firma, data_doc, tip_doc, nr_doc, scv, articol, cant, pret) values
  (:a, '2024-01-01', 'NIR', 'N1', 1, 'ART', 10, 8),
  (:a, '2024-02-01', 'ContrC', 'C1', 1, 'ART', 2, 12.4), (:a, '2024-02-01', 'ContrC', 'C1', 2, 'ART', 0, 12.4),
  (:a, '2024-02-01', 'ContrC', 'C1', 3, 'ART', -1, 12.4);
)sql");
    const db::RowSet r = search("TfrmAnalizaContracteVanzariHolding", {2024, 2, 1}, {2024, 2, 29});
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join('|').toStdString();
    // The three positions share document and article, so the position number is what tells them
    // apart.
    const int two = rowOf(r, "scv", "1"), zero = rowOf(r, "scv", "2"), minus = rowOf(r, "scv", "3");
    ASSERT_GE(two, 0);
    // The contract price is first reduced by the factor: 12.4 / 1.24 = 10. Against the receipt
    // price of 8 that is 2 a piece, or 4 for two pieces.
    EXPECT_NEAR(num(r, two, "adaos_lei"), 4, 1e-9);
    // Here the percentage is taken of the net selling price, 2 / 10 = 20, and not of the receipt
    // price, which would give 25.
    EXPECT_NEAR(num(r, two, "proc_adaos"), 20, 1e-9);
    EXPECT_TRUE(isNull(r, two, "discount_lei"));
    // A quantity of 0 gives an amount of 0 but no percentage, as there is no value to divide by.
    EXPECT_NEAR(num(r, zero, "adaos_lei"), 0, 1e-9);
    EXPECT_TRUE(isNull(r, zero, "proc_adaos"));
    EXPECT_TRUE(isNull(r, zero, "discount_lei"));
    // A negative quantity counts as a discount instead of a markup. It keeps the full price, -1 x
    // 12.4, without the factor.
    EXPECT_TRUE(isNull(r, minus, "adaos_lei"));
    EXPECT_NEAR(num(r, minus, "discount_lei"), -12.4, 1e-9);
}

TEST_F(Holding, PurchasesInEurUseTheDocumentDateRateElseTheMonthEnd)
{
    mgmSql(R"sql(
insert into h_doc (firma, data_doc, tip_doc, nr_doc, moneda, curs, magazie_dest) values
  (:a, '2024-02-03', 'NIR', 'N1', 'Lei', 1, 'M1'), (:a, '2024-02-05', 'NIR', 'N2', 'Lei', 1, 'M1'),
  (:a, '2024-02-06', 'NIR', 'N3', 'EUR', 5, 'M1');
insert into h_doc_poz (firma, data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva) values
  (:a, '2024-02-03', 'NIR', 'N1', 1, 'A', 1, 100, 0), (:a, '2024-02-05', 'NIR', 'N2', 1, 'A', 1, 100, 0),
  (:a, '2024-02-06', 'NIR', 'N3', 1, 'A', 1, 7, 0);
insert into h_curs (firma, moneda, data_curs, curs_bnr) values (:a, 'EUR', '2024-02-05', 4), (:a, 'EUR', '2024-02-28', 5);
)sql");
    const db::RowSet r = search("TfrmAnalizaCumparariHolding", {2024, 2, 1}, {2024, 2, 29});
    // No rate is stored for 3 February, so the one of 28 February, the last in the month, applies:
    // 100 / 5 = 20. Taking the next rate after the document, 4, would give 25.
    EXPECT_NEAR(num(r, rowOf(r, "nr_doc", "N1"), "val_poz_eur"), 20, 1e-9) << "Saturday: the month end's rate";
    // A rate stored for the document's own date comes first: 100 / 4 = 25.
    EXPECT_NEAR(num(r, rowOf(r, "nr_doc", "N2"), "val_poz_eur"), 25, 1e-9);
    // A document already in euro keeps its value of 7; its own rate of 5 is not applied.
    EXPECT_NEAR(num(r, rowOf(r, "nr_doc", "N3"), "val_poz_eur"), 7, 1e-9);
}

TEST_F(Holding, ProfitAndLossConsolidatesTheHolding)
{
    // A partner whose firma_holding names the other company marks a posting as internal. The sale
    // of 300 from A to B and B's matching expense of 300 are such a pair, while the postings with
    // Extern are outside the holding.
    mgmSql(R"sql(
insert into h_partener (firma, partener, firma_holding) values (:a, 'P-B', :b), (:b, 'P-A', :a), (:a, 'Extern', null), (:b, 'Extern', null);
insert into h_inregistrare (firma, data_doc, cont_db, cont_cr, suma, partener) values
  (:a, '2024-02-10', '4111', '707', 1000, 'Extern'), (:a, '2024-02-11', '4111', '707', 300, 'P-B'),
  (:b, '2024-02-11', '607', '401', 300, 'P-A'), (:b, '2024-02-12', '624', '401', 200, 'Extern');
)sql");
    // Fixed before show(), because the form works out its default period then: on 15 March 2024 it
    // must offer the month before, which has 29 days in a leap year.
    platform::setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); });
    auto *f = ui::FormRegistry::instance().get<TfrmAnalizaProfitSiPierdereHolding>(QStringLiteral("TfrmAnalizaProfitSiPierdereHolding"));
    f->show();
    EXPECT_EQ(f->DataInceput()->date(), QDate(2024, 2, 1));
    EXPECT_EQ(f->DataSfarsit()->date(), QDate(2024, 2, 29));
    f->Curs()->setText(QStringLiteral("5"));
    f->Cauta();
    // The empty function takes the fixed time away again, so that it does not reach into later
    // tests.
    platform::setClock({});
    ui::PivotEngine &e = f->pivot()->engine();
    // Per group of expenses and revenues, over both companies: the four data fields.
    QMap<QString, QStringList> totals;
    for (int n : e.nodes(ui::PivotEngine::Rows)[0].children)
        for (int d = 0; d < 4; ++d)
            totals[e.groupText(ui::PivotEngine::Rows, n)] << QString::number(e.cell(n, 0, d).toDouble(), 'f', 2);
    // The four figures are the total, the internal part, what remains, and that remainder in euro
    // at the typed rate of 5: 1000 + 300 = 1300, less 300 is 1000, and 1000 / 5 = 200.
    EXPECT_EQ(totals.value("Venituri"), QStringList({"1300.00", "300.00", "1000.00", "200.00"}));
    // For expenses 300 + 200 = 500, less the internal 300 is 200, and 200 / 5 = 40.
    EXPECT_EQ(totals.value("Cheltuieli"), QStringList({"500.00", "300.00", "200.00", "40.00"}));
    for (const ui::PivotLine &l : e.lines(ui::PivotEngine::Rows))
        EXPECT_TRUE(l.kind != ui::PivotLine::Group || e.nodes(ui::PivotEngine::Rows)[size_t(l.node)].level == 1)
            << "every group open";

    // An empty rate and a rate of 0 are both accepted but leave the euro column null, so nothing
    // is divided by zero.
    for (const char *rate : {"", "0"}) {
        f->Curs()->setText(QLatin1String(rate));
        f->Cauta();
        for (int r = 0; r < f->rows().rowCount(); ++r)
            EXPECT_TRUE(isNull(f->rows(), r, "consolidat_eur")) << rate;
    }
    // Text that is not a number must give exactly one message and keep the rows of the last
    // search. The sink is cleared first because the whole message list is compared.
    h.sink->shown.clear();
    const int before = f->rows().rowCount();
    f->Curs()->setText(QStringLiteral("abc"));
    f->Cauta();
    EXPECT_EQ(h.sink->texts(), QStringList{QString::fromUtf8(analyses::holding::cursInvalidMessage)});
    EXPECT_EQ(f->rows().rowCount(), before);
}

TEST_F(Holding, ContractReceivablesExpandToEveryContractsInvoicesAndTheirPayments)
{
    // Both companies have a contract C1 with an invoice F1 of the same date: only the company tells
    // them apart. C3 has no invoice.
    mgmSql(R"sql(
insert into h_doc (firma, data_doc, tip_doc, nr_doc) values
  (:a, '2024-02-01', 'ContrC', 'C1'), (:a, '2024-03-01', 'ContrC', 'C2'), (:a, '2024-03-05', 'ContrC', 'C3'),
  (:b, '2024-02-01', 'ContrC', 'C1');
insert into h_doc (firma, data_doc, tip_doc, nr_doc, data_doc_contr, tip_doc_contr, nr_doc_contr) values
  (:a, '2024-02-05', 'FactCI', 'F1', '2024-02-01', 'ContrC', 'C1'), (:a, '2024-02-10', 'FactCI', 'F2', '2024-02-01', 'ContrC', 'C1'),
  (:a, '2024-03-02', 'FactCI', 'F3', '2024-03-01', 'ContrC', 'C2'), (:b, '2024-02-05', 'FactCI', 'F1', '2024-02-01', 'ContrC', 'C1');
insert into h_doc (firma, data_doc, tip_doc, nr_doc) values
  (:a, '2024-02-06', 'Chit', 'P1'), (:a, '2024-02-07', 'OP', 'P2'), (:a, '2024-02-15', 'OP', 'P3'), (:a, '2024-03-03', 'OP', 'P4'),
  (:b, '2024-02-06', 'Chit', 'P1');
insert into h_alocare (firma, data_doc, tip_doc, nr_doc, data_fact, fact, nr_fact, val_alocata) values
  (:a, '2024-02-06', 'Chit', 'P1', '2024-02-05', 'FactCI', 'F1', 40), (:a, '2024-02-07', 'OP', 'P2', '2024-02-05', 'FactCI', 'F1', 60),
  (:a, '2024-02-15', 'OP', 'P3', '2024-02-10', 'FactCI', 'F2', 10), (:a, '2024-03-03', 'OP', 'P4', '2024-03-02', 'FactCI', 'F3', 5),
  (:b, '2024-02-06', 'Chit', 'P1', '2024-02-05', 'FactCI', 'F1', 7);
)sql");
    // The concrete type is needed here for invoices() and payments(), which hold the two detail
    // levels beside the contracts in rows().
    auto *f = form<analyses::holding::TfrmAnalizaRestDeIncasatContrCHolding>("TfrmAnalizaRestDeIncasatContrCHolding");
    f->show();
    ui::DataGrid *g = f->grid();
    // A row as "company/number" of the given number column.
    const auto key = [this](const db::RowSet &rows, int r, const char *nr) {
        return (rows.text(r, QStringLiteral("firma")) == A ? QStringLiteral("A/") : QStringLiteral("B/")) +
               rows.text(r, QLatin1String(nr));
    };
    // Per row of a level (-1: the contracts), the rows it expands to.
    const auto tree = [&](int level) {
        // Level 0 goes from contracts to invoices and level 1 from invoices to payments. The
        // numbers from detailRowsOf are row indexes into the child set chosen here.
        const db::RowSet &parents = level == 0 ? f->rows() : f->invoices();
        const db::RowSet &children = level == 0 ? f->invoices() : f->payments();
        QMap<QString, QStringList> out;
        for (int r = 0; r < parents.rowCount(); ++r) {
            QStringList names;
            for (int c : g->detailRowsOf(level, r))
                names << key(children, c, level == 0 ? "nr_fact" : "nr_doc");
            // Sorted so that the comparison does not depend on the order of the detail rows. A
            // parent without children still gets an entry with an empty list, which is how C3 is
            // told from a contract that is missing.
            names.sort();
            out[key(parents, r, level == 0 ? "nr_doc" : "nr_fact")] = names;
        }
        return out;
    };

    // The second search returns fewer contracts than the first, so invoices or payments left over
    // from the first one would show up as extra entries.
    const struct {
        QDate start;
        QMap<QString, QStringList> invoices, payments;
    } searches[] = {
        {{2024, 1, 1},
         {{"A/C1", {"A/F1", "A/F2"}}, {"A/C2", {"A/F3"}}, {"A/C3", {}}, {"B/C1", {"B/F1"}}},
         {{"A/F1", {"A/P1", "A/P2"}}, {"A/F2", {"A/P3"}}, {"A/F3", {"A/P4"}}, {"B/F1", {"B/P1"}}}},
        {{2024, 3, 1}, {{"A/C2", {"A/F3"}}, {"A/C3", {}}}, {{"A/F3", {"A/P4"}}}},
    };
    for (const auto &s : searches) {
        SCOPED_TRACE(s.start.toString(Qt::ISODate).toStdString());
        // The date in this field works as the earliest contract date, that day included: with
        // 2024-03-01, C2 of the same day stays and both C1 contracts of February drop out.
        f->dataSf()->setDate(s.start);
        f->Cauta();
        EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join('|').toStdString();
        ASSERT_EQ(g->detailLevelCount(), 2);
        EXPECT_EQ(tree(0), s.invoices);
        EXPECT_EQ(tree(1), s.payments);
    }

    // Opened, every contract shows its invoices and every invoice its payments.
    for (int r = 0; r < f->rows().rowCount(); ++r)
        g->setDetailsExpanded(r, true);
    // The rows are those of the last search, C2 and C3. C2 brings invoice F3 and its payment P4,
    // and C3 brings nothing, so each level has one line. Only the contracts were told to open, so
    // the payment appears only if the invoices open along with them.
    int shown[2] = {0, 0};
    for (const ui::GridLine &l : g->lines(true))
        if (l.kind == ui::GridLine::DetailData)
            ++shown[g->detailLevelOf(l)];
    EXPECT_EQ(shown[0], 1);
    EXPECT_EQ(shown[1], 1);
}
