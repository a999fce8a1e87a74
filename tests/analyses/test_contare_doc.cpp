/*
 * Runs the accounting analysis window against a test database and checks what it shows, writes and
 * calls on the server. The fixture loads the January 2032 entries before each test and sets the
 * global period to that month. Most tests then take the form from the registry, search or press a
 * button, and compare three kinds of result: the grid's cells, the messages gathered in h.sink,
 * and the rows of contare_apel, where the server functions leave their calls. Answers for those
 * functions are planted in contare_raspuns. Steps within a test build on each other, because the
 * sink, the call table and the form keep their state until something clears them.
 */
#include "analyses/accounting/contare_doc_form.h"
#include "db/dm_kuv.h"
#include "platform/folders.h"
#include "form_helpers.h"
#include "recording_shell.h"
#include "shell/login_state.h"
#include "shell/menu_dispatch.h"
#include "test_support.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using analyses::accounting::TfrmContare_Doc;
using analyses::accounting::TfrmDepozit_bancar_curs_verif;
using shell::gl;
using testing_support::scalar;
using testing_support::sql;

namespace {

// January 2032, far from the demo's documents. Customer invoices on both ends of the month, each
// with entries: a sale and its VAT booked right, an account missing from the chart, an entry
// without its credit account, an unbalanced document and an entry without a journal; entries
// of the months around it.
const char *const entries = R"sql(
insert into capitol_bugetar (capitol_bugetar, den_capitol_bugetar) values ('CB-T', 'Capitol test');
insert into conta (conts, conta, den_conta) values ('411', '411.01', 'Clienti'), ('707', '707.01', 'Venituri'),
  ('4427', '4427.01', 'TVA colectata') on conflict do nothing;
update conta set capitol_bugetar = null where conts = '411' and conta = '411.01';
update conta set capitol_bugetar = 'CB-T' where conts = '707' and conta = '707.01';
delete from conta where conts = '709' and conta = '709.99';
delete from conta_lang where (conts, conta) in (('411', '411.01'), ('4427', '4427.01'), ('707', '707.01'));
insert into conta_lang (conts, conta, lang, den_conta_lang) values
  ('411', '411.01', 'engleza', 'Domestic customers'), ('4427', '4427.01', 'engleza', 'Output VAT'),
  ('707', '707.01', 'franceza', 'Ventes');
insert into canal_vanzare (canal_vanzare, gr_canal_vanzare) values ('Online C', 'Digital C');
insert into grupa_articol (grupa_articol) values ('Grupa C');
insert into articol (articol, cod_art, um, grupa_articol) values ('ART-C1', 'C1', 'buc', 'Grupa C');
insert into partener (partener) values ('Client C');
update tip_doc set conts_cr_implicit = '707', conta_cr_implicit = '707.01' where tip_doc = 'FactCI';
insert into doc (data_doc, tip_doc, nr_doc, partener, da_nu_validat_contabil, data_listare) values
  ('2032-01-05', 'FactCI', 'CD-1', 'Client C', true, null),
  ('2032-01-01', 'FactCI', 'CD-2', 'Client C', false, '2032-01-01'),
  ('2032-01-15', 'FactCI', 'CD-3', null, false, '2032-01-15'),
  ('2032-01-10', 'FactCI', 'CD-4', 'Client C', false, '2032-01-10'),
  ('2032-01-31', 'FactCI', 'CD-5', 'Client C', false, '2032-01-31'),
  ('2031-12-31', 'FactCI', 'CD-0', 'Client C', false, '2031-12-31'),
  ('2032-02-01', 'FactCI', 'CD-9', 'Client C', false, '2032-02-01');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, canal_vanzare, tara_vanzare) values
  ('2032-01-05', 'FactCI', 'CD-1', 1, 'ART-C1', 1, 100, 'Online C', 'RO');
