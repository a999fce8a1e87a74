// The financial-document analyses over a fixture of their own on the demo database: allocations in
// lei, supplier invoices with their payments spread over the lines, the exchange difference of
// supplier payments, document chains, agents' commissions and intragroup turnover; and each form
// opened from the menu, searched and summed.
#include "menu_helpers.h"
#include "analyses/base/analysis_form.h"
#include "analyses/financial/financial_forms.h"
#include "db/dm_kuv.h"
#include "forms/all_forms.h"
#include "platform/clock.h"
#include "shell/frm_menu_analiza.h"
#include "shell/login_state.h"
#include "shell/menu_dispatch.h"
#include "shell/startup.h"
#include "form_helpers.h"
#include "test_support.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"
#include "ui/frm_export_grid.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cmath>

using analyses::AnalysisForm;
using db::Conn;
using shell::gl;
using testing_support::scalar;
using testing_support::sql;

namespace {

using testing_support::findById;
using testing_support::clickMenuItem;

// The rows whose field reads as value.
QList<int> rowsOf(const db::RowSet &rows, const QString &field, const QString &value)
{
    // Matches keep the order of the result, so the first entry is the topmost row. The comparison
    // is on exact text, case included, and no match gives an empty list.
    QList<int> out;
    for (int r = 0; r < rows.rowCount(); ++r)
        if (rows.text(r, field) == value)
            out << r;
    return out;
}

// Returns the topmost match or -1. The tests use both outcomes: ASSERT_GE(r, 0) guards r before it
// is used as a row index, and EXPECT_LT(..., 0) states that a document must be absent.
int rowOf(const db::RowSet &rows, const QString &field, const QString &value)
{
    const QList<int> all = rowsOf(rows, field, value);
    return all.isEmpty() ? -1 : all.first();
}

// Adds the field over the whole row set, demo rows included, without going through the grid. That
// makes it an independent figure to hold against footerValue(); callers allow a small tolerance
// because both totals are floating-point sums.
double columnSum(const db::RowSet &rows, const QString &field)
{
    double total = 0;
    for (int r = 0; r < rows.rowCount(); ++r)
        total += rows.toDouble(r, field);
    return total;
}

// A supplier and a customer of their own, EUR at 4.97 on 2024-03-15 (a Friday) and on 2024-04-10,
// 4.99 on 2024-04-20, nothing on 2024-04-13; CHF has no rate at all.
const char *const partnersAndRates = R"sql(
delete from curs where moneda in ('EUR', 'CHF') and data_curs between '2024-01-01' and '2024-06-30';
delete from curs where moneda = 'CHF';
insert into curs (data_curs, moneda, curs_bnr) values
    ('2024-03-15', 'EUR', 4.97), ('2024-04-10', 'EUR', 4.97), ('2024-04-12', 'EUR', 4.98), ('2024-04-20', 'EUR', 4.99);
insert into partener (partener, da_nu_client, da_nu_furnizor, cod_cci, adr_cod_iso_tara, adr_judet, adr_localitate)
values ('Furnizor Fin Test', false, true, 'RO123', 'RO', 'Cluj', 'Cluj-Napoca'),
       ('Client Fin Test', true, false, null, 'RO', 'Iasi', 'Iasi');
)sql";

} // namespace

// Seeds the partners and rates before each test; the tests then insert their own documents on top.
// Many expected amounts are products of these rates, such as 100 EUR at 4.97 = 497 lei, so
// changing a seeded rate means recalculating them.
class Financial : public testing_support::ConnectedTest {
protected:
    void SetUp() override
    {
        ConnectedTest::SetUp();
        // The seed first deletes the EUR rates of the half year and every CHF rate. Without that,
        // a rate already in the database could fill a day which the tests need to be without one,
        // such as 2024-04-13.
        sql(db.name(), QLatin1String(partnersAndRates));
    }
    // cls is the name the form is registered under, such as "TfrmInc_Pl". The form is handed over
    // without being shown, because what the first show does to the dates is itself under test.
    AnalysisForm *form(const char *cls) { return ui::FormRegistry::instance().get<AnalysisForm>(QLatin1String(cls)); }
    // Runs one search over the given period and fails if it raises a message, printing the texts.
    // The messages are cleared after the dates are set, so what is judged is what Cauta() raises.
    // A failed ASSERT here leaves this helper, not the test that called it.
    void search(AnalysisForm *f, const QDate &start, const QDate &end)
    {
        f->dataIncep()->setDate(start);
        f->dataSf()->setDate(end);
        h.sink->shown.clear();
        f->Cauta();
        ASSERT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
    }
    // Reads the stored period back from the database, so a test can tell which of its date columns
    // a form has written. The callers look at row 0.
    db::RowSet dataList() { return db::dmKUV().query(Conn::pgConn, QStringLiteral("select * from data_list")); }
};

