/*
 * Exercises the shared procedures object: loading a tab-delimited file into a table, filling a
 * combo with report templates and finding the temporary folder. The loading tests write bytes with
 * file(), pass the path and a table name to fncPreluareFisierTabDelimited, and read the table back
 * with rows(), where each line of the file is one text. All tests use the same object through p(),
 * so the one that replaces its file dialog puts the old one back.
 */
#include "platform/errors.h"
#include "services/report/frm_procedures.h"
#include "test_support.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::scalar;
using testing_support::sql;
using namespace Qt::StringLiterals;

namespace {

class ProcedureLibrary : public testing_support::ConnectedTest {
protected:
    QTemporaryDir dir;
    // Each call overwrites the same import.txt, so only the latest content can be loaded. The file
    // is flushed and closed when `f` goes out of scope, before the caller uses the name.
    QString file(const QByteArray &bytes)
    {
        const QString name = dir.filePath(u"import.txt"_s);
        QFile f(name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return name;
    }
    // The table has no line number; ctid, the physical place of a row, follows the order of
    // insertion in a freshly filled table. The name is joined into the SQL, so pass only plain
    // names.
    QStringList rows(const QString &table)
    {
        const db::RowSet r = sql(db.name(), u"select rand from "_s + table + u" order by ctid"_s);
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.value(i, 0).toString();
        return out;
    }
    report::TfrmProcedures &p() { return report::frmProcedures(); }
};

// Puts the FF FE mark before the text's own 16-bit units, two bytes each. The units are copied in
// the machine's byte order, so the result is UTF-16LE on a little-endian machine.
QByteArray utf16le(const QString &text)
{
    QByteArray b("\xff\xfe");
    b.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return b;
}

} // namespace

TEST_F(ProcedureLibrary, TheLoaderTakesWholeLinesAfterTheHeaderInTheFilesEncoding)
{
    // Uses U+015F, the s with cedilla, because that is what byte BA means in Windows-1250; with
    // the comma-below letter the first case would not match the other two.
    const QString brasov = u"Bra\u015fov\tCentru"_s;
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"Windows-1250, CRLF", "Oras\tZona\r\nBra\xbaov\tCentru\r\nArad\t\r\n"},
        {"UTF-8 BOM, LF", "\xef\xbb\xbfOras\tZona\n" + brasov.toUtf8() + "\nArad\t"},
        {"UTF-16 BOM", utf16le(u"Oras\tZona\r\n"_s + brasov + u"\r\nArad\t\r\n"_s)},
    };
    // Every case loads into the same table, so two rows each time also show that the previous load
    // was replaced. The tab at the end of "Arad" is kept, and a last line without a line break
    // still counts.
    for (const auto &c : cases) {
        EXPECT_TRUE(p().fncPreluareFisierTabDelimited(file(c.bytes), false, u"tmp_import"_s)) << c.name;
        EXPECT_EQ(rows(u"tmp_import"_s), (QStringList{brasov, u"Arad\t"_s})) << c.name;
    }
    EXPECT_TRUE(h.sink->shown.empty());
}

TEST_F(ProcedureLibrary, AHeaderAloneLeavesTheNewTableEmptyAndSaysSo)
{
    // The old row shows whether the table was really made anew: it must be gone even though the
    // load returns false.
    sql(db.name(), u"create table tmp_import(rand text); insert into tmp_import values ('vechi')"_s);
    EXPECT_FALSE(p().fncPreluareFisierTabDelimited(file("Oras\tZona\r\n"), false, u"tmp_import"_s));
    EXPECT_EQ(h.sink->texts(), QStringList{u"Fisierul nu contine date sau este intr-un format eronat."_s});
    EXPECT_EQ(rows(u"tmp_import"_s), QStringList());
}

TEST_F(ProcedureLibrary, AFailedLoadKeepsTheOldTableAndOnlyPlainNamesAreTaken)
{
    // The program's old table is a temporary one that hides a permanent table of the same name:
    // the drop takes the temporary one, the new table then cannot be created beside the permanent one.
    sql(db.name(), u"create table tmp_import(rand text)"_s);
    // A temporary table exists only in the session that made it, so it is created on the program's
    // own connection.
    db::dmKUV().exec(db::Conn::pgConn, u"create temp table tmp_import(rand text)"_s);
    db::dmKUV().exec(db::Conn::pgConn, u"insert into tmp_import values ('vechi')"_s);
    // Names pg_temp to pass by the permanent table. Anything but exactly one row gives a null
    // text, which cannot equal "vechi".
    const auto old = [] {
        const db::RowSet r = db::dmKUV().query(db::Conn::pgConn, u"select rand from pg_temp.tmp_import"_s);
        return r.rowCount() == 1 ? r.value(0, 0).toString() : QString();
    };
    const QString good = file("Oras\nArad\n");
    // The old table is dropped before the create fails, so "vechi" is still there only if both
    // steps are undone together.
    EXPECT_THROW(p().fncPreluareFisierTabDelimited(good, false, u"tmp_import"_s), platform::KuvError);
    EXPECT_EQ(old(), u"vechi"_s);

    // A second statement, a quoted name, an empty name and a leading digit must each be refused
    // before any table is touched.
    for (const QString &name : {u"tmp_import; drop table partener"_s, u"\"x\""_s, QString(), u"1abc"_s}) {
        try {
            p().fncPreluareFisierTabDelimited(good, false, name);
            ADD_FAILURE() << name.toStdString();
        } catch (const platform::KuvError &e) {
            EXPECT_TRUE(e.message().startsWith(u"Numele tabelei"_s)) << e.message().toStdString();
        }
    }
    EXPECT_EQ(old(), u"vechi"_s);
    // the connection is usable afterwards
    EXPECT_TRUE(p().fncPreluareFisierTabDelimited(good, false, u"tmp_alta"_s));
    EXPECT_EQ(rows(u"tmp_alta"_s), QStringList{u"Arad"_s});
}

