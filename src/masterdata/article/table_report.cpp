/*
 * Prints a list with headings, groups, subtotals and totals from rows already in memory, as a PDF
 * file or through a print preview. `printTableReport` loads the layout, checks it against the data
 * and picks the output; both ways end in `TableRenderer::paint`. That method has `linesOf` turn
 * the rows into a flat sequence of lines, then draws them downwards and starts a new page when one
 * no longer fits. `check` must succeed before `paint`, which uses datasets and column indexes
 * without testing them. Painting changes nothing in the renderer, so the preview can repeat it.
 */
#include "masterdata/article/table_report.h"

#include "masterdata/article/label_renderer.h"
#include "platform/errors.h"
#include "ui/grid_format.h"

#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace masterdata {

namespace {

// Used for sums in columns that have no format of their own.
const QString sumFormat = u",0.00;-,0.00"_s;

// The result points into the caller's `data` and is valid only as long as that lives. If two
// datasets have the same connection name, the first one is used.
const db::RowSet *datasetOf(const ReportDatasets &data, const QString &connection)
{
    for (const ReportDataset &d : data)
        if (d.connection == connection)
            return &d.rows;
    return nullptr;
}

QString cellText(const db::RowSet &rows, int row, int col, const QString &format)
{
    return ui::displayText(rows.value(row, col), rows.columnType(col), format);
}

// A text with "{field}" replaced by that field's value in a row (empty when there is no such row
// or field).
QString fill(const QString &text, const db::RowSet *rows, int row)
{
    // Only letters, digits and underscores make a field name, so other text in braces is printed
    // as it stands. The expression is static to be compiled just once.
    static const QRegularExpression placeholder(u"\\{([A-Za-z0-9_]+)\\}"_s);
    QString out;
    qsizetype at = 0;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(at, m.capturedStart() - at);
        // With no dataset the column is -1, like an unknown field, and the placeholder vanishes.
        // "Cod {cod}, {x}" with cod 7 and no field x gives "Cod 7, ".
        const int col = rows ? rows->indexOf(m.captured(1)) : -1;
        if (col >= 0 && row >= 0 && row < rows->rowCount())
            out += cellText(*rows, row, col, {});
        at = m.capturedEnd();
    }
    return out + text.mid(at);
}