// Follows three collections through the form: one in a currency with a rate, one in a currency
// without, and one dated after the period. It also checks which dates the form stores and which it
// restores when shown again.
TEST_F(Financial, AllocationsInLeiTakeEachDocumentsRateAndLeaveDataIncepAlone)
{
    // doc_fin ties a collection (_fin) to the invoice it settles (_com). IP-1 of 119 is settled in
    // two parts, 100 and 19; the second is dated 2 April, so a search of March must drop it
    // although its invoice is from March. The CHF documents hold 5.10 in their own curs, yet their
    // lei are expected empty: the value comes from the curs table, not from the document.
    sql(db.name(), QStringLiteral(R"sql(
insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, val_mon_marfa, val_mon_tva, data_scadenta) values
    ('2024-03-15', 'FactCI', 'IP-1', 'Client Fin Test', 'EUR', 4.97, 119, 100, 19, '2024-03-10'),
    ('2024-03-15', 'ExtrInc', 'IPI-1', 'Client Fin Test', 'EUR', 4.97, 100, 0, 0, null),
    ('2024-03-11', 'FactCI', 'IP-2', 'Client Fin Test', 'CHF', 5.10, 50, 50, 0, '2024-03-21'),
    ('2024-03-16', 'ExtrInc', 'IPI-2', 'Client Fin Test', 'CHF', 5.10, 50, 0, 0, null),
    ('2024-04-02', 'ExtrInc', 'IPI-3', 'Client Fin Test', 'EUR', 4.97, 19, 0, 0, null);
update doc set nr_nir_client = 'MT-77' where nr_doc = 'IPI-1';
insert into doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_fin) values
    ('2024-03-15', 'ExtrInc', 'IPI-1', '2024-03-15', 'FactCI', 'IP-1', 100),
    ('2024-03-16', 'ExtrInc', 'IPI-2', '2024-03-11', 'FactCI', 'IP-2', 50),
    ('2024-04-02', 'ExtrInc', 'IPI-3', '2024-03-15', 'FactCI', 'IP-1', 19);
)sql"));
    // Dates far from the searched period make an overwrite visible: had the form written March
    // 2024 here, the checks after the search would no longer find February 2020.
    db::dmKUV().exec(Conn::pgConn, QStringLiteral("update data_list set data_incep = '2020-02-02', data_sf = '2020-02-29'"));

    // Must be set before the first show, which takes the start of the period from it.
    gl().glData_co = QDateTime(QDate(2024, 3, 1), QTime(0, 0));
    AnalysisForm *f = form("TfrmInc_Pl");
    f->show();
    EXPECT_EQ(f->dataIncep()->date(), QDate(2024, 3, 1));
    EXPECT_EQ(f->dataSf()->date(), platform::today());
    search(f, QDate(2024, 3, 1), QDate(2024, 3, 31));

    const db::RowSet dl = dataList();
    EXPECT_EQ(dl.date(0, QStringLiteral("data_incep")), QDate(2020, 2, 2)) << "the form writes only the _f dates";
    EXPECT_EQ(dl.date(0, QStringLiteral("data_sf")), QDate(2020, 2, 29));
    EXPECT_EQ(dl.date(0, QStringLiteral("data_incep_f")), QDate(2024, 3, 1));
    EXPECT_EQ(dl.date(0, QStringLiteral("data_sf_f")), QDate(2024, 3, 31));

    const db::RowSet &rows = f->rows();
    int r = rowOf(rows, QStringLiteral("nr_doc_fin"), QStringLiteral("IPI-1"));
    ASSERT_GE(r, 0);
    // 100 EUR x 4.97 = 497.00 on both sides, because the collection and the invoice share the date
    // 2024-03-15. That shared date also makes zile_dif 0, while zile_dif_scad counts from the due
    // date: 15 March less 10 March = 5.
    EXPECT_EQ(rows.text(r, QStringLiteral("val_fin_lei")), QStringLiteral("497.00"));
    EXPECT_EQ(rows.text(r, QStringLiteral("val_com_lei")), QStringLiteral("497.00"));
    EXPECT_EQ(rows.toInt(r, QStringLiteral("zile_dif")), 0);
    EXPECT_EQ(rows.toInt(r, QStringLiteral("zile_dif_scad")), 5);
    // The value was put in nr_nir_client of the collection; the form shows it under the name
    // mt_940.
    EXPECT_EQ(rows.text(r, QStringLiteral("mt_940")), QStringLiteral("MT-77"));
    EXPECT_EQ(rows.text(r, QStringLiteral("judet_partener")), QStringLiteral("Iasi"));
    EXPECT_EQ(rows.date(r, QStringLiteral("data_scadenta")), QDate(2024, 3, 10));

    // No rate of the currency: the lei stay empty, not 0.
    r = rowOf(rows, QStringLiteral("nr_doc_fin"), QStringLiteral("IPI-2"));
    ASSERT_GE(r, 0);
    EXPECT_TRUE(rows.isNull(r, QStringLiteral("val_fin_lei")));
    EXPECT_TRUE(rows.isNull(r, QStringLiteral("val_com_lei")));
    // The day counts need no rate, so they are filled even here: 16 March less 11 March = 5, and
    // less the due date of 21 March = -5. A negative zile_dif_scad means the money came before it
    // was due.
    EXPECT_EQ(rows.toInt(r, QStringLiteral("zile_dif")), 5);
    EXPECT_EQ(rows.toInt(r, QStringLiteral("zile_dif_scad")), -5);

    // A collection after the period is not there; the footer sums what is.
    EXPECT_LT(rowOf(rows, QStringLiteral("nr_doc_fin"), QStringLiteral("IPI-3")), 0);
    // The footer is looked up by column index and compared within half a hundredth, enough to
    // absorb floating-point noise but not a missing row of one cent or more.
    const QVariant footer = f->grid()->footerValue(f->grid()->columnIndex(QStringLiteral("val_fin_lei")));
    EXPECT_NEAR(footer.toDouble(), columnSum(rows, QStringLiteral("val_fin_lei")), 0.005);

    // Shown again: the start the operator left, the end today.
    f->dataIncep()->setDate(QDate(2024, 3, 10));
    f->dataSf()->setDate(QDate(2024, 3, 20));
    f->close();
    // The accounting date moves while the form is hidden. If each show took the start from it, as
    // the first one does, the start would now be 1 September instead of the 10 March left in the
    // field.
    gl().glData_co = QDateTime(QDate(2024, 9, 1), QTime(0, 0));
    f->show();
    EXPECT_EQ(f->dataIncep()->date(), QDate(2024, 3, 10));
    EXPECT_EQ(f->dataSf()->date(), platform::today());
    EXPECT_EQ(f->rows().rowCount(), rows.rowCount()) << "the query stays open while hidden";
}

