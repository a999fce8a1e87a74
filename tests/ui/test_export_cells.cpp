#include "formats/xlsx_reader.h"
#include "formats/xlsx_write_check.h"
#include "ui/data_grid.h"
#include "ui/grid_export.h"
#include "ui/grid_source.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <zlib.h>

using db::ColType;
using db::RowSet;
using formats::XlsxCell;
using namespace ui;

namespace {

// The same rows as a plain result, but a source of another kind: the export writes each cell from
// the grid's value, the way every source other than a plain query result goes.
class ThroughValues : public RowSetSource {};

// Texts of a column whose values repeat (a dictionary): diacritics, the characters XML escapes, an
// empty text, a byte order mark, a control character, a zero byte, texts that are no valid UTF-8
// (a broken sequence, an overlong form, a surrogate).
std::vector<std::string> repeatedTexts()
{
    return {"Iași", "Bistrița-Năsăud", "<a href=\"x\">&amp;</a> 'ș'", "", "\xEF\xBB\xBF" "cu semn", "unu\x01" "doi",
            std::string("a\0b", 3), "\xC3\x28", "\xC0\xAF", "\xED\xA0\x80",
            "Cluj", "Șimleu Silvaniei"};
}

RowSet typedRows(int count)
{
    RowSet::Builder b;
    b.addColumn(QStringLiteral("nr"), ColType::Int);
    b.addColumn(QStringLiteral("activ"), ColType::Bool);
    b.addColumn(QStringLiteral("pret"), ColType::Double);
    b.addColumn(QStringLiteral("valoare"), ColType::Decimal, 2);
    b.addColumn(QStringLiteral("cant"), ColType::Decimal, 4);
    b.addColumn(QStringLiteral("brut"), ColType::Decimal); // kept as its text
    b.addColumn(QStringLiteral("zi"), ColType::Date);
    b.addColumn(QStringLiteral("moment"), ColType::DateTime);
    b.addColumn(QStringLiteral("ora"), ColType::Time);
    b.addColumn(QStringLiteral("judet"), ColType::Text);
    b.addColumn(QStringLiteral("nota"), ColType::Text);
    b.addColumn(QStringLiteral("ascuns"), ColType::Text);
    const std::vector<std::string> texts = repeatedTexts();
    const QVariant days[] = {QDate(2024, 2, 29), QStringLiteral("infinity"), QDate(1900, 2, 28), QVariant(),
                             QStringLiteral("-infinity"), QDate(1900, 3, 1), QDate(1899, 12, 31), QDate(2023, 12, 31)};
    for (int i = 0; i < count; ++i) {
        const auto maybe = [&](int every, const QVariant &v) { return i % every == 0 ? QVariant() : v; };
        b.set(0, maybe(7, (i * 37 % 20011) - 10000));
        b.set(1, maybe(5, i % 3 == 0));
        b.set(2, maybe(11, (i % 1000) / 7.0 - 50));
        // negative amounts, and now and then one a double cannot hold exactly as a whole number of cents
        b.set(3, maybe(13, i % 997 == 1 ? QStringLiteral("-12345678901234567.89")
                                        : QStringLiteral("%1%2.%3").arg(i % 2 ? QStringLiteral("-") : QString()).arg(i % 5000).arg(i % 100, 2, 10, QLatin1Char('0'))));
        b.set(4, maybe(17, QStringLiteral("%1.%2").arg(i % 300 - 150).arg(i * 7 % 10000, 4, 10, QLatin1Char('0'))));
        b.set(5, maybe(19, QStringLiteral("%1.%2").arg(i % 90 - 45).arg(i % 1000)));
        b.set(6, days[i % 8].isValid() ? days[i % 8] : QVariant());
        b.set(7, maybe(23, QDateTime(QDate(2024, 1, 1).addDays(i % 400), QTime(0, 0).addSecs(i * 61 % 86400))));
        b.set(8, maybe(29, QTime(0, 0).addMSecs(i * 7919 % 86400000)));
        if (i % 31 == 0) {
            b.setNull(9);
        } else {
            // now and then a text longer than a cell holds
            b.setBuffer(9, i % 9973 == 4 ? std::string(33000, 'x') : texts[size_t(i) % texts.size()]);
        }
        const std::string note = "Notă " + std::to_string(i) + (i % 3 ? " <b>&</b>" : " ţ\"'") + (i % 1000 == 5 ? "\xC3" : "");
        if (i % 37 == 0)
            b.setNull(10);
        else
            b.setBuffer(10, note);
        b.set(11, QStringLiteral("ascuns %1").arg(i % 4));
        b.endRow();
    }
    return b.finish();
}

QList<ColumnSpec> typedColumns()
{
    QList<ColumnSpec> c;
    for (const char *field : {"nr", "activ", "pret", "valoare", "cant", "brut", "zi", "moment", "ora", "judet", "nota",
                              "ascuns", "lipsa"})
        c << ColumnSpec{QString::fromLatin1(field), QString::fromLatin1(field).toUpper()};
    c[2].displayFormat = QStringLiteral("0.000");
    c[4].displayFormat = QStringLiteral("#,##0.000;(#,##0.000)");
    c[6].displayFormat = QStringLiteral("dd/mm/yy");
    c[11].visible = false;
    c[12].footer = SummaryKind::Count; // a column the rows lack
    c[3].footer = SummaryKind::Sum;
    c[3].groupFooter = SummaryKind::Sum;
    return c;
}

void showAlike(DataGrid &grid, bool grouped)
{
    grid.setColumns(typedColumns());
    grid.setFilter({{QStringLiteral("judet"), FilterOp::NotEqual, QStringLiteral("Cluj")}});
    grid.setSort({{QStringLiteral("judet"), Qt::AscendingOrder}, {QStringLiteral("nr"), Qt::DescendingOrder}});
    if (grouped) {
        grid.setGroupBy({QStringLiteral("activ")});
        grid.setGroupFootersVisible(true);
    }
}

// Every cell of two sheets alike: its kind, its value (numbers to the bit) and its number format,
// and each row's outline level. Gives the first differences.
std::vector<std::string> differences(const formats::XlsxSheet &a, const formats::XlsxSheet &b)
{
    std::vector<std::string> out;
    const auto differ = [&](int r, int c, const QString &what) {
        if (out.size() < 10)
            out.push_back(QStringLiteral("row %1 column %2: %3").arg(r).arg(c).arg(what).toStdString());
    };
    if (a.rowCount() != b.rowCount() || a.columnCount() != b.columnCount())
        differ(-1, -1, QStringLiteral("%1x%2 against %3x%4").arg(a.rowCount()).arg(a.columnCount()).arg(b.rowCount()).arg(b.columnCount()));
    for (int r = 0; r < std::max(a.rowCount(), b.rowCount()); ++r) {
        if (a.outlineLevel(r) != b.outlineLevel(r))
            differ(r, -1, QStringLiteral("outline level"));
        for (int c = 0; c < std::max(a.columnCount(), b.columnCount()); ++c) {
            const XlsxCell *x = a.cell(r, c);
            const XlsxCell *y = b.cell(r, c);
            if (!x || !y) {
                if (x || y)
                    differ(r, c, QStringLiteral("empty against %1").arg(xlsxCellText(x ? x : y)));
                continue;
            }
            bool same = x->type == y->type && x->format == y->format;
            if (same && (x->type == XlsxCell::Type::Number || x->type == XlsxCell::Type::Date)) {
                const double p = x->value.toDouble(), q = y->value.toDouble();
                same = std::memcmp(&p, &q, sizeof p) == 0;
            } else if (same) {
                same = x->value == y->value;
            }
            if (!same)
                differ(r, c, QStringLiteral("%1 [%2] against %3 [%4]").arg(xlsxCellText(x), x->format, xlsxCellText(y), y->format));
        }
    }
    return out;
}

} // namespace

