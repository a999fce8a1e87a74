#include "platform/folders.h"
#include "platform/shell.h"
#include "formats/xlsx_reader.h"
#include "test_support.h"
#include "ui/busy_bar.h"
#include "ui/data_grid.h"
#include "ui/form_registry.h"
#include "ui/frm_export_grid.h"
#include "ui/grid_export.h"
#include "ui/radio_group.h"
#include "ui/translation_hook.h"
#include "ui/window_fit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <csignal>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

using db::ColType;
using db::RowSet;
using formats::XlsxCell;
using namespace ui;

namespace {

// ---------------------------------------------------------------------------------------------
// A sales grid: one hidden column, texts with diacritics and a quote, a date, an integer with
// sums, an exact decimal with sums and a display format, a double, a date-time and a flag.

RowSet salesRows()
{
    // Columns are declared first and filled by their index; `endRow` closes the row. The order of
    // the calls here is therefore the numbering used in the loop below.
    RowSet::Builder b;
    b.addColumn(QStringLiteral("cod"), ColType::Text);
    b.addColumn(QStringLiteral("articol"), ColType::Text);
    b.addColumn(QStringLiteral("grupa"), ColType::Text);
    b.addColumn(QStringLiteral("data"), ColType::Date);
    b.addColumn(QStringLiteral("cant"), ColType::Int);
    b.addColumn(QStringLiteral("valoare"), ColType::Decimal, 2);
    b.addColumn(QStringLiteral("pret"), ColType::Double);
    b.addColumn(QStringLiteral("moment"), ColType::DateTime);
    b.addColumn(QStringLiteral("activ"), ColType::Bool);
    const struct {
        const char *cod, *art, *grp;
        QDate d;
        int q;
        const char *v;
        double p;
        QTime t;
        bool a;
    } rows[] = {
        {"A1", "Vin \"Roze\"", "Băuturi", {2024, 1, 5}, 2, "10.50", 1.5, {8, 30}, true},
        {"A2", "Apă", "Băuturi", {2024, 1, 3}, 5, "1234.25", 2.25, {17, 45}, false},
        {"A3", "Brânză", "Lactate", {2024, 2, 1}, 1, "7.00", 10, {12, 0}, true},
        {"A4", "Lapte", "Lactate", {2024, 1, 9}, 3, "-5.00", 4, {0, 5}, false},
        {"A5", "Ardei", "Legume", {2024, 1, 2}, 4, "3.30", 0.5, {9, 0}, true}, // filtered out
    };
    for (const auto &r : rows) {
        b.set(0, QString::fromUtf8(r.cod));
        b.set(1, QString::fromUtf8(r.art));
        b.set(2, QString::fromUtf8(r.grp));
        b.set(3, r.d);
        b.set(4, r.q);
        // Given as text, so that the decimal stays exact: 1234.25 does not pass through a double.
        b.set(5, QString::fromLatin1(r.v));
        b.set(6, r.p);
        b.set(7, QDateTime(r.d, r.t));
        b.set(8, r.a);
        b.endRow();
    }
    return b.finish();
}

QList<ColumnSpec> salesColumns()
{
    QList<ColumnSpec> c;
    ColumnSpec cod{QStringLiteral("cod"), QStringLiteral("Cod")};
    // A hidden column must not reach the file, so of the nine columns eight are exported. That
    // eight returns in the span of Html group rows and in the width checked for a sheet.
    cod.visible = false;
    c << cod;
    c << ColumnSpec{QStringLiteral("articol"), QStringLiteral("Articol")};
    c << ColumnSpec{QStringLiteral("grupa"), QStringLiteral("Grupa")};
    ColumnSpec data{QStringLiteral("data"), QStringLiteral("Data")};
    data.displayFormat = QStringLiteral("dd.mm.yyyy");
    c << data;
    ColumnSpec q{QStringLiteral("cant"), QStringLiteral("Cantitate")};
    // `footer` adds up the whole grid, `groupFooter` one group. Only quantity and value have them,
    // so the other cells of those lines are expected empty.
    q.footer = SummaryKind::Sum;
    q.groupFooter = SummaryKind::Sum;
    c << q;
    ColumnSpec v{QStringLiteral("valoare"), QStringLiteral("Valoare")};
    v.displayFormat = QStringLiteral("#,##0.00");
    v.footer = SummaryKind::Sum;
    v.footerFormat = QStringLiteral("#,##0.00");
    v.groupFooter = SummaryKind::Sum;
    c << v;
    ColumnSpec p{QStringLiteral("pret"), QStringLiteral("Pret")};
    p.displayFormat = QStringLiteral("0.000");
    c << p;
    ColumnSpec m{QStringLiteral("moment"), QStringLiteral("Ora")};
    // Minutes are `nn` in a grid format, since `mm` is the month. The spreadsheet writes minutes
    // as `mm`, see `kStamp`.
    m.displayFormat = QStringLiteral("dd.mm.yyyy hh:nn");
    c << m;
    c << ColumnSpec{QStringLiteral("activ"), QStringLiteral("Activ")};
    return c;
}

// Filtered (the cheap pepper goes), sorted by value downwards, grouped by group or not.
void fillSales(DataGrid &grid, bool grouped)
{
    grid.setRows(salesRows());
    grid.setColumns(salesColumns());
    // Drops "Ardei" at 0.5 and keeps the other four, so the totals also show that filtered rows
    // are not counted: 11 pieces and not 15.
    grid.setFilter({{QStringLiteral("pret"), FilterOp::GreaterOrEqual, 1.0}});
    // Gives 1234.25, 10.50, 7.00, -5.00, that is Apă, Vin, Brânză, Lapte. Both drinks come before
    // both dairy rows, so the grouped grid lists the rows in the same order as the plain one.
    grid.setSort({{QStringLiteral("valoare"), Qt::DescendingOrder}});
    if (grouped) {
        grid.setGroupBy({QStringLiteral("grupa")});
        grid.setGroupFootersVisible(true);
    }
}

// A line of the grid as exported: its nesting level and its cells as shown.
struct Line {
    int level;
    QStringList cells;
    // Needed to compare whole vectors of lines in one `EXPECT_EQ`; the operator below lets a
    // failure print them readably.
    bool operator==(const Line &o) const { return level == o.level && cells == o.cells; }
};

std::ostream &operator<<(std::ostream &os, const Line &l)
{
    return os << l.level << ": [" << l.cells.join(QStringLiteral(" | ")).toStdString() << "]";
}

const QStringList kCaptions{QStringLiteral("Articol"), QStringLiteral("Grupa"),  QStringLiteral("Data"),
                            QStringLiteral("Cantitate"), QStringLiteral("Valoare"), QStringLiteral("Pret"),
                            QStringLiteral("Ora"),     QStringLiteral("Activ")};

QStringList cells(std::initializer_list<const char *> values)
{
    QStringList out;
    for (const char *v : values)
        out << QString::fromUtf8(v);
    return out;
}

// The cells as the operator sees them: 1234.25 with the format "#,##0.00" becomes "1.234,25", and
// a flag becomes "Da" or "Nu".
const QStringList kApa = cells({"Apă", "Băuturi", "03.01.2024", "5", "1.234,25", "2,250", "03.01.2024 17:45", "Nu"});
const QStringList kVin = cells({"Vin \"Roze\"", "Băuturi", "05.01.2024", "2", "10,50", "1,500", "05.01.2024 08:30", "Da"});
const QStringList kBranza = cells({"Brânză", "Lactate", "01.02.2024", "1", "7,00", "10,000", "01.02.2024 12:00", "Da"});
const QStringList kLapte = cells({"Lapte", "Lactate", "09.01.2024", "3", "-5,00", "4,000", "09.01.2024 00:05", "Nu"});
// 5 + 2 + 1 + 3 = 11 and 1234.25 + 10.50 + 7.00 - 5.00 = 1246.75.
const QStringList kTotal = cells({"", "", "", "11", "1.246,75", "", "", ""});

struct ContentCase {
    const char *name;
    bool grouped;
    bool expandAll; // the grid itself shows its groups collapsed
    std::vector<Line> lines;
};

const std::vector<ContentCase> &contentCases()
{
    // Group sums are 5 + 2 = 7 with 1234.25 + 10.50 = 1244.75, and 1 + 3 = 4 with 7.00 - 5.00 =
    // 2.00. A group's footer stands at level 1 with its rows, its caption at 0. Collapsed groups
    // lose rows and footer, yet the total still counts them. The order of the cases matters: the
    // shared dialog test takes the third by index.
    static const std::vector<ContentCase> cases{
        {"plain", false, true, {{0, kCaptions}, {0, kApa}, {0, kVin}, {0, kBranza}, {0, kLapte}, {0, kTotal}}},
        {"grouped, expanded",
         true,
         true,
         {{0, kCaptions},
          {0, cells({"Grupa : Băuturi"})},
          {1, kApa},
          {1, kVin},
          {1, cells({"", "", "", "7", "1.244,75", "", "", ""})},
          {0, cells({"Grupa : Lactate"})},
          {1, kBranza},
          {1, kLapte},
          {1, cells({"", "", "", "4", "2,00", "", "", ""})},
          {0, kTotal}}},
        {"grouped, as collapsed on screen",
         true,
         false,
         {{0, kCaptions}, {0, cells({"Grupa : Băuturi"})}, {0, cells({"Grupa : Lactate"})}, {0, kTotal}}},
    };
    return cases;
}

// ---------------------------------------------------------------------------------------------
// Reading the files back.

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // `EXPECT` and not `ASSERT`, which would need a function returning void. A file that does not
    // open is reported and yields no bytes, so the comparison after it fails too.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// Text and Csv: lines end in CR LF, cells are split at tabs; Csv cells must be quoted.
std::vector<Line> decodeDelimited(const QString &path, bool quoted)
{
    const QByteArray bytes = fileBytes(path);
    // The three bytes are the UTF-8 mark at the start of the file. They are cut off below, or they
    // would stick to the first caption.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(bytes.mid(3));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    QStringList rows = text.split(QStringLiteral("\r\n"));
    // The text ends with a line end, so the split leaves an empty piece after it: "a\r\nb\r\n"
    // gives "a", "b" and "". Without this the result would have one line too many.
    rows.removeLast();
    std::vector<Line> out;
    for (const QString &row : rows) {
        QStringList values = row.split(QLatin1Char('\t'));
        if (quoted) {
            // In quotes, with every quote inside doubled.
            static const QRegularExpression quotedValue(QStringLiteral("^\"(?:[^\"]|\"\")*\"$"));
            for (QString &v : values) {
                EXPECT_TRUE(quotedValue.match(v).hasMatch()) << v.toStdString();
                // Takes off the outer quotes first and then halves the inner ones: "Vin ""Roze"""
                // in its quotes becomes Vin "Roze". The other order could merge an outer quote
                // with an inner one.
                v = v.mid(1, v.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
            }
        } else {
            // Both ends are looked at because a value may hold quotes itself: Vin "Roze" ends with
            // one but does not begin with one, and passes.
            for (const QString &v : values)
                EXPECT_FALSE(v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')) && v.size() > 1)
                    << "text cells are not quoted: " << v.toStdString();
        }
        // These formats have no place for the nesting, so the level is 0 and the expected lines
        // lose theirs through `withoutLevels`.
        out.push_back({0, values});
    }
    return out;
}

// Html: the table's rows (it must be well-formed); group rows carry their level as indentation.
std::vector<Line> decodeHtml(const QString &path)
{
    QXmlStreamReader xml(fileBytes(path));
    std::vector<Line> out;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("tr")) {
            // A row starts an empty line and the cells that follow are added to it, captions and
            // values alike.
            out.push_back({0, {}});
        } else if (xml.name() == QLatin1String("th") || xml.name() == QLatin1String("td")) {
            const auto span = xml.attributes().value(QLatin1String("colspan"));
            if (!span.isEmpty()) {
                // Only a group row has `colspan`; it has one cell across the eight visible
                // columns, which the expected line also holds as a single cell.
                EXPECT_EQ(span.toInt(), 8) << "a group row spans the columns";
            }
            out.back().cells << xml.readElementText();
        }
    }
    // The reader also stops at the first error, with the lines read so far. Without this check a
    // broken file could pass for a short one.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return out;
}

// Xml: captions from the columns, then groups (their nesting as the level), rows, group footers
// and the footer as lines of field values.
std::vector<Line> decodeXml(const QString &path)
{
    QXmlStreamReader xml(fileBytes(path));
    std::vector<Line> out;
    int depth = 0;
    // Points into `out`, whose elements may move at a `push_back`. It is therefore set again after
    // each row or footer is added, and the fields are expected before the next line is pushed.
    Line *fields = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("columns")) {
                out.push_back({0, {}});
            } else if (name == QLatin1String("column")) {
                out.back().cells << xml.attributes().value(QLatin1String("caption")).toString();
            } else if (name == QLatin1String("group")) {
                // The level written in the file is checked against the nesting counted here, so
                // the two cannot drift apart.
                EXPECT_EQ(xml.attributes().value(QLatin1String("level")).toInt(), depth);
                out.push_back({depth, {xml.attributes().value(QLatin1String("text")).toString()}});
                // Raised after the group's own line is stored: the caption stays at the outer
                // level and its rows and footer get one more. The end of the group lowers it, so
                // the grid's footer is back at 0.
                ++depth;
            } else if (name == QLatin1String("row") || name == QLatin1String("groupfooter")
                       || name == QLatin1String("footer")) {
                out.push_back({depth, {}});
                fields = &out.back();
            } else if (name == QLatin1String("field")) {
                fields->cells << xml.readElementText();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("group")) {
            --depth;
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return out;
}

// Works on a copy, so the shared expected lines keep their levels for the Xml case.
std::vector<Line> withoutLevels(std::vector<Line> lines)
{
    for (Line &l : lines)
        l.level = 0;
    return lines;
}

QStringList filesIn(const QString &dir)
{
    // Hidden files are listed so that a temporary file with a leading dot is noticed. Folders are
    // left out, which lets a test keep a subfolder and still expect an empty list. Sorting by name
    // makes the result comparable with a fixed list.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// ---------------------------------------------------------------------------------------------
// Test stand-ins.

// The save dialog answers from a queue (empty: cancel) and records what it was asked.
struct SaveDialogStandIn {
    QStringList answers;
    QStringList filters;
    QStringList proposed;
    std::function<void()> during; // runs while the dialog "is open"
    Tfrm_Export_Grid::SaveDialog previous;

    SaveDialogStandIn()
    {
        // The function put in holds `this`, so the object has to stay where it is and be alive
        // while dialogs are used. The destructor puts the previous one back, also when an
        // assertion leaves the test early.
        previous = Tfrm_Export_Grid::setSaveDialog([this](QWidget *, const QString &filter, const QString &name) {
            filters << filter;
            proposed << name;
            if (during)
                during();
            // An empty name is how a cancelled save dialog answers.
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
    }
    ~SaveDialogStandIn() { Tfrm_Export_Grid::setSaveDialog(previous); }
};

// A shell that answers a given code and records the calls.
struct ShellStandIn : platform::Shell {
    int code = platform::shellcode::Success;
    struct Call {
        QWidget *owner;
        QString verb, file;
    };
    std::vector<Call> calls;
    int execute(QWidget *owner, const QString &verb, const QString &file, const QString &) override
    {
        calls.push_back({owner, verb, file});
        return code;
    }
};

struct ShellGuard {
    std::shared_ptr<platform::Shell> previous;
    // `setShell` gives back the shell it replaces, which is kept for the destructor.
    explicit ShellGuard(std::shared_ptr<platform::Shell> s) : previous(platform::setShell(std::move(s))) {}
    ~ShellGuard() { platform::setShell(previous); }
};

// While alive, this thread cannot pass over file permissions even when the tests run as root
// (the capabilities that would let it are taken out of its effective set, and given back after).
class PermissionsApply {
public:
    PermissionsApply()
    {
        // Version 3 of this interface passes the capability sets as two 32-bit halves, hence the
        // arrays of two.
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        // Process id 0 means the calling thread; other threads keep their capabilities.
        m_header.pid = 0;
        // Nothing was read, so nothing is changed; `m_active` stays false and the destructor
        // leaves the thread alone.
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        // Root passes over folder permissions by these three. Their numbers are below 32, so they
        // are bits of the first half. Only the effective set is reduced; the permitted set still
        // has them, which is what allows the destructor to take them back.
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            reduced[0].effective &= ~(1u << cap);
        m_active = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~PermissionsApply()
    {
        if (m_active)
            syscall(SYS_capset, &m_header, m_saved);
    }
    // A copy would restore the saved set a second time, perhaps while another object still needs
    // it reduced.
    PermissionsApply(const PermissionsApply &) = delete;
    PermissionsApply &operator=(const PermissionsApply &) = delete;

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_active = false;
};

// A folder whose permissions forbid writing (read and search only).
QString readOnlyFolder(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("doar-citire"));
    EXPECT_TRUE(QDir().mkpath(path));
    // The right to execute is kept because on a folder it means search: names inside can be looked
    // up, so an attempt to create a file fails for the missing write right and not for a path that
    // cannot be reached.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    return path;
}

// An executable script in a folder.
void writeScript(const QString &path, const QByteArray &body)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first line names the interpreter, so the file can be started like a program once it has
    // the execute right below.
    f.write("#!/bin/sh\n" + body);
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// PATH changed for one test.
struct PathGuard {
    QByteArray previous = qgetenv("PATH");
    // The folder is put in front, so a script in it wins over an installed program of the same
    // name. The rest of PATH stays because the scripts call `cat` and `sleep`. `previous` is read
    // before this body runs, as members are initialised first.
    explicit PathGuard(const QString &front) { qputenv("PATH", QFile::encodeName(front) + ':' + previous); }
    ~PathGuard() { qputenv("PATH", previous); }
};

QString exportName(const QTemporaryDir &dir, const QString &name)
{
    return QDir(dir.path()).filePath(name);
}

} // namespace

// =============================================================================================
// Writers

TEST(GridExport, EachFormatWritesTheGridAsShown)
{
    using Decoder = std::function<std::vector<Line>(const QString &)>;
    // The four writers share one signature and each is paired with its decoder; the two delimited
    // formats share a decoder and differ in the quoting it demands. Spreadsheets have a test of
    // their own because they keep types and formats.
    const struct {
        const char *format;
        void (*write)(const DataGrid &, const QString &, bool, const ExportProgress &);
        Decoder decode;
        bool levels; // whether the format keeps the nesting
    } formats[] = {
        {"Text", exportText, [](const QString &p) { return decodeDelimited(p, false); }, false},
        {"Csv", exportCsv, [](const QString &p) { return decodeDelimited(p, true); }, false},
        {"Html", exportHtml, decodeHtml, false},
        {"Xml", exportXml, decodeXml, true},
    };
    for (const ContentCase &c : contentCases()) {
        DataGrid grid;
        fillSales(grid, c.grouped);
        // The grid is collapsed in all the cases, so the rows of "grouped, expanded" can only come
        // from the flag given to the writer, not from what the screen shows.
        grid.collapseAll();
        for (const auto &f : formats) {
            QTemporaryDir dir;
            const QString path = exportName(dir, QStringLiteral("grila"));
            f.write(grid, path, c.expandAll, {});
            const auto expected = f.levels ? c.lines : withoutLevels(c.lines);
            EXPECT_EQ(f.decode(path), expected) << c.name << " as " << f.format;
            // A fresh folder for each format, with exactly the target in it at the end: a
            // forgotten temporary file would show up here.
            EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("grila")}) << c.name << " as " << f.format;
        }
    }
}

namespace {

// The expected content of a spreadsheet cell. A date is kept as its day number, so it is compared
// as a number.
struct Cell {
    XlsxCell::Type type;
    QVariant value;
    QString format = QStringLiteral("General");
};
Cell S(const char *text)
{
    return {XlsxCell::Type::String, QString::fromUtf8(text)};
}
Cell N(double v, const char *format = "General")
{
    return {XlsxCell::Type::Number, v, QString::fromLatin1(format)};
}
Cell D(double serial, const char *format)
{
    return {XlsxCell::Type::Date, serial, QString::fromLatin1(format)};
}
Cell B(bool v)
{
    return {XlsxCell::Type::Boolean, v};
}
Cell E() // empty
{
    // The type here means nothing: `expectSheet` sees that the value is not valid, checks for an
    // empty cell and looks no further.
    return {XlsxCell::Type::Error, QVariant()};
}

struct SheetRow {
    int level;
    std::vector<Cell> cells;
};

void expectSheet(const formats::XlsxSheet &sheet, const std::vector<SheetRow> &rows, const char *name)
{
    // Stops this function before the loop would read rows that are not there. The calling test
    // goes on with its next case.
    ASSERT_EQ(sheet.rowCount(), int(rows.size())) << name;
    for (size_t r = 0; r < rows.size(); ++r) {
        EXPECT_EQ(sheet.outlineLevel(int(r)), rows[r].level) << name << " row " << r;
        // Rows of a collapsed group are expected to be absent from the sheet, not present and
        // hidden.
        EXPECT_FALSE(sheet.isHidden(int(r))) << name << " row " << r;
        for (size_t c = 0; c < 8; ++c) {
            // A line may list fewer than eight cells; the rest must then be empty. A group row
            // with its one caption thus also proves that nothing was written beside it.
            const Cell want = c < rows[r].cells.size() ? rows[r].cells[c] : E();
            const XlsxCell *got = sheet.cell(int(r), int(c));
            const std::string where = std::string(name) + " row " + std::to_string(r) + " column " + std::to_string(c);
            if (!want.value.isValid()) {
                // A cell with a format and no value counts as empty, just like no cell at all.
                EXPECT_TRUE(!got || !got->value.isValid()) << where << " should be empty";
                continue;
            }
            ASSERT_NE(got, nullptr) << where;
            EXPECT_EQ(int(got->type), int(want.type)) << where;
            if (want.type == XlsxCell::Type::Number || want.type == XlsxCell::Type::Date) {
                // Times are fractions of a day and are not exact in a double. 1e-9 of a day is
                // about 0.09 milliseconds, so a wrong second is still caught.
                EXPECT_NEAR(got->value.toDouble(), want.value.toDouble(), 1e-9) << where;
            } else {
                EXPECT_EQ(got->value, want.value) << where;
            }
            // The format of a text cell is not compared.
            if (want.type != XlsxCell::Type::String) {
                EXPECT_EQ(got->format, want.format) << where;
            }
        }
    }
}

// Day numbers of the spreadsheet's calendar.
constexpr double k20240103 = 45294, k20240105 = 45296, k20240109 = 45300, k20240201 = 45323;
constexpr const char *kDate = "dd.mm.yyyy";
constexpr const char *kStamp = "dd.mm.yyyy hh:mm";
constexpr const char *kMoney = "#,##0.00";

} // namespace

TEST(GridExport, SpreadsheetKeepsTypesFormatsAndGroupOutline)
{
    const std::vector<Cell> captions{S("Articol"), S("Grupa"), S("Data"), S("Cantitate"),
                                     S("Valoare"), S("Pret"),  S("Ora"),  S("Activ")};
    // The time is the part of the day gone by: 17:45 is 17.75 hours, so 17.75 / 24 is added to the
    // day number. Numbers are expected as numbers with a format, not as the text shown in the
    // grid.
    const std::vector<Cell> apa{S("Apă"), S("Băuturi"), D(k20240103, kDate), N(5), N(1234.25, kMoney),
                                N(2.25, "0.000"), D(k20240103 + 17.75 / 24, kStamp), B(false)};
    const std::vector<Cell> vin{S("Vin \"Roze\""), S("Băuturi"), D(k20240105, kDate), N(2), N(10.5, kMoney),
                                N(1.5, "0.000"), D(k20240105 + 8.5 / 24, kStamp), B(true)};
    const std::vector<Cell> branza{S("Brânză"), S("Lactate"), D(k20240201, kDate), N(1), N(7, kMoney),
                                   N(10, "0.000"), D(k20240201 + 0.5, kStamp), B(true)};
    // Five minutes past midnight, as 5 of the day's 1440 minutes. A format that lost the minutes,
    // or took them for months, would still leave this number right, so the format is compared as
    // well.
    const std::vector<Cell> lapte{S("Lapte"), S("Lactate"), D(k20240109, kDate), N(3), N(-5, kMoney),
                                  N(4, "0.000"), D(k20240109 + 5.0 / 1440, kStamp), B(false)};
    // Five cells are given; the last three are checked to be empty. The quantity has no display
    // format and therefore stays "General".
    const std::vector<Cell> total{E(), E(), E(), N(11), N(1246.75, kMoney)};
    const struct {
        const char *name;
        bool grouped;
        bool expandAll;
        std::vector<SheetRow> rows;
    } cases[] = {
        {"plain", false, true, {{0, captions}, {0, apa}, {0, vin}, {0, branza}, {0, lapte}, {0, total}}},
        {"grouped, expanded",
         true,
         true,
         {{0, captions},
          {0, {S("Grupa : Băuturi")}},
          {1, apa},
          {1, vin},
          {1, {E(), E(), E(), N(7), N(1244.75, kMoney)}},
          {0, {S("Grupa : Lactate")}},
          {1, branza},
          {1, lapte},
          {1, {E(), E(), E(), N(4), N(2, kMoney)}},
          {0, total}}},
        {"grouped, as collapsed on screen",
         true,
         false,
         {{0, captions}, {0, {S("Grupa : Băuturi")}}, {0, {S("Grupa : Lactate")}}, {0, total}}},
    };
    for (const auto &c : cases) {
        DataGrid grid;
        fillSales(grid, c.grouped);
        // As with the other formats, the expanded case must open the groups by the flag alone.
        grid.collapseAll();
        QTemporaryDir dir;
        const QString path = exportName(dir, QStringLiteral("grila.xlsx"));
        exportXlsx(grid, path, c.expandAll);
        EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("grila.xlsx")}) << c.name;
        expectSheet(formats::readXlsxFirstSheet(path), c.rows, c.name);
    }
}

