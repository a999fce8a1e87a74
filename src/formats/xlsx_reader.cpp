/*
 * Reads one worksheet of an .xlsx archive in two ways, and converts between dates and spreadsheet
 * day numbers. Both ways open an Archive, choose the sheet with findSheet(), then load styles and
 * shared strings before the cells, because cells refer to these by index. readSheet() streams the
 * sheet through QXmlStreamReader into typed XlsxSheet cells; readXlsxActiveSheetText() scans the
 * raw bytes and keeps text alone. Date cells pass through the same serial functions in both. Apart
 * from these, incompleteXlsxPart() goes through the archive's XML parts to find one that is cut
 * short, without interpreting cells.
 */
#include "formats/xlsx_reader.h"

#include "platform/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLocale>
#include <QTime>
#include <QXmlStreamReader>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>
#include <zip.h>

namespace formats {

using platform::KuvError;

namespace {

// Two bases make the numbers agree with the spreadsheets: 1900-02-28 is day 59 from the early
// base, and 1900-03-01 is day 61 from this one. Number 60 belongs to no real date.
const QDate kSerialBase(1899, 12, 30);    // day 0 for days from 1900-03-01 on
const QDate kSerialBaseEarly(1899, 12, 31); // before it (the phantom 1900-02-29 lies between)
const QDate kFirstAfterPhantom(1900, 3, 1);

// A zip entry read as a sequential device, so that a large sheet is parsed without loading it whole.
class ZipEntryDevice : public QIODevice {
public:
    // Takes over the open entry and opens itself, so a reader can use it at once. Reading goes
    // through the archive's handle, so the Archive must stay open as long as the device is read.
    explicit ZipEntryDevice(zip_file_t *file) : m_file(file) { open(QIODevice::ReadOnly); }
    ~ZipEntryDevice() override { zip_fclose(m_file); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // libzip gives 0 at the end and a negative count on an error. The count is passed on as it
        // is, with libzip's reason kept in errorString().
        const zip_int64_t n = zip_fread(m_file, data, zip_uint64_t(maxSize));
        if (n < 0)
            setErrorString(QString::fromUtf8(zip_file_strerror(m_file)));
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    zip_file_t *m_file;
};

// Owns the zip handle and opens it for reading. Copying is ruled out because two owners would
// release the same handle.
class Archive {
public:
    explicit Archive(const QString &path) : m_path(path)
    {
        int code = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
        // A failed open leaves just a code; the temporary zip_error_t turns it into words, which
        // are copied before zip_error_fini() releases them.
        if (!m_zip) {
            zip_error_t error;
            zip_error_init_with_code(&error, code);
            const QString reason = QString::fromUtf8(zip_error_strerror(&error));
            zip_error_fini(&error);
            throw KuvError(QStringLiteral("Fisierul \"%1\" nu poate fi citit ca fisier xlsx: %2").arg(path, reason));
        }
    }
    // Discarding closes the archive without writing. The handle is not null here, since the
    // constructor throws when the open fails.
    ~Archive() { zip_discard(m_zip); }
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;

    // nullptr when the entry is absent.
    std::unique_ptr<ZipEntryDevice> entry(const QString &name) const
    {
        // The lookup ignores case, so a part name taken from a relationship finds its entry even
        // when the two are spelled in different case.
        zip_file_t *f = zip_fopen(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE);
        return f ? std::make_unique<ZipEntryDevice>(f) : nullptr;
    }
    std::unique_ptr<ZipEntryDevice> require(const QString &name) const
    {
        auto e = entry(name);
        if (!e)
            throw KuvError(QStringLiteral("Fisierul \"%1\" nu este un fisier xlsx: lipseste %2").arg(m_path, name));
        return e;
    }
    const QString &path() const { return m_path; }