// The result mixes two kinds of row: a header per invoice, with scv 0, holding the paid total and
// the remainder, and a row per invoice line holding that line's share of the payments. The test
// checks the headers first, then the lines.
TEST_F(Financial, SupplierInvoicesSpreadTheirPaymentsOverTheLines)
{
    // SI-PAID and SI-UNPD sit on the first and last day of May, SI-BEFORE and SI-AFTER one day
    // outside, so both ends of the period must be inclusive. The later payment, SI-OP2, is
    // inserted before SI-OP1, so taking the first allocation stored would give the wrong first
    // payment date. SI-RED settles part of the credit invoice with a document that is not a
    // payment order.
    sql(db.name(), QStringLiteral(R"sql(
insert into doc (data_doc, tip_doc, nr_doc, partener, val_mon, val_mon_tva, com_int, data_crono) values
    ('2024-05-01', 'FactFI', 'SI-PAID', 'Furnizor Fin Test', 119, 19, null, '2024-05-03'),
    ('2024-05-10', 'FactFI', 'SI-CRED', 'Furnizor Fin Test', -50, 0, null, null),
    ('2024-05-20', 'FactFI', 'SI-ZERO', 'Furnizor Fin Test', 0, 0, null, null),
    ('2024-05-31', 'FactFI', 'SI-UNPD', 'Furnizor Fin Test', 119, 19, null, null),
    ('2024-04-30', 'FactFI', 'SI-BEFORE', 'Furnizor Fin Test', 10, 0, null, null),
    ('2024-06-01', 'FactFI', 'SI-AFTER', 'Furnizor Fin Test', 10, 0, null, null),
    ('2024-05-15', 'FactCI', 'SI-CUST', 'Client Fin Test', 10, 0, null, null),
    ('2024-05-05', 'OP', 'SI-OP1', 'Furnizor Fin Test', 40, 0, null, null),
    ('2024-05-07', 'OP', 'SI-OP2', 'Furnizor Fin Test', 20, 0, null, null),
    ('2024-05-12', 'DimR', 'SI-RED', 'Furnizor Fin Test', -10, 0, null, null);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, com_int)
select x.data_doc::date, 'FactFI', x.nr_doc, x.scv, (select min(articol) from articol), x.cant, x.pret, x.tva, null
  from (values ('2024-05-01', 'SI-PAID', 1, 1, 50, 19), ('2024-05-01', 'SI-PAID', 2, 2, 25, 19),
               ('2024-05-20', 'SI-ZERO', 1, 1, 10, 0), ('2024-05-31', 'SI-UNPD', 1, 1, 100, 19)) x(data_doc, nr_doc, scv, cant, pret, tva);
insert into doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_fin) values
    ('2024-05-07', 'OP', 'SI-OP2', '2024-05-01', 'FactFI', 'SI-PAID', 20),
    ('2024-05-05', 'OP', 'SI-OP1', '2024-05-01', 'FactFI', 'SI-PAID', 40),
    ('2024-05-12', 'DimR', 'SI-RED', '2024-05-10', 'FactFI', 'SI-CRED', -10);
)sql"));
    AnalysisForm *f = form("TfrmAnalizaFactInPer");
    f->show();
    // First show: the accounting month of the database.
    const QDate dataCo = scalar(db.name(), QStringLiteral("select data_co from aplicatie where aplicatie = 'Contabilitate'")).toDate();
    EXPECT_EQ(f->dataIncep()->date(), dataCo);
    // Going back to day 1 before adding a month gives the last day for any month length: for
    // 2024-05 it is 1 June less one day = 31 May. Adding the month to a late day could be clamped,
    // as 31 January becomes 29 February.
    EXPECT_EQ(f->dataSf()->date(), QDate(dataCo.year(), dataCo.month(), 1).addMonths(1).addDays(-1));
    search(f, QDate(2024, 5, 1), QDate(2024, 5, 31));
    const db::RowSet &rows = f->rows();

    // Taking the rows with scv 0 gives one entry per invoice. The list is compared in order, so
    // the invoices must also come by date: 1, 10, 20 and 31 May.
    QStringList invoices;
    for (int r = 0; r < rows.rowCount(); ++r)
        if (rows.toInt(r, QStringLiteral("scv")) == 0 && rows.text(r, QStringLiteral("partener")) == QLatin1String("Furnizor Fin Test"))
            invoices << rows.text(r, QStringLiteral("nr_doc"));
    EXPECT_EQ(invoices, (QStringList{"SI-PAID", "SI-CRED", "SI-ZERO", "SI-UNPD"})) << "only supplier invoices of the period";

    // SI-PAID: 40 + 20 = 60 paid, 119 - 60 = 59 left. SI-CRED: the -10 of the DimR document lowers
    // the remainder, -50 - (-10) = -40, but does not count as paid, so plati_f stays 0.00; its
    // date still counts as the first allocation. An empty firstPayment stands for no allocation,
    // since an invalid date prints as an empty string.
    const struct {
        const char *nr;
        const char *plati, *rest; // header: paid, remainder
        const char *firstPayment; // the earliest allocation of any kind
    } headers[] = {{"SI-PAID", "60.00", "59.00", "2024-05-05"},
                   {"SI-CRED", "0.00", "-40.00", "2024-05-12"},
                   {"SI-ZERO", "0.00", "0.00", ""},
                   {"SI-UNPD", "0.00", "119.00", ""}};
    for (const auto &c : headers) {
        // The rows of an invoice are taken in result order and the first must be its header. A
        // sort that put a line before the header would fail here, even with correct amounts.
        const QList<int> all = rowsOf(rows, QStringLiteral("nr_doc"), QLatin1String(c.nr));
        ASSERT_FALSE(all.isEmpty()) << c.nr;
        const int r = all.first();
        EXPECT_EQ(rows.toInt(r, QStringLiteral("scv")), 0) << c.nr << ": the header comes first";
        EXPECT_EQ(rows.text(r, QStringLiteral("plati_f")), QLatin1String(c.plati)) << c.nr;
        EXPECT_EQ(rows.text(r, QStringLiteral("rest_pl_f")), QLatin1String(c.rest)) << c.nr;
        EXPECT_EQ(rows.date(r, QStringLiteral("data_prima_plata")).toString(Qt::ISODate), QLatin1String(c.firstPayment)) << c.nr;
        EXPECT_TRUE(rows.isNull(r, QStringLiteral("articol"))) << c.nr;
    }
    int r = rowOf(rows, QStringLiteral("nr_doc"), QStringLiteral("SI-PAID"));
    // vat_nr comes from the partner's cod_cci and data_crono from the invoice document, not from
    // its lines.
    EXPECT_EQ(rows.text(r, QStringLiteral("vat_nr")), QStringLiteral("RO123"));
    EXPECT_EQ(rows.date(r, QStringLiteral("data_crono")), QDate(2024, 5, 3));

    // A payment is spread in proportion to the line value with VAT. Both lines of SI-PAID are
    // worth 50 + 19% = 59.50 (1 x 50 and 2 x 25), half of 119 each, so each takes 30 of the 60
    // paid. SI-ZERO has a line of 10 but a total of 0, so no proportion exists and the share is
    // empty. SI-UNPD has a total but no payment, so its share is 0.00, not empty.
    const struct {
        const char *nr;
        int scv;
        const char *val, *tva, *share; // share "" = empty
    } lines[] = {{"SI-PAID", 1, "59.50", "9.50", "30.00"},
                 {"SI-PAID", 2, "59.50", "9.50", "30.00"},
                 {"SI-ZERO", 1, "10.00", "0.00", ""},
                 {"SI-UNPD", 1, "119.00", "19.00", "0.00"}};
    for (const auto &c : lines) {
        // The line is found by its scv among the rows of the invoice, not by position, and -1 is
        // left if it is missing.
        int found = -1;
        for (int i : rowsOf(rows, QStringLiteral("nr_doc"), QLatin1String(c.nr)))
            if (rows.toInt(i, QStringLiteral("scv")) == c.scv)
                found = i;
        ASSERT_GE(found, 0) << c.nr << " " << c.scv;
        EXPECT_EQ(rows.text(found, QStringLiteral("val_mon_poz")), QLatin1String(c.val)) << c.nr;
        EXPECT_EQ(rows.text(found, QStringLiteral("val_mon_tva_poz")), QLatin1String(c.tva)) << c.nr;
        // The first character tells an expected empty share from an amount: "" must be null in the
        // result, while "0.00" must be a real zero.
        EXPECT_EQ(rows.isNull(found, QStringLiteral("pl_poz")), *c.share == 0) << c.nr;
        if (*c.share) {
            EXPECT_EQ(rows.text(found, QStringLiteral("pl_poz")), QLatin1String(c.share)) << c.nr;
        }
        // The paid total stands on the header alone, so adding up the column counts an invoice's
        // payments once, however many lines it has.
        EXPECT_TRUE(rows.isNull(found, QStringLiteral("plati_f"))) << c.nr;
    }
    // The label counts rows of the result, headers and lines alike, so it is higher than the
    // number of invoices.
    EXPECT_EQ(f->LabelNo()->text(), QStringLiteral("Nr.Inregistrari:%1").arg(rows.rowCount()));
    const int cant = f->grid()->columnIndex(QStringLiteral("cant"));
    EXPECT_NEAR(f->grid()->footerValue(cant).toDouble(), columnSum(rows, QStringLiteral("cant")), 0.0001);
    EXPECT_EQ(f->grid()->column(QStringLiteral("data_crono")).caption, QStringLiteral("data_primirii"));

    // Closed: the grid empties; shown again: the operator's period stays.
    f->close();
    EXPECT_EQ(f->rows().rowCount(), 0);
    f->show();
    // Both ends survive the close here, whereas TfrmInc_Pl keeps its start but puts the end back
    // to today.
    EXPECT_EQ(f->dataIncep()->date(), QDate(2024, 5, 1));
    EXPECT_EQ(f->dataSf()->date(), QDate(2024, 5, 31));
}

