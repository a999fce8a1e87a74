// The producers' article codes and the flight schedule imported from spreadsheets into staging
// tables of the window's own session, and what the server makes of them.

#include "db/dm_kuv.h"
#include "platform/shell.h"
#include "services/imports/sheet_import.h"
#include "other_client.h"
#include "test_support.h"
#include "ui/form_registry.h"
#include "workbook_builder.h"
#include "recording_shell.h"

#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testing_support;
using services::imports::SheetImportWindow;
using services::imports::TfrmImportCurseAvioaneExcel;
using services::imports::TfrmImportExcelCodLaProducator;

using testing_support::OtherClient;

using testing_support::RecordingShell;
namespace {

// Drives the two spreadsheet import windows through their own buttons and checks what reaches the
// database. A test writes a workbook into a temporary directory, hands its path to the window's
// open dialog hook and clicks import, which fills a temporary staging table in the session behind
// dm. A second click, on the update or orders button, makes the server turn the staged rows into
// article codes or orders. Staging is read through dm, while articol and com_int are read by
// database name. The windows' messages are collected in the fixture's sink.
const std::string decoyHeader = "nu din foaia aceasta";

// Makes the text explicit, since Cell also takes bools and numbers and a bare character pointer
// converts to bool.
Cell s(const char *text) { return std::string(text); }

class Imports : public ConnectedTest {
protected:
    void SetUp() override
    {
        ConnectedTest::SetUp();
        // ART A and ART D start without a code, ART B and ART C hold one that must survive, and
        // ART E already has the code its sheet will bring.
        sql(db.name(), u"insert into articol (articol, cod_la_producator) values "
                       "('ART A', null), ('ART B', 'VECHI'), ('ART C', 'PASTRAT'), ('ART D', null), ('ART E', 'LA FEL')"_s);
    }
    void TearDown() override
    {
        // The hook is static and outlives the fixture, so a path chosen by one test would
        // otherwise stay in place for the next.
        SheetImportWindow::setOpenDialog({});
        ConnectedTest::TearDown();
    }

    // A workbook whose first sheet is a decoy and whose second, the active one, holds `rows`.
    QString book(const QString &name, const Rows &rows)
    {
        const QString path = m_dir.filePath(name);
        // The final 1 is the zero-based index of the active sheet, so "Date" must be read although
        // "Altele" comes first. EXPECT is used because ASSERT cannot appear in a function that
        // returns a value.
        EXPECT_TRUE(writeWorkbook(path, {{"Altele", {{decoyHeader, s("x")}, {s("1"), s("2")}}}, {"Date", rows}}, 1));
        return path;
    }
    void choose(const QString &path)
    {
        // The path is captured by value because the lambda runs later, during the click. An empty
        // path plays the part of a cancelled dialog.
        SheetImportWindow::setOpenDialog([path](QWidget *) { return path; });
    }
    TfrmImportExcelCodLaProducator *codes()
    {
        return ui::FormRegistry::instance().get<TfrmImportExcelCodLaProducator>(u"TfrmImportExcelCodLaProducator"_s);
    }
    TfrmImportCurseAvioaneExcel *flights()
    {
        return ui::FormRegistry::instance().get<TfrmImportCurseAvioaneExcel>(u"TfrmImportCurseAvioaneExcel"_s);
    }
    // Imports the file through the window's button; the messages it showed.
    QStringList import(SheetImportWindow *w, const QString &path)
    {
        // The dialog must be in place before the click, which runs the whole import before
        // returning. Clearing the sink in between leaves just this import's messages in the
        // result.
        choose(path);
        h.sink->shown.clear();
        w->importButton()->click();
        return h.sink->texts();
    }
    QStringList click(QPushButton *b)
    {
        h.sink->shown.clear();
        b->click();
        return h.sink->texts();
    }
    db::RowSet staging(const QString &table)
    {
        // pg_temp means the temporary schema of the asking session, so this has to go through the
        // windows' connection; another one would not find the table. Sorting by the first column
        // gives the row indexes used in the checks a fixed meaning.
        return dm->query(db::Conn::pgConn, u"select * from pg_temp."_s + table + u" order by 1"_s);
    }
    QVariant code(const QString &article)
    {
        return scalar(db.name(), u"select cod_la_producator from articol where articol = :a"_s, {{u"a"_s, article}});
    }
    QString version(const QString &article)
    {
        // xmin is the transaction that wrote the current row version. PostgreSQL writes a new
        // version even when an update sets the same value, so an unchanged xmin shows that the row
        // was not written at all, which comparing the code could not show.
        return scalar(db.name(), u"select xmin::text from articol where articol = :a"_s, {{u"a"_s, article}}).toString();
    }