    // The whole entry, read in one go; empty when absent (or empty).
    QByteArray bytes(const QString &name) const
    {
        zip_stat_t st;
        zip_stat_init(&st);
        const QByteArray key = name.toUtf8();
        if (zip_stat(m_zip, key.constData(), ZIP_FL_NOCASE, &st) != 0)
            return {};
        zip_file_t *f = zip_fopen(m_zip, key.constData(), ZIP_FL_NOCASE);
        if (!f)
            return {};
        QByteArray all;
        // The stated size just sets the first buffer; the end is found by a read that gives 0, so
        // a missing size does no harm.
        if (st.valid & ZIP_STAT_SIZE)
            all.resize(qsizetype(st.size));
        qsizetype filled = 0;
        for (;;) {
            // A full buffer must grow before the next read, because asking for 0 bytes would give
            // 0 and look like the end. With 1000 bytes stated and read, it grows to 65536, the
            // next read gives 0, and the result is cut back to 1000.
            if (filled == all.size())
                all.resize(std::max<qsizetype>(all.size() * 2, 1 << 16));
            const zip_int64_t n = zip_fread(f, all.data() + filled, zip_uint64_t(all.size() - filled));
            if (n < 0) {
                // No object owns this entry, so it is closed by hand before the throw.
                zip_fclose(f);
                throw KuvError(QStringLiteral("Fisierul \"%1\" nu poate fi citit: %2").arg(m_path, name));
            }
            if (n == 0)
                break;
            filled += qsizetype(n);
        }
        zip_fclose(f);
        all.truncate(filled);
        return all;
    }

private:
    QString m_path;
    zip_t *m_zip = nullptr;
};

void checkXml(const QXmlStreamReader &xml, const Archive &archive, const QString &entry)
{
    // atEnd() is also true after a parse error, so the reading loops end on broken XML just as on
    // complete XML. This call after the loop tells the two apart. Where a loop stops early, only
    // what was read by then is checked.
    if (xml.hasError())
        throw KuvError(QStringLiteral("Fisierul \"%1\" are continut xlsx eronat in %2: %3")
                           .arg(archive.path(), entry, xml.errorString()));
}

// The text of an <si> or <is> element: its <t> parts, phonetic runs left out.
QString richText(QXmlStreamReader &xml)
{
    // The reader must stand on the start element and is left on its end element. Formatted runs
    // are simply joined: "Ab" and "cd" give "Abcd".
    QString text;
    int phonetic = 0;
    // Copied, because the view from name() does not last beyond the next readNext().
    const QString end = xml.name().toString();
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                text += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return text;
}

QString builtinFormat(int id)
{
    // The styles part refers to these formats by id without giving their codes. An id not listed
    // here becomes "General", even when isBuiltinDate() counts it as a date.
    switch (id) {
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 12: return QStringLiteral("# ?/?");
    case 13: return QStringLiteral("# ?\?/?\?");
    case 14: return QStringLiteral("mm-dd-yy");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("m/d/yy h:mm");
    case 37: return QStringLiteral("#,##0 ;(#,##0)");
    case 38: return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39: return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40: return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mmss.0");
    case 48: return QStringLiteral("##0.0E+0");
    case 49: return QStringLiteral("@");
    default: return QStringLiteral("General");
    }
}

// Builtin ids that show dates in some language of the spreadsheet program.
bool isBuiltinDate(int id)
{
    // Ids 27 to 36 and 50 to 58 have no code in builtinFormat(), so whether they are dates cannot
    // be worked out from a code and is decided by id.
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// The two vectors grow together and share one index, the number in a cell's s attribute.
struct Styles {
    std::vector<QString> formats; // per cell style index
    std::vector<bool> dates;
};

Styles readStyles(const Archive &archive)
{
    Styles styles;
    const QString name = QStringLiteral("xl/styles.xml");
    auto dev = archive.entry(name);
    // Without a styles part both vectors stay empty, and cells then count as "General" and not as
    // dates.
    if (!dev)
        return styles;
    QHash<int, QString> custom;
    QXmlStreamReader xml(dev.get());
    // xf elements also occur in cellStyleXfs. Counting those would shift the index that cells use,
    // so just the ones inside cellXfs are taken.
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // The format definitions come before cellXfs in the part, so custom is filled by the
            // time the xf elements look ids up.
            if (xml.name() == QLatin1String("numFmt")) {
                custom.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                              xml.attributes().value(QLatin1String("formatCode")).toString());
            } else if (xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                // A code defined in the file goes before the builtin one with the same id. Id 164
                // with "dd.mm.yyyy", for example, is found here and isDateFormat() makes it a
                // date.
                const auto it = custom.constFind(id);
                const QString code = it != custom.constEnd() ? *it : builtinFormat(id);
                styles.formats.push_back(code);
                styles.dates.push_back(it != custom.constEnd() ? isDateFormat(code) : isBuiltinDate(id));
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    checkXml(xml, archive, name);
    return styles;
}

std::vector<QString> readSharedStrings(const Archive &archive)
{
    std::vector<QString> strings;
    const QString name = QStringLiteral("xl/sharedStrings.xml");
    auto dev = archive.entry(name);
    // A workbook without shared texts may lack this part; a cell that still refers to one then
    // raises an error in readSheet().
    if (!dev)
        return strings;
    QXmlStreamReader xml(dev.get());
    while (!xml.atEnd()) {
        xml.readNext();
        // An element without text still adds an empty string, because cells refer to the texts by
        // position.
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            strings.push_back(richText(xml));
    }
    checkXml(xml, archive, name);
    return strings;
}

// The first sheet's name and part, from the workbook and its relationships; whether the workbook
// counts days from 1904.
struct FirstSheet {
    QString name;
    // Used as it stands when the workbook gives no relationship id or the relationship cannot be
    // found.
    QString part = QStringLiteral("xl/worksheets/sheet1.xml");
    bool date1904 = false;
};

// The worksheet to read: the first of the workbook, or with `active` the one the workbook was
// saved showing (its view's active tab; the first when it names none).
FirstSheet findSheet(const Archive &archive, bool active)
{
    FirstSheet first;
    QString relId;
    {
        const QString name = QStringLiteral("xl/workbook.xml");
        auto dev = archive.require(name);
        QXmlStreamReader xml(dev.get());
        int wanted = 0;
        int index = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("workbookPr")) {
                const auto v = xml.attributes().value(QLatin1String("date1904"));
                first.date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (xml.name() == QLatin1String("workbookView") && active) {
                // The views stand before the sheets in the workbook part, so wanted is known when
                // the first sheet arrives. A missing or unreadable number gives 0, the first
                // sheet.
                wanted = std::max(0, xml.attributes().value(QLatin1String("activeTab")).toInt());
            } else if (xml.name() == QLatin1String("sheet")) {
                // When no sheet has the wanted index, relId stays empty, and the result is the
                // default part with an empty name.
                if (index++ != wanted)
                    continue;
                first.name = xml.attributes().value(QLatin1String("name")).toString();
                // The id attribute belongs to the relationships namespace and its prefix may vary,
                // so it is matched by local name; sheetId has a different local name and does not
                // match.
                for (const QXmlStreamAttribute &a : xml.attributes())
                    if (a.name() == QLatin1String("id"))
                        relId = a.value().toString();
                break;
            }
        }
        checkXml(xml, archive, name);
    }
    if (relId.isEmpty())
        return first;
    const QString name = QStringLiteral("xl/_rels/workbook.xml.rels");
    auto dev = archive.entry(name);
    if (!dev)
        return first;
    QXmlStreamReader xml(dev.get());
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")
            && xml.attributes().value(QLatin1String("Id")) == relId) {
            const QString target = xml.attributes().value(QLatin1String("Target")).toString();
            // A target with a leading slash counts from the root of the package, others from xl/.
            // Both "/xl/worksheets/sheet2.xml" and "worksheets/sheet2.xml" give
            // "xl/worksheets/sheet2.xml".
            first.part = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
            break;
        }
    }
    checkXml(xml, archive, name);
    return first;
}

// "BC12" -> row 11, column 54; false when it is not a cell reference.
bool parseReference(QStringView ref, int *row, int *column)
{
    // Letters are digits in base 26 with A as 1 and no zero: BC is 2 * 26 + 3 = 55, and column 54
    // counted from 0.
    int c = 0;
    int i = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    // Letters and a row from 1 up are both required, so "12", "BC" and "A0" fail. The outputs are
    // written on success alone, so callers keep their defaults otherwise.
    if (i == 0 || !ok || r < 1)
        return false;
    *row = r - 1;
    *column = c - 1;
    return true;
}

} // namespace

