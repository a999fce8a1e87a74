/*
 * Writes a grid as it is shown to tab-delimited text, an HTML page, XML or an xlsx workbook. Each
 * export first builds a Shown, which fixes the lines and the visible columns; the writers then
 * walk those lines in order and ask the grid for the content of each cell. The text formats put
 * strings into a StagedFile through a TextSink, while XlsxWriter has the spreadsheet library write
 * to the path the staged file hands over. The staged file is committed only after the last byte is
 * written, so an exception on the way leaves before the commit. For xlsx the grid's format strings
 * are translated to the spreadsheet's notation, and data cells are read directly from a plain
 * query result where that gives the same cell as going through the grid's values.
 */
#include "ui/grid_export.h"

#include "ui/export_file.h"

#include "formats/xlsx_reader.h"
#include "ui/data_grid.h"
#include "ui/grid_values.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTreeView>
#include <QHash>
#include <QRandomGenerator>
#include <cerrno>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>
#include <xlsxwriter.h>

namespace ui {
namespace {

// ---------------------------------------------------------------------------------------------
// The grid as shown.

struct ExportColumn {
    // The two numbers differ once columns are hidden or moved: if the grid shows its columns 3, 0
    // and 5, the column with index 0 has place 1. Calls about the grid's own columns take index,
    // calls about detail lines take place.
    int index = 0; // into DataGrid::columns()
    int place = 0; // among the columns shown
    ColumnSpec spec;
    db::ColType type = db::ColType::Text;
    // Digits after the decimal point as the source declares them. It stays -1 when the source
    // lacks the column, and cellFormat() then adds no decimals.
    int scale = -1;
};

bool isNumeric(db::ColType type)
{
    return type == db::ColType::Int || type == db::ColType::Double || type == db::ColType::Decimal;
}

// What one export writes. The lines and column settings are copied at construction, but cell texts
// and values are still fetched from the grid while writing, through indices held in the lines. The
// grid must therefore outlive this object and must not be filtered, sorted or regrouped before the
// export ends, not even from the progress callback.
class Shown {
public:
    Shown(const DataGrid &grid, bool expandAll, const ExportProgress &progress)
        : grid(grid), lines(grid.lines(expandAll)), m_progress(progress)
    {
        const GridSource *source = grid.engine().source();
        // Columns come in display order, so place is simply the number of columns collected so
        // far. The caption in the copied spec is replaced by the one captionOf() gives, which lets
        // the writers use spec.caption without asking the grid again.
        for (int c : grid.visibleColumnOrder()) {
            ExportColumn col;
            col.index = c;
            col.place = int(columns.size());
            col.spec = grid.columns().at(c);
            col.spec.caption = grid.captionOf(col.spec.field);
            if (const int shown = grid.view()->header()->sectionSize(c); shown > 0)
                col.spec.width = shown; // a column sized by itself has no width of its own
            // A grid without a source, or a column the source does not know, keeps the defaults of
            // Text and no scale. Such a column is then neither right-aligned nor given a number
            // format.
            const int s = source ? source->indexOf(col.spec.field) : -1;
            if (s >= 0) {
                col.type = source->columnType(s);
                col.scale = source->columnScale(s);
            }
            // Collects whether at least one visible column has a footer summary. The footer line
            // is written only if that holds and the grid itself shows its footer, so a summary on
            // a hidden column does not bring out an empty line.
            footer = footer || col.spec.footer != SummaryKind::None;
            columns.push_back(col);
        }
        footer = footer && grid.footerVisible();
    }

    // Only for Group and GroupFooter lines, whose index points into groups(). The index of a Data
    // line is a position in rows() and would pick an unrelated group or make at() throw.
    int groupLevel(const GridLine &line) const { return grid.engine().groups().at(size_t(line.index)).level; }

    QString cellText(const GridLine &line, const ExportColumn &col) const
    {
        switch (line.kind) {
        case GridLine::Data:
            return grid.cellText(line.index, col.index);
        case GridLine::GroupFooter:
            return grid.groupFooterText(line.index, col.index);
        case GridLine::DetailHeader:
        case GridLine::DetailData:
        case GridLine::DetailSummary:
            return grid.detailText(line, col.place); // a detail level's columns under the shown ones, in order
        // A group line has one text for the whole line, not one per column. The exports write it
        // through groupText() before they come to single cells, so nothing is returned for it
        // here.
        case GridLine::Group:
            break;
        }
        return {};
    }

    static bool isDetail(const GridLine &line)
    {
        return line.kind == GridLine::DetailHeader || line.kind == GridLine::DetailData
            || line.kind == GridLine::DetailSummary;
    }

    // The detail level's column at a place, as an export column (nullptr past the level's columns).
    const ExportColumn *detailColumn(int level, int place) const
    {
        // A level's columns are built on first use and then kept, as this is asked for every cell
        // of a detail line. The pointer returned stays good while other levels are added, because
        // a std::map does not move its elements and a level's vector is not changed once stored.
        // The place must not be negative; only the upper end is checked.
        auto it = m_detailColumns.find(level);
        if (it == m_detailColumns.end()) {
            std::vector<ExportColumn> cols;
            const QList<int> order = grid.detailColumnOrder(level);
            for (int p = 0; p < order.size(); ++p) {
                ExportColumn c;
                c.index = order[p];
                c.place = p;
                c.spec = grid.detailLevel(level).columns.at(order[p]);
                c.type = grid.detailColumnType(level, p);
                c.scale = grid.detailColumnScale(level, p);
                cols.push_back(c);
            }
            it = m_detailColumns.emplace(level, std::move(cols)).first;
        }
        return place < int(it->second.size()) ? &it->second[size_t(place)] : nullptr;
    }

    // Calls back every few hundred lines.
    void tick(size_t line) const
    {
        // Fires at line indices 511, 1023, 1535 and so on, so an export of fewer than 512 lines
        // never calls back. An empty callback is allowed.
        if (m_progress && (line & 511) == 511)
            m_progress();
    }