TEST_F(ProcedureLibrary, TheDialogChoosesTheFileAndCancelDoesNothing)
{
    const QString chosen = file("Oras\nCluj\n");
    // The hook belongs to the shared object and is put back at the end for later users.
    const auto previous = p().OpenFile;
    // An empty file name stands for a cancelled dialog: the call returns false and no table is
    // made.
    p().OpenFile = [](QWidget *) { return QString(); };
    EXPECT_FALSE(p().fncPreluareFisierTabDelimited(chosen, true, u"tmp_dialog"_s));
    EXPECT_EQ(scalar(db.name(), u"select to_regclass('tmp_dialog') is null"_s).toBool(), true);
    p().OpenFile = [chosen](QWidget *) { return chosen; };
    // With the dialog asked for, its answer replaces the path given, which here does not exist.
    EXPECT_TRUE(p().fncPreluareFisierTabDelimited(u"/nu/exista.txt"_s, true, u"tmp_dialog"_s));
    EXPECT_EQ(rows(u"tmp_dialog"_s), QStringList{u"Cluj"_s});
    p().OpenFile = previous;
}

TEST_F(ProcedureLibrary, TheTemplateComboListsStrictOrLooseKindsAndSaysWhetherOneWasFound)
{
    // The test's own templates only: the demo's are taken out first.
    sql(db.name(), u"delete from raport_tipizate"_s);
    // R1 is the exact kind and R2 differs only in case; R3 and R4 have a longer kind. R5 is
    // discontinued, R6 is for foreign currency and R7 has da_nu_r_java_service false, so these
    // three must never be listed.
    sql(db.name(), uR"(insert into raport_tipizate (raport, den_raport, tipizat, da_nu_valuta, discontinued, r_java_service, da_nu_r_java_service) values
        ('R1', 'B Cod bare', 'CodBareArt', false, false, 'rCodBare', true),
        ('R2', 'A Cod bare mic', 'codbareart', false, false, 'rCodBareMic', true),
        ('R3', 'C Cod bare 2', 'CodBareArt2', false, false, 'rCodBare2', true),
        ('R4', 'D Cod bare x', 'CODBAREARTX', false, false, 'rCodBareX', true),
        ('R5', 'E Inactiv', 'CodBareArt3', false, true, 'rInactiv', true),
        ('R6', 'F Valuta', 'CodBareArt4', true, false, 'rValuta', true),
        ('R7', 'G Local', 'CodBareArt5', false, false, 'rLocal', false))"_s);
    QComboBox combo;
    combo.addItem(u"vechi"_s);
    // Strict search takes R1 alone: R2's lower-case kind does not count. The item left in the
    // combo beforehand must be gone.
    EXPECT_TRUE(p().umpleComboBoxTipizate(&combo, u"CodBareArt"_s, true, false));
    ASSERT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.itemText(0), u"rCodBare"_s);
    EXPECT_EQ(combo.currentIndex(), 0);

    // Loose search ignores case, since CODBAREARTX is found, but takes only kinds that go on after
    // the given text; R1 and R2 drop out.
    EXPECT_TRUE(p().umpleComboBoxTipizate(&combo, u"CodBareArt"_s, false, false));
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    EXPECT_EQ(items, (QStringList{u"rCodBare2"_s, u"rCodBareX"_s}));
    EXPECT_EQ(combo.currentText(), u"rCodBare2"_s);

    // Nothing found still empties the combo, so no template of the previous search can be picked.
    EXPECT_FALSE(p().umpleComboBoxTipizate(&combo, u"NuExista"_s, true, false));
    EXPECT_EQ(combo.count(), 0);
}

TEST_F(ProcedureLibrary, TheTemporaryFolderIsThePlatformsWithItsSeparator)
{
    // The value already ends in a separator, and the result must not get a second one.
    qputenv("TEMP", QFile::encodeName(dir.path() + u"/"_s));
    EXPECT_EQ(p().fncGetTempDirectory(), dir.path() + u"/"_s);
    qunsetenv("TEMP");
}
