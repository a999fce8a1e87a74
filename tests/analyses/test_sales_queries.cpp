/*
 * Runs the SQL behind the sales analysis forms on a PostgreSQL test database and compares single
 * cells with figures worked out by hand. A typical test loads a fixture, writes the period into
 * data_list with period(), runs a query through run(), finds a row with rowOf() and checks its
 * cells with expectNum(). Some queries take their dates as bound parameters, so a test has to
 * supply whatever its query reads. The first two tests look at the demo data, which follows the
 * current date, while the fixtures keep to months of 2031. The last two cover data_list itself,
 * through which the period passes between connections.
 */
#include "analyses/sales/sales_forms.h"
#include "analyses/sales/sales_queries.h"
#include "db/dm_kuv.h"
#include "test_support.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>

#include <deque>
#include <optional>

namespace sq = analyses::sales;
using db::Conn;
using testing_support::pg;
using testing_support::scalar;
using testing_support::sql;
using testing_support::TestDb;

namespace {

// A month of documents of its own (September 2031), small enough to compute by hand.
//
// Receipts RT1 (lei), RT5 (euro at 5), RT3, RT4; an order CT0 with a 5 % discount; invoices
// T1 (lei, from CT0, trip CT-1, delivery point in Sibiu), T2 (euro at 5, with a return line),
// T4 (not issued), T5 (euro, cost from the receipt RT5), T3 (made from the delivery note TA2);
// a cash receipt TB1; delivery notes TA1 (not invoiced) and TA2; TX issued and then cancelled; RTX cancelled;
// documents of October outside the month.
const char *const septembrie2031 = R"sql(
insert into grupa_articol (grupa_articol, den_grupa_articol, grupa_articol_sup) values ('Grupa test', 'Test', 'Alimentare');
insert into articol (articol, cod_art, cod_bare, um, coef_um_coresp, coef_um_coresp2, proc_tva, grupa_articol,
                     greutate_neta, val_taxa_verde, furnizor, producator, brand, da_nu_stocabil, da_nu_discount) values
    ('Ceai test', 'T01', '4000000000011', 'buc', 10, 100, 9, 'Grupa test', 0.5, null, 'Furnizor T SRL', 'Producător Ceai', 'Ceaiuri', true, false),
    ('Fierbător test', 'T02', '4000000000028', 'buc', null, null, 19, 'Grupa test', 2, 0.8, null, 'Electro Ț SA', 'Clasic', true, true),
    ('Serviciu test', 'T03', '4000000000035', 'buc', null, null, 19, 'Grupa test', null, null, null, null, null, false, true),
    ('Tablou test A', 'T04', null, 'buc', null, null, 0, 'Pictură', null, null, null, 'Pictor A', null, true, true),
    ('Tablou test B', 'T05', null, 'buc', null, null, 0, 'Pictură', null, null, null, 'Pictor B', null, true, true);
insert into partener (partener, cod_cci, da_nu_persoana_juridica, tip_dealer, comisionar_default, data_ins, gr_partener,
                      localit, judet_ro, moneda_default) values
    ('Client Ăla SRL', 'RO90000001', true, '10', 'ANA', '2020-05-01', 'CLIENTI', 'Brașov', 'Brașov', 'Lei'),
    ('Client Beta SRL', 'RO90000002', true, 'GROSIST', null, '2031-01-15', 'CLIENTI', 'Cluj-Napoca', 'Cluj', 'EUR'),
    ('Gheorghe Gama', null, false, null, null, '2031-09-01', 'PERSOANE FIZICE', 'Iași', 'Iași', 'Lei'),
    ('Persoană Fizică Test', null, false, null, null, '2030-01-01', 'PERSOANE FIZICE', null, null, 'Lei'),
    ('Furnizor T SRL', 'RO90000011', true, null, null, '2019-01-01', 'FURNIZORI', 'Ploiești', 'Prahova', 'Lei'),
    ('Furnizor U SRL', 'RO90000012', true, null, null, '2019-01-01', 'FURNIZORI', 'Pitești', 'Argeș', 'EUR'),
    ('Deponent Ștefan', null, false, null, null, '2030-06-01', 'DEPONENȚI', 'Sibiu', 'Sibiu', 'Lei');
insert into partener_punct_lucru (partener, partener_punct_lucru, localit_punct_lucru, adresa_punct_lucru, gln_pl)
values ('Client Ăla SRL', 'Punct Sibiu', 'Sibiu', 'Str. Test nr. 1', '5940000099991');
insert into com_int (com_int, den_comanda, data_incep, ora_plecare, ora_sosire)
values ('CT-1', 'Chitila – Sibiu', '2031-09-02', '06:30', '14:00');

insert into doc (data_doc, tip_doc, nr_doc, partener, partener_punct_lucru, moneda, curs, val_mon, data_listare, data_anulare,
                 magazie_sursa, com_int, loc, comisionar, proc_discount_aplicat, proc_discont, procedura_import,
                 data_doc_baza, tip_doc_baza, nr_doc_baza, eu_punct_lucru) values
    ('2031-09-01', 'FactFI', 'RT1', 'Furnizor T SRL', null, 'Lei', 1, 0, '2031-09-01 09:00', null, null, null, null, null, null, null, null, null, null, null, 'Depozit Chitila'),
    ('2031-09-01', 'FactFI', 'RT5', 'Furnizor U SRL', null, 'EUR', 5, 0, '2031-09-01 09:00', null, null, null, null, null, null, null, null, null, null, null, 'Depozit Chitila'),
    ('2031-09-10', 'FactFI', 'RT3', 'Furnizor U SRL', null, 'Lei', 1, 0, '2031-09-10 09:00', null, null, null, null, null, null, null, null, null, null, null, 'Depozit Chitila'),
    ('2031-09-20', 'FactFI', 'RT4', 'Furnizor T SRL', null, 'Lei', 1, 0, '2031-09-20 09:00', null, null, null, null, null, null, null, null, null, null, null, 'Depozit Chitila'),
    ('2031-09-21', 'FactFI', 'RTX', 'Furnizor T SRL', null, 'Lei', 1, 0, '2031-09-21 09:00', '2031-09-21 10:00', null, null, null, null, null, null, null, null, null, null, 'Depozit Chitila'),
    ('2031-10-01', 'FactFI', 'RT9', 'Furnizor T SRL', null, 'Lei', 1, 0, '2031-10-01 09:00', null, null, null, null, null, null, null, null, null, null, null, 'Depozit Chitila'),
    ('2031-09-01', 'Cmd_C', 'CT0', 'Client Ăla SRL', null, 'Lei', 1, 0, '2031-09-01 09:00', null, 'M01', null, null, 'ANA', null, 5, 'Standard', null, null, null, 'Sediu București'),
    ('2031-09-02', 'FactCI', 'T1', 'Client Ăla SRL', 'Punct Sibiu', 'Lei', 1, 255.80, '2031-09-02 10:00', null, 'M01', 'CT-1', 'B1 Vânzări angro', 'ANA', 3, null, null, '2031-09-01', 'Cmd_C', 'CT0', 'Depozit Chitila'),
    ('2031-09-03', 'FactCI', 'T2', 'Client Beta SRL', null, 'EUR', 5, 5.45, '2031-09-03 10:00', null, 'M01', null, 'B1', null, null, null, null, null, null, null, 'Depozit Chitila'),
    ('2031-09-04', 'B_Casa', 'TB1', 'Persoană Fizică Test', null, 'Lei', 1, 16.35, '2031-09-04 10:00', null, 'M02', null, 'BV Magazin', null, null, null, null, null, null, null, 'Magazin Brașov'),
    ('2031-09-05', 'AVZ_C', 'TA1', 'Client Ăla SRL', null, 'Lei', 1, 32.70, '2031-09-05 10:00', null, 'M01', null, 'B1 Vânzări angro', 'ANA', null, null, null, null, null, null, 'Depozit Chitila'),
    ('2031-09-05', 'AVZ_C', 'TA2', 'Client Ăla SRL', null, 'Lei', 1, 95.20, '2031-09-05 10:00', null, 'M01', null, 'B1 Vânzări angro', 'ANA', null, null, null, null, null, null, 'Depozit Chitila'),
    ('2031-09-06', 'FactCI', 'T3', 'Client Ăla SRL', null, 'Lei', 1, 95.20, '2031-09-06 10:00', null, 'M01', null, 'B1 Vânzări angro', 'ANA', null, null, null, '2031-09-05', 'AVZ_C', 'TA2', 'Depozit Chitila'),
    ('2031-09-07', 'FactCI', 'TX', 'Client Ăla SRL', null, 'Lei', 1, 654.00, '2031-09-07 10:00', '2031-09-07 12:00', 'M01', null, 'B1 Vânzări angro', 'ANA', null, null, null, null, null, null, 'Depozit Chitila'),
    ('2031-09-08', 'FactCI', 'T4', 'Gheorghe Gama', null, 'Lei', 1, 148.16, null, null, 'M01', null, null, null, null, null, null, null, null, null, 'Depozit Chitila'),
    ('2031-09-09', 'FactCI', 'T5', 'Client Beta SRL', null, 'EUR', 5, 8.72, '2031-09-09 10:00', null, 'M01', null, 'B1', null, null, null, null, null, null, null, 'Depozit Chitila'),
    ('2031-10-01', 'FactCI', 'TO', 'Client Beta SRL', null, 'Lei', 1, 1090.00, '2031-10-01 10:00', null, 'M01', null, 'B1', null, null, null, null, null, null, null, 'Depozit Chitila');

insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, pret_vanz_lei, proc_discont_emitent,
                     tip_dealer, pret_stoc, val_taxa_verde, data_doc_init, tip_doc_init, nr_doc_init, scv_init) values
    ('2031-09-01', 'FactFI', 'RT1', 1, 'Ceai test', 100, 4.00, 9, null, null, null, null, null, null, null, null, null),
    ('2031-09-01', 'FactFI', 'RT1', 2, 'Fierbător test', 10, 50.00, 19, null, null, null, null, null, null, null, null, null),
    ('2031-09-01', 'FactFI', 'RT5', 1, 'Ceai test', 6, 0.66666, 9, null, null, null, null, null, null, null, null, null),
    ('2031-09-10', 'FactFI', 'RT3', 1, 'Serviciu test', 1, 1000.40, 19, null, null, null, null, null, null, null, null, null),
    ('2031-09-20', 'FactFI', 'RT4', 1, 'Ceai test', 3, 0.50, 9, null, null, null, null, null, null, null, null, null),
    ('2031-09-21', 'FactFI', 'RTX', 1, 'Ceai test', 1000, 10, 9, null, null, null, null, null, null, null, null, null),
    ('2031-10-01', 'FactFI', 'RT9', 1, 'Ceai test', 1000, 10, 9, null, null, null, null, null, null, null, null, null),
    ('2031-09-02', 'FactCI', 'T1', 1, 'Ceai test', 10, 6.00, 9, 6.40, 5, '10', 4, null, '2031-09-01', 'FactFI', 'RT1', 1),
    ('2031-09-02', 'FactCI', 'T1', 2, 'Fierbător test', 2, 80.00, 19, 80.00, null, 'GROSIST', 50, 0.8, '2031-09-01', 'FactFI', 'RT1', 2),
    ('2031-09-02', 'FactCI', 'T1', 3, 'Serviciu test', 1, 0, 19, null, null, null, null, null, null, null, null, null),
    ('2031-09-03', 'FactCI', 'T2', 1, 'Ceai test', 4, 1.50, 9, 7.50, null, '7.5', 4, null, '2031-09-01', 'FactFI', 'RT1', 1),
    ('2031-09-03', 'FactCI', 'T2', 2, 'Ceai test', 1, 2.00, 9, 10.00, null, '5 ', null, null, null, null, null, null),
    ('2031-09-03', 'FactCI', 'T2', 3, 'Ceai test', -2, 1.50, 9, 7.50, null, '', 4, null, '2031-09-01', 'FactFI', 'RT1', 1),
    ('2031-09-04', 'B_Casa', 'TB1', 1, 'Ceai test', 3, 5.00, 9, 5.50, null, null, 4, null, '2031-09-01', 'FactFI', 'RT1', 1),
    ('2031-09-05', 'AVZ_C', 'TA1', 1, 'Ceai test', 5, 6.00, 9, 6.40, null, '10', 4, null, '2031-09-01', 'FactFI', 'RT1', 1),
    ('2031-09-05', 'AVZ_C', 'TA2', 1, 'Fierbător test', 1, 80.00, 19, 80.00, null, '10', 50, 0.8, '2031-09-01', 'FactFI', 'RT1', 2),
    ('2031-09-06', 'FactCI', 'T3', 1, 'Fierbător test', 1, 80.00, 19, 80.00, null, '10', 50, 0.8, '2031-09-01', 'FactFI', 'RT1', 2),
    ('2031-09-07', 'FactCI', 'TX', 1, 'Ceai test', 100, 6.00, 9, 6.40, null, '10', 4, null, '2031-09-01', 'FactFI', 'RT1', 1),
    ('2031-09-08', 'FactCI', 'T4', 1, 'Serviciu test', 1, 124.50, 19, null, null, null, null, null, null, null, null, null),
    ('2031-09-09', 'FactCI', 'T5', 1, 'Ceai test', 3, 1.333, 9, 6.70, null, null, null, null, '2031-09-01', 'FactFI', 'RT5', 1),
    ('2031-09-09', 'FactCI', 'T5', 2, 'Ceai test', 3, 1.333, 9, 6.70, null, null, null, null, '2031-09-01', 'FactFI', 'RT5', 1),
    ('2031-10-01', 'FactCI', 'TO', 1, 'Ceai test', 1000, 1.00, 9, 1.00, null, null, 4, null, '2031-09-01', 'FactFI', 'RT1', 1);
)sql";