TEST(GridExport, LargeSpreadsheetIsStreamedAndReadsBack)
{
    // Past the size at which rows are streamed to the file instead of being held in memory.
    RowSet::Builder b;
    b.addColumn(QStringLiteral("nr"), ColType::Int);
    b.addColumn(QStringLiteral("den"), ColType::Text);
    b.addColumn(QStringLiteral("zi"), ColType::Date);
    const int rows = 60000;
    for (int i = 0; i < rows; ++i) {
        b.set(0, i);
        b.set(1, QStringLiteral("Rând %1").arg(i));
        // The days run through the leap year 2024 and start again: row 365 is 31 December, row 366
        // is 1 January once more.
        b.set(2, QDate(2024, 1, 1).addDays(i % 366));
        b.endRow();
    }
    DataGrid grid;
    grid.setRows(b.finish());
    // Turns the order round, so the sheet is shown to follow the grid and not the order in which
    // the rows were read.
    grid.setSort({{QStringLiteral("nr"), Qt::DescendingOrder}});
    QTemporaryDir dir;
    const QString path = exportName(dir, QStringLiteral("mare.xlsx"));
    int ticks = 0;
    // The progress function is called from inside the writer. How often is left open; the test
    // asks that it is called at all, as a long export would otherwise look frozen.
    exportXlsx(grid, path, true, [&ticks] { ++ticks; });
    EXPECT_GT(ticks, 0);
    const formats::XlsxSheet sheet = formats::readXlsxFirstSheet(path);
    // One more than the rows, for the captions.
    ASSERT_EQ(sheet.rowCount(), rows + 1);
    for (int r : {1, 2, 30000, rows}) {
        // Sheet row 0 has the captions and the numbers fall from 59999: row 1 holds 59999, row 2
        // holds 59998 and row 60000 holds 0. The chosen rows cover the start, the middle and the
        // very end of the stream.
        const int nr = rows - r;
        EXPECT_EQ(sheet.value(r, 0).toDouble(), double(nr)) << r;
        EXPECT_EQ(sheet.value(r, 1).toString(), QStringLiteral("Rând %1").arg(nr)) << r;
        ASSERT_NE(sheet.cell(r, 2), nullptr);
        EXPECT_EQ(sheet.cell(r, 2)->type, XlsxCell::Type::Date);
        EXPECT_EQ(formats::dateTimeFromSerial(sheet.value(r, 2).toDouble()).date(), QDate(2024, 1, 1).addDays(nr % 366));
    }
}

