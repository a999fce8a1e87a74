/*
 * Builds the named style sheets once, at the first request, and hands them out by name.
 * gridStyleSheet() and gridStyleSheetNames() read the same constant table in sheets(), which lives
 * until the program ends, so a returned reference can be kept. Whether a font family exists on the
 * machine is settled only when font() is called.
 */
#include "ui/grid_style.h"

#include <QFontDatabase>
#include <QHash>

namespace ui {
namespace {

// A null colour stays an invalid QColor, which keeps the grid's default. The family is never left
// empty unless asked for: el(nullptr, nullptr, true) gives default colours with bold Tahoma.
ElementStyle el(const char *bg, const char *fg = nullptr, bool bold = false, const char *family = "Tahoma")
{
    ElementStyle e;
    if (bg)
        e.background = QColor(QLatin1String(bg));
    if (fg)
        e.text = QColor(QLatin1String(fg));
    e.bold = bold;
    e.fontFamily = QLatin1String(family);
    return e;
}

QHash<QString, GridStyleSheet> makeSheets()
{
    QHash<QString, GridStyleSheet> sheets;

    GridStyleSheet k;
    k.name = QStringLiteral("StandardKUV");
    k.background = el("#FFFFEA");
    k.content = el("#D9EAF7", "red");
    k.evenRows = el("#D7D6B3", "black");
    k.oddRows = el("#E7E7D1", "black");
    k.filterBox = el("#999A85");
    k.incSearch = el("#E0D9A7");
    k.footer = el("#D7D6B3", "navy");
    k.group = el("#D7D6B3", nullptr, true);
    k.groupByBox = el("#E0D9A7", nullptr, true);
    k.header = el("white", "black", true);
    k.inactiveSelection = el("#94B1AB");
    k.preview = el("#FFFFE1", "navy");
    k.selection = el("silver", "black", false, "Arial Unicode MS");
    k.groupSummary = el(nullptr, nullptr, true);
    sheets.insert(k.name, k);

    GridStyleSheet a;
    a.name = QStringLiteral("GridAnaliza");
    a.content = el("#D9EAF7");
    a.evenRows = el("#D7D6B3", "black");
    a.oddRows = el("#E7E7D1", "black");
    a.filterBox = el("#EDB712");
    a.groupByBox = el("#EDB712");
    a.selection = el("#EDB712");
    a.incSearch = el("#FED547");
    a.footer = el("#D7D6B3", "navy", true, "MS Sans Serif");
    a.header = el("#E7E7D1", "black", true, "MS Sans Serif");
    a.inactiveSelection = el("#9BAAA5");
    a.preview = el("#FFFFE1", "navy", true);
    sheets.insert(a.name, a);

    GridStyleSheet p;
    p.name = QStringLiteral("PivotGridAnaliza");
    p.background = el("white");
    p.columnHeader = el("#D7D6B3", "navy", true);
    p.columnHeaderArea = el("#D7D6B3", "navy", true);
    p.dataHeaderArea = el("#D7D6B3", "navy");
    p.fieldHeader = el("#E7E7D1");
    p.filterHeaderArea = el("#94B1AB");
    p.rowHeader = el("#FFFFE1", nullptr, true);
    p.rowHeaderArea = el("#DAD08B");
    sheets.insert(p.name, p);

    GridStyleSheet i;
    i.name = QStringLiteral("StandardImplicit");
    i.groupByBox = el("white", "black", true);
    sheets.insert(i.name, i);

    // Sheets named without colours of their own keep the grid's default look.
    for (const char *name : {"GridTableViewStyleSheetDevExpress", "GalbenFiltru", "BandedKuv", "StandardKUV_rosu",
                             "cxGridTableViewStyleSheetAlbastru"}) {
        // The elements of such a sheet have invalid colours and an empty family, so font() keeps
        // the base font's family.
        GridStyleSheet d;
        d.name = QLatin1String(name);
        sheets.insert(d.name, d);
    }
    return sheets;
}

const QHash<QString, GridStyleSheet> &sheets()
{
    static const QHash<QString, GridStyleSheet> all = makeSheets();
    return all;
}

} // namespace

QFont GridStyleSheet::font(const ElementStyle &e, const QFont &base) const
{
    QFont f = base;
    if (!e.fontFamily.isEmpty()) {
        // The family list is read once, so a font installed while the program runs is not noticed
        // until the next start.
        static const QStringList families = QFontDatabase::families();
        if (families.contains(e.fontFamily, Qt::CaseInsensitive))
            f.setFamily(e.fontFamily);
        else
            f.setFamily(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    }
    // Weight is set either way: a bold base font comes out regular for an element that is not
    // bold.
    f.setBold(e.bold);
    return f;
}

const GridStyleSheet &gridStyleSheet(const QString &name)
{
    // All unknown names share this one sheet, whose own name is empty.
    static const GridStyleSheet plain;
    auto it = sheets().constFind(name);
    return it == sheets().constEnd() ? plain : *it;
}

QStringList gridStyleSheetNames()
{
    QStringList names = sheets().keys();
    // A QHash gives its keys in no fixed order; sorting makes the list the same at every call.
    names.sort();
    return names;
}

} // namespace ui
