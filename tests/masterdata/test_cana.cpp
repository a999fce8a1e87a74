/*
 * Drives the price import form through its own buttons against a live database: a named range of
 * an Excel workbook fills cana_medicamente, and a second step carries the prices from there into
 * articol. The fixture replaces the file dialog with a lambda that records each request and
 * answers with nextFile. Tests then compare the messages caught by h.sink with the rows read back
 * by SQL. Both steps depend on what the list holds: an import needs it empty, and a transfer needs
 * efectuatImport() to be true.
 */
#include "masterdata/article/cana/frm_actualizare_cana.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/shell.h"
#include "test_support.h"
#include "ui/form_registry.h"
#include "recording_shell.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using masterdata::TfrmActualizareCana;
using namespace Qt::StringLiterals;
using testing_support::scalar;
using testing_support::sql;

using testing_support::RecordingShell;
namespace {

// These are compared for equality with the texts the form shows, so a change of wording there has
// to be repeated here.
const QString imported = u"S-a efectuat importul"_s;
const QString eraseFirst = u"Stergeti datele din tabela, pentru a efectua importul"_s;
const QString cannotRead = u"Nu se pot citi datele din sheet-ul EXCEL selectat !"_s;
const QString cannotOpen = u"Nu se poate deschide sheet-ul EXCEL selectat !"_s;
const QString importFirst = u"Efectuati importul pentru a actualiza preturile."_s;
const QString transferred = u"S-au actualizat preturile articolelor."_s;

// KUV_TEST_DATA must be a string literal, because it is joined with "/cana/" at compile time
// inside QStringLiteral.
QString workbook(const char *name)
{
    return QStringLiteral(KUV_TEST_DATA "/cana/") + QString::fromUtf8(name);
}

// Finds a button by its exact caption and gives nullptr when none matches. The tests click the
// result directly, so the captions used here must stay equal to those on the form.
QPushButton *button(QWidget *f, const QString &caption)
{
    for (QPushButton *b : f->findChildren<QPushButton *>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

} // namespace

class Cana : public testing_support::ConnectedTest {
protected:
    void SetUp() override
    {
        ConnectedTest::SetUp();
        // The hook belongs to the class, not to one form, so it can be set before a form is
        // opened. It captures this fixture, which is why TearDown has to take it out again.
        TfrmActualizareCana::setOpenDialog([this](QWidget *, const QString &folder, const QString &filter) {
            folders << folder;
            filters << filter;
            return nextFile;
        });
    }
    void TearDown() override
    {
        TfrmActualizareCana::setOpenDialog({});
        // Only the transfer test sets a clock. Clearing it here covers that test even when an
        // ASSERT ends it early, so the fixed date cannot leak into a later test.
        platform::setClock({});
        ConnectedTest::TearDown();
    }

    TfrmActualizareCana *open()
    {
        auto *f = ui::FormRegistry::instance().get<TfrmActualizareCana>(u"TfrmActualizareCana"_s);
        EXPECT_TRUE(f);
        f->show();
        return f;
    }
    // "Alege fisier EXCEL" answered with the file (empty: cancelled).
    void choose(TfrmActualizareCana *f, const QString &file)
    {
        // Must be set before the click, since the dialog lambda reads it while the click is being
        // handled.
        nextFile = file;
        button(f, u"Alege fisier EXCEL"_s)->click();
    }
    // The operator picks a name of the sheet list.
    void pick(TfrmActualizareCana *f, const QString &name)
    {
        const int i = f->sheetList()->findText(name);
        // A fatal assertion in a helper leaves only the helper. The test itself goes on, but an
        // index of -1 never reaches the combo box.
        ASSERT_GE(i, 0) << name.toStdString();
        f->sheetList()->setCurrentIndex(i);
        // Qt emits activated() for a choice made by the user, not for setCurrentIndex(), so the
        // signal that starts the import is sent by hand.
        emit f->sheetList()->activated(i);
    }
    // Counts what is stored, independently of dataset(), so that a test can check the table and
    // the form's rows separately.
    qint64 listRows() { return scalar(db.name(), u"select count(*) from cana_medicamente"_s).toLongLong(); }
    // One article's row as stored.
    QString article(const QString &name)
    {
        // The whole row is taken as JSON text, so comparing two snapshots notices a change in any
        // column, not just in the prices.
        return scalar(db.name(), u"select row_to_json(a)::text from articol a where articol = :a"_s, {{u"a"_s, name}})
            .toString();
    }
    QString articleOf(const char *code)
    {
        // min() returns one row in all cases: one name when several articles share the code, and
        // null, hence an empty string, when there is none.
        return scalar(db.name(), u"select min(articol) from articol where cod_cnpm = :c"_s,
                      {{u"c"_s, QString::fromUtf8(code)}})
            .toString();
    }

    QString nextFile;
    // One entry is added for each dialog opened, so an empty list shows that the form refused
    // before asking for a file.
    QStringList folders, filters;
};

TEST_F(Cana, AGoodRangeIsImportedAndAWorkbookOfSheetsOnlyOffersNothing)
{
    // The demo data already holds a list, and an import into a filled table is refused.
    sql(db.name(), u"delete from cana_medicamente"_s);
    TfrmActualizareCana *f = open();
    EXPECT_FALSE(f->efectuatImport());

    choose(f, workbook("foi.xls"));
    EXPECT_EQ(folders.value(0), platform::documentsFolder());
    EXPECT_TRUE(filters.value(0).contains(u"*.xls"_s));
    EXPECT_EQ(f->sheetList()->count(), 0);
    EXPECT_EQ(f->sheetList()->currentText(), QString());

    choose(f, workbook("cana.xls"));
    QStringList names;
    for (int i = 0; i < f->sheetList()->count(); ++i)
        names << f->sheetList()->itemText(i);
    // The equality also fixes the order of the names, which is alphabetical here. CANA is
    // therefore the first entry and the one displayed after loading.
    EXPECT_EQ(names, (QStringList{u"CANA"_s, u"CodRepetat"_s, u"Coloane15"_s, u"Coloane17"_s, u"Inversat"_s,
                                  u"PretGresit"_s}));
    EXPECT_EQ(f->sheetList()->currentText(), u"CANA"_s);
    EXPECT_EQ(listRows(), 0); // showing a name imports nothing
    h.sink->shown.clear();

    pick(f, u"CANA"_s);
    EXPECT_EQ(h.sink->texts(), QStringList{imported});
    EXPECT_TRUE(f->efectuatImport());
    EXPECT_EQ(f->dataset().rowCount(), 3);
    // Ordering by code ties the row numbers below to particular products.
    const db::RowSet rows = sql(db.name(), u"select cod_cnpm, cod_cim, den_produs, firma, tara, ambalaj, pret_rid, "
                                           "pret_am from cana_medicamente order by cod_cnpm"_s);
    ASSERT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(rows.value(0, u"cod_cim"_s).toString(), u"12345"_s);
    // The apostrophe and the comma inside the name would break an insert that pasted values into
    // its SQL without quoting them.
    EXPECT_EQ(rows.value(0, u"den_produs"_s).toString(), u"Paracetamol O'Brien, forte"_s);
    EXPECT_EQ(rows.value(0, u"firma"_s).toString(), u"Farmaceutica Carpati SA"_s);
    EXPECT_EQ(rows.value(0, u"tara"_s).toString(), u"Romania"_s);
    EXPECT_EQ(rows.value(0, u"ambalaj"_s).toString(), u"cutie x 20"_s);
    EXPECT_EQ(rows.value(0, u"pret_am"_s).toDouble(), 12.5);
    EXPECT_EQ(rows.value(1, u"pret_rid"_s).toDouble(), 7.25); // typed as text
    // A missing retail price is stored as null, not as 0. The transfer test relies on such a row
    // to show that its article is left alone.
    EXPECT_TRUE(rows.value(2, u"pret_am"_s).isNull());

    // a second range while the list holds rows: refused, the list stays as it is
    h.sink->shown.clear();
    pick(f, u"CodRepetat"_s);
    EXPECT_EQ(h.sink->texts(), QStringList{eraseFirst});
    EXPECT_EQ(listRows(), 3);
}

TEST_F(Cana, ARangeThatIsNotTheListLeavesTheTableEmpty)
{
    sql(db.name(), u"delete from cana_medicamente"_s);
    TfrmActualizareCana *f = open();
    choose(f, workbook("cana.xls"));
    // The third message tells the failures apart: changed columns, a field that is not found, text
    // in a numeric column, and a rejection by the server. For the last one only the table name is
    // looked for, because the rest of the wording is the server's.
    const struct {
        const char *range;
        const char *error; // nullptr: the server's text
    } cases[] = {
        {"Inversat", "Cimpurile din import au fost schimbate.\rContactati PROIECTANTUL."},
        {"Coloane17", "Cimpurile din import au fost schimbate.\rContactati PROIECTANTUL."},
        {"Coloane15", "Field 'stare' not found"},
        {"PretGresit", "'sapte' is not a valid floating point value"},
        {"CodRepetat", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.range);
        h.sink->shown.clear();
        pick(f, QString::fromUtf8(c.range));
        const QStringList texts = h.sink->texts();
        // Fatal, because the three texts are indexed right below.
        ASSERT_EQ(texts.size(), 3);
        EXPECT_EQ(texts[0], cannotRead);
        EXPECT_EQ(texts[1], cannotOpen);
        if (c.error)
            EXPECT_EQ(texts[2], QString::fromUtf8(c.error));
        else
            EXPECT_TRUE(texts[2].contains(u"cana_medicamente"_s)) << texts[2].toStdString();
        // The next case depends on this as well: if a failed import left rows behind, the
        // following pick would be answered with the request to erase them instead of its own
        // error.
        EXPECT_EQ(listRows(), 0);
        EXPECT_EQ(f->dataset().rowCount(), 0);
        EXPECT_FALSE(f->efectuatImport());
    }
}

TEST_F(Cana, StergereAllowsANewImportAndACancelledChoiceAllowsNoTransfer)
{
    // the demo's list: imported earlier, so a transfer may run; a new file waits for "Stergere"
    TfrmActualizareCana *f = open();
    EXPECT_TRUE(f->efectuatImport());
    const qint64 before = listRows();
    ASSERT_GT(before, 0);
    h.sink->shown.clear();
    choose(f, workbook("cana.xls"));
    EXPECT_EQ(h.sink->texts(), QStringList{eraseFirst});
    EXPECT_TRUE(folders.isEmpty()); // no dialog
    EXPECT_EQ(listRows(), before);

    button(f, u"Stergere"_s)->click();
    EXPECT_EQ(listRows(), 0);
    EXPECT_EQ(f->dataset().rowCount(), 0);
    EXPECT_FALSE(f->efectuatImport());

    // a cancelled dialog
    h.sink->shown.clear();
    choose(f, QString());
    // Exactly one dialog in the whole test so far: the refused attempt above added none.
    EXPECT_EQ(folders.size(), 1);
    button(f, u"Actualizare preturi in Articole"_s)->click();
    EXPECT_EQ(h.sink->texts(), QStringList{importFirst});

    // the new import, without reopening
    h.sink->shown.clear();
    choose(f, workbook("cana.xls"));
    pick(f, u"CANA"_s);
    EXPECT_EQ(h.sink->texts(), QStringList{imported});
    EXPECT_EQ(listRows(), 3);
    EXPECT_EQ(f->dataset().rowCount(), 3);
}

// Covers five kinds of article: two with both prices in the list, one listed without a retail
// price, one with a code that is not listed, and one without a code. Only the first two may
// change.
TEST_F(Cana, TheTransferCarriesThePricesAndKeepsTheArticlesBefore)
{
    // The transfer stamps data_pret with the current date, so the clock is fixed to make that date
    // predictable.
    platform::setClock([] { return QDateTime(QDate(2026, 3, 15), QTime(9, 30)); });
    sql(db.name(), u"delete from cana_medicamente"_s);
    const QString paracetamol = articleOf("W10001001"), ibuprofen = articleOf("W10002001"),
                  vitamin = articleOf("W10003001"), magnesium = articleOf("W10004001");
    const QString uncoded = scalar(db.name(), u"select min(articol) from articol where cod_cnpm is null"_s).toString();
    // An empty name would make article() return an empty string both before and after the
    // transfer, and the "unchanged" checks below would pass without testing anything.
    for (const QString &a : {paracetamol, ibuprofen, vitamin, magnesium, uncoded})
        ASSERT_FALSE(a.isEmpty());
    TfrmActualizareCana *f = open();
    choose(f, workbook("cana.xls"));
    pick(f, u"CANA"_s);
    ASSERT_TRUE(f->efectuatImport());
    // The fixed order makes two snapshots comparable as text. The table name goes in through arg()
    // because SQL cannot bind an identifier as a parameter.
    const QString all = u"select json_agg(a order by articol)::text from %1 a"_s;
    const QString articlesBefore = scalar(db.name(), all.arg(u"articol"_s)).toString();
    const QString vitaminBefore = article(vitamin), magnesiumBefore = article(magnesium),
                  uncodedBefore = article(uncoded);

    h.sink->shown.clear();
    button(f, u"Actualizare preturi in Articole"_s)->click();
    EXPECT_EQ(h.sink->texts(), QStringList{transferred});

    // The detail text is "PAM" followed by the retail price without trailing zeros, while the
    // price columns read as text carry four decimals: 12.5 gives "PAM12.5" but "12.5000".
    const struct {
        QString article;
        const char *detail, *wholesale, *retail;
    } priced[] = {{paracetamol, "PAM12.5", "10.5000", "12.5000"}, {ibuprofen, "PAM8.4", "7.2500", "8.4000"}};
    for (const auto &p : priced) {
        SCOPED_TRACE(p.article.toStdString());
        // The wholesale price is expected in two columns, pret_ridicata and pret_vanz_lei; the
        // retail price goes to pret_amanunt.
        const db::RowSet r = sql(db.name(), u"select detaliu_articol, pret_ridicata::text as rid, pret_vanz_lei::text "
                                            "as vanz, pret_amanunt::text as am, data_pret from articol where articol = :a"_s,
                                 {{u"a"_s, p.article}});
        EXPECT_EQ(r.value(0, u"detaliu_articol"_s).toString(), QString::fromUtf8(p.detail));
        EXPECT_EQ(r.value(0, u"rid"_s).toString(), QString::fromUtf8(p.wholesale));
        EXPECT_EQ(r.value(0, u"vanz"_s).toString(), QString::fromUtf8(p.wholesale));
        EXPECT_EQ(r.value(0, u"am"_s).toString(), QString::fromUtf8(p.retail));
        EXPECT_EQ(r.value(0, u"data_pret"_s).toDate(), QDate(2026, 3, 15));
    }
    EXPECT_EQ(article(vitamin), vitaminBefore);     // its list row has no retail price
    EXPECT_EQ(article(magnesium), magnesiumBefore); // not in the list
    EXPECT_EQ(article(uncoded), uncodedBefore);
    // The copy table must hold the articles as they stood before the transfer, so it is compared
    // with the snapshot taken before the click.
    EXPECT_EQ(scalar(db.name(), all.arg(u"articol_copie_cana"_s)).toString(), articlesBefore);
}

TEST_F(Cana, AFailingTransferChangesNothing)
{
    // The trigger raises an error for a single code and lets other rows through with "return new".
    // The failure thus hits one article of the update, and the checks below show that no other
    // article keeps a new price.
    sql(db.name(), u"create function refuza_pret() returns trigger language plpgsql as "
                   "$$ begin if new.cod_cnpm = 'W10002001' then raise exception 'pret refuzat'; end if; "
                   "return new; end $$"_s);
    sql(db.name(), u"create trigger refuza_pret before update on articol for each row execute function refuza_pret()"_s);
    // json_agg over no rows is null; coalesce turns that into an empty text, so an empty table can
    // be compared like a filled one.
    const QString all = u"select coalesce(json_agg(a order by articol)::text, '') from %1 a"_s;
    const QString articlesBefore = scalar(db.name(), all.arg(u"articol"_s)).toString();
    TfrmActualizareCana *f = open(); // the demo's list
    ASSERT_TRUE(f->efectuatImport());
    h.sink->shown.clear();
    button(f, u"Actualizare preturi in Articole"_s)->click();
    ASSERT_EQ(h.sink->texts().size(), 1);
    EXPECT_TRUE(h.sink->texts()[0].contains(u"pret refuzat"_s));
    EXPECT_EQ(scalar(db.name(), all.arg(u"articol"_s)).toString(), articlesBefore);
    EXPECT_EQ(scalar(db.name(), all.arg(u"articol_copie_cana"_s)).toString(), QString()); // the copy as it was
}

TEST_F(Cana, TheMinistryPageOpensThroughTheShell)
{
    auto shell = std::make_shared<RecordingShell>();
    // setShell() hands back the shell it replaces. It is put back before the calls are checked, so
    // a failed expectation cannot leave the recording shell in place.
    const auto previous = platform::setShell(shell);
    TfrmActualizareCana *f = open();
    EXPECT_EQ(f->ministryLink()->toolTip(), u"Ministerul Sanatatii - CANA"_s);
    // Emitted directly in place of a mouse click on the link. The recorder keeps each request as
    // text, here "open " and the address, and the equality also rules out a second call.
    emit f->ministryLink()->linkActivated(TfrmActualizareCana::ministryAddress());
    platform::setShell(previous);
    EXPECT_EQ(shell->calls, QStringList{u"open "_s + TfrmActualizareCana::ministryAddress()});
}
