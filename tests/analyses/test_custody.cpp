/*
 * Tests two sales analyses against a real database: the medicines report per batch, and the sales
 * of goods in custody valued at the supplier's entry price, together with its window of problem
 * invoices. A test seeds documents by SQL, sets the period on the form, runs Cauta() and compares
 * the rows the form then holds. The period also travels through the table data_list, which the
 * queries read, so tests that run a query without the form must fill that table first. Failures of
 * a search do not throw but arrive in h.sink->shown, so an empty sink is checked before the rows
 * are relied on.
 */
#include "menu_helpers.h"
#include "analyses/base/analysis_form.h"
#include "analyses/sales/custody_forms.h"
#include "analyses/sales/custody_queries.h"
#include "db/dm_kuv.h"
#include "form_helpers.h"
#include "formats/xlsx_reader.h"
#include "platform/clock.h"
#include "platform/shell.h"
#include "shell/frm_menu_analiza.h"
#include "shell/login_state.h"
#include "shell/startup.h"
#include "other_client.h"
#include "test_support.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"
#include "ui/frm_export_grid.h"
#include "recording_shell.h"

#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUuid>
#include <gtest/gtest.h>

using analyses::AnalysisForm;
using analyses::sales::TfrmAnalizaVanzariANM;
using analyses::sales::TfrmAnalizaVanzariPeFurnizoriCumulatPeProduse;
using analyses::sales::TfrmFacturiNelistateNeoperateInStoc;
using db::Conn;
using testing_support::scalar;
using testing_support::sql;

using testing_support::OtherClient;

using testing_support::RecordingShell;
namespace {

using testing_support::findById;
using testing_support::clickMenuItem;

// March 2024 for the medicines-agency report. MED-A: batch L1 received 10 by NIR-1 on 02-10 from
// invoice FF-100 of FARMA SRL (an invoice that moves no stock), 4 sold on 02-20; batch L2
// received 5 by NIR-2 on 03-05, whose second line moves 1 of L1 (another's batch); on 03-10
// invoice V-2 sells 3 of L1 and 2 of L2 to a customer's delivery point, with a service line.
// MED-B: 7 in stock since January, nothing else. MED-C: 4 received and 1 sold on 03-15.
// MED-X: an NIR of March that was cancelled.
const char *const martie2024 = R"sql(
insert into articol (articol, cod_art, grupa_articol, producator, da_nu_stocabil, proc_tva) values
    ('MED-A', 'MA', 'Medicamente OTC', 'Producător A', true, 9),
    ('MED-B', 'MB', 'Medicamente OTC', 'Producător B', true, 9),
    ('MED-C', 'MC', 'Medicamente OTC', 'Producător C', true, 9),
    ('MED-X', 'MX', 'Medicamente OTC', 'Producător X', true, 9),
    ('SERV-ANM', 'SA', null, null, false, 19);
insert into partener (partener, da_nu_persoana_juridica, tip_dealer) values
    ('FARMA SRL', true, null), ('Client ANM SRL', true, '10');
insert into partener_punct_lucru (partener, partener_punct_lucru) values ('Client ANM SRL', 'Punct 1');
insert into doc (data_doc, tip_doc, nr_doc, partener, partener_punct_lucru, magazie_sursa, magazie_dest, data_listare, data_anulare) values
    ('2024-01-05', 'FactFI', 'FB-1', 'FARMA SRL', null, null, 'M01', '2024-01-05 10:00', null),
    ('2024-02-10', 'FactFN', 'FF-100', 'FARMA SRL', null, null, null, '2024-02-10 10:00', null),
    ('2024-02-10', 'NIR', 'NIR-1', 'FARMA SRL', null, null, 'M01', '2024-02-10 11:00', null),
    ('2024-02-20', 'FactCI', 'V-1', 'Client ANM SRL', null, 'M01', null, '2024-02-20 10:00', null),
    ('2024-03-05', 'NIR', 'NIR-2', 'FARMA SRL', null, null, 'M01', '2024-03-05 10:00', null),
    ('2024-03-10', 'FactCI', 'V-2', 'Client ANM SRL', 'Punct 1', 'M01', null, '2024-03-10 10:00', null),
    ('2024-03-15', 'NIR', 'NIR-3', 'FARMA SRL', null, null, 'M01', '2024-03-15 10:00', null),
    ('2024-03-15', 'FactCI', 'V-3', 'Client ANM SRL', null, 'M01', null, '2024-03-15 12:00', null),
    ('2024-03-20', 'NIR', 'NIR-X', 'FARMA SRL', null, null, 'M01', '2024-03-20 10:00', '2024-03-20 18:00');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, lot, data_doc_init, tip_doc_init, nr_doc_init, scv_init) values
    ('2024-01-05', 'FactFI', 'FB-1', 1, 'MED-B', 7, 3, 'LB', null, null, null, null),
    ('2024-02-10', 'FactFN', 'FF-100', 1, 'MED-A', 10, 5, null, null, null, null, null),
    ('2024-02-10', 'NIR', 'NIR-1', 1, 'MED-A', 10, 5, 'L1', null, null, null, null),
    ('2024-02-20', 'FactCI', 'V-1', 1, 'MED-A', 4, 8, 'L1', '2024-02-10', 'NIR', 'NIR-1', 1),
    ('2024-03-05', 'NIR', 'NIR-2', 1, 'MED-A', 5, 5, 'L2', null, null, null, null),
    ('2024-03-05', 'NIR', 'NIR-2', 2, 'MED-A', 1, 5, 'L1', '2024-02-10', 'NIR', 'NIR-1', 1),
    ('2024-03-10', 'FactCI', 'V-2', 1, 'MED-A', 3, 8, 'L1', '2024-02-10', 'NIR', 'NIR-1', 1),
    ('2024-03-10', 'FactCI', 'V-2', 2, 'MED-A', 2, 8, 'L2', '2024-03-05', 'NIR', 'NIR-2', 1),
    ('2024-03-10', 'FactCI', 'V-2', 3, 'SERV-ANM', 1, 50, null, null, null, null, null),
    ('2024-03-15', 'NIR', 'NIR-3', 1, 'MED-C', 4, 5, 'L3', null, null, null, null),
    ('2024-03-15', 'FactCI', 'V-3', 1, 'MED-C', 1, 8, 'L3', '2024-03-15', 'NIR', 'NIR-3', 1),
    ('2024-03-20', 'NIR', 'NIR-X', 1, 'MED-X', 9, 5, 'LX', null, null, null, null);