// An auction of August 2031: two lots of one consignor sold on one invoice with the premium as
// a third line; half of the invoice collected, 500 lei paid to the consignor and 77 lei to
// somebody else against the same invoice.
const char *const august2031 = R"sql(
insert into licitatie (licitatie, den_licitatie, data_licitatie, proc_comision, proc_comision_deponent, proc_tap, proc_tva_comision)
values ('LT', 'Licitație test', '2031-08-15', 10, 8, 1, 19);
insert into licitatie_lot (licitatie, articol, nr_lot, deponent, pret_pornire, val_rama, val_restaurare) values
    ('LT', 'Tablou test A', 1, 'Deponent Ștefan', 500, 100, 0),
    ('LT', 'Tablou test B', 2, 'Deponent Ștefan', 2000, 0, 0);
insert into doc (data_doc, tip_doc, nr_doc, partener, val_mon, data_listare, licitatie) values
    ('2031-07-15', 'NIR_Dep', 'DT1', 'Deponent Ștefan', 2500, '2031-07-15 10:00', 'LT'),
    ('2031-08-15', 'FactCI', 'TL1', 'Gheorghe Gama', 4476, '2031-08-15 20:00', 'LT'),
    ('2031-08-18', 'Chit', 'CH1', 'Gheorghe Gama', 2238, '2031-08-18 10:00', null),
    ('2031-08-30', 'OP', 'OP1', 'Deponent Ștefan', 500, '2031-08-30 10:00', null),
    ('2031-08-30', 'OP', 'OP2', 'Furnizor T SRL', 77, '2031-08-30 10:00', null);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, pret_stoc, data_doc_init, tip_doc_init, nr_doc_init, scv_init) values
    ('2031-07-15', 'NIR_Dep', 'DT1', 1, 'Tablou test A', 1, 500, 0, null, null, null, null, null),
    ('2031-07-15', 'NIR_Dep', 'DT1', 2, 'Tablou test B', 1, 2000, 0, null, null, null, null, null),
    ('2031-08-15', 'FactCI', 'TL1', 1, 'Tablou test A', 1, 1000, 0, 500, '2031-07-15', 'NIR_Dep', 'DT1', 1),
    ('2031-08-15', 'FactCI', 'TL1', 2, 'Tablou test B', 1, 3000, 0, 2000, '2031-07-15', 'NIR_Dep', 'DT1', 2),
    ('2031-08-15', 'FactCI', 'TL1', 3, 'Serviciu test', 1, 400, 19, null, null, null, null, null);
insert into doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_fin) values
    ('2031-08-18', 'Chit', 'CH1', '2031-08-15', 'FactCI', 'TL1', 2238),
    ('2031-08-30', 'OP', 'OP1', '2031-08-15', 'FactCI', 'TL1', 500),
    ('2031-08-30', 'OP', 'OP2', '2031-08-15', 'FactCI', 'TL1', 77);
)sql";

// Far below a cent, so it absorbs binary floating point noise and nothing more: a percentage left
// at 33.3333 fails against an expected 33.33, which is how the tests see whether a query rounds.
constexpr double eps = 1e-6;

// The row whose text columns have the given values; -1 when none.
int rowOf(const db::RowSet &rs, std::initializer_list<std::pair<const char *, QString>> key)
{
    // The first match wins. A key of nr_doc alone therefore picks whichever line of the document
    // comes first, which suits documents of one line or values that belong to the whole document;
    // other callers add scv.
    for (int r = 0; r < rs.rowCount(); ++r) {
        bool all = true;
        // A NULL cell matches no key value, not even an empty string, because isNull is asked
        // before the text is compared. Searching for a row by a NULL column needs a loop of its
        // own, as in the test of form 12.
        for (const auto &[col, value] : key)
            all = all && !rs.isNull(r, QString::fromUtf8(col)) && rs.text(r, QString::fromUtf8(col)) == value;
        if (all)
            return r;
    }
    // Callers use the sign both ways: ASSERT_GE(r, 0) where the row has to exist, before r is used
    // as an index, and EXPECT_LT(..., 0) where the document must be left out.
    return -1;
}

// A numeric cell, or nullopt for NULL.
std::optional<double> num(const db::RowSet &rs, int row, const char *col)
{
    // Asked before the conversion, so that NULL stays distinct from 0. Several forms give NULL for
    // a percentage whose divisor is zero, and the tests check that difference.
    if (rs.isNull(row, QString::fromUtf8(col)))
        return std::nullopt;
    return rs.toDouble(row, QString::fromUtf8(col));
}

// Compares one cell with the expected number, where nullopt demands NULL. The ASSERT inside leaves
// this helper and not the calling test, so the caller's next checks still run; what names the
// document or total in the failure message.
void expectNum(const db::RowSet &rs, int row, const char *col, std::optional<double> expected, const std::string &what)
{
    const std::optional<double> got = num(rs, row, col);
    // The NULL case returns early, since there is no expected number to compare with. A value of 0
    // fails here just as any other number would.
    if (!expected) {
        EXPECT_FALSE(got.has_value()) << what << ' ' << col << " = " << got.value_or(0) << ", expected NULL";
        return;
    }
    // Has to be an ASSERT: the next check dereferences got, which must not happen when the cell
    // was NULL.
    ASSERT_TRUE(got.has_value()) << what << ' ' << col << " is NULL, expected " << *expected;
    EXPECT_NEAR(*got, *expected, eps) << what << ' ' << col;
}

QDate d(int y, int m, int day) { return QDate(y, m, day); }

} // namespace

// GoogleTest builds a new fixture object for each test, so a test gets its own db member and its
// own data module, and starts without the documents that another test loaded through its fixture.
class SalesQueries : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Made here and not in the declaration because it needs the name and port of the test
        // database, which db and pg() supply. The connections have to be configured before the
        // first exec or query.
        dm = std::make_unique<db::TdmKUV>();
        dm->configureConnections(pg().host, db.name(), pg().port);
    }

    // The forms write the period on pgConn and read their views on pgConnGrid.
    void period(const QDate &from, const QDate &to)
    {
        // The update has no WHERE, because data_list shows a session just its own program's row.
        // Both days belong to the period, so passing the same date twice selects one day. The
        // reporting currency and rate are left as they were.
        dm->exec(Conn::pgConn, QStringLiteral("update data_list set data_incep = :a, data_sf = :b"), {{"a", from}, {"b", to}});
    }
    db::RowSet run(const char *query, const db::Params &params = {})
    {
        // Reads on pgConnGrid while period() writes on pgConn, so the tests that rely on data_list
        // also depend on both connections being taken for the same program.
        return dm->query(Conn::pgConnGrid, QString::fromUtf8(query), params);
    }
    // Fixtures add to what is already there, so order matters when two are loaded: august2031 and
    // noiembrie2031 name partners and articles that septembrie2031 inserts, and are loaded after
    // it.
    void load(const char *fixture) { sql(db.name(), QString::fromUtf8(fixture)); }

    // The member has the same name as the namespace db. Both work inside the tests, because a name
    // followed by :: is looked up among namespaces and types only: db::RowSet is the namespace,
    // db.name() the member.
    TestDb db{QStringLiteral("sales")};
    // Declared after db on purpose or not, the order counts: members are destroyed in reverse, so
    // the data module goes before the database object whose name it was configured with.
    std::unique_ptr<db::TdmKUV> dm;
};

