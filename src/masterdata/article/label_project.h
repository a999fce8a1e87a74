#pragma once

#include "formats/barcode.h"

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace masterdata {

// Where the labels of one report lie: a roll carries one label per page, a sheet `columns` x
// `rows` labels inside its margins, `gap` apart. Sizes in millimetres.
struct LabelGeometry {
    enum class Kind { Roll, Sheet };
    Kind kind = Kind::Roll;
    QSizeF label;           // one label
    QSizeF page;            // the sheet; a roll's page is the label
    int columns = 1;
    int rows = 1;
    double marginLeft = 0, marginTop = 0;
    QSizeF gap;             // horizontal and vertical space between labels
    int labelsPerPage() const { return kind == Kind::Roll ? 1 : columns * rows; }
    QSizeF pageSize() const { return kind == Kind::Roll ? label : page; }
    // The label's place on its page, by its position in the print run.
    QRectF labelRect(int index) const;
};

// One thing printed on every label, placed in its box (millimetres, from the label's corner).
struct LabelItem {
    enum class Kind { Text, Field, Barcode };
    enum class Fit { Clip, Wrap, Shrink };
    Kind kind = Kind::Text;
    QString text;      // fixed text
    QString field;     // a field of the label record (barcodes: cod_bare)
    QRectF box;
    QFont font;
    Fit fit = Fit::Clip;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    int decimals = -1; // "format": "0.00" prints numbers with two decimals
    QString prefix, suffix;
    formats::Symbology symbology = formats::Symbology::Auto;
    bool humanReadable = true; // the code's text under the bars
};

struct LabelReport {
    QString name;
    QString connection; // the named data connection the report reads (RvdsCod_Bare ...)
    LabelGeometry geometry;
    QVector<LabelItem> items;
};

// A label project of the working folder: `rpt_kuv/<name>.json`, its folder and file found
// without regard to case. Reports keep the order of the file.
class LabelProject {
public:
    // Reads the project; a missing or unreadable project raises an error naming it.
    static LabelProject load(const QString &name);
    // The folder the projects are looked up in: "rpt_kuv" under the current folder.
    static QString folder();

    const QString &name() const { return m_name; }
    const QVector<LabelReport> &reports() const { return m_reports; }
    // The report of that name (case-sensitive, as the templates name it); an error naming the
    // report and the project when there is none.
    const LabelReport &report(const QString &reportName) const;
    // The report at a position (0 the first); an error when the project has fewer.
    const LabelReport &reportAt(int index) const;

    // Parses a project's text; errors name the project.
    static LabelProject parse(const QString &name, const QByteArray &json);

private:
    QString m_name;
    QVector<LabelReport> m_reports;
};

} // namespace masterdata
