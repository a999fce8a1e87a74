// Detail levels of the grid: rows that expand to blocks of another result, linked by key columns.

#include "ui/data_grid_detail.h"
#include "ui/data_grid_parts.h"
#include "ui/grid_format.h"

#include "platform/errors.h"
#include "ui/grid_values.h"

#include <string_view>
#include <unordered_map>

namespace ui {

namespace {

// How a key column is compared on both sides: by its stored number (the same whole-number kind on
// both sides: whole numbers, dates, moments, decimals of one scale), by its stored UTF-8 bytes (the
// same text kind on both sides, both plain results), or by its text.
enum class KeyWay : char { Number, Bytes, Text };

// Picks the comparison for each key pair from the types of both columns, with Text as the fallback
// when nothing cheaper fits. keyHash() and sameKey() must be given the same result for both sides,
// since a hash made one way says nothing about a hash made another way.
std::vector<KeyWay> keyWays(const GridSource &a, const std::vector<int> &aCols, const GridSource &b, const std::vector<int> &bCols)
{
    const bool plain = plainRows(&a) && plainRows(&b);
    std::vector<KeyWay> out(aCols.size(), KeyWay::Text);
    for (size_t i = 0; i < aCols.size() && i < bCols.size(); ++i) {
        const db::ColType t = a.columnType(aCols[i]);
        // Scales have to match as well as types: 1.5 is stored as 150 at scale 2 and as 1500 at
        // scale 3, so the stored numbers of equal amounts would differ.
        const bool same = t == b.columnType(bCols[i]) && a.columnScale(aCols[i]) == b.columnScale(bCols[i]);
        const bool whole = t == db::ColType::Int || t == db::ColType::Date || t == db::ColType::DateTime
                           || t == db::ColType::Bool || (t == db::ColType::Decimal && a.columnScale(aCols[i]) >= 0);
        if (same && whole)
            out[i] = KeyWay::Number;
        else if (same && plain && plainRows(&a)->column(aCols[i]).inBuffer())
            out[i] = KeyWay::Bytes;
    }
    return out;
}

// One side of a link: a source and its key columns.
struct KeySide {
    const GridSource &s;
    // Null when the source is not a plain result. It is dereferenced for KeyWay::Bytes, which
    // keyWays() gives out when both sides are plain.
    const db::RowSet *plain;
    const std::vector<int> &cols;
};

// Folds one more key value into a running hash. The result depends on the order, so the keys (1,
// 2) and (2, 1) normally hash apart; a collision costs an extra comparison in link(), not a wrong
// link.
uint64_t mix(uint64_t h, uint64_t v)
{
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

// The hash of a row's key; false when a key value is null (such a row links nothing).
bool keyHash(const KeySide &side, int row, const std::vector<KeyWay> &ways, uint64_t *out)
{
    uint64_t h = 0;
    for (size_t i = 0; i < side.cols.size(); ++i) {
        const int c = side.cols[i];
        // On a null the caller's hash is left unset, so the return value has to be tested before
        // the hash is used.
        if (side.s.isNull(row, c))
            return false;
        switch (ways[i]) {
        case KeyWay::Number:
            // A negative number wraps to a large unsigned one, the same on both sides, so equal
            // keys still hash equal.
            h = mix(h, uint64_t(side.s.integer(row, c)));
            break;
        case KeyWay::Bytes:
            h = mix(h, std::hash<std::string_view>()(side.plain->utf8(row, c)));
            break;
        case KeyWay::Text:
            h = mix(h, qHash(side.s.text(row, c)));
            break;
        }
    }
    *out = h;
    return true;
}

// Whether two rows' keys (neither with a null) are equal.
bool sameKey(const KeySide &a, int aRow, const KeySide &b, int bRow, const std::vector<KeyWay> &ways)
{
    // Equal hashes do not prove equal keys, so link() settles each candidate here. Nulls are not
    // looked at, because keyHash() has already turned such rows away on both sides.
    for (size_t i = 0; i < ways.size(); ++i) {
        const int ca = a.cols[i], cb = b.cols[i];
        switch (ways[i]) {
        case KeyWay::Number:
            if (a.s.integer(aRow, ca) != b.s.integer(bRow, cb))
                return false;
            break;
        case KeyWay::Bytes:
            if (a.plain->utf8(aRow, ca) != b.plain->utf8(bRow, cb))
                return false;
            break;
        case KeyWay::Text:
            if (a.s.text(aRow, ca) != b.s.text(bRow, cb))
                return false;
            break;
        }
    }
    return true;
}

// Resolves key names to source columns, in the order given, which pairs master and detail keys by
// place. An unknown name raises instead of leaving a level that silently links nothing; side is
// just the word put into the message.
std::vector<int> columnsOf(const GridSource &s, const QStringList &fields, const QString &side)
{
    std::vector<int> cols;
    for (const QString &f : fields) {
        const int c = s.indexOf(f);
        if (c < 0)
            throw platform::KuvError(QStringLiteral("Detail level: no %1 key column \"%2\"").arg(side, f));
        cols.push_back(c);
    }
    return cols;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Linking: one pass over the level's blocks and one over the rows above, through a hash of the keys.

void GridDetails::link(const DataGrid &grid, int level)
{
    // An index past the last level is accepted quietly, so setDetailRows() can ask for the level
    // below without checking that there is one.
    if (level < 0 || level >= int(levels.size()))
        return;
    Level &lv = *levels[size_t(level)];
    // Both are cleared before anything can return or raise: the summaries are kept by block
    // number, which regrouping changes, and with an empty blockOf lineCount() reports no lines for
    // the level.
    lv.summaries.clear();
    lv.blockOf.clear();
    const GridSource *above = level == 0 ? grid.source() : levels[size_t(level) - 1]->source.get();
    if (!above || above->columnCount() == 0) // nothing read yet: nothing to link
        return;
    const QStringList &detailKeys = lv.spec.detailKeys.isEmpty() ? lv.spec.masterKeys : lv.spec.detailKeys;
    const std::vector<int> upper = columnsOf(*above, lv.spec.masterKeys, QStringLiteral("master"));
    const std::vector<int> lower = columnsOf(*lv.source, detailKeys, QStringLiteral("detail"));
    const std::vector<KeyWay> ways = keyWays(*above, upper, *lv.source, lower);
    // The engine groups the level's rows by its detail keys, as set in
    // setDetailLevelsForNextRows(); the innermost groups are the blocks.
    lv.engine.rebuild();

    // The blocks by the hash of their key, those of one hash chained; each row of the level above
    // then finds its block by its key's hash, the keys compared to tell blocks of one hash apart.
    const KeySide blockSide{*lv.source, plainRows(lv.source.get()), lower};
    const KeySide rowSide{*above, plainRows(above), upper};
    const auto &groups = lv.engine.groups();
    std::unordered_map<uint64_t, int> blocks;
    blocks.reserve(groups.size());
    // The next block with the same hash, -1 at the end of the chain. If groups 2, 5 and 9 share a
    // hash, blocks ends up holding 9, sameHash[9] is 5, sameHash[5] is 2 and sameHash[2] is -1.
    std::vector<int> sameHash(groups.size(), -1);
    for (size_t g = 0; g < groups.size(); ++g) {
        // With several key columns the outer groups hold subgroups and cover more than one full
        // key, so they are passed over. In an innermost group the first row's key stands for the
        // whole block.
        if (!groups[g].children.empty() || groups[g].first >= groups[g].last)
            continue;
        uint64_t h;
        if (!keyHash(blockSide, lv.engine.rows()[size_t(groups[g].first)], ways, &h))
            continue;
        const auto [it, added] = blocks.try_emplace(h, int(g));
        if (!added) {
            sameHash[g] = it->second;
            it->second = int(g);
        }
    }
    const int n = above->rowCount();
    // Sized before the early return below, so that rows without a match still have an entry, -1.
    lv.blockOf.assign(size_t(n), -1);
    if (blocks.empty())
        return;
    for (int r = 0; r < n; ++r) {
        uint64_t h;
        if (!keyHash(rowSide, r, ways, &h))
            continue;
        const auto it = blocks.find(h);
        if (it == blocks.end())
            continue;
        // Several rows above may carry the same key; they then share one block number, and
        // firstNode() makes separate nodes for each of them.
        for (int g = it->second; g >= 0; g = sameHash[size_t(g)])
            if (sameKey(rowSide, r, blockSide, lv.engine.rows()[size_t(groups[size_t(g)].first)], ways)) {
                lv.blockOf[size_t(r)] = g;
                break;
            }
    }
}

// Counts the lines of the block under a row without creating nodes: a header, the rows and perhaps
// a summary. A block over positions 4 to 7 (end excluded) with sums gives 1 + 3 + 1 = 5. A level
// past the last gives 0, which is how the deepest rows come to have no children.
int GridDetails::lineCount(int level, int parentRow) const
{
    if (level < 0 || level >= int(levels.size()))
        return 0;
    const Level &lv = *levels[size_t(level)];
    if (parentRow < 0 || size_t(parentRow) >= lv.blockOf.size() || lv.blockOf[size_t(parentRow)] < 0)
        return 0;
    const GridGroup &g = lv.engine.groups()[size_t(lv.blockOf[size_t(parentRow)])];
    return 1 + (g.last - g.first) + (lv.sums ? 1 : 0);
}

// Appends the block's lines to nodes in one unbroken run and returns the index of the header;
// walking code relies on that run. The caller must know that lineCount() is above 0, as the block
// number is used here unchecked.
int GridDetails::firstNode(int level, int parentRow, int parentNode, int anchor) const
{
    const Level &lv = *levels[size_t(level)];
    const int block = lv.blockOf[size_t(parentRow)];
    const GridGroup &g = lv.engine.groups()[size_t(block)];
    const int first = int(nodes.size());
    int place = 0;
    // For a header or summary the third value is the block number; for a data line it is the row
    // in the level's source. Readers of Node::row have to look at the kind first.
    nodes.push_back({GridLine::DetailHeader, level, block, parentNode, anchor, place++});
    for (int i = g.first; i < g.last; ++i)
        nodes.push_back({GridLine::DetailData, level, lv.engine.rows()[size_t(i)], parentNode, anchor, place++});
    if (lv.sums)
        nodes.push_back({GridLine::DetailSummary, level, block, parentNode, anchor, place++});
    return first;
}

// A negative node means a row of the grid itself, named by sourceRow; otherwise sourceRow is
// ignored. Headers and summaries have no children.
int GridDetails::childCount(int node, int sourceRow) const
{
    if (node < 0)
        return lineCount(0, sourceRow);
    const Node &n = nodes[size_t(node)];
    return n.kind == GridLine::DetailData ? lineCount(n.level + 1, n.row) : 0;
}

// Creates the nodes of a block the first time they are asked for and remembers where they start,
// in anchorFirst for a grid row and in Node::first for a detail row. Asking again gives the same
// indices. Call it only where childCount() is above 0.
int GridDetails::firstChild(int node, int sourceRow) const
{
    if (node < 0) {
        const auto it = anchorFirst.constFind(sourceRow);
        if (it != anchorFirst.constEnd())
            return *it;
        const int first = firstNode(0, sourceRow, -1, sourceRow);
        anchorFirst.insert(sourceRow, first);
        return first;
    }
    if (nodes[size_t(node)].first < 0) {
        const Node n = nodes[size_t(node)]; // the vector grows below
        const int first = firstNode(n.level + 1, n.row, node, n.anchor);
        // Indexed afresh, because firstNode() may have moved the vector's storage.
        nodes[size_t(node)].first = first;
    }
    return nodes[size_t(node)].first;
}

// ---------------------------------------------------------------------------------------------
// The grid's side.

void DataGrid::setDetailLevels(const QList<DetailLevel> &levels)
{
    // This leaves the first level unlinked; the link below ties it to the rows the grid has now,
    // before the rebuild works out the lines.
    setDetailLevelsForNextRows(levels);
    if (m_details)
        m_details->link(*this, 0);
    rebuild();
}

// The new levels are built aside and put in place at the end. If a key column of a lower level is
// missing, link() raises before that point and the present levels stay as they are.
void DataGrid::setDetailLevelsForNextRows(const QList<DetailLevel> &levels)
{
    auto details = std::make_unique<GridDetails>();
    for (const DetailLevel &spec : levels) {
        auto lv = std::make_unique<GridDetails::Level>();
        lv->spec = spec;
        lv->source = std::make_unique<RowSetSource>();
        lv->source->setRows(spec.rows);
        lv->spec.rows = db::RowSet(); // the source keeps them
        if (lv->spec.columns.isEmpty())
            for (int c = 0; c < lv->source->columnCount(); ++c)
                lv->spec.columns << ColumnSpec(lv->source->columnName(c));
        for (int c = 0; c < lv->spec.columns.size(); ++c) {
            const ColumnSpec &col = lv->spec.columns[c];
            // sourceColumns runs parallel to spec.columns, while shown holds indices into it. With
            // columns A, B, C and B hidden, shown is 0, 2, so place 1 on screen is column C.
            lv->sourceColumns << lv->source->indexOf(col.field);
            if (col.visible)
                lv->shown << c;
            // A footer on a hidden column does not bring a summary line by itself.
            lv->sums = lv->sums || (col.visible && col.footer != SummaryKind::None);
        }
        lv->engine.setSource(lv->source.get());
        // The same fallback to the master names as in link(); the two must agree, or the blocks
        // would be grouped by other columns than those they are looked up by.
        lv->engine.setGroupBy(spec.detailKeys.isEmpty() ? spec.masterKeys : spec.detailKeys);
        lv->engine.setGroupsUnordered(true); // blocks are found by key, each under its row
        details->levels.push_back(std::move(lv));
    }
    // the levels below the first hang on the level above them, not on the grid's rows
    for (int l = 1; l < int(details->levels.size()); ++l)
        details->link(*this, l);
    // no line may point into the levels being replaced
    if (m_details)
        m_model->resetAll();
    // Having no levels is kept as a null pointer, which the other methods test for, never as an
    // empty set.
    m_details = details->levels.empty() ? nullptr : std::move(details);
}

void DataGrid::setDetailRows(int level, const db::RowSet &rows)
{
    if (!m_details || level < 0 || level >= int(m_details->levels.size()))
        return;
    m_details->levels[size_t(level)]->source->setRows(rows);
    m_details->link(*this, level);
    // The level below finds its blocks by row numbers of this level, which have just changed.
    // Levels deeper still keep their links, since the rows they hang on are the same.
    m_details->link(*this, level + 1);
    rebuild();
}

int DataGrid::detailLevelCount() const { return m_details ? int(m_details->levels.size()) : 0; }

// Requires that levels are set, as m_details is not tested. The rows member of the result is
// empty, because the level's source holds the rows.
const DetailLevel &DataGrid::detailLevel(int level) const { return m_details->levels.at(size_t(level))->spec; }

std::vector<int> DataGrid::detailRowsOf(int level, int parentRow) const
{
    std::vector<int> out;
    // A count of 0 covers no such level, no such row and a row without a block, so the lookups
    // below need no checks of their own. The block need not be open or have nodes.
    if (!m_details || m_details->lineCount(level, parentRow) == 0)
        return out;
    const GridDetails::Level &lv = *m_details->levels[size_t(level)];
    const GridGroup &g = lv.engine.groups()[size_t(lv.blockOf[size_t(parentRow)])];
    out.assign(lv.engine.rows().begin() + g.first, lv.engine.rows().begin() + g.last);
    return out;
}

void DataGrid::setDetailsExpanded(int sourceRow, bool expanded)
{
    const QModelIndex idx = m_model->indexOfPosition(m_engine.positionOf(sourceRow));
    if (!idx.isValid())
        return;
    // The groups around the row are opened too, or the block would stay out of sight. Closing
    // leaves them as they are.
    if (expanded)
        for (QModelIndex p = idx.parent(); p.isValid(); p = p.parent())
            m_view->expand(p);
    m_view->setExpanded(idx, expanded);
}

// Gives the row's own state, whether or not the groups around it are open; a row the model has no
// index for counts as closed.
bool DataGrid::detailsExpanded(int sourceRow) const
{
    const QModelIndex idx = m_model->indexOfPosition(m_engine.positionOf(sourceRow));
    return idx.isValid() && m_view->isExpanded(idx);
}

QList<int> DataGrid::detailColumnOrder(int level) const
{
    return m_details && level >= 0 && level < int(m_details->levels.size()) ? m_details->levels[size_t(level)]->shown
                                                                             : QList<int>();
}

// The index of a detail line is its place in nodes, as appendDetailLines() writes it; -1 when it
// lies outside them.
int DataGrid::detailLevelOf(const GridLine &line) const
{
    if (!m_details || line.index < 0 || size_t(line.index) >= m_details->nodes.size())
        return -1;
    return m_details->nodes[size_t(line.index)].level;
}

db::ColType DataGrid::detailColumnType(int level, int place) const
{
    const QList<int> shown = detailColumnOrder(level);
    if (place < 0 || place >= shown.size())
        return ColType::Text;
    const GridDetails::Level &lv = *m_details->levels[size_t(level)];
    const int col = lv.sourceColumns[shown[place]];
    // A column whose field the source lacks can still be shown, with its caption, and is treated
    // as text.
    return col < 0 ? ColType::Text : lv.source->columnType(col);
}

int DataGrid::detailColumnScale(int level, int place) const
{
    const QList<int> shown = detailColumnOrder(level);
    if (place < 0 || place >= shown.size())
        return -1;
    const GridDetails::Level &lv = *m_details->levels[size_t(level)];
    const int col = lv.sourceColumns[shown[place]];
    return col < 0 ? -1 : lv.source->columnScale(col);
}

QVariant DataGrid::detailValue(const GridLine &line, int place) const
{
    const int level = detailLevelOf(line);
    if (level < 0)
        return {};
    const GridDetails::Level &lv = *m_details->levels[size_t(level)];
    if (place < 0 || place >= lv.shown.size())
        return {};
    const GridDetails::Node &n = m_details->nodes[size_t(line.index)];
    const ColumnSpec &spec = lv.spec.columns[lv.shown[place]];
    const int col = lv.sourceColumns[lv.shown[place]];
    switch (n.kind) {
    case GridLine::DetailHeader:
        return spec.caption.isEmpty() ? spec.field : spec.caption;
    case GridLine::DetailData:
        return col < 0 ? QVariant() : lv.source->value(n.row, col);
    case GridLine::DetailSummary: {
        if (spec.footer == SummaryKind::None)
            return {};
        // Block number in the upper half, place in the lower: block 3, place 2 gives 3 *
        // 4294967296 + 2 = 12884901890. The entries hold until link() clears them.
        const quint64 key = (quint64(quint32(n.row)) << 32) | quint64(quint32(place));
        const auto it = lv.summaries.constFind(key);
        if (it != lv.summaries.constEnd())
            return *it;
        const GridGroup &g = lv.engine.groups()[size_t(n.row)];
        QVariant v;
        // A ratio is made from two other columns, so it works even when the column showing it has
        // no source column. Sums of 30 and 120 with a factor of 100 give 25. If either name is
        // empty or unknown, the value stays empty.
        if (spec.footer == SummaryKind::Ratio) {
            const int numerator = spec.ratioNumerator.isEmpty() ? -1 : lv.source->indexOf(spec.ratioNumerator);
            const int denominator = spec.ratioDenominator.isEmpty() ? -1 : lv.source->indexOf(spec.ratioDenominator);
            if (numerator >= 0 && denominator >= 0)
                v = lv.engine.ratio(numerator, denominator, spec.ratioFactor, g.first, g.last);
        } else if (col >= 0) {
            v = lv.engine.summary(col, spec.footer, g.first, g.last);
        }
        // An empty value is kept as well, so a summary that cannot be worked out is not tried
        // again at the next paint.
        lv.summaries.insert(key, v);
        return v;
    }
    default:
        return {};
    }
}

QString DataGrid::detailText(const GridLine &line, int place) const
{
    const int level = detailLevelOf(line);
    if (level < 0)
        return {};
    const GridDetails::Level &lv = *m_details->levels[size_t(level)];
    if (place < 0 || place >= lv.shown.size())
        return {};
    const GridDetails::Node &n = m_details->nodes[size_t(line.index)];
    const ColumnSpec &spec = lv.spec.columns[lv.shown[place]];
    const int col = lv.sourceColumns[lv.shown[place]];
    const ColType type = col < 0 ? ColType::Text : lv.source->columnType(col);
    switch (n.kind) {
    case GridLine::DetailHeader:
        return detailValue(line, place).toString();
    case GridLine::DetailData:
        if (col < 0 || lv.source->isNull(n.row, col))
            return {};
        // Text is taken straight from the source, and displayFormat has no effect on it.
        return type == ColType::Text ? lv.source->text(n.row, col) : displayText(lv.source->value(n.row, col), type, spec.displayFormat);
    case GridLine::DetailSummary:
        // Goes through detailValue() so that the text and the value share one kept summary.
        return summaryText(detailValue(line, place), spec.footerFormat, type, spec.footer);
    default:
        return {};
    }
}

// The detail lines under a data line, as shown (open blocks only) or all of them.
void DataGrid::appendDetailLines(std::vector<GridLine> &out, int position, int level, bool expandAll) const
{
    // Needs m_details to be set. The position is one in the engine's order, while blocks hang on
    // source rows, hence the translation.
    const int sourceRow = m_engine.rows()[size_t(position)];
    const int count = m_details->childCount(-1, sourceRow);
    // The count is tested first, since firstChild() must not be called for a row without a block.
    // Nodes for a closed block are not created here unless expandAll asks for them.
    if (count == 0 || (!expandAll && !m_view->isExpanded(m_model->indexOfPosition(position))))
        return;
    std::function<void(int, int)> walk = [&](int first, int depth) {
        const GridDetails::Node &head = m_details->nodes[size_t(first)];
        // The block's length is not stored, so it is counted again from its parent: the grid row
        // for a first-level block, the parent node for a deeper one. This is done before the loop,
        // because head may no longer be valid once a deeper walk has added nodes.
        const int lines = head.parent < 0 ? m_details->childCount(-1, head.anchor)
                                          : m_details->childCount(head.parent, -1);
        for (int i = first; i < first + lines; ++i) {
            // A copy, for the same reason. The index i stays right, as deeper blocks are appended
            // after the existing nodes.
            const GridDetails::Node node = m_details->nodes[size_t(i)];
            out.push_back({node.kind, i, depth});
            if (node.kind == GridLine::DetailData && m_details->childCount(i, -1) > 0
                && (expandAll || m_view->isExpanded(m_model->indexOfDetail(i))))
                walk(m_details->firstChild(i, -1), depth + 1);
        }
    };
    walk(m_details->firstChild(-1, sourceRow), level + 1);
}

} // namespace ui