// The difference is the invoice's amount at the rate of the invoice date, less the payment's
// amount at the rate of its accounting date. It is positive when fewer lei were paid than the
// invoice was worth.
TEST_F(Financial, ExchangeDifferenceOfSupplierPaymentsAtTheNationalBankRates)
{
    // Six allocations, of which three must be left out: DC-OP3 pays an invoice in lei, DC-REG is a
    // Reg_PL document, and DC-INC collects a customer invoice. The other three cover a complete
    // calculation, an invoice day without a rate, and an allocation without an amount in the
    // invoice's currency.
    sql(db.name(), QStringLiteral(R"sql(
insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, data_contab) values
    ('2024-04-10', 'FactFI', 'DC-EUR', 'Furnizor Fin Test', 'EUR', 4.97, 100, null),
    ('2024-04-10', 'FactFI', 'DC-EU2', 'Furnizor Fin Test', 'EUR', 4.97, 100, null),
    ('2024-04-13', 'FactFI', 'DC-SAT', 'Furnizor Fin Test', 'EUR', 4.98, 100, null),
    ('2024-04-10', 'FactFI', 'DC-LEI', 'Furnizor Fin Test', 'Lei', 1, 300, null),
    ('2024-04-10', 'FactCI', 'DC-CLI', 'Client Fin Test', 'EUR', 4.97, 100, null),
    ('2024-04-20', 'OP', 'DC-OP1', 'Furnizor Fin Test', 'Lei', 1, 500, '2024-04-20'),
    ('2024-04-20', 'OP', 'DC-OP2', 'Furnizor Fin Test', 'EUR', 4.99, 100, '2024-04-20'),
    ('2024-04-20', 'OP', 'DC-OP3', 'Furnizor Fin Test', 'Lei', 1, 300, '2024-04-20'),
    ('2024-04-20', 'OP', 'DC-OP4', 'Furnizor Fin Test', 'Lei', 1, 500, '2024-04-20'),
    ('2024-04-20', 'Reg_PL', 'DC-REG', 'Furnizor Fin Test', 'EUR', 4.99, 1, '2024-04-20'),
    ('2024-04-20', 'ExtrInc', 'DC-INC', 'Client Fin Test', 'EUR', 4.99, 100, '2024-04-20');
insert into doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_fin, val_com) values
    ('2024-04-20', 'OP', 'DC-OP1', '2024-04-10', 'FactFI', 'DC-EUR', 500, 100),
    ('2024-04-20', 'OP', 'DC-OP2', '2024-04-13', 'FactFI', 'DC-SAT', 100, null),
    ('2024-04-20', 'OP', 'DC-OP3', '2024-04-10', 'FactFI', 'DC-LEI', 300, null),
    ('2024-04-20', 'OP', 'DC-OP4', '2024-04-10', 'FactFI', 'DC-EU2', 500, null),
    ('2024-04-20', 'Reg_PL', 'DC-REG', '2024-04-10', 'FactFI', 'DC-EUR', 1, 1),
    ('2024-04-20', 'ExtrInc', 'DC-INC', '2024-04-10', 'FactCI', 'DC-CLI', 100, null);
)sql"));
    AnalysisForm *f = form("TfrmEvaluareDiferentaDeCursRealizata");
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Furnizori Evaluare Diferenta de curs Realizata"));
    // This form has no period and no search to run: showing it already fills the rows.
    f->show();
    const db::RowSet &rows = f->rows();
    // Only payments of invoices followed by a payment, in a currency, and no regularisation.
    QStringList mine;
    // Demo rows are skipped by partner. The customer is let through on purpose of the check: if a
    // collection such as DC-INC were listed by mistake, it would appear in the compared list. The
    // order counts too, and follows the invoices DC-EU2, DC-EUR and DC-SAT.
    for (int r = 0; r < rows.rowCount(); ++r)
        if (rows.text(r, QStringLiteral("partener")) == QLatin1String("Furnizor Fin Test")
            || rows.text(r, QStringLiteral("partener")) == QLatin1String("Client Fin Test"))
            mine << rows.text(r, QStringLiteral("nr_doc_fin"));
    EXPECT_EQ(mine, (QStringList{"DC-OP4", "DC-OP1", "DC-OP2"}));

    int r = rowOf(rows, QStringLiteral("nr_doc_fin"), QStringLiteral("DC-OP1"));
    ASSERT_GE(r, 0);
    EXPECT_DOUBLE_EQ(rows.toDouble(r, QStringLiteral("curs_bnr_fin")), 1.0) << "a payment in lei";
    // 100 EUR x 4.97 = 497 lei owed at the invoice date against 500 lei paid at rate 1, hence 497
    // - 500 = -3.
    EXPECT_DOUBLE_EQ(rows.toDouble(r, QStringLiteral("val_com_lei")), 497.0);
    EXPECT_DOUBLE_EQ(rows.toDouble(r, QStringLiteral("val_fin_lei")), 500.0);
    EXPECT_DOUBLE_EQ(rows.toDouble(r, QStringLiteral("dif_curs_fav")), -3.0);

    // The invoice's own day has no rate (a Saturday): the invoice's lei and the difference are
    // empty; the euro payment takes the rate of its accounting date.
    r = rowOf(rows, QStringLiteral("nr_doc_fin"), QStringLiteral("DC-OP2"));
    ASSERT_GE(r, 0);
    // Neither the 4.98 of the day before nor the 4.98 held on the invoice itself may stand in for
    // the missing rate. The payment side does not depend on it: 100 EUR x 4.99 = 499 lei.
    EXPECT_TRUE(rows.isNull(r, QStringLiteral("curs_bnr_com")));
    EXPECT_TRUE(rows.isNull(r, QStringLiteral("val_com_lei")));
    EXPECT_TRUE(rows.isNull(r, QStringLiteral("dif_curs_fav")));
    EXPECT_DOUBLE_EQ(rows.toDouble(r, QStringLiteral("val_fin_lei")), 499.0);

    // A lei payment of a euro invoice whose allocation holds no amount in euros: the invoice's
    // rate is there, but its lei value and the difference are empty, never the 500 lei taken as euros.
    r = rowOf(rows, QStringLiteral("nr_doc_fin"), QStringLiteral("DC-OP4"));
    ASSERT_GE(r, 0);
    EXPECT_DOUBLE_EQ(rows.toDouble(r, QStringLiteral("curs_bnr_com")), 4.97);
    // Reading the 500 as euros would give 500 x 4.97 = 2485 lei and a gain of 1985 that never took
    // place, so the missing amount has to stay missing.
    EXPECT_TRUE(rows.isNull(r, QStringLiteral("val_com")));
    EXPECT_TRUE(rows.isNull(r, QStringLiteral("val_com_lei")));
    EXPECT_TRUE(rows.isNull(r, QStringLiteral("dif_curs_fav")));
    EXPECT_DOUBLE_EQ(rows.toDouble(r, QStringLiteral("val_fin_lei")), 500.0);

    // Group footers only; closed it empties, shown again it reads again.
    EXPECT_EQ(f->grid()->column(QStringLiteral("dif_curs_fav")).groupFooter, ui::SummaryKind::Sum);
    EXPECT_EQ(f->grid()->column(QStringLiteral("dif_curs_fav")).footer, ui::SummaryKind::None);
    f->close();
    EXPECT_EQ(f->rows().rowCount(), 0);
    // Changed while the form is closed, so the new figure can come only from a fresh read: 101 x
    // 4.97 = 501.97, less 500 = 1.97, which also turns the sign of the difference.
    sql(db.name(), QStringLiteral("update doc_fin set val_com = 101 where nr_doc_fin = 'DC-OP1'"));
    f->show();
    // The row is looked up again because the index found before the close belonged to the earlier
    // result.
    r = rowOf(f->rows(), QStringLiteral("nr_doc_fin"), QStringLiteral("DC-OP1"));
    ASSERT_GE(r, 0);
    // A tolerance is needed here: 501.97 has no exact binary form, so the subtraction need not
    // give exactly the double nearest to 1.97.
    EXPECT_NEAR(f->rows().toDouble(r, QStringLiteral("dif_curs_fav")), 1.97, 1e-9);
}