    const DataGrid &grid;
    const std::vector<GridLine> lines;
    std::vector<ExportColumn> columns;
    bool footer = false;

private:
    // A reference to the caller's callback, which therefore has to live as long as this object.
    const ExportProgress &m_progress;
    mutable std::map<int, std::vector<ExportColumn>> m_detailColumns;
};

// ---------------------------------------------------------------------------------------------
// Text, Csv

QString plain(QString text)
{
    // Without quotes a tab would start a new cell and a line break a new line, so each of them
    // becomes one space. The length does not change: a CR LF pair gives two spaces.
    for (QChar &ch : text)
        if (ch == QLatin1Char('\t') || ch == QLatin1Char('\r') || ch == QLatin1Char('\n'))
            ch = QLatin1Char(' ');
    return text;
}

// Tabs and line breaks may stay inside a quoted value; only the quote itself needs care and is
// doubled. The text a"b goes out as "a""b", and an empty value as "".
QString quoted(QString text)
{
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The common body of the Text and Csv exports, which differ only in how a value is protected:
// plain() replaces separators, quoted() wraps the value. Both separate cells with tabs and end
// lines with CR LF. The order is captions, lines, then the footer if there is one.
void writeDelimited(const DataGrid &grid, const QString &path, bool expandAll, const ExportProgress &progress,
                    bool quote)
{
    const Shown shown(grid, expandAll, progress);
    StagedFile file(path);
    TextSink out(file);
    const auto line = [&](const QStringList &values) {
        QStringList cells;
        cells.reserve(values.size());
        for (const QString &v : values)
            cells << (quote ? quoted(v) : plain(v));
        out << cells.join(QLatin1Char('\t')) << "\r\n";
    };

    out << "\xEF\xBB\xBF"; // UTF-8 mark: the spreadsheet program and the editors read the diacritics right
    QStringList values;
    for (const ExportColumn &c : shown.columns)
        values << c.spec.caption;
    line(values);
    for (size_t i = 0; i < shown.lines.size(); ++i) {
        const GridLine &l = shown.lines[i];
        values.clear();
        // A group line holds a single value and is not padded to the number of columns; the other
        // lines have one value for each shown column, empty ones included, so that cells stay
        // under their captions.
        if (l.kind == GridLine::Group) {
            values << grid.groupText(l.index);
        } else {
            for (const ExportColumn &c : shown.columns)
                values << shown.cellText(l, c);
        }
        line(values);
        shown.tick(i);
    }
    if (shown.footer) {
        values.clear();
        for (const ExportColumn &c : shown.columns)
            values << grid.footerText(c.index);
        line(values);
    }
    // The sink has to be flushed before the commit, or text it still holds would be missing from
    // the committed file. The HTML and XML exports end in the same order.
    out.flush();
    file.commit();
}

// ---------------------------------------------------------------------------------------------
// Html, Xml

} // namespace

void exportText(const DataGrid &grid, const QString &path, bool expandAll, const ExportProgress &progress)
{
    writeDelimited(grid, path, expandAll, progress, false);
}

void exportCsv(const DataGrid &grid, const QString &path, bool expandAll, const ExportProgress &progress)
{
    writeDelimited(grid, path, expandAll, progress, true);
}

void exportHtml(const DataGrid &grid, const QString &path, bool expandAll, const ExportProgress &progress)
{
    const Shown shown(grid, expandAll, progress);
    StagedFile file(path);
    TextSink out(file);
    // Cells of numeric columns get the class that the style sheet aligns to the right. The type is
    // that of the shown column, so cells of detail lines follow the column they stand under.
    const auto cell = [](const QString &tag, const ExportColumn &c, const QString &text) {
        const QString cls = isNumeric(c.type) ? QStringLiteral(" class=\"n\"") : QString();
        return QLatin1Char('<') + tag + cls + QLatin1Char('>') + text.toHtmlEscaped() + QStringLiteral("</")
            + tag + QLatin1Char('>');
    };

    out << "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\"/>\r\n<title>"
        << QFileInfo(path).completeBaseName().toHtmlEscaped() << "</title>\r\n"
        << "<style>\r\n"
           "table { border-collapse: collapse; font-family: sans-serif; font-size: 10pt; }\r\n"
           "th, td { border: 1px solid #a0a0a0; padding: 2px 4px; white-space: nowrap; }\r\n"
           "th { background: #e4e4e4; }\r\n"
           "td.n { text-align: right; }\r\n"
           "tr.g td { background: #f0f0f0; font-weight: bold; }\r\n"
           "tr.f td { font-weight: bold; }\r\n"
           "tr.h td { background: #e4e4e4; font-weight: bold; }\r\n"
           "</style>\r\n</head>\r\n<body>\r\n<table>\r\n<thead>\r\n<tr>";
    for (const ExportColumn &c : shown.columns)
        out << "<th>" << c.spec.caption.toHtmlEscaped() << "</th>";
    out << "</tr>\r\n</thead>\r\n<tbody>\r\n";
    // A group line is one cell across the whole table. The lower bound of 1 keeps the column span
    // valid when no column is visible.
    const int span = std::max(1, int(shown.columns.size()));
    for (size_t i = 0; i < shown.lines.size(); ++i) {
        const GridLine &l = shown.lines[i];
        if (l.kind == GridLine::Group) {
            // Nesting is shown by padding: level 0 starts at 4 pixels, level 1 at 20, level 2 at
            // 36. The group's text is streamed after the placeholders are filled, so a percent
            // sign in it is not taken for a placeholder.
            out << QStringLiteral("<tr class=\"g\"><td colspan=\"%1\" style=\"padding-left: %2px\">")
                       .arg(span)
                       .arg(4 + 16 * shown.groupLevel(l))
                << grid.groupText(l.index).toHtmlEscaped() << "</td></tr>\r\n";
        } else {
            out << (l.kind == GridLine::GroupFooter || l.kind == GridLine::DetailSummary ? "<tr class=\"f\">"
                    : l.kind == GridLine::DetailHeader                                      ? "<tr class=\"h\">"
                                                                                            : "<tr>");
            for (const ExportColumn &c : shown.columns)
                out << cell(QStringLiteral("td"), c, shown.cellText(l, c));
            out << "</tr>\r\n";
        }
        shown.tick(i);
    }
    out << "</tbody>\r\n";
    if (shown.footer) {
        out << "<tfoot>\r\n<tr class=\"f\">";
        for (const ExportColumn &c : shown.columns)
            out << cell(QStringLiteral("td"), c, grid.footerText(c.index));
        out << "</tr>\r\n</tfoot>\r\n";
    }
    out << "</table>\r\n</body>\r\n</html>\r\n";
    out.flush();
    file.commit();
}

void exportXml(const DataGrid &grid, const QString &path, bool expandAll, const ExportProgress &progress)
{
    const Shown shown(grid, expandAll, progress);
    StagedFile file(path);
    TextSink out(file);
    // Builds one field element per shown column. The text comes from a callback, so lines and the
    // footer share the same layout; names and texts are escaped here and callers pass them raw.
    const auto fields = [&](const std::function<QString(const ExportColumn &)> &text, const QString &indent) {
        QString s;
        for (const ExportColumn &c : shown.columns)
            s += indent + QStringLiteral("<field name=\"") + xmlEscaped(c.spec.field) + QStringLiteral("\">")
                + xmlEscaped(text(c)) + QStringLiteral("</field>\r\n");
        return s;
    };

    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<grid>\r\n  <columns>\r\n";
    // Both texts are given to a single arg() call, which fills the placeholders in one pass. With
    // two chained calls, a field name containing %2 would be altered by the second one.
    for (const ExportColumn &c : shown.columns)
        out << QStringLiteral("    <column name=\"%1\" caption=\"%2\"/>\r\n")
                   .arg(xmlEscaped(c.spec.field), xmlEscaped(c.spec.caption));
    out << "  </columns>\r\n  <rows>\r\n";
    std::vector<int> open; // levels of the groups being written
    // Four spaces inside the rows element plus two for each open group. The value depends on the
    // stack at the moment of the call, so a group is popped before its closing tag is written and
    // pushed after its opening tag; that puts both tags at the same depth.
    const auto indent = [&open] { return QString(4 + 2 * int(open.size()), QLatin1Char(' ')); };
    for (size_t i = 0; i < shown.lines.size(); ++i) {
        const GridLine &l = shown.lines[i];
        if (l.kind == GridLine::Group) {
            const int level = shown.groupLevel(l);
            // Lines arrive flat, so the start of a group is what ends earlier ones. With levels 0
            // and 1 open, a new group of level 1 closes only the last one, while a new group of
            // level 0 closes both.
            while (!open.empty() && open.back() >= level) {
                open.pop_back();
                out << indent() << "</group>\r\n";
            }
            // The level is filled in first and the text last, so that a placeholder sign occurring
            // in the group's text is no longer looked at.
            out << indent()
                << QStringLiteral("<group level=\"%1\" text=\"%2\">\r\n").arg(level).arg(xmlEscaped(grid.groupText(l.index)));
            open.push_back(level);
        } else {
            const char *tag = l.kind == GridLine::GroupFooter ? "groupfooter"
                : l.kind == GridLine::DetailHeader            ? "detailheader"
                : l.kind == GridLine::DetailData              ? "detailrow"
                : l.kind == GridLine::DetailSummary           ? "detailsummary"
                                                              : "row";
            // Detail levels are written counting from 1: level 0 of the grid becomes "1". Lines
            // that are not detail lines carry no level attribute.
            const QString level = Shown::isDetail(l) ? QStringLiteral(" level=\"%1\"").arg(grid.detailLevelOf(l) + 1) : QString();
            out << indent() << "<" << tag << level << ">\r\n"
                << fields([&](const ExportColumn &c) { return shown.cellText(l, c); }, indent() + QStringLiteral("  "))
                << indent() << "</" << tag << ">\r\n";
        }
        shown.tick(i);
    }
    // No further group follows to close the ones still open, so they are closed here, innermost
    // first. With no groups at all the loop does nothing.
    while (!open.empty()) {
        open.pop_back();
        out << indent() << "</group>\r\n";
    }
    out << "  </rows>\r\n";
    if (shown.footer)
        out << "  <footer>\r\n"
            << fields([&](const ExportColumn &c) { return grid.footerText(c.index); }, QStringLiteral("    "))
            << "  </footer>\r\n";
    out << "</grid>\r\n";
    out.flush();
    file.commit();
}

// ---------------------------------------------------------------------------------------------
// Spreadsheet formats

namespace {

// Grid formats: '0' '#' for digits, ',' anywhere for thousands grouping, '.' for the decimal point,
// quoted text, anything else literal. The spreadsheet reads the digit signs the same way, wants the
// grouping sign between the integer digits (elsewhere it would scale the number) and literal
// characters escaped.
QString numberSection(const QString &section)
{
    // Translates one section. A comma is only remembered and then put in its place at the end,
    // wherever it stood: ",0.00" is first copied as "0.00", its integer run "0" is padded to
    // "###0", and the comma inserted before the last three signs gives "#,##0.00". A run that is
    // already longer is not padded: "00000" becomes "00,000".
    QString out;
    bool grouping = false;
    bool afterPoint = false;
    qsizetype intStart = -1; // the first run of integer digit signs in out
    qsizetype intEnd = -1;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar ch = section[i];
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            // Single and double quotes both open a literal, and the output uses double quotes for
            // either. Double quotes inside a single-quoted literal are dropped, since they would
            // end it early. A literal without a closing quote runs to the end of the section.
            qsizetype end = section.indexOf(ch, i + 1);
            if (end < 0)
                end = section.size();
            out += QLatin1Char('"') + section.mid(i + 1, end - i - 1).remove(QLatin1Char('"')) + QLatin1Char('"');
            i = end;
        } else if (ch == QLatin1Char('0') || ch == QLatin1Char('#')) {
            if (!afterPoint) {
                if (intStart < 0)
                    intStart = intEnd = out.size();
                // The run grows only while digit signs follow each other directly in the output.
                // In "0-00" the dash ends it after the first zero, so later digits are copied but
                // take no part in grouping.
                if (intEnd == out.size())
                    ++intEnd;
            }
            out += ch;
        } else if (ch == QLatin1Char(',')) {
            grouping = true;
        } else if (ch == QLatin1Char('.')) {
            afterPoint = true;
            out += ch;
        } else if ((ch == QLatin1Char('E') || ch == QLatin1Char('e')) && i + 1 < section.size()
                   && (section[i + 1] == QLatin1Char('+') || section[i + 1] == QLatin1Char('-'))) {
            out += ch;
            out += section[++i];
        } else if (ch == QLatin1Char(' ') || ch == QLatin1Char('-') || ch == QLatin1Char('+')
                   || ch == QLatin1Char('(') || ch == QLatin1Char(')') || ch == QLatin1Char('/')
                   || ch == QLatin1Char(':')) {
            out += ch;
        } else {
            // The backslash makes the spreadsheet show the character as it is. A bare percent
            // sign, for one, would make it multiply the number by 100.
            out += QLatin1Char('\\');
            out += ch;
        }
    }
    // A comma in a section without integer digits has nothing to group and is dropped. The padding
    // to four signs guarantees that there is a position before the last three.
    if (grouping && intStart >= 0) {
        const qsizetype length = intEnd - intStart;
        QString digits = QString(std::max<qsizetype>(0, 4 - length), QLatin1Char('#')) + out.mid(intStart, length);
        digits.insert(digits.size() - 3, QLatin1Char(','));
        out.replace(intStart, length, digits);
    }
    return out;
}

} // namespace

