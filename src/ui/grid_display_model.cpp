/*
 * Presents the grid's engine to Qt's item views as a tree: nested groups, data rows inside the
 * innermost groups, a footer line per group when these are switched on, and detail lines below
 * data rows. Little is stored here; an index carries the kind of its line and a number in its
 * internal id, and the rest is looked up in the engine or the detail nodes on demand. The views
 * walk the tree with index(), parent() and rowCount(), which must agree with one another, while
 * data() first turns an index into a GridLine and then answers by its kind. After the engine's
 * rows or groups change, resetAll() has to run, because it rebuilds the list of leaf groups that
 * position lookups search.
 */
#include "ui/grid_display_model.h"
#include "ui/data_grid.h"
#include "ui/data_grid_parts.h"
#include "ui/data_grid_detail.h"

#include <algorithm>

namespace ui {

namespace {

// internalId: kind in the top bits, index below.
constexpr quintptr kindShift = 56;
// The number under each kind differs: for kGroup and kFooter it is the group's place in
// engine.groups(), for kData the position in engine.rows(), for kDetail the place in the details'
// nodes. Group 3 and its footer thus share the number 3 and differ by kind alone.
constexpr quintptr kGroup = 1, kData = 2, kFooter = 3, kDetail = 4;
// The index must not be negative: widened to quintptr, -1 would set the kind's bits as well.
quintptr makeId(quintptr kind, int index) { return (kind << kindShift) | quintptr(index); }
quintptr kindOf(quintptr id) { return id >> kindShift; }
int indexOf(quintptr id) { return int(id & ((quintptr(1) << kindShift) - 1)); }

} // namespace

// ---------------------------------------------------------------------------------------------
// The model.

GridDisplayModel::GridDisplayModel(DataGrid *grid) : QAbstractItemModel(grid), m_grid(grid) {}

// The engine must already hold its new groups, since the leaf list is read from it here. The
// detail nodes are dropped between begin and end of the reset, when the views give up their
// indexes, so no detail index outlives its node.
void GridDisplayModel::resetAll()
{
    beginResetModel();
    m_leafGroups.clear();
    if (m_grid->m_details)
        m_grid->m_details->clearNodes();
    const auto &groups = m_grid->m_engine.groups();
    // The groups are taken in the engine's order, and leafGroupOf() needs them to come out with
    // ascending first positions.
    for (size_t g = 0; g < groups.size(); ++g)
        if (groups[g].children.empty())
            m_leafGroups.push_back(int(g));
    endResetModel();
}

// Takes a position in the engine's rows, not a row number within a group. No roles are named in
// the signal, so views treat the whole line as changed; a position out of range does nothing.
void GridDisplayModel::refreshRow(int position)
{
    const QModelIndex first = indexOfPosition(position, 0);
    if (first.isValid())
        emit dataChanged(first, first.siblingAtColumn(columnCount() - 1));
}

// Finds the first leaf group that starts after the position and steps back one. With leaves
// starting at 0, 4 and 9, positions 4 and 5 both stop at the leaf starting at 9 and give the one
// starting at 4. The result is -1 when there are no leaves or the position lies before the first.
int GridDisplayModel::leafGroupOf(int position) const
{
    const auto &groups = m_grid->m_engine.groups();
    auto it = std::upper_bound(m_leafGroups.begin(), m_leafGroups.end(), position,
                               [&](int pos, int g) { return pos < groups[size_t(g)].first; });
    return it == m_leafGroups.begin() ? -1 : *(it - 1);
}

// A group holds either subgroups or rows, and last is one past its final row: a leaf with first 4
// and last 9 has 5 rows, and 6 children with its footer.
int GridDisplayModel::groupChildCount(int group) const
{
    const GridGroup &g = m_grid->m_engine.groups()[size_t(group)];
    const int own = g.children.empty() ? g.last - g.first : int(g.children.size());
    return own + (m_grid->m_groupFootersVisible ? 1 : 0);
}

QModelIndex GridDisplayModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    const auto &engine = m_grid->m_engine;
    if (!parent.isValid()) {
        // Without groups the data rows are the top level, so the row number is the position
        // itself.
        if (engine.groups().empty())
            return row < int(engine.rows().size()) ? createIndex(row, column, makeId(kData, row)) : QModelIndex();
        return row < int(engine.topGroups().size()) ? createIndex(row, column, makeId(kGroup, engine.topGroups()[size_t(row)]))
                                                    : QModelIndex();
    }
    // Detail lines hang below a data row or below another detail line. Only column 0 of a parent
    // has children, the usual rule for Qt trees, and rowCount() keeps to it too.
    if (kindOf(parent.internalId()) == kData || kindOf(parent.internalId()) == kDetail) {
        const GridDetails *details = m_grid->m_details.get();
        if (!details || parent.column() > 0)
            return {};
        const bool top = kindOf(parent.internalId()) == kData;
        // The details are asked either by node or by source row, with -1 for the one that does not
        // apply. A data row's position is turned into its source row first.
        const int node = top ? -1 : indexOf(parent.internalId());
        const int sourceRow = top ? engine.rows()[size_t(indexOf(parent.internalId()))] : -1;
        if (row >= details->childCount(node, sourceRow))
            return {};
        // The children of one parent stand next to each other in the nodes, so the first child's
        // number plus the row gives the node.
        return createIndex(row, column, makeId(kDetail, details->firstChild(node, sourceRow) + row));
    }
    // A footer has no children.
    if (kindOf(parent.internalId()) != kGroup)
        return {};
    const int group = indexOf(parent.internalId());
    const GridGroup &g = engine.groups()[size_t(group)];
    const int own = g.children.empty() ? g.last - g.first : int(g.children.size());
    if (row < own)
        return g.children.empty() ? createIndex(row, column, makeId(kData, g.first + row))
                                  : createIndex(row, column, makeId(kGroup, g.children[size_t(row)]));
    // The footer comes after the group's own children, at the row equal to their count, and
    // carries the group's number rather than one of its own.
    if (row == own && m_grid->m_groupFootersVisible)
        return createIndex(row, column, makeId(kFooter, group));
    return {};
}