TEST(GridExport, SpreadsheetNumbersAndDatesDoNotFollowTheDesktopsDecimalSeparator)
{
    // Under a Romanian desktop the C library would write "100,15" into the sheet, which readers
    // refuse or cut at the comma; the file must hold the same numbers under every locale.
    RowSet::Builder b;
    b.addColumn(QStringLiteral("valoare"), ColType::Decimal, 2);
    b.addColumn(QStringLiteral("curs"), ColType::Double);
    b.addColumn(QStringLiteral("moment"), ColType::DateTime);
    // 23:06:40 is 83200 of 86400 seconds, a fraction without an end (0.96296...). It has to be
    // written with enough digits to come back to the same second.
    const struct {
        const char *value;
        double rate;
        QDateTime moment;
    } rows[] = {{"100.15", 4.9765, QDateTime(QDate(2026, 12, 4), QTime(23, 6, 40))},
                {"200.30", 0.5, QDateTime(QDate(2026, 12, 5), QTime(6, 0))}};
    for (const auto &r : rows) {
        b.set(0, QString::fromLatin1(r.value));
        b.set(1, r.rate);
        b.set(2, r.moment);
        b.endRow();
    }
    DataGrid grid;
    grid.setRows(b.finish());
    ColumnSpec value{QStringLiteral("valoare"), QStringLiteral("Valoare")};
    value.displayFormat = QStringLiteral(",0.00;-,0.00");
    value.footer = SummaryKind::Sum;
    value.footerFormat = QStringLiteral(",0.00;-,0.00");
    grid.setColumns({value, ColumnSpec{QStringLiteral("curs"), QStringLiteral("Curs")},
                     ColumnSpec{QStringLiteral("moment"), QStringLiteral("Data")}});
    QTemporaryDir dir;
    const QString path = exportName(dir, QStringLiteral("vanzari.xlsx"));
    exportXlsx(grid, path, true);
    const formats::XlsxSheet sheet = formats::readXlsxFirstSheet(path);
    // Captions, two rows and the footer.
    ASSERT_EQ(sheet.rowCount(), 4);
    for (int r = 0; r < 2; ++r) {
        EXPECT_DOUBLE_EQ(sheet.value(r + 1, 0).toDouble(), QByteArray(rows[r].value).toDouble()) << r;
        EXPECT_DOUBLE_EQ(sheet.value(r + 1, 1).toDouble(), rows[r].rate) << r;
        // Compared as date and time without a tolerance, so the reading must round to the right
        // moment.
        EXPECT_EQ(formats::dateTimeFromSerial(sheet.value(r + 1, 2).toDouble()), rows[r].moment) << r;
    }
    // 100.15 + 200.30; the sum in the footer is a number too and has the same separator to get
    // right.
    EXPECT_DOUBLE_EQ(sheet.value(3, 0).toDouble(), 300.45);
}