    // The heading row for the article code import. In the data rows the third column names the
    // article, the second gives its new code, and the first is a marker that must be filled and
    // not "-" for the row to count.
    Rows codeSheet(const Rows &data)
    {
        Rows rows{{s("Articol"), s("CodArt"), s("Detaliu Text")}};
        rows.insert(rows.end(), data.begin(), data.end());
        return rows;
    }

    // Each test gets a directory of its own, removed with the fixture, so file names can repeat
    // between tests.
    QTemporaryDir m_dir;
};

TEST_F(Imports, HeadersBecomeColumnNamesAndEveryCellArrivesAsItsText)
{
    TfrmImportExcelCodLaProducator *w = codes();
    // The number with thirteen digits would not fit in 32 bits and must not turn into exponent
    // notation. The dates and times carry different cell formats, to show which parts of a format
    // survive the import.
    const QString path = book(u"coduri.xlsx"_s,
                              {{s("Cod Art (producator)"), s("Pret-%"), s("Nr, Crt"), s("Data"), s("Ora"), s("Activ")},
                               {s("X1"), 12.5, 4006381333931.0, DateCell{{2024, 3, 5, 0, 0, 0}, "dd/mm/yyyy"},
                                DateCell{{0, 0, 0, 14, 30, 0}, "hh:mm"}, true},
                               {s("X2"), Blank{}, 3.0, DateCell{{2023, 12, 31, 0, 0, 0}, "yyyy-mm-dd"},
                                DateCell{{0, 0, 0, 8, 5, 9}, "hh:mm:ss"}, false}});
    EXPECT_EQ(import(w, path), QStringList{u"Fisierul Excel a fost importat!"_s});

    // Headings are lowered and cleaned into column names: spaces and commas each become an
    // underscore, so "Nr, Crt" gives nr__crt with two, while brackets, the dash and the percent
    // sign disappear, so "Pret-%" gives pret.
    const QStringList columns = {u"cod_art_producator"_s, u"pret"_s, u"nr__crt"_s, u"data"_s, u"ora"_s, u"activ"_s};
    const db::RowSet rows = staging(u"a_upd_codp"_s);
    EXPECT_EQ(rows.columnNames(), columns);
    ASSERT_EQ(rows.rowCount(), 2);
    // Dates come out as dd.mm.yyyy whether the cell shows dd/mm/yyyy or yyyy-mm-dd. The time 14:30
    // arrives without seconds and 08:05:09 keeps them.
    const QList<QStringList> expected = {
        {u"X1"_s, u"12.5"_s, u"4006381333931"_s, u"05.03.2024"_s, u"14:30"_s, u"TRUE"_s},
        {u"X2"_s, QString(), u"3"_s, u"31.12.2023"_s, u"08:05:09"_s, u"FALSE"_s},
    };
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < columns.size(); ++c) {
            const QVariant v = rows.value(r, c);
            // A default QString is null and stands for SQL NULL here, so a blank cell that arrived
            // as an empty string would fail.
            EXPECT_EQ(v.isNull(), expected[r][c].isNull()) << r << "," << c;
            if (!expected[r][c].isNull()) {
                EXPECT_EQ(v.toString(), expected[r][c]) << r << "," << c;
            }
        }
    // the sheet stays on screen, read-only, under the column names, on the last row loaded
    const ui::SheetView *view = w->sheetView();
    EXPECT_EQ(view->sheet().headers, columns);
    EXPECT_EQ(view->model()->headerData(0, Qt::Horizontal).toString(), u"cod_art_producator"_s);
    EXPECT_EQ(view->model()->data(view->model()->index(1, 0)).toString(), u"X2"_s);
    EXPECT_FALSE(view->model()->flags(view->model()->index(0, 0)).testFlag(Qt::ItemIsEditable));
    // currentRow counts from 1, unlike the model's indexes: the last of two rows is 2 here and
    // index 1 above.
    EXPECT_EQ(view->currentRow(), 2);
}