// Every query runs over the demo year and gives the columns its form sums and filters on.
TEST_F(SalesQueries, EveryQueryRunsOverTheDemoYearWithTheColumnsItsFormNeeds)
{
    // Covers twelve calendar months, the current one included. On 15 March the range starts on 1
    // April of the year before: the first of the month, eleven months back. Starting from day 1
    // also avoids addMonths having to shorten a date such as the 31st.
    const QDate to = QDate::currentDate();
    const QDate from = QDate(to.year(), to.month(), 1).addMonths(-11);
    // Needed even though some queries get their dates as parameters: the entries below with empty
    // params have no other source for the period.
    period(from, to);
    // Two spellings of the same pair of dates. Parameters are bound by name, so a query gets the
    // set whose names occur in its text.
    const db::Params dates{{"pDataIncep", from}, {"pDataSf", to}};
    const db::Params top{{"pdata_incep", from}, {"pdata_sfarsit", to}};
    // One entry per query: the form number for the messages, the SQL, its parameters and the
    // columns that must be present. The list of columns is a minimum; a query may return more
    // without failing.
    const struct {
        const char *name;
        const char *sql;
        db::Params params;
        QStringList columns;
    } cases[] = {
        {"1", sq::TfrmAnaliza_Vanzari_Query, {},
         {"val_poz", "cant", "val_poz_subventionata", "val_poz_lei", "val_poz_raportare", "nr_doc", "data_doc", "partener",
          "moneda", "cod_bare", "articol", "cod_art", "sediu", "departament", "val_poz_tot_rap", "val_discont", "val_discont_fact"}},
        {"2", sq::TfrmAnaliza_Vanzari_Produse_Query, dates,
         {"val_adaos_lei", "val_adaos_mon", "val_stoc_pret_intrare_lei", "val_stoc_pret_intrare_mon",
          "val_stoc_pret_vinzare_lei", "val_stoc_pret_vinzare_mon", "val_taxa_verde", "val_vanzare_net", "val_discount",
          "nr_doc", "data_doc", "partener", "moneda", "articol", "cod_bare", "cod_art", "cursa", "ruta", "data_plecare",
          "ora_plecare", "ora_sosire", "cod_judet", "gln_pl", "valoare_vanzare", "valoare_taxa_verde_calc", "procedura_import"}},
        {"2 totals", sq::TfrmAnaliza_Vanzari_Produse_Totals_Query, {}, {"val_stoc", "val_adaos", "proc_adaos_stoc", "proc_adaos_fact"}},
        {"3", sq::Tfrm_Analiza_Vanz_Adaos_Com_Query, dates, {"val_vanz_lei", "val_stoc", "val_adaos_lei", "val_vanzare_net", "val_discount"}},
        {"4", sq::TfrmAnaliza_Vanzari_Produse_Nou_Query, {},
         {"val_adaos_lei", "val_vanz_fara_tva_lei", "val_stoc_lei", "cant_vanz", "cant_um_coresp2", "total_proc_adaos_brut",
          "proc_adaos_brut", "cod_atc", "cod_cim", "localit_vanzare", "judet_vanzare", "zona_vanzare", "data_curs_impus"}},
        {"5", sq::TfrmAnalizaVanzariProdusepePoliticidePret_Query, {}, {"adaos", "discount_acordat", "val_poz_lei", "val_poz_stoc"}},
        {"6", sq::TfrmAnaliza_Vanzari_Produse_Cumulat_Query, {}, {"val_vanzare", "val_stoc", "val_adaos", "articol", "cod_bare", "an", "luna"}},
        {"7", sq::TfrmAnaliza_Vanzari_Produse_Cumulat_Furnizori_Query, dates, {"val_vanzare", "val_stoc", "val_adaos", "articol", "cod_bare", "furnizor"}},
        {"8", sq::TfrmAnaliza_Vanzari_Produse_Cumulat_CifraAfaceri_Query, {},
         {"val_adaos", "val_stoc", "val_taxa_verde", "val_vanzare", "val_vanzare_fara_taxa_verde", "partener", "articol",
          "cod_bare", "val_taxa_verde_calc", "val_vanzare_fara_tv_calc", "pret_mediu_vanzare"}},
        {"8 totals", sq::TfrmAnaliza_Vanzari_Produse_Cumulat_CifraAfaceri_Totals_Query, {}, {"proc_adaos_stoc", "proc_adaos_fact"}},
        {"9", sq::TfrmAnaliza_vinzari_produse_NIR_Query, {},
         {"val_adaos_lei", "val_adaos_mon", "val_stoc_pret_intrare_lei", "val_stoc_pret_intrare_mon",
          "val_stoc_pret_vinzare_lei", "val_stoc_pret_vinzare_mon"}},
        {"10", sq::TfrmAnalizaVanzariPeGrDoc_Query, {}, {"Incasat", "Rabat", "SumaBruta", "NrClienti"}},
        {"11", sq::TfrmAnalizaVinzariLicitatii_Query, {},
         {"pret_adjudecat", "de_plata_deponent", "retineri_deponent", "incasare", "comision", "comision_deponent",
          "comision_deponent_tva", "tva_comision", "tap", "total", "rama", "restaurare", "pret_adjudecat_deponent", "platit"}},
        {"12", sq::TfrmAnalizaVanzariClientiPeDataVechimeClient_Query, {}, {"sum_val_mon", "sum_val_mon_lei", "nr_facturi", "data_ins", "comisionar"}},
        {"14", sq::TfrmTopVanzariClienti_Query, top, {"partener", "da_nu_persoana_juridica", "valoare_lei", "data_incep", "data_sf"}},
        {"15", sq::TfrmTopVanzariFurnizori_Query, top, {"partener", "da_nu_persoana_juridica", "valoare_lei", "data_incep", "data_sf"}},
        {"16", sq::TfrmAnalizaVanzariCumulatePeMagazineProduse_Query, {}, {"val_vanzare", "magazie_sursa", "articol"}},
        {"17", sq::TfrmAnalizaLivrariInPerioada_Query, {}, {"val_vanzare_lei", "val_adaos", "val_cost_lei", "greutate_neta_total"}},
        {"18", sq::TfrmAnalizaLivrariInPerioadaIntrariPeMoneda_Query, {}, {"val_stoc_lei", "val_vanzare_lei", "moneda_intrare"}},
    };
    for (const auto &c : cases) {
        const QString query = QString::fromUtf8(c.sql);
        // Parameters are bound by name here, whereas Qt reads a question mark as a positional
        // placeholder, for which no value would be given.
        EXPECT_FALSE(query.contains(QLatin1Char('?'))) << c.name;
        db::RowSet rs;
        // A query that fails throws. Catching it inside the loop turns it into a failure of that
        // form and goes on, so one run reports every broken query and not just the first.
        try {
            rs = run(c.sql, c.params);
        } catch (const std::exception &e) {
            ADD_FAILURE() << "form " << c.name << ": " << e.what();
            continue;
        }
        // A query can be valid SQL and still join everything away, so an empty result over a whole
        // year of demo data counts as a failure.
        EXPECT_GT(rs.rowCount(), 0) << "form " << c.name << " shows nothing over the demo year";
        for (const QString &col : c.columns)
            EXPECT_GE(rs.indexOf(col), 0) << "form " << c.name << " lacks " << col.toStdString();
        // No column twice: the grid binds columns by name.
        QStringList names = rs.columnNames();
        // Works on a copy of the names: if partener came out twice, the list would shrink by one
        // and no longer match columnCount(). The comparison is case sensitive, so names differing
        // only in case count as two.
        names.removeDuplicates();
        EXPECT_EQ(names.size(), rs.columnCount()) << "form " << c.name;
    }
}

// The demo year is coherent: no receipt gives more than it received, totals match the lines,
// every sale of a stockable article has a cost and every delivery note invoiced moves no goods twice.
TEST_F(SalesQueries, DemoYearIsCoherent)
{
    // Each statement counts the rows that break a rule, so 0 means the rule holds. In the stock
    // check cant_sold is what remains of a receipt: cant minus cant_sold must equal the quantities
    // sold from it, leaving out cancelled documents and those based on a document that already
    // took the goods out. Without a base document the left join yields NULL, which coalesce turns
    // into true, so the line counts. Document totals round net and VAT separately per line: 3 x
    // 5.00 at 9 % gives 15.00 + 1.35 = 16.35.
    const struct {
        const char *what;
        const char *sql;
    } checks[] = {
        {"receipts with negative stock", "select count(*) from doc_poz where cant_sold < 0"},
        {"receipts whose stock is not what is left",
         "select count(*) from doc_poz r where r.tip_doc in ('FactFI', 'NIR_Dep') and r.cant - r.cant_sold <> "
         "coalesce((select sum(s.cant) from doc_poz s join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = (s.data_doc, s.tip_doc, s.nr_doc) "
         "left join tip_doc b on b.tip_doc = d.tip_doc_baza where d.data_anulare is null and coalesce(not b.stoc_iesire, true) "
         "and (s.data_doc_init, s.tip_doc_init, s.nr_doc_init, s.scv_init) = (r.data_doc, r.tip_doc, r.nr_doc, r.scv)), 0)"},
        {"documents whose total is not their lines'",
         "select count(*) from doc d join (select data_doc, tip_doc, nr_doc, sum(round(cant * pret, 2) + round(cant * pret * proc_tva / 100, 2)) as v "
         "from doc_poz group by 1, 2, 3) l on (l.data_doc, l.tip_doc, l.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc) where l.v <> d.val_mon"},
        {"stockable sales without cost",
         "select count(*) from doc_poz dp join articol a on a.articol = dp.articol join tip_doc t on t.tip_doc = dp.tip_doc "
         "where t.stoc_iesire and a.da_nu_stocabil and dp.pret_stoc is null"},
        {"sales taken from a later receipt",
         "select count(*) from doc_poz dp where dp.data_doc_init > dp.data_doc"},
        {"collections larger than their invoice",
         "select count(*) from (select df.data_doc_com, df.tip_doc_com, df.nr_doc_com, sum(df.val_fin) as v from doc_fin df "
         "join tip_doc t on t.tip_doc = df.tip_doc_fin where t.incasare_b or t.incasare_c group by 1, 2, 3) f "
         "join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = (f.data_doc_com, f.tip_doc_com, f.nr_doc_com) where f.v > d.val_mon"},
    };
    // An EXPECT in the loop, so one broken rule does not hide the others. The text in what
    // describes the offending rows, which makes a failure read as a finding with its number.
    for (const auto &c : checks)
        EXPECT_EQ(scalar(db.name(), QString::fromUtf8(c.sql)).toLongLong(), 0) << c.what;
    // Romanian names with diacritics, and dated documents in every month of the year.
    EXPECT_GT(scalar(db.name(), QStringLiteral("select count(*) from partener where partener ~ '[ĂÂÎȘȚăâîșț]'")).toLongLong(), 0);
    // Looks for at least one article name with a Romanian letter, so that the demo data really
    // exercises non-ASCII text on its way through the queries.
    EXPECT_GT(scalar(db.name(), QStringLiteral("select count(*) from articol where articol ~ '[ĂÂÎȘȚăâîșț]'")).toLongLong(), 0);
    // date_trunc maps a date to the first of its month, so the distinct count is the number of
    // calendar months with at least one customer invoice. A month without an invoice would lower
    // it to 11.
    EXPECT_EQ(scalar(db.name(), QStringLiteral("select count(distinct date_trunc('month', data_doc)) from doc "
                                                "where tip_doc = 'FactCI' and data_doc > current_date - 365")).toLongLong(),
              12);
}

// Form 1: issued sales of the period only; site and department of the cost place, discounts,
// the total in the reporting currency.
TEST_F(SalesQueries, SalesLinesWithSiteDepartmentDiscountsAndReportingCurrency)
{
    // Loaded before the period is set, though the two are independent: the fixture writes
    // documents, the period decides which of them the query shows.
    load(septembrie2031);
    period(d(2031, 9, 1), d(2031, 9, 30));
    // The reporting rate 4 differs on purpose-built data from the rate 5 of the euro invoices, so
    // mixing them up shows: line T2/1 is worth 30 lei, which gives 7.50 in the reporting currency
    // and would give 6.00 at the rate of the invoice.
    dm->exec(Conn::pgConn, QStringLiteral("update data_list set moneda_raportare = 'EUR', curs_raportare = 4"));
    const db::RowSet rs = run(sq::TfrmAnaliza_Vanzari_Query);

    // Expected cells per line. For T1/1: 10 x 6.00 = 60 lei; 5 % of the line gives 3.00; 3 % of
    // the invoice gives 1.80; with 9 % VAT it is 65.40, and 65.40 / 4 = 16.35. The kettle of T1/2
    // has da_nu_discount set, so its invoice discount is NULL and not 0. The first word of the
    // cost place is the site and the rest the department, so "B1" alone leaves the department
    // NULL.
    const struct {
        const char *nr;
        const char *scv;
        const char *sediu;
        std::optional<QString> departament;
        double valPozLei;
        double valDiscont;
        std::optional<double> valDiscontFact;
        double valPozTotRap;
        double valPozRaportare;
    } cases[] = {
        {"T1", "1", "B1", QStringLiteral("Vânzări angro"), 60.00, 3.00, 1.80, 16.35, 15.00},  // 65.40 / 4
        {"T1", "2", "B1", QStringLiteral("Vânzări angro"), 160.00, 0, std::nullopt, 47.60, 40.00},  // no invoice discount on it
        {"T2", "1", "B1", std::nullopt, 30.00, 0, 0, 8.18, 7.50},                             // "B1": no department; 32.70 / 4
        {"TB1", "1", "BV", QStringLiteral("Magazin"), 15.00, 0, 0, 4.09, 3.75},                // 16.35 / 4
    };
    for (const auto &c : cases) {
        // T1 and T2 have several lines, so the document number alone would not do. The line number
        // is compared as text, which is why the table holds it as a string.
        const int r = rowOf(rs, {{"nr_doc", QString::fromUtf8(c.nr)}, {"scv", QString::fromUtf8(c.scv)}});
        // Stops the test if the row is missing, since the checks below would otherwise read at row
        // -1.
        ASSERT_GE(r, 0) << c.nr << '/' << c.scv;
        const std::string what = std::string(c.nr) + '/' + c.scv;
        EXPECT_EQ(rs.text(r, "sediu"), QString::fromUtf8(c.sediu)) << what;
        // Three of the lines have a department and T2/1 has none. The missing one has to be NULL;
        // an empty string would fail the check.
        if (c.departament)
            EXPECT_EQ(rs.text(r, "departament"), *c.departament) << what;
        else
            EXPECT_TRUE(rs.isNull(r, "departament")) << what;
        expectNum(rs, r, "val_poz_lei", c.valPozLei, what);
        expectNum(rs, r, "val_discont", c.valDiscont, what);
        expectNum(rs, r, "val_discont_fact", c.valDiscontFact, what);
        expectNum(rs, r, "val_poz_tot_rap", c.valPozTotRap, what);
        expectNum(rs, r, "val_poz_raportare", c.valPozRaportare, what);
        EXPECT_EQ(rs.text(r, "moneda_raportare"), QStringLiteral("EUR")) << what;
    }
    // Not issued (T4), cancelled (TX), not followed by a collection (notes, order, receipts), other months.
    for (const char *absent : {"T4", "TX", "TA1", "TA2", "CT0", "RT1", "TO"})
        EXPECT_LT(rowOf(rs, {{"nr_doc", QString::fromUtf8(absent)}}), 0) << absent;
    // Starts at 1 because each row is compared with the one before it. Equal neighbours are
    // allowed, as several lines sell the same article. QString compares by code unit and not by
    // the rules of a language.
    for (int r = 1; r < rs.rowCount(); ++r)
        EXPECT_LE(rs.text(r - 1, "articol"), rs.text(r, "articol"));
}

