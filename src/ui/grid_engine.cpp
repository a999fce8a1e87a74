/*
 * Turns a grid source's rows into the filtered, sorted and grouped order that a grid shows.
 * rebuild() fills m_rows with source row numbers in display order and m_groups with ranges of
 * positions in that list; positionOf(), summary() and ratio() then read m_rows, so they answer for
 * the last rebuild. Filtering and sorting try to reduce each cell to an integer or to one answer
 * per distinct text, and ask the source cell by cell otherwise. When the source is a plain query
 * result its columns are read directly, which must give the same results as going through the
 * source.
 */
#include "ui/grid_engine.h"

#include "ui/grid_format.h"
#include "ui/grid_values.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QThread>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <bit>
#include <memory>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>
#include <string_view>
#include <typeinfo>

namespace ui {

using db::ColType;

// The names are the inverse of summaryKindFromName(), which searches by calling this function, so
// a name changed here changes there too. None and values outside the enum both give "none".
QString summaryKindName(SummaryKind kind)
{
    switch (kind) {
    case SummaryKind::Sum: return QStringLiteral("sum");
    case SummaryKind::Min: return QStringLiteral("min");
    case SummaryKind::Max: return QStringLiteral("max");
    case SummaryKind::Count: return QStringLiteral("count");
    case SummaryKind::Average: return QStringLiteral("average");
    case SummaryKind::Ratio: return QStringLiteral("ratio");
    case SummaryKind::None: break;
    }
    return QStringLiteral("none");
}

// The comparison is exact, case included. An unknown or empty name gives None, and so does "none"
// itself, which is why None is missing from the list; a new kind has to be added to it to be
// found.
SummaryKind summaryKindFromName(const QString &name)
{
    for (SummaryKind k : {SummaryKind::Sum, SummaryKind::Min, SummaryKind::Max, SummaryKind::Count, SummaryKind::Average,
                          SummaryKind::Ratio})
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
    // Example: text "abcbd", pattern "a%bd". After "a" the % is noted with mark 1; "b" matches,
    // but "c" is not "d", so the scan goes back behind the % with mark 2, then 3, where "bd"
    // matches to the end.
    while (ti < t.size()) {
        if (pi < p.size() && (p[pi] == QLatin1Char('_') || p[pi] == t[ti])) {
            ++ti;
            ++pi;
        } else if (pi < p.size() && p[pi] == QLatin1Char('%')) {
            star = pi++;
            mark = ti;
        } else if (star >= 0) {
            // Mismatch after a %: let that % cover one more character and try the rest of the
            // pattern again from there. Going back to the last % is enough, as an earlier one
            // could gain nothing by taking more.
            pi = star + 1;
            ti = ++mark;
        } else
            return false;
    }
    // The text is used up, so what is left of the pattern may be nothing but %, each standing for
    // no characters. This is how an empty text passes the pattern "%".
    while (pi < p.size() && p[pi] == QLatin1Char('%'))
        ++pi;
    return pi == p.size();
}

} // namespace

// Lowers both sides on each call. Code that tests many rows lowers the pattern once and calls
// likeMatchLower() itself.
bool likeMatch(const QString &text, const QString &pattern)
{
    return likeMatchLower(text.toLower(), pattern.toLower());
}

// Builds one part per condition, in list order, and an empty list gives an empty text. Text values
// are quoted and others are not: a field captioned Name compared with the text Ana reads [Name] =
// 'Ana', while a number 5 reads [Name] = 5.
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

bool textual(ColType t)
{
    return t == ColType::Text || t == ColType::Bytes;
}

// Compares a cell with a filter value; <0, 0, >0.
int compareCell(const GridSource &s, int row, int col, const QVariant &v)
{
    // Expects a cell that is not null and a valid value; passes() settles the other cases first.
    // The column's type decides how the filter value is converted, so a text "12" against an Int
    // column is compared as the number 12.
    switch (s.columnType(col)) {
    case ColType::Int:
    case ColType::Bool: {
        const qint64 a = s.integer(row, col), b = v.toLongLong();
        // Compared rather than subtracted, since the difference of two 64-bit values can overflow.
        return a < b ? -1 : a > b;
    }
    case ColType::Double:
    case ColType::Decimal: {
        const double a = s.number(row, col), b = v.toDouble();
        return a < b ? -1 : a > b;
    }
    case ColType::Date: {
        // Date cells come as Julian day numbers and DateTime cells as milliseconds since the
        // epoch, so the filter value is brought to the same unit before comparing.
        const qint64 a = s.integer(row, col), b = v.toDate().toJulianDay();
        return a < b ? -1 : a > b;
    }
    case ColType::DateTime: {
        const qint64 a = s.integer(row, col), b = v.toDateTime().toMSecsSinceEpoch();
        return a < b ? -1 : a > b;
    }
    // Column types without a case above, Text and Time among them, are compared by their text,
    // ignoring case.
    default:
        return QString::compare(s.text(row, col), v.toString(), Qt::CaseInsensitive);
    }
}