TEST_F(Imports, AHeaderOnlySheetMakesAnEmptyStagingTable)
{
    // The columns come from the headings alone, so a sheet without data still reports success and
    // leaves a table that can be queried.
    EXPECT_EQ(import(codes(), book(u"gol.xlsx"_s, codeSheet({}))), QStringList{u"Fisierul Excel a fost importat!"_s});
    const db::RowSet rows = staging(u"a_upd_codp"_s);
    EXPECT_EQ(rows.columnNames(), (QStringList{u"articol"_s, u"codart"_s, u"detaliu_text"_s}));
    EXPECT_EQ(rows.rowCount(), 0);
}

TEST_F(Imports, TheUpdateTakesOnlyCompleteRowsAndARerunWritesNothing)
{
    // Only the first row may change anything. The next two name ART B but have "-" or nothing as
    // marker, the fourth has no code, the fifth repeats the code ART E already holds, and the
    // sixth names an article that does not exist.
    TfrmImportExcelCodLaProducator *w = codes();
    import(w, book(u"coduri.xlsx"_s, codeSheet({{s("1"), s("COD-A"), s("ART A")},
                                                {s("-"), s("COD-B"), s("ART B")},
                                                {Blank{}, s("COD-B2"), s("ART B")},
                                                {s("3"), Blank{}, s("ART C")},
                                                {s("5"), s("LA FEL"), s("ART E")},
                                                {s("6"), s("NIMENI"), s("ART Z")}})));
    // Read before the click, as the comparison needs the row version from before the update.
    const QString unchangedE = version(u"ART E"_s);
    EXPECT_EQ(click(w->updateButton()), QStringList{u"Datele au fost updatate!"_s});
    EXPECT_EQ(code(u"ART A"_s).toString(), u"COD-A"_s); // a code where there was none
    EXPECT_EQ(code(u"ART B"_s).toString(), u"VECHI"_s);
    EXPECT_EQ(code(u"ART C"_s).toString(), u"PASTRAT"_s);
    // ART D is in no row of the sheet, so its code has to stay null.
    EXPECT_TRUE(code(u"ART D"_s).isNull());
    EXPECT_EQ(version(u"ART E"_s), unchangedE);

    // After the first run ART A already holds COD-A, so the second run has nothing to change and
    // must leave this row version in place, though it reports success again.
    const QString updatedA = version(u"ART A"_s);
    EXPECT_EQ(click(w->updateButton()), QStringList{u"Datele au fost updatate!"_s});
    EXPECT_EQ(version(u"ART A"_s), updatedA);
    EXPECT_EQ(code(u"ART A"_s).toString(), u"COD-A"_s);
}

TEST_F(Imports, AnArticleGivenTwoCodesStopsTheWholeUpdate)
{
    // The ART B row is valid by itself and comes first. Its old code VECHI surviving shows that
    // the conflict over ART A, given both X and Y, holds back the whole sheet and not just the
    // article in conflict.
    TfrmImportExcelCodLaProducator *w = codes();
    import(w, book(u"dublu.xlsx"_s, codeSheet({{s("1"), s("NOU-B"), s("ART B")},
                                               {s("2"), s("X"), s("ART A")},
                                               {s("3"), s("Y"), s("ART A")}})));
    const QStringList shown = click(w->updateButton());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(u"\"ART A\""_s)) << shown[0].toStdString();
    EXPECT_TRUE(code(u"ART A"_s).isNull());
    EXPECT_EQ(code(u"ART B"_s).toString(), u"VECHI"_s);
}