insert into nir_poz_doc_sursa_poz (data_doc, tip_doc, nr_doc, scv, data_doc_sursa, tip_doc_sursa, nr_doc_sursa, scv_sursa)
values ('2024-02-10', 'NIR', 'NIR-1', 1, '2024-02-10', 'FactFN', 'FF-100', 1);
)sql";

// What a row of the report says, in one text: article, batch, kind (type or "sold") and quantity.
QString describe(const db::RowSet &rows, int r)
{
    // Going through a double drops the trailing zeros of the database's decimals, so 6.0000 is
    // written as 6.
    const auto num = [&](const char *f) { return QString::number(rows.toDouble(r, QLatin1String(f))); };
    QString kind = rows.text(r, QStringLiteral("tip_doc"));
    QString qty;
    // The kind of row is told by which quantity column is filled: cant_sold for opening stock,
    // cant_i for a receipt, cant_stoc for a sale. The text is tested and not the number, because a
    // null and a 0 must stay distinct. The word "sold" here marks an opening balance, as in
    // "MED-A/L1 sold 2024-02-29 6".
    if (!rows.text(r, QStringLiteral("cant_sold")).isEmpty()) {
        kind = QStringLiteral("sold ") + rows.date(r, QStringLiteral("data_sortare")).toString(Qt::ISODate);
        qty = num("cant_sold");
    } else if (!rows.text(r, QStringLiteral("cant_i")).isEmpty()) {
        qty = num("cant_i");
    } else {
        qty = num("cant_stoc");
    }
    return rows.text(r, QStringLiteral("articol")) + QLatin1Char('/') + rows.text(r, QStringLiteral("lot")) + QLatin1Char(' ')
           + kind + QLatin1Char(' ') + qty;
}

QStringList describeAll(const db::RowSet &rows)
{
    // Keeps the order of the rows, so comparing two such lists checks the sorting as well as the
    // contents.
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r)
        out << describe(rows, r);
    return out;
}

// Finds the first row in which every named field has the given text, or -1 if there is none, which
// callers must check before using the index. An empty text matches an empty field; the tests use
// this with tip_doc to pick the opening row of a batch, which belongs to no document.
int rowOf(const db::RowSet &rows, std::initializer_list<std::pair<const char *, QString>> match)
{
    for (int r = 0; r < rows.rowCount(); ++r) {
        bool all = true;
        for (const auto &[field, value] : match)
            all = all && rows.text(r, QLatin1String(field)) == value;
        if (all)
            return r;
    }
    return -1;
}

// Reads the period as it stands in the database, not as the form's date boxes show it. That is how
// a test sees whether a search kept or rolled back its change.
std::pair<QDate, QDate> dataListPeriod()
{
    const db::RowSet dl = db::dmKUV().query(Conn::pgConn, QStringLiteral("select data_incep, data_sf from data_list"));
    return {dl.date(0, QStringLiteral("data_incep")), dl.date(0, QStringLiteral("data_sf"))};
}

// Holds the program's clock at 10:00 of one day for as long as the object lives. The destructor
// sets an empty function and does not bring back an earlier one, so two of these must not be
// nested.
struct FixedClock {
    explicit FixedClock(const QDate &d) { platform::setClock([d] { return QDateTime(d, QTime(10, 0)); }); }
    ~FixedClock() { platform::setClock({}); }
};


} // namespace

// Gives the tests the forms by registry name and one way to search. The template argument and the
// name passed to form() must denote the same class, since the name chooses the instance and the
// type only says how it is returned.
class Custody : public testing_support::ConnectedTest {
protected:
    template <typename F>
    F *form(const QString &cls) { return ui::FormRegistry::instance().get<F>(cls); }

    // Showing the form fills its dates from the period in shell::gl(), so a test that relies on
    // those dates has to set them before calling this.
    TfrmAnalizaVanzariANM *anm()
    {
        auto *f = form<TfrmAnalizaVanzariANM>(QStringLiteral("TfrmAnalizaVanzariANM"));
        f->show();
        return f;
    }
    // Both dates are set before Cauta() runs, and the result or the error message is there when it
    // returns.
    void search(AnalysisForm *f, const QDate &start, const QDate &end)
    {
        f->dataIncep()->setDate(start);
        f->dataSf()->setDate(end);
        f->Cauta();
    }
};

TEST_F(Custody, EachMenuIdOpensItsForm)
{
    // Starts the program as a user would, with the test database's parameters, so the clicks below
    // go through the real menu tree.
    shell::Session s = shell::startUp(db.parameters());
    s.menu->show();
    const struct {
        const char *id, *cls;
    } cases[] = {{"Analiza Vanzari pentru ANM", "TfrmAnalizaVanzariANM"},
                 {"Analiza Vanzari Cumulat pe Produse", "TfrmAnalizaVanzariPeFurnizoriCumulatPeProduse"}};
    for (const auto &c : cases) {
        QTreeWidgetItem *item = findById(s.menu->tree(), QLatin1String(c.id));
        ASSERT_NE(item, nullptr) << c.id;
        clickMenuItem(s.menu->tree(), item);
        // The registry is asked by class name, so this checks both that the menu id leads to the
        // form and that the form is registered under that name.
        QWidget *opened = ui::FormRegistry::instance().instanceOf(QLatin1String(c.cls));
        ASSERT_NE(opened, nullptr) << c.id;
        EXPECT_TRUE(opened->isVisible()) << c.id;
    }
    // A form could open and still report an error, so the sink must be empty as well; its texts
    // are printed if it is not.
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('\n')).toStdString();
}