// Sections are translated separately, so grouping in one does not spread to the others: ",0;-0"
// becomes "#,##0;-0". Empty sections are kept, because the spreadsheet tells sections apart by
// their position.
QString spreadsheetNumberFormat(const QString &gridFormat)
{
    QStringList sections;
    for (const QString &s : gridFormat.split(QLatin1Char(';')))
        sections << numberSection(s);
    return sections.join(QLatin1Char(';'));
}

// Date letters are matched in either case and written in lower case, minutes turn from n into m,
// and quoted text and other characters are treated as in number formats. "DD.MM.YYYY hh:nn"
// becomes "dd.mm.yyyy hh:mm".
QString spreadsheetDateFormat(const QString &gridFormat)
{
    QString out;
    for (qsizetype i = 0; i < gridFormat.size(); ++i) {
        const QChar ch = gridFormat[i];
        const char16_t lower = ch.toLower().unicode();
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            qsizetype end = gridFormat.indexOf(ch, i + 1);
            if (end < 0)
                end = gridFormat.size();
            out += QLatin1Char('"') + gridFormat.mid(i + 1, end - i - 1).remove(QLatin1Char('"')) + QLatin1Char('"');
            i = end;
        } else if (lower == u'n') {
            out += QLatin1Char('m'); // minutes: after hours the spreadsheet reads 'm' as minutes
        } else if (lower == u'd' || lower == u'm' || lower == u'y' || lower == u'h' || lower == u's') {
            out += QChar(lower);
        } else if (ch == QLatin1Char('.') || ch == QLatin1Char(':') || ch == QLatin1Char('/')
                   || ch == QLatin1Char('-') || ch == QLatin1Char(' ') || ch == QLatin1Char(',')) {
            out += ch;
        } else {
            out += QLatin1Char('\\');
            out += ch;
        }
    }
    return out;
}