// The text a Like condition reads from a cell: a text column's own text; of a number, date or
// flag, the text the grid shows for it (shown: the column's display format, null for the value's
// own text).
QString likeText(const GridSource &s, int row, int col, const QString *shown)
{
    const ColType type = s.columnType(col);
    if (!shown || textual(type))
        return s.text(row, col);
    return displayText(s.value(row, col), type, *shown);
}

// Whether a source row passes a condition on column col. lowerPattern: the Like pattern in lower case.
bool passes(const GridSource &s, int row, int col, const FilterCondition &c, const QString &lowerPattern,
            const QString *shown = nullptr)
{
    // Nulls are settled before any value is read. A null cell fails Like but passes NotLike, so
    // the two stay exact opposites for each row.
    const bool null = s.isNull(row, col);
    switch (c.op) {
    case FilterOp::IsNull: return null;
    case FilterOp::IsNotNull: return !null;
    case FilterOp::Like: return !null && likeMatchLower(likeText(s, row, col, shown).toLower(), lowerPattern);
    case FilterOp::NotLike: return null || !likeMatchLower(likeText(s, row, col, shown).toLower(), lowerPattern);
    default: break;
    }
    // With a null on either side just NotEqual can pass, and then only when exactly one side is
    // null: a null cell against <> 5 passes, a null cell against <> null does not. Equal with a
    // null value matches no row; IsNull is the test for that.
    if (null || !c.value.isValid() || c.value.isNull())
        return c.op == FilterOp::NotEqual && null != (!c.value.isValid() || c.value.isNull());
    const int r = compareCell(s, row, col, c.value);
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

// One active condition of a rebuild. On a text column of a query result the answer depends on the
// value only, so it is worked out once per distinct value.
struct ActiveCondition {
    // Borrowed from the engine's filter list, as shown is borrowed from a list local to rebuild().
    // Both must outlive this object, which therefore lives no longer than one rebuild.
    const FilterCondition *condition;
    int column;
    QString lowerPattern;
    const db::RowSet::Column *texts = nullptr;
    TextIds ids;
    // Indexed by dictionary code when the column has a dictionary, otherwise by the id that ids
    // gives the text. A column is of one sort or the other, so the two numberings do not mix.
    std::vector<char> answers; // by id
    const QString *shown = nullptr;  // Like on a number, date or flag: the column's display format
    bool byInteger = false;          // ... whose shown text follows from its integer value alone
    QHash<qint64, char> shownAnswers;

    bool test(const GridSource &s, int row)
    {
        // Many rows often share a value, and formatting it for display costs far more than a hash
        // lookup, so each distinct integer is formatted and matched once. Null cells have no
        // integer to stand for them and go on to passes().
        if (shown && byInteger && !s.isNull(row, column)) {
            const qint64 key = s.integer(row, column);
            auto it = shownAnswers.constFind(key);
            if (it == shownAnswers.constEnd())
                it = shownAnswers.insert(key, passes(s, row, column, *condition, lowerPattern, shown));
            return *it;
        }
        // A null cell has no text to look up, so it is answered by passes() without touching the
        // remembered answers.
        if (!texts || texts->nulls[size_t(row)])
            return passes(s, row, column, *condition, lowerPattern, shown);
        if (texts->dictionary) {
            const size_t code = texts->codes[size_t(row)];
            // Sized on first use, so that a condition which is not reached, because an earlier one
            // rejects the rows, costs nothing. Entries hold 0 or 1 once known.
            if (answers.empty())
                answers.assign(texts->distinctCount(), 2); // 2: not yet worked out
            if (answers[code] == 2)
                answers[code] = passes(s, row, column, *condition, lowerPattern);
            return answers[code];
        }
        const size_t id = size_t(ids.id(texts->view(size_t(row))));
        // Counts on ids being handed out as 0, 1, 2 and so on in order of first sight: a new text
        // then has the id equal to the present size, and its answer is appended in exactly that
        // place.
        if (id == answers.size())
            answers.push_back(passes(s, row, column, *condition, lowerPattern));
        return answers[id];
    }
};

// A double as a 64-bit integer of the same order (-0 and +0 alike).
int64_t orderedBits(double d)
{
    // Negative zero compares equal to 0 and is replaced by positive zero. Left alone, its bits
    // would come out as -1 below, and equal numbers would sort apart and form two groups.
    if (d == 0)
        d = 0;
    // Positive doubles already order like their bits. For negative ones a larger magnitude gives
    // larger bits, so the 63 bits under the sign are flipped to reverse them: -2.0 becomes
    // 0xBFFFFFFFFFFFFFFF and -1.0 becomes 0xC00FFFFFFFFFFFFF, which as signed integers stand in
    // the right order.
    const int64_t bits = std::bit_cast<int64_t>(d);
    return bits < 0 ? bits ^ std::numeric_limits<int64_t>::max() : bits;
}

// Stands for null in a numeric sort key, being the least integer so that nulls come first. A real
// value may equal it; rebuild() watches for that and then gives up the integer key for that
// column.
constexpr int64_t nullKey = std::numeric_limits<int64_t>::min();

// std::sort on every core for long ranges: parts sorted side by side, then merged pairwise.
template <typename It, typename Less>
void parallelSort(It first, It last, Less less)
{
    const size_t n = size_t(last - first);
    // One part per 32768 values, at most one per core: 100000 values on eight cores make 4 parts
    // of 25000. Shorter ranges stay in one part and are sorted on the calling thread. The sort is
    // not stable and calls less from several threads at once, so less must only read shared data
    // and break ties itself where the order of equals matters.
    const size_t parts = std::min<size_t>(size_t(std::max(1, QThread::idealThreadCount())), n / 32768 + 1);
    if (parts < 2) {
        std::sort(first, last, less);
        return;
    }
    std::vector<size_t> bounds, part(parts);
    for (size_t p = 0; p <= parts; ++p)
        bounds.push_back(n * p / parts);
    std::iota(part.begin(), part.end(), 0);
    QtConcurrent::blockingMap(part, [&](size_t p) {
        std::sort(first + ptrdiff_t(bounds[p]), first + ptrdiff_t(bounds[p + 1]), less);
    });
    // Each pass doubles the length of the sorted runs. The merges of one pass touch separate
    // ranges, so they can run side by side. With 5 parts the last has no partner until width is 4,
    // when the upper bound is cut from 8 to 5.
    for (size_t width = 1; width < parts; width *= 2) {
        std::vector<size_t> merges;
        for (size_t p = 0; p + width < parts; p += 2 * width)
            merges.push_back(p);
        QtConcurrent::blockingMap(merges, [&](size_t p) {
            std::inplace_merge(first + ptrdiff_t(bounds[p]), first + ptrdiff_t(bounds[p + width]),
                               first + ptrdiff_t(bounds[std::min(p + 2 * width, parts)]), less);
        });
    }
}

QCollator textCollator()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Digits are compared as characters, so "10" comes before "9".
    collator.setNumericMode(false);
    return collator;
}

} // namespace

