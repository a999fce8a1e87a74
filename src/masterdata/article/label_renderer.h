#pragma once

#include "masterdata/article/label_project.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <optional>

class QPagedPaintDevice;
class QPainter;

namespace masterdata {

// The label records a window offers to a report, under the names of its data connections.
struct LabelData {
    QStringList connections;         // RvdsCod_Bare; RvdsEtichete and RvdsNIRCod_Bare
    QVector<QVariantMap> records;    // id, articol, cod_bare, pret, pret_cu_tva, um
};

// Paints the labels of a report, one label per record, in the order of the records.
class LabelRenderer {
public:
    explicit LabelRenderer(const LabelReport &report);
    // Everything that can refuse a print, before anything is printed: the report reads a data
    // connection the window offers, and every code can be written in its symbology and fits its box
    // at `dotsPerInch`.
    void check(const LabelData &data, double dotsPerInch) const;
    // Pages of the device: the first already begun; further ones are started here.
    void paint(QPagedPaintDevice &device, QPainter &painter, const QVector<QVariantMap> &records) const;
    // The whole run as a PDF file at a printer's resolution.
    void writePdf(const LabelData &data, const QString &path, int dotsPerInch = 300) const;
    int pageCount(int records) const;

private:
    const LabelReport &m_report;
};

// Prints a report of a label project of the working folder over the records: a print preview on
// the printer, or the PDF file set by setLabelPdfOutput. No records: nothing is printed.
void printLabels(const QString &project, const QString &report, const LabelData &data);
// The same for the report at a position of the project (0 the first).
void printLabelsAt(const QString &project, int reportIndex, const LabelData &data);
// Where labels and lists of report projects go instead of the preview (tests, a workstation
// printing to files); empty: preview.
void setLabelPdfOutput(const QString &path);
QString labelPdfOutput();

// A number with a fixed count of decimals, halves away from zero, from its exact decimal text
// (a double by its shortest text).
QString formatDecimal(const QVariant &value, int decimals);

// Asks the number of labels ("Listare Cod Bare" with the prompt given, "1" offered): only 1 to
// 9999 is taken; cancelling returns nothing without a word, another answer is refused with a
// message.
std::optional<int> askLabelCopies(const QString &prompt);

} // namespace masterdata
