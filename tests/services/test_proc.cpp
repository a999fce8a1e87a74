// The integration library's general routines: a dataset written out as a spreadsheet, and the
// database action log.

#include "db/db_error.h"
#include "formats/xlsx_reader.h"
#include "services/proc/frm_proc.h"
#include "shell/login_state.h"
#include "test_support.h"
#include "ui/editable_dataset.h"
#include "ui/nomenclature_decl.h"
#include "ui/grid_export.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using testing_support::scalar;
using testing_support::sql;

// Only a dot in the last part of the path starts a suffix, and both kinds of slash end a folder
// name: "out.v2/c" keeps its folder and gains ".xlsx". The last suffix goes whatever it is, so
// "Export.Clienti.Banca" loses "Banca", and a lone dot at the end is not doubled.
TEST(ProcNames, TheLastSuffixBecomesXlsx)
{
    const struct {
        const char *given, *written;
    } cases[] = {
        {"a.csv", "a.xlsx"},
        {"out.v2/c", "out.v2/c.xlsx"},
        {"/tmp/Export.Clienti.Banca", "/tmp/Export.Clienti.xlsx"},
        {"raport.xlsx", "raport.xlsx"},
        {"x.", "x.xlsx"},
        {"ExportClientiBanca", "ExportClientiBanca.xlsx"},
        {"dosar.vechi\\lista", "dosar.vechi\\lista.xlsx"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(services::xlsxFileName(QString::fromUtf8(c.given)), QString::fromUtf8(c.written)) << c.given;
}

class Proc : public testing_support::ConnectedTest {};

TEST_F(Proc, EveryFieldAndRowOfADatasetBecomeTypedCells)
{
    QTemporaryDir dir;
    // The casts fix the column types, and these decide the cell types checked below. The second
    // row brings a quote, a negative fraction and a null.
    ui::EditableDataset ds(ui::readOnlyQuery(
        u"select * from (values ('Brașov Trans SRL'::varchar, 12::int, 1234.5::numeric(12,2), date '2031-03-15', true), "
        "('Țesătoria d''Est', 3, -0.25, null, false)) as t(partener, nr, suma, data_doc, activ)"_s));
    ds.open();
    const QString given = dir.filePath(u"clienti.csv"_s);
    services::frmProc().dsouToExcel(ds, given);
    // Nothing is written under the given name; the export goes to clienti.xlsx.
    EXPECT_FALSE(QFile::exists(given));
    const formats::XlsxSheet sheet = formats::readXlsxFirstSheet(dir.filePath(u"clienti.xlsx"_s));
    // The header and two rows. It is an ASSERT because the checks below read fixed positions.
    ASSERT_EQ(sheet.rowCount(), 3);
    QStringList header;
    for (int c = 0; c < sheet.columnCount(); ++c)
        header << sheet.value(0, c).toString();
    EXPECT_EQ(header, (QStringList{u"partener"_s, u"nr"_s, u"suma"_s, u"data_doc"_s, u"activ"_s}));
    EXPECT_EQ(sheet.value(1, 0).toString(), u"Brașov Trans SRL"_s);
    EXPECT_EQ(sheet.value(2, 0).toString(), u"Țesătoria d'Est"_s);
    // Checked first because the next line uses the pointer; a missing cell gives null, as the
    // empty date further down shows.
    ASSERT_NE(sheet.cell(1, 1), nullptr);
    EXPECT_EQ(sheet.cell(1, 1)->type, formats::XlsxCell::Type::Number);
    EXPECT_EQ(sheet.value(1, 1).toDouble(), 12);
    EXPECT_EQ(sheet.cell(2, 2)->type, formats::XlsxCell::Type::Number);
    EXPECT_DOUBLE_EQ(sheet.value(2, 2).toDouble(), -0.25);
    ASSERT_NE(sheet.cell(1, 3), nullptr);
    EXPECT_EQ(sheet.cell(1, 3)->type, formats::XlsxCell::Type::Date);
    // A date cell holds a serial number of days, which has to be converted back before it can be
    // compared.
    EXPECT_EQ(formats::dateTimeFromSerial(sheet.value(1, 3).toDouble()).date(), QDate(2031, 3, 15));
    EXPECT_EQ(sheet.cell(2, 3), nullptr); // a null stays an empty cell

    // no rows: the header alone
    ui::EditableDataset none(ui::readOnlyQuery(u"select 1::int as nr, 'x'::text as den where false"_s));
    none.open();
    services::frmProc().dsouToExcel(none, dir.filePath(u"gol"_s));
    const formats::XlsxSheet empty = formats::readXlsxFirstSheet(dir.filePath(u"gol.xlsx"_s));
    EXPECT_EQ(empty.rowCount(), 1);
    EXPECT_EQ(empty.value(0, 1).toString(), u"den"_s);

    // a folder that is not there: the error reaches the caller, no file is left, the next call works
    const QString missing = dir.filePath(u"nu/exista/lista.xlsx"_s);
    EXPECT_THROW(services::frmProc().dsouToExcel(ds, missing), ui::ExportError);
    EXPECT_FALSE(QFile::exists(missing));
    // The two are clienti.xlsx and gol.xlsx. Hidden files are counted too, so a leftover temporary
    // file would be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    // The same dataset again gives all its rows, so neither the earlier export nor the failed one
    // left it spent.
    services::frmProc().dsouToExcel(ds, dir.filePath(u"din nou.txt"_s));
    EXPECT_EQ(formats::readXlsxFirstSheet(dir.filePath(u"din nou.xlsx"_s)).rowCount(), 3);
}

TEST_F(Proc, TheActionLogTakesWhatIsGivenAndTheLoginsAddress)
{
    // The address is not a parameter of InsertActiuneBD; it has to come from the login state.
    shell::gl().glPgClientIP = u"10.0.0.7"_s;
    // Joins the newest log row into one text. concat_ws skips nulls, which would hide which field
    // was missing, so each column that may be null is turned into a visible mark first.
    const QString row = u"select concat_ws('|', actiune, emitent, eu_punct_lucru, coalesce(obs, '<null>'), emitent_ip, "
                        "coalesce(data_doc::text, '<null>'), coalesce(tip_doc, '<null>'), coalesce(nr_doc, '<null>'), "
                        "(data_actiune is not null)::text) from actiuni_baza_date order by data_actiune desc limit 1"_s;
    const struct {
        // Empty texts and an invalid date must be stored as null, not as empty values.
        const char *obs;
        QDate date;
        const char *tip, *nr, *stored;
    } cases[] = {
        {"", QDate(), "", "", "Stergere|KUV|Sediu București|<null>|10.0.0.7|<null>|<null>|<null>|true"},
        {"Brașov Trans SRL", QDate(2031, 3, 15), "FactCI", "A-0012", "Stergere|KUV|Sediu București|Brașov Trans SRL|10.0.0.7|2031-03-15|FactCI|A-0012|true"},
    };
    for (const auto &c : cases) {
        services::frmProc().InsertActiuneBD(u"Stergere"_s, u"KUV"_s, u"Sediu București"_s, QString::fromUtf8(c.obs), c.date,
                                            QString::fromUtf8(c.tip), QString::fromUtf8(c.nr));
        EXPECT_EQ(scalar(db.name(), row).toString(), QString::fromUtf8(c.stored)) << c.obs;
    }
    // a text too long for its column: the server's text, and no row
    const int before = scalar(db.name(), u"select count(*) from actiuni_baza_date"_s).toInt();
    // The column takes 50 characters and the action has 51. The error has to reach the caller, and
    // the count taken before shows that no shortened row was stored.
    try {
        services::frmProc().InsertActiuneBD(QString(51, u'a'), u"KUV"_s, u"Sediu București"_s, {}, {}, {}, {});
        ADD_FAILURE() << "a 51-character action was written";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.message().contains(u"character varying(50)"_s)) << e.message().toStdString();
    }
    EXPECT_EQ(scalar(db.name(), u"select count(*) from actiuni_baza_date"_s).toInt(), before);
}