insert into doc_contare (data_doc, tip_doc, nr_doc, scv, valoare_lei, partener, conts_db, conta_db, conts_cr, conta_cr,
                         valoare_db, valoare_cr, jurnal, aplicatie, articol) values
  ('2032-01-05', 'FactCI', 'CD-1', 1, 100, 'Client C', '411', '411.01', '707', '707.01', null, null, 'VZ', 'Vanzari', 'ART-C1'),
  ('2032-01-05', 'FactCI', 'CD-1', 1, 19, 'Client C', '411', '411.01', '4427', '4427.01', null, null, 'VZ', 'Vanzari', 'ART-C1'),
  ('2032-01-01', 'FactCI', 'CD-2', null, 10, null, '411', '411.01', '709', '709.99', null, null, 'VZ', 'Vanzari', null),
  ('2032-01-15', 'FactCI', 'CD-3', null, 25, null, '411', '411.01', null, null, null, null, 'VZ', 'Vanzari', null),
  ('2032-01-10', 'FactCI', 'CD-4', null, 5, null, '411', '411.01', '707', '707.01', 5, 4, 'VZ', 'Vanzari', null),
  ('2032-01-31', 'FactCI', 'CD-5', null, 3, null, '411', '411.01', '707', '707.01', null, null, null, 'Vanzari', null),
  ('2031-12-31', 'FactCI', 'CD-0', null, 1000, null, '411', '411.01', '707', '707.01', null, null, 'VZ', 'Vanzari', null),
  ('2032-02-01', 'FactCI', 'CD-9', null, 2000, null, '411', '411.01', '707', '707.01', null, null, 'VZ', 'Vanzari', null);
delete from depozit_bancar_fond;
delete from depozit_bancar;
update eu set tip_contabilitate = 'OMFP 1802/2014', cod_cci = 'RO12345678';
)sql";

// Entries sit on both limits and one day outside them, so a period that is off by one day shows in
// the sum: losing CD-2 or CD-5 takes away 10 or 3, letting in CD-0 or CD-9 adds 1000 or 2000.
const QDate jan1(2032, 1, 1);
const QDate jan31(2032, 1, 31);

// The shown rows' values of a column, in the grid's order.
QStringList column(const TfrmContare_Doc *f, const char *field)
{
    // The loop counts display positions, not source rows, so after a sort or a filter the list
    // holds just what the operator sees, in that order.
    QStringList out;
    const int c = f->grid()->columnIndex(QLatin1String(field));
    for (int p = 0; p < int(f->grid()->engine().rows().size()); ++p)
        out << f->grid()->cellText(p, c);
    return out;
}

// "function args" of every recorded call of the accounting run's server functions, in order.
QStringList calls(const QString &database)
{
    // A function recorded without arguments gives an empty second part, and trimmed() drops the
    // blank left behind it. The expected text is then the bare name, as for
    // o_gen_genereaza_depozite_ist_dob.
    QStringList out;
    const db::RowSet rows = sql(database, QStringLiteral("select functie, coalesce(argumente, '') as a from contare_apel order by cand"));
    for (int r = 0; r < rows.rowCount(); ++r)
        out << (rows.text(r, QStringLiteral("functie")) + QLatin1Char(' ') + rows.text(r, QStringLiteral("a"))).trimmed();
    return out;
}

// Counts the modal windows that open meanwhile, and closes each.
class ModalWatch {
public:
    // A modal dialog runs its own event loop and would hold the test inside Cauta(). The timer
    // keeps firing in that loop, so the dialog is rejected from there and the search can return.
    ModalWatch()
    {
        // The lambda captures this without a context object. That works because the timer is a
        // member: it is destroyed with the watch, and the connection goes with it.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The cast leaves alone a modal widget that is not a QDialog, since reject() exists
            // only there.
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                ++count;
                d->reject();
            }
        });
        m_timer.start(10);
    }
    int count = 0;

private:
    QTimer m_timer;
};

} // namespace

// The window that corrects a document: it only says which document it was asked for.
class CorrectionStandIn : public QWidget {
    Q_OBJECT
public:
    // One text per call, so a test sees both how many times the window was asked and for which
    // document.
    QStringList opened;
    Q_INVOKABLE void openDocument(const QDate &dataDoc, const QString &tipDoc, const QString &nrDoc)
    {
        // Joins the three key parts of a document as date|type|number, for example
        // 2032-01-01|FactCI|CD-2.
        opened << dataDoc.toString(Qt::ISODate) + QLatin1Char('|') + tipDoc + QLatin1Char('|') + nrDoc;
    }
};