// Opening stock, receipts and sales per batch, in the order the agency reads them.
TEST_F(Custody, AnmReportListsOpeningReceiptsAndSalesPerBatch)
{
    sql(db.name(), QString::fromUtf8(martie2024));
    // Set before the form is shown, because the form takes its first period from here. The two
    // checks after anm() confirm it.
    shell::gl().glData_co = QDateTime(QDate(2024, 3, 1), QTime());
    shell::gl().glData_co_sf = QDateTime(QDate(2024, 3, 31), QTime());
    TfrmAnalizaVanzariANM *f = anm();
    EXPECT_EQ(f->dataIncep()->date(), QDate(2024, 3, 1));
    EXPECT_EQ(f->dataSf()->date(), QDate(2024, 3, 31));
    f->Cauta();
    ASSERT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('\n')).toStdString();
    // Batch L1 opens with 10 received less 4 sold in February, so 6, dated 29 February, the day
    // before the period. V-2 then takes 3 of L1 and 2 of L2. MED-B has no movement in March and
    // shows only its opening 7, while MED-C has no stock before March and so no opening row.
    const db::RowSet &rows = f->rows();
    // Same day: the receipt before the sale. No service line, no cancelled NIR, no NIR line of
    // another's batch; an article with stock only has its opening row.
    EXPECT_EQ(describeAll(rows), (QStringList{
                                     "MED-A/L1 sold 2024-02-29 6",
                                     "MED-A/L1 FactCI 3",
                                     "MED-A/L2 NIR 5",
                                     "MED-A/L2 FactCI 2",
                                     "MED-B/LB sold 2024-02-29 7",
                                     "MED-C/L3 NIR 4",
                                     "MED-C/L3 FactCI 1",
                                 }));
    // V-2 sells from two batches, so the number alone would not single out a row; the batch is
    // needed too.
    const int sale = rowOf(rows, {{"nr_doc", "V-2"}, {"lot", "L1"}});
    ASSERT_GE(sale, 0);
    EXPECT_EQ(rows.text(sale, QStringLiteral("furnizor")), QStringLiteral("FARMA SRL"));
    EXPECT_EQ(rows.text(sale, QStringLiteral("nr_doc_furn")), QStringLiteral("FF-100"));
    EXPECT_EQ(rows.date(sale, QStringLiteral("data_doc_furn")), QDate(2024, 2, 10));
    // The customer and the delivery point named on V-2 are joined into one text.
    EXPECT_EQ(rows.text(sale, QStringLiteral("partener_corect")), QStringLiteral("Client ANM SRL - Punct 1"));
    EXPECT_EQ(rows.text(sale, QStringLiteral("tip_dealer")), QStringLiteral("10"));
    EXPECT_EQ(rows.text(sale, QStringLiteral("grupa_articol")), QStringLiteral("Medicamente OTC"));
    EXPECT_EQ(rows.text(sale, QStringLiteral("producator")), QStringLiteral("Producător A"));
    EXPECT_EQ(rows.date(sale, QStringLiteral("data_sf_list")), QDate(2024, 3, 31));
    // The period stays in data_list; the snapshot went with the transaction.
    EXPECT_EQ(dataListPeriod(), std::make_pair(QDate(2024, 3, 1), QDate(2024, 3, 31)));
    // A temporary table belongs to one session and pg_temp means that of the session asking, so
    // the question is put on the grid's connection. to_regclass() gives null for a missing table
    // where a plain select would fail.
    EXPECT_EQ(db::dmKUV().query(Conn::pgConnGrid, QStringLiteral("select to_regclass('pg_temp.stoc_la_data') is null as gone"))
                  .toBool(0, QStringLiteral("gone")),
              true);
    // pg_tables covers every schema, including the temporary ones of other sessions, so 0 also
    // rules out a snapshot left as an ordinary table.
    EXPECT_EQ(scalar(db.name(), QStringLiteral("select count(*) from pg_tables where tablename = 'stoc_la_data'")).toInt(), 0);

    // A period starting on the first of a month opens with the stock at the end of the previous one.
    search(f, QDate(2024, 4, 1), QDate(2024, 4, 30));
    // L1 holds what NIR-2 brought to it as well: 10 - 4 - 3 + 1.
    EXPECT_EQ(describeAll(f->rows()), (QStringList{"MED-A/L1 sold 2024-03-31 4", "MED-A/L2 sold 2024-03-31 3",
                                                   "MED-B/LB sold 2024-03-31 7", "MED-C/L3 sold 2024-03-31 3"}));

    // Leaves by the export bar: the spreadsheet holds the rows in their order.
    search(f, QDate(2024, 3, 1), QDate(2024, 3, 31));
    // The directory and the exported file are deleted when this object goes out of scope at the
    // end of the test.
    QTemporaryDir dir;
    // Chosen without an extension; the export adds .xlsx itself, as the name read back below
    // shows.
    const QString chosen = dir.filePath(QStringLiteral("anm"));
    // Replaces the file dialog with a function that returns the path at once. It captures chosen
    // by reference, so the previous dialog must be put back before this test ends.
    auto previous = ui::Tfrm_Export_Grid::setSaveDialog([&](QWidget *, const QString &, const QString &) { return chosen; });
    // Has to be prepared before the click, because click() does not return while the export window
    // is open; this presses its export button from inside.
    testing_support::whenModal([](QDialog *d) { static_cast<ui::Tfrm_Export_Grid *>(d)->btnExportaClick(); });
    f->exportBar()->btnExportGrid()->click();
    ui::Tfrm_Export_Grid::setSaveDialog(previous);
    const formats::XlsxSheet sheet = formats::readXlsxFirstSheet(chosen + QStringLiteral(".xlsx"));
    // The columns are found by the names in the sheet's first row, so the test does not depend on
    // their position. A name that is missing leaves -1, which the ASSERTs catch.
    int articolCol = -1, lotCol = -1;
    for (int c = 0; c < sheet.columnCount(); ++c) {
        if (sheet.value(0, c).toString() == QStringLiteral("articol"))
            articolCol = c;
        if (sheet.value(0, c).toString() == QStringLiteral("lot"))
            lotCol = c;
    }
    ASSERT_GE(articolCol, 0);
    ASSERT_GE(lotCol, 0);
    // Compared as ordered lists of article and batch. Row 0 holds the column names and is skipped,
    // as are sheet rows without an article, which are not rows of the report.
    QStringList exported, expected;
    for (int r = 1; r < sheet.rowCount(); ++r)
        if (!sheet.value(r, articolCol).toString().isEmpty())
            exported << sheet.value(r, articolCol).toString() + QLatin1Char('/') + sheet.value(r, lotCol).toString();
    for (int r = 0; r < f->rows().rowCount(); ++r)
        expected << f->rows().text(r, QStringLiteral("articol")) + QLatin1Char('/') + f->rows().text(r, QStringLiteral("lot"));
    EXPECT_EQ(exported, expected);
}

