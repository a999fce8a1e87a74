/*
 * Reads named ranges from a binary .xls workbook by going through the file twice. The constructor
 * loads the bytes, lets CompoundFile take the "Workbook" stream out of the OLE container, and has
 * readGlobals() collect sheet names and rectangular defined names from it. It then opens the same
 * path with libfreexl, whose handle stays open until the destructor. range() joins the two sides:
 * the name gives a rectangle and a sheet, the sheet's name gives libfreexl's index, and libfreexl
 * delivers the cells. Since the active worksheet is a state of the shared handle, range() selects
 * it before asking for dimensions or cells.
 */
#include "formats/xls_reader.h"

#include "platform/errors.h"

#include <QByteArray>
#include <QFile>
#include <QLocale>
#include <freexl.h>
#include <cstring>
#include <vector>

namespace formats {

using platform::KuvError;

namespace {

// Little-endian: the bytes 34 12 give 0x1234. A read that does not fit in the data gives 0 instead
// of failing, so a field cut off at the end looks like a zero field. The casts through quint8 keep
// bytes from 0x80 up from turning negative.
quint16 u16(const QByteArray &data, qsizetype at)
{
    if (at < 0 || at + 2 > data.size())
        return 0;
    return quint16(quint8(data[at])) | quint16(quint8(data[at + 1])) << 8;
}

quint8 u8(const QByteArray &data, qsizetype at)
{
    return at >= 0 && at < data.size() ? quint8(data[at]) : 0;
}

// Two 16-bit reads, low half first; when just the low half fits in the data, the high half counts
// as 0.
quint32 u32(const QByteArray &data, qsizetype at)
{
    return quint32(u16(data, at)) | quint32(u16(data, at + 2)) << 16;
}

// Marks that stand in the allocation tables in place of a sector number; chain() stops at either
// of them.
constexpr quint32 kEndOfChain = 0xFFFFFFFEu;
constexpr quint32 kFreeSector = 0xFFFFFFFFu;

// The streams of an OLE compound file, enough to take one stream out by name.
class CompoundFile {
public:
    // The order of the steps matters: the sector sizes come first, then m_fat, because chain()
    // follows m_fat to collect the directory, the mini table and the mini stream. The mini stream
    // comes last, as its start and size are in the first directory entry.
    CompoundFile(const QString &path, QByteArray bytes) : m_path(path), m_bytes(std::move(bytes))
    {
        static const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
        // The length is tested first, so that memcmp has its eight bytes and the header fields
        // below lie inside the data.
        if (m_bytes.size() < 512 || std::memcmp(m_bytes.constData(), signature, 8) != 0)
            fail(QStringLiteral("nu este un fisier xls"));
        // Both sizes are stored as powers of two: 9 means sectors of 512 bytes, 6 means mini
        // sectors of 64.
        const int shift = u16(m_bytes, 0x1E);
        const int miniShift = u16(m_bytes, 0x20);
        // These limits keep the shifts below defined, make a sector at least 128 bytes, the size
        // of one directory entry, and keep a mini sector smaller than a sector.
        if (shift < 7 || shift > 16 || miniShift < 2 || miniShift >= shift)
            fail(QStringLiteral("antet eronat"));
        m_sectorSize = 1 << shift;
        m_miniSectorSize = 1 << miniShift;
        m_miniCutoff = u32(m_bytes, 0x38);

        // The sectors of the allocation table: 109 in the header, the rest in a chain of its own.
        std::vector<quint32> fatSectors;
        const quint32 fatCount = u32(m_bytes, 0x2C);
        for (int i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(u32(m_bytes, 0x4C + 4 * i));
        quint32 difat = u32(m_bytes, 0x44);
        // A chain with more links than the file has sectors must run in a circle, so the guard
        // ends it with an error.
        for (quint32 guard = 0; difat != kEndOfChain && difat != kFreeSector && fatSectors.size() < fatCount; ++guard) {
            if (guard > sectorCount())
                fail(QStringLiteral("tabela de alocare eronata"));
            const qsizetype at = sectorOffset(difat);
            // The last four bytes of such a sector hold the number of the next one, so a 512-byte
            // sector lists 127 table sectors, not 128.
            const int perSector = m_sectorSize / 4 - 1;
            for (int i = 0; i < perSector && fatSectors.size() < fatCount; ++i)
                fatSectors.push_back(u32(m_bytes, at + 4 * i));
            difat = u32(m_bytes, at + 4 * perSector);
        }
        // The table sectors are joined in the order listed, which makes m_fat[n] the sector that
        // follows sector n.
        for (quint32 s : fatSectors) {
            const qsizetype at = sectorOffset(s);
            for (int i = 0; i < m_sectorSize / 4; ++i)
                m_fat.push_back(u32(m_bytes, at + 4 * i));
        }

        // No length is known for the directory here, so -1 asks for the chain up to its end mark.
        m_directory = chain(u32(m_bytes, 0x30), m_fat, m_sectorSize, [this](quint32 s) { return sectorOffset(s); },
                            m_bytes, -1);
        // Without a mini table m_miniFat stays empty, and chain() then refuses a small stream that
        // starts at a real mini sector.
        const quint32 miniFatStart = u32(m_bytes, 0x3C);
        if (miniFatStart != kEndOfChain && miniFatStart != kFreeSector) {
            const QByteArray miniFat = chain(miniFatStart, m_fat, m_sectorSize,
                                             [this](quint32 s) { return sectorOffset(s); }, m_bytes, -1);
            for (qsizetype i = 0; i + 4 <= miniFat.size(); i += 4)
                m_miniFat.push_back(u32(miniFat, i));
        }
        // The root entry holds the mini stream, where the small streams live.
        if (m_directory.size() >= 128)
            m_miniStream = chain(u32(m_directory, 0x74), m_fat, m_sectorSize,
                                 [this](quint32 s) { return sectorOffset(s); }, m_bytes, u32(m_directory, 0x78));
    }

    // The stream of that name in the root storage; empty when there is none.
    QByteArray stream(const QString &name) const
    {
        for (qsizetype at = 0; at + 128 <= m_directory.size(); at += 128) {
            const int nameBytes = u16(m_directory, at + 0x40);
            // Type 2 marks a stream; entries of other types are passed over. The length is in
            // bytes and counts the closing zero, hence 2 to 64.
            if (nameBytes < 2 || nameBytes > 64 || quint8(m_directory[at + 0x42]) != 2)
                continue;
            QString entry;
            // Stops before the closing zero: "Workbook" is stored with length 18, and the loop
            // takes eight characters.
            for (int i = 0; i + 2 < nameBytes; i += 2)
                entry.append(QChar(u16(m_directory, at + i)));
            if (entry.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const quint32 start = u32(m_directory, at + 0x74);
            const quint32 size = u32(m_directory, at + 0x78);
            // A stream below the cutoff lies in the mini stream and its start counts mini sectors,
            // so it needs the other table. The mini stream has no header, so mini sector 0 is at
            // offset 0.
            if (size < m_miniCutoff)
                return chain(start, m_miniFat, m_miniSectorSize,
                             [this](quint32 s) { return qsizetype(s) * m_miniSectorSize; }, m_miniStream, size);
            return chain(start, m_fat, m_sectorSize, [this](quint32 s) { return sectorOffset(s); }, m_bytes, size);
        }
        return {};
    }

private:
    [[noreturn]] void fail(const QString &reason) const
    {
        throw KuvError(QStringLiteral("Fisierul \"%1\" nu poate fi citit ca fisier xls: %2").arg(m_path, reason));
    }

    // Counts the header too, so it is a little high; it serves as a loop limit.
    quint32 sectorCount() const { return quint32(m_bytes.size() / m_sectorSize); }

    // The header fills the place of one sector, so with 512-byte sectors, sector 0 is at 512 and
    // sector 3 at 2048.
    qsizetype sectorOffset(quint32 sector) const
    {
        const qsizetype at = (qsizetype(sector) + 1) * m_sectorSize;
        // The highest numbers, the end and free marks among them, are refused, and so is a sector
        // that does not lie wholly inside the file.
        if (sector >= kEndOfChain - 10 || at + m_sectorSize > m_bytes.size())
            fail(QStringLiteral("sector inexistent"));
        return at;
    }

    // The bytes of a chain of sectors; size < 0: the whole chain.
    template <typename Offset>
    QByteArray chain(quint32 start, const std::vector<quint32> &table, int unit, Offset offset,
                     const QByteArray &source, qint64 size) const
    {
        // offset turns a sector number into a place in source, which lets one walk serve both
        // sectors and mini sectors.
        QByteArray out;
        quint32 sector = start;
        for (size_t guard = 0; sector != kEndOfChain && sector != kFreeSector; ++guard) {
            // More steps than the table has entries means that the chain repeats itself. The
            // second test keeps table[sector] below in range.
            if (guard > table.size() || sector >= table.size())
                fail(QStringLiteral("lant de sectoare eronat"));
            const qsizetype at = offset(sector);
            if (at < 0 || at + unit > source.size())
                fail(QStringLiteral("sector inexistent"));
            out.append(source.constData() + at, unit);
            // With the size known, the walk ends once enough is read: 1000 bytes take two sectors
            // of 512, and the 1024 bytes are cut to 1000 below.
            if (size >= 0 && out.size() >= size)
                break;
            sector = table[sector];
        }
        if (size >= 0) {
            // A chain that ends too early raises an error, so callers do not get a partial stream.
            if (out.size() < size)
                fail(QStringLiteral("flux scurtat"));
            out.truncate(size);
        }
        return out;
    }

    QString m_path;
    QByteArray m_bytes;
    int m_sectorSize = 512;
    int m_miniSectorSize = 64;
    quint32 m_miniCutoff = 4096;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFat;
    QByteArray m_directory;
    QByteArray m_miniStream;
};

// A string of the workbook stream without its length: an options byte (bit 0: two bytes a character)
// then the characters.
QString biffChars(const QByteArray &data, qsizetype at, int count)
{
    if (at >= data.size())
        return {};
    const bool wide = quint8(data[at]) & 0x01;
    ++at;
    QString out;
    // count is in characters, not bytes. When the data runs out, the narrow form yields a shorter
    // text, while the wide form fills up with zero characters because u16() gives 0 there.
    for (int i = 0; i < count; ++i) {
        if (wide) {
            out.append(QChar(u16(data, at)));
            at += 2;
        } else if (at < data.size()) {
            out.append(QChar(quint8(data[at])));
            ++at;
        }
    }
    return out;
}

// Rows and columns count from 0, and the last ones belong to the area.
struct NamedArea {
    QString name;
    int sheet = -1; // index among the workbook's sheets
    int firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;
};

struct Globals {
    QStringList sheets;
    QList<NamedArea> names;
};

// The sheets and the defined names of the workbook globals (the records before the first EOF).
Globals readGlobals(const QByteArray &stream)
{
    struct Record {
        quint16 type;
        QByteArray data;
    };
    std::vector<Record> records;
    // A record is a type, a length and that many bytes. One that runs past the end stops the loop
    // without an error, and the records before it are still used.
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        const quint16 type = u16(stream, at);
        const quint16 length = u16(stream, at + 2);
        at += 4;
        if (at + length > stream.size())
            break;
        const QByteArray data = stream.mid(at, length);
        at += length;
        // Joined before any record is interpreted, so that the pass below can use plain offsets
        // from the start of the record.
        if (type == 0x003C && !records.empty()) // CONTINUE: the rest of the record before
            records.back().data.append(data);
        else
            records.push_back({type, data});
        if (type == 0x000A)
            break;
    }

    Globals globals;
    // One flag for each SUPBOOK record, in order, external books included, because Ref::book is an
    // index into this numbering.
    std::vector<bool> internalBook;
    // The sheet numbers are read as signed, so that a stored 0xFFFF becomes -1 and is refused
    // below.
    struct Ref {
        int book, first, last;
    };
    std::vector<Ref> refs;
    struct RawName {
        QString name;
        QByteArray formula;
    };
    // Names wait until the records are read, since their formulas lead through EXTERNSHEET to
    // SUPBOOK and BOUNDSHEET entries that need not come first.
    std::vector<RawName> raw;
    for (const Record &r : records) {
        const QByteArray &d = r.data;
        switch (r.type) {
        case 0x0085: // BOUNDSHEET
            globals.sheets << biffChars(d, 7, u8(d, 6));
            break;
        case 0x01AE: // SUPBOOK: the workbook itself is the one marked 0x0401
            internalBook.push_back(d.size() == 4 && u16(d, 2) == 0x0401);
            break;
        case 0x0017: { // EXTERNSHEET
            const int count = u16(d, 0);
            for (int i = 0; i < count; ++i)
                refs.push_back({u16(d, 2 + 6 * i), qint16(u16(d, 4 + 6 * i)), qint16(u16(d, 6 + 6 * i))});
            break;
        }
        case 0x0018: { // NAME
            const quint16 options = u16(d, 0);
            const int length = u8(d, 3);
            const int formulaSize = u16(d, 4);
            const int scope = u16(d, 8);
            // hidden, function, built-in names and the names of one sheet are not ranges of the workbook
            if (options & (0x0001 | 0x0002 | 0x0004 | 0x0020) || scope != 0)
                break;
            // The formula follows the characters, so their width decides where it starts: for a
            // name of 5 characters at 20 when narrow, at 25 when wide.
            const bool wide = u8(d, 14) & 0x01;
            const qsizetype formulaAt = 15 + qsizetype(length) * (wide ? 2 : 1);
            raw.push_back({biffChars(d, 14, length), d.mid(formulaAt, formulaSize)});
            break;
        }
        default:
            break;
        }
    }

    for (const RawName &n : raw) {
        const QByteArray &f = n.formula;
        if (f.isEmpty())
            continue;
        const quint8 token = quint8(f[0]);
        NamedArea area;
        area.name = n.name;
        int ref = -1;
        // The three values are one token in its three operand classes. The exact size shows that
        // nothing follows it, so a longer formula that merely begins with an area is not taken.
        if ((token == 0x3B || token == 0x5B || token == 0x7B) && f.size() == 11) { // area of a sheet
            ref = u16(f, 1);
            area.firstRow = u16(f, 3);
            area.lastRow = u16(f, 5);
            // The two top bits are flags for relative addressing, not part of the column: 0xC003
            // gives column 3.
            area.firstColumn = u16(f, 7) & 0x3FFF;
            area.lastColumn = u16(f, 9) & 0x3FFF;
        } else if ((token == 0x3A || token == 0x5A || token == 0x7A) && f.size() == 7) { // one cell
            ref = u16(f, 1);
            area.firstRow = area.lastRow = u16(f, 3);
            area.firstColumn = area.lastColumn = u16(f, 5) & 0x3FFF;
        } else {
            continue;
        }
        if (ref >= int(refs.size()))
            continue;
        const Ref &x = refs[size_t(ref)];
        // An area in another workbook has no sheet here, so its name is left out.
        if (x.book < 0 || x.book >= int(internalBook.size()) || !internalBook[size_t(x.book)])
            continue;
        // An area across several sheets is not one rectangle, and a negative number is no sheet of
        // this workbook.
        if (x.first != x.last || x.first < 0 || x.first >= globals.sheets.size())
            continue;
        if (area.lastRow < area.firstRow || area.lastColumn < area.firstColumn)
            continue;
        area.sheet = x.first;
        globals.names << area;
    }
    return globals;
}

} // namespace

// globals.sheets and freexlSheets come from different readers; range() matches them by name, not
// by position.
struct XlsWorkbook::Impl {
    QString path;
    const void *handle = nullptr;
    Globals globals;
    QStringList freexlSheets;

