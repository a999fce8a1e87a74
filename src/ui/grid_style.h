#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

namespace ui {

// The look of one element of a grid; an invalid colour keeps the grid's default.
struct ElementStyle {
    QColor background;
    QColor text;
    bool bold = false;
    QString fontFamily; // empty: the grid's font
};

// A named set of element styles applied to a grid (or a pivot grid).
struct GridStyleSheet {
    QString name;
    ElementStyle background, content, evenRows, oddRows, filterBox, incSearch, footer, group, groupByBox, header,
        inactiveSelection, preview, selection, groupSummary;
    // pivot grids
    ElementStyle columnHeader, columnHeaderArea, dataHeaderArea, fieldHeader, filterHeaderArea, rowHeader, rowHeaderArea;

    // The font of an element: the family given, or a present sans font when this machine lacks it.
    QFont font(const ElementStyle &e, const QFont &base) const;
};

// The style sheets of the system by name: StandardKUV, GridAnaliza, PivotGridAnaliza, StandardImplicit,
// GridTableViewStyleSheetDevExpress, GalbenFiltru, BandedKuv, StandardKUV_rosu,
// cxGridTableViewStyleSheetAlbastru. Unknown names give the default look.
const GridStyleSheet &gridStyleSheet(const QString &name);
QStringList gridStyleSheetNames();

} // namespace ui
