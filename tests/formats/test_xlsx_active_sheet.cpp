/*
 * Writes small workbooks into a temporary folder and reads them back, to check which sheet is
 * chosen and what text each kind of cell gives. The builder takes the sheets, the index of the
 * active one and, if wanted, a switch for inline strings. Cell text is reached in two ways,
 * through a sheet whose cells are kept and through a reader that returns only text, and both must
 * agree with the same table of cases.
 */
#include "formats/xlsx_reader.h"
#include "workbook_builder.h"

#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testing_support;

namespace {

QString cellText(const formats::XlsxSheet &sheet, int row, int column)
{
    return formats::xlsxCellText(sheet.cell(row, column));
}

TEST(XlsxActiveSheet, ReadsTheSheetTheWorkbookOpensOn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"trei.xlsx"_s);
    // The last argument counts sheets from zero, so 1 makes "Activ" the active one.
    ASSERT_TRUE(writeWorkbook(path,
                              {{"Intai", {{std::string("primul")}}},
                               {"Activ", {{std::string("al doilea")}}},
                               {"Ultima", {{std::string("al treilea")}}}},
                              1));
    const formats::XlsxSheet active = formats::readXlsxActiveSheet(path);
    EXPECT_EQ(active.name, u"Activ"_s);
    EXPECT_EQ(cellText(active, 0, 0), u"al doilea"_s);
    // the first sheet is still there for those who want it
    EXPECT_EQ(cellText(formats::readXlsxFirstSheet(path), 0, 0), u"primul"_s);
}

TEST(XlsxActiveSheet, WithoutAnActiveTabReadsTheFirst)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"unu.xlsx"_s);
    ASSERT_TRUE(writeWorkbook(path, {{"Intai", {{std::string("primul")}}}, {"Doi", {{std::string("doi")}}}}, 0));
    EXPECT_EQ(cellText(formats::readXlsxActiveSheet(path), 0, 0), u"primul"_s);
}

TEST(XlsxCellText, EveryKindOfCellAsTheOperatorWroteIt)
{
    // null is checked apart from text because a null QString compares equal to an empty one.
    struct Case {
        Cell cell;
        QString text;
        bool null;
    };
    // Dates do not follow the cell's own format: both dd/mm/yyyy and yyyy-mm-dd come out as
    // day.month.year, and h:mm:ss gains leading zeros, 8:05:09 becoming 08:05:09.
    const std::vector<Case> cases = {
        {std::string("Cod Art (producator)"), u"Cod Art (producator)"_s, false},
        {std::string(" doi  spatii "), u" doi  spatii "_s, false},
        {std::string("Pret & <TVA> \"x\" 'y' ăș"), u"Pret & <TVA> \"x\" 'y' ăș"_s, false},
        {4006381333931.0, u"4006381333931"_s, false},
        {12.5, u"12.5"_s, false},
        {-0.125, u"-0.125"_s, false},
        {1234567.0, u"1234567"_s, false},
        {0.0000001, u"0.0000001"_s, false},
        {DateCell{{2024, 3, 5, 0, 0, 0}, "dd/mm/yyyy"}, u"05.03.2024"_s, false},
        {DateCell{{2024, 12, 31, 0, 0, 0}, "yyyy-mm-dd"}, u"31.12.2024"_s, false},
        {DateCell{{0, 0, 0, 14, 30, 0}, "hh:mm"}, u"14:30"_s, false},
        {DateCell{{0, 0, 0, 8, 5, 9}, "h:mm:ss"}, u"08:05:09"_s, false},
        {DateCell{{2024, 2, 29, 23, 59, 0}, "dd.mm.yyyy hh:mm"}, u"29.02.2024 23:59"_s, false},
        {true, u"TRUE"_s, false},
        {false, u"FALSE"_s, false},
        {ErrorCell{"#N/A"}, u"#N/A"_s, false},
        {std::string(), QString(), true},
        {Blank{}, QString(), true},
    };
    // All cases go into one row, so the index of a case is also its column.
    Rows rows(1);
    for (const Case &c : cases)
        rows[0].push_back(c.cell);
    QTemporaryDir dir;
    // the texts in the shared table and in the cells themselves; the cells kept, and the text read
    // in one pass
    for (const bool inlineStrings : {false, true}) {
        const QString path = dir.filePath(inlineStrings ? u"inline.xlsx"_s : u"celule.xlsx"_s);
        // The cases sit on the second sheet; a reader that took the first would find 1.5.
        ASSERT_TRUE(writeWorkbook(path, {{"Altceva", {{1.5}}}, {"Celule", rows}}, 1, inlineStrings));

        // the workstation's language never shows in the text
        const QLocale previous;
        // Romanian writes a decimal comma, so a reader that used the default locale would give
        // "12,5" for 12.5.
        QLocale::setDefault(QLocale(u"ro_RO"_s));
        const formats::XlsxSheet sheet = formats::readXlsxActiveSheet(path);
        const std::vector<QStringList> texts = formats::readXlsxActiveSheetText(path);
        // The default locale belongs to the whole process. It is put back before the assertion
        // below, which can leave the test early.
        QLocale::setDefault(previous);
        ASSERT_EQ(texts.size(), 1u);
        for (size_t i = 0; i < cases.size(); ++i) {
            const QString text = cellText(sheet, 0, int(i));
            EXPECT_EQ(text, cases[i].text) << "cell " << i << " inline " << inlineStrings;
            EXPECT_EQ(text.isNull(), cases[i].null) << "cell " << i;
            // A row may end before its trailing blank cells; an index past its end counts as a
            // null text, which is what the last two cases expect.
            const QString fast = qsizetype(i) < texts[0].size() ? texts[0][qsizetype(i)] : QString();
            EXPECT_EQ(fast, cases[i].text) << "cell " << i << " inline " << inlineStrings;
            EXPECT_EQ(fast.isNull(), cases[i].null) << "cell " << i;
        }
    }
}

} // namespace