TEST(GridExport, SpreadsheetFormatsFromGridFormats)
{
    // In each case one of `number` and `date` is null, and the one that is set chooses the
    // function to be tested.
    const struct {
        const char *grid, *number, *date;
    } cases[] = {
        {"#,##0.00", "#,##0.00", nullptr},
        {",0.00", "#,##0.00", nullptr},                   // grouping wherever the sign stands
        {"0.00,", "#,##0.00", nullptr},
        {"0000,", "0,000", nullptr},
        {"0.000 'lei'", "0.000 \"lei\"", nullptr},        // quoted text
        {"#,##0.00;-#,##0.00;''", "#,##0.00;-#,##0.00;\"\"", nullptr},
        {"0.0%", "0.0\\%", nullptr},                       // other signs literally
        {"0.00E+00", "0.00E+00", nullptr},
        {"dd.mm.yyyy", nullptr, "dd.mm.yyyy"},
        {"dd.mm.yyyy hh:nn:ss", nullptr, "dd.mm.yyyy hh:mm:ss"}, // minutes
        {"yyyy-mm-dd 'ora' hh", nullptr, "yyyy-mm-dd \"ora\" hh"},
    };
    for (const auto &c : cases) {
        if (c.number) {
            EXPECT_EQ(spreadsheetNumberFormat(QString::fromLatin1(c.grid)), QString::fromLatin1(c.number)) << c.grid;
        }
        if (c.date) {
            EXPECT_EQ(spreadsheetDateFormat(QString::fromLatin1(c.grid)), QString::fromLatin1(c.date)) << c.grid;
            // The converted format must also be recognised for what it is. "yyyy-mm-dd "ora" hh"
            // is a date format, while quoted text in a number format such as "lei" must not make
            // it one.
            EXPECT_TRUE(formats::isDateFormat(QString::fromLatin1(c.date))) << c.date;
        } else {
            EXPECT_FALSE(formats::isDateFormat(QString::fromLatin1(c.number))) << c.number;
        }
    }
}

TEST(XlsxReader, DayNumbersOfTheSpreadsheetCalendar)
{
    // Day 1 is 1 January 1900, so 28 February is 31 + 28 = 59, and 1 March is 61 because 60
    // belongs to a day that did not exist. The part after the point is the time: 18:00 gives .75.
    const struct {
        QDateTime when;
        double serial;
    } cases[] = {
        {{{1900, 1, 1}, {0, 0}}, 1},
        {{{1900, 2, 28}, {0, 0}}, 59},
        {{{1900, 3, 1}, {0, 0}}, 61}, // after the calendar's phantom 29 February 1900
        {{{2024, 1, 1}, {0, 0}}, 45292},
        {{{2024, 2, 29}, {18, 0}}, 45351.75},
        {{{2024, 3, 31}, {3, 30, 15, 250}}, 45382 + (3 * 3600 + 30 * 60 + 15.25) / 86400},
    };
    for (const auto &c : cases) {
        EXPECT_NEAR(formats::serialFromDateTime(c.when), c.serial, 1e-9) << c.when.toString().toStdString();
        // The way back is compared exactly, down to the 250 milliseconds of the last case, so it
        // has to round and may not cut off.
        EXPECT_EQ(formats::dateTimeFromSerial(c.serial), c.when) << c.serial;
    }
}

