/*
 * Groups the rows of a GridSource by the values of its row and column fields and sums the data
 * fields for each pair of groups that meet in some row. Fields are added, moved, sorted and
 * filtered first. rebuild then turns them into two trees of groups and one flat array of sums, and
 * the reading methods work from that result. Node 0 is the root of each tree and stands for the
 * grand total. Expanding or collapsing changes flags alone, because rebuild has already summed the
 * totals of all levels.
 */
#include "ui/pivot_engine.h"

#include "ui/grid_format.h"
#include "ui/grid_values.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

namespace ui {

using db::ColType;

// Numbers keys densely from 0 in the order they first arrive, so callers can use the number as an
// index into vectors that grow by one entry whenever isNew comes back true.
int PivotKeyMap::id(uint64_t key, bool *isNew)
{
    // Growing before the search keeps at least half of the slots free, so the probe loop is sure
    // to end at a match or a free slot. An empty map gets its first 64 slots here; with 32 keys
    // held, the next call doubles them, since 33 * 2 is more than 64.
    if ((m_count + 1) * 2 > m_keys.size())
        grow();
    // On a collision the search goes on to the next slot and wraps round at the end through the
    // mask. A negative number marks a free slot, so the key stored there has no meaning and must
    // not be compared before that test.
    for (uint64_t i = slot(key);; i = (i + 1) & m_mask) {
        if (m_ids[i] < 0) {
            m_keys[i] = key;
            m_ids[i] = int(m_count++);
            if (isNew)
                *isNew = true;
            return m_ids[i];
        }
        if (m_keys[i] == key) {
            if (isNew)
                *isNew = false;
            return m_ids[i];
        }
    }
}

int PivotKeyMap::find(uint64_t key) const
{
    // A map that has not grown yet has no slots to probe, so it must answer before slot is called.
    if (m_keys.empty())
        return -1;
    for (uint64_t i = slot(key);; i = (i + 1) & m_mask) {
        if (m_ids[i] < 0)
            return -1;
        if (m_keys[i] == key)
            return m_ids[i];
    }
}

void PivotKeyMap::clear()
{
    m_keys.clear();
    m_ids.clear();
    m_mask = 0;
    // This is the state without a table. id grows the table and find returns before either of them
    // calls slot, so slot does not run with this shift.
    m_shift = 64;
    m_count = 0;
}

// The slot count stays a power of two, which the mask needs in order to wrap. Existing keys keep
// their numbers and merely change slots, because callers already hold those numbers as indexes.
void PivotKeyMap::grow()
{
    const size_t size = m_keys.empty() ? 64 : m_keys.size() * 2;
    std::vector<uint64_t> keys(size);
    std::vector<int> ids(size, -1);
    m_mask = size - 1;
    // For 64 slots the mask is 63 and the shift is 58: a 64-bit value shifted right by 58 has 6
    // bits left, 0 to 63.
    m_shift = 64 - std::countr_zero(uint64_t(size));
    for (size_t s = 0; s < m_keys.size(); ++s) {
        if (m_ids[s] < 0)
            continue;
        uint64_t i = slot(m_keys[s]);
        // The keys being moved are known to differ, so the first free slot will do and no
        // comparison is needed.
        while (ids[i] >= 0)
            i = (i + 1) & m_mask;
        keys[i] = m_keys[s];
        ids[i] = m_ids[s];
    }
    m_keys.swap(keys);
    m_ids.swap(ids);
}

// The distinct values of a column: a number per row, and per number a row holding it and its
// place in the field's order.
struct PivotFieldKeys {
    // For the rows B, A, null, B in ascending order, id is 0, 1, 2, 0, rep is 0, 1, 2 and rank is
    // 2, 1, 0, as the null comes first, then A, then B. All the nulls of a column share one id.
    std::vector<int> id;   // by source row
    std::vector<int> rep;  // by id
    std::vector<int> rank; // by id
};

namespace {

bool textual(ColType t)
{
    return t == ColType::Text || t == ColType::Bytes;
}

// Kept as whole numbers (decimals with a scale as scaled ones).
bool integral(const GridSource &s, int col)
{
    // A decimal whose column has no fixed scale (a negative one) is left out here, so fieldKeys
    // compares such values as doubles.
    const ColType t = s.columnType(col);
    return t == ColType::Int || t == ColType::Bool || t == ColType::Date || t == ColType::DateTime
        || t == ColType::Time || (t == ColType::Decimal && s.columnScale(col) >= 0);
}

using FieldKeys = PivotFieldKeys;

// Reads the column once to number its distinct values in order of appearance, then sorts those
// values alone and derives the ranks. Sorting thus costs by the number of distinct values and not
// by the number of rows. A query result is read straight from its column storage, any other source
// through its virtual-style accessors by row and column.
FieldKeys fieldKeys(const GridSource &s, int col, Qt::SortOrder order)
{
    const int n = s.rowCount();
    const db::RowSet *plain = plainRows(&s);
    const db::RowSet::Column *column = plain ? &plain->column(col) : nullptr;
    const ColType t = s.columnType(col);
    FieldKeys k;
    k.id.resize(size_t(n));
    int nullId = -1;
    auto isNull = [&](int r) { return column ? bool(column->nulls[size_t(r)]) : s.isNull(r, col); };
    auto newId = [&](int r) {
        k.rep.push_back(r);
        return int(k.rep.size()) - 1;
    };
    std::vector<int> sorted; // the ids of values (not null) in ascending order
    if (textual(t)) {
        // Text numbers and value ids drift apart once a null has taken an id: for the rows null, A
        // the text A is text 0 but value 1. This vector translates from one to the other.
        std::vector<int> idOfText;
        std::vector<QString> texts;
        if (column && t == ColType::Text) {
            TextIds ids;
            for (int r = 0; r < n; ++r) {
                if (column->nulls[size_t(r)]) {
                    k.id[size_t(r)] = nullId < 0 ? (nullId = newId(r)) : nullId;
                    continue;
                }
                const int tid = ids.id(column->view(size_t(r)));
                // A number equal to the current size means a text not met before. Its string is
                // built just this once, for sorting.
                if (size_t(tid) == idOfText.size()) {
                    idOfText.push_back(newId(r));
                    const std::string_view v = column->view(size_t(r));
                    texts.push_back(QString::fromUtf8(v.data(), qsizetype(v.size())));
                }
                k.id[size_t(r)] = idOfText[size_t(tid)];
            }
        } else {
            QHash<QString, int> index;
            for (int r = 0; r < n; ++r) {
                if (isNull(r)) {
                    k.id[size_t(r)] = nullId < 0 ? (nullId = newId(r)) : nullId;
                    continue;
                }
                const QString v = s.text(r, col);
                auto it = index.constFind(v);
                if (it == index.constEnd()) {
                    it = index.insert(v, int(idOfText.size()));
                    idOfText.push_back(newId(r));
                    texts.push_back(v);
                }
                k.id[size_t(r)] = idOfText[size_t(*it)];
            }
        }
        for (int i : collationOrder(texts))
            sorted.push_back(idOfText[size_t(i)]);
    } else {
        const bool whole = integral(s, col);
        PivotKeyMap ids;
        std::vector<int64_t> ints;
        std::vector<double> doubles;
        std::vector<int> idOfKey;
        for (int r = 0; r < n; ++r) {
            if (isNull(r)) {
                k.id[size_t(r)] = nullId < 0 ? (nullId = newId(r)) : nullId;
                continue;
            }
            uint64_t key;
            int64_t i = 0;
            double d = 0;
            if (whole)
                key = uint64_t(i = column ? column->ints[size_t(r)] : s.integer(r, col));
            else {
                d = s.number(r, col);
                // Minus zero equals zero but has other bits, so both are mapped to 0.0; otherwise
                // they would form two groups with the same value.
                key = std::bit_cast<uint64_t>(d == 0 ? 0.0 : d);
            }
            bool fresh = false;
            const int kid = ids.id(key, &fresh);
            if (fresh) {
                // Key numbers leave out the null, as text numbers do, so they need the same
                // translation to value ids.
                idOfKey.push_back(newId(r));
                ints.push_back(i);
                doubles.push_back(d);
            }
            k.id[size_t(r)] = idOfKey[size_t(kid)];
        }
        std::vector<int> order(idOfKey.size());
        std::iota(order.begin(), order.end(), 0);
        if (whole)
            std::sort(order.begin(), order.end(), [&](int a, int b) { return ints[size_t(a)] < ints[size_t(b)]; });
        else
            std::sort(order.begin(), order.end(), [&](int a, int b) { return doubles[size_t(a)] < doubles[size_t(b)]; });
        for (int i : order)
            sorted.push_back(idOfKey[size_t(i)]);
    }
    // The null is put in before the direction is applied, so it comes first in ascending order and
    // last in descending order.
    if (nullId >= 0)
        sorted.insert(sorted.begin(), nullId); // the rows without a value first
    k.rank.resize(k.rep.size());
    // Inverts the sorted list, from position to id, into a position for each id. Descending order
    // counts from the other end: of three values, the one at position 0 gets rank 2.
    for (size_t i = 0; i < sorted.size(); ++i)
        k.rank[size_t(sorted[i])] = order == Qt::DescendingOrder ? int(sorted.size() - 1 - i) : int(i);
    return k;
}

// Whether a filter's value stands for a source value of the given type.
bool sameValue(const QVariant &a, const QVariant &b, ColType type)
{
    // A null matches another null and nothing else. Without this test its conversion to 0 or to an
    // empty text would make it match real values.
    const bool na = !a.isValid() || a.isNull(), nb = !b.isValid() || b.isNull();
    if (na || nb)
        return na == nb;
    switch (type) {
    case ColType::Int:
    case ColType::Bool:
        return a.toLongLong() == b.toLongLong();
    case ColType::Double:
    case ColType::Decimal:
        return a.toDouble() == b.toDouble();
    case ColType::Date:
        return a.toDate() == b.toDate();
    case ColType::DateTime:
        return a.toDateTime() == b.toDateTime();
    case ColType::Time:
        return a.toTime() == b.toTime();
    default:
        return a.toString() == b.toString();
    }
}

// Turns a sum kept as a scaled whole number back into a value: 12345 at scale 2 stands for 123.45.
// A sum beyond 64 bits is returned as text, so its digits are not rounded through a double.
QVariant exactValue(__int128 v, int scale, bool decimal)
{
    const bool fits = v >= std::numeric_limits<qint64>::min() && v <= std::numeric_limits<qint64>::max();
    if (decimal)
        return fits ? QVariant(db::RowSet::decimalText(qint64(v), scale)) : QVariant(int128Text(v, scale));
    return fits ? QVariant(qlonglong(v)) : QVariant(int128Text(v, 0));
}

} // namespace

// The returned index identifies the field from then on. It is the position in three parallel lists
// (fields, hidden values, collapsed flags), so moving a field changes the order lists of the areas
// and not its index.
int PivotEngine::addField(const PivotField &field)
{
    m_fields.push_back(field);
    m_hidden.emplace_back();
    m_fieldCollapsed.push_back(0);
    const int index = int(m_fields.size()) - 1;
    m_order[int(field.area)].push_back(index);
    return index;
}

int PivotEngine::fieldIndex(const QString &column) const
{
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].column.compare(column, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QList<int> PivotEngine::fieldsIn(PivotArea area) const
{
    return m_order[int(area)];
}

// Takes the field out of its area and inserts it before the given position of the target area; a
// position outside the list appends it. The groups and sums already built stay as they are until
// the next rebuild.
void PivotEngine::moveField(int field, PivotArea area, int position)
{
    if (field < 0 || size_t(field) >= m_fields.size())
        return;
    QList<int> &from = m_order[int(m_fields[size_t(field)].area)];
    const int old = int(from.indexOf(field));
    from.removeAll(field);
    QList<int> &to = m_order[int(area)];
    // In the list A, B, C, moving A to position 2 means before C. With A removed C is at position
    // 1, so the position drops by one and the result is B, A, C.
    if (&from == &to && old >= 0 && position > old)
        --position; // the position was counted with the field still in place
    if (position < 0 || position > to.size())
        position = int(to.size());
    to.insert(position, field);
    m_fields[size_t(field)].area = area;
}

void PivotEngine::setSortOrder(int field, Qt::SortOrder order)
{
    // values uses the new order at once, while the built groups keep theirs until the next
    // rebuild.
    m_fields[size_t(field)].sort = order;
}

// Rows holding one of these values are left out at the next rebuild, whatever area the field is
// in. A null variant in the list hides the rows without a value.
void PivotEngine::setHiddenValues(int field, const QVariantList &values)
{
    m_hidden[size_t(field)] = values;
}

QVariantList PivotEngine::hiddenValues(int field) const
{
    return m_hidden[size_t(field)];
}

// Lists the distinct values of a field in its sort order, straight from the source. It needs no
// rebuild and ignores the filters, so hidden values are listed too.
QVariantList PivotEngine::values(int field) const
{
    QVariantList out;
    const int col = m_source ? m_source->indexOf(m_fields[size_t(field)].column) : -1;
    if (col < 0)
        return out;
    const FieldKeys k = fieldKeys(*m_source, col, m_fields[size_t(field)].sort);
    std::vector<int> byRank(k.rep.size());
    for (size_t id = 0; id < k.rep.size(); ++id)
        byRank[size_t(k.rank[id])] = int(id);
    for (int id : byRank) {
        const int r = k.rep[size_t(id)];
        out << (m_source->isNull(r, col) ? QVariant() : m_source->value(r, col));
    }
    return out;
}

// Names a group by the columns and values on its path, outermost first, because node numbers
// change with each rebuild. A null is written as a control character of its own, so it does not
// share a path with an empty text.
QString PivotEngine::pathKey(Axis axis, int node) const
{
    QString key;
    const std::vector<PivotNode> &nodes = m_axes[axis].nodes;
    for (int n = node; n > 0; n = nodes[size_t(n)].parent) {
        const PivotNode &p = nodes[size_t(n)];
        key.prepend(m_fields[size_t(p.field)].column + QLatin1Char('=')
                    + (p.value.isNull() ? QStringLiteral("\x1e") : p.value.toString()) + QLatin1Char('\x1f'));
    }
    return key;
}

// Recomputes everything from the source in numbered steps, each relying on the ones before. A
// source, field order, sort order or filter that has changed shows in the groups and sums after
// this call. Without a source both axes are left with their root alone and there are no sums.
void PivotEngine::rebuild()
{
    // expansion of single groups, kept by their values
    QSet<QString> opened[2], closed[2];
    for (int a = 0; a < 2; ++a) {
        const Axis_ &ax = m_axes[a];
        for (size_t n = 1; n < ax.nodes.size(); ++n) {
            // Only groups that differ from their field's own setting are remembered. This must
            // happen before the axes are reset below, as the paths are read from the old nodes.
            const bool byField = !m_fieldCollapsed[size_t(ax.nodes[n].field)];
            if (bool(ax.expanded[n]) != byField)
                (ax.expanded[n] ? opened[a] : closed[a]).insert(pathKey(Axis(a), int(n)));
        }
    }
    for (Axis_ &ax : m_axes)
        ax = Axis_();
    m_data.clear();
    m_sums.clear();
    m_cells.clear();
    m_dataFields.clear();
    for (int a = 0; a < 2; ++a) {
        m_axes[a].nodes.push_back(PivotNode());
        m_axes[a].expanded.push_back(1);
    }
    if (!m_source)
        return;
    const GridSource &s = *m_source;
    const int n = s.rowCount();
    const db::RowSet *plain = plainRows(&s);

    // 1. the values of the fields that group or filter. Those of a query result are kept for the
    // next rebuild over the same result (a field moved, a filter changed): the result cannot change,
    // and the copy held here keeps it from being freed while its keys are kept.
    if (!plain || m_keyRows.columnCount() == 0 || plain->columnCount() == 0
        || &m_keyRows.column(0) != &plain->column(0) || m_keyRows.rowCount() != plain->rowCount()) {
        // Keys from another result would index the wrong rows. The address of the first column
        // identifies the result, since a copy of a result shares its columns; a source that is not
        // a query result is keyed afresh at each rebuild.
        m_keyCache.clear();
        m_keyRows = plain ? *plain : db::RowSet();
    }
    std::vector<std::shared_ptr<const FieldKeys>> keys(m_fields.size());
    // Computes a field's keys when first asked for, so fields that neither group nor filter cost
    // nothing. It answers null when the source lacks the column, and the callers then skip the
    // field.
    auto keysOf = [&](int f) -> const FieldKeys * {
        const int col = s.indexOf(m_fields[size_t(f)].column);
        if (col < 0)
            return nullptr;
        if (!keys[size_t(f)]) {
            const Qt::SortOrder order = m_fields[size_t(f)].sort;
            // The order belongs to the cache key because the ranks depend on it, so a field sorted
            // the other way gets an entry of its own.
            const std::pair<int, int> cacheKey{col, int(order)};
            auto cached = plain ? m_keyCache.find(cacheKey) : m_keyCache.end();
            if (cached != m_keyCache.end())
                keys[size_t(f)] = cached->second;
            else {
                keys[size_t(f)] = std::make_shared<const FieldKeys>(fieldKeys(s, col, order));
                if (plain)
                    m_keyCache[cacheKey] = keys[size_t(f)];
            }
        }
        return keys[size_t(f)].get();
    };
    const QList<int> axisFields[2] = {m_order[int(PivotArea::Row)], m_order[int(PivotArea::Column)]};

    // 2. the filter
    std::vector<char> pass(size_t(n), 1);
    for (size_t f = 0; f < m_fields.size(); ++f) {
        if (m_hidden[f].isEmpty())
            continue;
        const FieldKeys *k = keysOf(int(f));
        if (!k)
            continue;
        const int col = s.indexOf(m_fields[f].column);
        // The filter is decided once per distinct value and then looked up by row: with 50
        // distinct values and 3 hidden ones that is 150 comparisons, however many rows there are.
        std::vector<char> hidden(k->rep.size(), 0);
        for (size_t id = 0; id < k->rep.size(); ++id) {
            const int r = k->rep[id];
            const QVariant v = s.isNull(r, col) ? QVariant() : s.value(r, col);
            for (const QVariant &h : m_hidden[f])
                if (sameValue(h, v, s.columnType(col)))
                    hidden[id] = 1;
        }
        for (int r = 0; r < n; ++r)
            if (hidden[size_t(k->id[size_t(r)])])
                pass[size_t(r)] = 0;
    }

    // 3. the groups of each axis, and each row's deepest group
    std::vector<int> rankOf[2]; // by node
    for (int a = 0; a < 2; ++a) {
        Axis_ &ax = m_axes[a];
        // The root has no value to rank; this entry keeps the ranks in step with the node numbers.
        rankOf[a].push_back(0);
        std::vector<const FieldKeys *> levels;
        std::vector<int> columns;
        for (int f : axisFields[a]) {
            const FieldKeys *k = keysOf(f);
            if (!k)
                continue;
            ax.fields << f;
            levels.push_back(k);
            columns.push_back(s.indexOf(m_fields[size_t(f)].column));
        }
        // Filtered rows keep -1, which drillDown relies on to leave them out.
        ax.leafOf.assign(size_t(n), -1);
        PivotKeyMap children;
        std::vector<int> nodeOf; // by key number
        for (int r = 0; r < n; ++r) {
            if (!pass[size_t(r)])
                continue;
            int node = 0;
            for (size_t level = 0; level < levels.size(); ++level) {
                const int id = levels[level]->id[size_t(r)];
                bool fresh = false;
                // The key pairs the parent group with the value, so the same value under two
                // parents gives two groups.
                const int kid = children.id(pairKey(node, id), &fresh);
                if (fresh) {
                    PivotNode p;
                    p.field = ax.fields[qsizetype(level)];
                    p.level = int(level);
                    const int rep = levels[level]->rep[size_t(id)];
                    if (!s.isNull(rep, columns[level]))
                        p.value = s.value(rep, columns[level]);
                    p.parent = node;
                    // The new node's number is the size of the list before it is appended, so both
                    // uses of it must come before the push_back of the node.
                    nodeOf.push_back(int(ax.nodes.size()));
                    ax.nodes[size_t(node)].children.push_back(int(ax.nodes.size()));
                    ax.nodes.push_back(p);
                    rankOf[a].push_back(levels[level]->rank[size_t(id)]);
                }
                node = nodeOf[size_t(kid)];
            }
            // With no fields on the axis the inner loop does not run and the row belongs to the
            // root.
            ax.leafOf[size_t(r)] = node;
        }
        for (PivotNode &p : ax.nodes)
            std::sort(p.children.begin(), p.children.end(),
                      [&](int x, int y) { return rankOf[a][size_t(x)] < rankOf[a][size_t(y)]; });
        // pre-order numbers
        int next = 0;
        // Numbers the nodes so that a group and all its descendants fill the range from pre to
        // last. If the root holds A and B, and A holds A1 and A2, then pre is 0 for the root, 1
        // for A, 2 and 3 for A1 and A2, and 4 for B; the last of A is 3.
        std::vector<std::pair<int, size_t>> stack{{0, 0}};
        ax.nodes[0].pre = next++;
        while (!stack.empty()) {
            auto &[node, child] = stack.back();
            PivotNode &p = ax.nodes[size_t(node)];
            if (child < p.children.size()) {
                // The child counter advances before emplace_back, which may move the stack and
                // leave the references node and child dangling.
                const int c = p.children[child++];
                ax.nodes[size_t(c)].pre = next++;
                stack.emplace_back(c, 0);
            } else {
                p.last = next - 1;
                stack.pop_back();
            }
        }
        ax.expanded.assign(ax.nodes.size(), 1);
        for (size_t i = 1; i < ax.nodes.size(); ++i) {
            ax.expanded[i] = !m_fieldCollapsed[size_t(ax.nodes[i].field)];
            // Paths are built only when there are exceptions to restore, as each one costs a
            // string per group. A group whose path is not found follows its field's setting.
            if (!opened[a].isEmpty() || !closed[a].isEmpty()) {
                const QString key = pathKey(Axis(a), int(i));
                if (opened[a].contains(key))
                    ax.expanded[i] = 1;
                else if (closed[a].contains(key))
                    ax.expanded[i] = 0;
            }
        }
    }

    // 4. the data fields: how each is summed
    for (int f : m_order[int(PivotArea::Data)]) {
        const int col = s.indexOf(m_fields[size_t(f)].column);
        if (col < 0)
            continue;
        // A type that none of the branches below names keeps the kind a new DataColumn starts
        // with.
        DataColumn d;
        d.column = col;
        const ColType t = s.columnType(col);
        if (t == ColType::Int || t == ColType::Bool || (t == ColType::Decimal && s.columnScale(col) >= 0)) {
            d.kind = SumKind::Exact;
            d.scale = t == ColType::Decimal ? s.columnScale(col) : 0;
        } else if (t == ColType::Decimal) {
            // decimals of any scale: exact at the largest scale found, when every value fits there
            d.kind = SumKind::Exact;
            // Finds the common scale: 1.5 and 2.125 give scale 3, so they are summed as 1500 +
            // 2125 = 3625. An exponent or a text over 30 characters ends the scan and makes the
            // column a sum of doubles.
            for (int r = 0; r < n && d.kind == SumKind::Exact; ++r) {
                if (s.isNull(r, col))
                    continue;
                const QString text = s.text(r, col);
                const qsizetype point = text.indexOf(QLatin1Char('.'));
                if (text.contains(QLatin1Char('e'), Qt::CaseInsensitive) || text.size() > 30)
                    d.kind = SumKind::Inexact;
                else if (point >= 0)
                    d.scale = std::max(d.scale, int(text.size() - point - 1));
            }
            // Ten to the 18th power still fits a signed 64-bit integer and ten to the 19th does
            // not, so a larger scale could not hold even the value 1.
            if (d.scale > 18)
                d.kind = SumKind::Inexact;
        } else if (t == ColType::Double)
            d.kind = SumKind::Inexact;
        // The data numbers that cell and dataType take are positions in this list. It skips fields
        // without a source column, so they can differ from positions in the data area.
        m_data.push_back(d);
        m_dataFields << f;
    }
    const size_t width = m_data.size();

    // 5. the cells of the deepest groups, row by row
    auto addRow = [&](Sum *sums, int r) {
        for (size_t i = 0; i < width; ++i) {
            const DataColumn &d = m_data[i];
            const db::RowSet::Column *column = plain ? &plain->column(d.column) : nullptr;
            if (column ? bool(column->nulls[size_t(r)]) : s.isNull(r, d.column))
                continue;
            Sum &sum = sums[i];
            // Nulls are skipped before this count, so a count of 0 tells a cell with nothing but
            // nulls from one whose values add up to 0.
            ++sum.count;
            switch (d.kind) {
            case SumKind::Exact:
                if (integral(s, d.column))
                    sum.exact += column ? column->ints[size_t(r)] : s.integer(r, d.column);
                else {
                    const QByteArray text = s.text(r, d.column).toLatin1();
                    int64_t v = 0;
                    // At scale 3 the value 10000000000000000 would need ten to the 19th power,
                    // beyond 64 bits, so it goes to the sum of doubles.
                    if (db::RowSet::parseDecimal(std::string_view(text.constData(), size_t(text.size())), d.scale, &v))
                        sum.exact += v;
                    else
                        sum.inexact += s.number(r, d.column); // does not fit: kept apart, added at the end
                }
                break;
            case SumKind::Inexact:
                sum.inexact += column && s.columnType(d.column) == ColType::Double ? column->doubles[size_t(r)]
                                                                                   : s.number(r, d.column);
                break;
            case SumKind::Count:
                break;
            }
        }
    };
    // Finds or creates the cell of two groups. The sums of cell c start at c * width, which holds
    // because the array grows by width for each new cell. Growing may move the array, so pointers
    // and references to sums must be taken after this call.
    auto cellOf = [&](int rowNode, int columnNode) {
        bool fresh = false;
        const int c = m_cells.id(pairKey(rowNode, columnNode), &fresh);
        if (fresh)
            m_sums.resize(m_sums.size() + width);
        return c;
    };
    const std::vector<int> &rowLeaf = m_axes[Rows].leafOf, &columnLeaf = m_axes[Columns].leafOf;
    for (int r = 0; r < n; ++r) {
        if (!pass[size_t(r)])
            continue;
        const int c = cellOf(rowLeaf[size_t(r)], columnLeaf[size_t(r)]);
        addRow(m_sums.data() + size_t(c) * width, r);
    }

    // 6. every subtotal and total from the cells of the deepest groups
    std::vector<std::pair<int, int>> leaves(m_cells.size());
    {
        std::vector<char> seen(m_cells.size(), 0);
        for (int r = 0; r < n; ++r) {
            if (!pass[size_t(r)])
                continue;
            const int c = m_cells.find(pairKey(rowLeaf[size_t(r)], columnLeaf[size_t(r)]));
            if (!seen[size_t(c)]) {
                seen[size_t(c)] = 1;
                leaves[size_t(c)] = {rowLeaf[size_t(r)], columnLeaf[size_t(r)]};
            }
        }
    }
    const std::vector<PivotNode> &rowNodes = m_axes[Rows].nodes, &columnNodes = m_axes[Columns].nodes;
    for (size_t leaf = 0; leaf < leaves.size(); ++leaf) {
        // The index doubles as the cell number, since these cells were created first. A total
        // involves at least one group that is not deepest, so these sums do not change while they
        // are being read.
        const auto [rl, cl] = leaves[leaf];
        for (int ra = rl; ra >= 0; ra = rowNodes[size_t(ra)].parent)
            for (int ca = cl; ca >= 0; ca = columnNodes[size_t(ca)].parent) {
                // The cell already holds its own sum. With two row fields and one column field
                // there are 3 * 2 = 6 pairs of ancestors, of which this one is skipped and five
                // receive the sum.
                if (ra == rl && ca == cl)
                    continue;
                const int target = cellOf(ra, ca);
                for (size_t i = 0; i < width; ++i) {
                    const Sum &from = m_sums[leaf * width + i];
                    Sum &to = m_sums[size_t(target) * width + i];
                    to.exact += from.exact;
                    to.inexact += from.inexact;
                    to.count += from.count;
                }
            }
    }
}

// Levels count from 0 at the outermost field. A node already at or above the level is returned
// unchanged, and a negative level leads to the root.
int PivotEngine::ancestorAt(Axis axis, int node, int level) const
{
    const std::vector<PivotNode> &nodes = m_axes[axis].nodes;
    while (node > 0 && nodes[size_t(node)].level > level)
        node = nodes[size_t(node)].parent;
    return node;
}

bool PivotEngine::isExpanded(Axis axis, int node) const
{
    return m_axes[axis].expanded.at(size_t(node));
}

// The root cannot be collapsed, and a number outside the axis is ignored. The next call of lines
// shows the change; no rebuild is needed.
void PivotEngine::setExpanded(Axis axis, int node, bool expanded)
{
    if (node > 0 && size_t(node) < m_axes[axis].expanded.size())
        m_axes[axis].expanded[size_t(node)] = expanded;
}

// Sets the default that the next rebuild gives to new groups of this field and overrides what was
// set on its single groups.
void PivotEngine::setFieldExpanded(int field, bool expanded)
{
    m_fieldCollapsed[size_t(field)] = !expanded;
    for (Axis_ &ax : m_axes)
        for (size_t i = 1; i < ax.nodes.size(); ++i)
            if (ax.nodes[i].field == field)
                ax.expanded[i] = expanded;
}

void PivotEngine::setAllExpanded(bool expanded)
{
    for (size_t f = 0; f < m_fields.size(); ++f)
        setFieldExpanded(int(f), expanded);
}

// Walks the tree in display order. With totals at Far, an open A holding A1 and A2 and a collapsed
// B give the lines A1, A2, total of A, B, grand total; with Near each total precedes its children.
// Placements other than these two leave the total lines out.
void PivotEngine::emitLines(Axis axis, int node, bool expandAll, std::vector<PivotLine> &out) const
{
    const Axis_ &ax = m_axes[axis];
    const PivotNode &p = ax.nodes[size_t(node)];
    const TotalsPlacement totals = m_totals[axis];
    // Without fields the root is the axis's single line, shown whatever the placement of totals,
    // so that the other axis still has something to cross.
    if (node == 0 && ax.fields.isEmpty()) {
        out.push_back({PivotLine::GrandTotal, 0});
        return;
    }
    // The root is exempt: when no row passes the filter it has no children, yet its grand total
    // line must still follow the placement below.
    if (node != 0 && (p.children.empty() || (!expandAll && !ax.expanded[size_t(node)]))) {
        out.push_back({PivotLine::Group, node});
        return;
    }
    const PivotLine::Kind kind = node == 0 ? PivotLine::GrandTotal : PivotLine::Total;
    if (totals == TotalsPlacement::Near)
        out.push_back({kind, node});
    for (int c : p.children)
        emitLines(axis, c, expandAll, out);
    if (totals == TotalsPlacement::Far)
        out.push_back({kind, node});
}

std::vector<PivotLine> PivotEngine::lines(Axis axis, bool expandAll) const
{
    std::vector<PivotLine> out;
    emitLines(axis, 0, expandAll, out);
    return out;
}

int PivotEngine::cellIndex(int rowNode, int columnNode) const
{
    return m_cells.find(pairKey(rowNode, columnNode));
}

// Returns an empty value when the data number is out of range, when no row joins the two groups,
// or when the rows that do hold only nulls.
QVariant PivotEngine::cell(int rowNode, int columnNode, int data) const
{
    ++m_reads;
    if (data < 0 || size_t(data) >= m_data.size())
        return {};
    const int c = cellIndex(rowNode, columnNode);
    if (c < 0)
        return {};
    const Sum &sum = m_sums[size_t(c) * m_data.size() + size_t(data)];
    if (sum.count == 0)
        return {};
    const DataColumn &d = m_data[size_t(data)];
    switch (d.kind) {
    case SumKind::Exact:
        // Both parts are joined as a double: at scale 2 an exact 1050 and an inexact 3.5 give 10.5
        // + 3.5 = 14.
        if (sum.inexact != 0) // a value beyond the exact range was met
            return double(sum.exact) / std::pow(10.0, d.scale) + sum.inexact;
        return exactValue(sum.exact, d.scale, m_source->columnType(d.column) == ColType::Decimal);
    case SumKind::Inexact:
        return sum.inexact;
    case SumKind::Count:
        return qlonglong(sum.count);
    }
    return {};
}

db::ColType PivotEngine::dataType(int data) const
{
    const DataColumn &d = m_data.at(size_t(data));
    switch (d.kind) {
    // Sums of Bool columns are reported as Int, since they count the true values.
    case SumKind::Exact: return m_source->columnType(d.column) == ColType::Decimal ? ColType::Decimal : ColType::Int;
    case SumKind::Inexact: return ColType::Double;
    case SumKind::Count: return ColType::Int;
    }
    return ColType::Double;
}

QString PivotEngine::cellText(int rowNode, int columnNode, int data) const
{
    const QVariant v = cell(rowNode, columnNode, data);
    // This also stops a data number out of range before it is used to index the field list.
    if (!v.isValid())
        return {};
    return displayText(v, dataType(data), m_fields[size_t(m_dataFields[data])].format);
}

QString PivotEngine::groupText(Axis axis, int node) const
{
    const PivotNode &p = m_axes[axis].nodes.at(size_t(node));
    if (node == 0)
        return QStringLiteral("Total general");
    const PivotField &f = m_fields[size_t(p.field)];
    // The value is formatted by the type of its source column, as the grid's own cells are.
    const int col = m_source->indexOf(f.column);
    return displayText(p.value, col < 0 ? ColType::Text : m_source->columnType(col), f.format);
}

// Returns the source rows behind a cell, in ascending order, for totals as well as for single
// groups. A row belongs when its deepest group lies in the pre to last range of the asked group on
// both axes, which avoids walking up the parents.
std::vector<int> PivotEngine::drillDown(int rowNode, int columnNode) const
{
    std::vector<int> out;
    const Axis_ &rows = m_axes[Rows], &columns = m_axes[Columns];
    // The cast turns a negative number into a huge one, so one comparison rejects both ends;
    // before the first rebuild it rejects everything.
    if (size_t(rowNode) >= rows.nodes.size() || size_t(columnNode) >= columns.nodes.size())
        return out;
    const PivotNode &rn = rows.nodes[size_t(rowNode)], &cn = columns.nodes[size_t(columnNode)];
    for (size_t r = 0; r < rows.leafOf.size(); ++r) {
        const int rl = rows.leafOf[r], cl = columns.leafOf[r];
        // The filter is common to both axes, so testing the row axis is enough.
        if (rl < 0)
            continue;
        const int rp = rows.nodes[size_t(rl)].pre, cp = columns.nodes[size_t(cl)].pre;
        if (rp >= rn.pre && rp <= rn.last && cp >= cn.pre && cp <= cn.last)
            out.push_back(int(r));
    }
    return out;
}

// Total lines are left out of the summary, as they would repeat amounts that the group lines
// already carry. An axis without fields has a grand total line alone, which then has to count.
bool PivotEngine::isCellLine(Axis axis, const PivotLine &line) const
{
    return line.kind == PivotLine::Group || m_axes[axis].fields.isEmpty();
}

// Writes the visible groups as a flat table: row fields, column fields, then data fields. It
// follows the current expansion, so a collapsed group gives one line in place of its children.
// Pairs of groups that no row joins are written too, with empty amounts.
db::RowSet PivotEngine::summary() const
{
    db::RowSet::Builder b;
    if (!m_source)
        return b.finish();
    for (int a = 0; a < 2; ++a)
        for (int f : m_axes[a].fields) {
            const int col = m_source->indexOf(m_fields[size_t(f)].column);
            b.addColumn(m_fields[size_t(f)].column, m_source->columnType(col), m_source->columnScale(col));
        }
    for (size_t d = 0; d < m_data.size(); ++d)
        b.addColumn(m_fields[size_t(m_dataFields[qsizetype(d)])].column, dataType(int(d)),
                    m_data[d].kind == SumKind::Exact ? m_data[d].scale : -1);
    const std::vector<PivotLine> rowLines = lines(Rows), columnLines = lines(Columns);
    // the values of a group and its parents by level, nulls below a collapsed group
    auto setPath = [&](Axis axis, int node, int first) {
        const Axis_ &ax = m_axes[axis];
        QVariantList values(ax.fields.size());
        for (int n = node; n > 0; n = ax.nodes[size_t(n)].parent)
            values[ax.nodes[size_t(n)].level] = ax.nodes[size_t(n)].value;
        for (qsizetype level = 0; level < values.size(); ++level)
            b.set(first + int(level), values[level]);
    };
    // With two row fields and one column field, the column field is column 2 and the data starts
    // at column 3.
    const int columnFirst = int(m_axes[Rows].fields.size());
    const int dataFirst = columnFirst + int(m_axes[Columns].fields.size());
    for (const PivotLine &rl : rowLines) {
        if (!isCellLine(Rows, rl))
            continue;
        for (const PivotLine &cl : columnLines) {
            if (!isCellLine(Columns, cl))
                continue;
            setPath(Rows, rl.node, 0);
            setPath(Columns, cl.node, columnFirst);
            for (size_t d = 0; d < m_data.size(); ++d)
                b.set(dataFirst + int(d), cell(rl.node, cl.node, int(d)));
            b.endRow();
        }
    }
    return b.finish();
}

} // namespace ui
