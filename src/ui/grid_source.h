#pragma once

#include "db/rowset.h"

#include <QObject>
#include <QVariant>
#include <optional>
#include <string_view>

namespace ui {

// What a grid shows: rows of typed columns. Read-only sources hold a RowSet; an editing dataset
// adds pending edits and new rows on top.
class GridSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int col) const = 0;
    virtual db::ColType columnType(int col) const = 0;
    virtual int columnScale(int col) const { Q_UNUSED(col); return -1; }

    virtual bool isNull(int row, int col) const = 0;
    virtual QVariant value(int row, int col) const = 0;
    // Fast paths for filtering, sorting, grouping and sums (by type: see RowSet::Column).
    virtual int64_t integer(int row, int col) const { return value(row, col).toLongLong(); }
    virtual double number(int row, int col) const { return value(row, col).toDouble(); }
    virtual QString text(int row, int col) const { return value(row, col).toString(); }
    // The integer a value is kept as, where the source keeps it so: a date-and-time's milliseconds
    // since 1970 UTC (not an endless one), a decimal's digits scaled by its columnScale(), an
    // integer. Otherwise (a null among them) nothing, and value() serves.
    virtual std::optional<int64_t> storedInteger(int row, int col) const { Q_UNUSED(row); Q_UNUSED(col); return std::nullopt; }

    virtual bool isEditable(int row, int col) const { Q_UNUSED(row); Q_UNUSED(col); return false; }
    // The source's own current row (an editing dataset has one); -1: the grid keeps its own.
    virtual int currentRow() const { return -1; }
    // A row shown whatever the filter says (a new row being typed in).
    virtual bool pinned(int row) const { Q_UNUSED(row); return false; }
    virtual bool setValue(int row, int col, const QVariant &value) { Q_UNUSED(row); Q_UNUSED(col); Q_UNUSED(value); return false; }

    int indexOf(const QString &name) const;

signals:
    // The whole content changed (new rows, new columns).
    void reset();
    // Values of one row changed.
    void rowChanged(int row);
};

// A read-only source over a query result.
class RowSetSource : public GridSource {
    Q_OBJECT
public:
    explicit RowSetSource(QObject *parent = nullptr) : GridSource(parent) {}
    void setRows(const db::RowSet &rows);
    const db::RowSet &rows() const { return m_rows; }

    int rowCount() const override { return m_rows.rowCount(); }
    int columnCount() const override { return m_rows.columnCount(); }
    QString columnName(int col) const override { return m_rows.columnName(col); }
    db::ColType columnType(int col) const override { return m_rows.columnType(col); }
    int columnScale(int col) const override { return m_rows.columnScale(col); }
    bool isNull(int row, int col) const override { return m_rows.isNull(row, col); }
    QVariant value(int row, int col) const override { return m_rows.value(row, col); }
    int64_t integer(int row, int col) const override { return m_rows.column(col).ints[size_t(row)]; }
    double number(int row, int col) const override { return m_rows.toDouble(row, col); }
    QString text(int row, int col) const override { return m_rows.text(row, col); }
    std::optional<int64_t> storedInteger(int row, int col) const override
    {
        const db::RowSet::Column &k = m_rows.column(col);
        const bool kept = k.type == db::ColType::Int || (k.type == db::ColType::Decimal && k.scale >= 0)
                          || (k.type == db::ColType::DateTime && !m_rows.infinity(row, col));
        if (!kept || k.nulls[size_t(row)])
            return std::nullopt;
        return k.ints[size_t(row)];
    }

private:
    db::RowSet m_rows;
};

} // namespace ui