TEST(XlsxReader, RefusesWhatIsNotASpreadsheet)
{
    QTemporaryDir dir;
    const QString text = exportName(dir, QStringLiteral("nu.xlsx"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("nu este zip");
    // Closed at once so that the bytes are in the file when the reader opens it.
    f.close();
    // Two ways to fail: a file that is there but is no archive, and a file that is missing. Both
    // have to give the program's own error with the path in it.
    for (const QString &path : {text, exportName(dir, QStringLiteral("lipsa.xlsx"))}) {
        try {
            formats::readXlsxFirstSheet(path);
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const platform::KuvError &e) {
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
        }
    }
}

// A failed export leaves no file of its own and the old file at the target as it was.
TEST(GridExport, FailuresNameTheReasonAndLeaveNothingBehind)
{
    QTemporaryDir dir;
    DataGrid grid;
    fillSales(grid, true);
    // Made before the permissions are enforced and before the table below, whose messages quote
    // its path.
    const QString readOnly = readOnlyFolder(dir);
    // 304 characters with the extension, beyond the 255 bytes that the usual Linux file systems
    // allow for one name.
    const QString longName = QString(300, QLatin1Char('n')) + QStringLiteral(".txt");
    const struct {
        const char *name;
        QString path;
        QString kind;
        QString reason;
    } cases[] = {
        {"unwritable folder", readOnly + QStringLiteral("/a.txt"), QStringLiteral("EFCreateError"),
         QStringLiteral("nu aveti drept de scriere in directorul \"%1\"").arg(readOnly)},
        {"missing folder", dir.filePath(QStringLiteral("lipsa/a.txt")), QStringLiteral("EFCreateError"),
         QStringLiteral("directorul \"%1\" nu exista").arg(dir.filePath(QStringLiteral("lipsa")))},
        {"name too long", dir.filePath(longName), QStringLiteral("EFCreateError"),
         QStringLiteral("numele \"%1\" este prea lung pentru sistemul de fisiere").arg(longName)},
        {"a folder in the way", dir.filePath(QStringLiteral("doar-citire")), QStringLiteral("EFCreateError"),
         QStringLiteral("\"%1\" este un director").arg(readOnly)},
    };
    // Without this a test run as root could write into the folder, and the first case would find
    // no error.
    PermissionsApply permissions;
    for (const auto &c : cases) {
        // The writers have the same parameters, so they fit in one list. The same message is asked
        // of all five: the reason comes from the target and not from the format.
        for (auto write : {exportText, exportCsv, exportHtml, exportXml, exportXlsx}) {
            try {
                write(grid, c.path, true, {});
                ADD_FAILURE() << c.name << ": no error";
            } catch (const ExportError &e) {
                EXPECT_EQ(e.kind(), c.kind) << c.name;
                EXPECT_EQ(e.message(), QStringLiteral("Nu se poate crea fisierul \"%1\": %2").arg(c.path, c.reason))
                    << c.name;
            }
            // The outer folder holds just the read-only one, which `filesIn` does not list, so
            // both lists are expected empty after each attempt.
            EXPECT_EQ(filesIn(dir.path()), QStringList()) << c.name;
            EXPECT_EQ(filesIn(readOnly), QStringList()) << c.name;
        }
    }
}

TEST(GridExport, AWriteFailingHalfWayKeepsTheOldFile)
{
    RowSet::Builder b;
    b.addColumn(QStringLiteral("den"), ColType::Text);
    // The sentence has more than 50 characters, so the text formats have over 250000 to write, far
    // more than the limit set below.
    for (int i = 0; i < 5000; ++i) {
        b.set(0, QStringLiteral("Un rând destul de lung ca fisierul sa treaca de limita %1").arg(i));
        b.endRow();
    }
    DataGrid grid;
    grid.setRows(b.finish());

    QTemporaryDir dir;
    // By default this signal ends the process when a file reaches the limit. Once ignored, the
    // write call fails with an error instead, and that error is what the writer has to report.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    for (auto write : {exportText, exportCsv, exportHtml, exportXml, exportXlsx}) {
        const QString path = exportName(dir, QStringLiteral("vechi.dat"));
        {
            // Written anew for each writer while the limit is still the normal one. The block
            // closes the file before the export begins.
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("vechi");
        }
        rlimit small = previous;
        // Only the soft limit is lowered. A process may raise it again up to the hard limit
        // without special rights, so it can be put back below.
        small.rlim_cur = 16 * 1024; // files may not grow past 16 KiB: writing fails half-way
        setrlimit(RLIMIT_FSIZE, &small);
        try {
            write(grid, path, true, {});
            ADD_FAILURE() << "no error";
        } catch (const ExportError &e) {
            EXPECT_EQ(e.kind(), QStringLiteral("EWriteError"));
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Eroare la scrierea fisierului \"%1\": ").arg(path)))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("fisierul depaseste marimea permisa")))
                << e.message().toStdString();
        }
        // Put back right after the attempt, because the limit holds for the whole process, also
        // for output redirected to a file.
        setrlimit(RLIMIT_FSIZE, &previous);
        EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("vechi.dat")});
        // The old content is whole, so the new data must have gone elsewhere first and taken the
        // target's place only on success.
        EXPECT_EQ(fileBytes(path), QByteArray("vechi"));
    }
    std::signal(SIGXFSZ, oldSignal);
}

// =============================================================================================
// The dialog

TEST(ExportDialog, ControlsAndTheirStartingState)
{
    std::vector<QWidget *> translated;
    // Set before the dialog exists, as it is the constructor that hands the form over. It writes
    // to a local vector, so it is taken out again straight after.
    ui::setTranslator([&translated](QWidget *form) { translated.push_back(form); });
    Tfrm_Export_Grid dialog;
    ui::setTranslator({});
    // One call, with the dialog itself: neither its child controls nor a second pass are reported.
    EXPECT_EQ(translated, std::vector<QWidget *>{&dialog});

    const auto *box = dialog.findChild<QGroupBox *>(QStringLiteral("GroupBox1"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->title(), QStringLiteral(" Export "));
    EXPECT_EQ(dialog.rgTipFisier()->title(), QStringLiteral(" Tip Fisier "));
    QStringList items;
    for (int i = 0; i < dialog.rgTipFisier()->count(); ++i)
        items << dialog.rgTipFisier()->itemText(i);
    // The order is part of the contract: the tests pass a `Format` as the item index, so the items
    // have to follow the order of that type.
    EXPECT_EQ(items, (QStringList{"Excel", "Html", "Text", "Xml", "Csv"}));
    EXPECT_EQ(dialog.rgTipFisier()->itemIndex(), 0);
    EXPECT_EQ(dialog.cbExpandat()->text(), QStringLiteral("Expandat"));
    EXPECT_TRUE(dialog.cbExpandat()->isChecked());
    EXPECT_EQ(dialog.btnExporta()->text(), QStringLiteral("E&xporta"));

    // Works without a parent and without a grid, with no file exported yet.
    ExportBar bar;
    EXPECT_EQ(bar.btnExportGrid()->text(), QStringLiteral("E&xportGrid"));
    EXPECT_EQ(bar.btnDeschide()->text(), QStringLiteral("&Deschide"));
    EXPECT_NE(bar.findChild<QLabel *>(QStringLiteral("lblUltimulFisier")), nullptr);
    EXPECT_EQ(bar.findChild<QLabel *>(QStringLiteral("lblUltimulFisier"))->text(),
              QStringLiteral("Ultimul fisier exportat:"));
    EXPECT_EQ(bar.lblExportString()->objectName(), QStringLiteral("lblExportString"));
    EXPECT_EQ(bar.lastFile(), QString());
}

// The name chosen in the save dialog, the file written, the name returned and shown.
TEST(ExportDialog, WritesTheChosenFormatUnderTheFormatsExtension)
{
    testing_support::Harness h;
    QTemporaryDir dir;
    // The name proposed in the save dialog begins with this folder. The variable belongs to the
    // whole process and is removed at the end of the test.
    qputenv("Temp", QFile::encodeName(dir.path()));
    QDir(dir.path()).mkdir(QStringLiteral("an.2024"));
    // Excel, Html, Xml and Csv replace an extension that is there: "c.foo" becomes "c.xlsx". Text
    // adds its own to whatever was chosen, so "g.txt" becomes "g.txt.txt".
    const struct {
        Tfrm_Export_Grid::Format format;
        const char *chosen;
        const char *written; // also the name returned
        // Spreadsheets are zip archives and begin with "PK". In the text cases the mark and the
        // caption are two literals because the A of "Articol" would otherwise be read as one more
        // hexadecimal digit of the last byte.
        const char *firstLine;  // of the file, to tell the format
    } cases[] = {
        {Tfrm_Export_Grid::Excel, "a", "a.xlsx", "PK\x03\x04"},
        {Tfrm_Export_Grid::Excel, "b.xlsx", "b.xlsx", "PK\x03\x04"},
        {Tfrm_Export_Grid::Excel, "c.foo", "c.xlsx", "PK\x03\x04"},
        {Tfrm_Export_Grid::Excel, "an.2024/d", "an.2024/d.xlsx", "PK\x03\x04"}, // a dot in the folder stays
        {Tfrm_Export_Grid::Html, "e.htm", "e.html", "<!DOCTYPE html>"},
        {Tfrm_Export_Grid::Text, "f", "f.txt", "\xEF\xBB\xBF" "Articol\t"},
        {Tfrm_Export_Grid::Text, "g.txt", "g.txt.txt", "\xEF\xBB\xBF" "Articol\t"},
        {Tfrm_Export_Grid::Text, "h.foo", "h.foo.txt", "\xEF\xBB\xBF" "Articol\t"},
        {Tfrm_Export_Grid::Xml, "i.xml", "i.xml", "<?xml"},
        {Tfrm_Export_Grid::Csv, "j", "j.csv", "\xEF\xBB\xBF\"Articol\"\t"},
        {Tfrm_Export_Grid::Csv, "k.txt", "k.csv", "\xEF\xBB\xBF\"Articol\"\t"},
    };
    DataGrid grid;
    fillSales(grid, false);
    Tfrm_Export_Grid dialog;
    dialog.ExpGrid = &grid;
    SaveDialogStandIn save;
    for (const auto &c : cases) {
        const QString chosen = exportName(dir, QString::fromLatin1(c.chosen));
        const QString written = exportName(dir, QString::fromLatin1(c.written));
        const char *extension = Tfrm_Export_Grid::formats()[size_t(c.format)].extension;
        // One answer for one click; it is taken from the queue, so a second question in the same
        // case would be answered as cancelled.
        save.answers = {chosen};
        save.filters.clear();
        save.proposed.clear();
        h.sink->shown.clear();
        dialog.rgTipFisier()->setItemIndex(c.format);
        dialog.show();
        // Called directly on a dialog that was shown and not run modally, so it returns here when
        // the export is over and the result can be read.
        dialog.btnExportaClick();

        EXPECT_EQ(save.filters, QStringList{QStringLiteral("*.") + QLatin1String(extension)}) << c.chosen;
        // The proposal has no extension; that comes with the chosen format.
        EXPECT_EQ(save.proposed, QStringList{dir.path() + QStringLiteral("/ExportGrid")}) << c.chosen;
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.chosen;
        EXPECT_FALSE(dialog.isVisible()) << c.chosen;
        EXPECT_EQ(dialog.sFileName, written) << c.chosen;
        EXPECT_EQ(h.sink->texts(), QStringList{QStringLiteral(" Export reusit in ") + written}) << c.chosen;
        EXPECT_TRUE(fileBytes(written).startsWith(c.firstLine)) << c.chosen;
        // Where the name was changed, the file must not exist under the chosen name as well.
        if (QString::fromLatin1(c.chosen) != QString::fromLatin1(c.written)) {
            EXPECT_FALSE(QFile::exists(chosen)) << c.chosen;
        }
        EXPECT_TRUE(dialog.btnExporta()->isEnabled());
    }
    // Only the files written: no name as chosen, no temporary file.
    EXPECT_EQ(filesIn(dir.path()), (QStringList{"a.xlsx", "b.xlsx", "c.xlsx", "e.html", "f.txt", "g.txt.txt", "h.foo.txt",
                                                "i.xml", "j.csv", "k.csv"}));
    EXPECT_EQ(filesIn(dir.filePath(QStringLiteral("an.2024"))), QStringList{"d.xlsx"});
    qunsetenv("Temp");
}

TEST(ExportDialog, AFailureIsToldAndTheDialogStaysOpen)
{
    testing_support::Harness h;
    QTemporaryDir dir;
    const QString readOnly = readOnlyFolder(dir);
    DataGrid grid;
    fillSales(grid, false);
    Tfrm_Export_Grid dialog;
    dialog.ExpGrid = &grid;
    SaveDialogStandIn save;
    PermissionsApply permissions;
    for (auto format : {Tfrm_Export_Grid::Excel, Tfrm_Export_Grid::Html, Tfrm_Export_Grid::Text, Tfrm_Export_Grid::Xml,
                        Tfrm_Export_Grid::Csv}) {
        const QString word = QLatin1String(Tfrm_Export_Grid::formats()[size_t(format)].word);
        const QString chosen = readOnly + QStringLiteral("/raport");
        // The message names the file that would have been written, extension included, while
        // `sFileName` below still holds the name as chosen.
        const QString target = Tfrm_Export_Grid::targetName(chosen, format);
        save.answers = {chosen};
        h.sink->shown.clear();
        dialog.rgTipFisier()->setItemIndex(format);
        // Gives each round a known result, so that an Accepted could only come from the click
        // below.
        dialog.setResult(QDialog::Rejected);
        dialog.show();
        dialog.btnExportaClick();

        EXPECT_EQ(h.sink->texts(),
                  QStringList{QStringLiteral(" Eroare la export in %1 EFCreateError cu mesajul:  Nu se poate crea "
                                             "fisierul \"%2\": nu aveti drept de scriere in directorul \"%3\"")
                                  .arg(word, target, readOnly)});
        EXPECT_TRUE(dialog.isVisible()) << word.toStdString();
        // A failed export must not look like a success to the form that opened the dialog.
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.sFileName, chosen);
        EXPECT_TRUE(dialog.btnExporta()->isEnabled());
        EXPECT_EQ(filesIn(readOnly), QStringList());
    }
}

