#pragma once

#include "db/rowset.h"
#include "masterdata/article/label_project.h"

#include <QString>
#include <QVector>

class QPagedPaintDevice;
class QPainter;

namespace masterdata {

// A dataset a window offers to the lists of a report project, under the name of its data
// connection (RvDSCCentralizatorBanca, RvDSCEuH ...).
struct ReportDataset {
    QString connection;
    db::RowSet rows;
};
using ReportDatasets = QVector<ReportDataset>;

// Paints a list report: the heading, title and column headings on every page, the rows in their
// groups with a subtotal at the end of each, and the totals on the last line.
class TableRenderer {
public:
    explicit TableRenderer(const LabelReport &report);
    // Everything that can refuse a print, before anything is printed: the list and its heading
    // read data connections the window offers, and every field the layout names is there.
    void check(const ReportDatasets &data) const;
    // Pages of the device: the first already begun; further ones are started here. Returns the
    // number of pages.
    int paint(QPagedPaintDevice &device, QPainter &painter, const ReportDatasets &data) const;
    // The whole list as a PDF file.
    void writePdf(const ReportDatasets &data, const QString &path, int dotsPerInch = 300) const;

private:
    const LabelReport &m_report;
};

// Prints a list of a report project of the working folder (rpt_kuv/<project>.json) over the
// datasets: a print preview on the printer, or the PDF file set by setLabelPdfOutput. A missing
// project or list, a project kept only as a .rav layout, or a dataset the list needs and the
// window does not offer is refused with a message naming it, and nothing is printed.
void printTableReport(const QString &project, const QString &report, const ReportDatasets &data);

} // namespace masterdata