// Each result row is one path from a starting document through at most three documents created
// from it, in nr_doc_sursa and nr_doc_1 to nr_doc_3.
TEST_F(Financial, ChainsStartAtDocumentsNeverCreatedFromAnother)
{
    // Existing links are deleted because the whole result is compared. The new ones form
    // A-B-C-D-E, a second branch A-F, and a separate G-H. Only A and G are sources that are not
    // also created from something.
    sql(db.name(), QStringLiteral(R"sql(
delete from doc_creare;
insert into doc (data_doc, tip_doc, nr_doc, moneda, curs) values
    ('2024-01-01', 'Cmd_C', 'A', 'Lei', 1), ('2024-01-02', 'FactCI', 'B', 'Lei', 1),
    ('2024-01-03', 'FactCI', 'C', 'Lei', 1), ('2024-01-04', 'FactCI', 'D', 'Lei', 1),
    ('2024-01-05', 'FactCI', 'E', 'Lei', 1), ('2024-01-06', 'FactCI', 'F', 'Lei', 1),
    ('2024-01-07', 'Cmd_C', 'G', 'Lei', 1), ('2024-01-08', 'FactCI', 'H', 'Lei', 1);
insert into doc_creare (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, data_doc, tip_doc, nr_doc) values
    ('2024-01-01', 'Cmd_C', 'A', '2024-01-02', 'FactCI', 'B'),
    ('2024-01-02', 'FactCI', 'B', '2024-01-03', 'FactCI', 'C'),
    ('2024-01-03', 'FactCI', 'C', '2024-01-04', 'FactCI', 'D'),
    ('2024-01-04', 'FactCI', 'D', '2024-01-05', 'FactCI', 'E'),
    ('2024-01-01', 'Cmd_C', 'A', '2024-01-06', 'FactCI', 'F'),
    ('2024-01-07', 'Cmd_C', 'G', '2024-01-08', 'FactCI', 'H');
)sql"));
    auto *f = ui::FormRegistry::instance().get<analyses::financial::TfrmAnalizaRelDoc>(QStringLiteral("TfrmAnalizaRelDoc"));
    ASSERT_NE(f, nullptr);
    f->show();
    EXPECT_EQ(f->btnCauta()->text(), QStringLiteral("Cautare"));
    // The search goes through the real button, with no period to set. The messages are not cleared
    // first, so one raised by the show fails the next check as well.
    f->btnCauta()->click();
    ASSERT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
    QStringList chains;
    const db::RowSet &rows = f->rows();
    // Each row is flattened to one string, where a missing level leaves an empty place: A-F reads
    // "A,F,,".
    for (int r = 0; r < rows.rowCount(); ++r)
        chains << QStringList{rows.text(r, QStringLiteral("nr_doc_sursa")), rows.text(r, QStringLiteral("nr_doc_1")),
                              rows.text(r, QStringLiteral("nr_doc_2")), rows.text(r, QStringLiteral("nr_doc_3"))}
                      .join(QLatin1Char(','));
    // A appears twice, once per branch. The first chain ends at D although E was created from it,
    // because three levels are shown, and neither B, C nor D opens a chain of its own.
    EXPECT_EQ(chains, (QStringList{"A,B,C,D", "A,F,,", "G,H,,"}));

    // Two pairs of export buttons, one file between them.
    ASSERT_NE(f->topExportBar(), nullptr);
    EXPECT_NE(f->topExportBar(), f->exportBar());
    EXPECT_EQ(f->topExportBar()->btnExportGrid()->text(), QStringLiteral("E&xportGrid"));
    EXPECT_EQ(f->findChild<QPushButton *>(QStringLiteral("btnPrint")), nullptr);

    // The search again reads what changed.
    sql(db.name(), QStringLiteral("delete from doc_creare where nr_doc_sursa = 'G'"));
    f->btnCauta()->click();
    // With the link from G gone, the two chains of A remain.
    EXPECT_EQ(f->rows().rowCount(), 2);
}

// Two forms share one set of documents: the first takes the collections of July with the agent's
// commission, the second the July documents of the group partner, split into credit and debit.
TEST_F(Financial, CommissionPerAgentAndIntragroupTurnover)
{
    // The documents name no comisionar, so the agent has to come from the partner's
    // comisionar_default. The group partner is marked by da_nu_holding, and its IG-4 falls one day
    // after July.
    sql(db.name(), QStringLiteral(R"sql(
update partener set comisionar_default = 'ANA' where partener = 'Client Fin Test';
insert into partener (partener, da_nu_client, da_nu_furnizor, da_nu_holding) values ('Grup Fin Test', true, true, true);
insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, val_mon_marfa, val_mon_tva, comisionar, conts_doc) values
    ('2024-07-01', 'FactCI', 'CM-1', 'Client Fin Test', 'Lei', 1, 119, 100, 19, null, '4111'),
    ('2024-07-10', 'ExtrInc', 'CMI-1', 'Client Fin Test', 'Lei', 1, 119, 0, 0, null, '5121'),
    ('2024-07-02', 'FactCI', 'IG-1', 'Grup Fin Test', 'EUR', 4.9, 100, 100, 0, null, '4111'),
    ('2024-07-03', 'FactFI', 'IG-2', 'Grup Fin Test', 'Lei', 1, 50, 50, 0, null, '401'),
    ('2024-07-05', 'ExtrInc', 'IG-3', 'Grup Fin Test', 'Lei', 1, 30, 0, 0, null, '5121'),
    ('2024-08-01', 'FactCI', 'IG-4', 'Grup Fin Test', 'Lei', 1, 70, 70, 0, null, '4111');
insert into doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_fin) values
    ('2024-07-10', 'ExtrInc', 'CMI-1', '2024-07-01', 'FactCI', 'CM-1', 119);
)sql"));
    // The percentage is read from the database, so the expected commission follows the data. It
    // must be above 0, or the expected amounts would be 0 and the comparison would prove little.
    const double anaPercent = scalar(db.name(), QStringLiteral("select proc_comisionar from emitent where emitent = 'ANA'")).toDouble();
    ASSERT_GT(anaPercent, 0);
    // Both ends are set before the show, because this form opens with the period between these two
    // dates.
    gl().glData_co = QDateTime(QDate(2024, 7, 1), QTime(0, 0));
    gl().glData_co_sf = QDateTime(QDate(2024, 7, 31), QTime(0, 0));

    AnalysisForm *c = form("TfrmAnaliza_Incasari_Comisionari");
    c->show();
    EXPECT_EQ(c->dataIncep()->date(), QDate(2024, 7, 1));
    EXPECT_EQ(c->dataSf()->date(), QDate(2024, 7, 31));
    search(c, QDate(2024, 7, 1), QDate(2024, 7, 31));
    int r = rowOf(c->rows(), QStringLiteral("nr_doc"), QStringLiteral("CMI-1"));
    ASSERT_GE(r, 0);
    EXPECT_EQ(c->rows().text(r, QStringLiteral("comisionar")), QStringLiteral("ANA")) << "the partner's agent";
    EXPECT_DOUBLE_EQ(c->rows().toDouble(r, QStringLiteral("valoare")), 119.0);
    // The collection settles the whole invoice of 119, of which 100 is without VAT, so the part
    // without VAT is 119 x 100 / 119 = 100.
    EXPECT_DOUBLE_EQ(c->rows().toDouble(r, QStringLiteral("valoare_fara_tva")), 100.0);
    // Amount times percentage is already in hundredths, so rounding before dividing by 100 gives
    // two decimals. With 2.5 percent, for example, 119 x 2.5 = 297.5 rounds to 298, a commission
    // of 2.98.
    EXPECT_NEAR(c->rows().toDouble(r, QStringLiteral("val_comis")), std::round(119 * anaPercent) / 100, 1e-9);
    EXPECT_NEAR(c->rows().toDouble(r, QStringLiteral("val_comis_fara_tva")), std::round(100 * anaPercent) / 100, 1e-9);
    const int comis = c->grid()->columnIndex(QStringLiteral("val_comis"));
    EXPECT_NEAR(c->grid()->footerValue(comis).toDouble(), columnSum(c->rows(), QStringLiteral("val_comis")), 0.005);

    // Intragroup: the accounting date to the end of its month, on every show.
    gl().glData_co = QDateTime(QDate(2024, 7, 2), QTime(0, 0));
    AnalysisForm *g = form("TfrmDocIntraGrup");
    g->show();
    EXPECT_EQ(g->dataIncep()->date(), QDate(2024, 7, 2));
    EXPECT_EQ(g->dataSf()->date(), QDate(2024, 7, 31));
    search(g, QDate(2024, 7, 1), QDate(2024, 7, 31));
    // A customer invoice goes to debit; a supplier invoice and a collection go to credit, with
    // 0.00 on the opposite side. IG-1 turns to lei at the rate held on the document: 100 x 4.9 =
    // 490.00. Documents in lei show the same figure twice.
    const struct {
        const char *nr, *cr, *db, *crLei, *dbLei;
    } cases[] = {{"IG-1", "0.00", "100.00", "0.00", "490.00"},
                 {"IG-2", "50.00", "0.00", "50.00", "0.00"},
                 {"IG-3", "30.00", "0.00", "30.00", "0.00"}};
    QStringList mine;
    // Rows of other partners are allowed, as long as CM-1 of the ordinary customer is not among
    // them. The else belongs to the outer if although there are no braces, since the EXPECT_TRUE
    // macro brings an if and else of its own.
    for (int i = 0; i < g->rows().rowCount(); ++i)
        if (g->rows().text(i, QStringLiteral("partener")) != QLatin1String("Grup Fin Test"))
            EXPECT_TRUE(g->rows().text(i, QStringLiteral("nr_doc")) != QLatin1String("CM-1"));
        else
            mine << g->rows().text(i, QStringLiteral("nr_doc"));
    // IG-1, IG-2 and IG-3 are expected; a fourth entry would mean that the August document got in.
    EXPECT_EQ(mine.size(), 3) << mine.join(QLatin1Char(',')).toStdString() << ": the period only";
    for (const auto &k : cases) {
        r = rowOf(g->rows(), QStringLiteral("nr_doc"), QLatin1String(k.nr));
        ASSERT_GE(r, 0) << k.nr;
        EXPECT_EQ(g->rows().text(r, QStringLiteral("rulaj_creditor")), QLatin1String(k.cr)) << k.nr;
        EXPECT_EQ(g->rows().text(r, QStringLiteral("rulaj_debitor")), QLatin1String(k.db)) << k.nr;
        EXPECT_EQ(g->rows().text(r, QStringLiteral("rulaj_creditor_lei")), QLatin1String(k.crLei)) << k.nr;
        EXPECT_EQ(g->rows().text(r, QStringLiteral("rulaj_debitor_lei")), QLatin1String(k.dbLei)) << k.nr;
    }
    EXPECT_EQ(g->grid()->column(QStringLiteral("rulaj_creditor")).caption, QStringLiteral("Rulaj_CR"));
    EXPECT_EQ(g->grid()->column(QStringLiteral("rulaj_debitor_lei")).caption, QStringLiteral("Rulaj_DB_Lei"));
}

