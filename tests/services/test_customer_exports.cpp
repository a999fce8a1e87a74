// The cash receipts of a day as JSON lines, the sales XML the server builds, and the log of the
// scheduled XML jobs.

#include "platform/clock.h"
#include "platform/folders.h"
#include "services/exports/customer_exports.h"
#include "shell/login_state.h"
#include "shell/menu_dispatch.h"
#include "test_support.h"
#include "ui/data_grid.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"
#include "ui/radio_group.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testing_support;
namespace exports = services::exports;

namespace {

// The day whose sales are exported, and the moment the operator works, the day after.
const QDate day(2019, 3, 14);
// The milliseconds count: the name proposed for the receipts file ends in 20190315103004123, which
// is this moment down to its 123 ms. A change here has to be carried into that expectation and
// into the default dates, which the forms take as the day before.
const QDateTime clockNow(QDate(2019, 3, 15), QTime(10, 30, 4, 123));

// Drives the export forms through their buttons, with the clock and the save dialog replaced. A
// test sets answer before the click, the replaced dialog hands it back as the chosen path, and the
// test then compares the file's bytes, the names proposed and the messages caught by h.sink.
class CustomerExports : public ConnectedTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first and its tear-down last, because the statements below already
        // need the database.
        ConnectedTest::SetUp();
        // The function returns a constant, so time stands still for the whole test and a file name
        // built from the clock can be compared exactly.
        platform::setClock([] { return clockNow; });
        // A fatal failure in SetUp keeps the test body from running, so no test works with a
        // folder that was not created.
        ASSERT_TRUE(dir.isValid());
        // The lambda captures this and reads answer when it is called, so one installation serves
        // several clicks with different answers. An empty answer plays the operator cancelling.
        previous = exports::setSaveDialog([this](QWidget *, const QString &name, const QString &suffix) {
            proposed << name;
            suffixes << suffix;
            return answer;
        });
        // These codes come back as ocrStore in the JSON. The where clause admits just the two
        // shops, so the else branch can only mean Cluj. The Ș in its code makes the file's
        // encoding visible.
        sql(db.name(), u"update eu_punct_lucru set bloc = case eu_punct_lucru when 'Magazin Brașov' then 'RZ0102' "
                       "else 'CJ-Ș07' end where eu_punct_lucru in ('Magazin Brașov', 'Magazin Cluj')"_s);
        // The first bar code contains " : ", "]}" and ", ", the punctuation of the JSON around it.
        // It must come out unchanged inside its quotes, which would fail if the export reworked
        // spacing or brackets over the finished text.
        sql(db.name(), u"insert into articol (articol, cod_bare) values ('EXP ART A', 'BC : 1]}, x'), ('EXP ART B', '5940001'), "
                       "('Brânză de țară și smântână', '5940002')"_s);
    }
    void TearDown() override
    {
        // The replaced dialog points into this fixture, so it has to be taken out before the
        // fixture is destroyed.
        exports::setSaveDialog(previous);
        platform::setClock({});
        ConnectedTest::TearDown();
    }
    // Adds the header of one till receipt. The two dates have different jobs: d picks the day and
    // goes into the uuid, while crono appears as ocrDate. punct is a QVariant so that a receipt
    // can have a null work point.
    void receipt(const QDate &d, const QString &nr, const QVariant &punct, const QDate &crono)
    {
        sql(db.name(), u"insert into doc (data_doc, tip_doc, nr_doc, eu_punct_lucru, data_crono) "
                       "values (:d, 'B_Casa', :nr, :pl, :c)"_s,
            {{u"d"_s, d}, {u"nr"_s, nr}, {u"pl"_s, punct}, {u"c"_s, crono}});
    }
    // Adds one line to a receipt. Quantity and price travel as text and are cast by the server, so
    // 3.5 arrives as an exact decimal and not as a rounded double. The price fills both pret and
    // pret_mon, and scv becomes the last four digits of lineUuid.
    void line(const QDate &d, const QString &nr, int scv, const QString &articol, const char *cant, const char *pret)
    {
        sql(db.name(), u"insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, pret_mon) "
                       "values (:d, 'B_Casa', :nr, :scv, :a, :c::numeric, :p::numeric, :p::numeric)"_s,
            {{u"d"_s, d}, {u"nr"_s, nr}, {u"scv"_s, scv}, {u"a"_s, articol},
             {u"c"_s, QString::fromLatin1(cant)}, {u"p"_s, QString::fromLatin1(pret)}});
    }
    // Shows a form by class name through the registry. The result is null when nothing is shown or
    // the form is of another class. EXPECT_NE does not stop the caller, hence the ASSERT_TRUE
    // after each call.
    template <typename Form>
    Form *open(const char *className)
    {
        auto *f = qobject_cast<Form *>(ui::FormRegistry::instance().show(QString::fromLatin1(className)));
        EXPECT_NE(f, nullptr);
        return f;
    }
    static QByteArray contents(const QString &file)
    {
        // The marker keeps a file that cannot be opened apart from an empty one. The day without
        // receipts expects an empty file, the cancelled case expects none.
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
    // The path the next dialog returns; empty means cancelled.
    QString answer;
    QStringList proposed, suffixes;
    // The dialog in force before the test, put back by TearDown.
    exports::SaveDialog previous;
};

} // namespace