// Form 2: markup per line (NULL for a zero divisor), dealer markdown, green tax, trip,
// delivery point and the base document's discount; the totals over the turnover lines.
TEST_F(SalesQueries, SoldLinesWithMarkupDealerMarkdownAndTotals)
{
    // The same month as for form 1, but the set of documents differs: T4, which was not issued, is
    // expected among the lines here and absent there.
    load(septembrie2031);
    period(d(2031, 9, 1), d(2031, 9, 30));
    const db::RowSet rs = run(sq::TfrmAnaliza_Vanzari_Produse_Query, {{"pDataIncep", d(2031, 9, 1)}, {"pDataSf", d(2031, 9, 30)}});

    // The two percentages divide the same margin by the cost and by the sale. T1/1 sells for 60
    // and costs 40: 20 / 40 = 50.00 and 20 / 60 = 33.33. The return T2/3 keeps the percentages of
    // the sale, as both signs turn: -7 / -8 = 87.50. T5/1 sells 3 x 1.333 x 5 = 19.995 against a
    // cost of 9.9999, hence 99.95 and 49.99. A zero or missing cost gives NULL for the first one.
    const struct {
        const char *nr;
        const char *scv;
        std::optional<double> procAdaosStoc;
        std::optional<double> procAdaosFact;
        double valoareVanzare;
    } cases[] = {
        {"T1", "1", 50.00, 33.33, 58.86},       // 60 x 1.09 x (1 - 10/100)
        {"T1", "2", 60.00, 37.50, 190.40},      // GROSIST: 0
        {"T1", "3", std::nullopt, std::nullopt, 0},  // nothing sold, nothing cost
        {"T2", "1", 87.50, 46.67, 30.2475},     // 32.70 x (1 - 7.5/100): "7.5" reads 7.5
        {"T2", "2", std::nullopt, 100.00, 10.355},  // no cost; "5 " reads 5
        {"T2", "3", 87.50, 46.67, -16.35},      // the return; "" reads 0
        {"T5", "1", 99.95, 49.99, 21.79455},    // cost from the euro receipt: 3 x 0.66666 x 5
        {"T4", "1", std::nullopt, 100.00, 148.155},
    };
    for (const auto &c : cases) {
        const int r = rowOf(rs, {{"nr_doc", QString::fromUtf8(c.nr)}, {"scv", QString::fromUtf8(c.scv)}});
        ASSERT_GE(r, 0) << c.nr << '/' << c.scv;
        const std::string what = std::string(c.nr) + '/' + c.scv;
        // nullopt in the table makes this demand NULL, so a query that returned 0 for a division
        // by zero would fail here.
        expectNum(rs, r, "proc_adaos_stoc", c.procAdaosStoc, what);
        expectNum(rs, r, "proc_adaos_fact", c.procAdaosFact, what);
        // This value is expected unrounded: 30.2475 and 21.79455 in the table would not pass if
        // the query cut them to two decimals.
        expectNum(rs, r, "valoare_vanzare", c.valoareVanzare, what);
    }

    // The index is not checked by an ASSERT here because the loop above has already required the
    // row T1/1 to exist in the same result.
    const int t1 = rowOf(rs, {{"nr_doc", QStringLiteral("T1")}, {"scv", QStringLiteral("1")}});
    // The trip, its route and its times come from the com_int row CT-1 that the invoice names; the
    // invoice itself holds just the code.
    EXPECT_EQ(rs.text(t1, "cursa"), QStringLiteral("CT-1"));
    EXPECT_EQ(rs.text(t1, "ruta"), QStringLiteral("Chitila – Sibiu"));
    EXPECT_EQ(rs.date(t1, "data_plecare"), d(2031, 9, 2));
    EXPECT_EQ(rs.text(t1, "ora_plecare"), QStringLiteral("06:30"));
    // The county of the delivery point in Sibiu. The client's own address is in Brașov, so taking
    // the county from the partner would give another code.
    EXPECT_EQ(rs.text(t1, "cod_judet"), QStringLiteral("SB"));
    EXPECT_EQ(rs.text(t1, "gln_pl"), QStringLiteral("5940000099991"));
    // Set on the order CT0 and NULL on T1, so the value proves that the query followed
    // data_doc_baza, tip_doc_baza and nr_doc_baza to the base document.
    EXPECT_EQ(rs.text(t1, "procedura_import"), QStringLiteral("Standard"));
    // 60 x 5 % = 3.00, and the net sale is 60 - 3 = 57. The invoice's own proc_discont of 3 would
    // give 1.80, so the two rates cannot be confused.
    expectNum(rs, t1, "val_discount", 3.00, "T1/1");       // 5 % of the order
    expectNum(rs, t1, "val_vanzare_net", 57.00, "T1/1");
    // The quantity 10 divided by the article's coefficients 10 and 100 gives 1 and 0.1. The weight
    // is 10 x 0.5 = 5.
    expectNum(rs, t1, "cant_um_coresp", 1, "T1/1");
    expectNum(rs, t1, "cant_um_coresp2", 0.1, "T1/1");
    expectNum(rs, t1, "greutate", 5, "T1/1");
    expectNum(rs, t1, "pret_vinzare1", 6, "T1/1");
    const int t2 = rowOf(rs, {{"nr_doc", QStringLiteral("T2")}, {"scv", QStringLiteral("1")}});
    // T2 has no base document, and the discount is expected as 0 and not NULL; a NULL would carry
    // over into the net sale below.
    expectNum(rs, t2, "val_discount", 0, "T2/1");
    expectNum(rs, t2, "val_vanzare_net", 30.00, "T2/1");
    // In the currency of the invoice: 4 x 1.50 = 6.00 euro. The margin is (30 - 16) lei / 5 = 2.80
    // euro.
    expectNum(rs, t2, "val_stoc_pret_vinzare_mon", 6.00, "T2/1");
    expectNum(rs, t2, "val_adaos_mon", 2.80, "T2/1");
    // Cancelled, delivery notes and other months are not sold lines.
    for (const char *absent : {"TX", "TA1", "TA2", "TO"})
        EXPECT_LT(rowOf(rs, {{"nr_doc", QString::fromUtf8(absent)}}), 0) << absent;

    // Green tax: weight x the line's tax, except for the company that records it per unit.
    const struct {
        const char *codCci;
        double calc;
    } companies[] = {{"RO12345678", 3.2}, {"RO32182660", 1.6}, {"32182660", 1.6}};
    for (const auto &c : companies) {
        // Changes the company row of the test database and leaves it changed for the rest of this
        // test; the checks after the loop run with the last code of the list.
        sql(db.name(), QStringLiteral("update eu set cod_cci = '%1'").arg(QString::fromUtf8(c.codCci)));
        // One day is enough, 2 September being the date of T1. The query has to run again in each
        // round, since the company code is read inside it.
        const db::RowSet g = run(sq::TfrmAnaliza_Vanzari_Produse_Query, {{"pDataIncep", d(2031, 9, 2)}, {"pDataSf", d(2031, 9, 2)}});
        const int r = rowOf(g, {{"nr_doc", QStringLiteral("T1")}, {"scv", QStringLiteral("2")}});
        ASSERT_GE(r, 0);
        // The recorded tax stays the same for all three codes; the calculated one below is what
        // depends on the company.
        expectNum(g, r, "val_taxa_verde", 1.6, c.codCci);
        expectNum(g, r, "valoare_taxa_verde_calc", c.calc, c.codCci);
    }

    // Totals over invoices, cash receipts and the note not invoiced (TA1), not TA2 (invoiced by T3).
    const db::RowSet tot = run(sq::TfrmAnaliza_Vanzari_Produse_Totals_Query);
    // Checked first because the cells are then read from row 0. Sales add up as T1 220, T2 25, T3
    // 80, T4 124.50, T5 39.99, TB1 15 and TA1 30, together 534.49.
    ASSERT_EQ(tot.rowCount(), 1);
    // Costs: T1 140, T2 8, T3 50, T5 19.9998, TB1 12, TA1 20; T4 has none.
    expectNum(tot, 0, "val_stoc", 250.00, "totals");    // 249.9998
    expectNum(tot, 0, "val_vanzare", 534.49, "totals");
    expectNum(tot, 0, "val_adaos", 284.49, "totals");
    // 284.4902 / 249.9998 = 113.80 %, and against the sales 284.4902 / 534.49 = 53.23 %. Counting
    // TA2 next to T3 would sell the same kettle twice and move both.
    expectNum(tot, 0, "proc_adaos_stoc", 113.80, "totals");
    expectNum(tot, 0, "proc_adaos_fact", 53.23, "totals");
    // The totals row also carries the period it was computed for, taken from data_list, since this
    // query gets no parameters.
    EXPECT_EQ(tot.date(0, "data_incep_list"), d(2031, 9, 1));
    // Form 8 has a totals query of its own, which has to arrive at the same markup over the same
    // documents.
    const db::RowSet same = run(sq::TfrmAnaliza_Vanzari_Produse_Cumulat_CifraAfaceri_Totals_Query);
    expectNum(same, 0, "proc_adaos_fact", 53.23, "totals of form 8");

    // The day is not empty of documents: the receipt RT3 is dated 10 September. A receipt from a
    // supplier is no sale, so it must not produce a totals row.
    period(d(2031, 9, 10), d(2031, 9, 10));   // a day without sales: no totals row
    EXPECT_EQ(run(sq::TfrmAnaliza_Vanzari_Produse_Totals_Query).rowCount(), 0);
}

