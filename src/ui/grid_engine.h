#pragma once

#include "ui/grid_source.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace ui {

// Ratio: the sum of one column over the sum of another (see GridEngine::ratio).
enum class SummaryKind { None, Sum, Min, Max, Count, Average, Ratio };
QString summaryKindName(SummaryKind kind);
SummaryKind summaryKindFromName(const QString &name);

enum class FilterOp { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, Like, NotLike, IsNull, IsNotNull };

// One condition of the grid's filter, on a column of the source by name. Like/NotLike take a
// pattern with % and _ and compare without regard to case.
struct FilterCondition {
    QString field;
    FilterOp op = FilterOp::Equal;
    QVariant value;
    bool operator==(const FilterCondition &o) const { return field == o.field && op == o.op && value == o.value; }
};
QString describeFilter(const QList<FilterCondition> &conditions, const std::function<QString(const QString &)> &caption);

struct SortKey {
    QString field;
    Qt::SortOrder order = Qt::AscendingOrder;
    bool operator==(const SortKey &o) const { return field == o.field && order == o.order; }
};

// A group of rows with the same values in the grouped columns down to its level.
struct GridGroup {
    int level = 0;
    int column = -1;  // source column
    QVariant value;   // the group's value
    int first = 0;    // rows()[first, last) are the group's rows
    int last = 0;
    int parent = -1;
    std::vector<int> children; // sub-groups (indices into groups())
};

// Filters, sorts and groups the rows of a source and sums them.
class GridEngine {
public:
    void setSource(const GridSource *source) { m_source = source; }
    const GridSource *source() const { return m_source; }

    void setFilter(const QList<FilterCondition> &filter) { m_filter = filter; }
    const QList<FilterCondition> &filter() const { return m_filter; }
    void setFilterActive(bool active) { m_filterActive = active; }
    bool filterActive() const { return m_filterActive; }
    void setSort(const QList<SortKey> &sort) { m_sort = sort; }
    const QList<SortKey> &sort() const { return m_sort; }
    void setGroupBy(const QStringList &fields) { m_groupBy = fields; }
    // Groups in no particular order (rows keep their order inside each): texts are told apart by
    // their bytes, not ranked in collation order. For groups looked up by key, never shown in turn.
    void setGroupsUnordered(bool unordered) { m_groupsUnordered = unordered; }
    // How the grid shows each column (by field): a Like condition on a number, date or flag
    // column matches the text shown, not the value's own text.
    void setDisplayFormats(const QHash<QString, QString> &formats) { m_displayFormats = formats; }
    QString displayFormat(const QString &field) const;
    const QStringList &groupBy() const { return m_groupBy; }

    // Applies filter, sort and grouping to the source's current rows.
    void rebuild();

    // Source rows that pass the filter, in display order (grouped rows together).
    const std::vector<int> &rows() const { return m_rows; }
    const std::vector<GridGroup> &groups() const { return m_groups; }
    const std::vector<int> &topGroups() const { return m_top; }

    // A summary over rows()[first, last) of a source column: Sum/Min/Max/Average of the numbers
    // (exact for decimals), Count of the rows. Invalid for an empty range (Count gives 0).
    QVariant summary(int column, SummaryKind kind, int first, int last) const;
    // The sum of the numerator column over the sum of the denominator column, times factor, over
    // rows()[first, last): null when either sum is null or the denominator's is zero. Decimals and
    // whole numbers give an exact decimal text (cut, not rounded, after ten decimals, so that any
    // shorter display rounds it as the exact quotient); doubles give a double.
    QVariant ratio(int numerator, int denominator, int factor, int first, int last) const;

    // Whether one source row passes a condition.
    bool matches(int row, const FilterCondition &condition) const;
    // The source row's position in rows(), -1 when filtered out.
    int positionOf(int sourceRow) const;

private:
    int compareRows(int a, int b, int column) const;

    const GridSource *m_source = nullptr;
    QList<FilterCondition> m_filter;
    bool m_filterActive = true;
    QList<SortKey> m_sort;
    QStringList m_groupBy;
    bool m_groupsUnordered = false;
    QHash<QString, QString> m_displayFormats;
    std::vector<int> m_rows;
    std::vector<GridGroup> m_groups;
    std::vector<int> m_top;
    mutable std::vector<int> m_position;
};

// SQL LIKE on text, case-insensitive: % any run, _ one character.
bool likeMatch(const QString &text, const QString &pattern);

} // namespace ui