// The pointer leads into m_cells, so do not hold it across a setCell().
const XlsxCell *XlsxSheet::cell(int row, int column) const
{
    // The row goes above the low 16 bits and the column into them, so columns must stay below
    // 65536. Row 11, column 54 has the key 11 * 65536 + 54 = 720950. setCell() must build the key
    // the same way.
    const auto it = m_cells.constFind((qint64(row) << 16) | column);
    return it == m_cells.constEnd() ? nullptr : &*it;
}

QVariant XlsxSheet::value(int row, int column) const
{
    const XlsxCell *c = cell(row, column);
    return c ? c->value : QVariant();
}

// A second cell at the same place replaces the first. The extents only grow, and they are counts:
// a cell in row 4 makes m_rows at least 5.
void XlsxSheet::setCell(int row, int column, XlsxCell cell)
{
    m_cells.insert((qint64(row) << 16) | column, std::move(cell));
    m_rows = std::max(m_rows, row + 1);
    m_columns = std::max(m_columns, column + 1);
}

// Rows with no outline level that are not hidden are not stored, so a row missing from m_rowInfo
// has the defaults. The extents are left alone, as a row element need not hold cells.
void XlsxSheet::setRowInfo(int row, int level, bool hidden)
{
    if (level != 0 || hidden)
        m_rowInfo.insert(row, {level, hidden});
}

