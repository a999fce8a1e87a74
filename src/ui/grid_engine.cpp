#include "ui/grid_engine.h"

#include "ui/grid_format.h"

#include <QCollator>
#include <QHash>
#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <string_view>
#include <typeinfo>
#include <unordered_map>

namespace ui {

using db::ColType;

QString summaryKindName(SummaryKind kind)
{
    switch (kind) {
    case SummaryKind::Sum: return QStringLiteral("sum");
    case SummaryKind::Min: return QStringLiteral("min");
    case SummaryKind::Max: return QStringLiteral("max");
    case SummaryKind::Count: return QStringLiteral("count");
    case SummaryKind::Average: return QStringLiteral("average");
    case SummaryKind::None: break;
    }
    return QStringLiteral("none");
}

SummaryKind summaryKindFromName(const QString &name)
{
    for (SummaryKind k : {SummaryKind::Sum, SummaryKind::Min, SummaryKind::Max, SummaryKind::Count, SummaryKind::Average})
        if (summaryKindName(k) == name)
            return k;
    return SummaryKind::None;
}

namespace {

// likeMatch on a text and a pattern both already in lower case.
bool likeMatchLower(const QString &t, const QString &p)
{
    // Iterative wildcard match with backtracking on the last %.
    int ti = 0, pi = 0, star = -1, mark = 0;
    while (ti < t.size()) {
        if (pi < p.size() && (p[pi] == QLatin1Char('_') || p[pi] == t[ti])) {
            ++ti;
            ++pi;
        } else if (pi < p.size() && p[pi] == QLatin1Char('%')) {
            star = pi++;
            mark = ti;
        } else if (star >= 0) {
            pi = star + 1;
            ti = ++mark;
        } else
            return false;
    }
    while (pi < p.size() && p[pi] == QLatin1Char('%'))
        ++pi;
    return pi == p.size();
}

} // namespace

bool likeMatch(const QString &text, const QString &pattern)
{
    return likeMatchLower(text.toLower(), pattern.toLower());
}

QString describeFilter(const QList<FilterCondition> &conditions, const std::function<QString(const QString &)> &caption)
{
    QStringList parts;
    for (const FilterCondition &c : conditions) {
        const QString field = QLatin1Char('[') + caption(c.field) + QLatin1Char(']');
        const QString value = c.value.metaType().id() == QMetaType::QString
            ? QLatin1Char('\'') + c.value.toString() + QLatin1Char('\'')
            : c.value.toString();
        switch (c.op) {
        case FilterOp::Equal: parts << field + QStringLiteral(" = ") + value; break;
        case FilterOp::NotEqual: parts << field + QStringLiteral(" <> ") + value; break;
        case FilterOp::Less: parts << field + QStringLiteral(" < ") + value; break;
        case FilterOp::LessOrEqual: parts << field + QStringLiteral(" <= ") + value; break;
        case FilterOp::Greater: parts << field + QStringLiteral(" > ") + value; break;
        case FilterOp::GreaterOrEqual: parts << field + QStringLiteral(" >= ") + value; break;
        case FilterOp::Like: parts << field + QStringLiteral(" like ") + value; break;
        case FilterOp::NotLike: parts << field + QStringLiteral(" not like ") + value; break;
        case FilterOp::IsNull: parts << field + QStringLiteral(" este vid"); break;
        case FilterOp::IsNotNull: parts << field + QStringLiteral(" nu este vid"); break;
        }
    }
    return parts.join(QStringLiteral(" si "));
}

namespace {

// Compares a cell with a filter value; <0, 0, >0.
int compareCell(const GridSource &s, int row, int col, const QVariant &v)
{
    switch (s.columnType(col)) {
    case ColType::Int:
    case ColType::Bool: {
        const qint64 a = s.integer(row, col), b = v.toLongLong();
        return a < b ? -1 : a > b;
    }
    case ColType::Double:
    case ColType::Decimal: {
        const double a = s.number(row, col), b = v.toDouble();
        return a < b ? -1 : a > b;
    }
    case ColType::Date: {
        const qint64 a = s.integer(row, col), b = v.toDate().toJulianDay();
        return a < b ? -1 : a > b;
    }
    case ColType::DateTime: {
        const qint64 a = s.integer(row, col), b = v.toDateTime().toMSecsSinceEpoch();
        return a < b ? -1 : a > b;
    }
    default:
        return QString::compare(s.text(row, col), v.toString(), Qt::CaseInsensitive);
    }
}

} // namespace

bool GridEngine::matches(int row, const FilterCondition &c) const
{
    const int col = m_source->indexOf(c.field);
    if (col < 0)
        return true;
    const bool null = m_source->isNull(row, col);
    switch (c.op) {
    case FilterOp::IsNull: return null;
    case FilterOp::IsNotNull: return !null;
    case FilterOp::Like: return !null && likeMatch(m_source->text(row, col), c.value.toString());
    case FilterOp::NotLike: return null || !likeMatch(m_source->text(row, col), c.value.toString());
    default: break;
    }
    if (null || !c.value.isValid() || c.value.isNull())
        return c.op == FilterOp::NotEqual && null != (!c.value.isValid() || c.value.isNull());
    const int r = compareCell(*m_source, row, col, c.value);
    switch (c.op) {
    case FilterOp::Equal: return r == 0;
    case FilterOp::NotEqual: return r != 0;
    case FilterOp::Less: return r < 0;
    case FilterOp::LessOrEqual: return r <= 0;
    case FilterOp::Greater: return r > 0;
    case FilterOp::GreaterOrEqual: return r >= 0;
    default: return true;
    }
}

int GridEngine::compareRows(int a, int b, int col) const
{
    const GridSource &s = *m_source;
    const bool na = s.isNull(a, col), nb = s.isNull(b, col);
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1); // nulls first
    switch (s.columnType(col)) {
    case ColType::Int:
    case ColType::Bool:
    case ColType::Date:
    case ColType::DateTime:
    case ColType::Time: {
        const qint64 x = s.integer(a, col), y = s.integer(b, col);
        return x < y ? -1 : x > y;
    }
    case ColType::Decimal:
        if (s.columnScale(col) >= 0) {
            const qint64 x = s.integer(a, col), y = s.integer(b, col);
            return x < y ? -1 : x > y;
        }
        [[fallthrough]];
    case ColType::Double: {
        const double x = s.number(a, col), y = s.number(b, col);
        return x < y ? -1 : x > y;
    }
    default:
        return 0; // texts are compared through their sort keys
    }
}

