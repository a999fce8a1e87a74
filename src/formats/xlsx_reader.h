#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace formats {

// One cell of a spreadsheet as stored.
struct XlsxCell {
    enum class Type { Number, String, Date, Boolean, Error };
    Type type = Type::String;
    // Number and Date: double (a date stays the spreadsheet's day number, see dateTimeFromSerial);
    // String and Error: QString; Boolean: bool.
    QVariant value;
    // The cell's number format code ("General" when it has none).
    QString format;
};

// The cells of one worksheet, with the rows' outline levels and hidden flags.
class XlsxSheet {
public:
    QString name;

    // One past the last row and column holding a cell (0-based indices throughout).
    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }
    // nullptr for an empty cell.
    const XlsxCell *cell(int row, int column) const;
    // The cell's value, invalid for an empty cell.
    QVariant value(int row, int column) const;
    int outlineLevel(int row) const { return m_rowInfo.value(row).level; }
    bool isHidden(int row) const { return m_rowInfo.value(row).hidden; }

    void setCell(int row, int column, XlsxCell cell);
    void setRowInfo(int row, int level, bool hidden);

private:
    struct RowInfo {
        int level = 0;
        bool hidden = false;
    };
    QHash<qint64, XlsxCell> m_cells;
    QHash<int, RowInfo> m_rowInfo;
    int m_rows = 0;
    int m_columns = 0;
};

// Reads the first worksheet of an .xlsx file: numbers, shared and inline strings, booleans, errors,
// dates (a number whose format is a date or time format). Raises KuvError when the file cannot be
// opened or is not a spreadsheet.
XlsxSheet readXlsxFirstSheet(const QString &path);
// The same for the worksheet the workbook was saved showing (its active tab).
XlsxSheet readXlsxActiveSheet(const QString &path);

// A cell as text, whatever the workstation's locale: null for an empty cell (or an empty text);
// texts as stored; numbers with "." and without exponent or grouping (4006381333931, 12.5);
// dates "dd.mm.yyyy", times of day "hh:mm" (":ss" when the seconds are not zero), a date with a
// time "dd.mm.yyyy hh:mm"; "TRUE"/"FALSE"; errors as stored ("#N/A").
QString xlsxCellText(const XlsxCell *cell);

// The active worksheet's cells as that text, row by row (a row holds up to its last cell), read
// in one pass without keeping the cells: for sheets of many rows.
std::vector<QStringList> readXlsxActiveSheetText(const QString &path);

// The first XML part of an .xlsx package that is cut short (its root element not closed, or the
// package unreadable); empty when every part is complete. A check for writers whose own file
// errors go unreported.
QString incompleteXlsxPart(const QString &path);
// Its test of one XML part: the head (the part's first xmlPartHeadSize bytes) names the root
// element, the tail (its last xmlPartTailSize bytes) must close it; a small part is parsed whole.
inline constexpr qsizetype xmlPartHeadSize = 4096;
inline constexpr qsizetype xmlPartTailSize = 256;
bool completeXmlPart(const QByteArray &head, const QByteArray &tail, qint64 total);

// Day numbers of the 1900 date system (day 1 is 1900-01-01, with the calendar's phantom 1900-02-29),
// the fraction being the time of day, to the millisecond.
QDateTime dateTimeFromSerial(double serial);
double serialFromDateTime(const QDateTime &value);
double serialFromDate(const QDate &value);

// Whether a number format code shows a date or a time.
bool isDateFormat(const QString &code);

} // namespace formats