static XlsxSheet readSheet(const QString &path, bool active)
{
    const Archive archive(path);
    // The sheet is chosen first, since it gives the part to open and whether dates count from
    // 1904.
    const FirstSheet first = findSheet(archive, active);
    const Styles styles = readStyles(archive);
    const std::vector<QString> strings = readSharedStrings(archive);

    XlsxSheet sheet;
    sheet.name = first.name;
    auto dev = archive.require(first.part);
    QXmlStreamReader xml(dev.get());
    // The place of the last row or cell met, from 0; -1 means none yet. Elements without a
    // reference count on from here.
    int row = -1;
    int column = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            const auto a = xml.attributes();
            const int r = a.value(QLatin1String("r")).toInt();
            // After a row with r="5", which is index 4, a row without a number gets index 5.
            row = r > 0 ? r - 1 : row + 1;
            column = -1;
            const auto hidden = a.value(QLatin1String("hidden"));
            sheet.setRowInfo(row, a.value(QLatin1String("outlineLevel")).toInt(),
                             hidden == QLatin1String("1") || hidden == QLatin1String("true"));
            continue;
        }
        if (xml.name() != QLatin1String("c"))
            continue;

        const auto a = xml.attributes();
        int r = row;
        int c = column + 1;
        // r and c already hold the next free place, which stands when the cell has no reference. A
        // reference that cannot be read raises an error, as the value could land in the wrong
        // cell.
        if (a.hasAttribute(QLatin1String("r")) && !parseReference(a.value(QLatin1String("r")), &r, &c))
            throw KuvError(QStringLiteral("Fisierul \"%1\" are o referinta de celula eronata: %2")
                               .arg(path, a.value(QLatin1String("r")).toString()));
        // Taken over before the value is read, so that an empty cell moves the place along too.
        row = r;
        column = c;
        const QString type = a.value(QLatin1String("t")).toString();
        const qsizetype style = a.value(QLatin1String("s")).toInt();
        QString raw;
        bool hasValue = false;
        // Reads on to the end of the cell and takes v or is wherever it stands; other children,
        // such as the formula, are passed over.
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                if (xml.name() == QLatin1String("v")) {
                    raw = xml.readElementText();
                    hasValue = true;
                } else if (xml.name() == QLatin1String("is")) {
                    raw = richText(xml);
                    hasValue = true;
                }
            } else if (xml.isEndElement() && xml.name() == QLatin1String("c")) {
                break;
            }
        }
        // A cell that carries just a style is not stored and does not widen the sheet.
        if (!hasValue)
            continue;

        XlsxCell cell;
        // A style index outside the table falls back to "General" instead of failing.
        cell.format = style >= 0 && size_t(style) < styles.formats.size() ? styles.formats[size_t(style)]
                                                                           : QStringLiteral("General");
        if (type == QLatin1String("s")) {
            const qsizetype i = raw.toLongLong();
            // The text cannot be made up from a wrong index, so this stops the read.
            if (i < 0 || size_t(i) >= strings.size())
                throw KuvError(QStringLiteral("Fisierul \"%1\" trimite la un text inexistent (%2)").arg(path, raw));
            cell.type = XlsxCell::Type::String;
            cell.value = strings[size_t(i)];
        } else if (type == QLatin1String("inlineStr") || type == QLatin1String("str")) {
            cell.type = XlsxCell::Type::String;
            cell.value = raw;
        } else if (type == QLatin1String("b")) {
            cell.type = XlsxCell::Type::Boolean;
            cell.value = raw.trimmed() == QLatin1String("1") || raw.trimmed() == QLatin1String("true");
        } else if (type == QLatin1String("e")) {
            cell.type = XlsxCell::Type::Error;
            cell.value = raw;
        } else if (type == QLatin1String("d")) {
            cell.type = XlsxCell::Type::Date;
            QDateTime dt = QDateTime::fromString(raw, Qt::ISODateWithMs);
            // A text that is not a date with a time is tried as a plain date, at midnight.
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(raw, Qt::ISODate), QTime(0, 0));
            // An ISO date names its day outright, so the 1904 shift used for numbers below must
            // not be added.
            cell.value = serialFromDateTime(dt);
        } else {
            bool ok = false;
            double number = raw.toDouble(&ok);
            if (!ok)
                throw KuvError(QStringLiteral("Fisierul \"%1\" are un numar eronat: %2").arg(path, raw));
            // The file stores a date as an ordinary number; the cell's style alone tells them
            // apart.
            const bool date = style >= 0 && size_t(style) < styles.dates.size() && styles.dates[size_t(style)];
            // Day 0 of the 1904 count is day 1462 of the 1900 count. The shift brings dates to one
            // count for serialText() and dateTimeFromSerial(); other numbers must not be moved.
            if (date && first.date1904)
                number += 1462;
            cell.type = date ? XlsxCell::Type::Date : XlsxCell::Type::Number;
            cell.value = number;
        }
        sheet.setCell(row, column, std::move(cell));
    }
    // Checked after the loop, so a sheet that breaks off raises an error instead of being returned
    // half filled.
    checkXml(xml, archive, first.part);
    return sheet;
}

namespace {

// The shortest digits that give the number back, without exponent or grouping.
QString numberText(double d)
{
    // Also catches minus zero, which would otherwise come out as "-0".
    if (d == 0)
        return QStringLiteral("0");
    return QString::number(d, 'f', QLocale::FloatingPointShortest);
}

// A day number as "dd.mm.yyyy", its time of day as "hh:mm" (":ss" when not zero), both when both.
QString serialText(double serial)
{
    // floor() leaves a fraction from 0 up, for negative numbers too. 45306.75 splits into day
    // 45306 and 64800 seconds, and gives "15.01.2024 18:00".
    qint64 days = qint64(std::floor(serial));
    qint64 seconds = qRound64((serial - double(days)) * 86400.0);
    // Rounding can fill up the day: 1.999999 has 86399.91 seconds left, which round to 86400. The
    // carry makes it day 2 at midnight; addSecs() would wrap around to 00:00 on day 1.
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    const QTime time = QTime(0, 0).addSecs(int(seconds));
    const QString clock = time.toString(time.second() ? QStringLiteral("hh:mm:ss") : QStringLiteral("hh:mm"));
    // So 0.5 gives "12:00" and 0 gives "00:00", without a date.
    if (days < 1) // the day before the first: a time of day only
        return clock;
    // Number 60, the phantom day, counts from the early base and comes out as 01.03.1900, the same
    // as 61.
    const QDate day = days < 61 ? kSerialBaseEarly.addDays(days) : kSerialBase.addDays(days);
    QString date = QStringLiteral("%1.%2.%3")
                       .arg(day.day(), 2, 10, QLatin1Char('0'))
                       .arg(day.month(), 2, 10, QLatin1Char('0'))
                       .arg(day.year(), 4, 10, QLatin1Char('0'));
    return seconds ? date + QLatin1Char(' ') + clock : date;
}

} // namespace

XlsxSheet readXlsxFirstSheet(const QString &path)
{
    return readSheet(path, false);
}

