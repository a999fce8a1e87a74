/*
 * Drives the two holding forms for open receivables and payables against a live consolidation
 * database, then checks the grid, the messages and the printed lists. The fixture registers a
 * holding of two companies named after its own database; a test fills it with documents, or logs
 * in as the demo's kuv1, sets the form's boxes and calls Cauta or triggers a list action. Results
 * are read back from the form's row sets, from the message sink and, for print, from the text of a
 * PDF. The working folder, the default locale, the logged-in company and the PDF output path are
 * shared by the whole process, so a test has to set them before it acts. One test needs no
 * database: it renders a table layout from rows built in memory.
 */
#include "analyses/holding/holding_rest.h"
#include "db/dm_kuv.h"
#include "masterdata/article/label_renderer.h"
#include "masterdata/article/table_report.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "shell/login_state.h"
#include "shell/menu_dispatch.h"
#include "form_helpers.h"
#include "test_support.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"
#include "ui/grid_format.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using analyses::holding::HoldingRestForm;
using analyses::holding::TfrmHoldingRest;
using analyses::holding::TfrmHoldingRestDeIncasatPlataPeScadenteCumulat;
using db::Conn;
using shell::gl;
using testing_support::sql;
using namespace Qt::StringLiterals;

namespace {

// Schema that the fixture's SQL runs in; the forms reach the same tables through their own
// connections.
const QString mgm = u"kuv_mgm"_s;

// Gives the standard output only, after waiting up to 30 seconds. A program that is not installed
// or prints nothing gives an empty string, so the failure shows up later, at the check that looks
// for the text.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The -layout switch keeps a caption and its amount on one line, which the checks on totals rely
// on; the final "-" sends the text to standard output instead of a file.
QString pdfText(const QString &pdf) { return run(u"pdftotext"_s, {u"-layout"_s, u"-enc"_s, u"UTF-8"_s, pdf, u"-"_s}); }

// A line of pdfinfo's report ("Pages", "Page size"), after its name.
QString pdfInfo(const QString &pdf, const QString &name)
{
    // The colon is part of the match, so a name has to be the whole label. The value starts after
    // it: "Pages:   4" gives "4". A missing label gives an empty string, which toInt turns into 0.
    for (const QString &line : run(u"pdfinfo"_s, {pdf}).split(u'\n'))
        if (line.startsWith(name + u':'))
            return line.mid(name.size() + 1).trimmed();
    return {};
}

// The rows of a result as "v1|v2|..." over the named columns.
QStringList lines(const db::RowSet &rows, const QStringList &fields)
{
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList cells;
        for (const QString &f : fields)
            cells << rows.text(r, f);
        out << cells.join(u'|');
    }
    return out;
}

// Builds the expected amounts with the application's own formatter, so the checks follow its
// separators instead of fixing them here.
QString money(double v) { return ui::formatNumber(v, u"#,##0.00"_s); }