TEST(GridExport, SpreadsheetCellsFromTheRowsAreThoseFromTheGridsValues)
{
    // A grid over a query result writes its data cells straight from the typed columns; a grid over
    // any other source, from each cell's value. Past the size at which rows are streamed, filtered,
    // sorted, with a hidden column, display formats, and grouped with footers, both files hold the
    // same cells.
    const RowSet rows = typedRows(60000);
    ASSERT_TRUE(rows.column(9).dictionary);
    ASSERT_FALSE(rows.column(10).dictionary);
    ThroughValues other;
    other.setRows(rows);
    QTemporaryDir dir;
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("KEEP_EXPORT"));
    for (bool grouped : {false, true}) {
        DataGrid straight;
        straight.setRows(rows);
        showAlike(straight, grouped);
        DataGrid general;
        general.setSource(&other);
        showAlike(general, grouped);
        ASSERT_GT(straight.visibleRowCount(), 50000);
        ASSERT_EQ(straight.shownSourceRows(), general.shownSourceRows());

        const QString a = QDir(dir.path()).filePath(QStringLiteral("randuri.xlsx"));
        const QString b = QDir(dir.path()).filePath(QStringLiteral("valori.xlsx"));
        EXPECT_EQ(exportXlsxCountingCutTexts(straight, a, true), exportXlsxCountingCutTexts(general, b, true));
        const formats::XlsxSheet sa = formats::readXlsxFirstSheet(a);
        const formats::XlsxSheet sb = formats::readXlsxFirstSheet(b);
        EXPECT_EQ(differences(sa, sb), std::vector<std::string>()) << (grouped ? "grouped" : "plain");
        EXPECT_GT(sa.rowCount(), 50000);
    }
}