TEST_F(Imports, ARefusedHeaderIsNamedAndThePreviousStagingStays)
{
    // A good import comes first so that there is a staging table to lose: three columns and one
    // row, which each refused sheet below must leave as they are.
    TfrmImportExcelCodLaProducator *w = codes();
    import(w, book(u"bun.xlsx"_s, codeSheet({{s("1"), s("COD-A"), s("ART A")}})));
    struct Case {
        std::vector<Cell> headers;
        QString named;
    };
    // A blank heading is named by its position, counted from 1. A leading digit, a dot, a
    // semicolon and a reserved word are refused with the heading as typed. "Pret" and "Pret-%"
    // differ in the sheet but both reduce to pret, so that clash is reported under the resulting
    // name. The last one has 64 bytes, one more than PostgreSQL keeps in an identifier, and would
    // otherwise be cut short.
    const std::vector<Case> cases = {
        {{s("Articol"), Blank{}, s("Detaliu")}, u"Capul de coloana 2"_s},
        {{s("Articol"), s("1abc")}, u"\"1abc\""_s},
        {{s("a.b")}, u"\"a.b\""_s},
        {{s("x;drop table articol")}, u"\"x;drop table articol\""_s},
        {{s("Pret"), s("Cod"), s("Pret-%")}, u"\"pret\""_s},
        {{s("Pret"), s("Pret")}, u"\"pret\""_s},
        {{s("Select")}, u"\"Select\""_s},
        {{std::string(64, 'a')}, u"\""_s + QString(64, u'a') + u"\""_s},
    };
    int i = 0;
    for (const Case &c : cases) {
        // The counter gives each case its own workbook, rau1.xlsx onwards, and marks the failing
        // case in the output.
        const QStringList shown = import(w, book(u"rau%1.xlsx"_s.arg(++i), {c.headers, {s("r1"), s("r2"), s("r3")}}));
        ASSERT_EQ(shown.size(), 1) << i;
        EXPECT_TRUE(shown[0].contains(c.named)) << shown[0].toStdString();
        const db::RowSet rows = staging(u"a_upd_codp"_s);
        EXPECT_EQ(rows.columnNames(), (QStringList{u"articol"_s, u"codart"_s, u"detaliu_text"_s})) << i;
        EXPECT_EQ(rows.rowCount(), 1) << i;
    }
    // The underscore in the pattern matches one character, so this counts the five seeded
    // articles. It would fail if the heading with "drop table articol" had been run as SQL.
    EXPECT_EQ(scalar(db.name(), u"select count(*) from articol where articol like 'ART _'"_s).toInt(), 5);
    // a header of 63 bytes is still a name
    EXPECT_EQ(import(w, book(u"lung.xlsx"_s, {{std::string(63, 'a')}, {s("v")}})),
              QStringList{u"Fisierul Excel a fost importat!"_s});
}

TEST_F(Imports, NoFileChosenOrAnotherKindOfFileChangesNothing)
{
    struct Case {
        SheetImportWindow *window;
        QString table;
        QString cancelled;
    };
    // The two windows word the cancelled message differently, "nici un" against "niciun", so each
    // case carries its own text.
    const std::vector<Case> cases = {
        {codes(), u"a_upd_codp"_s, u"Nu s-a ales nici un fisier..."_s},
        {flights(), u"acurse_avion"_s, u"Nu s-a ales niciun fisier..."_s},
    };
    const QString csv = m_dir.filePath(u"curse.csv"_s);
    {
        // The inner block closes the file, and so flushes it, before an import tries to read it.
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The content has the six flight columns in order, so the refusal must come from the kind
        // of file and not from what it holds.
        f.write("zi,avion,nrcursa,ruta,plecare,sosire\n01.03.2024,YR-A,RO1,OTP-CDG,08:00,10:00\n");
    }
    for (const Case &c : cases) {
        EXPECT_EQ(import(c.window, QString()), QStringList{c.cancelled});
        EXPECT_EQ(import(c.window, csv).join(u'|').contains(u"curse.csv"_s), true);
        // to_regclass gives null for a name that does not exist instead of raising an error, so a
        // missing staging table reads as false.
        EXPECT_FALSE(dm->query(db::Conn::pgConn, u"select to_regclass(:t) is not null"_s,
                               {{u"t"_s, u"pg_temp."_s + c.table}})
                         .value(0, 0)
                         .toBool());
    }
}