// A working folder with the demo's list project, or with what a case puts there.
class WorkingFolder {
public:
    explicit WorkingFolder(bool withProject = true)
    {
        // The list project is looked up by a path relative to the current folder, so the test has
        // to move there. The old folder is kept because the change holds for the whole process.
        m_previous = QDir::currentPath();
        if (withProject) {
            QDir(m_dir.path()).mkdir(u"rpt_kuv"_s);
            QFile::copy(QStringLiteral(KUV_DEMO_DIR "/rpt_kuv/RvListeHolding.json"), m_dir.filePath(u"rpt_kuv/RvListeHolding.json"_s));
        }
        QDir::setCurrent(m_dir.path());
    }
    ~WorkingFolder()
    {
        // Runs before m_dir is destroyed, so the temporary folder is no longer the current one
        // when it is removed. Clearing the PDF output also keeps a later test from printing into a
        // deleted folder.
        QDir::setCurrent(m_previous);
        masterdata::setLabelPdfOutput({});
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    void write(const QString &name, const QByteArray &text) const
    {
        // Opening a file for writing does not create its folder, and rpt_kuv is absent when the
        // folder was made without the project.
        QDir(m_dir.path()).mkpath(QFileInfo(path(name)).path());
        QFile f(path(name));
        // A failed open leaves only this function; the calling test records the failure and goes
        // on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

} // namespace

// Each test owns a holding of two companies in the consolidation database, named after its own
// company database (A, with a quote in its name, and B), and removes it at the end.
class HoldingRest : public testing_support::ConnectedTest {
protected:
    // Names of the two companies, bound as :a and :b in the test data. They are put together in
    // SetUp, since the database name is known only after the base class has connected.
    QString A, B;
    void SetUp() override
    {
        ConnectedTest::SetUp();
        // Here db is the fixture's inherited database object, while db:: elsewhere in the class
        // still means the namespace: C++ skips objects when it looks up a name before "::". The
        // quote in the name makes a search that pastes the company into its SQL unquoted fail.
        A = db.name() + u"'a"_s;
        B = db.name() + u"_b"_s;
        sql(mgm, u"insert into holding_firma (firma, holding, den) values (:a, :h, 'A'), (:b, :h, 'B')"_s,
            {{"a", A}, {"b", B}, {"h", db.name()}});
        // The company logged in decides which holding the forms show. Tests on the demo data put
        // kuv1 here afterwards.
        gl().glSchema = A;
    }
    void TearDown() override
    {
        // The rows of holding_firma go last: each earlier statement finds its companies through
        // them, so deleting them first would leave the documents, partners and rates behind. The
        // base class closes down after that, as the statements still need the connection.
        const QVariantMap p{{"h", db.name()}};
        for (const char *stmt : {"delete from h_alocare where firma in (select firma from holding_firma where holding = :h)",
                                 "delete from h_doc_poz where firma in (select firma from holding_firma where holding = :h)",
                                 "delete from h_doc where firma in (select firma from holding_firma where holding = :h)",
                                 "delete from h_curs where firma in (select firma from holding_firma where holding = :h)",
                                 "delete from h_partener where firma in (select firma from holding_firma where holding = :h)",
                                 "delete from holding_firma where holding = :h"})
            sql(mgm, QLatin1String(stmt), p);
        ConnectedTest::TearDown();
    }
    // Cuts the text at every semicolon, so none may stand inside a quoted value. The blank piece
    // after the last statement is skipped. Both companies are bound to each statement, even to one
    // that names only :a.
    void mgmSql(const char *statements)
    {
        for (const QString &s : QString::fromUtf8(statements).split(u';'))
            if (!s.trimmed().isEmpty())
                sql(mgm, s, {{"a", A}, {"b", B}});
    }
    // The caller picks F to match the class name. The common base HoldingRestForm will do when a
    // test uses only what both forms share.
    template <typename F>
    F *form(const QString &cls) { return ui::FormRegistry::instance().get<F>(cls); }
    // Receivables and payables of the two companies: one client under two names and two codes
    // that give one number, three clients without a code (none, empty, no digits), one supplier
    // under two names.
    void receivablesAndPayables()
    {
        // Both companies use the same document numbers, so F1 of :a and F1 of :b must stay two
        // documents. The EUR documents carry rates 5 and 4, which tells converted sums from plain
        // ones: F1 of :b is 50 EUR or 250 lei, N1 of :b is 30 EUR or 120 lei. The fourth and fifth
        // clients have document groups "ALTELE" and none, which the lists by year leave out.
        mgmSql(R"sql(
insert into h_partener (firma, partener, cod_cci, gr_partener) values
  (:a, 'Beta SRL', '123', 'G1'), (:b, 'Alfa SRL', 'RO123', 'G1'),
  (:a, 'Fara Cod 1', null, 'G2'), (:b, 'Fara Cod 2', '', 'G2'), (:a, 'Fara Cod 3', 'RO', 'G2'),
  (:a, 'Furnizor X', 'RO777', 'G1'), (:b, 'Furnizor Y', '777', 'G1');
insert into h_doc (firma, data_doc, tip_doc, nr_doc, partener, moneda, curs, data_scadenta, gr_doc, val_mon_gar) values
  (:a, '2024-03-01', 'FactCI', 'F1', 'Beta SRL', 'Lei', 1, '2024-03-31', 'TERTI', 0),
  (:b, '2024-03-02', 'FactCI', 'F1', 'Alfa SRL', 'EUR', 5, '2024-04-01', 'Investitii noi', 10),
  (:a, '2023-12-20', 'FactCI', 'F2', 'Fara Cod 1', 'Lei', 1, '2024-01-19', 'reparatii', 4),
  (:b, '2024-03-03', 'FactCI', 'F2', 'Fara Cod 2', 'Lei', 1, '2024-04-02', 'ALTELE', 0),
  (:a, '2024-03-05', 'FactCI', 'F3', 'Fara Cod 3', 'Lei', 1, '2024-04-04', null, 0),
  (:a, '2024-03-04', 'NIR', 'N1', 'Furnizor X', 'Lei', 1, '2024-04-03', null, 0),
  (:b, '2023-11-05', 'NIR', 'N1', 'Furnizor Y', 'EUR', 4, '2023-12-05', null, 0);
insert into h_doc_poz (firma, data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva) values
  (:a, '2024-03-01', 'FactCI', 'F1', 1, 'X', 1, 100, 0), (:b, '2024-03-02', 'FactCI', 'F1', 1, 'X', 1, 50, 0),
  (:a, '2023-12-20', 'FactCI', 'F2', 1, 'X', 1, 10, 0), (:b, '2024-03-03', 'FactCI', 'F2', 1, 'X', 1, 20, 0),
  (:a, '2024-03-05', 'FactCI', 'F3', 1, 'X', 1, 5, 0),
  (:a, '2024-03-04', 'NIR', 'N1', 1, 'X', 1, 70, 0), (:b, '2023-11-05', 'NIR', 'N1', 1, 'X', 1, 30, 0);
)sql");
    }
};

// Follows the way from menu to window: the menu id gives a class name, the id is not among the
// unbuilt ones, and the registry returns a form for that name. A break at any of these steps would
// leave a menu row that opens nothing.
TEST_F(HoldingRest, BothFormsOpenFromTheirMenuRows)
{
    const struct {
        const char *id, *cls;
    } rows[] = {{"Rest de incasat / plata la data", "TfrmHoldingRest"},
                {"Rest de Incasat / Plata pe Scadente Cumulat", "TfrmHoldingRestDeIncasatPlataPeScadenteCumulat"}};
    const QStringList unbuilt = shell::unbuiltMenuIds();
    for (const auto &r : rows) {
        EXPECT_EQ(shell::formClassForMenuId(QLatin1String(r.id)), QLatin1String(r.cls));
        EXPECT_FALSE(unbuilt.contains(QLatin1String(r.id))) << r.id;
        EXPECT_NE(ui::FormRegistry::instance().get<HoldingRestForm>(QLatin1String(r.cls)), nullptr) << r.cls;
    }
}

TEST_F(HoldingRest, TheOpenDocumentsOfTheHoldingOrTheirAgeingInColumnsOfTheResult)
{
    gl().glSchema = u"kuv1"_s;
    // Has to be set before show, because showing the form fills both date boxes from it.
    gl().glData_co_sf = QDateTime(QDate(2024, 12, 31), QTime());
    auto *f = form<TfrmHoldingRest>(u"TfrmHoldingRest"_s);
    f->show();
    EXPECT_FALSE(f->ComboBox2()->isEditable());
    EXPECT_EQ(f->ComboBox2()->currentText(), u"Rest Incasat/Plata la data"_s);
    EXPECT_EQ(f->cxDateEdit1()->date(), QDate(2024, 12, 31));
    EXPECT_EQ(f->cxDateEdit2()->date(), QDate(2024, 12, 31));
    EXPECT_EQ(f->currencyBox()->text(), u"Lei"_s);
    EXPECT_EQ(f->rateBox()->text(), u"1"_s);

    f->Cauta();
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join('|').toStdString();
    const db::RowSet &r = f->rows();
    QSet<QString> firms;
    for (int i = 0; i < r.rowCount(); ++i)
        firms << r.text(i, u"firma"_s);
    // Logged in as kuv1, the search brings kuv2 as well, but not the fixture's own two companies,
    // which belong to another holding.
    EXPECT_EQ(firms, (QSet<QString>{u"kuv1"_s, u"kuv2"_s}));
    // Stops here on a mismatch, as the columns are meant to be built from the fields of the result
    // and the checks below look them up by name.
    ASSERT_EQ(f->grid()->columns().size(), r.columnCount()) << "one column per field";
    for (const char *field : {"cod_cci", "gr_partener", "gr_doc", "an_doc", "an_scadenta", "curs", "urm_incasare", "urm_plata", "data_sf"})
        EXPECT_GE(f->grid()->columnIndex(QLatin1String(field)), 0) << field;
    EXPECT_EQ(f->grid()->column(u"rest_mon_com"_s).footer, ui::SummaryKind::Sum);
    EXPECT_EQ(f->grid()->column(u"rest_mon_com"_s).footerFormat, u",0.00;-,0.00"_s);

    // The ageing: the columns of its own result; the choice stays over a new show, the dates and
    // the currency do not.
    f->ComboBox2()->setCurrentText(u"Rest de Incasat/Plata pe Scadente Cumulat"_s);
    f->cxDateEdit1()->setDate(QDate(2024, 1, 1));
    f->currencyBox()->setText(u"EUR"_s);
    f->hide();
    f->show();
    EXPECT_EQ(f->ComboBox2()->currentText(), u"Rest de Incasat/Plata pe Scadente Cumulat"_s);
    EXPECT_EQ(f->cxDateEdit1()->date(), QDate(2024, 12, 31));
    EXPECT_EQ(f->currencyBox()->text(), u"Lei"_s);
    f->Cauta();
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join('|').toStdString();
    // The grid must drop the columns of the search before: a bucket of the ageing is there and
    // val_mon_inc is not.
    EXPECT_GE(f->grid()->columnIndex(u"rest_31_60"_s), 0);
    EXPECT_LT(f->grid()->columnIndex(u"val_mon_inc"_s), 0);
    ASSERT_GT(f->rows().rowCount(), 0);
    for (int i = 0; i < f->rows().rowCount(); ++i)
        EXPECT_EQ(f->rows().text(i, u"moneda_raportare"_s), u"Lei"_s);

    // A failing search shows the bare error text and leaves no columns.
    h.sink->shown.clear();
    // The function is dropped inside an open transaction, so only this connection misses it and
    // the database stays whole. It works because the search runs on the same connection.
    db::dmKUV().exec(Conn::pgConnMgm, u"begin"_s);
    db::dmKUV().exec(Conn::pgConnMgm, u"drop function o_holding_view_rest_mon_com_ps_happy(text, date, date, text, numeric)"_s);
    f->Cauta();
    // Brings the function back and ends the transaction that the failed search left in error. It
    // stands before the checks, since a failed ASSERT would leave the test with the transaction
    // still open.
    db::dmKUV().exec(Conn::pgConnMgm, u"rollback"_s);
    ASSERT_EQ(h.sink->shown.size(), 1u);
    EXPECT_TRUE(h.sink->shown[0].text.contains(u"o_holding_view_rest_mon_com_ps_happy"_s)) << h.sink->shown[0].text.toStdString();
    EXPECT_EQ(f->grid()->columns().size(), 0);
}

// Runs each case on a form that already holds rows, to tell a refused search from one that ran.
// The first case shows that the plain search ignores both boxes: an empty currency and the rate
// "abc" still give rows.
TEST_F(HoldingRest, TheCurrencyAndRateAreCheckedForTheAgeingOnlyAndTheRateIsBound)
{
    // Typed under the Romanian regional settings: "4,95" is a rate of 4.95.
    QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania));
    gl().glSchema = u"kuv1"_s;
    auto *rest = form<TfrmHoldingRest>(u"TfrmHoldingRest"_s);
    auto *cumulat = form<TfrmHoldingRestDeIncasatPlataPeScadenteCumulat>(u"TfrmHoldingRestDeIncasatPlataPeScadenteCumulat"_s);
    // The two forms word their messages differently: this one has a space before the exclamation
    // mark, the other has none. The comparison is exact, so they cannot share one string.
    const QString currencyRest = u"Completati moneda de referinta !"_s, rateRest = u"Completati cursul de referinta pozitiv !"_s;
    const QString currencyCumulat = u"Completati moneda de referinta!"_s, rateCumulat = u"Completati cursul de referinta pozitiv!"_s;
    const struct {
        HoldingRestForm *form;
        const char *item; // TfrmHoldingRest's search
        const char *currency, *rate;
        QString message;  // empty: the search runs
        const char *bound; // the rate the result carries (ageing)
    } cases[] = {
        {rest, "Rest Incasat/Plata la data", "", "abc", {}, nullptr},
        {rest, "Rest de Incasat/Plata pe Scadente Cumulat", "", "1", currencyRest, nullptr},
        {rest, "Rest de Incasat/Plata pe Scadente Cumulat", "EUR", "", rateRest, nullptr},
        {rest, "Rest de Incasat/Plata pe Scadente Cumulat", "EUR", "0", rateRest, nullptr},
        {rest, "Rest de Incasat/Plata pe Scadente Cumulat", "EUR", "-1", rateRest, nullptr},
        {rest, "Rest de Incasat/Plata pe Scadente Cumulat", "EUR", "abc", rateRest, nullptr},
        {rest, "Rest de Incasat/Plata pe Scadente Cumulat", "EUR", "4,95", {}, "4.95"},
        {rest, "Rest de Incasat/Plata pe Scadente Cumulat", "EUR", "4.9512", {}, "4.9512"},
        {cumulat, nullptr, "", "1", currencyCumulat, nullptr},
        {cumulat, nullptr, "EUR", "", rateCumulat, nullptr},
        {cumulat, nullptr, "EUR", "0", rateCumulat, nullptr},
        {cumulat, nullptr, "EUR", "-2,5", rateCumulat, nullptr},
        {cumulat, nullptr, "EUR", "4,95 lei", rateCumulat, nullptr},
        {cumulat, nullptr, "EUR", "4,95", {}, "4.95"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.item ? c.item : "cumulat") + " / " + c.currency + " / " + c.rate);
        c.form->show();
        // Only the rows for TfrmHoldingRest name a search, so the cast holds whenever item is set.
        if (c.item)
            static_cast<TfrmHoldingRest *>(c.form)->ComboBox2()->setCurrentText(QString::fromUtf8(c.item));
        c.form->cxDateEdit1()->setDate(QDate(2024, 12, 31));
        c.form->cxDateEdit2()->setDate(QDate(2024, 12, 31));
        // The rows of a search before, to see that a refused search leaves them.
        c.form->currencyBox()->setText(u"Lei"_s);
        c.form->rateBox()->setText(u"1"_s);
        c.form->Cauta();
        const int before = c.form->rows().rowCount();
        ASSERT_GT(before, 0);
        // Drops what the first search may have shown, so the messages read below come from the
        // second one alone.
        h.sink->shown.clear();
        c.form->currencyBox()->setText(QString::fromUtf8(c.currency));
        c.form->rateBox()->setText(QString::fromUtf8(c.rate));
        c.form->Cauta();
        // A refusal gives exactly one message and leaves the rows as they were.
        if (!c.message.isEmpty()) {
            EXPECT_EQ(h.sink->texts(), QStringList{c.message});
            EXPECT_EQ(c.form->rows().rowCount(), before);
            continue;
        }
        EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join('|').toStdString();
        ASSERT_GT(c.form->rows().rowCount(), 0);
        if (c.bound) {
            // Compared as text, so the rate has to arrive with all its decimals: 4.9512 must not
            // come back as 4.95.
            EXPECT_EQ(c.form->rows().text(0, u"curs_raportare"_s), QLatin1String(c.bound));
            EXPECT_EQ(c.form->rows().text(0, u"moneda_raportare"_s), QString::fromUtf8(c.currency));
        }
    }
    // The default locale holds for the whole process; left Romanian, it would change how later
    // tests read and print numbers.
    QLocale::setDefault(QLocale::c());
}