// The dealer type of the line as the markdown of the value with VAT: whatever reads as a number
// after a leading "0" keeps its meaning (".5" is 0.5 %), anything else counts 0 instead of failing
// the query.
TEST_F(SalesQueries, DealerTypeReadAsANumberElseZero)
{
    // Loaded for the client and the service article that the inserts below refer to; its September
    // documents fall outside the July period.
    load(septembrie2031);
    // With a line worth 100 and no VAT, the expected value is 100 x (1 - t / 100): "12.5" gives
    // 87.5, "1e2" is 100 % and gives 0, "25E-1" is 2.5 and gives 97.5. Trailing spaces and tabs
    // are accepted, but a leading space, a sign, a decimal comma, a second point, an unfinished
    // exponent, a no-break space and the huge 1e10000 make it count as 0. There is no upper limit
    // of 100 %, so 99999999999 gives a large negative value.
    const struct {
        const char *tipDealer;  // nullptr: NULL
        double valoare;         // of a sale of 100 lei without VAT
    } cases[] = {
        {"10", 90}, {"5 ", 95}, {"5\t", 95}, {"007", 93}, {"", 100}, {nullptr, 100}, {"A", 100}, {"GROSIST", 100},
        {".5", 99.5}, {"12.5", 87.5}, {"7.", 93}, {".", 100}, {"1e2", 0}, {"25E-1", 97.5},
        {" 5", 100}, {"-5", 100}, {"+5", 100}, {"1,5", 100}, {"1.2.3", 100}, {".5e", 100}, {"5\u00a0", 100},
        {"1e10000", 100}, {"99999999999", 100 * (1 - 99999999999 / 100.0)},
    };
    // The document has to exist before its lines, which name it by date, type and number. It has
    // no data_listare, which does not keep it out of form 2.
    sql(db.name(), QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, partener, val_mon) "
                                  "values ('2031-07-01', 'FactCI', 'TD', 'Gheorghe Gama', 0)"));
    // Numbers the cases from 1 in the order of the table. The line number is the link between a
    // case and its row in the result.
    int scv = 0;
    // One line per case. The value is bound and not pasted into the text, so tabs and odd
    // characters arrive unchanged. A typed QVariant without a value binds as SQL NULL, which keeps
    // the nullptr case apart from the empty string.
    for (const auto &c : cases)
        sql(db.name(),
            QStringLiteral("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, tip_dealer) "
                           "values ('2031-07-01', 'FactCI', 'TD', :scv, 'Serviciu test', 1, 100, 0, :t)"),
            {{"scv", ++scv}, {"t", c.tipDealer ? QVariant(QString::fromUtf8(c.tipDealer)) : QVariant(QMetaType(QMetaType::QString))}});
    period(d(2031, 7, 1), d(2031, 7, 31));
    const db::RowSet rs = run(sq::TfrmAnaliza_Vanzari_Produse_Query, {{"pDataIncep", d(2031, 7, 1)}, {"pDataSf", d(2031, 7, 31)}});
    scv = 0;
    for (const auto &c : cases) {
        const int r = rowOf(rs, {{"nr_doc", QStringLiteral("TD")}, {"scv", QString::number(++scv)}});
        ASSERT_GE(r, 0) << (c.tipDealer ? c.tipDealer : "NULL");
        // The quotes around the dealer type make trailing spaces and the empty string visible in a
        // failure message. For the very large case neighbouring doubles lie further apart than
        // eps, so it has to match exactly.
        expectNum(rs, r, "valoare_vanzare", c.valoare, c.tipDealer ? std::string("'") + c.tipDealer + "'" : "NULL");
    }
}

// Forms 6 and 7: cumulated per year ("2031") and month ("09"); form 7 rounds every line before
// summing and falls back to the producer when the article has no supplier.
TEST_F(SalesQueries, CumulatedPerArticlePartnerAndSupplierByYearAndMonth)
{
    load(septembrie2031);
    period(d(2031, 9, 1), d(2031, 9, 30));
    const db::RowSet c6 = run(sq::TfrmAnaliza_Vanzari_Produse_Cumulat_Query);
    // For the tea sold to Client Beta SRL: quantity (4 + 1 - 2) + (3 + 3) = 9, average price 64.99
    // / 9 = 7.22, margin 64.99 - 27.9998 = 36.99, which is 132.11 % of the cost and 56.92 % of the
    // sale. A service given for 0 has an average price of 0, as its quantity is 1, but NULL
    // percentages, as both divisors are 0. Client Ăla SRL has 10 units of tea: the delivery note
    // TA1 is not counted here.
    const struct {
        const char *articol;
        const char *partener;
        double cant, vanzare;
        std::optional<double> pretMediu;
        double stoc, adaos;
        std::optional<double> procStoc, procFact;
    } rows6[] = {
        {"Ceai test", "Client Ăla SRL", 10, 60.00, 6.00, 40.00, 20.00, 50.00, 33.33},
        // T2 (4 + 1 - 2) and T5 (3 + 3): 64.99 sold, 27.9998 cost
        {"Ceai test", "Client Beta SRL", 9, 64.99, 7.22, 28.00, 36.99, 132.11, 56.92},
        {"Ceai test", "Persoană Fizică Test", 3, 15.00, 5.00, 12.00, 3.00, 25.00, 20.00},
        {"Fierbător test", "Client Ăla SRL", 3, 240.00, 80.00, 150.00, 90.00, 60.00, 37.50},  // T1 and T3
        {"Serviciu test", "Client Ăla SRL", 1, 0, 0, 0, 0, std::nullopt, std::nullopt},
        {"Serviciu test", "Gheorghe Gama", 1, 124.50, 124.50, 0, 124.50, std::nullopt, 100.00},
    };
    for (const auto &e : rows6) {
        // Article and partner identify a row because the period is a single month; over several
        // months the same pair would come back once per month.
        const int r = rowOf(c6, {{"articol", QString::fromUtf8(e.articol)}, {"partener", QString::fromUtf8(e.partener)}});
        ASSERT_GE(r, 0) << e.articol << " / " << e.partener;
        const std::string what = std::string(e.articol) + " / " + e.partener;
        EXPECT_EQ(c6.text(r, "an"), QStringLiteral("2031")) << what;
        // The month is text with a leading zero, so "9" would fail.
        EXPECT_EQ(c6.text(r, "luna"), QStringLiteral("09")) << what;
        expectNum(c6, r, "cant", e.cant, what);
        expectNum(c6, r, "val_vanzare", e.vanzare, what);
        expectNum(c6, r, "pret_mediu_vanzare", e.pretMediu, what);
        expectNum(c6, r, "val_stoc", e.stoc, what);
        expectNum(c6, r, "val_adaos", e.adaos, what);
        expectNum(c6, r, "proc_adaos_stoc", e.procStoc, what);
        expectNum(c6, r, "proc_adaos_fact", e.procFact, what);
    }
    // Ties are expected, since an article has one row per partner; within an article this check
    // says nothing about the order of the partners.
    for (int r = 1; r < c6.rowCount(); ++r)
        EXPECT_LE(c6.text(r - 1, "articol"), c6.text(r, "articol"));

    // Form 7 is given its dates as parameters, whereas form 6 above had none and read them from
    // data_list.
    const db::RowSet c7 = run(sq::TfrmAnaliza_Vanzari_Produse_Cumulat_Furnizori_Query,
                              {{"pDataIncep", d(2031, 9, 1)}, {"pDataSf", d(2031, 9, 30)}});
    ASSERT_EQ(c7.rowCount(), 2);   // the service is not stockable
    // Ordered by supplier: the producer "Electro Ț SA" stands in for the kettle's missing supplier.
    EXPECT_EQ(c7.text(0, "furnizor"), QStringLiteral("Electro Ț SA"));
    // The kettle has no supplier in the fixture, just a producer. Its row adds T1 160 and T3 80 to
    // 240.00 against a cost of 150, hence a markup of 60 %.
    EXPECT_EQ(c7.text(0, "articol"), QStringLiteral("Fierbător test"));
    expectNum(c7, 0, "val_vanzare", 240.00, "kettle");
    expectNum(c7, 0, "proc_adaos_stoc", 60.00, "kettle");
    EXPECT_EQ(c7.text(1, "furnizor"), QStringLiteral("Furnizor T SRL"));
    EXPECT_EQ(c7.text(1, "luna"), QStringLiteral("09"));
    // T5's two lines of 19.995 round to 20.00 each: 140.00, not round(139.99).
    expectNum(c7, 1, "cant", 22, "tea");
    // The rounded lines: T1 60, T2 30 + 10 - 15, T5 20 + 20 and TB1 15 make 140.00.
    expectNum(c7, 1, "val_vanzare", 140.00, "tea");
    // 40 + 16 - 8 + 10 + 10 + 12 = 80.00, where the two costs of 9.9999 from T5 round to 10.00 and
    // the line T2/2 without a cost adds nothing.
    expectNum(c7, 1, "val_stoc", 80.00, "tea");
    expectNum(c7, 1, "val_adaos", 60.00, "tea");
    // The percentages come from the rounded sums: 60 / 80 = 75.00 and 60 / 140 = 42.86.
    expectNum(c7, 1, "proc_adaos_stoc", 75.00, "tea");
    expectNum(c7, 1, "proc_adaos_fact", 42.86, "tea");
}

// Form 8: turnover with green tax and the average price over the positive lines only.
TEST_F(SalesQueries, TurnoverWithGreenTaxAndAveragePriceOfPositiveLines)
{
    load(septembrie2031);
    period(d(2031, 9, 1), d(2031, 9, 30));
    const db::RowSet rs = run(sq::TfrmAnaliza_Vanzari_Produse_Cumulat_CifraAfaceri_Query);

    // Partner and article are enough to find the row, as in form 6; the kettle is the one article
    // of the fixture with a green tax.
    const int k = rowOf(rs, {{"articol", QStringLiteral("Fierbător test")}, {"partener", QStringLiteral("Client Ăla SRL")}});
    ASSERT_GE(k, 0);
    expectNum(rs, k, "cant", 3, "kettle");                 // T1 and T3; TA2 was invoiced by T3
    expectNum(rs, k, "greutate", 6, "kettle");
    expectNum(rs, k, "val_taxa_verde_um", 0.80, "kettle");
    // The tax as recorded on the lines: 3 x 0.80 = 2.40, and 240.00 - 2.40 = 237.60 is the sale
    // without it.
    expectNum(rs, k, "val_taxa_verde", 2.40, "kettle");
    expectNum(rs, k, "val_vanzare", 240.00, "kettle");
    expectNum(rs, k, "val_vanzare_fara_taxa_verde", 237.60, "kettle");
    // The calculated tax goes by weight: 6 x 0.80 = 4.80, leaving 235.20 of the sale. The per unit
    // rule tried in the test of form 2 does not apply, since this test leaves the company code
    // alone.
    expectNum(rs, k, "val_taxa_verde_calc", 4.80, "kettle");
    expectNum(rs, k, "val_vanzare_fara_tv_calc", 235.20, "kettle");
    expectNum(rs, k, "val_stoc", 150.00, "kettle");
    expectNum(rs, k, "proc_adaos_fact", 37.50, "kettle");
    EXPECT_EQ(rs.text(k, "comisionar"), QStringLiteral("ANA"));

    const int t = rowOf(rs, {{"articol", QStringLiteral("Ceai test")}, {"partener", QStringLiteral("Client Beta SRL")}});
    ASSERT_GE(t, 0);
    // The two averages differ by the returned line T2/3. Dropping it takes -2 from the quantity
    // and -15 from the value, so 9 becomes 11 and 64.99 becomes 79.99.
    expectNum(rs, t, "pret_mediu_vanzare_old", 7.22, "tea");   // 64.99 / 9, the return included
    expectNum(rs, t, "pret_mediu_vanzare", 7.27, "tea");       // 79.99 / 11, without it
    // The delivery note not invoiced counts in the turnover.
    const int n = rowOf(rs, {{"articol", QStringLiteral("Ceai test")}, {"partener", QStringLiteral("Client Ăla SRL")}});
    ASSERT_GE(n, 0);
    // Form 6 shows 10 for the same article and partner; the 5 units of the delivery note TA1 make
    // the difference, and 5 x 6.00 = 30 lifts the value from 60 to 90.
    expectNum(rs, n, "cant", 15, "tea to Ăla");                // T1 10 + TA1 5
    expectNum(rs, n, "val_vanzare", 90.00, "tea to Ăla");
}