TEST_F(Imports, BeforeAnyImportTheButtonsAskForAFile)
{
    // No staging table has been loaded yet, so the click has to end in this request for a file and
    // not in a server error about a missing table.
    EXPECT_EQ(click(codes()->updateButton()), QStringList{u"Importati mai intai un fisier Excel!"_s});
    EXPECT_EQ(click(flights()->ordersButton()), QStringList{u"Importati mai intai un fisier Excel!"_s});
}

TEST_F(Imports, FlightsNeedSixColumnsByPositionAndBecomeOrders)
{
    TfrmImportCurseAvioaneExcel *w = flights();
    // None of these headings is spelled like its staging column, so the match can only be by
    // position. The first flight uses real date and time cells and the second plain text, and both
    // must stage in the same form.
    const Rows six = {{s("Ziua"), s("Aeronava"), s("Cursa"), s("Ruta"), s("Pleaca"), s("Ajunge")},
                      {DateCell{{2024, 3, 15, 0, 0, 0}, "dd.mm.yyyy"}, s("YR-ATA"), s("RO301"), s("OTP-CDG"),
                       DateCell{{0, 0, 0, 8, 15, 0}, "hh:mm"}, DateCell{{0, 0, 0, 10, 40, 0}, "hh:mm"}},
                      {s("16.03.2024"), s("YR-ATB"), s("RO302"), s("CDG-OTP"), s("11:30"), s("15:55")}};
    EXPECT_EQ(import(w, book(u"sase.xlsx"_s, six)), QStringList{u"Fisierul a fost importat!"_s});

    // Dropping the last cell from the headings and from both flights leaves a consistent sheet
    // with five columns, so the column count is the only thing wrong with it.
    Rows five = six;
    for (auto &row : five)
        row.pop_back();
    const QStringList refused = import(w, book(u"cinci.xlsx"_s, five));
    ASSERT_EQ(refused.size(), 1);
    // "sase" is Romanian for six, the required number of columns. The refused file is called
    // cinci.xlsx, so the word cannot come from its name.
    EXPECT_TRUE(refused[0].contains(u"sase"_s)) << refused[0].toStdString();
    EXPECT_EQ(staging(u"acurse_avion"_s).rowCount(), 2); // the six-column sheet stays

    // Columns past the sixth are allowed but not staged: the passenger numbers and remarks added
    // here must not show up in the table, which keeps its six fixed names.
    Rows eight = six;
    eight[0].insert(eight[0].end(), {s("Pasageri"), s("Obs")});
    eight[1].insert(eight[1].end(), {180.0, s("a")});
    eight[2].insert(eight[2].end(), {150.0, s("b")});
    EXPECT_EQ(import(w, book(u"opt.xlsx"_s, eight)), QStringList{u"Fisierul a fost importat!"_s});
    const db::RowSet loaded = staging(u"acurse_avion"_s);
    EXPECT_EQ(loaded.columnNames(),
              (QStringList{u"zi"_s, u"avion"_s, u"nrcursa"_s, u"ruta"_s, u"plecare"_s, u"sosire"_s}));
    ASSERT_EQ(loaded.rowCount(), 2);
    EXPECT_EQ(loaded.value(0, 0).toString(), u"15.03.2024"_s);
    EXPECT_EQ(loaded.value(0, 4).toString(), u"08:15"_s);
    EXPECT_EQ(loaded.value(1, 5).toString(), u"15:55"_s);

    EXPECT_EQ(click(w->ordersButton()), QStringList{u"Comenzile au fost inserate!"_s});
    // An order's identifier joins the flight number and the day, as in RO301/15.03.2024. The
    // staged day is text, yet data_incep must come back as a real date.
    const db::RowSet orders = sql(db.name(),
                                  u"select com_int, data_incep, ora_plecare, ora_sosire, emitent_com_int, den_comanda "
                                  "from com_int where emitent_com_int = 'KUV' and com_int like 'RO30%' order by 1"_s);
    ASSERT_EQ(orders.rowCount(), 2);
    EXPECT_EQ(orders.value(0, 0).toString(), u"RO301/15.03.2024"_s);
    EXPECT_EQ(orders.value(0, 1).toDate(), QDate(2024, 3, 15));
    EXPECT_EQ(orders.value(0, 2).toString(), u"08:15"_s);
    EXPECT_EQ(orders.value(1, 3).toString(), u"15:55"_s);
    EXPECT_TRUE(orders.value(1, 5).toString().contains(u"CDG-OTP"_s));
    // the same flights again make no second order
    EXPECT_EQ(click(w->ordersButton()), QStringList{u"Comenzile au fost inserate!"_s});
    // Both clicks report success, but the identifiers already exist after the first, so the count
    // stays at two.
    EXPECT_EQ(scalar(db.name(), u"select count(*) from com_int where com_int like 'RO30%'"_s).toInt(), 2);
}

