/*
 * Prints the grid as a table split over pages both across and down. planPrintPages picks the
 * orientation, the scale and the columns of each page across; printPlan feeds it on-screen column
 * widths and the printer's printable widths, both in screen pixels. print follows that plan and
 * draws each band of lines across before moving down. The plan's column numbers are positions in
 * the visible order, so print and printPlan must both start from visibleColumnOrder.
 */
#include "ui/data_grid.h"
#include "ui/data_grid_parts.h"

#include <QHeaderView>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>
#include <numeric>
#include <vector>

namespace ui {

// ---------------------------------------------------------------------------------------------
// Printing.

namespace {

// Page layouts are read in inches and columns in screen pixels; with this, 7.5 printable inches
// count as 720 pixels.
constexpr double screenDpi = 96.0;

double sumOf(const QList<int> &widths, int from, int to)
{
    double total = 0;
    for (int i = from; i < to && i < widths.size(); ++i)
        total += widths[i];
    return total;
}

} // namespace

// Tries portrait, then landscape, and splits the columns only when shrinking to the minimum font
// is not enough. With widths totalling 1200, pages of 700 and 1000, and a 10 point font that may
// go down to 7, portrait needs 0.58, below the limit of 0.7, while landscape needs 0.83, so one
// landscape page holds everything.
PrintPagePlan planPrintPages(const QList<int> &widths, int fixedCount, double portraitWidth, double landscapeWidth,
                             bool landscapeChosen, double fontPoints, double minFontPoints)
{
    PrintPagePlan plan;
    const int n = int(widths.size());
    const double total = sumOf(widths, 0, n);
    // The cap of 1.0 keeps a font already under the minimum at its own size, and a font size of
    // zero or less allows no shrinking.
    const double smallest = fontPoints > 0 ? std::min(1.0, minFontPoints / fontPoints) : 1.0;
    auto fits = [&](double pageWidth) { return total <= 0 || std::min(1.0, pageWidth / total) >= smallest; };

    plan.landscape = landscapeChosen || !fits(portraitWidth);
    const double pageWidth = plan.landscape ? landscapeWidth : portraitWidth;
    if (fits(pageWidth)) {
        plan.scale = total > 0 ? std::min(1.0, pageWidth / total) : 1.0;
        QList<int> all(n);
        std::iota(all.begin(), all.end(), 0);
        plan.pagesAcross << all;
        return plan;
    }

    // At the smallest font, as many columns as a page holds, the fixed ones at the head of each.
    plan.scale = smallest;
    // Dividing the page by the scale lets the loop compare unscaled widths: 1000 at 0.7 gives room
    // for about 1428.
    const double room = pageWidth / smallest;
    fixedCount = std::clamp(fixedCount, 0, n);
    const double fixedWidth = sumOf(widths, 0, fixedCount);
    // Fixed columns wider than half the room are not repeated, as they would leave later pages
    // little space. Repeated ones all fit on the first page, so no page lists one twice.
    const bool repeat = fixedCount > 0 && fixedWidth <= room / 2;
    QList<int> page;
    double used = 0;
    int own = 0; // columns of the page besides the repeated fixed ones
    for (int i = 0; i < n; ++i) {
        // A page takes at least one column of its own, however wide, so the loop gets past a
        // column larger than the room. With room 1000, one fixed column of 200 and four of 300,
        // the pages are 0, 1, 2 and 0, 3, 4.
        if (own > 0 && used + widths[i] > room) {
            plan.pagesAcross << page;
            page.clear();
            used = 0;
            own = 0;
            if (repeat) {
                for (int k = 0; k < fixedCount; ++k)
                    page << k;
                used = fixedWidth;
            }
        }
        page << i;
        used += widths[i];
        ++own;
    }
    if (own > 0)
        plan.pagesAcross << page;
    return plan;
}

QString DataGrid::printTitle() const
{
    if (!m_printTitle.isEmpty())
        return m_printTitle;
    return window() == this ? QString() : window()->windowTitle();
}

PrintPagePlan DataGrid::printPlan(QPrinter *printer) const
{
    const QList<int> cols = visibleColumnOrder();
    QList<int> widths;
    int fixedCount = 0;
    for (int c : cols) {
        // print applies the same floor of 20; if the two differ, the drawn columns no longer match
        // the planned pages.
        widths << std::max(20, m_view->header()->sectionSize(c));
        // Counts only visible fixed columns. planPrintPages takes them to be the first entries, so
        // they have to lead the visible order.
        fixedCount += c < m_fixedColumns;
    }
    auto printable = [&](QPageLayout::Orientation o) {
        QPageLayout layout = printer->pageLayout();
        layout.setOrientation(o);
        return layout.paintRect(QPageLayout::Inch).width() * screenDpi;
    };
    // A font sized in pixels reports a point size of -1, so QFontInfo supplies the real one.
    const double points = font().pointSizeF() > 0 ? font().pointSizeF() : QFontInfo(font()).pointSizeF();
    return planPrintPages(widths, fixedCount, printable(QPageLayout::Portrait), printable(QPageLayout::Landscape),
                          printer->pageLayout().orientation() == QPageLayout::Landscape, points, minPrintFontPoints);
}

void DataGrid::print(QPrinter *printer, bool expandAll) const
{
    const QList<int> cols = visibleColumnOrder();
    if (cols.isEmpty())
        return;
    const PrintPagePlan plan = printPlan(printer);
    // Orientation has to be set before the painter starts to count for the first page, and before
    // the page size below is read.
    printer->setPageOrientation(plan.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);

    QPainter p(printer);
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    const QRect area(0, 0, page.width(), page.height());
    // At 1200 dpi and a scale of 0.8 this is 10, so a column of 100 screen pixels prints 1000
    // wide. Fonts take the scale alone, since points are already a physical size.
    const double toPrinter = printer->resolution() / screenDpi * plan.scale; // screen pixel -> printer pixel
    QFont f = font();
    const double points = f.pointSizeF() > 0 ? f.pointSizeF() : QFontInfo(f).pointSizeF();
    f.setPointSizeF(points * plan.scale);
    QFont bold = f;
    bold.setBold(true);
    QFont titleFont = bold;
    titleFont.setPointSizeF(f.pointSizeF() * 1.3);
    const QFontMetrics fm(f, printer);
    const int pad = std::max(1, int(3 * toPrinter));
    const int rowH = fm.height() + 2 * pad;
    const QString title = printTitle();
    const int titleH = title.isEmpty() ? 0 : QFontMetrics(titleFont, printer).height() + 2 * pad;
    const GridStyleSheet &st = styleSheet();
    const std::vector<GridLine> lines = this->lines(expandAll);

    // The lines (and the footer) of each page down: the title and the header head every page.
    const int perPage = std::max(1, (area.height() - titleH - rowH) / rowH);
    // The footer is one more item after the last line, with index lines.size(), so it lands only
    // on the last page down.
    const int items = int(lines.size()) + (m_footerVisible ? 1 : 0);
    // Rounds up: 100 items at 47 a page make 3 pages. An empty grid still gets one page with its
    // headers.
    const int pagesDown = std::max(1, (items + perPage - 1) / perPage);

    bool first = true;
    for (int down = 0; down < pagesDown; ++down) {
        for (const QList<int> &across : plan.pagesAcross) {
            if (!first)
                printer->newPage();
            first = false;
            // the columns of this page: grid columns and their x positions
            std::vector<int> x{0};
            QList<int> shown;
            for (int i : across) {
                shown << cols[i];
                // Cutting to whole pixels does not widen a column beyond the plan, and one too
                // wide for the page is held to the page width.
                const int w = std::min(area.width(), std::max(1, int(std::max(20, m_view->header()->sectionSize(cols[i])) * toPrinter)));
                x.push_back(x.back() + w);
            }
            auto cellRect = [&](int i, int y) { return QRect(x[size_t(i)], y, x[size_t(i) + 1] - x[size_t(i)], rowH); };
            auto drawCellText = [&](const QRect &cell, int flags, const QString &text) {
                const QRect r = cell.adjusted(pad, 0, -pad, 0);
                p.drawText(r, flags | Qt::AlignVCenter | Qt::TextSingleLine, p.fontMetrics().elidedText(text, Qt::ElideRight, r.width()));
            };
            auto alignOf = [&](int column) {
                const int col = sourceColumn(column);
                return col >= 0 && numeric(m_source->columnType(col)) ? Qt::AlignRight : Qt::AlignLeft;
            };
            int y = 0;
            if (!title.isEmpty()) {
                p.setFont(titleFont);
                p.drawText(QRect(0, 0, area.width(), titleH), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
                y += titleH;
            }
            p.setFont(bold);
            for (int i = 0; i < shown.size(); ++i) {
                const QRect cell = cellRect(i, y);
                p.fillRect(cell, st.header.background.isValid() ? st.header.background : QColor(Qt::lightGray));
                p.drawRect(cell);
                drawCellText(cell, Qt::AlignLeft, caption(shown[i]));
            }
            y += rowH;
            const int from = down * perPage;
            const int to = std::min(items, from + perPage);
            for (int item = from; item < to; ++item, y += rowH) {
                if (item == int(lines.size())) { // the footer
                    p.setFont(bold);
                    for (int i = 0; i < shown.size(); ++i) {
                        const QRect cell = cellRect(i, y);
                        p.fillRect(cell, st.footer.background.isValid() ? st.footer.background : QColor(Qt::lightGray));
                        p.drawRect(cell);
                        drawCellText(cell, Qt::AlignRight, footerText(shown[i]));
                    }
                    continue;
                }
                const GridLine &l = lines[size_t(item)];
                if (l.kind == GridLine::Group) {
                    const int indent = int(12 * toPrinter) * l.level;
                    const QRect row(indent, y, std::max(1, x.back() - indent), rowH);
                    p.fillRect(row, st.group.background.isValid() ? st.group.background : QColor(0xD7, 0xD6, 0xB3));
                    p.setFont(bold);
                    drawCellText(row, Qt::AlignLeft, groupText(l.index));
                    continue;
                }
                if (l.kind == GridLine::DetailHeader || l.kind == GridLine::DetailData || l.kind == GridLine::DetailSummary) {
                    // a detail level's columns under the grid's shown columns, in order
                    const int level = detailLevelOf(l);
                    p.setFont(l.kind == GridLine::DetailData ? f : bold);
                    // Detail columns are picked by across[i], the position in the visible order,
                    // and not by the grid column, so they carry on from one page across to the
                    // next.
                    for (int i = 0; i < shown.size(); ++i)
                        drawCellText(cellRect(i, y),
                                     l.kind != GridLine::DetailHeader && numeric(detailColumnType(level, across[i])) ? Qt::AlignRight
                                                                                                                    : Qt::AlignLeft,
                                     detailText(l, across[i]));
                    continue;
                }
                const bool footer = l.kind == GridLine::GroupFooter;
                p.setFont(footer ? bold : f);
                for (int i = 0; i < shown.size(); ++i)
                    drawCellText(cellRect(i, y), alignOf(shown[i]),
                                 footer ? groupFooterText(l.index, shown[i]) : cellText(l.index, shown[i]));
            }
        }
    }
}

void DataGrid::printPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, this);
    // The dialog asks again when its settings change, and print then plans the pages anew.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *pr) { print(pr); });
    dialog.exec();
}

} // namespace ui