// Form 4: the stock cost of an article in a document is its average over the document's lines
// (a line without a cost gets it); a NULL cost counts 0 in the margin; the place of the sale.
TEST_F(SalesQueries, LinesWithStockCostOfTheDocumentAndGrossMarkupOfTheWhole)
{
    load(septembrie2031);
    period(d(2031, 9, 1), d(2031, 9, 30));
    // Each row also repeats one markup for the whole result. Its sales of 504.49 are the 534.49 of
    // form 2 without TA1. Its cost of 233.9998 is 249.9998 less the 20 of TA1, plus the 4 that
    // line T2/2 receives from its document.
    const db::RowSet rs = run(sq::TfrmAnaliza_Vanzari_Produse_Nou_Query);
    const int t22 = rowOf(rs, {{"nr_doc", QStringLiteral("T2")}, {"scv", QStringLiteral("2")}});
    ASSERT_GE(t22, 0);
    // Lines T2/1 and T2/3 have a cost of 4 each and quantities 4 and -2; T2/2 has none. The
    // average weighs by quantity and leaves T2/2 out, or its one unit would pull the result below
    // 4.
    expectNum(rs, t22, "pret_stoc", 4, "T2/2");               // (16 - 8) / (4 - 2)
    expectNum(rs, t22, "val_vanz_fara_tva_lei", 10, "T2/2");
    expectNum(rs, t22, "val_stoc_lei", 4, "T2/2");
    // The cost in the currency of the invoice, 4 / 5.
    expectNum(rs, t22, "val_stoc_mon", 0.8, "T2/2");
    expectNum(rs, t22, "val_adaos_lei", 6, "T2/2");
    // The same margin of 6 over two bases: 6 / 4 = 150 % of the cost and 6 / 10 = 60 % of the
    // sale.
    expectNum(rs, t22, "proc_adaos_brut", 150.00, "T2/2");
    expectNum(rs, t22, "proc_adaos", 60.00, "T2/2");
    const int t4 = rowOf(rs, {{"nr_doc", QStringLiteral("T4")}});
    ASSERT_GE(t4, 0);
    // No line of T4 has a cost, so there is no average to take over and the cost stays NULL. The
    // margin still treats it as 0 and equals the whole sale, while the markup has nothing to
    // divide by and is NULL.
    expectNum(rs, t4, "val_stoc_lei", std::nullopt, "T4");
    expectNum(rs, t4, "val_adaos_lei", 124.5, "T4");
    expectNum(rs, t4, "proc_adaos_brut", std::nullopt, "T4");
    // (504.49 - 233.9998) / 233.9998, on every row
    for (int r = 0; r < rs.rowCount(); ++r)
        expectNum(rs, r, "total_proc_adaos_brut", 115.59, "total");

    // The place of the sale is that of the delivery point when the invoice names one, else that of
    // the partner. T1 and T3 have the same client and differ in just this.
    const struct {
        const char *nr;
        const char *localit, *judet, *zona;
    } places[] = {
        {"T1", "Sibiu", "Sibiu", "Centru"},               // the delivery point
        {"T3", "Brașov", "Brașov", "Centru"},             // no point: the partner's
        {"T2", "Cluj-Napoca", "Cluj", "Nord-Vest"},
    };
    for (const auto &p : places) {
        // The document number is enough: delivery point and partner belong to the document, so
        // whichever line is found first gives the same place.
        const int r = rowOf(rs, {{"nr_doc", QString::fromUtf8(p.nr)}});
        ASSERT_GE(r, 0) << p.nr;
        EXPECT_EQ(rs.text(r, "localit_vanzare"), QString::fromUtf8(p.localit)) << p.nr;
        EXPECT_EQ(rs.text(r, "judet_vanzare"), QString::fromUtf8(p.judet)) << p.nr;
        EXPECT_EQ(rs.text(r, "zona_vanzare"), QString::fromUtf8(p.zona)) << p.nr;
    }
    // TA1 is left out here although form 8 counts it in the turnover, and TO lies in October.
    for (const char *absent : {"TX", "TA1", "TO"})
        EXPECT_LT(rowOf(rs, {{"nr_doc", QString::fromUtf8(absent)}}), 0) << absent;
}

// Forms 14 and 15: per partner in whole lei, largest first, over the lines of the period of
// the document type; cancelled documents and other months left out.
TEST_F(SalesQueries, TopCustomersAndSuppliersInWholeLeiLargestFirst)
{
    load(septembrie2031);
    // This test never calls period(): both queries have to take their dates from these parameters
    // alone, and give them back as columns.
    const db::Params p{{"pdata_incep", d(2031, 9, 1)}, {"pdata_sfarsit", d(2031, 9, 30)}};
    // The order of the ranking is part of the expectation. Client Ăla SRL: 220 from T1 and 80 from
    // T3. Furnizor U SRL: 1000.40 from RT3 and 6 x 0.66666 x 5 from RT5. Furnizor T SRL: 900 from
    // RT1 and 1.50 from RT4. A half goes up, so 124.5 becomes 125. The cancelled RTX or the
    // October RT9 would add 10000 to Furnizor T SRL and put it first.
    const struct {
        const char *form;
        const char *sql;
        std::vector<std::tuple<const char *, double, bool>> ranking;
    } cases[] = {
        {"clients", sq::TfrmTopVanzariClienti_Query,
         {{"Client Ăla SRL", 300, true}, {"Gheorghe Gama", 125, false}, {"Client Beta SRL", 65, true}}},   // 124.5, 64.99
        {"suppliers", sq::TfrmTopVanzariFurnizori_Query,
         {{"Furnizor U SRL", 1020, true}, {"Furnizor T SRL", 902, true}}},                                  // 1020.3998, 901.5
    };
    for (const auto &c : cases) {
        const db::RowSet rs = run(c.sql, p);
        // Also proves that nobody else is ranked, such as the buyer on the cash receipt TB1. It is
        // an ASSERT because the loop indexes the ranking by the row number.
        ASSERT_EQ(size_t(rs.rowCount()), c.ranking.size()) << c.form;
        for (int r = 0; r < rs.rowCount(); ++r) {
            const auto &[partener, valoare, juridica] = c.ranking[size_t(r)];
            EXPECT_EQ(rs.text(r, "partener"), QString::fromUtf8(partener)) << c.form << ' ' << r;
            expectNum(rs, r, "valoare_lei", valoare, std::string(c.form) + ' ' + partener);
            EXPECT_EQ(rs.toBool(r, "da_nu_persoana_juridica"), juridica) << partener;
            EXPECT_EQ(rs.date(r, "data_incep"), d(2031, 9, 1));
            EXPECT_EQ(rs.date(r, "data_sf"), d(2031, 9, 30));
        }
    }
}

// Form 12: issued customer invoices of the period per customer, work point and currency.
TEST_F(SalesQueries, IssuedInvoicesPerCustomerWithTheCustomersAge)
{
    load(septembrie2031);
    period(d(2031, 9, 1), d(2031, 9, 30));
    const db::RowSet rs = run(sq::TfrmAnalizaVanzariClientiPeDataVechimeClient_Query);
    // Stops here on a different count, since row 1 is read directly at the end of the test.
    ASSERT_EQ(rs.rowCount(), 3);   // T4 not issued, TX cancelled
    // Client Ăla SRL has two rows, as T1 names a work point and T3 does not. Client Beta SRL has
    // T2 and T5 in one row: 5.45 + 8.72 = 14.17 euro, times 5 = 70.85 lei. The number counts
    // invoices and not their five lines.
    const struct {
        const char *partener;
        const char *punct;  // nullptr: none
        const char *moneda;
        double sum, sumLei;
        int nr;
        QDate dataIns;
    } cases[] = {
        {"Client Beta SRL", nullptr, "EUR", 14.17, 70.85, 2, d(2031, 1, 15)},
        {"Client Ăla SRL", "Punct Sibiu", "Lei", 255.80, 255.80, 1, d(2020, 5, 1)},
        {"Client Ăla SRL", nullptr, "Lei", 95.20, 95.20, 1, d(2020, 5, 1)},
    };
    for (const auto &c : cases) {
        // A loop of its own and not rowOf(), because a missing work point is part of the key and
        // rowOf() matches no NULL cell.
        int r = -1;
        for (int i = 0; i < rs.rowCount() && r < 0; ++i)
            if (rs.text(i, "partener") == QString::fromUtf8(c.partener)
                && (c.punct ? rs.text(i, "partener_punct_lucru") == QString::fromUtf8(c.punct) : rs.isNull(i, "partener_punct_lucru")))
                r = i;
        ASSERT_GE(r, 0) << c.partener << ' ' << (c.punct ? c.punct : "-");
        EXPECT_EQ(rs.text(r, "moneda"), QString::fromUtf8(c.moneda));
        expectNum(rs, r, "sum_val_mon", c.sum, c.partener);
        expectNum(rs, r, "sum_val_mon_lei", c.sumLei, c.partener);
        EXPECT_EQ(rs.toInt(r, "nr_facturi"), c.nr) << c.partener;
        EXPECT_EQ(rs.date(r, "data_ins"), c.dataIns) << c.partener;
    }
    // Row 1 belongs to Client Ăla SRL whether its two rows come before or after the single one of
    // Client Beta SRL, so the check does not depend on how the database sorts the letter Ă.
    EXPECT_EQ(rs.text(1, "comisionar"), QStringLiteral("ANA"));
}

// Form 11: what the buyer owes and the consignor gets per lot, collections and payments of the
// invoice spread over its lots; the premium line is not a lot.
TEST_F(SalesQueries, AuctionLotsWithBuyersTotalConsignorsDueCollectedAndPaid)
{
    load(septembrie2031);
    // Second, because the lots, invoice and payments name paintings and partners that the first
    // fixture inserts.
    load(august2031);
    period(d(2031, 8, 1), d(2031, 8, 31));
    const db::RowSet rs = run(sq::TfrmAnalizaVinzariLicitatii_Query);
    // The invoice TL1 has three lines, but the premium on the service article belongs to no lot
    // and must not give a row.
    ASSERT_EQ(rs.rowCount(), 2);
    // Names the columns in the order of the numbers in expected; the two arrays are read with the
    // same index, so a change in one needs the same change in the other.
    const char *const cols[] = {"pret_adjudecat", "comision", "tva_comision", "total", "tap", "pret_adjudecat_deponent",
                                "comision_deponent", "comision_deponent_tva", "rama", "restaurare", "retineri_deponent",
                                "de_plata_deponent", "incasare", "platit"};
    // Lot 1, hammered at 1000: premium 10 % = 100, VAT on it 19, total 1119. The consignor gets
    // 1000 - 1 % = 990, less 8 % = 80, VAT 15.20 and the frame 100, so 195.20 is withheld and
    // 794.80 is due. Of the 2238 collected, 1119 / 4476 falls on this lot: 559.50. Of the 500
    // paid, 794.80 / (794.80 + 2684.40) does: 114.22. The 77 lei went to another partner and are
    // not in platit.
    const double expected[2][14] = {
        {1000, 100, 19, 1119, 10, 990, 80, 15.20, 100, 0, 195.20, 794.80, 559.50, 114.22},
        {3000, 300, 57, 3357, 30, 2970, 240, 45.60, 0, 0, 285.60, 2684.40, 1678.50, 385.78},
    };
    // Rows are taken by position, so the lots have to arrive in their order, A before B.
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(rs.text(r, "articol"), r == 0 ? QStringLiteral("Tablou test A") : QStringLiteral("Tablou test B"));
        EXPECT_EQ(rs.text(r, "deponent"), QStringLiteral("Deponent Ștefan"));
        for (int c = 0; c < 14; ++c)
            expectNum(rs, r, cols[c], expected[r][c], "lot " + std::to_string(r + 1));
    }
}