// The first form lists past financial documents within a period; the second lists forecasts from
// the current day on and has no search of its own.
TEST_F(Financial, FinancialAndForecastDocuments)
{
    // FD-1 is a collection and FD-2 a payment, both in August; FD-3 is the same payment one day
    // after the period.
    sql(db.name(), QStringLiteral(R"sql(
insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, val_mon_avans, doc_la_partener) values
    ('2024-08-05', 'ExtrInc', 'FD-1', 'Client Fin Test', 'Lei', 1, 80, 10, 'TR-1'),
    ('2024-08-06', 'OP', 'FD-2', 'Furnizor Fin Test', 'Lei', 1, 40, 0, null),
    ('2024-09-01', 'OP', 'FD-3', 'Furnizor Fin Test', 'Lei', 1, 40, 0, null);
update partener set comisionar_default = 'ANA' where partener = 'Client Fin Test';
)sql"));
    gl().glData_co = QDateTime(QDate(2024, 8, 1), QTime(0, 0));
    gl().glData_co_sf = QDateTime(QDate(2024, 8, 31), QTime(0, 0));
    AnalysisForm *f = form("TfrmView_analiza_doc_fin");
    f->show();
    EXPECT_EQ(f->dataIncep()->date(), QDate(2024, 8, 1));
    EXPECT_EQ(f->dataSf()->date(), QDate(2024, 8, 31));
    search(f, QDate(2024, 8, 1), QDate(2024, 8, 31));
    const db::RowSet &rows = f->rows();
    EXPECT_GE(rowOf(rows, QStringLiteral("nr_doc"), QStringLiteral("FD-2")), 0);
    EXPECT_LT(rowOf(rows, QStringLiteral("nr_doc"), QStringLiteral("FD-3")), 0);
    int r = rowOf(rows, QStringLiteral("nr_doc"), QStringLiteral("FD-1"));
    ASSERT_GE(r, 0);
    // incasare tells collections from payments: FD-1 is an ExtrInc document, so it is set.
    EXPECT_TRUE(rows.toBool(r, QStringLiteral("incasare")));
    EXPECT_EQ(rows.text(r, QStringLiteral("comisionar_default")), QStringLiteral("ANA"));
    EXPECT_EQ(rows.text(r, QStringLiteral("doc_la_partener")), QStringLiteral("TR-1"));
    EXPECT_EQ(f->grid()->column(QStringLiteral("doc_la_partener")).caption, QStringLiteral("NrTranzCreditCard"));
    EXPECT_EQ(f->grid()->column(QStringLiteral("val_mon")).caption, QStringLiteral("valoare"));
    EXPECT_EQ(f->grid()->column(QStringLiteral("val_moneda_raportare")).footer, ui::SummaryKind::Sum);
    EXPECT_EQ(f->grid()->column(QStringLiteral("val_moneda_raportare")).groupFooter, ui::SummaryKind::None);
    EXPECT_EQ(f->grid()->column(QStringLiteral("val_mon_avans")).groupFooter, ui::SummaryKind::Sum);
    EXPECT_NEAR(f->grid()->footerValue(f->grid()->columnIndex(QStringLiteral("val_mon"))).toDouble(),
                columnSum(rows, QStringLiteral("val_mon")), 0.005);
    // This form writes its start into data_incep itself, unlike TfrmInc_Pl, which must leave that
    // column alone.
    EXPECT_EQ(dataList().date(0, QStringLiteral("data_incep")), QDate(2024, 8, 1));
    EXPECT_EQ(f->ComboBox1()->currentText(), QStringLiteral("tip_doc"));
    // ComboBox1 chooses the field to filter on and Edit1 the text. "Client Fin" is a part of the
    // partner's name, and FD-1 is the single row left visible.
    f->ComboBox1()->setCurrentText(QStringLiteral("partener"));
    f->Edit1()->setText(QStringLiteral("Client Fin"));
    EXPECT_EQ(f->grid()->visibleRowCount(), 1);

    // Forecasts: read again at every show, from today on.
    AnalysisForm *p = form("TfrmView_analiza_doc_fin_previz_curent");
    // The show before the insert proves that PV-NEW is not there yet, so finding it later must
    // come from the second show.
    p->show();
    EXPECT_LT(rowOf(p->rows(), QStringLiteral("nr_doc"), QStringLiteral("PV-NEW")), 0);
    EXPECT_EQ(p->LabelNo()->text(), QStringLiteral("Nr.Inregistrari:%1").arg(p->rows().rowCount()));
    // The dates are relative to the database's current day, so the test holds on whatever day it
    // runs: one forecast lies ahead and must be listed, the other is three days past and must not.
    sql(db.name(), QStringLiteral(
        "insert into doc (data_doc, tip_doc, nr_doc, partener, val_mon) values "
        "(current_date + 3, 'IncPrev', 'PV-NEW', 'Client Fin Test', 25), "
        "(current_date - 3, 'IncPrev', 'PV-OLD', 'Client Fin Test', 25)"));
    p->close();
    p->show();
    EXPECT_GE(rowOf(p->rows(), QStringLiteral("nr_doc"), QStringLiteral("PV-NEW")), 0);
    EXPECT_LT(rowOf(p->rows(), QStringLiteral("nr_doc"), QStringLiteral("PV-OLD")), 0);
    EXPECT_EQ(p->grid()->column(QStringLiteral("val_mon")).footerFormat, QStringLiteral("##,###.##"));
    EXPECT_EQ(p->grid()->column(QStringLiteral("val_mon")).groupFooterFormat, QStringLiteral(",0.00;-,0.00"));
    EXPECT_EQ(p->grid()->column(QStringLiteral("val_moneda_raportare")).footerFormat, QStringLiteral("##,###.##"));
    EXPECT_TRUE(p->btnCauta()->isHidden());

    // A click on the window's free surface opens the export dialog.
    bool dialogShown = false;
    // Set up before the click, because a modal dialog holds up the code that opened it until
    // someone closes it. The handler notes that the dialog came and rejects it, which lets the
    // click return.
    testing_support::whenModal([&](QDialog *d) {
        dialogShown = true;
        d->reject();
    });
    // The point lies two pixels inside the lower left corner, counted in the form's own
    // coordinates, so that the form and not one of its controls gets the click.
    QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(2, p->height() - 2));
    EXPECT_TRUE(dialogShown);
}