// Two programs searching at once each read their own stock snapshot.
TEST_F(Custody, AnmTwoClientsInterleavedEachSeeTheirOpening)
{
    sql(db.name(), QString::fromUtf8(martie2024));
    TfrmAnalizaVanzariANM *f = anm();
    // A second session on the same database. The steps of its search are sent one by one, so that
    // this program's whole search can run between them.
    OtherClient other(db.name());
    // The other program is half-way through its April search when this one searches March.
    other.exec(QStringLiteral("begin"));
    // The steps must keep this order: the snapshot is taken while data_sf is the last day before
    // the period, and only then are the real limits of April written. With the order reversed the
    // snapshot would be that of 30 April.
    other.exec(QStringLiteral("update data_list set data_sf = '2024-03-31'"));
    other.exec(QString::fromUtf8(analyses::sales::anmStocLaDataSnapshot));
    other.exec(QStringLiteral("update data_list set data_incep = '2024-04-01', data_sf = '2024-04-30'"));
    // The other session's transaction is still open with its data_list changed. If both programs
    // updated the same row, PostgreSQL would make this search wait for that transaction to end, so
    // coming back at all is part of the test.
    search(f, QDate(2024, 3, 1), QDate(2024, 3, 31));
    ASSERT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('\n')).toStdString();
    // The empty tip_doc picks the opening row; the sale of L1 by V-2 has the type FactCI.
    const int mine = rowOf(f->rows(), {{"articol", "MED-A"}, {"lot", "L1"}, {"tip_doc", ""}});
    ASSERT_GE(mine, 0);
    EXPECT_DOUBLE_EQ(f->rows().toDouble(mine, QStringLiteral("cant_sold")), 6.0);
    EXPECT_EQ(f->rows().date(mine, QStringLiteral("data_sortare")), QDate(2024, 2, 29));

    // The other session now finishes its April search. It must read its own snapshot of 31 March,
    // although this program has in the meantime made and dropped one of 29 February under the same
    // name.
    QSqlQuery q = other.exec(QString::fromUtf8(analyses::sales::TfrmAnalizaVanzariANM_Query));
    int openings = 0;
    while (q.next()) {
        // Receipts and sales have no cant_sold, so only opening rows are counted and checked.
        if (q.value(QStringLiteral("cant_sold")).isNull())
            continue;
        ++openings;
        EXPECT_EQ(q.value(QStringLiteral("data_sortare")).toDate(), QDate(2024, 3, 31));
        if (q.value(QStringLiteral("articol")).toString() == QStringLiteral("MED-A")
            && q.value(QStringLiteral("lot")).toString() == QStringLiteral("L1")) {
            EXPECT_DOUBLE_EQ(q.value(QStringLiteral("cant_sold")).toDouble(), 4.0);
        }
    }
    // Four batches have stock at the end of March: L1 and L2 of MED-A, LB of MED-B and L3 of
    // MED-C. The count guards against a loop that met no opening row and so checked nothing.
    EXPECT_EQ(openings, 4);
    other.exec(QStringLiteral("commit"));

    // And the other way round: this program's search does not disturb the other's period.
    QSqlQuery dl = other.exec(QStringLiteral("select data_incep, data_sf from data_list"));
    ASSERT_TRUE(dl.next());
    EXPECT_EQ(dl.value(0).toDate(), QDate(2024, 4, 1));
    // The same April search, now by this program, must reach the same 4 pieces of L1 that the
    // other session read.
    search(f, QDate(2024, 4, 1), QDate(2024, 4, 30));
    const int april = rowOf(f->rows(), {{"articol", "MED-A"}, {"lot", "L1"}, {"tip_doc", ""}});
    ASSERT_GE(april, 0);
    EXPECT_DOUBLE_EQ(f->rows().toDouble(april, QStringLiteral("cant_sold")), 4.0);
}

// A failure half-way rolls back: data_list keeps its period, the server's text shows, the grid stays.
TEST_F(Custody, AnmFailureKeepsThePeriodAndTheGrid)
{
    sql(db.name(), QString::fromUtf8(martie2024));
    TfrmAnalizaVanzariANM *f = anm();
    // A good search first, so that there is a period and a filled grid which the failing one could
    // spoil.
    search(f, QDate(2024, 3, 1), QDate(2024, 3, 31));
    ASSERT_TRUE(h.sink->shown.empty());
    // Taken as texts before the failure, so the later comparison does not depend on what the form
    // does with its rows.
    const QStringList before = describeAll(f->rows());
    ASSERT_FALSE(before.isEmpty());

    // Makes the search fail inside the server: the real view is put aside under another name, and
    // one that raises an exception when it is read takes its place. The form itself is not
    // touched, so it goes through its normal error path.
    sql(db.name(), QStringLiteral(
        "create function t_stoc_indisponibil() returns boolean language plpgsql as "
        "$$ begin raise exception 'stoc indisponibil la data ceruta'; end $$; "
        "alter view view_stoc_la_data rename to view_stoc_la_data_t; "
        "create view view_stoc_la_data as select * from view_stoc_la_data_t where t_stoc_indisponibil()"));
    search(f, QDate(2024, 4, 1), QDate(2024, 4, 30));
    ASSERT_EQ(h.sink->shown.size(), 1u);
    EXPECT_TRUE(h.sink->shown[0].text.contains(QStringLiteral("stoc indisponibil la data ceruta"))) << h.sink->shown[0].text.toStdString();
    // The failed search asked for April. Finding March here shows that its change of data_list was
    // undone together with the rest of the transaction.
    EXPECT_EQ(dataListPeriod(), std::make_pair(QDate(2024, 3, 1), QDate(2024, 3, 31)));
    EXPECT_EQ(describeAll(f->rows()), before);
    // The connection is usable again: no transaction was left open.
    EXPECT_EQ(db::dmKUV().query(Conn::pgConnGrid, QStringLiteral("select count(*) as n from data_list")).toInt(0, QStringLiteral("n")), 1);

    // Removes the expected message, so that the check after the next search sees only new ones.
    h.sink->shown.clear();
    // The replacement has to be dropped first, because the real view can take its name back only
    // when that name is free. The April search that has just failed is then repeated and must
    // succeed.
    sql(db.name(), QStringLiteral("drop view view_stoc_la_data; alter view view_stoc_la_data_t rename to view_stoc_la_data"));
    search(f, QDate(2024, 4, 1), QDate(2024, 4, 30));
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dataListPeriod(), std::make_pair(QDate(2024, 4, 1), QDate(2024, 4, 30)));
}