    [[noreturn]] void fail(const QString &reason) const
    {
        throw KuvError(QStringLiteral("Fisierul \"%1\" nu poate fi citit ca fisier xls: %2").arg(path, reason));
    }
};

XlsWorkbook::XlsWorkbook(const QString &path) : d(std::make_unique<Impl>())
{
    d->path = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KuvError(QStringLiteral("Fisierul \"%1\" nu poate fi deschis: %2").arg(path, file.errorString()));
    const CompoundFile compound(path, file.readAll());
    file.close();
    const QByteArray workbook = compound.stream(QStringLiteral("Workbook"));
    if (workbook.isEmpty())
        d->fail(QStringLiteral("lipseste registrul de lucru"));
    d->globals = readGlobals(workbook);

    const QByteArray local = QFile::encodeName(path);
    const int rc = freexl_open(local.constData(), &d->handle);
    // The destructor does not run when the constructor throws, so a handle that libfreexl has
    // already set must be closed here.
    if (rc != FREEXL_OK) {
        if (d->handle)
            freexl_close(d->handle);
        d->handle = nullptr;
        d->fail(QStringLiteral("eroare %1").arg(rc));
    }
    unsigned int count = 0;
    freexl_get_info(d->handle, FREEXL_BIFF_SHEET_COUNT, &count);
    for (unsigned int i = 0; i < count; ++i) {
        const char *name = nullptr;
        freexl_get_worksheet_name(d->handle, quint16(i), &name);
        // A sheet without a name still takes a place, which keeps list positions equal to
        // libfreexl's sheet indexes.
        d->freexlSheets << QString::fromUtf8(name ? name : "");
    }
}

XlsWorkbook::~XlsWorkbook()
{
    if (d && d->handle)
        freexl_close(d->handle);
}

QStringList XlsWorkbook::sheetNames() const
{
    return d->freexlSheets;
}

QStringList XlsWorkbook::rangeNames() const
{
    QStringList out;
    for (const NamedArea &a : d->globals.names)
        out << a.name;
    return out;
}

XlsRange XlsWorkbook::range(const QString &name) const
{
    const NamedArea *area = nullptr;
    // The first match wins when several names differ in case alone.
    for (const NamedArea &a : d->globals.names)
        if (a.name.compare(name, Qt::CaseInsensitive) == 0) {
            area = &a;
            break;
        }
    if (!area)
        throw KuvError(QStringLiteral("Registrul de lucru \"%1\" nu are domeniul \"%2\"").arg(d->path, name));
    // value() gives an empty text for an index out of range, and indexOf() gives -1 for a sheet
    // that libfreexl does not list.
    const int sheet = d->freexlSheets.indexOf(d->globals.sheets.value(area->sheet));
    if (sheet < 0 || freexl_select_active_worksheet(d->handle, quint16(sheet)) != FREEXL_OK)
        throw KuvError(QStringLiteral("Registrul de lucru \"%1\" nu are foaia \"%2\"")
                           .arg(d->path, d->globals.sheets.value(area->sheet)));
    unsigned int rows = 0;
    unsigned short columns = 0;
    freexl_worksheet_dimensions(d->handle, &rows, &columns);

    // A range may reach past the used part of the sheet; such cells, and those libfreexl cannot
    // give, come back invalid, that is, empty.
    auto cell = [&](int row, int column) -> QVariant {
        if (row >= int(rows) || column >= int(columns))
            return {};
        FreeXL_CellValue value;
        if (freexl_get_cell_value(d->handle, unsigned(row), quint16(column), &value) != FREEXL_OK)
            return {};
        switch (value.type) {
        case FREEXL_CELL_INT:
            // Integers are widened so that every number reaches the caller as a double, the type
            // xlsCellText() tests for.
            return double(value.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return value.value.double_value;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            return QString::fromUtf8(value.value.text_value);
        default:
            return {};
        }
    };

    XlsRange out;
    out.name = area->name;
    // Headings go through xlsCellText(), so a numeric heading such as 2024 becomes "2024" and not
    // an empty name.
    for (int c = area->firstColumn; c <= area->lastColumn; ++c)
        out.columns << xlsCellText(cell(area->firstRow, c));
    // A range of a single row gives columns and no rows.
    for (int r = area->firstRow + 1; r <= area->lastRow; ++r) {
        QVariantList row;
        for (int c = area->firstColumn; c <= area->lastColumn; ++c)
            row << cell(r, c);
        out.rows << row;
    }
    return out;
}

QString xlsCellText(const QVariant &cell)
{
    if (!cell.isValid() || cell.isNull())
        return {};
    // Format 'f' keeps large numbers free of an exponent.
    if (cell.typeId() == QMetaType::Double)
        return QString::number(cell.toDouble(), 'f', QLocale::FloatingPointShortest);
    return cell.toString();
}

} // namespace formats