class ContareDoc : public testing_support::ConnectedTest {
protected:
    void SetUp() override
    {
        // The base class goes first, because the next line already needs the database that db
        // names.
        ConnectedTest::SetUp();
        sql(db.name(), QLatin1String(entries));
        // The period boxes are expected to open on these dates, so they must be set before form()
        // shows the window. They are global state, hence set again for each test.
        gl().glData_co_incep = QDateTime(jan1, QTime(0, 0));
        gl().glData_co = gl().glData_co_incep;
        gl().glData_co_sf = QDateTime(jan31, QTime(0, 0));
    }
    TfrmContare_Doc *form()
    {
        // The window is really shown, because isVisible() is false for every child of a hidden
        // window and the visibility checks would then prove nothing.
        auto *f = ui::FormRegistry::instance().get<TfrmContare_Doc>(QStringLiteral("TfrmContare_Doc"));
        f->show();
        return f;
    }
    // The period the client's data_list row holds.
    QString dataList()
    {
        // Reads through the client's own connection, not through sql() and the database name, so
        // the result is the period as the client sees it. Inside the class, db is also a member;
        // db:: still finds the namespace because only namespaces and types are looked up before
        // the two colons.
        const db::RowSet r = db::dmKUV().query(db::Conn::pgConn, QStringLiteral("select data_incep, data_sf from data_list"));
        return r.date(0, QStringLiteral("data_incep")).toString(Qt::ISODate) + QLatin1Char(' ')
               + r.date(0, QStringLiteral("data_sf")).toString(Qt::ISODate);
    }
};