// Over the demo: for every medicine batch, opening + receipts - sales = the stock at the end.
TEST_F(Custody, AnmDemoMedicinesBalance)
{
    // The month of the latest receipt is used, so that the period is sure to contain one whatever
    // dates the demo data has.
    const QDate last = scalar(db.name(), QStringLiteral("select max(data_doc) from doc where tip_doc = 'NIR'")).toDate();
    ASSERT_TRUE(last.isValid());
    const QDate start(last.year(), last.month(), 1);
    // The first of the next month less one day gives the last day for any length of month: 1
    // February 2024 leads to 1 March and back to 29 February.
    const QDate end = start.addMonths(1).addDays(-1);
    TfrmAnalizaVanzariANM *f = anm();
    search(f, start, end);
    ASSERT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('\n')).toStdString();
    QHash<QString, double> balance;
    int receipts = 0, sales = 0;
    const db::RowSet &rows = f->rows();
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString key = rows.text(r, QStringLiteral("articol")) + QLatin1Char('|') + rows.text(r, QStringLiteral("lot"));
        // A row fills one of the three quantities and the others count as 0, so the sum over a
        // batch's rows is opening plus receipts less sales. For L1 in the seeded March above that
        // would be 6 - 3 = 3.
        balance[key] += rows.toDouble(r, QStringLiteral("cant_sold")) + rows.toDouble(r, QStringLiteral("cant_i"))
                        - rows.toDouble(r, QStringLiteral("cant_stoc"));
        // The comparison yields 0 or 1, so these count the rows with a receipt and the rows with a
        // sale.
        receipts += !rows.text(r, QStringLiteral("cant_i")).isEmpty();
        sales += !rows.text(r, QStringLiteral("cant_stoc")).isEmpty();
    }
    // Without movements the balance would hold trivially, opening stock being equal to closing
    // stock; at least one receipt and one sale make it a real test.
    EXPECT_GT(receipts, 0);
    EXPECT_GT(sales, 0);
    // The reference comes from the stock function at the last day of the period and not from the
    // report's own query. Batches whose stock is zero are left out here, which the first
    // comparison below has to allow for.
    const db::RowSet closing = testing_support::sql(db.name(), QStringLiteral(
        "select s.articol, s.lot, sum(s.cant_sold) as cant "
        "  from o_stoc_loturi(:d) s join articol a on a.articol = s.articol "
        " where a.cod_cnpm is not null group by 1, 2 having sum(s.cant_sold) <> 0"),
        {{QStringLiteral("d"), end}});
    ASSERT_GT(closing.rowCount(), 0);
    QHash<QString, double> expected;
    for (int r = 0; r < closing.rowCount(); ++r)
        expected[closing.text(r, QStringLiteral("articol")) + QLatin1Char('|') + closing.text(r, QStringLiteral("lot"))] =
            closing.toDouble(r, QStringLiteral("cant"));
    // Medicines are the articles that have a cod_cnpm. The report may list others too, and those
    // have no counterpart in the closing stock selected above, so they must be passed over.
    const db::RowSet medicines = testing_support::sql(db.name(), QStringLiteral("select articol from articol where cod_cnpm is not null"));
    QSet<QString> isMedicine;
    for (int r = 0; r < medicines.rowCount(); ++r)
        isMedicine << medicines.text(r, QStringLiteral("articol"));
    // A batch sold out by the end of the period is missing from expected; value() then gives 0,
    // which is just what its balance must be. The small tolerance is for adding decimals as
    // doubles.
    for (auto it = balance.cbegin(); it != balance.cend(); ++it) {
        if (!isMedicine.contains(it.key().section(QLatin1Char('|'), 0, 0)))
            continue;
        EXPECT_NEAR(it.value(), expected.value(it.key()), 1e-6) << it.key().toStdString();
    }
    // The other direction: a batch that has stock but is missing from the report would go
    // unnoticed in the loop above.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_TRUE(balance.contains(it.key())) << it.key().toStdString();
}