TEST_F(Imports, AFailingOrderCreationShowsTheServersText)
{
    // The first flight is valid and the second has "nu e zi" where the day belongs. Finding no
    // RO40 order at the end shows that the valid flight is not kept when another one fails.
    TfrmImportCurseAvioaneExcel *w = flights();
    import(w, book(u"rau.xlsx"_s, {{s("zi"), s("avion"), s("nrcursa"), s("ruta"), s("plecare"), s("sosire")},
                                   {s("15.03.2024"), s("YR-ATA"), s("RO401"), s("OTP-CDG"), s("08:00"), s("09:00")},
                                   {s("nu e zi"), s("YR-ATB"), s("RO402"), s("OTP-CDG"), s("08:00"), s("09:00")}}));
    const QStringList shown = click(w->ordersButton());
    ASSERT_EQ(shown.size(), 1);
    const QString prefix = u"Nu s-au inserat comenzile"_s;
    EXPECT_TRUE(shown[0].startsWith(prefix)) << shown[0].toStdString();
    // Only the text after the window's own prefix is searched, so a message that stops at the
    // prefix fails.
    EXPECT_TRUE(shown[0].mid(prefix.size()).contains(u"nu"_s)) << shown[0].toStdString();
    EXPECT_EQ(scalar(db.name(), u"select count(*) from com_int where com_int like 'RO40%'"_s).toInt(), 0);
}

