#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <memory>
#include <vector>

namespace db {

enum class ColType { Bool, Int, Double, Decimal, Text, Date, DateTime, Time, Bytes };

// The result of a query: column names and types, rows stored by column, shared by reference.
// A Decimal is kept as the exact text the server sent ("12345678.1234").
class RowSet {
public:
    struct Column {
        QString name;
        ColType type = ColType::Text;
        std::vector<qint64> ints;       // Bool, Int, Date (Julian day), DateTime (ms since epoch), Time (ms)
        std::vector<double> doubles;    // Double
        std::vector<QString> texts;     // Text, Decimal
        std::vector<QByteArray> bytes;  // Bytes
        std::vector<bool> nulls;
    };

    RowSet();

    int rowCount() const;
    int columnCount() const;
    bool isEmpty() const { return rowCount() == 0; }
    QString columnName(int col) const;
    ColType columnType(int col) const;
    QStringList columnNames() const;
    // Column index by name, case-insensitive; -1 when absent.
    int indexOf(const QString &name) const;

    bool isNull(int row, int col) const;
    QVariant value(int row, int col) const;
    QString text(int row, int col) const;
    qint64 toInt(int row, int col) const;
    double toDouble(int row, int col) const;
    bool toBool(int row, int col) const;
    QDate date(int row, int col) const;
    QDateTime dateTime(int row, int col) const;

    // The same by column name; an unknown name raises an error naming the column.
    bool isNull(int row, const QString &col) const { return isNull(row, require(col)); }
    QVariant value(int row, const QString &col) const { return value(row, require(col)); }
    QString text(int row, const QString &col) const { return text(row, require(col)); }
    qint64 toInt(int row, const QString &col) const { return toInt(row, require(col)); }
    double toDouble(int row, const QString &col) const { return toDouble(row, require(col)); }
    bool toBool(int row, const QString &col) const { return toBool(row, require(col)); }
    QDate date(int row, const QString &col) const { return date(row, require(col)); }
    QDateTime dateTime(int row, const QString &col) const { return dateTime(row, require(col)); }

    int require(const QString &name) const;

    // Building (used by the database layer and by tests).
    class Builder {
    public:
        void addColumn(const QString &name, ColType type);
        // Appends one cell to column col of the current row; call for every column, then endRow().
        void set(int col, const QVariant &value);
        void endRow();
        RowSet finish();

    private:
        std::shared_ptr<std::vector<Column>> m_cols = std::make_shared<std::vector<Column>>();
        int m_rows = 0;
    };

private:
    std::shared_ptr<const std::vector<Column>> m_cols;
    int m_rows = 0;
    const Column &col(int c) const { return (*m_cols)[size_t(c)]; }
};

} // namespace db