// The inverse of index(): whatever index() places below a line must lead back to that line here,
// or the views lose their way in the tree.
QModelIndex GridDisplayModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    const auto &engine = m_grid->m_engine;
    const quintptr id = child.internalId();
    int parentGroup = -1;
    switch (kindOf(id)) {
    case kData:
        if (engine.groups().empty())
            return {};
        parentGroup = leafGroupOf(indexOf(id));
        break;
    case kGroup:
        parentGroup = engine.groups()[size_t(indexOf(id))].parent;
        break;
    case kFooter:
        // A footer's number is that of the group it closes, which is also its parent.
        parentGroup = indexOf(id);
        break;
    case kDetail: {
        const GridDetails::Node &n = m_grid->m_details->nodes[size_t(indexOf(id))];
        // A node without a parent node hangs on a data row. Its anchor is a source row, so the
        // engine is asked at which position that row now stands.
        return n.parent >= 0 ? indexOfDetail(n.parent) : indexOfPosition(engine.positionOf(n.anchor));
    }
    default:
        return {};
    }
    return parentGroup < 0 ? QModelIndex() : indexOfGroup(parentGroup);
}

// The id holds the group's number but not its row, so the row is found by searching its siblings.
// The time taken grows with the number of siblings.
QModelIndex GridDisplayModel::indexOfGroup(int group, int column) const
{
    const auto &engine = m_grid->m_engine;
    const GridGroup &g = engine.groups()[size_t(group)];
    int row;
    if (g.parent < 0) {
        row = int(std::find(engine.topGroups().begin(), engine.topGroups().end(), group) - engine.topGroups().begin());
    } else {
        const auto &siblings = engine.groups()[size_t(g.parent)].children;
        row = int(std::find(siblings.begin(), siblings.end(), group) - siblings.begin());
    }
    return createIndex(row, column, makeId(kGroup, group));
}

QModelIndex GridDisplayModel::indexOfDetail(int node, int column) const
{
    if (!m_grid->m_details || node < 0 || size_t(node) >= m_grid->m_details->nodes.size())
        return {};
    // A node stores its row among its siblings as place, so no search is needed.
    return createIndex(m_grid->m_details->nodes[size_t(node)].place, column, makeId(kDetail, node));
}

QModelIndex GridDisplayModel::indexOfPosition(int position, int column) const
{
    const auto &engine = m_grid->m_engine;
    if (position < 0 || position >= int(engine.rows().size()))
        return {};
    if (engine.groups().empty())
        return createIndex(position, column, makeId(kData, position));
    const int leaf = leafGroupOf(position);
    // The row counts from the start of the leaf group: position 6 in a leaf starting at 4 is row
    // 2. The id keeps the full position, 6.
    return createIndex(position - engine.groups()[size_t(leaf)].first, column, makeId(kData, position));
}

int GridDisplayModel::rowCount(const QModelIndex &parent) const
{
    const auto &engine = m_grid->m_engine;
    if (!parent.isValid())
        return engine.groups().empty() ? int(engine.rows().size()) : int(engine.topGroups().size());
    // Without details, data rows fall through to the test below and have no children.
    if (m_grid->m_details && parent.column() == 0) {
        if (kindOf(parent.internalId()) == kData)
            return m_grid->m_details->childCount(-1, engine.rows()[size_t(indexOf(parent.internalId()))]);
        if (kindOf(parent.internalId()) == kDetail)
            return m_grid->m_details->childCount(indexOf(parent.internalId()), -1);
    }
    if (parent.column() > 0 || kindOf(parent.internalId()) != kGroup)
        return 0;
    return groupChildCount(indexOf(parent.internalId()));
}