// The sheet, whichever way round its size is written, turned as the layout says.
QPageLayout pageLayout(const TableLayout &t)
{
    // A sheet given as 297 × 210 becomes 210 × 297 first, because `QPageLayout` itself turns it
    // for landscape; a size already lying flat would be turned back. The margins are zero as
    // `paint` applies the layout's own.
    const QSizeF sheet(std::min(t.page.width(), t.page.height()), std::max(t.page.width(), t.page.height()));
    return QPageLayout(QPageSize(sheet, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       t.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

// One printed line of the list.
struct Line {
    // For a group's head and foot `level` is an index into the layout's groups, 0 being the
    // outermost. A data line has the number of groups as its level, which is not a valid index.
    // The total has no row, hence -1.
    enum Kind { GroupHead, Data, GroupFoot, Total };
    Kind kind = Data;
    int level = 0;
    int row = -1;          // the data row; a group's first row
    QVector<double> sums;  // per column (group footers and the total)
};

// The lines of the list: a group starts where its field's value, or that of a group above it,
// differs from the row before; each group ends with its subtotal, the list with the totals.
QVector<Line> linesOf(const TableLayout &t, const db::RowSet &rows)
{
    // Rows are taken in the order given and compared only with the one before, so they should
    // arrive sorted by the group fields. A value that comes back later starts a second group with
    // its own subtotal.
    const int levels = int(t.groups.size());
    QVector<int> groupCols;
    for (const TableGroup &g : t.groups)
        groupCols << rows.indexOf(g.field);
    QVector<int> cols;
    for (const TableColumn &c : t.columns)
        cols << rows.indexOf(c.field);
    const auto zero = QVector<double>(t.columns.size(), 0.0);
    // One set of running sums for each group level, with an entry for every column, so that a
    // column's index serves both layout and sums.
    QVector<QVector<double>> open(levels, zero);
    QVector<int> firstRow(levels, -1);
    QVector<double> total = zero;
    QVector<Line> lines;
    // A null is kept apart from an empty text, so the two form different groups.
    const auto key = [&](int r, int level) {
        return rows.isNull(r, groupCols[level]) ? std::pair{true, QString()} : std::pair{false, rows.text(r, groupCols[level])};
    };
    // Groups are closed from the innermost outwards, which puts the subtotal of a subgroup above
    // that of its group. The sums are cleared even when no subtotal is printed, or they would run
    // on into the next group.
    const auto close = [&](int from) {
        for (int l = levels - 1; l >= from; --l) {
            if (t.groups[l].subtotal)
                lines << Line{Line::GroupFoot, l, firstRow[l], open[l]};
            open[l] = zero;
        }
    };
    for (int r = 0; r < rows.rowCount(); ++r) {
        // `changed` is the outermost level that starts anew; `levels` means none. With two groups
        // and rows (A,x), (A,y), (B,y), the second row gives 1 and restarts the inner group only.
        // The third gives 0 and restarts both, although y is the same.
        int changed = levels;
        for (int l = 0; l < levels && r > 0; ++l)
            if (key(r, l) != key(r - 1, l)) {
                changed = l;
                break;
            }
        if (r == 0)
            changed = 0;
        if (r > 0)
            close(changed);
        // Heads are written from the outside inwards, after the old groups were closed, and each
        // remembers its first row for the captions.
        for (int l = changed; l < levels; ++l) {
            firstRow[l] = r;
            lines << Line{Line::GroupHead, l, r, {}};
        }
        lines << Line{Line::Data, levels, r, {}};
        for (int c = 0; c < t.columns.size(); ++c) {
            // An empty value adds nothing, and columns without a total keep their zero.
            if (!t.columns[c].total || rows.isNull(r, cols[c]))
                continue;
            const double v = rows.toDouble(r, cols[c]);
            total[c] += v;
            // Each value goes to every open level at once, so an outer subtotal does not depend on
            // whether inner ones are printed.
            for (int l = 0; l < levels; ++l)
                open[l][c] += v;
        }
    }
    // The last groups have no following row to end them. Without rows nothing was opened, and
    // closing would print subtotals for row -1.
    if (rows.rowCount() > 0)
        close(0);
    // The total is printed for an empty list too, with zeros.
    if (t.totalLine)
        lines << Line{Line::Total, 0, -1, total};
    return lines;
}

} // namespace

TableRenderer::TableRenderer(const LabelReport &report) : m_report(report) {}

// An empty heading connection is allowed and means that the heading has no data. Every column and
// group field must exist in the list's rows, because `paint` and `linesOf` pass the result of
// `indexOf` on without looking for -1.
void TableRenderer::check(const ReportDatasets &data) const
{
    const TableLayout &t = m_report.table;
    for (const QString &connection : {m_report.connection, t.headingConnection}) {
        if (!connection.isEmpty() && !datasetOf(data, connection))
            throw platform::KuvError(u"Lista %1 citeste %2, pe care fereastra nu il ofera"_s.arg(m_report.name, connection));
    }
    const db::RowSet &rows = *datasetOf(data, m_report.connection);
    QStringList fields;
    for (const TableColumn &c : t.columns)
        fields << c.field;
    for (const TableGroup &g : t.groups)
        fields << g.field;
    for (const QString &field : fields)
        if (rows.indexOf(field) < 0)
            throw platform::KuvError(u"Lista %1 tipareste campul %2, pe care %3 nu il are"_s.arg(m_report.name, field,
                                                                                                 m_report.connection));
}

// Returns the number of pages drawn, at least 1. All positions are in the device's dots, so the
// same code serves the PDF, the preview and the printer whatever their resolution.
int TableRenderer::paint(QPagedPaintDevice &device, QPainter &p, const ReportDatasets &data) const
{
    const TableLayout &t = m_report.table;
    const db::RowSet &rows = *datasetOf(data, m_report.connection);
    const db::RowSet *heading = t.headingConnection.isEmpty() ? nullptr : datasetOf(data, t.headingConnection);
    // Dots per millimetre: at 300 dpi this is about 11.8, so a margin of 10 mm takes 118 dots. The
    // margins are counted from the paper's edge, so the device must offer the full page.
    const double mm = device.logicalDpiX() / 25.4;
    const QRectF body = QRectF(0, 0, device.width(), device.height())
                            .adjusted(t.margins.left() * mm, t.margins.top() * mm, -t.margins.right() * mm,
                                      -t.margins.bottom() * mm);
    QFont normal = t.font;
    QFont bold = normal;
    bold.setBold(true);
    QFont titleFont = bold;
    titleFont.setPointSizeF(normal.pointSizeF() + 3);
    // Fonts are measured for this device; screen measures would give a wrong row height at another
    // resolution.
    const double rowH = QFontMetricsF(normal, &device).height() * 1.35;
    const double titleH = QFontMetricsF(titleFont, &device).height() * 1.4;
    const double pad = 1.0 * mm;

    // Column places, narrowed together when they are wider than the page.
    double widthMm = 0;
    for (const TableColumn &c : t.columns)
        widthMm += c.width;
    // Columns 240 mm wide in all on a 190 mm body are scaled by about 0.79, so one of 60 mm gets
    // 47.5. A list narrower than the page is not stretched.
    const double scale = std::min(1.0, body.width() / (widthMm * mm));
    QVector<QRectF> colRects;
    double x = body.left();
    for (const TableColumn &c : t.columns) {
        const double w = c.width * mm * scale;
        colRects << QRectF(x, 0, w, rowH);
        x += w;
    }
    const double right = x;
    // A subtotal's caption may run from the left edge up to the first totalled column. The number
    // of columns stands for "none", and the caption then has the whole width.
    int firstTotal = int(t.columns.size());
    for (int c = 0; c < t.columns.size(); ++c)
        if (t.columns[c].total) {
            firstTotal = c;
            break;
        }

    // Text stays on one line and is cut with an ellipsis when too long, so each line keeps the
    // height that the page break counts on.
    const auto text = [&](const QFont &font, const QRectF &r, Qt::Alignment align, const QString &s) {
        p.setFont(font);
        const QRectF inner = r.adjusted(pad, 0, -pad, 0);
        p.drawText(inner, int(align), QFontMetricsF(font, &device).elidedText(s, Qt::ElideRight, inner.width()));
    };
    // The line is at least one dot wide, to be visible at low resolution. The pen is restored for
    // the texts that follow.
    const auto rule = [&](double y, double width) {
        p.save();
        p.setPen(QPen(Qt::black, std::max(1.0, width * mm)));
        p.drawLine(QPointF(body.left(), y), QPointF(right, y));
        p.restore();
    };

    int page = 1;
    double y = 0;
    // Sets `y` back to the top and leaves it where the first line of the list goes. The first
    // heading line is bold and reads the heading dataset, while title and subtitle read the first
    // row of the list.
    const auto pageTop = [&] {
        y = body.top();
        for (int i = 0; i < t.heading.size(); ++i) {
            text(i == 0 ? bold : normal, QRectF(body.left(), y, body.width(), rowH), Qt::AlignLeft | Qt::AlignVCenter,
                 fill(t.heading[i], heading, 0));
            y += rowH;
        }
        if (!t.title.isEmpty()) {
            y += rowH * 0.5;
            text(titleFont, QRectF(body.left(), y, body.width(), titleH), Qt::AlignHCenter | Qt::AlignVCenter,
                 fill(t.title, &rows, 0));
            y += titleH;
        }
        if (!t.subtitle.isEmpty()) {
            text(normal, QRectF(body.left(), y, body.width(), rowH), Qt::AlignHCenter | Qt::AlignVCenter,
                 fill(t.subtitle, &rows, 0));
            y += rowH;
        }
        y += rowH * 0.5;
        rule(y, 0.3);
        for (int c = 0; c < t.columns.size(); ++c)
            text(bold, colRects[c].translated(0, y), t.columns[c].align, t.columns[c].caption);
        y += rowH;
        rule(y, 0.3);
        // The page number lies below the body, inside the bottom margin, so it takes no room from
        // the rows. It needs a margin of about 1.3 row heights.
        text(normal, QRectF(body.left(), body.bottom() + rowH * 0.3, body.width(), rowH), Qt::AlignRight | Qt::AlignVCenter,
             u"Pagina %1"_s.arg(page));
    };
    // Draws at the current `y` without moving it; the loop below advances after every kind of
    // line.
    const auto sums = [&](const Line &line, const QString &caption, double indent) {
        rule(y, 0.1);
        const double captionRight = firstTotal < colRects.size() ? colRects[firstTotal].left() : right;
        text(bold, QRectF(body.left() + indent, y, captionRight - body.left() - indent, rowH), Qt::AlignLeft | Qt::AlignVCenter,
             caption);
        for (int c = 0; c < t.columns.size(); ++c)
            if (t.columns[c].total)
                text(bold, colRects[c].translated(0, y), t.columns[c].align,
                     ui::formatNumber(line.sums[c], t.columns[c].format.isEmpty() ? sumFormat : t.columns[c].format));
    };

    // The first page top is drawn before the loop, so an empty list still gives a page with
    // headings.
    pageTop();
    QVector<int> cols;
    for (const TableColumn &c : t.columns)
        cols << rows.indexOf(c.field);
    for (const Line &line : linesOf(t, rows)) {
        // With the body ending at 1000 and rows 40 high, a line at 960 still fits and one at 961
        // goes to the next page. The page number is raised before `pageTop`, which prints it.
        if (y + rowH > body.bottom()) {
            device.newPage();
            ++page;
            pageTop();
        }
        const double indent = line.level * 3 * mm;
        switch (line.kind) {
        case Line::GroupHead:
            text(bold, QRectF(body.left() + indent, y, right - body.left() - indent, rowH), Qt::AlignLeft | Qt::AlignVCenter,
                 fill(t.groups[line.level].caption, &rows, line.row));
            break;
        case Line::Data:
            for (int c = 0; c < t.columns.size(); ++c)
                text(normal, colRects[c].translated(0, y), t.columns[c].align,
                     cellText(rows, line.row, cols[c], t.columns[c].format));
            break;
        case Line::GroupFoot:
            // The caption is filled from the group's first row, where the group fields have the
            // value shared by the whole group.
            sums(line, fill(t.groups[line.level].subtotalCaption, &rows, line.row), indent);
            break;
        case Line::Total:
            rule(y, 0.3);
            sums(line, t.totalCaption, 0);
            break;
        }
        y += rowH;
    }
    return page;
}

void TableRenderer::writePdf(const ReportDatasets &data, const QString &path, int dotsPerInch) const
{
    // Checked before any file is touched, so a layout that does not match the data leaves an
    // earlier PDF in place.
    check(data);
    {
        // The file is written under a temporary name, so a half-written PDF never stands at
        // `path`. The inner block ends the painter and then the writer, which completes the file
        // before it is renamed.
        QPdfWriter writer(path + u".part"_s);
        writer.setResolution(dotsPerInch);
        writer.setPageLayout(pageLayout(m_report.table));
        writer.setCreator(u"KUV"_s);
        writer.setTitle(m_report.name);
        QPainter painter(&writer);
        paint(writer, painter, data);
    }
    // `QFile::rename` does not overwrite, so the old file goes first. If it cannot be removed, the
    // rename fails and the error is raised.
    QFile::remove(path);
    if (!QFile::rename(path + u".part"_s, path))
        throw platform::KuvError(u"Fisierul %1 nu poate fi scris"_s.arg(path));
}

void printTableReport(const QString &project, const QString &report, const ReportDatasets &data)
{
    const LabelProject p = LabelProject::load(project, LabelProject::Kind::Lists);
    // `r` refers into `p`, so the project must stay alive until printing is over.
    const LabelReport &r = p.report(report);
    if (r.kind != LabelReport::Kind::Table)
        throw platform::KuvError(u"Raportul %1 din proiectul de liste rpt_kuv/%2 nu este o lista"_s.arg(report, project));
    TableRenderer renderer(r);
    renderer.check(data);
    // When an output path is set, the PDF is written there and no window is opened.
    if (!labelPdfOutput().isEmpty()) {
        renderer.writePdf(data, labelPdfOutput());
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(pageLayout(r.table));
    // Full page puts the origin at the corner of the paper, as `paint` expects when it applies the
    // margins.
    printer.setFullPage(true);
    printer.setDocName(r.name);
    QPrintPreviewDialog preview(&printer, QApplication::activeWindow());
    // The preview asks for a painting when it opens and again when its settings change or the list
    // is printed, each time from the first page. The captured references hold because `exec`
    // returns only after the window is closed.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, [&](QPrinter *target) {
        QPainter painter(target);
        renderer.paint(*target, painter, data);
    });
    preview.exec();
}

} // namespace masterdata