TEST_F(HoldingRest, AgeingSpreadsTheRestByDaysPastDueInTheReportingCurrency)
{
    // At 2024-06-30 and EUR at 5: 100 EUR due 45 days before, 500 lei not due yet, 20 EUR due
    // 800 days before, 40 lei owed back to the client, and a supplier's 70 EUR due in 10 days.
    mgmSql(R"sql(
insert into h_curs (firma, moneda, data_curs, curs_bnr) values (:a, 'EUR', '2022-01-01', 5);
insert into h_partener (firma, partener, firma_holding) values (:a, 'Client', null), (:a, 'Sora', :b);
insert into h_doc (firma, data_doc, tip_doc, nr_doc, partener, moneda, curs, data_scadenta) values
  (:a, '2024-04-01', 'FactCI', 'F1', 'Client', 'EUR', 5, '2024-05-16'),
  (:a, '2024-06-01', 'FactCI', 'F2', 'Client', 'Lei', 1, '2024-07-01'),
  (:a, '2022-04-01', 'FactCI', 'F3', 'Client', 'EUR', 5, '2022-04-19'),
  (:a, '2024-06-02', 'FactCI', 'F4', 'Client', 'Lei', 1, '2024-06-02'),
  (:a, '2024-06-03', 'NIR', 'N1', 'Sora', 'EUR', 5, '2024-07-10');
insert into h_doc_poz (firma, data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva) values
  (:a, '2024-04-01', 'FactCI', 'F1', 1, 'X', 1, 100, 0), (:a, '2024-06-01', 'FactCI', 'F2', 1, 'X', 1, 500, 0),
  (:a, '2022-04-01', 'FactCI', 'F3', 1, 'X', 1, 20, 0), (:a, '2024-06-02', 'FactCI', 'F4', 1, 'X', 1, -40, 0),
  (:a, '2024-06-03', 'NIR', 'N1', 1, 'X', 1, 70, 0);
)sql");
    auto *f = form<TfrmHoldingRestDeIncasatPlataPeScadenteCumulat>(u"TfrmHoldingRestDeIncasatPlataPeScadenteCumulat"_s);
    f->show();
    f->cxDateEdit1()->setDate(QDate(2024, 6, 30));
    f->cxDateEdit2()->setDate(QDate(2024, 6, 30));
    f->currencyBox()->setText(u"EUR"_s);
    f->rateBox()->setText(u"5"_s);
    f->Cauta();
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join('|').toStdString();
    const QStringList fields = {"partener", "urm_incasare", "da_nu_holding", "conts_doc", "rest", "rest_in_termen", "rest_1_30",
                                "rest_31_60", "rest_361_720", "rest_peste_720", "rest_mon_avans_mon_raportare"};
    // Lei amounts are divided by the typed rate: 500 lei give 100.00 not yet due, and the 40 lei
    // owed back give -8.00 in the advance column instead of an ageing bucket. The client's rest is
    // therefore 100 + 100 + 20 - 8 = 212.00. Sora carries a firma_holding, which sets
    // da_nu_holding, and as a supplier it has urm_incasare false and account 401 instead of 4111.
    EXPECT_EQ(lines(f->rows(), fields),
              (QStringList{"Client|true|false|4111|212.00|100.00|0|100.00|0|20.00|-8.00", "Sora|false|true|401|70.00|70.00|0|0|0|0|0"}));
    // The designed columns lead, in their order.
    ASSERT_GE(f->grid()->columns().size(), 23);
    EXPECT_EQ(f->grid()->columns()[0].field, u"firma"_s);
    EXPECT_EQ(f->grid()->columns()[22].field, u"rest_mon_avans_mon_raportare"_s);
}