namespace {

// April 2024, goods in custody from Editura X SRL (receipt R-1 with the supplier's discount per
// line), sold on issued invoices booked into stock: CARTE-1 (no shelf price, 10 at 19 %, 25 %
// off) 3 pieces; CARTE-2 (3.3333 at 10 % off) 1,000 pieces; CARTE-3 sold 2 and taken back;
// CARTE-4 on a delivery note and the invoice made from it; CARTE-AB from warehouse AB; a
// service line.
const char *const aprilie2024 = R"sql(
insert into magazie (magazie, den_magazie) values ('AB', 'Depozit AB');
insert into articol (articol, cod_art, um, proc_tva, pret_vanz_lei, pret_amanunt, da_nu_stocabil, cod_la_producator) values
    ('CARTE-1', 'C1', 'buc', 19, 10, null, true, 'P-C1'),
    ('CARTE-2', 'C2', 'buc', 9, 3.3333, 4.00, true, 'P-C2'),
    ('CARTE-3', 'C3', 'buc', 9, 20, 22, true, null),
    ('CARTE-4', 'C4', 'buc', 9, 30, 33, true, null),
    ('CARTE-AB', 'CA', 'buc', 9, 40, 44, true, null),
    ('SERV-C', 'SC', 'buc', 19, 15, null, false, null);
update articol set isbn_carte = '978-973-0-00001-1', autor_carte = 'Autor Unu', an_aparitie_carte = 2020 where articol = 'CARTE-1';
insert into partener (partener, da_nu_persoana_juridica) values ('Editura X SRL', true), ('Librăria Y SRL', true);
insert into doc (data_doc, tip_doc, nr_doc, partener, magazie_sursa, magazie_dest, data_listare, data_stoc, tip_doc_baza, nr_doc_baza, data_doc_baza) values
    ('2024-03-25', 'FactFI', 'R-1', 'Editura X SRL', null, 'M01', '2024-03-25 10:00', '2024-03-25 10:00', null, null, null),
    ('2024-04-10', 'FactCI', 'S-1', 'Librăria Y SRL', 'M01', null, '2024-04-10 10:00', '2024-04-10 10:00', null, null, null),
    ('2024-04-11', 'FactCI', 'S-2', 'Librăria Y SRL', 'M01', null, '2024-04-11 10:00', '2024-04-11 10:00', null, null, null),
    ('2024-04-12', 'AVZ_C', 'AV-1', 'Librăria Y SRL', 'M01', null, '2024-04-12 10:00', '2024-04-12 10:00', null, null, null),
    ('2024-04-14', 'FactCI', 'S-3', 'Librăria Y SRL', 'M01', null, '2024-04-14 10:00', '2024-04-14 10:00', 'AVZ_C', 'AV-1', '2024-04-12'),
    ('2024-04-15', 'FactCI', 'S-4', 'Librăria Y SRL', 'AB', null, '2024-04-15 10:00', '2024-04-15 10:00', null, null, null);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_discont_emitent, magazie_sursa, data_doc_init, tip_doc_init, nr_doc_init, scv_init) values
    ('2024-03-25', 'FactFI', 'R-1', 1, 'CARTE-1', 10, 7.5, 25, null, null, null, null, null),
    ('2024-03-25', 'FactFI', 'R-1', 2, 'CARTE-2', 2000, 3, 10, null, null, null, null, null),
    ('2024-03-25', 'FactFI', 'R-1', 3, 'CARTE-3', 5, 15, null, null, null, null, null, null),
    ('2024-03-25', 'FactFI', 'R-1', 4, 'CARTE-4', 5, 25, null, null, null, null, null, null),
    ('2024-03-25', 'FactFI', 'R-1', 5, 'CARTE-AB', 5, 30, null, 'AB', null, null, null, null),
    ('2024-04-10', 'FactCI', 'S-1', 1, 'CARTE-1', 3, 10, null, null, '2024-03-25', 'FactFI', 'R-1', 1),
    ('2024-04-10', 'FactCI', 'S-1', 2, 'CARTE-2', 1000, 3.3333, null, null, '2024-03-25', 'FactFI', 'R-1', 2),
    ('2024-04-10', 'FactCI', 'S-1', 3, 'CARTE-3', 2, 20, null, null, '2024-03-25', 'FactFI', 'R-1', 3),
    ('2024-04-10', 'FactCI', 'S-1', 4, 'SERV-C', 1, 15, null, null, null, null, null, null),
    ('2024-04-11', 'FactCI', 'S-2', 1, 'CARTE-3', -2, 20, null, null, '2024-03-25', 'FactFI', 'R-1', 3),
    ('2024-04-12', 'AVZ_C', 'AV-1', 1, 'CARTE-4', 1, 30, null, null, '2024-03-25', 'FactFI', 'R-1', 4),
    ('2024-04-14', 'FactCI', 'S-3', 1, 'CARTE-4', 1, 30, null, null, '2024-03-25', 'FactFI', 'R-1', 4),
    ('2024-04-15', 'FactCI', 'S-4', 1, 'CARTE-AB', 1, 40, null, null, '2024-03-25', 'FactFI', 'R-1', 5);
insert into doc_creare (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, data_doc, tip_doc, nr_doc)
values ('2024-04-12', 'AVZ_C', 'AV-1', '2024-04-14', 'FactCI', 'S-3');
)sql";

// May 2024: the problem-invoice cases. P-A issued with a stockable line, not booked into
// stock; P-B issued and booked; P-C without lines, not issued; P-D like P-A but made from a
// delivery note; P-E like P-A but cancelled; a second P-B (another day) without lines, not
// issued; P-G issued without lines.
const char *const mai2024 = R"sql(
insert into articol (articol, cod_art, um, proc_tva, pret_vanz_lei, da_nu_stocabil) values ('CARTE-M', 'CM', 'buc', 9, 10, true);
insert into partener (partener, da_nu_persoana_juridica) values ('Client Mai SRL', true);
insert into doc (data_doc, tip_doc, nr_doc, partener, magazie_sursa, val_mon, data_listare, data_stoc, data_anulare) values
    ('2024-05-02', 'AVZ_C', 'AV-M', 'Client Mai SRL', 'M01', 10, '2024-05-02 10:00', '2024-05-02 10:00', null),
    ('2024-05-03', 'FactCI', 'P-A', 'Client Mai SRL', 'M01', 10, '2024-05-03 10:00', null, null),
    ('2024-05-03', 'FactCI', 'P-B', 'Client Mai SRL', 'M01', 10, '2024-05-03 10:00', '2024-05-03 10:00', null),
    ('2024-05-04', 'FactCI', 'P-C', 'Client Mai SRL', 'M01', 0, null, null, null),
    ('2024-05-05', 'FactCI', 'P-D', 'Client Mai SRL', 'M01', 10, '2024-05-05 10:00', null, null),
    ('2024-05-06', 'FactCI', 'P-E', 'Client Mai SRL', 'M01', 10, '2024-05-06 10:00', null, '2024-05-06 18:00'),
    ('2024-05-07', 'FactCI', 'P-B', 'Client Mai SRL', 'M01', 0, null, null, null),
    ('2024-05-08', 'FactCI', 'P-G', 'Client Mai SRL', 'M01', 0, '2024-05-08 10:00', null, null);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret) values
    ('2024-05-02', 'AVZ_C', 'AV-M', 1, 'CARTE-M', 1, 10),
    ('2024-05-03', 'FactCI', 'P-A', 1, 'CARTE-M', 1, 10),
    ('2024-05-03', 'FactCI', 'P-B', 1, 'CARTE-M', 1, 10),
    ('2024-05-05', 'FactCI', 'P-D', 1, 'CARTE-M', 1, 10),
    ('2024-05-06', 'FactCI', 'P-E', 1, 'CARTE-M', 1, 10);