XlsxSheet readXlsxActiveSheet(const QString &path)
{
    return readSheet(path, true);
}

QString xlsxCellText(const XlsxCell *cell)
{
    // Takes null, so the result of XlsxSheet::cell() can be passed in directly.
    if (!cell)
        return {};
    switch (cell->type) {
    case XlsxCell::Type::String:
    case XlsxCell::Type::Error: {
        const QString text = cell->value.toString();
        // An empty text comes back as a null QString, the same result as for a missing cell.
        return text.isEmpty() ? QString() : text;
    }
    case XlsxCell::Type::Boolean:
        return cell->value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case XlsxCell::Type::Number:
        return numberText(cell->value.toDouble());
    case XlsxCell::Type::Date:
        return serialText(cell->value.toDouble());
    }
    return {};
}

namespace {

// The whole of a zip entry.
QByteArray entryBytes(const Archive &archive, const QString &name, bool required)
{
    QByteArray all = archive.bytes(name);
    // bytes() gives an empty result for an absent entry as well as an empty one. require() raises
    // for the absent one, while an entry that is there but empty is returned empty.
    if (all.isEmpty() && required)
        archive.require(name); // says which part is missing
    return all;
}

// Element text with the XML references resolved.
QString xmlText(const char *b, const char *e)
{
    // Text without a reference, the plain case, is decoded straight from the buffer.
    const char *amp = static_cast<const char *>(std::memchr(b, '&', size_t(e - b)));
    if (!amp)
        return QString::fromUtf8(b, e - b);
    // References are replaced in UTF-8 and the whole is decoded once at the end, so characters of
    // several bytes are not split.
    QByteArray out;
    out.reserve(e - b);
    while (b < e) {
        if (*b != '&') {
            out += *b++;
            continue;
        }
        const char *semi = static_cast<const char *>(std::memchr(b, ';', size_t(e - b)));
        // An ampersand that no semicolon follows cannot start a reference, so the rest is kept as
        // it stands.
        if (!semi) {
            out.append(b, e - b);
            break;
        }
        const QByteArray name(b + 1, semi - b - 1);
        if (name == "amp") out += '&';
        else if (name == "lt") out += '<';
        else if (name == "gt") out += '>';
        else if (name == "quot") out += '"';
        else if (name == "apos") out += '\'';
        else if (name.startsWith('#')) {
            // Both "&#65;" and "&#x41;" give "A". A number that cannot be read is dropped, while
            // an unknown name below is kept with its ampersand and semicolon.
            bool ok = false;
            const uint code = name.startsWith("#x") ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
            if (ok) {
                const char32_t c = code;
                out += QString::fromUcs4(&c, 1).toUtf8();
            }
        } else {
            out.append(b, semi - b + 1);
        }
        b = semi + 1;
    }
    return QString::fromUtf8(out);
}

// A tag's attribute value (between its quotes); false when the tag has none.
bool attribute(const char *tag, const char *end, const char *name, const char **vb, const char **ve)
{
    const size_t n = std::strlen(name);
    // The bound keeps the quote at p[n + 1] inside the tag. The blank demanded before the name
    // stops "r" from matching the end of a longer attribute name.
    for (const char *p = tag + 1; p + n + 2 < end; ++p) {
        if ((p[-1] == ' ' || p[-1] == '\t' || p[-1] == '\n' || p[-1] == '\r') && std::memcmp(p, name, n) == 0
            && p[n] == '=' && (p[n + 1] == '"' || p[n + 1] == '\'')) {
            // The value ends at the same kind of quote that opened it, so the other kind may stand
            // inside. References in the value are not resolved.
            const char quote = p[n + 1];
            *vb = p + n + 2;
            const char *q = static_cast<const char *>(std::memchr(*vb, quote, size_t(end - *vb)));
            if (!q)
                return false;
            *ve = q;
            return true;
        }
    }
    return false;
}

bool startsTag(const char *p, const char *end, const char *name)
{
    // p must point at the '<'. The character after the name has to end it, otherwise "c" would
    // also match <cols> and "row" would match <rowBreaks>.
    const size_t n = std::strlen(name);
    return p + n + 1 < end && std::memcmp(p + 1, name, n) == 0
           && (p[n + 1] == ' ' || p[n + 1] == '>' || p[n + 1] == '/' || p[n + 1] == '\t' || p[n + 1] == '\n'
               || p[n + 1] == '\r');
}

// The texts of the <t> elements between b and e, leaving out phonetic runs.
QString runsText(const char *b, const char *e)
{
    QString text;
    const char *p = b;
    while ((p = static_cast<const char *>(std::memchr(p, '<', size_t(e - p))))) {
        if (startsTag(p, e, "rPh")) {
            // The whole phonetic run is jumped over, because it holds <t> elements of its own.
            // Without a closing tag the rest is dropped.
            const char *close = std::search(p, e, "</rPh>", "</rPh>" + 6);
            p = close == e ? e : close + 6;
            continue;
        }
        if (startsTag(p, e, "t")) {
            const char *gt = static_cast<const char *>(std::memchr(p, '>', size_t(e - p)));
            if (!gt)
                break;
            // <t/> has no closing tag; searching for one would swallow the markup up to the end of
            // the next run.
            if (gt[-1] == '/') {
                p = gt + 1;
                continue;
            }
            const char *close = std::search(gt + 1, e, "</t>", "</t>" + 4);
            text += xmlText(gt + 1, close);
            p = close == e ? e : close + 4;
            continue;
        }
        ++p;
        if (p >= e)
            break;
    }
    return text;
}

std::vector<QString> sharedStringsFast(const Archive &archive)
{
    std::vector<QString> strings;
    // Does the work of readSharedStrings() on the raw bytes. An absent part gives an empty buffer,
    // and the scan then ends at once with no strings.
    const QByteArray xml = entryBytes(archive, QStringLiteral("xl/sharedStrings.xml"), false);
    const char *p = xml.constData();
    const char *end = p + xml.size();
    while ((p = static_cast<const char *>(std::memchr(p, '<', size_t(end - p))))) {
        if (!startsTag(p, end, "si")) {
            ++p;
            continue;
        }
        const char *gt = static_cast<const char *>(std::memchr(p, '>', size_t(end - p)));
        if (!gt)
            break;
        // An empty element keeps its place in the list, since cells count the entries by position.
        if (gt[-1] == '/') {
            strings.emplace_back();
            p = gt + 1;
            continue;
        }
        const char *close = std::search(gt + 1, end, "</si>", "</si>" + 5);
        strings.push_back(runsText(gt + 1, close));
        p = close == end ? end : close + 5;
    }
    return strings;
}

// A decimal integer written between b and e (0 when there is none).
qint64 integerOf(const char *b, const char *e)
{
    // Stops at the first character that is not a digit and knows no sign: "12x" gives 12 and "-3"
    // gives 0. It serves row numbers, style numbers and indexes into the shared texts.
    qint64 n = 0;
    while (b < e && (*b == ' ' || *b == '\t' || *b == '\n' || *b == '\r'))
        ++b;
    for (; b < e && *b >= '0' && *b <= '9'; ++b)
        n = n * 10 + (*b - '0');
    return n;
}

bool sameText(const char *b, const char *e, const char *text)
{
    const size_t n = std::strlen(text);
    return size_t(e - b) == n && std::memcmp(b, text, n) == 0;
}

bool referenceOf(const char *b, const char *e, int *row, int *column)
{
    // The counterpart of parseReference() for raw bytes, with the same numbering from 0 and
    // outputs that are written on success alone.
    int c = 0;
    const char *p = b;
    while (p < e && ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z'))) {
        // Clearing bit 0x20 turns an ASCII small letter into its capital: 'b', 0x62, becomes 'B',
        // 0x42.
        c = c * 26 + ((*p & ~0x20) - 'A' + 1);
        ++p;
    }
    int r = 0;
    const char *digits = p;
    while (p < e && *p >= '0' && *p <= '9')
        r = r * 10 + (*p++ - '0');
    // p must have reached the end, so a range such as "B2:C3" is refused and not read as B2.
    if (c == 0 || p == digits || p != e || r == 0)
        return false;
    *row = r - 1;
    *column = c - 1;
    return true;
}

} // namespace