// Prints each of the seven lists to a PDF and compares both the rows it read and the text on
// paper. Codes "123" and "RO123" count as one partner, shown as Alfa SRL in both companies;
// clients whose code holds no digits stay separate instead of merging into one.
TEST_F(HoldingRest, TheListsNameAPartnerByItsFiscalCodeAndKeepClientsAndSuppliersApart)
{
    receivablesAndPayables();
    WorkingFolder folder;
    const QString pdf = folder.path(u"lista.pdf"_s);
    // With a path set, a list goes straight to this file; with none it would open the print
    // preview and wait for a user.
    masterdata::setLabelPdfOutput(pdf);
    const QString company = sql(db.name(), u"select eu from eu"_s).text(0, u"eu"_s);
    auto *f = form<TfrmHoldingRest>(u"TfrmHoldingRest"_s);
    f->show();
    f->cxDateEdit1()->setDate(QDate(2024, 12, 31));
    f->cxDateEdit2()->setDate(QDate(2024, 12, 31));

    // "Liste" opens the seven lists at the window's centre.
    f->btnListe()->click();
    QStringList items;
    for (QAction *a : f->listMenu()->actions())
        items << a->text();
    EXPECT_EQ(items, HoldingRestForm::listItems());
    EXPECT_EQ(items.value(0), u"Clienti     - Centralizator pt banca"_s);
    const QRect frame = f->frameGeometry();
    // Halves are rounded up, not cut: a frame 801 wide puts the menu 401 from its left edge, where
    // whole-number division would give 400.
    EXPECT_EQ(f->listMenuPoint(), QPoint(frame.left() + qRound(frame.width() / 2.0), frame.top() + qRound(frame.height() / 2.0)));
    f->listMenu()->hide();

    // List 0 converts to lei with each document's rate: Alfa SRL has 100 + 50 * 5 = 350, with a
    // guarantee of 10 * 5 = 50. The total is 350 + 10 + 20 + 5 = 385 and the guarantees are 50 + 4
    // = 54.
    const struct {
        int list;
        QStringList fields;
        // Lists 1 and 2 take the guarantee out of the rest and do not convert: for 2024 that is
        // 100 lei + (50 - 10) EUR = 140, for 2023 it is 10 - 4 = 6. The suffixes i, r and t split
        // the sum by document group: Investitii, reparatii, TERTI. List 2 puts the same documents
        // into a single row for 2024, 140 + 6 = 146, though one dates from 2023; all three fall
        // due in 2024.
        QStringList rows;
        // Lists 3 to 5 keep the supplier's 30 EUR and 70 lei apart, with a total for each
        // currency. Lists 3 and 4 use the common name but still show each company's own code,
        // RO777 and 777. List 6 converts: 30 * 4 = 120, plus 70, makes 190.
        QStringList printed; // on the PDF besides the company
    } cases[] = {
        // The first list on this connection: no canonical table exists yet.
        {0, {"gr_partener", "partener", "data_sf", "rest_mon_com", "rest_mon_com_gar"},
         {"G1|Alfa SRL|2024-12-31|350.000000|50.000000", "G2|Fara Cod 1|2024-12-31|10.000000|4.000000",
          "G2|Fara Cod 2|2024-12-31|20.000000|0.000000", "G2|Fara Cod 3|2024-12-31|5.000000|0.000000"},
         {"Clienti - Centralizator pt banca", "Alfa SRL", "Total grupa G1", "TOTAL GENERAL", money(385), money(54)}},
        {1, {"an_doc", "rest_mon_com", "rest_mon_com_gar", "rest_mon_com_i", "rest_mon_com_gar_i", "rest_mon_com_r",
             "rest_mon_com_gar_r", "rest_mon_com_t", "rest_mon_com_gar_t"},
         {"2023|6.00|4.00|0|0|6.00|4.00|0|0", "2024|140.00|10.00|40.00|10.00|0|0|100.00|0.00"},
         {"Clienti - Centralizator pe ani", "TOTAL", money(146), money(14)}},
        {2, {"an_doc", "rest_mon_com", "rest_mon_com_gar", "rest_mon_com_i", "rest_mon_com_r", "rest_mon_com_t"},
         {"2024|146.00|14.00|40.00|6.00|100.00"},
         {"Clienti - Centralizator pe ani", "TOTAL", money(146)}},
        {3, {"partener", "moneda", "firma", "rest_mon_com", "cod_cci"},
         {"Furnizor X|Lei|" + A + "|70.00|RO777", "Furnizor X|EUR|" + B + "|30.00|777"},
         {"Furnizori - Centralizator Holding", "TOTAL Lei", "TOTAL EUR", money(70), money(30)}},
        {4, {"partener", "moneda", "firma", "rest_mon_com", "cod_cci"},
         {"Furnizor X|Lei|" + A + "|70.00|RO777", "Furnizor X|EUR|" + B + "|30.00|777"},
         {"Furnizori - Centralizator Firme", "TOTAL Lei", "TOTAL EUR"}},
        {5, {"an_doc", "moneda", "rest_mon_com"}, {"2023|EUR|30.00", "2024|Lei|70.00"},
         {"Furnizori - Centralizator pe ani", "TOTAL EUR", "TOTAL Lei"}},
        {6, {"partener", "moneda", "rest_mon_com"}, {"Furnizor X|EUR|120.000000", "Furnizor X|Lei|70.000000"},
         {"Furnizori - Centralizator pt banca", "TOTAL GENERAL", money(190)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(HoldingRestForm::listItems().value(c.list).toStdString());
        // Without this, the file of the list before would pass the check that this one printed.
        QFile::remove(pdf);
        h.sink->shown.clear();
        // The position of the action in the menu is the number of the list.
        f->listMenu()->actions().value(c.list)->trigger();
        EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join('|').toStdString();
        EXPECT_EQ(lines(f->listRows(), c.fields), c.rows);
        ASSERT_TRUE(QFile::exists(pdf));
        const QString text = pdfText(pdf);
        EXPECT_TRUE(text.contains(company)) << text.toStdString();
        for (const QString &s : c.printed)
            EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
        // The second names of the merged partners must not reach the paper.
        EXPECT_FALSE(text.contains(u"Beta SRL"_s));
        EXPECT_FALSE(text.contains(u"Furnizor Y"_s));
    }

    // The canonical partners live on the lists' connection only, rebuilt by each list.
    EXPECT_EQ(db::dmKUV().query(Conn::pgConnMgm, u"select partener from acod_cci_num where cod_cci_num = 123"_s).text(0, 0), u"Alfa SRL"_s);
    // to_regclass gives null for a name the session cannot resolve. The table is therefore private
    // to the first connection, as a temporary table is.
    EXPECT_EQ(db::dmKUV().query(Conn::pgConnMgmGrid, u"select to_regclass('acod_cci_num')::text as t"_s).isNull(0, 0), true);
}

// Each case puts a different project into a new folder and triggers the first list. The message
// must be the only effect: no PDF and no wait cursor left on.
TEST_F(HoldingRest, AMissingProjectOrListOrAProjectKeptOnlyAsRavIsNamedAndNothingRuns)
{
    receivablesAndPayables();
    auto *f = form<TfrmHoldingRestDeIncasatPlataPeScadenteCumulat>(u"TfrmHoldingRestDeIncasatPlataPeScadenteCumulat"_s);
    f->show();
    const QByteArray other = R"({"reports": [{"name": "Alta", "kind": "table", "connection": "RvDSCCentralizatorBanca",
        "table": {"columns": [{"field": "partener"}]}}]})";
    // The list itself is sound, but its heading reads a dataset that the form does not offer. This
    // shows only after the rows were read, hence the 4 clients expected below.
    const QByteArray noHeading = R"({"reports": [{"name": "LCentralizatorBanca", "kind": "table", "connection": "RvDSCCentralizatorBanca",
        "table": {"heading": {"connection": "RvDSCFirma", "lines": ["{eu}"]}, "columns": [{"field": "partener"}]}}]})";
    const struct {
        const char *file;
        QByteArray text;
        QString message;
        int read; // the rows the list read: none while the project or the list is missing
    } cases[] = {
        {nullptr, {}, u"Proiectul de liste rpt_kuv/RvListeHolding nu exista"_s, 0},
        {"rpt_kuv/RvListeHolding.rav", "RAV",
         u"Proiectul de liste rpt_kuv/RvListeHolding este doar un proiect .rav, care nu poate fi "
         "listat de acest program (lipseste rpt_kuv/RvListeHolding.json)"_s, 0},
        {"rpt_kuv/RvListeHolding.json", other, u"Raportul LCentralizatorBanca nu exista in proiectul de liste rpt_kuv/RvListeHolding"_s, 0},
        {"rpt_kuv/RvListeHolding.json", noHeading, u"Lista LCentralizatorBanca citeste RvDSCFirma, pe care fereastra nu il ofera"_s, 4},
    };
    // The case that reads rows has to stay last. It creates the table of canonical partners on the
    // connection, where it remains, and the cases with read 0 expect that table to be absent.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        WorkingFolder folder(false);
        if (c.file)
            folder.write(QLatin1String(c.file), c.text);
        const QString pdf = folder.path(u"lista.pdf"_s);
        masterdata::setLabelPdfOutput(pdf);
        h.sink->shown.clear();
        f->listMenu()->actions().value(0)->trigger();
        EXPECT_EQ(h.sink->texts(), QStringList{c.message});
        EXPECT_FALSE(QFile::exists(pdf));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(f->listRows().rowCount(), c.read);
        // The table exists exactly when the list went as far as reading its rows.
        EXPECT_EQ(db::dmKUV().query(Conn::pgConnMgm, u"select to_regclass('acod_cci_num')::text"_s).isNull(0, 0), c.read == 0);
    }
}