TEST_F(Imports, TwoClientsEachApplyTheirOwnSheet)
{
    // Both clients use the same table name, which works because PostgreSQL keeps temporary tables
    // in a schema per session. Our sheet covers only ART A and theirs only ART B, so a mix-up
    // would show in the wrong article.
    TfrmImportExcelCodLaProducator *w = codes();
    import(w, book(u"al_meu.xlsx"_s, codeSheet({{s("1"), s("AL MEU"), s("ART A")}})));
    // the other program imports its own sheet after ours, the way this program does
    OtherClient other(db.name());
    other.exec(u"drop table if exists a_upd_codp"_s);
    other.exec(u"create temporary table a_upd_codp (articol text, codart text, detaliu_text text)"_s);
    other.exec(u"insert into a_upd_codp values ('1', 'AL LUI', 'ART B')"_s);

    click(w->updateButton());
    EXPECT_EQ(code(u"ART A"_s).toString(), u"AL MEU"_s);
    EXPECT_EQ(code(u"ART B"_s).toString(), u"VECHI"_s);
    // The other client dropped and created a table of this name after our import, and our single
    // row must still be there.
    EXPECT_EQ(staging(u"a_upd_codp"_s).rowCount(), 1);

    // The coalesce lets an article without a code be updated: comparing null with a new code gives
    // null, which would skip the row.
    other.exec(u"update articol set cod_la_producator = u.codart from a_upd_codp u "
               "where articol.articol = u.detaliu_text and u.articol is not null and u.articol <> '-' "
               "and u.codart is not null and coalesce(articol.cod_la_producator, '') <> u.codart"_s);
    EXPECT_EQ(code(u"ART B"_s).toString(), u"AL LUI"_s);
    EXPECT_EQ(code(u"ART A"_s).toString(), u"AL MEU"_s);
}

TEST_F(Imports, TheSheetsRowFollowsTheLoadEveryThousandRows)
{
    // An empty data list leaves just the heading row, to which 2500 data rows are added.
    Rows rows = codeSheet({});
    for (int i = 1; i <= 2500; ++i)
        rows.push_back({std::string("r") + std::to_string(i), s("c"), s("ART A")});
    TfrmImportExcelCodLaProducator *w = codes();
    ui::SheetView *view = w->sheetView();
    QList<qint64> seen;
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view,
                     [&](const QModelIndex &current) {
                         // The current row can also become invalid, for instance when the
                         // selection is cleared, and such changes are not positions. Adding 1
                         // turns the model's zero-based row into the count of rows loaded.
                         if (current.isValid())
                             seen << current.row() + 1;
                     });
    EXPECT_EQ(import(w, book(u"mare.xlsx"_s, rows)), QStringList{u"Fisierul Excel a fost importat!"_s});
    // The selection moves after rows 1000 and 2000 and once more at the end, for the last 500 rows
    // that do not fill a thousand.
    EXPECT_EQ(seen, (QList<qint64>{1000, 2000, 2500}));
    EXPECT_EQ(staging(u"a_upd_codp"_s).rowCount(), 2500);
}

TEST_F(Imports, TheSampleFileOpensAtItsAddress)
{
    auto shell = std::make_shared<RecordingShell>();
    // setShell hands back the shell it replaces, which is put back before the check so that the
    // recording one does not stay installed.
    const auto previous = platform::setShell(shell);
    TfrmImportCurseAvioaneExcel::setModelAddress(u"http://ajutor.local/model.csv"_s);
    // The signal is emitted directly, as a click on the link would do. Its argument is just
    // "model", so the address opened must be the one set above.
    emit flights()->modelLink()->linkActivated(u"model"_s);
    platform::setShell(previous);
    EXPECT_EQ(shell->calls, QStringList{u"open http://ajutor.local/model.csv"_s});
}

} // namespace

namespace {

TEST_F(Imports, BothWindowsOpenModelessAndAreKept)
{
    const struct {
        const char16_t *className, *caption;
    } windows[] = {{u"TfrmImportExcelCodLaProducator", u"frmImportExcelCodLaProducator"},
                   {u"TfrmImportCurseAvioaneExcel", u"frmImportCurseAvioaneExcel"}};
    for (const auto &w : windows) {
        QWidget *shown = ui::FormRegistry::instance().show(QString::fromUtf16(w.className));
        // The checks below dereference the pointer, so a null one has to end the test here.
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->windowTitle(), QString::fromUtf16(w.caption));
        EXPECT_TRUE(shown->isVisible());
        EXPECT_FALSE(shown->isModal());
        shown->close();
        // Showing the window again after closing must return the same pointer, so closing may hide
        // the window but not destroy it.
        EXPECT_EQ(ui::FormRegistry::instance().show(QString::fromUtf16(w.className)), shown);
        shown->close();
    }
}

} // namespace
