#pragma once

#include <map>
#include <memory>

#include "ui/grid_source.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <vector>

namespace ui {

enum class PivotArea { Row, Column, Data, Filter, Hidden };

// Where the totals of an axis stand: before their groups' lines (Near), after them (Far), or
// nowhere (Off: neither group totals nor the grand total).
enum class TotalsPlacement { Near, Far, Off };

// A field of a pivot: a source column by name shown in an area. Row, column and filter fields group
// the rows by their values; data fields are summed.
struct PivotField {
    QString column;
    QString caption;
    QString format; // display format of the values (data fields: of their sums)
    PivotArea area = PivotArea::Hidden;
    Qt::SortOrder sort = Qt::AscendingOrder;
};

// A group on an axis: the rows with the same values of the axis' fields down to its level. The
// root (node 0) holds every row: the grand total.
struct PivotNode {
    int field = -1; // index of the field, -1 for the root
    int level = -1; // the field's position on its axis, -1 for the root
    QVariant value;
    int parent = -1;
    std::vector<int> children; // in display order
    int pre = 0;               // pre-order number, and that of the last node below it
    int last = 0;
};

// One line of an axis as shown: a group's own line (a group of the last field, or a collapsed
// group), the total line of an expanded group, or the grand total.
struct PivotLine {
    enum Kind { Group, Total, GrandTotal };
    Kind kind = Group;
    int node = 0;
};

// Numbers for 64-bit keys (0, 1, ... in the order first seen): an open-addressing table.
class PivotKeyMap {
public:
    // The key's number, a new one when the key is new (then isNew is set).
    int id(uint64_t key, bool *isNew = nullptr);
    // The key's number, -1 when absent.
    int find(uint64_t key) const;
    size_t size() const { return m_count; }
    void clear();

private:
    void grow();
    // The slot a key starts from: the top bits of its product with the golden ratio, which every
    // bit of the key moves (a pair of numbers differs in its high half alone).
    uint64_t slot(uint64_t key) const { return (key * 0x9E3779B97F4A7C15ull) >> m_shift; }
    std::vector<uint64_t> m_keys;
    std::vector<int> m_ids; // -1: empty slot
    uint64_t m_mask = 0;
    int m_shift = 64;
    size_t m_count = 0;
};

// Groups the rows of a source by the values of the row and column fields and sums the data fields
// for every cell, subtotal and grand total in one pass. Sums of whole numbers and decimals are
// exact; nulls are left out of sums; a cell without values is empty. Rows whose values a filter
// hides are left out before anything is summed.
struct PivotFieldKeys;

class PivotEngine {
public:
    enum Axis { Rows = 0, Columns = 1 };

    void setSource(const GridSource *source) { m_source = source; }
    const GridSource *source() const { return m_source; }

    // Fields; their placement may change at any time (then rebuild()).
    int addField(const PivotField &field);
    int fieldCount() const { return int(m_fields.size()); }
    const PivotField &field(int index) const { return m_fields[size_t(index)]; }
    int fieldIndex(const QString &column) const;
    // The fields of an area in their order.
    QList<int> fieldsIn(PivotArea area) const;
    // Puts a field in an area at a position (-1: last).
    void moveField(int field, PivotArea area, int position = -1);
    void setSortOrder(int field, Qt::SortOrder order);

    // The values of a field that the filter hides (a null QVariant: the rows without a value).
    void setHiddenValues(int field, const QVariantList &values);
    QVariantList hiddenValues(int field) const;
    // The distinct values of a field over every row, in the field's order (a null value first).
    QVariantList values(int field) const;

    // Groups and sums again after a change of source, fields, order or filter. Expansion and
    // totals placement are kept.
    void rebuild();

    const std::vector<PivotNode> &nodes(Axis axis) const { return m_axes[axis].nodes; }
    // The fields of an axis and of the data area as they were at the last rebuild().
    const QList<int> &axisFields(Axis axis) const { return m_axes[axis].fields; }
    const QList<int> &dataFields() const { return m_dataFields; }
    // The group of a node's line at a level above it (the node itself at its own level).
    int ancestorAt(Axis axis, int node, int level) const;
    // The lines of an axis as shown; with expandAll as if every group were open.
    std::vector<PivotLine> lines(Axis axis, bool expandAll = false) const;

    // Expansion of one group, of every group of a field, or of all; no sum is worked out again.
    bool isExpanded(Axis axis, int node) const;
    void setExpanded(Axis axis, int node, bool expanded);
    void setFieldExpanded(int field, bool expanded);
    void setAllExpanded(bool expanded);

    void setTotals(Axis axis, TotalsPlacement placement) { m_totals[axis] = placement; }
    TotalsPlacement totals(Axis axis) const { return m_totals[axis]; }

    // The sum of the data field at position data of the data area for the rows of a row group and a
    // column group (the roots for totals): a whole number, an exact decimal text, a double, or
    // invalid when no row has a value. Fields that are not numbers give the count of their values.
    QVariant cell(int rowNode, int columnNode, int data) const;
    QString cellText(int rowNode, int columnNode, int data) const;
    db::ColType dataType(int data) const;
    // A group's value as shown.
    QString groupText(Axis axis, int node) const;
    // How many cells were read (by cell() and cellText()) since the engine was made.
    quint64 cellReads() const { return m_reads; }

    // The source rows of a cell (totals included), in the source's order.
    std::vector<int> drillDown(int rowNode, int columnNode) const;
    // One row per cell of the groups shown (total lines left out): the row fields' values, the column
    // fields' values (null below a collapsed group) and the data fields' sums, named by their columns.
    db::RowSet summary() const;

private:
    struct Axis_ {
        std::vector<PivotNode> nodes;
        std::vector<char> expanded;
        std::vector<int> leafOf; // by source row: its deepest node, -1 when filtered out
        QList<int> fields;       // the axis' fields when it was built
    };
    struct Sum {
        __int128 exact = 0;
        double inexact = 0;
        int64_t count = 0;
    };
    enum class SumKind { Exact, Inexact, Count };
    struct DataColumn {
        int column = -1;
        SumKind kind = SumKind::Count;
        int scale = 0;
    };

    QString pathKey(Axis axis, int node) const;
    static uint64_t pairKey(int a, int b) { return (uint64_t(uint32_t(a)) << 32) | uint32_t(b); }
    int cellIndex(int rowNode, int columnNode) const;
    bool isCellLine(Axis axis, const PivotLine &line) const;
    void emitLines(Axis axis, int node, bool expandAll, std::vector<PivotLine> &out) const;

    const GridSource *m_source = nullptr;
    std::vector<PivotField> m_fields;
    QList<int> m_order[5]; // fields by area
    std::vector<QVariantList> m_hidden;
    std::vector<char> m_fieldCollapsed;
    TotalsPlacement m_totals[2] = {TotalsPlacement::Far, TotalsPlacement::Far};
    Axis_ m_axes[2];
    std::vector<DataColumn> m_data;
    std::vector<Sum> m_sums; // cells × data fields
    QList<int> m_dataFields; // the data fields when the sums were made
    PivotKeyMap m_cells;     // (row node, column node) -> cell
    mutable quint64 m_reads = 0;
    // The distinct values of the columns of the result last grouped, by (column, order).
    db::RowSet m_keyRows;
    std::map<std::pair<int, int>, std::shared_ptr<const PivotFieldKeys>> m_keyCache;
};

} // namespace ui