// The numbering follows the work point first and the receipt number second: Brașov 1 and 3 become
// 0001 and 0002, Cluj 2 becomes 0003, and the receipt without a work point comes last as 0004. The
// counter does not restart at a new work point.
TEST_F(CustomerExports, TheDaysReceiptsAreOneJsonObjectPerLineNumberedOverTheWholeDay)
{
    // two work points with interleaved numbers, a receipt without lines, one without a work point
    receipt(day, u"1"_s, u"Magazin Brașov"_s, day);
    receipt(day, u"2"_s, u"Magazin Cluj"_s, day);
    receipt(day, u"3"_s, u"Magazin Brașov"_s, day);
    // The null work point must give ocrStore null. The later data_crono must show as ocrDate
    // 20190315000000, while the uuid keeps 20190314.
    receipt(day, u"4"_s, QVariant(), day.addDays(1));
    receipt(day.addDays(-1), u"9"_s, u"Magazin Cluj"_s, day); // another day
    line(day, u"1"_s, 7, u"EXP ART B"_s, "1", "10");
    line(day, u"1"_s, 1, u"EXP ART A"_s, "2", "3.5");
    line(day, u"2"_s, 1, u"Brânză de țară și smântână"_s, "1.5", "4");
    line(day, u"4"_s, 2, u"EXP ART A"_s, "1", "1");

    auto *f = open<exports::TfrmRizadeJsonVanzariZilnice>("TfrmRizadeJsonVanzariZilnice");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->edDataRaportarii()->date(), day); // yesterday by the clock
    // The path must be set before the click, because the dialog is asked while the click is being
    // handled.
    answer = dir.filePath(u"bonuri.txt"_s);
    f->btnCreeaza()->click();

    // Objects are separated by CR LF, with none after the last. The numbers keep the server's
    // decimals: 2.0000 times 3.500000 gives 7.0000000000, four places plus six making ten. A
    // receipt without lines still gets one entry in lines, with its uuid and nulls for the rest.
    const QString expected =
        u"{\"uuid\":\"020069201903140001\", \"ocrStore\":\"RZ0102\", \"ocrDate\":\"20190314000000\", \"lines\":["
        "{\"uuid\":\"020069201903140001\", \"lineUuid\":\"020069201903140001_0001\", \"gduuid\":\"BC : 1]}, x\", "
        "\"qty\":2.0000, \"rtlPrc\":3.500000, \"total\":7.0000000000}, "
        "{\"uuid\":\"020069201903140001\", \"lineUuid\":\"020069201903140001_0007\", \"gduuid\":\"5940001\", "
        "\"qty\":1.0000, \"rtlPrc\":10.000000, \"total\":10.0000000000}]}\r\n"
        "{\"uuid\":\"020069201903140002\", \"ocrStore\":\"RZ0102\", \"ocrDate\":\"20190314000000\", \"lines\":["
        "{\"uuid\":\"020069201903140002\", \"lineUuid\":null, \"gduuid\":null, \"qty\":null, \"rtlPrc\":null, \"total\":null}]}\r\n"
        "{\"uuid\":\"020069201903140003\", \"ocrStore\":\"CJ-Ș07\", \"ocrDate\":\"20190314000000\", \"lines\":["
        "{\"uuid\":\"020069201903140003\", \"lineUuid\":\"020069201903140003_0001\", \"gduuid\":\"5940002\", "
        "\"qty\":1.5000, \"rtlPrc\":4.000000, \"total\":6.0000000000}]}\r\n"
        "{\"uuid\":\"020069201903140004\", \"ocrStore\":null, \"ocrDate\":\"20190315000000\", \"lines\":["
        "{\"uuid\":\"020069201903140004\", \"lineUuid\":\"020069201903140004_0002\", \"gduuid\":\"BC : 1]}, x\", "
        "\"qty\":1.0000, \"rtlPrc\":1.000000, \"total\":1.0000000000}]}"_s;
    EXPECT_EQ(contents(answer), expected.toUtf8()); // UTF-8, no byte-order mark
    EXPECT_EQ(proposed, QStringList{platform::tempFolder() + u"rizade/retailbill$20190315103004123.txt"_s});
    EXPECT_EQ(h.sink->texts(), QStringList{u"S-a salvat in "_s + answer});
    // After a save the field on the form shows the path that was chosen, not the one proposed.
    EXPECT_EQ(f->edFisier()->text(), answer);
}

