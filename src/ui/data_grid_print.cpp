#include "ui/data_grid.h"
#include "ui/data_grid_parts.h"

#include <QHeaderView>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>
#include <vector>

namespace ui {

// ---------------------------------------------------------------------------------------------
// Printing.

void DataGrid::print(QPrinter *printer, bool expandAll) const
{
    QPainter p(printer);
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    const QRect area(0, 0, page.width(), page.height());
    const QList<int> cols = visibleColumnOrder();
    if (cols.isEmpty())
        return;
    int total = 0;
    for (int c : cols)
        total += std::max(20, m_view->header()->sectionSize(c));
    const double scale = total > area.width() ? double(area.width()) / total : 1.0;
    QFont f = font();
    f.setPointSizeF(std::max(6.0, f.pointSizeF() * std::min(1.0, scale * 1.2)));
    p.setFont(f);
    const int rowH = QFontMetrics(f, printer).height() + 6;
    std::vector<int> x(size_t(cols.size()) + 1, 0);
    for (int i = 0; i < cols.size(); ++i)
        x[size_t(i) + 1] = x[size_t(i)] + int(std::max(20, m_view->header()->sectionSize(cols[i])) * scale);
    const GridStyleSheet &st = styleSheet();
    int y = 0;
    auto header = [&] {
        QFont hf = f;
        hf.setBold(true);
        p.setFont(hf);
        for (int i = 0; i < cols.size(); ++i) {
            const QRect cell(x[size_t(i)], y, x[size_t(i) + 1] - x[size_t(i)], rowH);
            p.fillRect(cell, st.header.background.isValid() ? st.header.background : QColor(Qt::lightGray));
            p.drawRect(cell);
            p.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft, caption(cols[i]));
        }
        p.setFont(f);
        y += rowH;
    };
    auto ensure = [&] {
        if (y + rowH > area.height()) {
            printer->newPage();
            y = 0;
            header();
        }
    };
    if (!m_printTitle.isEmpty()) {
        QFont tf = f;
        tf.setBold(true);
        tf.setPointSizeF(f.pointSizeF() * 1.3);
        p.setFont(tf);
        const int h = QFontMetrics(tf, printer).height() + 8;
        p.drawText(QRect(0, 0, area.width(), h), Qt::AlignLeft | Qt::AlignVCenter, m_printTitle);
        p.setFont(f);
        y += h;
    }
    header();
    const int indent = 12;
    for (const GridLine &l : lines(expandAll)) {
        ensure();
        if (l.kind == GridLine::Group) {
            const QRect row(l.level * indent, y, x.back() - l.level * indent, rowH);
            p.fillRect(row, st.group.background.isValid() ? st.group.background : QColor(0xD7, 0xD6, 0xB3));
            QFont gf = f;
            gf.setBold(true);
            p.setFont(gf);
            p.drawText(row.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft, groupText(l.index));
            p.setFont(f);
        } else {
            const bool footer = l.kind == GridLine::GroupFooter;
            if (footer) {
                QFont gf = f;
                gf.setBold(true);
                p.setFont(gf);
            }
            for (int i = 0; i < cols.size(); ++i) {
                const QRect cell(x[size_t(i)], y, x[size_t(i) + 1] - x[size_t(i)], rowH);
                const QString text = footer ? groupFooterText(l.index, cols[i]) : cellText(l.index, cols[i]);
                const int col = sourceColumn(cols[i]);
                const bool right = col >= 0 && numeric(m_source->columnType(col));
                p.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft), text);
            }
            p.setFont(f);
        }
        y += rowH;
    }
    if (m_footerVisible) {
        ensure();
        QFont ff = f;
        ff.setBold(true);
        p.setFont(ff);
        for (int i = 0; i < cols.size(); ++i) {
            const QRect cell(x[size_t(i)], y, x[size_t(i) + 1] - x[size_t(i)], rowH);
            p.fillRect(cell, st.footer.background.isValid() ? st.footer.background : QColor(Qt::lightGray));
            p.drawRect(cell);
            p.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignRight, footerText(cols[i]));
        }
    }
}

void DataGrid::printPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog dialog(&printer, this);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *pr) { print(pr); });
    dialog.exec();
}

} // namespace ui