TEST(ExportDialog, BusyBarRunsBlueOnThePanelWhileExporting)
{
    testing_support::Harness h;
    QTemporaryDir dir;
    DataGrid grid;
    fillSales(grid, false);
    Tfrm_Export_Grid dialog;
    dialog.ExpGrid = &grid;
    dialog.show();
    SaveDialogStandIn save;
    bool seen = false;
    // Runs inside the click, while the save dialog is asked: the moment at which the bar must
    // exist and the button must be off. A failed `ASSERT` in here leaves just this function, not
    // the test.
    save.during = [&] {
        auto *bar = dialog.pnlAnimatie()->findChild<TAnimationThread *>();
        ASSERT_NE(bar, nullptr);
        const int bevel = dialog.pnlAnimatie()->frameWidth();
        // The bar fills the panel inside its frame on all four sides, so the bevel stays visible.
        EXPECT_EQ(bar->geometry(), dialog.pnlAnimatie()->rect().adjusted(bevel, bevel, -bevel, -bevel));
        EXPECT_FALSE(dialog.btnExporta()->isEnabled());
        const QImage frame = bar->grab().toImage();
        ASSERT_GT(bar->frames().right, bar->frames().left);
        // Taken at the left edge of the running block, half-way down. The check before it makes
        // sure that the block has some width, otherwise the pixel would be the background.
        EXPECT_EQ(frame.pixelColor(bar->frames().left, frame.height() / 2), QColor(0, 0, 255));
        seen = true;
    };
    // First a cancelled save dialog, then an export that succeeds: the bar must go and the button
    // come back on both ways out.
    for (const QString &answer : {QString(), exportName(dir, QStringLiteral("x"))}) {
        save.answers = {answer};
        dialog.btnExportaClick();
        // The test runs no event loop of its own here, so objects waiting for a deferred delete
        // are removed by hand before the search for a leftover bar.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(dialog.pnlAnimatie()->findChild<TAnimationThread *>(), nullptr);
        EXPECT_TRUE(dialog.btnExporta()->isEnabled());
    }
    // The checks above sit in a function called by the dialog. If it were not called, they would
    // pass unnoticed.
    EXPECT_TRUE(seen);
}

// The shared dialog remembers the operator's choice; each form sets its grid; the form's label
// changes only when an export succeeds.
TEST(ExportDialog, SharedDialogThroughTheFormsButtons)
{
    testing_support::Harness h;
    QTemporaryDir dir;
    // The dialog is kept between uses, so one left by an earlier test would bring its choices
    // along. Destroyed again at the end for the tests that follow.
    FormRegistry::instance().destroyInstances();
    Tfrm_Export_Grid *shared = frm_Export_Grid();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(frm_Export_Grid(), shared);
    // It belongs to no form, so closing one form does not destroy it for the others.
    EXPECT_EQ(shared->parent(), nullptr);

    DataGrid sales;
    fillSales(sales, true);
    sales.collapseAll();
    RowSet::Builder b;
    b.addColumn(QStringLiteral("cont"), ColType::Text);
    b.set(0, QStringLiteral("4111"));
    b.endRow();
    DataGrid accounts;
    accounts.setRows(b.finish());

    // Declared after the grids and so destroyed before them: the bars, owned by these forms, do
    // not outlive the grids they point to.
    QWidget formA, formB;
    auto *barA = new ExportBar(&formA, &sales);
    auto *barB = new ExportBar(&formB, &accounts);
    formA.show();
    formB.show();

    SaveDialogStandIn save;
    const QString file1 = exportName(dir, QStringLiteral("unu"));
    const QString file2 = exportName(dir, QStringLiteral("doi"));

    // Form A: cancel first (the dialog stays open, the label is unchanged), then Csv, collapsed.
    save.answers = {QString(), file1};
    // The click on the form's button does not return until the dialog is closed. The steps inside
    // the dialog are therefore queued first and run from its event loop.
    QTimer::singleShot(0, shared, [&] {
        shared->rgTipFisier()->setItemIndex(Tfrm_Export_Grid::Csv);
        shared->cbExpandat()->setChecked(false);
        // Takes the empty answer: nothing is written and nothing is told, and the dialog waits for
        // the second click, which takes `file1`.
        shared->btnExporta()->click();
        EXPECT_TRUE(shared->isVisible());
        EXPECT_EQ(shared->sFileName, QString());
        EXPECT_EQ(barA->lastFile(), QString());
        EXPECT_TRUE(h.sink->shown.empty());
        shared->btnExporta()->click();
    });
    QTest::mouseClick(barA->btnExportGrid(), Qt::LeftButton);
    EXPECT_EQ(barA->lastFile(), file1 + QStringLiteral(".csv"));
    // The third case is the collapsed one. Its lines are all at level 0, as the decoder gives
    // them, so they can be compared directly.
    EXPECT_EQ(decodeDelimited(file1 + QStringLiteral(".csv"), true), contentCases()[2].lines); // collapsed

    // Form B: the same dialog, still Csv and not expanded, now with B's grid.
    save.answers = {file2};
    QTimer::singleShot(0, shared, [&] {
        EXPECT_EQ(shared->rgTipFisier()->itemIndex(), int(Tfrm_Export_Grid::Csv));
        EXPECT_FALSE(shared->cbExpandat()->isChecked());
        // The grid changes with the form that opened the dialog, while format and expansion stay
        // as the operator left them on form A.
        EXPECT_EQ(shared->ExpGrid, &accounts);
        shared->btnExporta()->click();
    });
    QTest::mouseClick(barB->btnExportGrid(), Qt::LeftButton);
    EXPECT_EQ(barB->lastFile(), file2 + QStringLiteral(".csv"));
    // No column list was set for this grid, so the caption is the column's name.
    EXPECT_EQ(decodeDelimited(file2 + QStringLiteral(".csv"), true),
              (std::vector<Line>{{0, {QStringLiteral("cont")}}, {0, {QStringLiteral("4111")}}}));
    // Each bar has a label of its own; the export from form B leaves A's alone.
    EXPECT_EQ(barA->lastFile(), file1 + QStringLiteral(".csv"));

    // Form A again, left with "Renunta" without exporting: its label keeps the last file.
    QTimer::singleShot(0, shared, [&] {
        EXPECT_EQ(shared->btnRenunta()->text(), QStringLiteral("Renunta"));
        shared->btnRenunta()->click();
    });
    QTest::mouseClick(barA->btnExportGrid(), Qt::LeftButton);
    EXPECT_EQ(barA->lastFile(), file1 + QStringLiteral(".csv"));

    // Two messages for four visits to the export: the cancelled save dialog and "Renunta" say
    // nothing.
    EXPECT_EQ(h.sink->texts(), (QStringList{QStringLiteral(" Export reusit in ") + file1 + QStringLiteral(".csv"),
                                            QStringLiteral(" Export reusit in ") + file2 + QStringLiteral(".csv")}));
    FormRegistry::instance().destroyInstances();
}