// The rows of a plain query result, read straight from its columns by the fast paths below. Only a
// RowSetSource itself qualifies: a subclass may show other values than its RowSet holds.
const db::RowSet *plainRows(const GridSource *s)
{
    // The null test has to come first, as typeid needs an object to find its real type. A
    // dynamic_cast would let subclasses through.
    if (!s || typeid(*s) != typeid(RowSetSource))
        return nullptr;
    return &static_cast<const RowSetSource *>(s)->rows();
}

// Indices of the values in collation order, case-insensitive (values alike there by their code
// points).
std::vector<int> collationOrder(const std::vector<QString> &values)
{
    // The result lists indices by place and is not a list of ranks: for "b", "A", "c" it is 1, 0,
    // 2. Callers needing ranks have to invert it, as rebuild() does.
    std::vector<int> order(values.size());
    std::iota(order.begin(), order.end(), 0);
    // Without this, "Ana" and "ANA" compare as equal and their order would be left to the sorting
    // algorithm. By code points "ANA" comes first.
    auto tie = [&](int x, int y) { return values[size_t(x)] < values[size_t(y)]; };
    if (values.size() < 4096) {
        const QCollator collator = textCollator();
        std::sort(order.begin(), order.end(), [&](int x, int y) {
            const int c = collator.compare(values[size_t(x)], values[size_t(y)]);
            return c != 0 ? c < 0 : tie(x, y);
        });
        return order;
    }
    if (textCollator().locale().language() == QLocale::C) {
        // the C locale's collator compares code points without case, and its sort keys would not
        // (they keep the case)
        parallelSort(order.begin(), order.end(), [&](int x, int y) {
            const int c = QStringView(values[size_t(x)]).compare(values[size_t(y)], Qt::CaseInsensitive);
            return c != 0 ? c < 0 : tie(x, y);
        });
        return order;
    }
    // Many values: the collation key of each one once, on every core (a collator of its own for
    // each part), then plain comparisons of the keys.
    std::vector<std::optional<QCollatorSortKey>> keys(values.size());
    const size_t parts = size_t(std::max(1, QThread::idealThreadCount()));
    std::vector<std::pair<size_t, size_t>> ranges;
    std::vector<QCollator> collators;
    // Ranges and collators are prepared before the threads start. Each task then uses its own
    // collator and writes its own stretch of keys, so no locking is needed.
    for (size_t p = 0; p < parts; ++p) {
        ranges.emplace_back(values.size() * p / parts, values.size() * (p + 1) / parts);
        collators.push_back(textCollator());
    }
    std::vector<size_t> part(parts);
    std::iota(part.begin(), part.end(), 0);
    QtConcurrent::blockingMap(part, [&](size_t p) {
        for (size_t i = ranges[p].first; i < ranges[p].second; ++i)
            keys[i].emplace(collators[p].sortKey(values[i]));
    });
    parallelSort(order.begin(), order.end(), [&](int x, int y) {
        const int c = keys[size_t(x)]->compare(*keys[size_t(y)]);
        return c != 0 ? c < 0 : tie(x, y);
    });
    return order;
}

