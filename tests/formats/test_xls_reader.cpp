/*
 * Checks XlsWorkbook and xlsCellText against sample workbooks in the test data folder. A workbook
 * is opened by path and gives its sheet and range names; a range asked for by name comes back as
 * column names plus rows of QVariant cells. A file or a name that cannot be used must end in
 * platform::KuvError. Cells keep their stored type when read, so turning one into text is a step
 * of its own, tested last.
 */
#include "formats/xls_reader.h"
#include "platform/errors.h"
#include "test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using formats::XlsWorkbook;
using formats::xlsCellText;
using namespace Qt::StringLiterals;

namespace {

QString dataFile(const char *name)
{
    // The folder is glued to "/cana/" at compile time, so KUV_TEST_DATA has to expand to a string
    // literal.
    return QStringLiteral(KUV_TEST_DATA "/cana/") + QString::fromUtf8(name);
}

// The column checks below build on this order: Coloane17 expects it plus "nota", Coloane15 expects
// it without its last name, "stare".
const QStringList header = {u"cod_cnpm"_s,  u"cod_cim"_s,  u"den_produs"_s, u"forma"_s,      u"concentr"_s,
                            u"firma_app"_s, u"tara_app"_s, u"dci"_s,        u"amb"_s,        u"grupa"_s,
                            u"pret_prod"_s, u"pret_rid"_s, u"pret_am"_s,    u"statut_frm"_s, u"statut_anm"_s,
                            u"stare"_s};

} // namespace

TEST(XlsReader, ListsTheWorkbookNamesThatAreOneRectangleOfOneSheet)
{
    // The workbook also has a print area and a name of one sheet ("Local"): neither is a range of it.
    const XlsWorkbook book(dataFile("cana.xls"));
    EXPECT_EQ(book.sheetNames(), (QStringList{u"Lista"_s, u"Inversat"_s, u"Coloane17"_s, u"Coloane15"_s,
                                              u"PretGresit"_s, u"CodRepetat"_s}));
    // Both lists are compared with their order: the ranges come out alphabetically, the sheets do
    // not.
    EXPECT_EQ(book.rangeNames(), (QStringList{u"CANA"_s, u"CodRepetat"_s, u"Coloane15"_s, u"Coloane17"_s,
                                              u"Inversat"_s, u"PretGresit"_s}));

    const XlsWorkbook sheetsOnly(dataFile("foi.xls"));
    EXPECT_EQ(sheetsOnly.sheetNames(), (QStringList{u"Foaie1"_s, u"Foaie2"_s}));
    EXPECT_TRUE(sheetsOnly.rangeNames().isEmpty());
}

TEST(XlsReader, ARangeIsItsHeaderRowAndTheRowsBelowWithTheCellsAsStored)
{
    const XlsWorkbook book(dataFile("cana.xls"));
    const formats::XlsRange r = book.range(u"cana"_s); // names are matched without regard to case
    EXPECT_EQ(r.name, u"CANA"_s);
    EXPECT_EQ(r.columns, header);
    // A wrong row count or width ends the test here, before the fixed indexes below could run past
    // the end.
    ASSERT_EQ(r.rows.size(), 3);
    for (const QVariantList &row : r.rows)
        ASSERT_EQ(row.size(), 16);
    EXPECT_EQ(r.rows[0][0], QVariant(u"W10001001"_s));
    EXPECT_EQ(r.rows[0][1], QVariant(12345.0)); // a number typed in a text column
    EXPECT_EQ(r.rows[0][2], QVariant(u"Paracetamol O'Brien, forte"_s));
    // Indexes count from zero along header, so 12 is pret_am and 11 is pret_rid.
    EXPECT_EQ(r.rows[0][12], QVariant(12.5));
    EXPECT_EQ(r.rows[1][11], QVariant(u"7.25"_s)); // a price typed as text stays text
    EXPECT_FALSE(r.rows[2][12].isValid());         // an empty cell

    EXPECT_EQ(book.range(u"Coloane17"_s).columns, header + QStringList{u"nota"_s});
    EXPECT_EQ(book.range(u"Coloane15"_s).columns, header.mid(0, 15));
}

TEST(XlsReader, ANameThatIsNoRangeOfTheWorkbookIsRefused)
{
    const XlsWorkbook book(dataFile("cana.xls"));
    // "Lista" is a real sheet of this workbook, which shows that a sheet's name does not pass for
    // a range.
    for (const QString &name : {u"Local"_s, u"Lista"_s, u"Nimic"_s}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_THROW(book.range(name), platform::KuvError);
    }
}

TEST(XlsReader, AFileThatIsNoWorkbookIsRefused)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(u"lista.xls"_s);
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("cod_cnpm;cod_cim\nW1;C1\n");
    f.close();
    // an OLE file cut short after its header
    QFile good(dataFile("cana.xls"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QString cut = dir.filePath(u"taiat.xls"_s);
    QFile c(cut);
    ASSERT_TRUE(c.open(QIODevice::WriteOnly));
    c.write(good.read(1024));
    c.close();
    // The third path is never created, so a missing file has to fail in the same way as a wrong
    // one.
    for (const QString &path : {text, cut, dir.filePath(u"lipsa.xls"_s)}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_THROW(XlsWorkbook{path}, platform::KuvError);
    }
}

TEST(XlsReader, ANumberAsTextTakesItsShortestForm)
{
    // The 13-digit number must keep all its digits with no exponent, and an invalid QVariant must
    // give empty text.
    const struct {
        QVariant cell;
        QString text;
    } cases[] = {
        {12345.0, u"12345"_s},
        {12.5, u"12.5"_s},
        {0.1, u"0.1"_s},
        {-3.0, u"-3"_s},
        {5940001000123.0, u"5940001000123"_s},
        {u"W10002"_s, u"W10002"_s},
        {QVariant(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(xlsCellText(c.cell), c.text);
}