// The dialog is as wide as its whole title (also once the caption prefix lengthens it) and as
// its content, and fits the smallest screen.
TEST(ExportDialog, SizedFromItsContentAndItsTitle)
{
    Tfrm_Export_Grid dialog;
    // The titles grow from one round to the next, so the last ones can be wider than the controls
    // and decide the width.
    for (const QString &title : {QStringLiteral("Export"), QStringLiteral("KUV1 - Export"),
                                 QStringLiteral("KUV1 - Export date grila in fisier")}) {
        dialog.setWindowTitle(title);
        dialog.show();
        QApplication::processEvents();
        SCOPED_TRACE(title.toStdString());
        // Asks for both lower bounds, title and content, so the larger one counts. The upper
        // bounds below keep the dialog usable on a small screen.
        EXPECT_GE(dialog.width(), ui::titleBarWidth(&dialog));
        EXPECT_GE(dialog.width(), dialog.layout()->minimumSize().width());
        EXPECT_GE(dialog.height(), dialog.layout()->minimumSize().height());
        EXPECT_LE(dialog.width(), ui::smallestScreen.width());
        EXPECT_LE(dialog.height(), ui::smallestScreen.height());
        // Both buttons show their whole caption.
        for (const QPushButton *b : {dialog.btnExporta(), dialog.btnRenunta()})
            EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text().remove(QLatin1Char('&'))));
        // Hidden so that the next `show` works out the size for the new title.
        dialog.hide();
    }
}

// The name of an exported file, short or long, moves nothing on the bar or after it.
TEST(ExportDialog, TheBarsButtonsStayWhereTheyAreWhenAFileNameAppears)
{
    QWidget form;
    auto *row = new QHBoxLayout(&form);
    auto *bar = new ExportBar(&form);
    auto *print = new QPushButton(QStringLiteral("Print"), &form);
    row->addWidget(bar);
    row->addWidget(print);
    // Takes up the spare width, so the bar and the button are not spread over the form and a shift
    // of either has one possible cause.
    row->addStretch(1);
    form.resize(1000, 60);
    form.show();
    QApplication::processEvents();
    auto places = [&] {
        // The bar's buttons are measured within the bar and "Print" within the form, so a bar that
        // grew wider would show in the last of the three.
        return std::vector<QRect>{bar->btnExportGrid()->geometry(), bar->btnDeschide()->geometry(), print->geometry()};
    };
    const std::vector<QRect> before = places();
    for (const QString &name : {QStringLiteral("/tmp/a.xlsx"),
                                QStringLiteral("/home/operator/Documente/Exporturi/Analiza vanzari pe luna martie "
                                               "grupat pe parteneri si articole.xlsx")}) {
        QLabel *label = bar->lblExportString();
        label->setText(name);
        QApplication::processEvents();
        EXPECT_EQ(places(), before) << name.toStdString();
        // The label holds the whole name even when there is room for a part of it; the bar takes
        // the last file from there.
        EXPECT_EQ(bar->lastFile(), name);
        // The beginning of a name shows whatever its length.
        EXPECT_GE(label->width(), label->fontMetrics().averageCharWidth() * 12);
    }
}

// =============================================================================================
// Opening the last exported file

TEST(OpenExportedFile, ShellCodesBecomeTheOperatorsMessages)
{
    testing_support::Harness h;
    const struct {
        int code;
        const char *message; // nullptr: nothing shown
    } cases[] = {
        {0, "Insuficienta memorie sau resurse system!"},
        {2, "Fisier Inexistent!"},
        {3, "Director Inexistent!"},
        {5, "Nu aveti acces asupra fisierului!"},
        {8, "Insuficienta memorie!"},
        {26, "Sharing violation!"},
        {27, "Aplicatie asocitata in mod eronat!"},
        {31, "Nu exista nici o alplicatie asociata acestui tip de fisier!"},
        {42, nullptr},
        {33, nullptr},
        {1, nullptr},  // an error code without a message passes too
        {32, nullptr},
    };
    // Kept here as well as in the guard, so the test can change the answer and read the calls
    // while the bar uses it.
    auto shell = std::make_shared<ShellStandIn>();
    ShellGuard guard(shell);
    QWidget form;
    auto *bar = new ExportBar(&form);
    form.show();

    // Before any export the button does nothing.
    QTest::mouseClick(bar->btnDeschide(), Qt::LeftButton);
    EXPECT_TRUE(shell->calls.empty());
    EXPECT_TRUE(h.sink->shown.empty());

    bar->lblExportString()->setText(QStringLiteral("/tmp/raport.xlsx"));
    for (const auto &c : cases) {
        shell->code = c.code;
        shell->calls.clear();
        h.sink->shown.clear();
        QTest::mouseClick(bar->btnDeschide(), Qt::LeftButton);
        ASSERT_EQ(shell->calls.size(), 1u);
        EXPECT_EQ(shell->calls[0].verb, QStringLiteral("Open"));
        EXPECT_EQ(shell->calls[0].file, QStringLiteral("/tmp/raport.xlsx"));
        // The owner handed over is the form, not the bar on it.
        EXPECT_EQ(shell->calls[0].owner, &form);
        EXPECT_EQ(h.sink->texts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList()) << c.code;
        if (c.message) {
            EXPECT_EQ(h.sink->shown[0].kind, platform::MessageKind::Error);
        }
    }
}