int GridDisplayModel::columnCount(const QModelIndex &) const
{
    return int(m_grid->m_columns.size());
}

// Level is the depth for indenting. With two grouping columns a data row has level 2, the footer
// of a level 1 group also 2, and a detail node of level 0 has 3. An invalid index gives a Data
// line with index -1, so callers that go on to read rows must check the index first.
GridLine GridDisplayModel::line(const QModelIndex &index) const
{
    GridLine l;
    if (!index.isValid())
        return {GridLine::Data, -1, 0};
    const quintptr id = index.internalId();
    l.index = indexOf(id);
    switch (kindOf(id)) {
    case kGroup:
        l.kind = GridLine::Group;
        l.level = m_grid->m_engine.groups()[size_t(l.index)].level;
        break;
    case kFooter:
        l.kind = GridLine::GroupFooter;
        l.level = m_grid->m_engine.groups()[size_t(l.index)].level + 1;
        break;
    case kDetail: {
        const GridDetails::Node &n = m_grid->m_details->nodes[size_t(l.index)];
        l.kind = n.kind;
        l.level = int(m_grid->m_engine.groupBy().size()) + n.level + 1;
        break;
    }
    default:
        l.kind = GridLine::Data;
        l.level = int(m_grid->m_engine.groupBy().size());
        break;
    }
    return l;
}

QVariant GridDisplayModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    return data(index, line(index), role);
}

// The line is worked out once for all the roles asked, instead of once per role. For an invalid
// index each role is cleared, as the span may still hold values from another cell.
void GridDisplayModel::multiData(const QModelIndex &index, QModelRoleDataSpan roleDataSpan) const
{
    if (!index.isValid()) {
        for (QModelRoleData &d : roleDataSpan)
            d.clearData();
        return;
    }
    const GridLine l = line(index);
    for (QModelRoleData &d : roleDataSpan)
        d.setData(data(index, l, d.role()));
}

// Keeps the two row fonts so that they are not built anew for each cell. They are rebuilt when the
// grid's font differs or another sheet is in use; the sheet is compared by address, not by
// content. The reference returned holds until the next rebuild.
const QFont &GridDisplayModel::rowFont(bool even) const
{
    const GridStyleSheet &st = m_grid->styleSheet();
    const QFont base = m_grid->font();
    if (!m_rowFonts || m_rowFonts->sheet != &st || !(m_rowFonts->base == base))
        m_rowFonts = RowFonts{base, &st, st.font(st.evenRows, base), st.font(st.oddRows, base)};
    return even ? m_rowFonts->even : m_rowFonts->odd;
}

