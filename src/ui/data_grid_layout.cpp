/*
 * Turns a grid's presentation into JSON text and back: column order, visibility, widths and
 * footers, plus sorting, filtering and grouping. Saving reads the live header for order and width,
 * and m_columns and m_engine for the rest. Restoring works in two stages: it first parses the text
 * into local lists, then writes those to the members, header and engine, and ends with one
 * rebuild. The helpers in the unnamed namespace come in pairs, one per direction, so a change to
 * one needs the matching change in the other.
 */
#include "ui/data_grid.h"
#include "ui/data_grid_parts.h"

#include "platform/errors.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ui {

namespace {

// The operator's numeric value indexes the table, so the texts must stay in the order of FilterOp,
// with one for every value. These texts are also what saved layouts contain; changing one makes
// older layouts fail in opFromName.
QString opName(FilterOp op)
{
    static const char *names[] = {"=", "<>", "<", "<=", ">", ">=", "like", "not like", "null", "not null"};
    return QLatin1String(names[int(op)]);
}

FilterOp opFromName(const QString &n)
{
    // Searches by calling opName on each value, so there is no second table to maintain. The loop
    // relies on IsNotNull being the last operator.
    for (int i = 0; i <= int(FilterOp::IsNotNull); ++i)
        if (opName(FilterOp(i)) == n)
            return FilterOp(i);
    throw platform::KuvError(QStringLiteral("Operator de filtrare necunoscut: %1").arg(n));
}

// JSON has no date type, so the value is wrapped in an object whose single key names its type,
// e.g. {"date": "2024-03-01"}. An invalid or null variant of a type without its own case gives an
// empty object, which valueFromJson reads back as an invalid QVariant.
QJsonValue valueToJson(const QVariant &v)
{
    QJsonObject o;
    switch (v.metaType().id()) {
    case QMetaType::QDate: o[QStringLiteral("date")] = v.toDate().toString(Qt::ISODate); break;
    case QMetaType::QDateTime: o[QStringLiteral("datetime")] = v.toDateTime().toString(Qt::ISODateWithMs); break;
    // Integers and doubles share one key, so an int 5 comes back from valueFromJson as the double
    // 5.0.
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double: o[QStringLiteral("number")] = v.toDouble(); break;
    case QMetaType::Bool: o[QStringLiteral("bool")] = v.toBool(); break;
    default:
        if (v.isValid() && !v.isNull())
            o[QStringLiteral("text")] = v.toString();
        break;
    }
    return o;
}

QVariant valueFromJson(const QJsonValue &j)
{
    const QJsonObject o = j.toObject();
    if (o.contains(QStringLiteral("date")))
        return QDate::fromString(o[QStringLiteral("date")].toString(), Qt::ISODate);
    if (o.contains(QStringLiteral("datetime")))
        return QDateTime::fromString(o[QStringLiteral("datetime")].toString(), Qt::ISODateWithMs);
    if (o.contains(QStringLiteral("number")))
        return o[QStringLiteral("number")].toDouble();
    if (o.contains(QStringLiteral("bool")))
        return o[QStringLiteral("bool")].toBool();
    if (o.contains(QStringLiteral("text")))
        return o[QStringLiteral("text")].toString();
    return {};
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Layout text.

QByteArray DataGrid::saveLayout() const
{
    QJsonObject root;
    root[QStringLiteral("kuvGridLayout")] = 1;
    QJsonArray cols;
    QHeaderView *h = m_view->header();
    // Walks the header in on-screen order, so a column's place in the array is its saved position;
    // no index is written.
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (logical < 0 || logical >= m_columns.size())
            continue;
        const ColumnSpec &c = m_columns[logical];
        QJsonObject o;
        o[QStringLiteral("field")] = c.field;
        o[QStringLiteral("visible")] = !h->isSectionHidden(logical);
        // Qt reports size 0 for a hidden section, so the width then comes from the column's spec
        // instead of being saved as 0.
        o[QStringLiteral("width")] = h->sectionSize(logical) > 0 ? h->sectionSize(logical) : c.width;
        o[QStringLiteral("footer")] = summaryKindName(c.footer);
        o[QStringLiteral("footerFormat")] = c.footerFormat;
        o[QStringLiteral("groupFooter")] = summaryKindName(c.groupFooter);
        o[QStringLiteral("groupFooterFormat")] = c.groupFooterFormat;
        // Written only when a ratio is set; on restore, a missing ratioNumerator leaves the
        // column's current ratio untouched.
        if (!c.ratioNumerator.isEmpty() || !c.ratioDenominator.isEmpty()) {
            o[QStringLiteral("ratioNumerator")] = c.ratioNumerator;
            o[QStringLiteral("ratioDenominator")] = c.ratioDenominator;
            o[QStringLiteral("ratioFactor")] = c.ratioFactor;
        }
        cols.append(o);
    }
    root[QStringLiteral("columns")] = cols;
    root[QStringLiteral("groupBy")] = QJsonArray::fromStringList(m_engine.groupBy());
    QJsonArray sort;
    for (const SortKey &k : m_engine.sort())
        sort.append(QJsonObject{{QStringLiteral("field"), k.field},
                                {QStringLiteral("order"), k.order == Qt::AscendingOrder ? QStringLiteral("asc") : QStringLiteral("desc")}});
    root[QStringLiteral("sort")] = sort;
    QJsonArray filter;
    for (const FilterCondition &c : m_engine.filter())
        filter.append(QJsonObject{{QStringLiteral("field"), c.field},
                                  {QStringLiteral("op"), opName(c.op)},
                                  {QStringLiteral("value"), valueToJson(c.value)}});
    root[QStringLiteral("filter")] = filter;
    // Stored apart from the conditions, so a filter that is switched off keeps its conditions in
    // the layout.
    root[QStringLiteral("filterActive")] = m_engine.filterActive();
    root[QStringLiteral("footerVisible")] = m_footerVisible;
    root[QStringLiteral("groupFootersVisible")] = m_groupFootersVisible;
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

void DataGrid::restoreLayout(const QByteArray &layout)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(layout, &err);
    // toInt() gives 0 for a missing or non-numeric marker, so JSON objects that are not grid
    // layouts are refused here too.
    if (err.error != QJsonParseError::NoError || !doc.isObject() || doc.object().value(QStringLiteral("kuvGridLayout")).toInt() != 1)
        throw platform::KuvError(QStringLiteral("Textul nu este un mod de prezentare al acestui grid"));
    const QJsonObject root = doc.object();

    // columns: those named, in their order, then the others where they were
    QList<ColumnSpec> columns = m_columns;
    // Logical indexes of the recognised columns, in the order wanted on screen. The contains check
    // below also makes the first entry win when a field appears twice.
    QList<int> order;
    for (const QJsonValue &v : root.value(QStringLiteral("columns")).toArray()) {
        const QJsonObject o = v.toObject();
        const int i = columnIndex(o.value(QStringLiteral("field")).toString());
        if (i < 0 || order.contains(i))
            continue; // a column this grid no longer has
        ColumnSpec &c = columns[i];
        // A column with roleHidden stays hidden even if the layout says it is visible.
        c.visible = o.value(QStringLiteral("visible")).toBool(true) && !c.roleHidden;
        // A missing width keeps the current one, whereas a missing footerFormat becomes empty.
        c.width = o.value(QStringLiteral("width")).toInt(c.width);
        c.footer = summaryKindFromName(o.value(QStringLiteral("footer")).toString());
        c.footerFormat = o.value(QStringLiteral("footerFormat")).toString();
        c.groupFooter = summaryKindFromName(o.value(QStringLiteral("groupFooter")).toString());
        c.groupFooterFormat = o.value(QStringLiteral("groupFooterFormat")).toString();
        if (o.contains(QStringLiteral("ratioNumerator"))) {
            c.ratioNumerator = o.value(QStringLiteral("ratioNumerator")).toString();
            c.ratioDenominator = o.value(QStringLiteral("ratioDenominator")).toString();
            c.ratioFactor = o.value(QStringLiteral("ratioFactor")).toInt(1);
        }
        order << i;
    }
    QList<SortKey> sort;
    for (const QJsonValue &v : root.value(QStringLiteral("sort")).toArray()) {
        const QJsonObject o = v.toObject();
        sort << SortKey{o.value(QStringLiteral("field")).toString(),
                        o.value(QStringLiteral("order")).toString() == QLatin1String("desc") ? Qt::DescendingOrder : Qt::AscendingOrder};
    }
    QList<FilterCondition> filter;
    for (const QJsonValue &v : root.value(QStringLiteral("filter")).toArray()) {
        const QJsonObject o = v.toObject();
        // opFromName throws on an unknown operator. At this point only local lists have been
        // filled, so the grid keeps its former layout.
        filter << FilterCondition{o.value(QStringLiteral("field")).toString(), opFromName(o.value(QStringLiteral("op")).toString()),
                                  valueFromJson(o.value(QStringLiteral("value")))};
    }
    QStringList groupBy;
    // A group field need not be a column: a field known only to the source is accepted too. Names
    // known to neither are dropped.
    for (const QJsonValue &v : root.value(QStringLiteral("groupBy")).toArray())
        if (columnIndex(v.toString()) >= 0 || (m_source && m_source->indexOf(v.toString()) >= 0))
            groupBy << v.toString();

    // everything read: now apply
    m_columns = columns;
    QHeaderView *h = m_view->header();
    int visual = 0;
    // Positions before visual are already settled, so each move only takes a section from further
    // right. With sections 0, 1, 2 and order {2, 0}, section 2 moves to the front, giving 2, 0, 1;
    // section 0 is then already at position 1 and needs no move. Columns not in the layout end up
    // after the named ones, in their previous relative order.
    for (int logical : order) {
        const int from = h->visualIndex(logical);
        if (from != visual)
            h->moveSection(from, visual);
        ++visual;
    }
    // Covers every column, including those the layout did not name, which get their unchanged spec
    // values.
    for (int logical = 0; logical < m_columns.size(); ++logical) {
        h->setSectionHidden(logical, !m_columns[logical].visible);
        if (m_columns[logical].width > 0)
            h->resizeSection(logical, m_columns[logical].width);
    }
    m_engine.setSort(sort);
    m_engine.setFilter(filter);
    m_engine.setFilterActive(root.value(QStringLiteral("filterActive")).toBool(true));
    m_engine.setGroupBy(groupBy);
    m_groupFootersVisible = root.value(QStringLiteral("groupFootersVisible")).toBool(false);
    setFooterVisible(root.value(QStringLiteral("footerVisible")).toBool(true));
    // Comes last so that it runs with the new columns, sort, filter, grouping and footer flags all
    // in place.
    rebuild();
}

} // namespace ui
