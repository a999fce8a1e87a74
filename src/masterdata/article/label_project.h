#pragma once

#include "formats/barcode.h"

#include <QFont>
#include <QMarginsF>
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

// A column of a list report: the field it prints, its heading, its width in millimetres, the
// display format of its values ("#,##0.00"; empty: as the grid shows them) and whether its sums
// are printed at the end of every group and of the list.
struct TableColumn {
    QString field;
    QString caption;
    double width = 30;
    QString format;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool total = false;
};

// A grouping level of a list report. The rows come in their order; a group starts where the value
// of `field` differs from the row before. Its heading line is `caption`, and with `subtotal` its
// last line `subtotalCaption` beside the sums of the total columns ("{field}" in either is the
// group's value of that field).
struct TableGroup {
    QString field;
    QString caption;
    bool subtotal = true;
    QString subtotalCaption;
};

// A list report: sheets of `page` millimetres (either way round; upright unless `landscape`) inside `margins` (left,
// top, right, bottom); on every page the heading lines (from the first row of the heading
// connection), the title and subtitle (from the first row of the list) and the column headings;
// then the rows in their groups, and unless `totalLine` is off (lists whose groups are in different
// currencies) a last line with the totals. "{field}" in a text is that field's value.
struct TableLayout {
    QSizeF page{210, 297};
    bool landscape = false;
    QMarginsF margins{12, 12, 12, 12};
    QString headingConnection;
    QStringList heading;
    QString title;
    QString subtitle;
    QFont font;
    QVector<TableColumn> columns;
    QVector<TableGroup> groups;
    QString totalCaption;
    bool totalLine = true;
};

struct LabelReport {
    // Labels placed on a roll or a sheet, or a list of rows.
    enum class Kind { Labels, Table };
    QString name;
    QString connection; // the named data connection the report reads (RvdsCod_Bare ...)
    Kind kind = Kind::Labels;
    LabelGeometry geometry;
    QVector<LabelItem> items;
    TableLayout table;
};

// A report project of the working folder: `rpt_kuv/<name>.json`, its folder and file found
// without regard to case. Reports keep the order of the file. A project of the old report
// designer (`<name>.rav`) cannot be run here: without its `.json` it is refused by name.
class LabelProject {
public:
    // What the messages call the project: a label project or a project of lists.
    enum class Kind { Labels, Lists };
    // Reads the project; a missing or unreadable project raises an error naming it.
    static LabelProject load(const QString &name, Kind kind = Kind::Labels);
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
    static LabelProject parse(const QString &name, const QByteArray &json, Kind kind = Kind::Labels);

private:
    QString m_name;
    Kind m_kind = Kind::Labels;
    QVector<LabelReport> m_reports;
};

} // namespace masterdata