bool GridEngine::matches(int row, const FilterCondition &c) const
{
    // A condition on a field the source lacks lets the row through, just as rebuild() skips such a
    // condition. The test itself is passes() in both places, which keeps a single-row check in
    // step with the full filter. A source must be set.
    const int col = m_source->indexOf(c.field);
    if (col < 0)
        return true;
    const QString lower = c.op == FilterOp::Like || c.op == FilterOp::NotLike ? c.value.toString().toLower() : QString();
    const QString format = displayFormat(c.field);
    return passes(*m_source, row, col, c, lower, &format);
}

QString GridEngine::displayFormat(const QString &field) const
{
    // A scan instead of a keyed lookup, because field names match regardless of case. With no
    // format the result is a null string, which likeText() passes on as no format.
    for (auto it = m_displayFormats.constBegin(); it != m_displayFormats.constEnd(); ++it)
        if (it.key().compare(field, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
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
        // Decimals with a common scale are held as scaled integers, so they compare exactly: at
        // scale 2, 1.50 and 1.25 are 150 and 125. A negative scale means there is no common one,
        // and the values are compared as doubles.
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
    // Cleared before the source is checked, so that without a source nothing of the old result
    // remains. Emptying m_position is also what makes positionOf() work out its table again.
    m_rows.clear();
    m_groups.clear();
    m_top.clear();
    m_position.clear();
    if (!m_source)
        return;
    const GridSource &s = *m_source;
    const db::RowSet *plain = plainRows(m_source);
    const int n = s.rowCount();

    // 1. filter
    std::vector<ActiveCondition> active;
    // Held through pointers so that each string stays at its address while the list grows; the
    // conditions keep raw pointers to them.
    std::vector<std::unique_ptr<QString>> formats;
    if (m_filterActive)
        for (const FilterCondition &c : m_filter) {
            const int col = s.indexOf(c.field);
            if (col < 0)
                continue;
            ActiveCondition a{&c, col, {}, nullptr, {}, {}};
            if (c.op == FilterOp::Like || c.op == FilterOp::NotLike) {
                a.lowerPattern = c.value.toString().toLower();
                const ColType type = s.columnType(col);
                if (!textual(type)) {
                    formats.push_back(std::make_unique<QString>(displayFormat(c.field)));
                    a.shown = formats.back().get();
                    a.byInteger = plain && (type == ColType::Int || type == ColType::Bool || type == ColType::Date
                        || type == ColType::DateTime || type == ColType::Time
                        || (type == ColType::Decimal && s.columnScale(col) >= 0));
                }
            }
            if (plain && textual(s.columnType(col)))
                a.texts = &plain->column(col);
            active.push_back(std::move(a));
        }
    m_rows.reserve(size_t(n));
    // Without a usable condition every source row is shown, and the list starts as 0, 1, 2 and so
    // on. The filter below keeps that ascending order too, which the sorting relies on for ties.
    if (active.empty()) {
        m_rows.resize(size_t(n));
        std::iota(m_rows.begin(), m_rows.end(), 0);
    } else {
        for (int r = 0; r < n; ++r) {
            // A pinned row stays in the list whatever the conditions say. It is still sorted and
            // grouped like the others.
            if (!plain && s.pinned(r)) {
                m_rows.push_back(r);
                continue;
            }
            bool ok = true;
            for (ActiveCondition &c : active)
                if (!c.test(s, r)) {
                    ok = false;
                    break;
                }
            if (ok)
                m_rows.push_back(r);
        }
    }

    // 2. sort: grouped columns first (ascending unless the sort says otherwise), then the sort keys.
    // Each key becomes one integer per source row in the key's order (nulls least): numbers and
    // dates their value, texts the rank of their value in collation order. A key whose values
    // cannot all be told from a null that way is compared cell by cell instead.
    struct Key {
        int column;
        bool descending;
        bool byValue = false;        // value[] holds the key
        bool rank = false;           // ... as ranks 0 (null), 1 .. distinct
        size_t distinct = 0;
        std::vector<int64_t> value;  // by source row
    };
    std::vector<Key> keys;
    QStringList seen;
    auto addKey = [&](const QString &field, Qt::SortOrder order, bool unordered = false) {
        const int col = s.indexOf(field);
        // The first mention of a field wins. Grouped fields are added before the sort keys, so a
        // field in both lists gets one key, at its grouping place; a repeat could not change the
        // order anyway.
        if (col < 0 || seen.contains(field, Qt::CaseInsensitive))
            return;
        seen << field;
        Key k{col, order == Qt::DescendingOrder, false, false, 0, {}};
        const ColType t = s.columnType(col);
        if (textual(t)) {
            // distinct values, collated once, then ranked
            std::vector<QString> values;
            // Number of each row's distinct value, by source row. It stays -1 for nulls and for
            // rows the filter dropped.
            std::vector<int> valueOf(size_t(n), -1);
            if (plain && t == ColType::Text && plain->column(col).dictionary) {
                // the dictionary is ranked, not the rows
                const db::RowSet::Column &column = plain->column(col);
                // The width of the codes is resolved once, outside the loop, instead of at each
                // row.
                column.codes.visit([&](const auto *codes) {
                    for (int r : m_rows)
                        if (!column.nulls[size_t(r)])
                            valueOf[size_t(r)] = int(codes[size_t(r)]);
                });
                // The whole dictionary is taken, including entries that no remaining row uses.
                // Ranks may then have gaps, which changes neither the order nor the groups.
                values.reserve(column.distinctCount());
                for (size_t id = 0; id < column.distinctCount(); ++id) {
                    const std::string_view v = column.entry(id);
                    values.push_back(QString::fromUtf8(v.data(), qsizetype(v.size())));
                }
            } else if (plain && t == ColType::Text) {
                const db::RowSet::Column &column = plain->column(col);
                TextIds ids;
                for (int r : m_rows)
                    if (!column.nulls[size_t(r)])
                        valueOf[size_t(r)] = ids.id(column.view(size_t(r)));
                values.reserve(ids.size());
                for (size_t id = 0; id < ids.size(); ++id) {
                    const std::string_view v = ids.value(int(id));
                    values.push_back(QString::fromUtf8(v.data(), qsizetype(v.size())));
                }
            } else {
                QHash<QString, int> index;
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
            }
            // Ranks begin at 1 because 0 is kept for null. For values "b", "A" the collation order
            // is 1, 0, so "A" gets rank 1 and "b" rank 2. When the order of groups does not
            // matter, values are numbered as they were met: equal ones still end up together, and
            // the collation is saved.
            std::vector<int> rankOfValue(values.size());
            if (unordered) {
                std::iota(rankOfValue.begin(), rankOfValue.end(), 1);
            } else {
                const std::vector<int> order = collationOrder(values);
                for (size_t i = 0; i < order.size(); ++i)
                    rankOfValue[size_t(order[i])] = int(i) + 1;
            }
            k.value.assign(size_t(n), 0);
            for (int r : m_rows)
                k.value[size_t(r)] = valueOf[size_t(r)] < 0 ? 0 : rankOfValue[size_t(valueOf[size_t(r)])];
            k.byValue = true;
            k.rank = true;
            k.distinct = values.size();
        } else if (t != ColType::Bytes) {
            // Whether the cell's integer form carries its full value. Doubles, and decimals
            // without a common scale, go through orderedBits() instead.
            const bool integral = t != ColType::Double && !(t == ColType::Decimal && s.columnScale(col) < 0);
            const db::RowSet::Column *column = plain ? &plain->column(col) : nullptr;
            k.value.assign(size_t(n), nullKey);
            bool clash = false;
            for (int r : m_rows) {
                if (column ? bool(column->nulls[size_t(r)]) : s.isNull(r, col))
                    continue;
                int64_t v;
                if (integral)
                    v = column ? column->ints[size_t(r)] : s.integer(r, col);
                else
                    v = orderedBits(column && t == ColType::Double ? column->doubles[size_t(r)] : s.number(r, col));
                // A value equal to the null marker would be grouped with the nulls. One such value
                // is enough to drop the integer key for the whole column, and its rows are
                // compared through compareRows().
                clash = clash || v == nullKey;
                k.value[size_t(r)] = v;
            }
            k.byValue = !clash;
            if (clash)
                k.value.clear();
        }
        keys.push_back(std::move(k));
    };
    for (const QString &g : m_groupBy) {
        // A grouped field that is also in the sort list takes its direction from there, so sorting
        // by a grouped column turns its groups round without moving the column among the keys.
        Qt::SortOrder order = Qt::AscendingOrder;
        for (const SortKey &sk : m_sort)
            if (sk.field.compare(g, Qt::CaseInsensitive) == 0)
                order = sk.order;
        addKey(g, order, m_groupsUnordered);
    }
    // Counted after unknown and repeated fields have dropped out, so it may be less than the
    // number of fields asked for. Keys from here on just order rows inside the innermost groups.
    const size_t groupKeys = keys.size();
    for (const SortKey &sk : m_sort)
        addKey(sk.field, sk.order);
    // the order of two rows by the keys from the given one on (ties: the source's order, as the
    // rows were before sorting)
    auto compareFrom = [&](size_t from, int a, int b) {
        for (size_t i = from; i < keys.size(); ++i) {
            const Key &k = keys[i];
            int c;
            if (k.byValue) {
                const int64_t x = k.value[size_t(a)], y = k.value[size_t(b)];
                c = x < y ? -1 : x > y;
            } else
                c = compareRows(a, b, k.column);
            // Reversing the whole comparison also moves nulls from the front to the back of a
            // descending key. The tie-break by source row below is not reversed.
            if (c != 0)
                return k.descending ? -c : c;
        }
        return a < b ? -1 : a > b;
    };
    if (keys.size() == 1 && keys[0].rank) {
        // one text key: a counting sort by rank, which keeps equal rows in their order
        const Key &k = keys[0];
        // Example: rows 0 to 3 with ranks 2, 0, 1, 2 give counts 1, 1, 2. place() turns them into
        // starting positions 0, 1, 2, and the rows come out as 1, 2, 0, 3. Descending, rank 2 is
        // given the first positions and the result is 0, 3, 2, 1.
        std::vector<int> slot(k.distinct + 1, 0);
        for (int r : m_rows)
            ++slot[size_t(k.value[size_t(r)])];
        int next = 0;
        auto place = [&](size_t v) {
            const int count = slot[v];
            slot[v] = next;
            next += count;
        };
        if (k.descending)
            for (size_t v = k.distinct + 1; v-- > 0;)
                place(v);
        else
            for (size_t v = 0; v <= k.distinct; ++v)
                place(v);
        std::vector<int> sorted(m_rows.size());
        // Reads the rows in source order and moves each slot on by one, so rows of equal rank keep
        // that order, matching the tie rule of compareFrom().
        for (int r : m_rows)
            sorted[size_t(slot[size_t(k.value[size_t(r)])]++)] = r;
        m_rows.swap(sorted);
    } else if (!keys.empty() && keys[0].byValue) {
        // the first key beside the row, so that most comparisons stay in one array
        struct Item {
            int64_t key;
            int row;
        };
        std::vector<Item> items(m_rows.size());
        for (size_t i = 0; i < m_rows.size(); ++i)
            items[i] = {keys[0].value[size_t(m_rows[i])], m_rows[i]};
        const bool descending = keys[0].descending;
        auto less = [&](const Item &a, const Item &b) {
            if (a.key != b.key)
                return descending ? a.key > b.key : a.key < b.key;
            return compareFrom(1, a.row, b.row) < 0;
        };
        // on every core only when no comparison asks the source itself (a source need not be
        // readable from other threads)
        if (std::all_of(keys.begin(), keys.end(), [](const Key &k) { return k.byValue; }))
            parallelSort(items.begin(), items.end(), less);
        else
            std::sort(items.begin(), items.end(), less);
        for (size_t i = 0; i < items.size(); ++i)
            m_rows[i] = items[i].row;
    } else if (!keys.empty()) {
        std::sort(m_rows.begin(), m_rows.end(), [&](int a, int b) { return compareFrom(0, a, b) < 0; });
    }

    // 3. groups: runs of equal values, level by level
    if (groupKeys == 0)
        return;
    // Texts have one rank per distinct spelling, so "Ana" and "ANA" stand side by side but make
    // separate groups. Nulls share one key and form a group of their own.
    auto same = [&](const Key &k, int a, int b) {
        return k.byValue ? k.value[size_t(a)] == k.value[size_t(b)] : compareRows(a, b, k.column) == 0;
    };
    // Finds runs by comparing neighbours in display order, which works because the grouped columns
    // are the leading sort keys. Each run is split again by the next grouped column inside its own
    // bounds. A group covers positions first up to but not including last, and a parent is stored
    // ahead of its children.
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
            // Groups refer to one another by index, not by pointer or reference, since the nested
            // calls append to m_groups and may move it.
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
    // The table is built on the first call after a rebuild, recognised by its size differing from
    // the row count. With m_rows 4, 1 it holds 0 for source row 4, 1 for row 1 and -1 for the
    // rest, so a filtered-out row and a number out of range both give -1.
    if (m_position.size() != size_t(m_source ? m_source->rowCount() : 0)) {
        m_position.assign(size_t(m_source ? m_source->rowCount() : 0), -1);
        for (size_t i = 0; i < m_rows.size(); ++i)
            m_position[size_t(m_rows[i])] = int(i);
    }
    return sourceRow >= 0 && size_t(sourceRow) < m_position.size() ? m_position[size_t(sourceRow)] : -1;
}

namespace {

struct IntegerTotals {
    // 128 bits wide, so adding 64-bit values cannot overflow for any row count that fits in
    // memory. lo and hi start at the opposite extremes so that the first value replaces both; they
    // mean nothing while count is 0.
    __int128 total = 0;
    qint64 lo = std::numeric_limits<qint64>::max();
    qint64 hi = std::numeric_limits<qint64>::min();
    qlonglong count = 0;
};

// Totals of the non-null values ints[rowAt(i)], i < n (accumulated in locals, so that the loop
// stays in registers).
template <typename Ints, typename RowAt>
IntegerTotals integerTotals(const db::BitArray &nulls, const Ints &ints, size_t n, RowAt rowAt)
{
    __int128 total = 0;
    qint64 lo = std::numeric_limits<qint64>::max(), hi = std::numeric_limits<qint64>::min();
    qlonglong count = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t r = rowAt(i);
        if (nulls[r])
            continue;
        const qint64 v = ints[r];
        total += v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        ++count;
    }
    return {total, lo, hi, count};
}

} // namespace

// Works on positions first up to but not including last, the same bounds a GridGroup holds, so a
// group's range can be passed as it is. An invalid result means there was nothing to summarise.
QVariant GridEngine::summary(int col, SummaryKind kind, int first, int last) const
{
    if (kind == SummaryKind::None || !m_source || col < 0)
        return {};
    const GridSource &s = *m_source;
    const db::RowSet::Column *plain = plainRows(m_source) ? &plainRows(m_source)->column(col) : nullptr;
    auto isNull = [&](int r) { return plain ? bool(plain->nulls[size_t(r)]) : s.isNull(r, col); };
    // Counts cells that are not null, for any column type. Unlike the other kinds it gives 0, not
    // an invalid value, when there are none.
    if (kind == SummaryKind::Count) {
        qlonglong count = 0;
        for (int i = first; i < last; ++i)
            if (!isNull(m_rows[size_t(i)]))
                ++count;
        return count;
    }
    const ColType t = s.columnType(col);
    const bool exact = t == ColType::Decimal && s.columnScale(col) >= 0;
    if (exact || t == ColType::Int || t == ColType::Bool) {
        IntegerTotals totals;
        // The range covers the whole list and the filter dropped nothing, so m_rows is a
        // rearrangement of all source rows. Sum, least, greatest and count do not depend on order,
        // and the column can be read straight through.
        if (plain && first == 0 && size_t(last) == m_rows.size() && m_rows.size() == plain->nulls.size()) {
            // every row of the source: in the source's order, which is quicker to read (the
            // column's values as kept, in as many bytes each as they need)
            totals = plain->ints.visit([&](const auto &ints) {
                return integerTotals(plain->nulls, ints, plain->nulls.size(), [](size_t i) { return i; });
            });
        } else if (plain) {
            // rows in display order jump about the columns: ask for the values a little ahead
            const int *rows = m_rows.data() + first;
            const size_t n = size_t(last - first);
            totals = plain->ints.visit([&](const auto &ints) {
                return integerTotals(plain->nulls, ints, n, [rows, ints, n](size_t i) {
                    // The test keeps the look-ahead inside the range; the last 32 rows go without
                    // a prefetch.
                    if (i + 32 < n)
                        __builtin_prefetch(ints.address(size_t(rows[i + 32])));
                    return size_t(rows[i]);
                });
            });
        } else {
            for (int i = first; i < last; ++i) {
                const int r = m_rows[size_t(i)];
                if (s.isNull(r, col))
                    continue;
                const qint64 v = s.integer(r, col);
                totals.lo = std::min(totals.lo, v);
                totals.hi = std::max(totals.hi, v);
                totals.total += v;
                ++totals.count;
            }
        }
        const __int128 total = totals.total;
        const qint64 lo = totals.lo, hi = totals.hi;
        const qlonglong count = totals.count;
        // Leaves before the untouched extremes could be returned as a minimum or maximum, or the
        // average divided by zero.
        if (count == 0)
            return {};
        const int scale = exact ? s.columnScale(col) : 0;
        auto asValue = [&](__int128 v) -> QVariant {
            if (exact) {
                // An exact decimal total that outgrows 64 bits is returned as a double, so callers
                // can meet either a text or a double for a decimal column.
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
        // The total is a scaled integer, so the scale is taken out before dividing by the count:
        // 12345 at scale 2 over 5 values gives 123.45 / 5 = 24.69. The result is a double even for
        // exact columns.
        case SummaryKind::Average: return double(total) / std::pow(10.0, scale) / double(count);
        // Ratio needs two columns and is worked out by ratio() instead.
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
            // The first value is taken whatever it is. Compared with the starting 0, a column of
            // positive numbers would report 0 as its minimum.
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
    // Source row of the best cell so far, or -1 before the first non-null one. Keeping the row
    // lets the result be returned as the source's own value, with its type.
    int best = -1;
    for (int i = first; i < last; ++i) {
        const int r = m_rows[size_t(i)];
        if (s.isNull(r, col))
            continue;
        if (best < 0)
            best = r;
        else {
            int c;
            // compareRows() calls any two texts equal, so texts are compared here directly. This
            // ignores case but does not use the collation that sorting does. Among equals the
            // first in display order stays.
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

namespace {

// An exact sum as digits and a scale: whole numbers and decimal texts. False for anything else.
bool exactNumber(const QVariant &v, __int128 *digits, int *scale)
{
    // Doubles are refused, which sends ratio() to its floating-point branch. The outputs are
    // written just when the result is true.
    if (v.metaType().id() == QMetaType::LongLong || v.metaType().id() == QMetaType::Int) {
        *digits = v.toLongLong();
        *scale = 0;
        return true;
    }
    if (v.metaType().id() != QMetaType::QString)
        return false;
    const QString t = v.toString();
    __int128 value = 0;
    // -1 means no decimal point has been seen; afterwards it counts the digits behind it. "-12.50"
    // ends as 1250 with fraction 2, so the result is -1250 at scale 2.
    int fraction = -1, count = 0;
    qsizetype i = 0;
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative || t.startsWith(QLatin1Char('+')))
        ++i;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('.') && fraction < 0) {
            fraction = 0;
            continue;
        }
        // A second decimal point ends up here and is refused as a non-digit. The limit of 36
        // digits keeps the value inside 128 bits, which hold any number of 38 digits.
        if (!c.isDigit() || ++count > 36)
            return false;
        value = value * 10 + (c.unicode() - '0');
        if (fraction >= 0)
            ++fraction;
    }
    // Refuses texts without a digit, such as an empty one, a lone sign or a lone point.
    if (count == 0)
        return false;
    *digits = negative ? -value : value;
    *scale = std::max(fraction, 0);
    return true;
}

// The result fits for n up to 38; zero or a negative n gives 1.
__int128 power10(int n)
{
    __int128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

} // namespace

QString int128Text(__int128 v, int scale)
{
    const bool negative = v < 0;
    // The least 128-bit value has no positive counterpart, so negating it directly would overflow.
    // Adding 1 first, negating, and adding the 1 back as unsigned gives the magnitude for every
    // negative value.
    unsigned __int128 m = negative ? (unsigned __int128)(-(v + 1)) + 1 : (unsigned __int128)v;
    QString digits;
    do {
        digits.prepend(QLatin1Char(char('0' + int(m % 10))));
        m /= 10;
    } while (m != 0);
    if (scale > 0) {
        // Pads so that a digit is left before the point: 5 at scale 3 becomes "0005" and then
        // "0.005".
        if (digits.size() <= scale)
            digits.prepend(QString(scale - digits.size() + 1, QLatin1Char('0')));
        digits.insert(digits.size() - scale, QLatin1Char('.'));
        // The point stops this loop, so zeros of the whole part are kept: 10000 at scale 2 goes
        // from "100.00" to "100." and then to "100".
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        if (digits.endsWith(QLatin1Char('.')))
            digits.chop(1);
    }
    return negative && digits != QLatin1String("0") ? QLatin1Char('-') + digits : digits;
}

QVariant GridEngine::ratio(int numerator, int denominator, int factor, int first, int last) const
{
    // Divides the sum of one column by the sum of the other over the same rows, which weights
    // large rows more than an average of row ratios would. If either column has no value in the
    // range, there is no ratio.
    const QVariant n = summary(numerator, SummaryKind::Sum, first, last);
    const QVariant d = summary(denominator, SummaryKind::Sum, first, last);
    if (!n.isValid() || !d.isValid())
        return {};
    constexpr int places = 10;
    __int128 nd = 0, dd = 0;
    int ns = 0, ds = 0;
    if (exactNumber(n, &nd, &ns) && exactNumber(d, &dd, &ds)) {
        // A zero denominator gives an empty result in both branches instead of a division by zero.
        if (dd == 0)
            return {};
        // n / 10^ns / (d / 10^ds) * factor at ten places: n * factor * 10^(ds + places) / (d * 10^ns),
        // when both fit the integer width
        const double top = std::fabs(double(nd)) * std::fabs(double(factor)) * std::pow(10.0, ds + places);
        const double bottom = std::fabs(double(dd)) * std::pow(10.0, ns);
        // The sizes are estimated in doubles before any integer is multiplied, and the limit lies
        // well under the 1.7e38 that 128 bits can hold. Example: 12.50 / 4 with factor 1 is 1250 *
        // 10^10 / (4 * 10^2) = 31250000000, which at ten places reads "3.125". Further digits are
        // cut off, not rounded: 1 / 3 with factor 100 gives "33.3333333333".
        if (top < 1e36 && bottom < 1e36)
            return int128Text(nd * factor * power10(ds + places) / (dd * power10(ns)), places);
    }
    // Reached when a sum is a double or the scaled numbers would be too large. The result is then
    // a double, where the exact branch returns a text.
    const double dn = n.toDouble(), dv = d.toDouble();
    if (dv == 0)
        return {};
    return dn / dv * factor;
}

} // namespace ui