QVariant GridDisplayModel::data(const QModelIndex &index, const GridLine &l, int role) const
{
    const int column = index.column();
    const GridStyleSheet &st = m_grid->styleSheet();
    // An unset colour becomes an empty value, which leaves the choice to the view's palette.
    auto colour = [](const QColor &c) { return c.isValid() ? QVariant(c) : QVariant(); };
    switch (l.kind) {
    case GridLine::DetailHeader:
    case GridLine::DetailData:
    case GridLine::DetailSummary: {
        // a level's columns stand under the grid's shown columns, in order
        const int place = int(m_grid->visibleColumnOrder().indexOf(column));
        // With the shown columns in the order 2, 0, 3, grid column 0 has place 1 and so shows the
        // level's second column.
        const int level = m_grid->detailLevelOf(l);
        const bool number = numeric(m_grid->detailColumnType(level, place));
        const ElementStyle &e = l.kind == GridLine::DetailHeader ? st.header
            : l.kind == GridLine::DetailSummary                  ? st.footer
                                                                 : st.content;
        switch (role) {
        case Qt::DisplayRole:
            return m_grid->detailText(l, place);
        case Qt::FontRole:
            return l.kind == GridLine::DetailData ? QVariant() : QVariant(st.font(e, m_grid->font()));
        case Qt::TextAlignmentRole:
            return int((number && l.kind != GridLine::DetailHeader ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        case Qt::BackgroundRole:
            return colour(l.kind == GridLine::DetailHeader && !e.background.isValid() ? m_grid->palette().color(QPalette::Button)
                                                                                      : e.background);
        case Qt::ForegroundRole:
            return colour(e.text);
        default:
            return {};
        }
    }
    case GridLine::Group:
        // the row spans the columns from the first one shown, which draws its text
        if (role == Qt::DisplayRole && column == firstShownColumn(m_grid->view()->header()))
            return m_grid->groupText(l.index);
        // Font and colours are given for every column of the group's line, though its text comes
        // from one.
        if (role == Qt::FontRole)
            return st.font(st.group, m_grid->font());
        if (role == Qt::BackgroundRole)
            return colour(st.group.background);
        if (role == Qt::ForegroundRole)
            return colour(st.group.text);
        return {};
    case GridLine::GroupFooter:
        if (role == Qt::DisplayRole)
            return m_grid->groupFooterText(l.index, column);
        // The group summary's font is used only when it is bold; the colours come from the footer
        // style in either case.
        if (role == Qt::FontRole)
            return st.font(st.groupSummary.bold ? st.groupSummary : st.footer, m_grid->font());
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role == Qt::BackgroundRole)
            return colour(st.footer.background);
        if (role == Qt::ForegroundRole)
            return colour(st.footer.text);
        return {};
    case GridLine::Data:
        if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
            // The row number counts within the parent, so the striping starts again with an even
            // row in each group.
            const ElementStyle &e = index.row() % 2 == 0 ? st.evenRows : st.oddRows;
            // Background and text colour are taken from the same style: a stripe without a
            // background gives way to the content style for both.
            const ElementStyle &base = e.background.isValid() ? e : st.content;
            return colour(role == Qt::BackgroundRole ? base.background : base.text);
        }
        break;
    }
    // Only data lines get this far. cellText() takes the position and the grid's column, while the
    // source takes its own row and column, so the two pairs must not be mixed.
    const GridSource *s = m_grid->m_source;
    const int col = m_grid->sourceColumn(index.column());
    if (col < 0)
        return {};
    const int row = m_grid->m_engine.rows()[size_t(l.index)];
    switch (role) {
    case Qt::DisplayRole:
        // A Bool column shows a check box through CheckStateRole, so it gives no text beside it.
        if (s->columnType(col) == ColType::Bool)
            return {};
        return m_grid->cellText(l.index, column);
    case Qt::EditRole:
        return s->value(row, col);
    case Qt::CheckStateRole:
        if (s->columnType(col) == ColType::Bool)
            return s->isNull(row, col) ? QVariant() : QVariant(s->integer(row, col) ? Qt::Checked : Qt::Unchecked);
        return {};
    case Qt::TextAlignmentRole:
        return int((numeric(s->columnType(col)) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::FontRole:
        return rowFont(index.row() % 2 == 0);
    default:
        return {};
    }
}

QVariant GridDisplayModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_grid->m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_grid->caption(section);
    if (role == Qt::FontRole) {
        const GridStyleSheet &st = m_grid->styleSheet();
        return st.font(st.header, m_grid->font());
    }
    return {};
}

Qt::ItemFlags GridDisplayModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const quintptr kind = kindOf(index.internalId());
    // Lines that can never open tell the view so: it then skips looking each of them up among its
    // open lines, which it does for every row it lays out.
    if (kind == kFooter || (kind == kData && !m_grid->m_details))
        f |= Qt::ItemNeverHasChildren;
    // An edit needs the consent of both the grid's column and the source, which decides cell by
    // cell. Testing the kind first matters, as the id is a position in the engine's rows for data
    // lines only.
    if (kind != kData || !m_grid->m_columns[index.column()].editable)
        return f;
    const GridSource *s = m_grid->m_source;
    const int col = m_grid->sourceColumn(index.column());
    const int row = m_grid->m_engine.rows()[size_t(indexOf(index.internalId()))];
    if (col >= 0 && s->isEditable(row, col)) {
        f |= Qt::ItemIsEditable;
        if (s->columnType(col) == ColType::Bool)
            f |= Qt::ItemIsUserCheckable;
    }
    return f;
}

bool GridDisplayModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const GridLine l = line(index);
    if (l.kind != GridLine::Data)
        return false;
    GridSource *s = m_grid->m_source;
    const int col = m_grid->sourceColumn(index.column());
    if (col < 0)
        return false;
    const int row = m_grid->m_engine.rows()[size_t(l.index)];
    QVariant v = value;
    // The check state becomes a plain bool, so a partly checked value is stored as false. Roles
    // other than this and EditRole are refused.
    if (role == Qt::CheckStateRole)
        v = value.toInt() == Qt::Checked;
    else if (role != Qt::EditRole)
        return false;
    bool ok = false;
    // ok becomes true only if setValue() itself reports success. The signal covers the one cell;
    // rows are not sorted or grouped again here.
    platform::guarded([&] { ok = s->setValue(row, col, v); });
    if (ok)
        emit dataChanged(index, index);
    return ok;
}

} // namespace ui
