#pragma once

#include "db/column_array.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace db {

enum class ColType { Bool, Int, Double, Decimal, Text, Date, DateTime, Time, Bytes };

// The server's "infinity" and "-infinity" dates and timestamps are kept in Date and DateTime
// columns as the largest and the smallest stored value, so that they sort after and before every
// real one; value() and text() give them as the texts "infinity" and "-infinity".
inline constexpr int64_t infinityStored = INT64_MAX;
inline constexpr int64_t minusInfinityStored = INT64_MIN;
// 10^n for n up to 18: the places of a scaled decimal that a 64-bit integer holds.
inline constexpr uint64_t powersOfTen[19] = {
    1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull, 10000000ull, 100000000ull, 1000000000ull,
    10000000000ull, 100000000000ull, 1000000000000ull, 10000000000000ull, 100000000000000ull,
    1000000000000000ull, 10000000000000000ull, 100000000000000000ull, 1000000000000000000ull};
// +1 for the text "infinity", -1 for "-infinity" (any case, as the server accepts them), else 0.
int infinitySign(std::string_view text);
int infinitySign(const QVariant &value);

// The result of a query: column names and types, rows stored by column in compact typed arrays,
// shared by reference. Texts are kept as UTF-8 in one buffer per column; a text column whose
// values repeat keeps each distinct value once and a code a row (dictionary). A decimal with a
// declared scale is kept exactly as a scaled integer, one without as its text.
class RowSet {
public:
    struct Column {
        QString name;
        ColType type = ColType::Text;
        int scale = -1;                 // Decimal: digits after the point; -1 keeps the text
        IntArray ints;                  // Bool, Int, Date (Julian day), DateTime (ms since epoch), Time (ms), Decimal (scaled)
        ColumnArray<double> doubles;    // Double
        ColumnArray<char> bytes;        // Text, Decimal (text), Bytes: all values one after another
        ColumnArray<uint32_t> offsets;  // ... and where each ends
        BitArray nulls;
        // A dictionary column: bytes and offsets hold the distinct values, codes the value of each row.
        bool dictionary = false;
        CodeArray codes;
        static constexpr uint32_t noCode = CodeArray::none; // a null row of a dictionary column

        bool inBuffer() const
        {
            return type == ColType::Text || type == ColType::Bytes || (type == ColType::Decimal && scale < 0);
        }
        std::string_view entry(size_t i) const
        {
            const uint32_t start = i == 0 ? 0 : offsets[i - 1];
            return std::string_view(bytes.data() + start, offsets[i] - start);
        }
        std::string_view view(size_t row) const
        {
            if (!dictionary)
                return entry(row);
            const uint32_t code = codes[row];
            return code == noCode ? std::string_view() : entry(code);
        }
        size_t distinctCount() const { return dictionary ? offsets.size() : 0; }
        size_t memory() const;
    };

    RowSet();

    int rowCount() const;
    int columnCount() const;
    bool isEmpty() const { return rowCount() == 0; }
    QString columnName(int col) const;
    ColType columnType(int col) const;
    int columnScale(int col) const;
    QStringList columnNames() const;
    // Column index by name, case-insensitive; -1 when absent.
    int indexOf(const QString &name) const;
    int require(const QString &name) const;
    const Column &column(int c) const { return (*m_cols)[size_t(c)]; }

    bool isNull(int row, int col) const;
    QVariant value(int row, int col) const;
    QString text(int row, int col) const;
    qint64 toInt(int row, int col) const;
    double toDouble(int row, int col) const;
    bool toBool(int row, int col) const;
    // An invalid date for null and for infinity (see infinity()).
    QDate date(int row, int col) const;
    QDateTime dateTime(int row, int col) const;
    // +1 for an "infinity" date or timestamp, -1 for "-infinity", 0 for any other cell.
    int infinity(int row, int col) const;
    // A UTF-8 text or byte value without copying (Text, Bytes and unscaled Decimal columns).
    std::string_view utf8(int row, int col) const { return column(col).view(size_t(row)); }

    bool isNull(int row, const QString &col) const { return isNull(row, require(col)); }
    QVariant value(int row, const QString &col) const { return value(row, require(col)); }
    QString text(int row, const QString &col) const { return text(row, require(col)); }
    qint64 toInt(int row, const QString &col) const { return toInt(row, require(col)); }
    double toDouble(int row, const QString &col) const { return toDouble(row, require(col)); }
    bool toBool(int row, const QString &col) const { return toBool(row, require(col)); }
    QDate date(int row, const QString &col) const { return date(row, require(col)); }
    QDateTime dateTime(int row, const QString &col) const { return dateTime(row, require(col)); }

    // Bytes held by the values (for measurements).
    size_t memoryUsed() const;

    // Exact decimal text of a scaled integer ("-12.3400" for -123400 at scale 4).
    static QString decimalText(int64_t scaled, int scale);
    // Parses decimal text into a scaled integer; false when it does not fit.
    static bool parseDecimal(std::string_view text, int scale, int64_t *out);

    class Builder {
    public:
        void addColumn(const QString &name, ColType type, int scale = -1);
        int columnCount() const { return int(m_cols->size()); }
        ColType type(int col) const { return (*m_cols)[size_t(col)].type; }
        int scale(int col) const { return (*m_cols)[size_t(col)].scale; }
        void reserve(size_t rows);

        // One cell of the current row, column by column; then endRow().
        void set(int col, const QVariant &value);
        void setNull(int col);
        void setInt(int col, int64_t v);
        void setDouble(int col, double v);
        void setBuffer(int col, std::string_view utf8); // Text, Bytes, unscaled Decimal
        // n values of a Text column at once; a view without data (a null pointer) is a null.
        void setTexts(int col, const std::string_view *utf8, size_t n);
        // The column itself, for a decoder that writes a whole run of its values at once (through
        // ints.append and doubles.extend(n), a flag each in nulls); texts go through setTexts.
        Column &column(int c) { return col(c); }
        void endRow() { ++m_rows; }
        // Ends n rows whose cells were given column by column (each column n cells).
        void endRows(int n) { m_rows += n; }
        int rows() const { return m_rows; }
        // Has the pages that about the next `rows` rows will fill faulted in by a thread of their
        // own, so that the reader does not wait for the kernel to clear them (large results only).
        void prefault(size_t rows);
        RowSet finish();

    private:
        class PageFaulter;
        // A text column's distinct values as they come (see setBuffer).
        struct Distinct;
        std::shared_ptr<PageFaulter> m_faulter;
        std::vector<std::shared_ptr<Distinct>> m_distinct;
        // a text's code or bytes, without its null flag
        void setText(Column &k, Distinct &d, std::string_view utf8);
        // the first of n texts of a dictionary column with their null flags; returns how many it
        // took (fewer than n once the column keeps its values one after another)
        size_t setCodes(Column &k, Distinct &d, const std::string_view *utf8, size_t n, BitArray::Run &nulls);
        // the value a null row keeps, without its null flag
        static void nullValue(Column &k);
        void appendPlain(Column &k, std::string_view utf8);
        void keepPlain(Column &k, Distinct &d);
        Column &col(int c) { return (*m_cols)[size_t(c)]; }
        std::shared_ptr<std::vector<Column>> m_cols = std::make_shared<std::vector<Column>>();
        int m_rows = 0;
    };

private:
    std::shared_ptr<const std::vector<Column>> m_cols;
    int m_rows = 0;
};

} // namespace db