insert into doc_creare (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, data_doc, tip_doc, nr_doc)
values ('2024-05-02', 'AVZ_C', 'AV-M', '2024-05-05', 'FactCI', 'P-D');
)sql";

// Names an invoice by month, day and number, because the number alone is not unique: the May data
// has a P-B on the 3rd and another on the 7th, which read "05-03 P-B" and "05-07 P-B".
QStringList problemKeys(const db::RowSet &rows)
{
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r)
        out << rows.date(r, QStringLiteral("data_doc")).toString(QStringLiteral("MM-dd")) + QLatin1Char(' ')
                   + rows.text(r, QStringLiteral("nr_doc"));
    return out;
}

} // namespace

// Entry prices from the supplier's discount, shelf prices, netting and warehouse AB.
TEST_F(Custody, ConsignmentValuesAtTheSuppliersEntryPrice)
{
    sql(db.name(), QString::fromUtf8(aprilie2024));
    auto *f = form<TfrmAnalizaVanzariPeFurnizoriCumulatPeProduse>(QStringLiteral("TfrmAnalizaVanzariPeFurnizoriCumulatPeProduse"));
    f->show();
    search(f, QDate(2024, 4, 1), QDate(2024, 4, 30));
    ASSERT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('\n')).toStdString();
    const db::RowSet &rows = f->rows();
    // CARTE-1 has no shelf price, so it shows 10 plus 19 % = 11.90; its entry price is 10 less 25
    // % = 7.50, for 3 pieces 22.50. CARTE-2 enters at 3.3333 less 10 % = 2.99997, shown as 3.0000,
    // but its value for 1000 pieces is 2999.97 and not 3000.00, so the value must be computed
    // before the price is rounded.
    const struct {
        const char *articol, *pret, *rabat, *cant, *pretIntrare, *valIntrare;
    } cases[] = {
        {"CARTE-1", "11.90", "25", "3", "7.5000", "22.50"},
        {"CARTE-2", "4.00", "10", "1000", "3.0000", "2999.97"},
        {"CARTE-4", "33.00", "0", "1", "30.0000", "30.00"}, // the delivery note moved it, not the invoice
    };
    // Only this supplier's rows are collected, as the database may hold sales of others. The list
    // also fixes the order of the articles.
    QStringList seen;
    for (int r = 0; r < rows.rowCount(); ++r)
        if (rows.text(r, QStringLiteral("furnizor")) == QStringLiteral("Editura X SRL"))
            seen << rows.text(r, QStringLiteral("articol"));
    EXPECT_EQ(seen, (QStringList{"CARTE-1", "CARTE-2", "CARTE-4"})); // CARTE-3 nets to 0; AB and the service are out
    double total = 0;
    for (const auto &c : cases) {
        // Each article appears once, with its sales added up, so the name is enough to find its
        // row; the ASSERT keeps a -1 from being used as an index.
        const int r = rowOf(rows, {{"articol", QLatin1String(c.articol)}});
        ASSERT_GE(r, 0) << c.articol;
        EXPECT_EQ(rows.text(r, QStringLiteral("furnizor")), QStringLiteral("Editura X SRL")) << c.articol;
        EXPECT_DOUBLE_EQ(rows.toDouble(r, QStringLiteral("pret")), QString::fromLatin1(c.pret).toDouble()) << c.articol;
        EXPECT_DOUBLE_EQ(rows.toDouble(r, QStringLiteral("rabat_i")), QString::fromLatin1(c.rabat).toDouble()) << c.articol;
        EXPECT_DOUBLE_EQ(rows.toDouble(r, QStringLiteral("cant")), QString::fromLatin1(c.cant).toDouble()) << c.articol;
        EXPECT_DOUBLE_EQ(rows.toDouble(r, QStringLiteral("pret_intrare")), QString::fromLatin1(c.pretIntrare).toDouble()) << c.articol;
        EXPECT_DOUBLE_EQ(rows.toDouble(r, QStringLiteral("val_intrare")), QString::fromLatin1(c.valIntrare).toDouble()) << c.articol;
        total += rows.toDouble(r, QStringLiteral("val_intrare"));
    }
    const int c1 = rowOf(rows, {{"articol", "CARTE-1"}});
    EXPECT_EQ(rows.text(c1, QStringLiteral("isbn_carte")), QStringLiteral("978-973-0-00001-1"));
    EXPECT_EQ(rows.date(c1, QStringLiteral("data_incep_list")), QDate(2024, 4, 1));
    // The footer adds up the whole grid, whatever the supplier, so it is compared with a sum over
    // all rows and not with total, which covers only the three articles. Half a hundredth is
    // allowed for rounding.
    EXPECT_NEAR(f->grid()->footerValue(f->grid()->columnIndex(QStringLiteral("val_intrare"))).toDouble(),
                [&] { double s = 0; for (int r = 0; r < rows.rowCount(); ++r) s += rows.toDouble(r, QStringLiteral("val_intrare")); return s; }(),
                0.005);
    // 22.50 + 2999.97 + 30.00.
    EXPECT_NEAR(total, 3052.47, 0.001);
}

TEST_F(Custody, ProblemInvoicesOfThePeriod)
{
    sql(db.name(), QString::fromUtf8(mai2024));
    // The query is run here without the form, so the period it reads has to be put into data_list
    // by hand, on the same connection.
    db::dmKUV().exec(Conn::pgConn, QStringLiteral("update data_list set data_incep = '2024-05-01', data_sf = '2024-05-31'"));
    // The second P-B tests the key: it has no lines of its own, and if lines were matched by
    // number alone, it would borrow the one of 3 May and drop out of the list.
    const db::RowSet rows = db::dmKUV().query(Conn::pgConn, QString::fromUtf8(analyses::sales::dsDocNeoperate_Query));
    // (a) listed, (b) booked: not, (c) listed, (d) from a delivery note: not, (e) cancelled: not,
    // a line-less invoice numbered like another's lines: listed, (g) issued without lines: not.
    EXPECT_EQ(problemKeys(rows), (QStringList{"05-03 P-A", "05-04 P-C", "05-07 P-B"}));
    // indexOf() gives -1 for a column the query does not return, so a renamed or dropped column is
    // reported by name.
    for (const char *column : {"partener", "val_mon", "data_listare", "data_stoc", "tip_doc"})
        EXPECT_GE(rows.indexOf(QLatin1String(column)), 0) << column;
}