// Each case fills the day, presses the button and checks three things together: the file, the
// message and the number of dialogs. A refusal must come before the dialog, so it counts 0
// dialogs, while a cancel counts 1 and says nothing.
TEST_F(CustomerExports, ReceiptsFileIsEmptyWithoutReceiptsAndNotWrittenOnCancelOrPastFourDigits)
{
    const QString refused = u"Ziua are peste 9999 de bonuri sau o linie de bon cu scv peste 9999: "
                            "identificatorii de patru cifre nu ajung. Nu s-a creat fisierul."_s;
    struct Case {
        const char *name;
        // Run inside the loop after the clean-up, so the rows of one case are not there for the
        // next.
        std::function<void()> rows;
        bool cancel;
        QByteArray file;   // "<missing>": none written
        QStringList shown;
        int dialogs;
    };
    const QString file = dir.filePath(u"bonuri.txt"_s);
    const Case cases[] = {
        {"a day without receipts", [] {}, false, QByteArray(""), {u"S-a salvat in "_s + file}, 1},
        {"cancelled", [&] { receipt(day, u"1"_s, u"Magazin Cluj"_s, day); }, true, "<missing>", {}, 1},
        {"10,000 receipts",
         [&] {
             // One receipt more than four digits can number: 9999 would still fit, 10000 needs a
             // fifth digit.
             sql(db.name(), u"insert into doc (data_doc, tip_doc, nr_doc, eu_punct_lucru) "
                            "select :d, 'B_Casa', 'N' || i, 'Magazin Cluj' from generate_series(1, 10000) i"_s,
                 {{u"d"_s, day}});
         },
         false, "<missing>", {refused}, 0},
        {"a line numbered 10000",
         [&] {
             receipt(day, u"1"_s, u"Magazin Cluj"_s, day);
             // A single receipt is enough here, since it is the line number, not the count of
             // receipts, that outgrows its four digits.
             line(day, u"1"_s, 10000, u"EXP ART B"_s, "1", "1");
         },
         false, "<missing>", {refused}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database and one day, so the receipts of the case before must go
        // first.
        sql(db.name(), u"delete from doc where tip_doc = 'B_Casa' and data_doc = :d"_s, {{u"d"_s, day}});
        // The first case does write this file. Left in place, it would make the later "<missing>"
        // cases fail.
        QFile::remove(file);
        h.sink->shown.clear();
        proposed.clear();
        c.rows();
        answer = c.cancel ? QString() : file;
        auto *f = open<exports::TfrmRizadeJsonVanzariZilnice>("TfrmRizadeJsonVanzariZilnice");
        ASSERT_TRUE(f);
        // Starts from an empty path, so that one written there by an earlier save cannot carry
        // over.
        f->edFisier()->clear();
        f->btnCreeaza()->click();
        EXPECT_EQ(contents(file), c.file);
        EXPECT_EQ(h.sink->texts(), c.shown);
        EXPECT_EQ(proposed.size(), c.dialogs);
    }
}

// The expected bytes are not written out here. The test calls the same server function with the
// same day and kind, then requires the saved file to be that result plus CR LF.
TEST_F(CustomerExports, TheSalesXmlIsTheServersBytesAndCrLf)
{
    receipt(day, u"1"_s, u"Magazin Cluj"_s, day);
    line(day, u"1"_s, 1, u"Brânză de țară și smântână"_s, "2", "4.5");
    auto *f = open<exports::TfrmExportXML_Dizeruzu>("TfrmExportXML_Dizeruzu");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->edDataExport()->date(), day);
    EXPECT_EQ(f->rgTipExport()->itemIndex(), 0);

    const struct {
        int item;
        const char *kind;
    } cases[] = {{0, "zi"}, {1, "luna"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const db::RowSet server = sql(db.name(), u"select * from o_gen_xml_dizeruzu(:d, :k)"_s,
                                      {{u"d"_s, day}, {u"k"_s, QString::fromLatin1(c.kind)}});
        const QByteArray xml = server.value(0, u"pbyteaxml"_s).toByteArray();
        // Guards the comparison below: two documents without the sold article would also be equal.
        // The accented name shows too that the bytes are UTF-8.
        ASSERT_TRUE(xml.contains("Brânză de țară și smântână"));
        proposed.clear();
        suffixes.clear();
        h.sink->shown.clear();
        answer = dir.filePath(QString::fromLatin1(c.kind) + u".xml"_s);
        f->rgTipExport()->setItemIndex(c.item);
        f->btnOk()->click();
        EXPECT_EQ(contents(answer), xml + "\r\n");
        // The name offered to the operator is the one the server returned next to the XML, not one
        // made up by the form.
        EXPECT_EQ(proposed, QStringList{server.text(0, u"pnumefisier"_s)});
        EXPECT_EQ(suffixes, QStringList{u"xml"_s});
        EXPECT_EQ(h.sink->texts(), QStringList{u"s-a salvat in "_s + answer});
    }
    // A null override cursor means that a busy cursor set during the export was taken off again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // cancelled: nothing written, nothing said
    answer.clear();
    h.sink->shown.clear();
    const QString kept = dir.filePath(u"zi.xml"_s);
    QFile::remove(kept);
    f->btnOk()->click();
    EXPECT_FALSE(QFile::exists(kept));
    EXPECT_TRUE(h.sink->shown.empty());
}

TEST_F(CustomerExports, AFailedXmlShowsItsTextAndWritesNothing)
{
    // Replaces the server function by one that raises, keeping the same parameters, so the form's
    // own call runs into the error.
    sql(db.name(), u"create or replace function o_gen_xml_dizeruzu(pdatavanz date, pziluna text, out ptextxml text, "
                   "out pbyteaxml bytea, out pnumefisier text) language plpgsql as $$ begin "
                   "raise exception 'Exportul clientului nu este configurat'; end $$"_s);
    auto *f = open<exports::TfrmExportXML_Dizeruzu>("TfrmExportXML_Dizeruzu");
    ASSERT_TRUE(f);
    answer = dir.filePath(u"x.xml"_s);
    f->btnOk()->click();
    // An assertion, because the next line indexes the first message.
    ASSERT_EQ(h.sink->shown.size(), 1u);
    EXPECT_TRUE(h.sink->shown[0].text.contains(u"Exportul clientului nu este configurat"_s)) << h.sink->shown[0].text.toStdString();
    // No name was proposed, so the failure came before the operator was asked for a file.
    EXPECT_TRUE(proposed.isEmpty());
    EXPECT_FALSE(QFile::exists(answer));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // a file that cannot be written: its message, nothing else
    sql(db.name(), u"drop function o_gen_xml_dizeruzu(date, text)"_s);
    h.sink->shown.clear();
    // The parent folders do not exist, so opening the file for writing must fail.
    answer = dir.filePath(u"no/such/folder/x.xml"_s);
    // This version succeeds and returns a one-byte document, which leaves the write as the one
    // step that can fail.
    sql(db.name(), u"create function o_gen_xml_dizeruzu(pdatavanz date, pziluna text, out ptextxml text, "
                   "out pbyteaxml bytea, out pnumefisier text) language sql as $$ select 'a', 'a'::bytea, 'a.xml' $$"_s);
    f->btnOk()->click();
    ASSERT_EQ(h.sink->shown.size(), 1u);
    EXPECT_TRUE(h.sink->shown[0].text.contains(answer));
}

// Opens the log from the export form, searches twice with different start dates, then closes and
// shows it again. The start date comes from glData_co_incep whenever the form is shown.
TEST_F(CustomerExports, TheJobLogShowsEachJobsRowsFromTheDateNewestFirst)
{
    sql(db.name(), u"delete from log_cron"_s);
    // The rows sit around the edges: 28 February 23:59 falls just before the start date, 1 March
    // 00:00 exactly on it and must be included. z3 is inserted before z2, so the expected order
    // cannot be that of insertion, and AltJob belongs in neither list.
    sql(db.name(), u"insert into log_cron (data_log, aplic, tip_mesaj, mesaj) values "
                   "('2019-02-28 23:59', 'ExportXmlDizeruzuZilnic', 'Info', 'inainte'), "
                   "('2019-03-01 00:00', 'ExportXmlDizeruzuZilnic', 'Info', 'z1'), "
                   "('2019-03-10 02:00', 'ExportXmlDizeruzuZilnic', 'Eroare', 'z3'), "
                   "('2019-03-05 02:00', 'ExportXmlDizeruzuZilnic', 'Info', 'z2'), "
                   "('2019-03-01 03:00', 'ExportXmlDizeruzuLunar', 'Info', 'l1'), "
                   "('2019-03-11 03:00', 'ExportXmlDizeruzuLunar', 'Info', 'l2'), "
                   "('2019-03-12 03:00', 'AltJob', 'Info', 'altul')"_s);
    // Must be set before the log form is opened, since the form takes its start date from here.
    shell::gl().glData_co_incep = QDateTime(QDate(2019, 3, 1), QTime(0, 0));
    auto *x = open<exports::TfrmExportXML_Dizeruzu>("TfrmExportXML_Dizeruzu");
    ASSERT_TRUE(x);
    x->btnLog()->click();
    auto *f = qobject_cast<exports::TfrmVoveruLogCron *>(ui::FormRegistry::instance().instanceOf(u"TfrmVoveruLogCron"_s));
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->edDataInceput()->date(), QDate(2019, 3, 1));
    f->btnCauta()->click();
    const auto messages = [](ui::EditableDataset &ds) {
        QStringList out;
        for (int r = 0; r < ds.rowCount(); ++r)
            out << ds.value(r, ds.indexOf(u"mesaj"_s)).toString();
        return out;
    };
    EXPECT_EQ(messages(f->dsZilnic()), (QStringList{u"z3"_s, u"z2"_s, u"z1"_s}));
    EXPECT_EQ(messages(f->dsLunar()), (QStringList{u"l2"_s, u"l1"_s}));

    // another start date, on the next search
    f->edDataInceput()->setDate(QDate(2019, 3, 6));
    f->btnCauta()->click();
    // From 6 March on, z3 of the 10th stays, while z2 of the 5th and z1 of the 1st drop out.
    EXPECT_EQ(messages(f->dsZilnic()), QStringList{u"z3"_s});
    EXPECT_EQ(messages(f->dsLunar()), QStringList{u"l2"_s});

    // Closing hides the form and closes both datasets but does not destroy it: f is still used
    // below.
    f->close();
    EXPECT_FALSE(f->dsZilnic().isOpen());
    EXPECT_FALSE(f->dsLunar().isOpen());
    // shown again: the start date of the accounting period again
    f->edDataInceput()->setDate(QDate(2019, 3, 6));
    ui::FormRegistry::instance().show(u"TfrmVoveruLogCron"_s);
    EXPECT_EQ(f->edDataInceput()->date(), QDate(2019, 3, 1));
}

// Checks the chain from menu id to form: the id is not listed as unbuilt, it maps to the class
// name, and the registry can supply a form of that name.
TEST_F(CustomerExports, TheMenuOpensBothExports)
{
    const QStringList unbuilt = shell::unbuiltMenuIds();
    const struct {
        const char *id, *cls;
    } rows[] = {{"ExportVanzariZilnice", "TfrmRizadeJsonVanzariZilnice"},
                {"Export XML cu vanzari la Dizeruzu", "TfrmExportXML_Dizeruzu"}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_FALSE(unbuilt.contains(QLatin1String(r.id)));
        EXPECT_EQ(shell::formClassForMenuId(QLatin1String(r.id)), QLatin1String(r.cls));
        QWidget *w = ui::FormRegistry::instance().get(QLatin1String(r.cls));
        ASSERT_NE(w, nullptr);
        // The title is the class name without its first letter, so TfrmExportXML_Dizeruzu is
        // titled frmExportXML_Dizeruzu.
        EXPECT_EQ(w->windowTitle(), QString::fromLatin1(r.cls).mid(1));
    }
}