// U+FFFE and U+FFFF have no place in the sheet's XML: a text holding them is written without them
// (a file holding them did not open), from the typed columns and from the values alike.
TEST(GridExport, NoncharactersAreLeftOutOfSpreadsheetTexts)
{
    const QString texts[] = {QStringLiteral("Brașov") + QChar(0xFFFF), QChar(0xFFFE) + QStringLiteral("Iași"),
                             QStringLiteral("fără")};
    RowSet::Builder b;
    b.addColumn(QStringLiteral("nota"), ColType::Text);
    for (int i = 0; i < 9; ++i) {
        b.set(0, texts[i % 3]);
        b.endRow();
    }
    const RowSet rows = b.finish();
    ThroughValues other;
    other.setRows(rows);
    QTemporaryDir dir;
    DataGrid straight;
    straight.setColumns({ColumnSpec(QStringLiteral("nota"))});
    straight.setRows(rows);
    DataGrid general;
    general.setColumns({ColumnSpec(QStringLiteral("nota"))});
    general.setSource(&other);
    for (DataGrid *grid : {&straight, &general}) {
        const QString path = QDir(dir.path()).filePath(QStringLiteral("note.xlsx"));
        exportXlsx(*grid, path, true);
        const formats::XlsxSheet sheet = formats::readXlsxFirstSheet(path);
        const QString expected[] = {QStringLiteral("Brașov"), QStringLiteral("Iași"), QStringLiteral("fără")};
        for (int r = 0; r < 9; ++r)
            EXPECT_EQ(sheet.value(r + 1, 0).toString(), expected[r % 3]) << (grid == &straight ? "rows" : "values") << r;
    }
}