// Lays out three groups on pages too small to hold them, so that headings must repeat and a group
// can run over a page break. The PDF is then read back page by page for the headings and as one
// text for the sums.
TEST(TableReport, GroupsEndWithTheirSubtotalsTheListWithItsTotalAndEveryPageRepeatsItsHeadings)
{
    const QByteArray project = R"({"reports": [{"name": "Lista", "kind": "table", "connection": "Date",
      "table": {"page": [148, 105], "orientation": "landscape", "margins": [10, 8, 10, 10],
        "heading": {"connection": "Firma", "lines": ["{eu}", "CIF {cod_cci}"]},
        "title": "Lista de proba", "subtitle": "la {zi}",
        "columns": [{"field": "nume", "caption": "Nume", "width": 60},
                    {"field": "val", "caption": "Valoare", "width": 30, "format": "#,##0.00", "align": "right", "total": true}],
        "groups": [{"field": "grupa", "caption": "Grupa {grupa}", "subtotalCaption": "Total {grupa}"}],
        "totalCaption": "TOTAL GENERAL"}}]})";
    const masterdata::LabelProject p = masterdata::LabelProject::parse(u"Proba"_s, project, masterdata::LabelProject::Kind::Lists);
    const masterdata::LabelReport &report = p.report(u"Lista"_s);
    ASSERT_EQ(report.kind, masterdata::LabelReport::Kind::Table);

    db::RowSet::Builder b;
    b.addColumn(u"grupa"_s, db::ColType::Text);
    b.addColumn(u"nume"_s, db::ColType::Text);
    b.addColumn(u"val"_s, db::ColType::Decimal, 2);
    b.addColumn(u"zi"_s, db::ColType::Date);
    const struct {
        const char *grupa;
        int rows;
        const char *val;
    } groups[] = {{"A", 30, "12.50"}, {"B", 25, "1000.25"}, {"C", 1, "-3.00"}};
    // The rows come in group order, A, B, C. Each row also carries the date that the subtitle
    // prints.
    for (const auto &g : groups)
        for (int i = 0; i < g.rows; ++i) {
            b.set(0, QString::fromUtf8(g.grupa));
            b.set(1, u"Rand %1%2"_s.arg(QLatin1String(g.grupa)).arg(i + 1));
            b.set(2, QString::fromUtf8(g.val));
            b.set(3, QDate(2024, 3, 31));
            b.endRow();
        }
    db::RowSet::Builder e;
    e.addColumn(u"eu"_s, db::ColType::Text);
    e.addColumn(u"cod_cci"_s, db::ColType::Text);
    // The first letter of the name lies outside Latin-1, so finding it on the page shows that such
    // letters survive printing.
    e.set(0, u"Firma Șoimul SRL"_s);
    e.set(1, u"RO42"_s);
    e.endRow();
    const db::RowSet firma = e.finish();
    const masterdata::ReportDatasets data = {{u"Date"_s, b.finish()}, {u"Firma"_s, firma}};

    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"lista.pdf"_s);
    masterdata::TableRenderer(report).writePdf(data, pdf);
    const int pages = pdfInfo(pdf, u"Pages"_s).toInt();
    ASSERT_GE(pages, 3) << "56 rows on small pages";
    const QStringList size = pdfInfo(pdf, u"Page size"_s).split(u' ');
    ASSERT_GE(size.size(), 3);
    // PDF sizes are in points, 72 to the inch: 148 / 25.4 * 72 is about 419.5 and 105 mm about
    // 297.6. The report reads "419.5 x 297.6 pts", so the height is the third word.
    EXPECT_NEAR(size[0].toDouble(), 148 / 25.4 * 72, 1.5) << "turned: 148 mm across";
    EXPECT_NEAR(size[2].toDouble(), 105 / 25.4 * 72, 1.5);
    // The text tool ends a page with a form feed, so the split gives one entry per page and skips
    // the empty one after the last. The check on the next line protects the indexing in the loop.
    const QStringList onPages = pdfText(pdf).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GE(onPages.size(), pages);
    for (int i = 0; i < pages; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_TRUE(onPages[i].contains(u"Firma Șoimul SRL"_s));
        EXPECT_TRUE(onPages[i].contains(u"CIF RO42"_s));
        EXPECT_TRUE(onPages[i].contains(u"Lista de proba"_s));
        EXPECT_TRUE(onPages[i].contains(u"la 31.03.2024"_s));
        EXPECT_TRUE(onPages[i].contains(u"Valoare"_s));
        EXPECT_TRUE(onPages[i].contains(u"Pagina %1"_s.arg(i + 1)));
    }
    // Each sum on the line of its caption.
    const QString all = onPages.join(u'\n');
    // Takes the first line that starts with the caption and shrinks the wide gap between columns
    // to one space, so a caption and its amount compare as "Total A 375.00". The match minds
    // capitals, which keeps "TOTAL GENERAL" apart from the group totals.
    const auto lineWith = [&](const QString &caption) {
        for (const QString &line : all.split(u'\n'))
            if (line.trimmed().startsWith(caption))
                return line.simplified();
        return QString();
    };
    // 30 * 12.50 = 375.00, 25 * 1000.25 = 25006.25 and 1 * -3.00; together 25378.25. The negative
    // group shows that a total can also go down.
    EXPECT_EQ(lineWith(u"Total A"_s), u"Total A "_s + money(375));
    EXPECT_EQ(lineWith(u"Total B"_s), u"Total B "_s + money(25006.25));
    EXPECT_EQ(lineWith(u"Total C"_s), u"Total C "_s + money(-3));
    EXPECT_EQ(lineWith(u"TOTAL GENERAL"_s), u"TOTAL GENERAL "_s + money(25378.25));
    EXPECT_EQ(lineWith(u"Grupa B"_s), u"Grupa B"_s);
    EXPECT_EQ(lineWith(u"Rand B7"_s), u"Rand B7 "_s + money(1000.25));
    EXPECT_LT(all.indexOf(u"Rand A30"_s), all.indexOf(u"Total A"_s));
    EXPECT_LT(all.indexOf(u"Total A"_s), all.indexOf(u"Grupa B"_s));

    // A field the layout prints and the dataset lacks is named before anything is written.
    QFile::remove(pdf);
    // The company row stands in for the list's data. It has eu and cod_cci but no nume, the first
    // column of the layout, and that is the field the error names.
    const masterdata::ReportDatasets without = {{u"Date"_s, firma}, {u"Firma"_s, firma}};
    try {
        masterdata::TableRenderer(report).writePdf(without, pdf);
        ADD_FAILURE() << "printed";
    } catch (const platform::KuvError &error) {
        EXPECT_EQ(error.message(), u"Lista Lista tipareste campul nume, pe care Date nu il are"_s);
    }
    EXPECT_FALSE(QFile::exists(pdf));
}