void GridEngine::rebuild()
{
    m_rows.clear();
    m_groups.clear();
    m_top.clear();
    m_position.clear();
    if (!m_source)
        return;
    const GridSource &s = *m_source;
    const int n = s.rowCount();

    // 1. filter
    QList<FilterCondition> active;
    if (m_filterActive)
        for (const FilterCondition &c : m_filter)
            if (s.indexOf(c.field) >= 0)
                active << c;
    m_rows.reserve(size_t(n));
    for (int r = 0; r < n; ++r) {
        bool ok = true;
        if (s.pinned(r)) {
            m_rows.push_back(r);
            continue;
        }
        for (const FilterCondition &c : active)
            if (!matches(r, c)) {
                ok = false;
                break;
            }
        if (ok)
            m_rows.push_back(r);
    }

    // 2. sort: grouped columns first (ascending unless the sort says otherwise), then the sort keys
    struct Key {
        int column;
        bool descending;
        std::vector<int> rank; // texts: rank of each row's value in collation order
    };
    std::vector<Key> keys;
    QStringList seen;
    auto addKey = [&](const QString &field, Qt::SortOrder order) {
        const int col = s.indexOf(field);
        if (col < 0 || seen.contains(field, Qt::CaseInsensitive))
            return;
        seen << field;
        Key k{col, order == Qt::DescendingOrder, {}};
        const ColType t = s.columnType(col);
        if (t == ColType::Text || t == ColType::Bytes) {
            // distinct values, collated once, then ranked
            QHash<QString, int> index;
            std::vector<QString> values;
            std::vector<int> valueOf(size_t(n), -1);
            for (int r : m_rows) {
                if (s.isNull(r, col))
                    continue;
                const QString v = s.text(r, col);
                auto it = index.constFind(v);
                int id;
                if (it == index.constEnd()) {
                    id = int(values.size());
                    index.insert(v, id);
                    values.push_back(v);
                } else
                    id = *it;
                valueOf[size_t(r)] = id;
            }
            std::vector<int> order(values.size());
            std::iota(order.begin(), order.end(), 0);
            QCollator collator;
            collator.setCaseSensitivity(Qt::CaseInsensitive);
            collator.setNumericMode(false);
            std::sort(order.begin(), order.end(), [&](int x, int y) {
                const int c = collator.compare(values[size_t(x)], values[size_t(y)]);
                return c != 0 ? c < 0 : values[size_t(x)] < values[size_t(y)];
            });
            std::vector<int> rankOfValue(values.size());
            for (size_t i = 0; i < order.size(); ++i)
                rankOfValue[size_t(order[i])] = int(i) + 1;
            k.rank.assign(size_t(n), 0);
            for (int r : m_rows)
                k.rank[size_t(r)] = valueOf[size_t(r)] < 0 ? 0 : rankOfValue[size_t(valueOf[size_t(r)])];
        }
        keys.push_back(std::move(k));
    };
    for (const QString &g : m_groupBy) {
        Qt::SortOrder order = Qt::AscendingOrder;
        for (const SortKey &sk : m_sort)
            if (sk.field.compare(g, Qt::CaseInsensitive) == 0)
                order = sk.order;
        addKey(g, order);
    }
    const size_t groupKeys = keys.size();
    for (const SortKey &sk : m_sort)
        addKey(sk.field, sk.order);
    if (!keys.empty()) {
        std::stable_sort(m_rows.begin(), m_rows.end(), [&](int a, int b) {
            for (const Key &k : keys) {
                int c = k.rank.empty() ? compareRows(a, b, k.column)
                                       : (k.rank[size_t(a)] < k.rank[size_t(b)] ? -1 : k.rank[size_t(a)] > k.rank[size_t(b)]);
                if (c != 0)
                    return k.descending ? c > 0 : c < 0;
            }
            return false;
        });
    }

    // 3. groups: runs of equal values, level by level
    if (groupKeys == 0)
        return;
    auto same = [&](const Key &k, int a, int b) {
        return k.rank.empty() ? compareRows(a, b, k.column) == 0 : k.rank[size_t(a)] == k.rank[size_t(b)];
    };
    std::function<void(int, int, int, int)> split = [&](int level, int first, int last, int parent) {
        const Key &k = keys[size_t(level)];
        int start = first;
        while (start < last) {
            int end = start + 1;
            while (end < last && same(k, m_rows[size_t(start)], m_rows[size_t(end)]))
                ++end;
            GridGroup g;
            g.level = level;
            g.column = k.column;
            g.value = s.value(m_rows[size_t(start)], k.column);
            g.first = start;
            g.last = end;
            g.parent = parent;
            const int index = int(m_groups.size());
            m_groups.push_back(g);
            if (parent < 0)
                m_top.push_back(index);
            else
                m_groups[size_t(parent)].children.push_back(index);
            if (size_t(level + 1) < groupKeys)
                split(level + 1, start, end, index);
            start = end;
        }
    };
    split(0, 0, int(m_rows.size()), -1);
}