std::vector<QStringList> readXlsxActiveSheetText(const QString &path)
{
    const Archive archive(path);
    const FirstSheet first = findSheet(archive, true);
    const Styles styles = readStyles(archive);
    const std::vector<QString> strings = sharedStringsFast(archive);
    // The pointers below lead into this buffer, so it must stay unchanged until the scan is over.
    const QByteArray xml = entryBytes(archive, first.part, true);

    std::vector<QStringList> rows;
    qsizetype previousWidth = 0; // rows are mostly as wide as the one before
    // Stores a text and grows the table to fit. Rows end at their last text and may differ in
    // length: a sheet with a single text in C5 gives five rows, four of them empty and the last
    // with three entries.
    auto put = [&](int r, int c, QString text) {
        // Empty texts are skipped before anything grows, so they do not lengthen a row or the
        // table.
        if (text.isEmpty())
            return;
        if (size_t(r) >= rows.size()) {
            // Read before resize(), while back() is still the last row that was filled.
            if (!rows.empty())
                previousWidth = rows.back().size();
            rows.resize(size_t(r) + 1);
        }
        QStringList &row = rows[size_t(r)];
        if (row.isEmpty())
            row.reserve(std::max(qsizetype(c) + 1, previousWidth));
        while (row.size() <= c)
            row.append(QString());
        row[c] = std::move(text);
    };
    const char *p = xml.constData();
    const char *end = p + xml.size();
    int row = -1;
    int column = -1;
    // One pass from tag to tag. Tags other than row and c are stepped over, and a cell is consumed
    // whole, so its contents are not scanned again here.
    while ((p = static_cast<const char *>(std::memchr(p, '<', size_t(end - p))))) {
        const bool isRow = startsTag(p, end, "row");
        const bool isCell = !isRow && startsTag(p, end, "c");
        if (!isRow && !isCell) {
            ++p;
            continue;
        }
        const char *gt = static_cast<const char *>(std::memchr(p, '>', size_t(end - p)));
        // A tag that does not close means the sheet was cut off, and ending quietly would lose
        // rows.
        if (!gt)
            throw KuvError(QStringLiteral("Fisierul \"%1\" are o foaie incompleta").arg(path));
        const char *vb = nullptr;
        const char *ve = nullptr;
        if (isRow) {
            const int r = attribute(p, gt, "r", &vb, &ve) ? int(integerOf(vb, ve)) : 0;
            // The same numbering as in readSheet(): a row without a number follows the one before.
            row = r > 0 ? r - 1 : row + 1;
            column = -1;
            p = gt + 1;
            continue;
        }
        int r = row;
        int c = column + 1;
        if (attribute(p, gt, "r", &vb, &ve) && !referenceOf(vb, ve, &r, &c))
            throw KuvError(QStringLiteral("Fisierul \"%1\" are o referinta de celula eronata: %2")
                               .arg(path, QString::fromUtf8(vb, ve - vb)));
        // Kept even for a cell without a value, because the next one may have no reference and
        // count on from it.
        row = r;
        column = c;
        // An empty type stands for a missing attribute; it matches none of the names below, so the
        // value is read as a number.
        const char *typeBegin = "";
        const char *typeEnd = typeBegin;
        if (attribute(p, gt, "t", &vb, &ve)) {
            typeBegin = vb;
            typeEnd = ve;
        }
        auto type = [&](const char *t) { return sameText(typeBegin, typeEnd, t); };
        const qsizetype style = attribute(p, gt, "s", &vb, &ve) ? qsizetype(integerOf(vb, ve)) : 0;
        // This cell has no closing tag, so the search below would run on to the end of the next
        // cell and take that cell's value for this one.
        if (gt[-1] == '/') {
            p = gt + 1;
            continue;
        }
        // The search for a value stays before close, so it cannot reach into the next cell.
        const char *close = std::search(gt + 1, end, "</c>", "</c>" + 4);
        p = close == end ? end : close + 4;
        // the value: <v>, or the runs of an inline string
        const char *v = gt + 1;
        const char *valueBegin = nullptr;
        const char *valueEnd = nullptr;
        bool inlineRuns = false;
        while ((v = static_cast<const char *>(std::memchr(v, '<', size_t(close - v))))) {
            if (startsTag(v, close, "v")) {
                const char *vgt = static_cast<const char *>(std::memchr(v, '>', size_t(close - v)));
                // <v/> holds nothing, so valueBegin stays null and the cell is skipped.
                if (!vgt || vgt[-1] == '/')
                    break;
                valueBegin = vgt + 1;
                valueEnd = std::search(valueBegin, close, "</v>", "</v>" + 4);
                break;
            }
            if (startsTag(v, close, "is")) {
                // The range starts at the is tag itself; runsText() picks the <t> parts out of it
                // and ignores the rest.
                valueBegin = v;
                valueEnd = close;
                inlineRuns = true;
                break;
            }
            ++v;
        }
        if (!valueBegin)
            continue;
        if (inlineRuns) {
            put(r, c, runsText(valueBegin, valueEnd));
            continue;
        }
        if (type("s")) {
            const qsizetype i = qsizetype(integerOf(valueBegin, valueEnd));
            if (i < 0 || size_t(i) >= strings.size())
                throw KuvError(QStringLiteral("Fisierul \"%1\" trimite la un text inexistent (%2)").arg(path).arg(i));
            put(r, c, strings[size_t(i)]);
        } else if (type("inlineStr") || type("str") || type("e")) {
            put(r, c, xmlText(valueBegin, valueEnd));
        } else if (type("b")) {
            const QByteArray raw = QByteArray(valueBegin, valueEnd - valueBegin).trimmed();
            // The same words that xlsxCellText() gives for a boolean cell.
            put(r, c, raw == "1" || raw == "true" ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        } else if (type("d")) {
            const QString raw = xmlText(valueBegin, valueEnd);
            QDateTime dt = QDateTime::fromString(raw, Qt::ISODateWithMs);
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(raw, Qt::ISODate), QTime(0, 0));
            // As in readSheet(), the 1904 shift is left out, since the text names the day itself.
            put(r, c, serialText(serialFromDateTime(dt)));
        } else {
            double number = 0;
            // from_chars does not depend on the locale and needs no copy. It accepts no leading
            // blank or plus sign, and the test of ptr refuses leftovers, so "12x" raises an error
            // instead of giving 12.
            const auto [ptr, ec] = std::from_chars(valueBegin, valueEnd, number);
            if (ec != std::errc() || ptr != valueEnd)
                throw KuvError(QStringLiteral("Fisierul \"%1\" are un numar eronat: %2")
                                   .arg(path, QString::fromUtf8(valueBegin, valueEnd - valueBegin)));
            const bool date = style >= 0 && size_t(style) < styles.dates.size() && styles.dates[size_t(style)];
            // Shifted before serialText(), which counts in the 1900 system.
            if (date && first.date1904)
                number += 1462;
            put(r, c, date ? serialText(number) : numberText(number));
        }
    }
    return rows;
}