namespace {

// A package as a spreadsheet library writes it: each part's local header and compressed data, then
// the directory.
std::string packageOf(const std::vector<std::pair<std::string, std::string>> &parts)
{
    std::string out, directory;
    const auto put16 = [](std::string &s, uint32_t v) {
        s.push_back(char(v & 0xFF));
        s.push_back(char((v >> 8) & 0xFF));
    };
    const auto put32 = [&](std::string &s, uint32_t v) {
        put16(s, v & 0xFFFF);
        put16(s, v >> 16);
    };
    for (const auto &[name, data] : parts) {
        z_stream z{};
        deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        std::string packed(deflateBound(&z, uLong(data.size())), '\0');
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
        z.avail_in = uInt(data.size());
        z.next_out = reinterpret_cast<Bytef *>(packed.data());
        z.avail_out = uInt(packed.size());
        deflate(&z, Z_FINISH);
        packed.resize(z.total_out);
        deflateEnd(&z);
        const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef *>(data.data()), uInt(data.size())));
        const uint32_t offset = uint32_t(out.size());
        for (std::string *s : {&out, &directory}) {
            const bool local = s == &out;
            put32(*s, local ? 0x04034b50 : 0x02014b50);
            if (!local)
                put16(*s, 20); // made by
            put16(*s, 20);     // needed to extract
            put16(*s, 0);      // flags
            put16(*s, 8);      // deflated
            put16(*s, 0);      // time
            put16(*s, 0x21);   // 1980-01-01
            put32(*s, crc);
            put32(*s, uint32_t(packed.size()));
            put32(*s, uint32_t(data.size()));
            put16(*s, uint32_t(name.size()));
            put16(*s, 0); // extra
            if (!local) {
                put16(*s, 0); // comment
                put16(*s, 0); // disk
                put16(*s, 0); // internal attributes
                put32(*s, 0); // external attributes
                put32(*s, offset);
            }
            *s += name;
        }
        out += packed;
    }
    const uint32_t directoryAt = uint32_t(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, uint32_t(parts.size()));
    put16(out, uint32_t(parts.size()));
    put32(out, uint32_t(directory.size()));
    put32(out, directoryAt);
    put16(out, 0);
    return out;
}

} // namespace

TEST(XlsxWriteCheck, PartsCutShortAreFoundWhileThePackageIsWritten)
{
    // The package is written a slice at a time while the check reads it; it finds what the check
    // of the finished file finds.
    std::string rows = "<?xml version=\"1.0\"?>\n<worksheet><sheetData>";
    for (int i = 0; i < 20000; ++i)
        rows += "<row r=\"" + std::to_string(i + 1) + "\"><c><v>" + std::to_string(i * 7919 % 10007) + "</v></c></row>";
    const std::string types = "<?xml version=\"1.0\"?><Types><Default Extension=\"xml\"/></Types>";
    const struct {
        const char *what;
        std::vector<std::pair<std::string, std::string>> parts;
        QString incomplete;
    } cases[] = {
        {"complete", {{"[Content_Types].xml", types}, {"xl/worksheets/sheet1.xml", rows + "</sheetData></worksheet>"}}, {}},
        {"sheet cut short", {{"[Content_Types].xml", types}, {"xl/worksheets/sheet1.xml", rows}}, QStringLiteral("xl/worksheets/sheet1.xml")},
        {"small part cut short", {{"[Content_Types].xml", types.substr(0, 40)}, {"xl/worksheets/sheet1.xml", rows + "</sheetData></worksheet>"}},
         QStringLiteral("[Content_Types].xml")},
        {"no XML", {{"_rels/.rels", "nimic"}}, QStringLiteral("_rels/.rels")},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        const QString path = QDir(dir.path()).filePath(QStringLiteral("pachet.xlsx"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered));
        formats::XlsxWriteCheck check(path);
        const std::string package = packageOf(c.parts);
        for (size_t at = 0; at < package.size(); at += 997) {
            file.write(package.data() + at, qint64(std::min<size_t>(997, package.size() - at)));
            if (at % 20 == 0)
                QThread::usleep(200);
        }
        file.close();
        EXPECT_EQ(check.finish(), c.incomplete) << c.what;
        EXPECT_TRUE(check.followed()) << c.what;
        EXPECT_EQ(formats::incompleteXlsxPart(path), c.incomplete) << c.what;
    }
}