// What the form offers after a search with problems, a clean one and a new show; the problem
// window follows the searches and is emptied when the analysis closes.
TEST_F(Custody, ConsignmentButtonsFollowTheProblemInvoices)
{
    // Both months are loaded because the test needs one period of each kind: May has problem
    // invoices, April has none.
    sql(db.name(), QString::fromUtf8(aprilie2024));
    sql(db.name(), QString::fromUtf8(mai2024));
    // The form proposes the first of the current month up to today, so with the clock held at 17
    // May the dates are 1 and 17 May. It must be set before the form is shown.
    FixedClock clock(QDate(2024, 5, 17));
    // Records what the program asks the system to open instead of opening it; the earlier shell is
    // kept and put back once the help button has been tested.
    auto shellStandIn = std::make_shared<RecordingShell>();
    const auto previousShell = platform::setShell(shellStandIn);
    auto *f = form<TfrmAnalizaVanzariPeFurnizoriCumulatPeProduse>(QStringLiteral("TfrmAnalizaVanzariPeFurnizoriCumulatPeProduse"));
    f->show();
    EXPECT_EQ(f->dataIncep()->date(), QDate(2024, 5, 1));
    EXPECT_EQ(f->dataSf()->date(), QDate(2024, 5, 17));
    EXPECT_EQ(f->heading()->text(),
              QStringLiteral("  Analiza vanzari marfa in custodie pe furnizori cumulat pe produse (produse stocabile)test  "));

    // One flag for each control whose visibility depends on the last search. The defaulted
    // comparison covers all of them, so a state is checked as a whole and a single wrong control
    // fails the test.
    struct State {
        bool warning, view, exportGrid, open, print, layout, labelNo, lastFileCaption, lastFile;
        bool operator==(const State &) const = default;
    };
    // Reads the controls anew at each call. isVisible() is true only while the form itself is on
    // screen, so this makes sense only between show() and close().
    const auto state = [f] {
        return State{f->lblFacturiProbleme()->isVisible(), f->btnVizualizareFacturi()->isVisible(),
                     f->exportBar()->btnExportGrid()->isVisible(), f->exportBar()->btnDeschide()->isVisible(),
                     f->btnPrint()->isVisible(), f->btnLayout()->isVisible(), f->LabelNo()->isVisible(),
                     f->lblUltimulFisier()->isVisible(), f->exportBar()->lblExportString()->isVisible()};
    };
    // The three states in the order of the fields above. With problems only the warning and the
    // view button remain; a clean search turns every flag round. On the first show exporting and
    // printing are offered, but not yet the layout button, the count and the caption of the last
    // file.
    const State onShow{false, false, true, true, true, false, false, false, true};
    const State withProblems{true, true, false, false, false, false, false, false, false};
    const State clean{false, false, true, true, true, true, true, true, true};
    EXPECT_TRUE(state() == onShow);

    search(f, QDate(2024, 5, 1), QDate(2024, 5, 31));
    ASSERT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(state() == withProblems);
    EXPECT_GT(f->rows().rowCount(), 0); // the result stays in the grid
    // The same three invoices the query gave when run directly in the test before, this time
    // reached through the form's search.
    EXPECT_EQ(problemKeys(f->problemInvoices()), (QStringList{"05-03 P-A", "05-04 P-C", "05-07 P-B"}));

    f->btnVizualizareFacturi()->click();
    auto *window = qobject_cast<TfrmFacturiNelistateNeoperateInStoc *>(
        ui::FormRegistry::instance().instanceOf(QStringLiteral("TfrmFacturiNelistateNeoperateInStoc")));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // Not modal, so the user can go on searching in the analysis while the window is open; the
    // next steps depend on this.
    EXPECT_FALSE(window->isModal());
    // The window's grid has to show the three invoices that problemInvoices() holds.
    EXPECT_EQ(window->grid()->source()->rowCount(), 3);

    search(f, QDate(2024, 4, 1), QDate(2024, 4, 30));
    EXPECT_TRUE(state() == clean);
    EXPECT_EQ(f->LabelNo()->text(), QStringLiteral("Nr.Inregistrari:%1").arg(f->rows().rowCount()));
    EXPECT_EQ(window->grid()->source()->rowCount(), 0); // the window follows

    // Back to the month with problems while the window is still open: its rows must return without
    // another click on the view button.
    search(f, QDate(2024, 5, 1), QDate(2024, 5, 31));
    EXPECT_TRUE(state() == withProblems);
    EXPECT_EQ(window->grid()->source()->rowCount(), 3);
    f->btnVizualizareFacturi()->click();
    // The second click must bring up the window that is already there; a new one would leave two
    // lists and make the pointer held here stale.
    EXPECT_EQ(ui::FormRegistry::instance().instanceOf(QStringLiteral("TfrmFacturiNelistateNeoperateInStoc")), window);

    f->btnHelp()->click();
    EXPECT_EQ(shellStandIn->calls,
              QStringList{"open http://localhost/help/frmAnalizaVanzariPeFurnizoriCumulatPeProduse.html"});
    platform::setShell(previousShell);

    f->close();
    EXPECT_EQ(window->grid()->source()->rowCount(), 0); // both queries closed with the analysis
    // The analysis form's own grid is emptied too, so the next show starts without old rows.
    EXPECT_EQ(f->grid()->source()->rowCount(), 0);
    f->show();
    // The last search covered May up to the 31st, and the new show sets the dates from the clock
    // again.
    EXPECT_EQ(f->dataIncep()->date(), QDate(2024, 5, 1));
    // A new show hides the warning, the count, the caption, the layout button and the view
    // button; the export buttons stay as the last search left them.
    const State shownAfterProblems{false, false, false, false, false, false, false, false, true};
    // Differs from the first show in exporting, opening and printing, which the last search, one
    // with problems, had hidden. The name of the last file is visible again, since showing the
    // form turns it on.
    EXPECT_TRUE(state() == shownAfterProblems);
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('\n')).toStdString();
}