bool completeXmlPart(const QByteArray &head, const QByteArray &tail, qint64 total)
{
    // head may stop in the middle of the part; the search for the root element reads just as far
    // as the first start tag.
    QXmlStreamReader xml(head);
    QString root;
    while (!xml.atEnd() && root.isEmpty())
        if (xml.readNext() == QXmlStreamReader::StartElement)
            root = xml.qualifiedName().toString();
    // Without a root element there is no closing tag to look for, so an empty or unreadable part
    // counts as incomplete.
    if (root.isEmpty())
        return false;
    // Up to this size head holds the entire part, so it is parsed to the end, and errors in the
    // middle are found as well.
    if (total <= xmlPartHeadSize) {
        while (!xml.atEnd())
            xml.readNext();
        return !xml.hasError();
    }
    // For a larger part the closing tag of the root has to be the last thing in the tail, blanks
    // aside. The qualified name is used, so a root x:worksheet must end in </x:worksheet>.
    return tail.trimmed().endsWith(QByteArray("</") + root.toUtf8() + '>');
}

QString incompleteXlsxPart(const QString &path)
{
    int code = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    // An archive that cannot be opened has no part to name, so the file's own name is returned. An
    // empty result means that no incomplete part was found.
    if (!zip)
        return QFileInfo(path).fileName();
    // Declared before the devices of the loop, so the archive is released after the last of them
    // on each way out.
    const std::unique_ptr<zip_t, void (*)(zip_t *)> guard(zip, zip_discard);
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(zip, zip_uint64_t(i), 0));
        if (!name.endsWith(QLatin1String(".xml")) && !name.endsWith(QLatin1String(".rels")))
            continue;
        zip_file_t *f = zip_fopen_index(zip, zip_uint64_t(i), 0);
        if (!f)
            return name;
        // Owns f from here on and closes it, also when the loop returns early.
        ZipEntryDevice dev(f);
        QByteArray head;
        QByteArray tail;
        qsizetype total = 0;
        char buffer[65536];
        qint64 n = 0;
        while ((n = dev.read(buffer, sizeof buffer)) > 0) {
            // Just the two ends of a part are kept, so memory use does not grow with the size of
            // the sheet.
            if (head.size() < xmlPartHeadSize)
                head.append(buffer, std::min<qsizetype>(n, xmlPartHeadSize - head.size()));
            // Bytes of the block before are carried over, because the closing tag may lie across
            // two reads.
            tail = (tail + QByteArray(buffer, n)).right(xmlPartTailSize);
            total += n;
        }
        // A failed read counts as incomplete, whatever the bytes seen so far end in.
        if (n < 0 || !completeXmlPart(head, tail, total))
            return name;
    }
    return {};
}