// Every row of a result as text, in an order of its own, to compare two results.
QStringList contents(const db::RowSet &rs)
{
    // Each cell is written as name=value, so a renamed or moved column counts as a difference too.
    QStringList out;
    for (int r = 0; r < rs.rowCount(); ++r) {
        QStringList cells;
        // NULL gets a text of its own; otherwise it could not be told from an empty string.
        for (int c = 0; c < rs.columnCount(); ++c)
            cells << rs.columnName(c) + QLatin1Char('=') + (rs.isNull(r, c) ? QStringLiteral("<null>") : rs.text(r, c));
        out << cells.join(QLatin1Char('|'));
    }
    // Sorting makes the comparison independent of the order of the rows, which a query may leave
    // open. Repeated rows stay in the list, so a row that appears twice instead of once is still
    // noticed.
    out.sort();
    return out;
}

// An invoice issued and then cancelled is in no sales form: every form shows what it shows when
// the invoice does not exist at all, while the same invoice not cancelled would change them.
TEST_F(SalesQueries, AnInvoiceIssuedAndThenCancelledIsInNoSalesForm)
{
    load(septembrie2031);
    period(d(2031, 9, 1), d(2031, 9, 30));
    struct Query {
        QString name;
        QString sql;
        db::Params params;
    };
    // Built from the list of form classes and not written out by hand, so a form added there is
    // covered by this test without a change here.
    std::vector<Query> queries;
    for (const QString &cls : analyses::sales::salesFormClasses()) {
        // The specification names the parameters a form uses for its dates. An empty name means
        // there is nothing to bind, and the query depends on the period set above.
        const analyses::AnalysisSpec spec = analyses::sales::salesSpec(cls);
        db::Params p;
        if (!spec.startParam.isEmpty())
            p[spec.startParam] = d(2031, 9, 1);
        if (!spec.endParam.isEmpty())
            p[spec.endParam] = d(2031, 9, 30);
        queries.push_back({cls, spec.sql, p});
    }
    // Added by hand because this query is not taken from a form's specification. Its name is in no
    // list of exceptions, so it must react to the invoice.
    queries.push_back({QStringLiteral("markup totals"), QString::fromUtf8(sq::TfrmAnaliza_Vanzari_Produse_Totals_Query), {}});
    // Runs the same queries in the same order on each call, so index i means the same query in the
    // three results compared below.
    auto snapshot = [&] {
        std::vector<QStringList> out;
        for (const Query &q : queries)
            out.push_back(contents(dm->query(Conn::pgConnGrid, q.sql, q.params)));
        return out;
    };
    // Guards the premise: TX has to be issued and cancelled afterwards. Without this a change to
    // the fixture could leave the comparisons passing without testing a cancellation.
    ASSERT_EQ(scalar(db.name(), QStringLiteral("select count(*) from doc where nr_doc = 'TX' and data_listare is not null "
                                                "and data_anulare > data_listare")).toInt(), 1);
    const std::vector<QStringList> cancelled = snapshot();

    // Not cancelled, the invoice reaches every form but the auctions and the suppliers' ranking.
    sql(db.name(), QStringLiteral("update doc set data_anulare = null where nr_doc = 'TX'"));
    // The control run. If the invoice changed nothing even when valid, the final comparison would
    // hold for a query that does not look at such invoices at all.
    const std::vector<QStringList> valid = snapshot();
    const QStringList untouched{"TfrmAnalizaVinzariLicitatii", "TfrmTopVanzariFurnizori"};
    // Compares two booleans: the result may stay equal exactly for the forms named in untouched.
    // It fails both when another form ignores the valid invoice and when one of those two reacts
    // to it.
    for (size_t i = 0; i < queries.size(); ++i)
        EXPECT_EQ(valid[i] == cancelled[i], untouched.contains(queries[i].name)) << queries[i].name.toStdString();

    // The lines go first, since they refer to the document. After this the state is that of a
    // month in which TX had not been written.
    sql(db.name(), QStringLiteral("delete from doc_poz where nr_doc = 'TX'; delete from doc where nr_doc = 'TX'"));
    const std::vector<QStringList> absent = snapshot();
    // The first snapshot, with TX cancelled, is compared with the one without TX; the middle one
    // played its part above.
    for (size_t i = 0; i < queries.size(); ++i)
        EXPECT_EQ(cancelled[i], absent[i]) << queries[i].name.toStdString();
}

// November 2031: a sale in lei whose line rounds to 4.01 sold, 2.00 cost and 2.00 margin (its
// margin 2.001, not 4.01 - 2.00), and an invoice in euro at 4.9765.
const char *const noiembrie2031 = R"sql(
insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, data_listare, magazie_sursa, eu_punct_lucru) values
    ('2031-11-03', 'FactCI', 'TN1', 'Client Beta SRL', 'EUR', 4.9765, 10.01, '2031-11-03 10:00', 'M01', 'Depozit Chitila'),
    ('2031-11-04', 'FactCI', 'TN2', 'Gheorghe Gama', 'Lei', 1, 4.37, '2031-11-04 10:00', 'M01', 'Depozit Chitila');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, pret_stoc) values
    ('2031-11-03', 'FactCI', 'TN1', 1, 'Serviciu test', 1, 8.41, 19, null),
    ('2031-11-04', 'FactCI', 'TN2', 1, 'Ceai test', 3, 1.335, 9, 0.668);
)sql";

// Values the forms leave as they come are not rounded; form 7 rounds each line's margin before
// summing it.
TEST_F(SalesQueries, RoundedWhereTheFormRoundsAndNowhereElse)
{
    load(septembrie2031);
    // Adds documents of November to the partners and articles of the first fixture; the period
    // below then leaves its September documents out.
    load(noiembrie2031);
    period(d(2031, 11, 1), d(2031, 11, 30));
    const db::Params dates{{"pDataIncep", d(2031, 11, 1)}, {"pDataSf", d(2031, 11, 30)}};

    const db::RowSet c7 = run(sq::TfrmAnaliza_Vanzari_Produse_Cumulat_Furnizori_Query, dates);
    // Leaves just the tea of TN2; the invoice in euro sells the service.
    ASSERT_EQ(c7.rowCount(), 1);   // the service is not stockable
    // 3 x 1.335 = 4.005 becomes 4.01 and 3 x 0.668 = 2.004 becomes 2.00.
    expectNum(c7, 0, "val_vanzare", 4.01, "form 7");   // 4.005
    expectNum(c7, 0, "val_stoc", 2.00, "form 7");      // 2.004
    // The margin is rounded from its own value 2.001. Subtracting the rounded sums would give 4.01
    // - 2.00 = 2.01, which this check would refuse.
    expectNum(c7, 0, "val_adaos", 2.00, "form 7");     // 2.001
    expectNum(c7, 0, "proc_adaos_stoc", 100.00, "form 7");
    expectNum(c7, 0, "proc_adaos_fact", 49.88, "form 7");   // 2.00 / 4.01

    const db::RowSet c4 = run(sq::TfrmAnaliza_Vanzari_Produse_Nou_Query);
    const int r4 = rowOf(c4, {{"nr_doc", QStringLiteral("TN2")}});
    ASSERT_GE(r4, 0);
    // Form 4 shows the same line without rounding, so all three decimals have to survive.
    expectNum(c4, r4, "val_vanz_fara_tva_lei", 4.005, "form 4");
    expectNum(c4, r4, "val_stoc_lei", 2.004, "form 4");
    expectNum(c4, r4, "val_adaos_lei", 2.001, "form 4");
    // Written as an expression because the value is not rounded; a literal with two decimals would
    // fall outside eps.
    expectNum(c4, r4, "proc_adaos", 2.001 / 4.005 * 100, "form 4");   // 49.9625...
    expectNum(c4, r4, "proc_adaos_brut", 99.85, "form 4");            // 99.8503, 2 decimals

    const db::RowSet c12 = run(sq::TfrmAnalizaVanzariClientiPeDataVechimeClient_Query);
    const int r12 = rowOf(c12, {{"partener", QStringLiteral("Client Beta SRL")}});
    ASSERT_GE(r12, 0);
    expectNum(c12, r12, "sum_val_mon", 10.01, "form 12");
    // Rounding to bani would give 49.81. The euro total 10.01 is itself a document total and
    // already has two decimals.
    expectNum(c12, r12, "sum_val_mon_lei", 49.814765, "form 12");   // 10.01 x 4.9765
}

// The other period views of the month: commercial markup and commission, price policy,
// receipts, document groups, warehouses and deliveries (a delivery note, not the invoice made
// from it, moves the goods).
TEST_F(SalesQueries, PeriodViewsOfTheMonth)
{
    load(septembrie2031);
    period(d(2031, 9, 1), d(2031, 9, 30));
    // Each entry runs its query, finds the row by the texts in key and checks numbers and texts
    // apart. Form 5: the list price 6.40 x 10 = 64 against 60 sold leaves a discount of 4, or 6.25
    // %. Form 10: at list prices with VAT T1 is 69.76 + 190.40 = 260.16, and 260.16 - 255.80 =
    // 4.36. Forms 9 and 18: the cost 3 x 0.66666 x 5 = 9.9999 shows as 10.00.
    const struct {
        const char *form;
        const char *sql;
        std::vector<std::pair<const char *, QString>> key;
        std::vector<std::pair<const char *, double>> values;
        std::vector<std::pair<const char *, QString>> texts;
    } cases[] = {
        {"3", sq::Tfrm_Analiza_Vanz_Adaos_Com_Query, {{"nr_doc", "T1"}, {"scv", "1"}},
         {{"val_vanz_lei", 60}, {"val_stoc", 40}, {"val_adaos_lei", 20}, {"proc_adaos", 50}, {"val_comision", 0.50},
          {"val_discount", 3}, {"val_vanzare_net", 57}}, {}},
        {"5", sq::TfrmAnalizaVanzariProdusepePoliticidePret_Query, {{"nr_doc", "T1"}, {"scv", "1"}},
         {{"val_lista_lei", 64}, {"val_poz_lei", 60}, {"discount_acordat", 4}, {"proc_discount_acordat", 6.25},
          {"val_poz_stoc", 40}, {"adaos", 20}}, {{"politica_pret", "Angro"}}},
        {"9", sq::TfrmAnaliza_vinzari_produse_NIR_Query, {{"nr_doc", "T5"}, {"scv", "1"}},
         {{"curs_intrare", 5}, {"pret_intrare", 0.66666}, {"val_stoc_pret_intrare_lei", 10.00}, {"val_adaos_lei", 10.00}},
         {{"furnizor", "Furnizor U SRL"}, {"nr_doc_intrare", "RT5"}, {"moneda_intrare", "EUR"}}},
        {"10", sq::TfrmAnalizaVanzariPeGrDoc_Query, {{"gr_doc", "Facturi"}, {"data_doc", "2031-09-02"}},
         {{"SumaBruta", 260.16}, {"Incasat", 255.80}, {"Rabat", 4.36}, {"NrClienti", 1}}, {{"eu_punct_lucru", "Depozit Chitila"}}},
        {"16", sq::TfrmAnalizaVanzariCumulatePeMagazineProduse_Query, {{"magazie_sursa", "M01"}, {"articol", "Ceai test"}},
         {{"val_vanzare", 154.99}}, {}},   // T1 60 + T2 25 + T5 39.99 + TA1 30
        {"16", sq::TfrmAnalizaVanzariCumulatePeMagazineProduse_Query, {{"magazie_sursa", "M02"}, {"articol", "Ceai test"}},
         {{"val_vanzare", 15}}, {}},
        {"17", sq::TfrmAnalizaLivrariInPerioada_Query, {{"nr_doc", "TA2"}},
         {{"greutate_neta_total", 2}, {"val_vanzare_lei", 80}, {"val_cost_lei", 50}, {"val_adaos", 30}},
         {{"localit_livrare", "Brașov"}, {"judet_livrare", "Brașov"}}},
        {"17", sq::TfrmAnalizaLivrariInPerioada_Query, {{"nr_doc", "T1"}, {"scv", "1"}},
         {{"greutate_neta_total", 5}}, {{"localit_livrare", "Sibiu"}, {"ruta", "Chitila – Sibiu"}}},
        {"18", sq::TfrmAnalizaLivrariInPerioadaIntrariPeMoneda_Query, {{"nr_doc", "T5"}, {"scv", "2"}},
         {{"curs_intrare", 5}, {"pret_intrare_mon", 0.66666}, {"val_stoc_mon_intrare", 2.00}, {"val_stoc_lei", 10.00},
          {"val_vanzare_lei", 20.00}}, {{"moneda_intrare", "EUR"}, {"furnizor", "Furnizor U SRL"}}},
    };
    const db::Params dates{{"pDataIncep", d(2031, 9, 1)}, {"pDataSf", d(2031, 9, 30)}};
    for (const auto &c : cases) {
        // Compares pointers and not texts, which works because the table holds the same constant.
        // Form 3 is the one query here with dates as parameters; the others get an empty set and
        // read data_list.
        const db::RowSet rs = run(c.sql, c.sql == sq::Tfrm_Analiza_Vanz_Adaos_Com_Query ? dates : db::Params{});
        int r = -1;
        // Repeats the search of rowOf(), which takes an initializer list and cannot be given the
        // vector stored in the table. The condition r < 0 stops at the first match.
        for (int i = 0; i < rs.rowCount() && r < 0; ++i) {
            bool all = true;
            for (const auto &[col, value] : c.key)
                all = all && rs.text(i, QString::fromUtf8(col)) == value;
            if (all)
                r = i;
        }
        ASSERT_GE(r, 0) << "form " << c.form;
        for (const auto &[col, value] : c.values)
            expectNum(rs, r, col, value, std::string("form ") + c.form);
        for (const auto &[col, value] : c.texts)
            EXPECT_EQ(rs.text(r, QString::fromUtf8(col)), value) << "form " << c.form << ' ' << col;
    }
    // Deliveries: the invoice made from a delivery note moves nothing; cancelled documents neither.
    const db::RowSet liv = run(sq::TfrmAnalizaLivrariInPerioada_Query);
    // TA2 stands for the delivery behind T3 and is found above, so showing T3 as well would count
    // the same kettle twice.
    for (const char *absent : {"T3", "TX"})
        EXPECT_LT(rowOf(liv, {{"nr_doc", QString::fromUtf8(absent)}}), 0) << absent;
}