namespace {

// The look of a cell apart from its number format. The role is part of the key in
// XlsxWriter::format(), so equal format codes in a data cell and in a footer still give two
// formats.
enum class Role { Data, Caption, Group, Footer };

// These are in the grid's notation, with n for minutes, since cellFormat() passes them through
// spreadsheetDateFormat() like a format set on the column.
QString defaultDateFormat(db::ColType type)
{
    switch (type) {
    case db::ColType::Date: return QStringLiteral("dd.mm.yyyy");
    case db::ColType::DateTime: return QStringLiteral("dd.mm.yyyy hh:nn:ss");
    case db::ColType::Time: return QStringLiteral("hh:nn:ss");
    default: return {};
    }
}

bool isDateType(db::ColType type)
{
    return type == db::ColType::Date || type == db::ColType::DateTime || type == db::ColType::Time;
}

// The spreadsheet format of a column's cells, or of its summary of the given kind (empty: General).
QString cellFormat(const ExportColumn &c)
{
    if (isDateType(c.type))
        return spreadsheetDateFormat(c.spec.displayFormat.isEmpty() ? defaultDateFormat(c.type) : c.spec.displayFormat);
    if (!isNumeric(c.type))
        return {};
    if (!c.spec.displayFormat.isEmpty())
        return spreadsheetNumberFormat(c.spec.displayFormat);
    // A decimal without a display format shows all its declared digits: scale 2 gives "0.00". With
    // scale 0 or an unknown one the spreadsheet's General format is left to apply.
    if (c.type == db::ColType::Decimal && c.scale > 0)
        return QStringLiteral("0.") + QString(c.scale, QLatin1Char('0'));
    return {};
}

QString summaryFormat(const ExportColumn &c, SummaryKind kind, const QString &format)
{
    // A count is a plain number whatever the column holds, so it never falls back to the column's
    // format; on a date column it would otherwise be shown as a day. The smallest and largest of
    // dates are dates again and keep date notation.
    if (kind == SummaryKind::Count)
        return format.isEmpty() ? QString() : spreadsheetNumberFormat(format);
    if (isDateType(c.type) && (kind == SummaryKind::Min || kind == SummaryKind::Max))
        return format.isEmpty() ? cellFormat(c) : spreadsheetDateFormat(format);
    return format.isEmpty() ? cellFormat(c) : spreadsheetNumberFormat(format);
}

// ---------------------------------------------------------------------------------------------
// Data cells straight from a query result

// A text that goes to the sheet byte for byte as the general path would write it after its round
// trip through QString: valid UTF-8 that a cell holds whole, without the characters that round
// trip might not keep alike (a byte order mark, the noncharacters).
bool plainUtf8(std::string_view text)
{
    // The limit is compared with bytes, while the spreadsheet's counts UTF-16 units. A UTF-8 text
    // never has fewer bytes than units, so what passes here surely fits; a text with many accented
    // letters may be turned away although it would fit, and then takes the general path.
    if (text.size() > 32767) // the spreadsheet's longest text; longer ones are cut by the general path
        return false;
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = p + text.size();
    while (p < end) {
        const unsigned lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        int more = 0;
        // least is the smallest code point that needs this many bytes. It catches values encoded
        // longer than necessary: the bytes C0 80 decode to 0, which is below 0x80, and are
        // refused.
        char32_t cp = 0, least = 0;
        if ((lead & 0xE0) == 0xC0) {
            more = 1, cp = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            more = 2, cp = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            more = 3, cp = lead & 0x07, least = 0x10000;
        } else {
            return false;
        }
        // The lead byte and all its followers must lie before the end, or the loop below would
        // read past the text. With E2 82 as the last two bytes, two are left where three are
        // needed.
        if (end - p <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            // Each follower adds six bits. For C8 99 the lead gives 8, and 8 shifted by six with
            // 0x19 added gives 0x219.
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Besides too long encodings this refuses values past the Unicode range and surrogates,
        // which are not valid in UTF-8. The last test looks at the low 16 bits only, so it finds
        // the two noncharacters at the end of every plane, such as FFFF and 1FFFE.
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFEFF
            || (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE)
            return false;
        p += more + 1;
    }
    return true;
}

// How a shown column's data cells are written when the grid's source is a plain query result and
// the spreadsheet takes the stored value as it is: read from the typed column, without a QVariant,
// a UTF-16 copy of a text or a decimal's text per cell. The cells are those the general path
// (writeValue over the grid's values) writes; a cell this cannot write alike goes that way.
struct StraightColumn {
    enum class Kind {
        General, // every cell through the grid's value
        Absent,  // the source has no such column: the cells stay empty
        Bool,
        Int,
        Double,
        Scaled,  // an exact decimal of a declared scale
        Day,
        Text,
    };
    Kind kind = Kind::General;
    // Points into the query result and owns nothing. It is null for Absent, so the kind has to be
    // looked at before the column is used.
    const db::RowSet::Column *column = nullptr;
    double divisor = 1; // Scaled: 10^scale
    // Text of a dictionary column: each distinct value once, ending in a zero byte, and where each
    // code's value starts (nullptr for a value that does not go out as stored); a vector, whose
    // bytes stay where they are when the column is moved
    std::vector<char> entries;
    // These point into entries of the same object. Moving the object keeps them good, but a copy
    // would still point into the bytes of the original.
    std::vector<const char *> texts;
};

// Chooses once per column how its cells are written. Each early return leaves General or Absent,
// so a column is read directly only if there is a plain result, the result has the column, and the
// type stored there is the one the export column was given.
StraightColumn straightColumn(const DataGrid &grid, const db::RowSet *rows, const ExportColumn &c)
{
    StraightColumn s;
    if (!rows)
        return s;
    const int source = grid.sourceColumn(c.index);
    if (source < 0) {
        s.kind = StraightColumn::Kind::Absent;
        return s;
    }
    const db::RowSet::Column &k = rows->column(source);
    if (k.type != c.type)
        return s;
    s.column = &k;
    // powers of ten a double holds exactly: a scaled integer that a double holds exactly, divided by
    // one of them, is the nearest double to the decimal, as reading its text gives
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    switch (k.type) {
    case db::ColType::Bool:
        s.kind = StraightColumn::Kind::Bool;
        break;
    case db::ColType::Int:
        s.kind = StraightColumn::Kind::Int;
        break;
    case db::ColType::Double:
        s.kind = StraightColumn::Kind::Double;
        break;
    case db::ColType::Decimal:
        // Scales from 0 to 22 have an exact power in the table. Any other scale leaves the kind at
        // General.
        if (k.scale >= 0 && k.scale < int(std::size(powers))) {
            s.kind = StraightColumn::Kind::Scaled;
            s.divisor = powers[k.scale];
        }
        break;
    case db::ColType::Date:
        s.kind = StraightColumn::Kind::Day;
        break;
    case db::ColType::Text:
        s.kind = StraightColumn::Kind::Text;
        if (k.dictionary) {
            const size_t n = k.distinctCount();
            std::vector<size_t> starts;
            // Each distinct value is checked and copied once, so a cell later costs only a lookup
            // by code. Offsets are noted first and turned into pointers after entries has stopped
            // growing, since growth could move the bytes. The reserved size is all value bytes
            // plus one zero byte per value.
            starts.reserve(n);
            s.entries.reserve(k.bytes.size() + n);
            for (size_t i = 0; i < n; ++i) {
                const std::string_view v = k.entry(i);
                starts.push_back(plainUtf8(v) ? s.entries.size() : std::string::npos);
                s.entries.insert(s.entries.end(), v.begin(), v.end());
                s.entries.push_back('\0');
            }
            s.texts.reserve(n);
            for (const size_t start : starts)
                s.texts.push_back(start == std::string::npos ? nullptr : s.entries.data() + start);
        }
        break;
    default: // date-times and times (read in local time), decimals kept as text, bytes
        break;
    }
    return s;
}

// Writes one workbook and owns it from construction until close(). write() is meant to be called
// once, as it closes the workbook at the end; cutTexts() can be read afterwards. The Shown and the
// staged file are held by reference and must outlive the writer.
class XlsxWriter {
public:
    XlsxWriter(const Shown &shown, StagedFile &file, bool constantMemory) : m_shown(shown), m_file(file)
    {
        m_path = QFile::encodeName(m_file.handOver());
        // The library's own temporary files go beside the target too, so that the space they need is
        // taken from the disk the operator chose.
        m_tempFolder = QFile::encodeName(QFileInfo(m_file.target()).absolutePath());
        lxw_workbook_options options{};
        // In constant memory mode the library sends a row out once a later one is begun. write()
        // therefore goes strictly downwards and sets a row's outline level together with its
        // cells; returning to an earlier row would lose data.
        options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
        options.tmpdir = m_tempFolder.data();
        m_book = workbook_new_opt(m_path.constData(), &options);
        if (!m_book)
            throw ExportError(QStringLiteral("EOutOfMemory"), QStringLiteral("Memorie insuficienta pentru export"));
        m_sheet = workbook_add_worksheet(m_book, nullptr);
        if (!m_sheet) {
            lxw_workbook_free(m_book); // the destructor does not run for a constructor that throws
            m_book = nullptr;
            throw writeError(QStringLiteral("nu se poate crea foaia de calcul (fisier temporar)"), m_file.target());
        }
    }
    ~XlsxWriter()
    {
        if (m_book)
            lxw_workbook_free(m_book);
    }
    XlsxWriter(const XlsxWriter &) = delete;
    XlsxWriter &operator=(const XlsxWriter &) = delete;

    void write()
    {
        const auto &cols = m_shown.columns;
        worksheet_outline_settings(m_sheet, LXW_TRUE, LXW_FALSE, LXW_TRUE, LXW_FALSE); // group rows above their rows
        worksheet_freeze_panes(m_sheet, 1, 0);
        // A minimum of 8 pixels keeps very narrow columns visible and stops a negative width from
        // turning into a huge number in the unsigned cast.
        for (size_t i = 0; i < cols.size(); ++i)
            check(worksheet_set_column_pixels(m_sheet, lxw_col_t(i), lxw_col_t(i), uint32_t(std::max(cols[i].spec.width, 8)),
                                              nullptr));

        std::vector<lxw_format *> dataFormats, groupFooterFormats, footerFormats;
        for (const ExportColumn &c : cols) {
            dataFormats.push_back(format(Role::Data, cellFormat(c)));
            // group footers without a format of their own take the footer's, as on screen
            const QString &groupFormat = c.spec.groupFooterFormat.isEmpty() ? c.spec.footerFormat : c.spec.groupFooterFormat;
            groupFooterFormats.push_back(format(Role::Footer, summaryFormat(c, c.spec.groupFooter, groupFormat)));
            footerFormats.push_back(format(Role::Footer, summaryFormat(c, c.spec.footer, c.spec.footerFormat)));
        }

        lxw_row_t row = 0;
        for (size_t i = 0; i < cols.size(); ++i)
            writeString(row, lxw_col_t(i), cols[i].spec.caption, format(Role::Caption, {}));

        // a plain query result's cells straight from its columns where they go out as stored
        const db::RowSet *plain = plainRows(m_shown.grid.engine().source());
        const std::vector<int> &order = m_shown.grid.engine().rows();
        std::vector<StraightColumn> straight;
        for (const ExportColumn &c : cols)
            straight.push_back(straightColumn(m_shown.grid, plain, c));

        // Data lines do not carry their depth, so it is remembered from the latest group line: one
        // deeper than that group. Without groups it stays 0 and the rows get no outline.
        int dataLevel = 0;
        const std::vector<GridLine> &lines = m_shown.lines;
        for (size_t n = 0; n < lines.size(); ++n) {
            const GridLine &l = lines[n];
            // Raised before the line is written because row 0 holds the captions; line n lands in
            // row n + 1.
            ++row;
            switch (l.kind) {
            case GridLine::Group: {
                const int level = m_shown.groupLevel(l);
                dataLevel = level + 1;
                outline(row, level);
                lxw_format *f = format(Role::Group, {});
                writeString(row, 0, m_shown.grid.groupText(l.index), f);
                // The text stands in the first cell only; the others are written blank with the
                // same format, so that the band runs across all columns.
                for (size_t i = 1; i < cols.size(); ++i)
                    check(worksheet_write_blank(m_sheet, row, lxw_col_t(i), f));
                break;
            }
            case GridLine::Data: {
                outline(row, dataLevel);
                // A line's index is a position among the rows shown, while the query result is
                // addressed by source row. If rows() is 4, 2, 7, the line with index 1 reads
                // source row 2. The grid's own calls below take the unconverted index.
                const size_t source = size_t(order[size_t(l.index)]);
                // General columns skip writeStraight(), and a cell it declines is written through
                // the grid's value instead. It writes nothing when it returns false, so no cell is
                // written twice.
                for (size_t i = 0; i < cols.size(); ++i)
                    if (straight[i].kind == StraightColumn::Kind::General
                        || !writeStraight(row, lxw_col_t(i), straight[i], source, dataFormats[i]))
                        writeValue(row, lxw_col_t(i), m_shown.grid.cellValue(l.index, cols[i].index), cols[i],
                                   dataFormats[i], false,
                                   [&] { return m_shown.grid.cellText(l.index, cols[i].index); });
                break;
            }
            case GridLine::DetailHeader:
            case GridLine::DetailData:
            case GridLine::DetailSummary: {
                outline(row, l.level);
                const int level = m_shown.grid.detailLevelOf(l);
                // Detail columns are matched to the sheet's columns by place. Their formats are
                // not prepared in advance like those above, but looked up per cell, which mostly
                // finds them in the cache of format().
                for (size_t i = 0; i < cols.size(); ++i) {
                    const ExportColumn *c = m_shown.detailColumn(level, int(i));
                    if (!c) {
                        check(worksheet_write_blank(m_sheet, row, lxw_col_t(i), nullptr));
                        continue;
                    }
                    const int place = int(i);
                    const auto text = [&] { return m_shown.grid.detailText(l, place); };
                    if (l.kind == GridLine::DetailHeader)
                        writeString(row, lxw_col_t(i), text(), format(Role::Caption, {}));
                    else if (l.kind == GridLine::DetailData)
                        writeValue(row, lxw_col_t(i), m_shown.grid.detailValue(l, place), *c,
                                   format(Role::Data, cellFormat(*c)), false, text);
                    else
                        writeValue(row, lxw_col_t(i), m_shown.grid.detailValue(l, place), *c,
                                   format(Role::Footer, summaryFormat(*c, c->spec.footer, c->spec.footerFormat)), true, text);
                }
                break;
            }
            case GridLine::GroupFooter:
                // One deeper than the group itself, the same depth as data rows directly in it, so
                // the footer folds away together with them: the footer of a level 0 group gets
                // outline level 1.
                outline(row, m_shown.groupLevel(l) + 1);
                for (size_t i = 0; i < cols.size(); ++i) {
                    const ExportColumn &c = cols[i];
                    writeValue(row, lxw_col_t(i), m_shown.grid.groupFooterValue(l.index, c.index), c,
                               groupFooterFormats[i], true, [&] { return m_shown.grid.groupFooterText(l.index, c.index); });
                }
                break;
            }
            m_shown.tick(n);
        }
        if (m_shown.footer) {
            ++row;
            for (size_t i = 0; i < cols.size(); ++i) {
                const ExportColumn &c = cols[i];
                writeValue(row, lxw_col_t(i), m_shown.grid.footerValue(c.index), c,
                           footerFormats[i], true,
                           [&] { return m_shown.grid.footerText(c.index); });
            }
        }
        close();
    }

private:
    // Turns the library's error codes into exceptions. If one is thrown before close(), the
    // destructor frees the workbook.
    void check(lxw_error error)
    {
        if (error != LXW_NO_ERROR)
            throw ExportError(QStringLiteral("EExportError"),
                              QStringLiteral("Eroare la scrierea foii de calcul: %1").arg(QString::fromUtf8(lxw_strerror(error))));
    }

    void close()
    {
        // The member is cleared before the call, so the destructor does not free the workbook a
        // second time if closing ends in an exception.
        lxw_workbook *book = m_book;
        m_book = nullptr; // closing frees the workbook whatever the outcome
        closeWorkbook(book, QFile::decodeName(m_path), m_file.target());
    }

    void outline(lxw_row_t row, int level)
    {
        // Rows at level 0 keep the sheet's defaults. Levels deeper than 7 are all written as 7, so
        // from there on nested groups fold together.
        if (level <= 0)
            return;
        lxw_row_col_options options{};
        options.level = uint8_t(std::min(level, 7)); // the spreadsheet's deepest outline
        check(worksheet_set_row_opt(m_sheet, row, LXW_DEF_ROW_HEIGHT, nullptr, &options));
    }

    lxw_format *format(Role role, const QString &code)
    {
        // One format object per role and code, for example "0|0.00" for data and "3|0.00" for a
        // footer. The lookup matters because this is called for single cells too, and each new
        // object would add another style to the workbook.
        const QString key = QString::number(int(role)) + QLatin1Char('|') + code;
        if (lxw_format *f = m_formats.value(key))
            return f;
        // Plain data needs no format object; null tells the library to use the default. This null
        // is not put in the cache.
        if (role == Role::Data && code.isEmpty())
            return nullptr;
        lxw_format *f = workbook_add_format(m_book);
        if (!f)
            throw ExportError(QStringLiteral("EOutOfMemory"), QStringLiteral("Memorie insuficienta pentru export"));
        if (!code.isEmpty())
            format_set_num_format(f, code.toUtf8().constData());
        switch (role) {
        case Role::Caption:
            format_set_bold(f);
            format_set_bg_color(f, 0xE4E4E4);
            format_set_bottom(f, LXW_BORDER_THIN);
            break;
        case Role::Group:
            format_set_bold(f);
            format_set_bg_color(f, 0xF0F0F0);
            break;
        case Role::Footer:
            format_set_bold(f);
            format_set_top(f, LXW_BORDER_THIN);
            break;
        case Role::Data:
            break;
        }
        m_formats.insert(key, f);
        return f;
    }

    void writeString(lxw_row_t row, lxw_col_t col, QString text, lxw_format *f)
    {
        // U+FFFE and U+FFFF cannot stand in the sheet's XML (the file would not open): they are
        // left out, as the other export formats leave them out
        text.remove(QChar(0xFFFE));
        text.remove(QChar(0xFFFF));
        if (text.size() > 32767) { // the spreadsheet's longest text
            ++m_cutTexts;
            text.truncate(32767);
            // The cut may fall between the two halves of a surrogate pair. The first half alone is
            // not a character, so it goes too and the text ends up one unit shorter.
            if (text.back().isHighSurrogate())
                text.chop(1);
        }
        check(worksheet_write_string(m_sheet, row, col, text.toUtf8().constData(), f));
    }

    // A data cell of a column written straight from the rows (see StraightColumn); false when the
    // cell has to go through its value instead.
    bool writeStraight(lxw_row_t row, lxw_col_t col, const StraightColumn &s, size_t r, lxw_format *f)
    {
        using Kind = StraightColumn::Kind;
        // Has to come before the column is used, because an absent column has no pointer to
        // follow. True means that the cell is done, even though nothing was written.
        if (s.kind == Kind::Absent)
            return true;
        const db::RowSet::Column &k = *s.column;
        if (k.nulls[r])
            return true; // empty data cells stay empty
        switch (s.kind) {
        case Kind::Bool:
            check(worksheet_write_boolean(m_sheet, row, col, k.ints[r] != 0 ? 1 : 0, f));
            return true;
        case Kind::Int:
            // No limit at 2^53 as for Scaled: a whole number is converted to a double in one step
            // here as in writeValue(), so both paths round alike.
            check(worksheet_write_number(m_sheet, row, col, double(k.ints[r]), f));
            return true;
        case Kind::Double:
            check(worksheet_write_number(m_sheet, row, col, k.doubles[r], f));
            return true;
        case Kind::Scaled: {
            constexpr int64_t exact = int64_t(1) << 53; // the largest whole numbers a double holds exactly
            const int64_t v = k.ints[r];
            // Past this bound the conversion to double would round once and the division again,
            // which may miss the double nearest to the decimal. Within it only the division
            // rounds: 12345 with scale 2 is 12345 / 100, the double nearest to 123.45.
            if (v > exact || v < -exact)
                return false;
            check(worksheet_write_number(m_sheet, row, col, double(v) / s.divisor, f));
            return true;
        }
        case Kind::Day: {
            const int64_t day = k.ints[r];
            if (day == db::infinityStored || day == db::minusInfinityStored) // the spreadsheet has no such day
                check(worksheet_write_string(m_sheet, row, col, day > 0 ? "infinity" : "-infinity", f));
            else
                check(worksheet_write_number(m_sheet, row, col, formats::serialFromDate(QDate::fromJulianDay(day)), f));
            return true;
        }
        case Kind::Text: {
            if (k.dictionary) {
                const uint32_t code = k.codes[r];
                // Null stands for an entry that plainUtf8() refused. A code beyond the table is
                // treated the same, and the grid's value decides.
                const char *text = code < s.texts.size() ? s.texts[code] : nullptr;
                if (!text)
                    return false;
                check(worksheet_write_string(m_sheet, row, col, text, f));
                return true;
            }
            const std::string_view v = k.entry(r);
            if (!plainUtf8(v))
                return false;
            // The view is not promised to end in a zero byte, which the library's C string needs.
            // Copying into one reused member avoids an allocation for most cells.
            m_text.assign(v);
            check(worksheet_write_string(m_sheet, row, col, m_text.c_str(), f));
            return true;
        }
        case Kind::General:
        case Kind::Absent:
            break;
        }
        return false;
    }

    // A value by its kind: numbers (and decimals kept as text) as numbers, dates and times as day
    // numbers, booleans as booleans; anything else as the text the grid shows.
    void writeValue(lxw_row_t row, lxw_col_t col, const QVariant &value, const ExportColumn &c, lxw_format *f,
                    bool band, const std::function<QString()> &shownText)
    {
        if (!value.isValid() || value.isNull()) {
            if (band) // footers keep their band across empty cells; empty data cells stay empty
                check(worksheet_write_blank(m_sheet, row, col, f));
            return;
        }
        switch (value.metaType().id()) {
        case QMetaType::Bool:
            check(worksheet_write_boolean(m_sheet, row, col, value.toBool() ? 1 : 0, f));
            return;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Double:
        case QMetaType::Float:
            check(worksheet_write_number(m_sheet, row, col, value.toDouble(), f));
            return;
        case QMetaType::QDate:
            check(worksheet_write_number(m_sheet, row, col, formats::serialFromDate(value.toDate()), f));
            return;
        case QMetaType::QDateTime:
            check(worksheet_write_number(m_sheet, row, col, formats::serialFromDateTime(value.toDateTime()), f));
            return;
        case QMetaType::QTime:
            // A time is the fraction of a day gone by: 18:00 is 64800000 of 86400000 milliseconds,
            // hence 0.75.
            check(worksheet_write_number(m_sheet, row, col, value.toTime().msecsSinceStartOfDay() / 86400000.0, f));
            return;
        case QMetaType::QString:
            // The column's type decides, not the look of the text: "12.50" in a decimal column
            // becomes the number 12.5, while "007" in a text column keeps its zeros. Text in a
            // numeric column that does not read as a number is written as text.
            if (isNumeric(c.type)) {
                bool ok = false;
                const double number = value.toString().toDouble(&ok);
                if (ok) {
                    check(worksheet_write_number(m_sheet, row, col, number, f));
                    return;
                }
            }
            writeString(row, col, value.toString(), f);
            return;
        default:
            // The only place where the callback is called, so the grid formats a text only for
            // values of types not handled above.
            writeString(row, col, shownText(), f);
            return;
        }
    }

public:
    int cutTexts() const { return m_cutTexts; }

private:
    const Shown &m_shown;
    StagedFile &m_file;
    int m_cutTexts = 0;
    QByteArray m_path;
    QByteArray m_tempFolder;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    // Only refers to the formats; they belong to the workbook and are freed with it.
    QHash<QString, lxw_format *> m_formats;
    std::string m_text; // a text cell's bytes ending in a zero byte
};

} // namespace

void exportXlsx(const DataGrid &grid, const QString &path, bool expandAll, const ExportProgress &progress)
{
    exportXlsxCountingCutTexts(grid, path, expandAll, progress);
}

// Takes the count returned by exportXlsxCountingCutTexts(). The result is empty when nothing was
// cut, so a caller can show it only if there is something to say.
QString cutTextsWarning(int count)
{
    if (count <= 0)
        return {};
    if (count == 1)
        return QStringLiteral("Un text mai lung de 32767 caractere a fost trunchiat.");
    return QStringLiteral("%1 texte mai lungi de 32767 caractere au fost trunchiate.").arg(count);
}

int exportXlsxCountingCutTexts(const DataGrid &grid, const QString &path, bool expandAll, const ExportProgress &progress)
{
    const Shown shown(grid, expandAll, progress);
    // The caption row, the lines and the footer row if shown: 10 lines with a footer need 12 rows.
    // Both size limits are checked before the staged file is created, so a grid that is too large
    // is refused without starting a file.
    const size_t rows = 1 + shown.lines.size() + (shown.footer ? 1 : 0);
    if (rows > LXW_ROW_MAX)
        throw ExportError(QStringLiteral("EExportError"),
                          QStringLiteral("Grila are %1 randuri, o foaie de calcul primeste cel mult %2; "
                                         "exportati in Csv sau Text, sau filtrati grila")
                              .arg(rows)
                              .arg(LXW_ROW_MAX));
    if (shown.columns.size() > LXW_COL_MAX)
        throw ExportError(QStringLiteral("EExportError"),
                          QStringLiteral("Grila are %1 coloane, o foaie de calcul primeste cel mult %2")
                              .arg(shown.columns.size())
                              .arg(LXW_COL_MAX));
    StagedFile file(path);
    // Declared outside the block because the count is needed after the writer is gone. The block
    // ends the writer, which refers to the staged file, before that file is committed.
    int cut = 0;
    {
        // Large grids are streamed row by row instead of being held whole in memory.
        XlsxWriter writer(shown, file, rows > 50000);
        writer.write();
        cut = writer.cutTexts();
    }
    file.commit();
    return cut;
}

} // namespace ui