double serialFromDate(const QDate &value)
{
    // 1900-02-28 gives 59, 1900-03-01 gives 61 and 2024-01-15 gives 45306; 60 does not come out
    // for any date.
    return double(value < kFirstAfterPhantom ? kSerialBaseEarly.daysTo(value) : kSerialBase.daysTo(value));
}

double serialFromDateTime(const QDateTime &value)
{
    // The time is a fraction of the day as the clock shows it, with no change of time zone: 18:00
    // is 64800000 of 86400000 milliseconds, or 0.75.
    return serialFromDate(value.date()) + value.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime dateTimeFromSerial(double serial)
{
    qint64 days = qint64(std::floor(serial));
    // Rounded, because the fraction is seldom exact in a double and cutting it off could lose a
    // millisecond.
    qint64 ms = std::llround((serial - double(days)) * 86400000.0);
    // Rounding can reach a full day, which is not a valid QTime, so it is carried to the next day.
    if (ms >= 86400000) {
        ++days;
        ms -= 86400000;
    }
    // Uses the same split as serialFromDate(), so real dates come back unchanged. Unlike in
    // serialText(), a number below 1 keeps a date: 0.5 gives 1899-12-31 at 12:00.
    const QDate date = days < 61 ? kSerialBaseEarly.addDays(days) : kSerialBase.addDays(days);
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

bool isDateFormat(const QString &code)
{
    // Date and time letters outside quoted text, escaped characters and [colour]/[condition] parts
    // ([h], [m], [s] are elapsed times and count).
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar ch = code[i];
        // Letters in quotes are plain text, so 0 "days" is no date format. A quote that is not
        // closed makes the answer false.
        if (ch == QLatin1Char('"')) {
            const qsizetype end = code.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0)
                return false;
            i = end;
        } else if (ch == QLatin1Char('\\') || ch == QLatin1Char('_') || ch == QLatin1Char('*')) {
            // The character after one of these is shown, used as a width or repeated, so the d in
            // 0\d does not count.
            ++i;
        } else if (ch == QLatin1Char('[')) {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0)
                return false;
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            // One letter repeated, as in [h] or [mm], is an elapsed time. Other brackets are
            // skipped whole; otherwise the d in [Red] would make a number format a date.
            if (!inner.isEmpty() && inner.count(inner[0]) == inner.size()
                && (inner[0] == QLatin1Char('h') || inner[0] == QLatin1Char('m') || inner[0] == QLatin1Char('s')))
                return true;
            i = end;
        } else {
            // The first such letter decides for the whole code, whichever section it is in.
            // "General" and "0.00E+00" contain none of them.
            switch (ch.toLower().unicode()) {
            case 'd':
            case 'm':
            case 'y':
            case 'h':
            case 's':
                return true;
            default:
                break;
            }
        }
    }
    return false;
}

} // namespace formats