// data_list keeps one row per client program: the programs are told apart by application_name
// (all connections of one program share it), a session may choose its own row with kuv.client,
// and without either the address and login name decide.
TEST_F(SalesQueries, DataListKeepsOnePeriodPerClientProgram)
{
    // Gives the views something to count; the sessions below are told apart by their settings, not
    // by their data.
    load(septembrie2031);
    // A new tag per run goes into the connection names and the application names, so they do not
    // meet those of other programs on the same server, whose rows would spoil the checks of the
    // default period.
    const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(8);
    // Keeps the name next to the handle, because the connection has to be removed by name after
    // its last handle is gone.
    struct Session {
        QString name;
        QSqlDatabase db;
    };
    std::deque<Session> sessions;   // references to its elements stay valid while it grows
    // Opens a PostgreSQL session under the given application name and returns a reference into
    // sessions. An empty name leaves the session without one, which a later step uses.
    auto open = [&](const QString &applicationName) -> QSqlDatabase & {
        Session s;
        s.name = QStringLiteral("dl-%1-%2").arg(tag).arg(sessions.size());
        // The number of sessions opened so far makes the connection name distinct; registering a
        // name twice would replace the earlier connection.
        s.db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), s.name);
        s.db.setHostName(pg().host);
        s.db.setPort(pg().port.toInt());
        s.db.setDatabaseName(db.name());
        s.db.setUserName(QStringLiteral("kuv"));
        s.db.setPassword(QStringLiteral("tizvab"));
        EXPECT_TRUE(s.db.open()) << s.db.lastError().text().toStdString();
        QSqlQuery q(s.db);
        // Set by a statement after opening, so it belongs to this session alone. The client
        // identity must be fixed before the first use of data_list.
        EXPECT_TRUE(q.exec(QStringLiteral("set application_name = '%1'").arg(applicationName)));
        // Stores a copy, but QSqlDatabase is a handle: the copy refers to the same open
        // connection.
        sessions.push_back(s);
        return sessions.back().db;
    };
    // Reports the statement and the error text on failure and hands back the query, so that
    // callers can go on to read its rows.
    auto exec = [](QSqlDatabase &c, const QString &statement) {
        QSqlQuery q(c);
        EXPECT_TRUE(q.exec(statement)) << statement.toStdString() << ": " << q.lastError().text().toStdString();
        return q;
    };
    // Returns the period the session sees. The window function adds the number of visible rows,
    // which has to be 1: a session must not see the rows of other programs.
    auto periodOf = [&](QSqlDatabase &c) {
        QSqlQuery q = exec(c, QStringLiteral("select data_incep, data_sf, count(*) over () from data_list"));
        EXPECT_TRUE(q.next());
        EXPECT_EQ(q.value(2).toInt(), 1);
        return std::make_pair(q.value(0).toDate(), q.value(1).toDate());
    };
    {
        // The default period starts at data_co of the accounting application and lasts one month:
        // if that is 1 March, it runs to 31 March.
        const QDate co = scalar(db.name(), QStringLiteral("select data_co from aplicatie where aplicatie = 'Contabilitate'")).toDate();
        const auto implicit = std::make_pair(co, co.addMonths(1).addDays(-1));

        QSqlDatabase &a1 = open(QStringLiteral("program-a-") + tag);
        QSqlDatabase &b = open(QStringLiteral("program-b-") + tag);
        QSqlDatabase &a2 = open(QStringLiteral("program-a-") + tag);   // the second connection of program A
        // Nothing has been written yet, so reading already yields a row with the default period.
        EXPECT_EQ(periodOf(a1), implicit);
        EXPECT_EQ(periodOf(b), implicit);

        // An update works for a program that has not inserted anything, and leaves its dates where
        // the second connection of the same program finds them.
        exec(a1, QStringLiteral("update data_list set data_incep = '2031-09-01', data_sf = '2031-09-30'"));
        // The other program writes by insert and not by update; both ways have to end in a single
        // row, which periodOf() checks.
        exec(b, QStringLiteral("insert into data_list (data_incep, data_sf) values ('2031-09-02', '2031-09-02')"));
        EXPECT_EQ(periodOf(a1), std::make_pair(d(2031, 9, 1), d(2031, 9, 30)));
        EXPECT_EQ(periodOf(a2), std::make_pair(d(2031, 9, 1), d(2031, 9, 30)));
        EXPECT_EQ(periodOf(b), std::make_pair(d(2031, 9, 2), d(2031, 9, 2)));
        // The views read each program's own period at the same time.
        QSqlQuery va = exec(a2, QStringLiteral("select count(distinct data_doc), min(data_sf_list) from view_adaos_sum_art"));
        QSqlQuery vb = exec(b, QStringLiteral("select count(distinct data_doc), min(data_sf_list) from view_adaos_sum_art"));
        // Both results have to be positioned on their row before a value is read.
        ASSERT_TRUE(va.next() && vb.next());
        EXPECT_EQ(va.value(1).toDate(), d(2031, 9, 30));
        // The period of this program is the single day 2 September, on which the fixture has sales
        // from T1 alone, so one distinct date comes back.
        EXPECT_EQ(vb.value(0).toInt(), 1);
        EXPECT_EQ(vb.value(1).toDate(), d(2031, 9, 2));

        // A second insert replaces the row; an update without WHERE changes only the caller's.
        exec(b, QStringLiteral("insert into data_list (data_incep, data_sf, moneda_raportare, curs_raportare) "
                               "values ('2031-08-01', '2031-08-31', 'EUR', 4.5)"));
        // Written on the second connection of program A and read on the first one below, while
        // program B must keep its August period.
        exec(a2, QStringLiteral("update data_list set data_sf = '2031-09-15'"));
        EXPECT_EQ(periodOf(b), std::make_pair(d(2031, 8, 1), d(2031, 8, 31)));
        EXPECT_EQ(periodOf(a1), std::make_pair(d(2031, 9, 1), d(2031, 9, 15)));
        // The replaced row also holds the currency and rate given with the insert, and not just
        // the two dates.
        QSqlQuery cur = exec(b, QStringLiteral("select moneda_raportare, curs_raportare from data_list"));
        ASSERT_TRUE(cur.next());
        EXPECT_EQ(cur.value(0).toString(), QStringLiteral("EUR"));
        EXPECT_DOUBLE_EQ(cur.value(1).toDouble(), 4.5);

        // kuv.client takes precedence over application_name.
        exec(a2, QStringLiteral("set kuv.client = 'propriu-%1'").arg(tag));
        // The session now goes by its own setting and starts from the default period, although its
        // application name still matches program A.
        EXPECT_EQ(periodOf(a2), implicit);
        exec(a2, QStringLiteral("update data_list set data_incep = '2031-01-01'"));
        // The January date went into the row of the session's own setting; program A keeps its
        // September start.
        EXPECT_EQ(periodOf(a1).first, d(2031, 9, 1));
        exec(a2, QStringLiteral("reset kuv.client"));
        // After the reset the session falls back to its application name and finds the row of
        // program A as it was left.
        EXPECT_EQ(periodOf(a2).first, d(2031, 9, 1));

        // Without an application name, the address and login name: such sessions share a row.
        QSqlDatabase &n1 = open(QString());
        QSqlDatabase &n2 = open(QString());
        exec(n1, QStringLiteral("update data_list set data_incep = '2031-02-01', data_sf = '2031-02-28'"));
        EXPECT_EQ(periodOf(n2), std::make_pair(d(2031, 2, 1), d(2031, 2, 28)));
        EXPECT_EQ(periodOf(a1).first, d(2031, 9, 1));

        // Delete brings back the default period.
        exec(b, QStringLiteral("delete from data_list"));
        // Deleting removes the stored row, not the ability to read one: the next read shows the
        // default again. The row of program A survives, as the delete reaches just the caller's
        // own.
        EXPECT_EQ(periodOf(b), implicit);
        EXPECT_EQ(periodOf(a1).first, d(2031, 9, 1));

    }
    // The queries and references of the steps above ended with their block. Qt requires that no
    // QSqlDatabase handle or query is still in use when a connection is removed.
    QStringList names;
    for (Session &s : sessions) {
        s.db.close();
        names << s.name;
    }
    // Drops the last handles; the names were copied beforehand, as they are lost with the
    // sessions.
    sessions.clear();
    for (const QString &n : names)
        QSqlDatabase::removeDatabase(n);
}

// The client's own connections: the period written on pgConn is the one pgConnGrid reads, and
// another data module of the same process (the same program) sees it too.
TEST_F(SalesQueries, PeriodWrittenOnOneConnectionIsReadOnTheOther)
{
    // No fixture is loaded: the test reads data_list and nothing else.
    period(d(2031, 9, 1), d(2031, 9, 30));
    const db::RowSet rs = run("select data_incep, data_sf from data_list");
    // One row although other sessions may have theirs; row 0 is read below.
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.date(0, "data_incep"), d(2031, 9, 1));
    EXPECT_EQ(rs.date(0, "data_sf"), d(2031, 9, 30));
    // A second module with connections of its own in the same process. It calls no update, so the
    // date it reads can come just from the row written through dm.
    db::TdmKUV other;
    other.configureConnections(pg().host, db.name(), pg().port);
    EXPECT_EQ(other.query(Conn::pgConn, QStringLiteral("select data_incep from data_list")).date(0, 0), d(2031, 9, 1));
    // A plain session without the program's name still has the default period.
    EXPECT_NE(scalar(db.name(), QStringLiteral("select data_incep from data_list")).toDate(), d(2031, 9, 1));
}