// The month's entries in the accounts' order with the computed columns and sums; the error
// filter keeps the entry without a journal and one row per error.
TEST_F(ContareDoc, TheMonthsEntriesWithTheirComputedColumnsSumsAndErrors)
{
    TfrmContare_Doc *f = form();
    EXPECT_EQ(f->dataIncep()->date(), jan1);
    EXPECT_EQ(f->dataSf()->date(), jan31);
    EXPECT_EQ(f->ComboBox1()->currentText(), QStringLiteral("conts"));
    // The search button is hidden, so the tests start the search by calling Cauta() directly.
    EXPECT_FALSE(f->btnCauta()->isVisible());
    f->Cauta();
    EXPECT_TRUE(h.sink->texts().isEmpty()) << h.sink->texts().join(';').toStdString();
    EXPECT_EQ(dataList(), QStringLiteral("2032-01-01 2032-01-31"));

    // All debit accounts are 411.01, so the credit account decides the order. Accounts compare as
    // text, which puts 4427 before 707, and the entry without a credit account comes last. CD-1
    // appears twice, its VAT row of 19 ahead of its sale of 100.
    EXPECT_EQ(column(f, "nr_doc"), (QStringList{"CD-1", "CD-1", "CD-4", "CD-5", "CD-2", "CD-3"}));
    EXPECT_EQ(column(f, "conta_coresp"), (QStringList{"4427.01", "707.01", "707.01", "707.01", "709.99", ""}));
    ui::DataGrid *g = f->grid();
    // The field names are neutral between the two sides of an entry; the captions say which side
    // is shown, here debit in conts and credit in valoare_coresp.
    EXPECT_EQ(g->column(QStringLiteral("conts")).caption, QStringLiteral("conts_db"));
    EXPECT_EQ(g->column(QStringLiteral("valoare_coresp")).caption, QStringLiteral("valoare_cr"));
    // The order holds indexes into columns(), so each position has to be mapped back to its column
    // to get the field's name.
    const QList<int> order = g->visibleColumnOrder();
    ASSERT_GE(order.size(), 6);
    QStringList firstSix;
    for (int i = 0; i < 6; ++i)
        firstSix << g->columns().at(order[i]).field;
    EXPECT_EQ(firstSix, (QStringList{"conts", "conta", "conts_coresp", "conta_coresp", "valoare_lei", "reprezentind"}));
    // Passes when the helper column is missing from the grid as well as when it is there but
    // hidden.
    EXPECT_EQ(g->columnIndex(QStringLiteral("filtru_erori")) < 0 || !g->column(QStringLiteral("filtru_erori")).visible, true);

    // 100 + 19 + 5 + 3 + 10 + 25; the unbalanced entry's credit is 4
    EXPECT_EQ(g->footerText(g->columnIndex(QStringLiteral("valoare_lei"))), QStringLiteral("162,00"));
    // Only CD-4 has its own debit and credit values, 5 and 4. For the other entries both are null
    // and valoare_lei counts on both sides, even for CD-3 with no credit account: 100 + 19 + 4 + 3
    // + 10 + 25 = 161 on the credit side.
    EXPECT_EQ(g->footerText(g->columnIndex(QStringLiteral("valoare"))), QStringLiteral("162,00"));
    EXPECT_EQ(g->footerText(g->columnIndex(QStringLiteral("valoare_coresp"))), QStringLiteral("161,00"));

    // The row numbers below follow the order checked above: 0 is the VAT row of CD-1, 1 its sale,
    // 2 is CD-4, 3 CD-5, 4 CD-2 and 5 CD-3. The budget chapter in row 1 comes from the credit
    // account 707.01, as 411.01 has none; in row 0 neither account has one.
    const db::RowSet &rows = f->rows();
    const struct {
        int row;
        const char *field;
        QString value;
    } expected[] = {
        {0, "traducere_engleza", QStringLiteral("Domestic customers=Output VAT -FactCI CD-1/2032-01-05 Client C")},
        // the credit account has a name in French only; no partner, no credit account
        {1, "traducere_engleza", QStringLiteral("Domestic customers= -FactCI CD-1/2032-01-05 Client C")},
        {5, "traducere_engleza", QStringLiteral("Domestic customers= -FactCI CD-3/2032-01-15 ")},
        {1, "capitol_bugetar", QStringLiteral("CB-T")},
        {1, "den_capitol_bugetar", QStringLiteral("Capitol test")},
        {1, "cont_db_ext", QString()},
        {1, "cont_cr_ext", QStringLiteral("CB-T")},
        {1, "den_cont_cr_ext", QStringLiteral("Capitol test")},
        {0, "capitol_bugetar", QString()},
        {0, "canal_vanzare", QStringLiteral("Online C")},
        {0, "tara_vanzare", QStringLiteral("RO")},
        {0, "gr_canal_vanzare", QStringLiteral("Digital C")},
        {0, "grupa_articol", QStringLiteral("Grupa C")},
        {0, "da_nu_validat_contabil", QStringLiteral("true")},
        {2, "da_nu_validat_contabil", QStringLiteral("false")},
        {4, "eroare1", QStringLiteral("Cont credit inexistent 709/709.99")},
        {5, "eroare2", QStringLiteral("Cont credit necompletat")},
        {2, "eroare3", QStringLiteral("Document neechilibrat: diferenta 1.00")},
        {3, "eroare1", QString()},
        {1, "eroare3", QString()},
    };
    // Booleans are spelled out so that one table of texts can hold every expectation. A null text
    // becomes an empty string, which equals QString().
    for (const auto &e : expected) {
        const QVariant v = rows.value(e.row, QLatin1String(e.field));
        const QString text = v.metaType().id() == QMetaType::Bool ? (v.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                                                                  : v.toString();
        EXPECT_EQ(text, e.value) << e.row << ' ' << e.field;
    }
    // Only CD-1 is unprinted.
    EXPECT_EQ(f->lblNelistate()->text(), QStringLiteral("--ATENTIE aveti Facturi emise pe calculator Nelistate ! "));

    // Both rows of CD-1 go, as they have neither an error text nor a missing journal. CD-5 stays
    // for its missing journal alone, although its eroare1 is empty.
    f->btnFiltruErori()->click();
    EXPECT_EQ(column(f, "nr_doc"), (QStringList{"CD-4", "CD-5", "CD-2", "CD-3"}));
    // The footer follows the filter: 5 + 3 + 10 + 25 = 43.
    EXPECT_EQ(g->footerText(g->columnIndex(QStringLiteral("valoare_lei"))), QStringLiteral("43,00"));

    // The quick filter on the chosen column.
    f->Edit1()->setText(QStringLiteral(" 44 "));
    // The debit account is 411 in all rows, so nothing contains 44.
    EXPECT_EQ(column(f, "nr_doc"), QStringList{});
    // Choosing another column applies the typed text again, with no new typing.
    f->ComboBox1()->setCurrentText(QStringLiteral("conts_coresp"));
    // 4427 contains 44 once the blanks around the typed text are dropped. The row found carries no
    // error, so the quick filter has replaced the error filter instead of narrowing it.
    EXPECT_EQ(column(f, "nr_doc"), (QStringList{"CD-1"}));
}

// Only one calendar month passes; a refused period writes nothing and calls nothing.
TEST_F(ContareDoc, OnlyOneCalendarMonthIsSearched)
{
    // A deposit with a fund and this accounting kind make both server steps due. Only then does an
    // empty call list for a refused period show that the period stopped them.
    sql(db.name(), QStringLiteral("insert into depozit_bancar (moneda, data_scadenta) values ('Lei', '2032-01-20');"
                                  "insert into depozit_bancar_fond (id_depozit, valoare) select id_depozit, 1 from depozit_bancar;"
                                  "update eu set tip_contabilitate = 'Ordin BNR 27/2011'"));
    // The first pair is two neighbouring days in different months; the second has the same month
    // number in different years, so comparing month numbers alone would let it pass. The accepted
    // month must stay last: its calls and rows remain, and the refused cases expect none.
    const struct {
        QDate start, end;
        bool passes;
    } cases[] = {
        {QDate(2032, 1, 31), QDate(2032, 2, 1), false},
        {QDate(2031, 1, 1), QDate(2032, 1, 31), false},
        {jan1, jan31, true},
    };
    TfrmContare_Doc *f = form();
    for (const auto &c : cases) {
        // The sink keeps earlier messages, so each case starts by emptying it.
        h.sink->shown.clear();
        // Taken before the dates change, so that the refused cases can show the stored period was
        // left as it was.
        const QString before = dataList();
        f->dataIncep()->setDate(c.start);
        f->dataSf()->setDate(c.end);
        f->Cauta();
        if (c.passes) {
            EXPECT_TRUE(h.sink->texts().isEmpty()) << h.sink->texts().join(';').toStdString();
            EXPECT_EQ(f->rows().rowCount(), 6);
            // The order matters too: the deposits' history is built first, then the note is run
            // for the period.
            EXPECT_EQ(calls(db.name()), (QStringList{"o_gen_genereaza_depozite_ist_dob", "o_contab_notaifn 2032-01-01 2032-01-31 KUV"}));
        } else {
            EXPECT_EQ(h.sink->texts(), QStringList{QStringLiteral(
                "Pentru a obtine situatii coerente alegeti o perioada care sa apartina aceleiasi luni calendaristice")})
                << c.start.toString(Qt::ISODate).toStdString();
            EXPECT_EQ(dataList(), before);
            EXPECT_EQ(calls(db.name()), QStringList{});
            EXPECT_EQ(f->rows().rowCount(), 0);
        }
    }
}

// Without funds the deposits' steps are left out; a euro deposit maturing in the month without
// rates shows its currency and dates by date; the note of a non-bank financial institution runs
// only for that exact accounting kind.
TEST_F(ContareDoc, DepositStepsAndTheFinancialInstitutionsNote)
{
    TfrmContare_Doc *f = form();
    {
        // The watch lives only in this block. Left running, it would reject the rates dialog that
        // the second half has to read and accept.
        ModalWatch watch;
        // The blank at the end makes the text differ from the exact kind, so the note is not run.
        // The deposit tables are empty after SetUp, so the deposits' steps are left out as well.
        sql(db.name(), QStringLiteral("update eu set tip_contabilitate = 'Ordin BNR 27/2011 '"));
        f->Cauta();
        EXPECT_EQ(watch.count, 0);
        EXPECT_EQ(calls(db.name()), QStringList{});
        EXPECT_EQ(f->rows().rowCount(), 6);
    }

    // Rates exist only for EUR on January 1 and USD on January 31. The gaps are then the other
    // month end for each currency, the maturity of deposit 1, and the maturity and closing of
    // deposit 4. Deposit 2 is in lei and needs no rate, and the March dates of deposit 3 are not
    // asked for. Only deposit 1 has a fund, yet the dates of deposit 4 are listed too.
    sql(db.name(), QStringLiteral(R"sql(
insert into depozit_bancar (id_depozit, moneda, data_scadenta, data_inchidere) values
  (1, 'EUR', '2032-01-20', null), (2, 'Lei', '2032-01-21', null), (3, 'USD', '2032-03-20', '2032-03-25'),
  (4, 'USD', '2031-11-02', '2032-01-12');
insert into depozit_bancar_fond (id_depozit, fond_finantare_depozit, valoare) values (1, 'Fond propriu', 100);
insert into curs (data_curs, moneda, curs_bnr) values ('2032-01-01', 'EUR', 4.97), ('2032-01-31', 'USD', 4.5)
  on conflict (data_curs, moneda) do update set curs_bnr = excluded.curs_bnr;
delete from curs where (moneda = 'EUR' and data_curs in ('2032-01-20', '2032-01-31'))
                    or (moneda = 'USD' and data_curs in ('2031-11-02', '2032-01-01', '2032-01-12'));
update eu set tip_contabilitate = 'Ordin BNR 27/2011';
)sql"));
    QStringList pairs;
    // Set up before the search, because Cauta() does not return until the dialog is closed. The
    // rows are copied out while the dialog is still open.
    testing_support::whenModalOf<TfrmDepozit_bancar_curs_verif>([&pairs](TfrmDepozit_bancar_curs_verif *w) {
        for (int r = 0; r < w->rows().rowCount(); ++r)
            pairs << w->rows().text(r, QStringLiteral("moneda")) + QLatin1Char(' ')
                         + w->rows().date(r, QStringLiteral("data_curs")).toString(Qt::ISODate);
        w->accept();
    });
    f->Cauta();
    // Sorted by date across currencies, so the maturity from November 2031 leads although it lies
    // outside the searched month.
    EXPECT_EQ(pairs, (QStringList{"USD 2031-11-02", "USD 2032-01-01", "USD 2032-01-12", "EUR 2032-01-20", "EUR 2032-01-31"}));
    // Accepting the dialog lets the search go on, and both functions run although the rates are
    // still missing.
    EXPECT_EQ(calls(db.name()), (QStringList{"o_gen_genereaza_depozite_ist_dob", "o_contab_notaifn 2032-01-01 2032-01-31 KUV"}));
    EXPECT_EQ(f->rows().rowCount(), 6);
    EXPECT_TRUE(h.sink->texts().isEmpty()) << h.sink->texts().join(';').toStdString();
}

// A failure of the last step shows the server's text and clears the warning.
TEST_F(ContareDoc, AFailedReadingShowsItsTextAndClearsTheWarning)
{
    TfrmContare_Doc *f = form();
    // The first search must succeed, so that there is a warning and a filled grid for the failing
    // one to clear.
    f->Cauta();
    ASSERT_FALSE(f->lblNelistate()->text().isEmpty());
    sql(db.name(), QStringLiteral("drop view view_contab_det"));
    f->Cauta();
    // An assertion that ends the test, because first() on an empty list is not allowed.
    ASSERT_EQ(h.sink->texts().size(), 1);
    EXPECT_TRUE(h.sink->texts().first().contains(QStringLiteral("view_contab_det"))) << h.sink->texts().first().toStdString();
    EXPECT_TRUE(f->lblNelistate()->text().isEmpty());
    EXPECT_FALSE(f->Panel1()->isVisible());
    EXPECT_EQ(f->grid()->engine().rows().size(), 0u);
}

// A failure of an earlier step (the deposits' history) shows its text and leaves the grid closed.
TEST_F(ContareDoc, AFailedDepositStepLeavesTheGridClosed)
{
    TfrmContare_Doc *f = form();
    f->Cauta();
    ASSERT_GT(f->grid()->engine().rows().size(), 0u);
    // Without a funded deposit this step is skipped, and the dropped function would never be
    // missed.
    sql(db.name(), QStringLiteral("insert into depozit_bancar (moneda, data_scadenta) values ('Lei', '2032-01-20');"
                                  "insert into depozit_bancar_fond (id_depozit, valoare) select id_depozit, 1 from depozit_bancar;"));
    sql(db.name(), QStringLiteral("drop function o_gen_genereaza_depozite_ist_dob()"));
    f->Cauta();
    ASSERT_EQ(h.sink->texts().size(), 1);
    EXPECT_TRUE(h.sink->texts().first().contains(QStringLiteral("o_gen_genereaza_depozite_ist_dob"))) << h.sink->texts().first().toStdString();
    // The view is still there and the first search filled the grid, so an empty grid means the
    // failed step stopped the run before the reading and the old rows were not kept.
    EXPECT_EQ(f->grid()->engine().rows().size(), 0u);
    EXPECT_FALSE(f->Panel1()->isVisible());
}

// The default assignment fills the empty accounts from the document type and runs the second
// step for the boxes' period, with no month check and no new reading of the grid.
TEST_F(ContareDoc, DefaultAssignmentFillsEmptyAccountsAndLeavesTheGrid)
{
    TfrmContare_Doc *f = form();
    f->Cauta();
    // January 1 to February 1 is a period Cauta() would refuse; the assignment has to accept it
    // and pass it on unchanged.
    f->dataSf()->setDate(QDate(2032, 2, 1));
    f->btnAtribuireImplicita()->click();
    EXPECT_EQ(h.sink->texts(), QStringList{QStringLiteral(
        "Documentele au fost contate cu valorile implicite. Rulati din nou functia de cautare")});
    // CD-3 was loaded without a credit account. 707/707.01 is the default that the test data sets
    // on the document type FactCI.
    EXPECT_EQ(scalar(db.name(), QStringLiteral("select conts_cr || '/' || conta_cr from doc_contare where nr_doc = 'CD-3'")).toString(),
              QStringLiteral("707/707.01"));
    EXPECT_EQ(calls(db.name()), QStringList{QStringLiteral("o_zizin_cont_upd 2032-01-01 2032-02-01")});
    // CD-3 is the last row and still shows an empty account although the table now has one: the
    // grid holds the old reading until the next search.
    EXPECT_EQ(column(f, "conta_coresp").last(), QString());
}

// "help" opens the window's page under the workstation's help address.
TEST_F(ContareDoc, HelpOpensTheWindowsPage)
{
    TfrmContare_Doc *f = form();
    // The recorder takes the place of the real shell, so nothing is opened on the machine. The
    // previous shell is put back before the check, so a failure cannot leave the recorder in place
    // for later tests.
    auto recorder = std::make_shared<testing_support::RecordingShell>();
    auto previous = platform::setShell(recorder);
    emit f->lblHelp()->linkActivated(QStringLiteral("help"));
    platform::setShell(previous);
    EXPECT_EQ(recorder->calls, QStringList{QStringLiteral("open ") + platform::helpRoot() + QStringLiteral("TfrmContare_Doc.html")});
}

// The company's own assignment by its exact fiscal code; the button only for the listed codes.
TEST_F(ContareDoc, CustomAssignmentByTheCompanysFiscalCode)
{
    // Codes are compared as whole texts: 35249170 has a function, while RO35249170 has none. The
    // button and the function are decided separately: 6842431 hides the button, yet a direct run
    // still calls its function. On success some functions give the full sentence and others just
    // True; the two that answer false give no message.
    const struct {
        const char *code;
        bool shown;
        const char *function; // called, or none
        const char *answer;   // the function's answer: "true", "false" or an error's text
        const char *message;  // the message shown, or none
    } cases[] = {
        {"RO9919750", true, "o_zeradadari_update_conturi", "true", "S-a realizat contarea personalizata!"},
        {"35249170", true, "o_zeradadari_update_conturi", "true", "S-a realizat contarea personalizata!"},
        {"RO35249170", false, nullptr, nullptr, "Nu aveti contare personalizata!"},
        {"RO17043146", true, "d_oder_urudoz_avuviro", "true", "S-a realizat contarea personalizata!"},
        {"RO28256271", true, "o_virez_ezude_update_conturi", "true", "True"},
        {"RO32429907", true, "o_abc_update_conturi", "false", nullptr},
        {"RO16128511", true, "z_odize_vazer_azodir_evavizo", "false", nullptr},
        {"RO15279540", true, "o_vuzazurarod_update_conturi", "conturi blocate", "conturi blocate"},
        {"9638020", true, "r_uvurarudo_zaroru_vurazav", "true", "True"},
        {"RO6842431", true, "o_contab_contare_implicita_happy", "true", "True"},
        {"6842431", false, "o_contab_contare_implicita_happy", "true", "True"},
        {"RO12345678", false, nullptr, nullptr, "Nu aveti contare personalizata!"},
    };
    TfrmContare_Doc *f = form();
    for (const auto &c : cases) {
        const QString code = QLatin1String(c.code);
        // Two functions occur in more than one case, so an answer or a recorded call left from an
        // earlier case would spoil a later one.
        sql(db.name(), QStringLiteral("delete from contare_apel; delete from contare_raspuns"));
        sql(db.name(), QStringLiteral("update eu set cod_cci = :c"),
            {{QStringLiteral("c"), code}});
        if (c.function) {
            // A true or false goes into rezultat with a null error; any other text, such as
            // "conturi blocate", goes into eroare with a null result and makes the function raise.
            // The nulls carry a type so that they are bound as boolean and text.
            const QString a = QLatin1String(c.answer);
            const bool isBool = a == QLatin1String("true") || a == QLatin1String("false");
            sql(db.name(), QStringLiteral("insert into contare_raspuns (functie, rezultat, eroare) values (:f, :r, :e)"),
                {{QStringLiteral("f"), QLatin1String(c.function)},
                 {QStringLiteral("r"), isBool ? QVariant(a == QLatin1String("true")) : QVariant(QMetaType(QMetaType::Bool))},
                 {QStringLiteral("e"), isBool ? QVariant(QMetaType(QMetaType::QString)) : QVariant(a)}});
        }
        // The window is closed and shown again after the code changes, since the button's
        // visibility is settled anew on showing.
        f->close();
        f->show();
        EXPECT_EQ(f->btnContarePersonalizata()->isVisible(), c.shown) << c.code;
        h.sink->shown.clear();
        // Called directly because several cases hide the button, and those must be run too.
        f->ContarePersonalizata();
        // a function that raises leaves no record of its call: its transaction is rolled back
        const bool raises = c.answer && QLatin1String(c.answer) != QLatin1String("true") && QLatin1String(c.answer) != QLatin1String("false");
        EXPECT_EQ(calls(db.name()), c.function && !raises ? QStringList{QLatin1String(c.function)} : QStringList{}) << c.code;
        QStringList texts = h.sink->texts();
        // A server error may arrive with more text around it, so a single message that contains
        // the expected words counts as equal. The "S-a realizat" sentence must match exactly, and
        // two messages still fail.
        if (c.message && texts.size() == 1 && !QLatin1String(c.message).startsWith(QLatin1String("S-a"))
            && texts.first().contains(QLatin1String(c.message)))
            texts = {QLatin1String(c.message)};
        EXPECT_EQ(texts, c.message ? QStringList{QLatin1String(c.message)} : QStringList{}) << c.code;
    }
}

// "Modificare document" waits for the correction window and hands it the document of the row
// the operator sees as current, in a sorted and filtered grid.
TEST_F(ContareDoc, ModificareDocumentOpensTheVisibleRowsDocument)
{
    // The entry is removed first, so that the test starts with no correction window registered,
    // whatever was there before.
    const QString cls = QStringLiteral("TfrmContare_modif");
    ui::FormRegistry::instance().remove(cls);
    TfrmContare_Doc *f = form();
    f->Cauta();
    EXPECT_FALSE(f->btnModificareDocument()->isEnabled());
    ui::FormRegistry::instance().add(cls, [] { return new CorrectionStandIn; });
    // The button follows the registry at once, with no new search or reopening in between.
    EXPECT_TRUE(f->btnModificareDocument()->isEnabled());

    ui::DataGrid *g = f->grid();
    // Sort and filter together make display positions differ from source rows, which is what this
    // test depends on. The text 70 keeps 707 and 709 and drops 4427 and the empty account.
    g->setSort({{QStringLiteral("valoare_lei"), Qt::DescendingOrder}});
    f->ComboBox1()->setCurrentText(QStringLiteral("conts_coresp"));
    f->Edit1()->setText(QStringLiteral("70"));
    // shown: CD-1 100, CD-2 10, CD-4 5, CD-5 3; the second is source row 4 (CD-2), source row 1 is CD-1
    ASSERT_EQ(column(f, "nr_doc"), (QStringList{"CD-1", "CD-2", "CD-4", "CD-5"}));
    // The call takes a source row, so display position 1 is first mapped through engine().rows().
    g->setCurrentSourceRow(int(g->engine().rows()[1]));
    f->btnModificareDocument()->click();
    // The cast works because the class has Q_OBJECT and its moc output is included at the end of
    // the file. It gives null if the click created no window, hence the assertion before the
    // pointer is used.
    auto *w = qobject_cast<CorrectionStandIn *>(ui::FormRegistry::instance().instanceOf(cls));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->opened, QStringList{QStringLiteral("2032-01-01|FactCI|CD-2")});
    // Takes the local class out of the registry again, so that it does not stay registered for
    // later tests.
    ui::FormRegistry::instance().remove(cls);
}

// The menu's "Analiza Contabila" opens the window.
TEST_F(ContareDoc, TheMenuLeafIsBuilt)
{
    // Looks only at the menu's list of ids without a window; no form is created here.
    EXPECT_FALSE(shell::unbuiltMenuIds().contains(QStringLiteral("Analiza Contabila")));
}

#include "test_contare_doc.moc"