int GridEngine::positionOf(int sourceRow) const
{
    if (m_position.size() != size_t(m_source ? m_source->rowCount() : 0)) {
        m_position.assign(size_t(m_source ? m_source->rowCount() : 0), -1);
        for (size_t i = 0; i < m_rows.size(); ++i)
            m_position[size_t(m_rows[i])] = int(i);
    }
    return sourceRow >= 0 && size_t(sourceRow) < m_position.size() ? m_position[size_t(sourceRow)] : -1;
}

QVariant GridEngine::summary(int col, SummaryKind kind, int first, int last) const
{
    if (kind == SummaryKind::None || !m_source || col < 0)
        return {};
    const GridSource &s = *m_source;
    if (kind == SummaryKind::Count) {
        qlonglong count = 0;
        for (int i = first; i < last; ++i)
            if (!s.isNull(m_rows[size_t(i)], col))
                ++count;
        return count;
    }
    const ColType t = s.columnType(col);
    const bool exact = t == ColType::Decimal && s.columnScale(col) >= 0;
    if (exact || t == ColType::Int || t == ColType::Bool) {
        __int128 total = 0;
        qint64 lo = 0, hi = 0;
        qlonglong count = 0;
        for (int i = first; i < last; ++i) {
            const int r = m_rows[size_t(i)];
            if (s.isNull(r, col))
                continue;
            const qint64 v = s.integer(r, col);
            if (count == 0 || v < lo)
                lo = v;
            if (count == 0 || v > hi)
                hi = v;
            total += v;
            ++count;
        }
        if (count == 0)
            return {};
        const int scale = exact ? s.columnScale(col) : 0;
        auto asValue = [&](__int128 v) -> QVariant {
            if (exact) {
                if (v > INT64_MAX || v < INT64_MIN)
                    return double(v) / std::pow(10.0, scale);
                return db::RowSet::decimalText(qint64(v), scale);
            }
            return qlonglong(v);
        };
        switch (kind) {
        case SummaryKind::Sum: return asValue(total);
        case SummaryKind::Min: return asValue(lo);
        case SummaryKind::Max: return asValue(hi);
        case SummaryKind::Average: return double(total) / std::pow(10.0, scale) / double(count);
        default: return {};
        }
    }
    if (t == ColType::Double || t == ColType::Decimal) {
        double total = 0, lo = 0, hi = 0;
        qlonglong count = 0;
        for (int i = first; i < last; ++i) {
            const int r = m_rows[size_t(i)];
            if (s.isNull(r, col))
                continue;
            const double v = s.number(r, col);
            if (count == 0 || v < lo)
                lo = v;
            if (count == 0 || v > hi)
                hi = v;
            total += v;
            ++count;
        }
        if (count == 0)
            return {};
        switch (kind) {
        case SummaryKind::Sum: return total;
        case SummaryKind::Min: return lo;
        case SummaryKind::Max: return hi;
        case SummaryKind::Average: return total / double(count);
        default: return {};
        }
    }
    // Dates and texts: min and max only.
    if (kind != SummaryKind::Min && kind != SummaryKind::Max)
        return {};
    int best = -1;
    for (int i = first; i < last; ++i) {
        const int r = m_rows[size_t(i)];
        if (s.isNull(r, col))
            continue;
        if (best < 0)
            best = r;
        else {
            int c;
            if (t == ColType::Text)
                c = QString::compare(s.text(r, col), s.text(best, col), Qt::CaseInsensitive);
            else
                c = compareRows(r, best, col);
            if ((kind == SummaryKind::Min && c < 0) || (kind == SummaryKind::Max && c > 0))
                best = r;
        }
    }
    return best < 0 ? QVariant() : s.value(best, col);
}

} // namespace ui
