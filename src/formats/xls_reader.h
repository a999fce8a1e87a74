#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace formats {

// A named range of a workbook read as a table: its first row names the columns, the rows below are
// the data. A cell is a double (a number), a QString (a text; a date or time as the workbook shows it
// in ISO form) or invalid (empty).
struct XlsRange {
    QString name;
    QStringList columns;
    QList<QVariantList> rows;
};

// An .xls workbook (the binary format of the 97-2003 spreadsheets). The cells are read by libfreexl;
// the defined names come from the workbook stream itself. Raises KuvError when the file cannot be
// opened or is not such a workbook.
class XlsWorkbook {
public:
    explicit XlsWorkbook(const QString &path);
    ~XlsWorkbook();
    XlsWorkbook(const XlsWorkbook &) = delete;
    XlsWorkbook &operator=(const XlsWorkbook &) = delete;

    // The workbook's worksheets, in order.
    QStringList sheetNames() const;
    // The names of the workbook (not of one sheet) that stand for one rectangle on one worksheet, in
    // the workbook's order; built-in names (print areas, filters) and hidden ones are left out.
    QStringList rangeNames() const;
    // The range of that name (compared without regard to case, as the spreadsheets do). Raises
    // KuvError for a name that is not one of rangeNames().
    XlsRange range(const QString &name) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A cell as text: a number in its shortest form ("12345", "12.5"), a text as it is, empty for an
// empty cell.
QString xlsCellText(const QVariant &cell);

} // namespace formats