// Each form from the menu of a real start-up: it opens, searches the demo year and sums its rows.
class FinancialMenu : public ::testing::Test {
protected:
    void SetUp() override { forms::registerAllForms(); }
    // TearDown runs before the fixture's members are destroyed, so the forms go while the harness
    // and the database still exist. It also keeps a form's dates and rows from reaching the next
    // test.
    void TearDown() override { ui::FormRegistry::instance().destroyInstances(); }
    testing_support::Harness h;
    testing_support::TestDb db;
};

namespace {

} // namespace

// Uses the demo data alone, and reaches the forms by mouse through the menu rather than from the
// registry, so the link from menu item to form class is tested too.
TEST_F(FinancialMenu, EachFormOpensFromTheMenuSearchesAndSums)
{
    shell::Session s = shell::startUp(db.parameters());
    s.menu->show();
    // An empty sumField means that no footer is compared. The flags describe how the forms differ:
    // the forecasts and the exchange difference have no search button and fill at the show, and
    // the two forms that empty on closing stay empty until searched again.
    const struct {
        const char *id, *cls, *sumField;
        bool period;  // a period to set before searching
        bool search;  // a search button
        bool count;   // the record count is shown
        bool emptyAfterClose; // closing empties the grid (else it is kept or read again at the show)
    } cases[] = {
        {"Analiza Documente Financiare", "TfrmView_analiza_doc_fin", "val_mon", true, true, true, false},
        {"Analiza Documente Previzionale", "TfrmView_analiza_doc_fin_previz_curent", "val_mon", false, false, true, false},
        {"Analiza Incasari/Plati", "TfrmInc_Pl", "val_fin_lei", true, true, false, false},
        {"Analiza Incasari pe Comisionari", "TfrmAnaliza_Incasari_Comisionari", "val_comis", true, true, false, false},
        {"Analiza Tranzactii Intragrup", "TfrmDocIntraGrup", "rulaj_debitor_lei", true, true, false, false},
        {"Analiza Facturi Emise", "TfrmAnalizaFactInPer", "cant", true, true, true, true},
        {"Analiza Evaluare Diferenta de Curs Realizata", "TfrmEvaluareDiferentaDeCursRealizata", "", false, false, false, false},
        {"Analiza relatii documente", "TfrmAnalizaRelDoc", "", false, true, false, true},
    };
    // Read once, so the forms are searched over the same period even if the run passes midnight.
    const QDate today = platform::today();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_FALSE(shell::unbuiltMenuIds().contains(QLatin1String(c.id)));
        QTreeWidgetItem *item = findById(s.menu->tree(), QLatin1String(c.id));
        ASSERT_NE(item, nullptr);
        // An item inside a collapsed branch has no place on screen to click, so the branches above
        // it are opened up to the root.
        for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
            p->setExpanded(true);
        // Scrolling comes first, because the item's rectangle is measured in the viewport as it
        // stands then. The event goes to the viewport, the widget that receives mouse clicks in an
        // item view.
        const auto click = [&] {
            s.menu->tree()->scrollToItem(item);
            QTest::mouseClick(s.menu->tree()->viewport(), Qt::LeftButton, {}, s.menu->tree()->visualItemRect(item).center());
        };
        click();
        auto *f = qobject_cast<AnalysisForm *>(ui::FormRegistry::instance().instanceOf(QLatin1String(c.cls)));
        // The cast gives null both for a missing instance and for one of another type, so this one
        // check covers a click that opened nothing and one that opened the wrong form.
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->isVisible());
        // isHidden() reports whether the button itself was hidden, whatever the state of its
        // parents, which is what tells a form without a search from one with it.
        EXPECT_EQ(!f->btnCauta()->isHidden(), c.search);
        if (c.period) {
            // A span of 400 days reaches back more than a full year.
            f->dataIncep()->setDate(today.addDays(-400));
            f->dataSf()->setDate(today);
        }
        if (c.search)
            f->btnCauta()->click();
        // The messages are not cleared between forms, so one raised while a form was closed or
        // reopened shows up at the next form in the list.
        ASSERT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_GT(f->rows().rowCount(), 0);
        EXPECT_EQ(!f->LabelNo()->isHidden(), c.count);
        if (c.count) {
            EXPECT_EQ(f->LabelNo()->text(), QStringLiteral("Nr.Inregistrari:%1").arg(f->rows().rowCount()));
        }
        if (*c.sumField) {
            const int col = f->grid()->columnIndex(QLatin1String(c.sumField));
            ASSERT_GE(col, 0);
            EXPECT_NEAR(f->grid()->footerValue(col).toDouble(), columnSum(f->rows(), QLatin1String(c.sumField)), 0.01);
        }
        // The count is copied before the close, which may empty the rows. The second click must
        // bring back the same number for forms that keep or reread their rows, since no data has
        // changed in between, and 0 for the others, as no search follows.
        const int found = f->rows().rowCount();
        f->close();
        click();
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(f->rows().rowCount(), c.emptyAfterClose ? 0 : found);
        f->close();
    }
}