// USD stands in the box before each round, so EUR after OK proves the choice was taken over, and
// USD after a cancel proves it was not, although EUR was selected both times.
TEST_F(HoldingRest, TheCurrencyPickerFillsTheReferenceCurrencyOnlyOnOk)
{
    for (const char *cls : {"TfrmHoldingRest", "TfrmHoldingRestDeIncasatPlataPeScadenteCumulat"}) {
        SCOPED_TRACE(cls);
        auto *f = form<HoldingRestForm>(QLatin1String(cls));
        f->show();
        auto *pick = f->findChild<QPushButton *>(u"btnMoneda"_s);
        ASSERT_NE(pick, nullptr);
        ASSERT_TRUE(pick->isEnabled());
        for (const bool ok : {true, false}) {
            f->currencyBox()->setText(u"USD"_s);
            // The handler is set before the click, because the click does not return until the
            // dialog closes.
            testing_support::whenModal([ok](QDialog *d) {
                auto *picker = static_cast<ui::NomenclatureForm *>(d);
                testing_support::select(picker, u"moneda"_s, u"EUR"_s);
                if (ok)
                    picker->okButton()->click();
                else
                    d->reject();
            });
            pick->click();
            EXPECT_EQ(f->currencyBox()->text(), ok ? u"EUR"_s : u"USD"_s);
        }
    }
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join('|').toStdString();
}

TEST_F(HoldingRest, WithoutAFileToPrintIntoAListOpensInThePrintPreview)
{
    receivablesAndPayables();
    WorkingFolder folder;
    // An empty output path is what sends the list to the preview instead of a file.
    masterdata::setLabelPdfOutput({});
    auto *f = form<TfrmHoldingRest>(u"TfrmHoldingRest"_s);
    f->show();
    f->cxDateEdit1()->setDate(QDate(2024, 12, 31));
    f->cxDateEdit2()->setDate(QDate(2024, 12, 31));
    QString shownClass;
    // Notes the class of the dialog and closes it, as the trigger below waits for it. If no dialog
    // opened, the name would stay empty and the comparison would fail.
    testing_support::whenModal([&](QDialog *d) {
        shownClass = QString::fromLatin1(d->metaObject()->className());
        d->reject();
    });
    f->listMenu()->actions().value(6)->trigger();
    EXPECT_EQ(shownClass, u"QPrintPreviewDialog"_s);
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join('|').toStdString();
    // List 6 gives the supplier one row for EUR and one for Lei; they are still held after the
    // preview was closed.
    EXPECT_EQ(f->listRows().rowCount(), 2);
}