// The desktop shell: what it finds wrong with the file before any program runs.
TEST(OpenExportedFile, DesktopShellChecksTheFileFirst)
{
    testing_support::Harness h;
    QTemporaryDir dir;
    const QString exported = exportName(dir, QStringLiteral("export.xlsx"));
    const QString locked = exportName(dir, QStringLiteral("secret.xlsx"));
    for (const QString &path : {exported, locked}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // With write permission alone the file exists but cannot be read. For root this takes effect
    // through `PermissionsApply` below.
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    QFile::remove(exported); // exported, then deleted

    // No opener at all is found, so a check that passed would show the association message.
    QTemporaryDir bin;
    // This opener answers any call with 3. The expected messages are different from the one for a
    // missing association, so they must come from checks made before it is started.
    writeScript(bin.filePath(QStringLiteral("xdg-open")), "exit 3\n");
    PathGuard path(bin.path());
    ShellGuard guard(std::make_shared<platform::DesktopShell>());
    PermissionsApply permissions;
    const struct {
        QString file;
        const char *message;
    } cases[] = {
        {exported, "Fisier Inexistent!"},
        {exportName(dir, QStringLiteral("lipsa/export.xlsx")), "Director Inexistent!"},
        {locked, "Nu aveti acces asupra fisierului!"},
    };
    QWidget form;
    auto *bar = new ExportBar(&form);
    for (const auto &c : cases) {
        h.sink->shown.clear();
        bar->lblExportString()->setText(c.file);
        QTest::mouseClick(bar->btnDeschide(), Qt::LeftButton);
        EXPECT_EQ(h.sink->texts(), QStringList{QString::fromUtf8(c.message)}) << c.file.toStdString();
    }
}

// The opener's exit status as the shell's code; printing through lp with extra options.
TEST(OpenExportedFile, DesktopShellRunsTheOpenerAndThePrinter)
{
    QTemporaryDir dir;
    // The space in the name is deliberate: the path must reach the program as one argument.
    const QString file = exportName(dir, QStringLiteral("raport final.pdf"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF");
    }
    QTemporaryDir bin;
    const QString log = bin.filePath(QStringLiteral("args"));
    const QString status = bin.filePath(QStringLiteral("status"));
    // The script writes its arguments one to a line, which keeps a name with spaces whole, and
    // then ends with the number found in the status file. A case can so choose the exit code
    // without a new script.
    const QByteArray body = "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + QFile::encodeName(log)
        + "'\nexit $(cat '" + QFile::encodeName(status) + "')\n";
    writeScript(bin.filePath(QStringLiteral("xdg-open")), body);
    writeScript(bin.filePath(QStringLiteral("lp")), body);
    PathGuard path(bin.path());
    platform::DesktopShell shell;
    const auto setStatus = [&](int code) {
        QFile f(status);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray::number(code));
    };
    const auto args = [&] { return QString::fromUtf8(fileBytes(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts); };

    const QString page = QStringLiteral("https://www.iso.org/iso-3166-country-codes.html");
    // A file address is expected to reach the opener as the plain path, just like the path itself.
    const QString fileUrl = QUrl::fromLocalFile(file).toString();
    // Verbs count in either case of letters. Exit code 2 becomes "file not found" and 1, 3 and 4
    // "no association". Parameters are split at the space and stand before the file. Printing a
    // web address is refused without starting `lp`.
    const struct {
        const char *verb;
        QString target;
        const char *parameters;
        int exitCode;
        int code;
        QStringList args; // empty: the program does not run
    } cases[] = {
        {"Open", file, "", 0, platform::shellcode::Success, {file}},
        {"open", file, "", 0, platform::shellcode::Success, {file}},
        {"Open", file, "", 2, platform::shellcode::FileNotFound, {file}},
        {"Open", file, "", 3, platform::shellcode::NoAssociation, {file}},
        {"Open", file, "", 4, platform::shellcode::NoAssociation, {file}},
        {"Open", file, "", 1, platform::shellcode::NoAssociation, {file}},
        {"Print", file, "-o sides=two-sided-long-edge", 0, platform::shellcode::Success,
         {QStringLiteral("-o"), QStringLiteral("sides=two-sided-long-edge"), file}},
        {"print", file, "", 1, platform::shellcode::NoAssociation, {file}},
        {"Open", fileUrl, "", 0, platform::shellcode::Success, {file}},
        {"open", page, "", 0, platform::shellcode::Success, {page}}, // an address goes as it is
        {"open", page, "", 4, platform::shellcode::NoAssociation, {page}},
        {"Print", page, "", 0, platform::shellcode::NoAssociation, {}},
    };
    for (const auto &c : cases) {
        setStatus(c.exitCode);
        // Without this the arguments of the case before would be taken for those of a program that
        // did not run.
        QFile::remove(log);
        EXPECT_EQ(shell.execute(nullptr, QString::fromLatin1(c.verb), c.target, QString::fromLatin1(c.parameters)), c.code)
            << c.verb << " " << c.target.toStdString() << " " << c.exitCode;
        EXPECT_EQ(QFile::exists(log) ? args() : QStringList(), c.args) << c.verb << " " << c.target.toStdString();
    }
    // A verb that is neither opening nor printing is refused.
    EXPECT_EQ(shell.execute(nullptr, QStringLiteral("Explore"), file), platform::shellcode::NoAssociation);

    // An opener that stays with the program it started counts as success once the wait is over.
    writeScript(bin.filePath(QStringLiteral("xdg-open")), "exec sleep 2\n");
    // `exec` lets `sleep` take over the script's own process, so the opener itself is still
    // running when the wait is over. A wait of its own keeps the test short.
    platform::DesktopShell patient(200);
    EXPECT_EQ(patient.execute(nullptr, QStringLiteral("Open"), file), platform::shellcode::Success);

    // No opener installed (the guard above puts PATH back).
    qputenv("PATH", "/nonexistent");
    // With no program to start, both verbs give the code that the operator sees as a missing
    // association.
    EXPECT_EQ(shell.execute(nullptr, QStringLiteral("Open"), file), platform::shellcode::NoAssociation);
    EXPECT_EQ(shell.execute(nullptr, QStringLiteral("Print"), file), platform::shellcode::NoAssociation);
}

TEST(GridExport, EndlessDatesShowAndExportAsInfinity)
{
    // The server's endless dates sort after and before every day, show as it writes them, and the
    // spreadsheet gets them as texts (it has no such day); an empty date stays empty.
    RowSet::Builder b;
    b.addColumn(QStringLiteral("nume"), ColType::Text);
    b.addColumn(QStringLiteral("data"), ColType::Date);
    b.addColumn(QStringLiteral("moment"), ColType::DateTime);
    // Null values that still carry their type, as an empty date or date-time column would give.
    const QVariant noDate(QMetaType::fromType<QDate>());
    const QVariant noStamp(QMetaType::fromType<QDateTime>());
    // The endless values come as texts in columns of date type. "-Infinity" is written with a
    // capital on purpose: it is expected to be shown as "-infinity".
    const struct {
        const char *name;
        QVariant date, stamp;
    } rows[] = {
        {"sus", QStringLiteral("infinity"), QStringLiteral("infinity")},
        {"zi", QDate(2024, 1, 3), QDateTime(QDate(2024, 1, 3), QTime(17, 45))},
        {"gol", noDate, noStamp},
        {"jos", QStringLiteral("-infinity"), QStringLiteral("-Infinity")},
    };
    for (const auto &r : rows) {
        b.set(0, QString::fromLatin1(r.name));
        b.set(1, r.date);
        b.set(2, r.stamp);
        b.endRow();
    }
    DataGrid grid;
    grid.setRows(b.finish());
    QList<ColumnSpec> columns{{QStringLiteral("nume"), QStringLiteral("Nume")},
                              {QStringLiteral("data"), QStringLiteral("Data")},
                              {QStringLiteral("moment"), QStringLiteral("Ora")}};
    columns[1].displayFormat = QStringLiteral("dd.mm.yyyy");
    // The largest date must be the endless one and the smallest date-time the other endless one.
    // The empty row counts in neither, or the minimum would be empty.
    columns[1].footer = SummaryKind::Max;
    columns[2].displayFormat = QStringLiteral("dd.mm.yyyy hh:nn");
    columns[2].footer = SummaryKind::Min;
    grid.setColumns(columns);
    // Ascending puts the empty date first, then -infinity, the day and infinity, which is the
    // order of the names gol, jos, zi, sus.
    grid.setSort({{QStringLiteral("data"), Qt::AscendingOrder}});

    QTemporaryDir dir;
    const QString text = exportName(dir, QStringLiteral("grila.txt"));
    exportText(grid, text, true, {});
    EXPECT_EQ(decodeDelimited(text, false),
              (std::vector<Line>{{0, cells({"Nume", "Data", "Ora"})},
                                 {0, cells({"gol", "", ""})},
                                 {0, cells({"jos", "-infinity", "-infinity"})},
                                 {0, cells({"zi", "03.01.2024", "03.01.2024 17:45"})},
                                 {0, cells({"sus", "infinity", "infinity"})},
                                 {0, cells({"", "infinity", "-infinity"})}}));

    const QString sheet = exportName(dir, QStringLiteral("grila.xlsx"));
    exportXlsx(grid, sheet, true);
    // The endless dates are expected as text cells, while the ordinary day in the same column
    // stays a date with its format. The footer follows the same rule.
    expectSheet(formats::readXlsxFirstSheet(sheet),
                {{0, {S("Nume"), S("Data"), S("Ora")}},
                 {0, {S("gol")}},
                 {0, {S("jos"), S("-infinity"), S("-infinity")}},
                 {0, {S("zi"), D(k20240103, kDate), D(k20240103 + 17.75 / 24, kStamp)}},
                 {0, {S("sus"), S("infinity"), S("infinity")}},
                 {0, {E(), S("infinity"), S("-infinity")}}},
                "endless dates");
}

TEST(ExportDialog, TextsLongerThanACellAreCutAndTold)
{
    testing_support::Harness h;
    QTemporaryDir dir;
    // Notes of the lengths around a spreadsheet cell's 32767 characters.
    RowSet::Builder b;
    b.addColumn(QStringLiteral("nr"), ColType::Int);
    b.addColumn(QStringLiteral("nota"), ColType::Text);
    // Two are over the limit, 40000 and 32768; 32767 fits exactly. Each text repeats its own
    // letter, so a text in the wrong row would be noticed.
    const int lengths[] = {40000, 32767, 32768, 5};
    for (int i = 0; i < 4; ++i) {
        b.set(0, i);
        b.set(1, QString(lengths[i], QLatin1Char('a' + i)));
        b.endRow();
    }
    DataGrid grid;
    grid.setRows(b.finish());
    Tfrm_Export_Grid dialog;
    dialog.ExpGrid = &grid;
    SaveDialogStandIn save;
    // The filters choose how many long texts are exported: all rows have two; numbers below 2
    // leave 40000 and 32767, so one, with the singular message; number 1 alone is 32767 and needs
    // none.
    const struct {
        Tfrm_Export_Grid::Format format;
        QList<FilterCondition> filter;
        QStringList messages; // after the success message
    } cases[] = {
        {Tfrm_Export_Grid::Excel, {}, {"2 texte mai lungi de 32767 caractere au fost trunchiate."}},
        {Tfrm_Export_Grid::Excel, {{QStringLiteral("nr"), FilterOp::Less, 2}}, {"Un text mai lung de 32767 caractere a fost trunchiat."}},
        {Tfrm_Export_Grid::Excel, {{QStringLiteral("nr"), FilterOp::Greater, 0}, {QStringLiteral("nr"), FilterOp::Less, 2}}, {}},
        {Tfrm_Export_Grid::Csv, {}, {}}, // a text file holds any length
    };
    int n = 0;
    for (const auto &c : cases) {
        grid.setFilter(c.filter);
        const QString chosen = dir.filePath(QStringLiteral("note%1").arg(++n));
        save.answers = {chosen};
        h.sink->shown.clear();
        dialog.rgTipFisier()->setItemIndex(c.format);
        dialog.show();
        dialog.btnExportaClick();
        ASSERT_EQ(dialog.result(), QDialog::Accepted) << n;
        // The success comes first and the warning after it: the file was written, though with
        // shortened texts.
        EXPECT_EQ(h.sink->texts(), QStringList{QStringLiteral(" Export reusit in ") + dialog.sFileName} + c.messages) << n;
        if (!c.messages.isEmpty()) {
            EXPECT_EQ(h.sink->shown.back().kind, platform::MessageKind::Warning);
        }
        if (c.format == Tfrm_Export_Grid::Excel) {
            // what fits stays whole, what does not is cut to the longest text a cell holds
            const formats::XlsxSheet sheet = formats::readXlsxFirstSheet(dialog.sFileName);
            for (int r = 1; r < sheet.rowCount(); ++r) {
                // The number is read from the sheet because the filter moves the rows: in the
                // third case sheet row 1 holds number 1, not 0. It leads to the length and the
                // letter expected.
                const int nr = int(sheet.value(r, 0).toDouble());
                EXPECT_EQ(sheet.value(r, 1).toString(), QString(std::min(lengths[nr], 32767), QLatin1Char('a' + nr))) << n;
            }
        }
    }
}
