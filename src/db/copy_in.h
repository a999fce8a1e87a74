#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace db {

// Rows for COPY ... FROM STDIN in the server's text format, kept in batches of a fixed number of
// rows. A null QString is a null value; an empty one is an empty text. Tab, newline, carriage
// return and backslash inside a value are escaped, so any text arrives as it was.
class CopyRows {
public:
    explicit CopyRows(int batchRows = 1000);

    void addRow(const QStringList &values);
    qint64 rowCount() const { return m_rows; }
    int batchRows() const { return m_batchRows; }

    // The encoded batches; each holds batchRows() rows, the last one the rest.
    const std::vector<QByteArray> &batches() const { return m_batches; }

private:
    int m_batchRows;
    qint64 m_rows = 0;
    std::vector<QByteArray> m_batches;
};

// One value in the text format of COPY (without the separators around it).
QByteArray copyText(const QString &value);

} // namespace db
