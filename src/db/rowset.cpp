/*
 * Holds query results column by column and gives cells back as Qt values. A Builder takes values
 * row after row, and finish moves its columns into a RowSet that reads them by row and column. A
 * cell lives as a whole number, a double, or a stretch of one byte buffer marked by end offsets,
 * with a null flag beside it; a text column starts as a dictionary of distinct values with one
 * code a row and may turn into plain stretches on the way. The block functions at the top supply
 * the memory: heap while a block is small, an anonymous mapping once it is large.
 */
#include "db/rowset.h"

#include "platform/errors.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace db {

namespace detail {

namespace {
// Works for a step that is no power of two as well; with a step of 4096, 5000 gives 8192 and 8192
// stays as it is.
size_t roundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

// Address space only: pages come when first written. The largest that the system grants.
void *reserve(size_t *size)
{
    // A size below the one asked for is passed over: for 2 GiB the tries are 16 GiB, then 2 GiB.
    // The caller learns through size how much it really got.
    for (size_t s : {size_t(16) << 30, size_t(1) << 30, *size}) {
        if (s < *size)
            continue;
        // MAP_NORESERVE asks for no swap to back the range, so a reservation far beyond the values
        // costs little more than addresses.
        void *p = mmap(nullptr, s, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p != MAP_FAILED) {
            *size = s;
            return p;
        }
    }
    throw std::bad_alloc();
}
} // namespace

// Sizes are in bytes. The returned pointer replaces block, which must not be used again. When
// bad_alloc is thrown, the old block, its capacity and the mapped flag are still as they were, so
// the caller keeps owning it.
void *growBlock(void *block, size_t used, size_t *capacity, size_t wanted, bool *mapped)
{
    if (!*mapped && wanted < mappedFrom) {
        void *p = std::realloc(block, wanted);
        if (!p)
            throw std::bad_alloc();
        *capacity = wanted;
        return p;
    }
    // A block that is mapped once stays mapped, however small the size wanted; freeBlock and
    // trimBlock rely on the flag to pick the right calls.
    if (*mapped) {
        // beyond the reservation (hardly ever): the kernel moves the page tables, not the values
        const size_t size = roundUp(wanted, hugePage);
        void *p = mremap(block, *capacity, size, MREMAP_MAYMOVE);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        *capacity = size;
        return p;
    }
    size_t size = roundUp(wanted, hugePage);
    void *p = reserve(&size);
    // A null block suits realloc and free, but memcpy must not get one even for zero bytes, hence
    // the test.
    if (used)
        std::memcpy(p, block, used);
    std::free(block);
    *mapped = true;
    *capacity = size;
    return p;
}

// The flag and the capacity must be those growBlock or trimBlock left last: munmap needs the whole
// length, and free must not be given a mapping.
void freeBlock(void *block, size_t capacity, bool mapped)
{
    if (mapped)
        munmap(block, capacity);
    else
        std::free(block);
}

// Returns the capacity the caller must keep from now on, since freeBlock unmaps exactly that many
// bytes. A heap block is left at its size.
size_t trimBlock(void *block, size_t used, size_t capacity, bool mapped)
{
    if (!mapped)
        return capacity;
    // the reservation shrinks where it is; the unused part of the last huge page goes back too
    const size_t keep = std::max(roundUp(used, hugePage), hugePage);
    // Without MREMAP_MAYMOVE the block keeps its address, so pointers into it stay valid. At least
    // one huge page is kept, as a mapping cannot shrink to nothing; when the call fails, the old
    // capacity still holds.
    if (keep < capacity && mremap(block, capacity, keep, 0) != MAP_FAILED)
        capacity = keep;
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    // Rounding up spares the page that holds the last value: MADV_DONTNEED empties whole pages,
    // and they would read as zeros afterwards.
    const size_t from = roundUp(used, page);
    if (from < capacity)
        madvise(static_cast<char *>(block) + from, capacity - from, MADV_DONTNEED);
    return capacity;
}

// The boundary is sought in the address, not in the offset, because a mapping need not begin on a
// huge page; it is then turned back into an offset. The advice may be refused without harm to the
// values, so its result is not looked at.
void adviseHugePages(void *block, size_t from, size_t capacity)
{
    const size_t start = roundUp(reinterpret_cast<uintptr_t>(block) + from, hugePage) - reinterpret_cast<uintptr_t>(block);
    if (start < capacity)
        madvise(static_cast<char *>(block) + start, capacity - start, MADV_HUGEPAGE);
}

} // namespace detail

// Gives 1, -1 or 0 for a text that is not exactly the word, with an optional sign. Blanks are not
// skipped here, and a shortened form such as "inf" gives 0.
int infinitySign(std::string_view t)
{
    int sign = 1;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        sign = t[0] == '-' ? -1 : 1;
        t.remove_prefix(1);
    }
    constexpr std::string_view word = "infinity";
    if (t.size() != word.size())
        return 0;
    // Setting bit 0x20 turns a capital letter into its small one: 'I' is 0x49 and becomes 0x69,
    // 'i'.
    for (size_t i = 0; i < t.size(); ++i)
        if ((t[i] | 0x20) != word[i])
            return 0;
    return sign;
}

// Infinity travels in a QVariant as text, so a real date or number is answered without being
// converted. Blanks around the word are allowed here.
int infinitySign(const QVariant &v)
{
    if (v.metaType().id() != QMetaType::QString)
        return 0;
    const QByteArray t = v.toString().trimmed().toLatin1();
    return infinitySign(std::string_view(t.constData(), size_t(t.size())));
}

namespace {

// Two stored numbers are set apart in the date columns as the infinities; they must be tested
// before the number is read as a day or a moment.
int storedInfinity(int64_t stored)
{
    return stored == infinityStored ? 1 : stored == minusInfinityStored ? -1 : 0;
}

// QDate and QDateTime have no infinity, so the cell comes out as a string, which Builder::set
// recognizes again through infinitySign.
QVariant infinityValue(int sign)
{
    return QVariant(sign > 0 ? QStringLiteral("infinity") : QStringLiteral("-infinity"));
}

} // namespace

// Counts what the values take rather than what was reserved for them; the column's name is left
// out.
size_t RowSet::Column::memory() const
{
    return ints.bytes() + doubles.size() * sizeof(double) + bytes.size()
        + offsets.size() * sizeof(uint32_t) + codes.bytes() + nulls.bytes();
}

// Starts from an empty list instead of a null pointer, so that columnCount and the loops over the
// columns need no test on a RowSet nobody filled.
RowSet::RowSet() : m_cols(std::make_shared<const std::vector<Column>>()) {}

int RowSet::rowCount() const { return m_rows; }
int RowSet::columnCount() const { return int(m_cols->size()); }
QString RowSet::columnName(int c) const { return column(c).name; }
ColType RowSet::columnType(int c) const { return column(c).type; }
int RowSet::columnScale(int c) const { return column(c).scale; }

QStringList RowSet::columnNames() const
{
    QStringList names;
    for (const Column &c : *m_cols)
        names << c.name;
    return names;
}

// Case is ignored, and where several columns share a name the first one wins; -1 when there is
// none.
int RowSet::indexOf(const QString &name) const
{
    for (int i = 0; i < columnCount(); ++i)
        if (column(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int RowSet::require(const QString &name) const
{
    const int i = indexOf(name);
    if (i < 0)
        throw platform::KuvError(QStringLiteral("Field '%1' not found").arg(name));
    return i;
}

size_t RowSet::memoryUsed() const
{
    size_t total = 0;
    for (const Column &c : *m_cols)
        total += c.memory();
    return total;
}

// The digits are padded until one stands before the point: -5 at scale 2 becomes "005", then
// "0.05", then "-0.05". 12345 at scale 2 gives "123.45", and scale 0 puts in no point.
QString RowSet::decimalText(int64_t scaled, int scale)
{
    const bool negative = scaled < 0;
    // the magnitude as unsigned, so the smallest value is safe too
    uint64_t magnitude = negative ? uint64_t(0) - uint64_t(scaled) : uint64_t(scaled);
    QString digits = QString::number(magnitude);
    if (scale > 0) {
        if (digits.size() <= scale)
            digits = QString(scale - digits.size() + 1, QLatin1Char('0')) + digits;
        digits.insert(digits.size() - scale, QLatin1Char('.'));
    }
    return negative ? QLatin1Char('-') + digits : digits;
}

// Succeeds only when the value fits the scale exactly, and writes out only then. At scale 2,
// "12.5" gives 1250 and "1.500" gives 150, while "1.505" is refused. So are blanks, exponents and
// a text without a digit; "5." is accepted.
bool RowSet::parseDecimal(std::string_view t, int scale, int64_t *out)
{
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) {
        negative = t[i] == '-';
        ++i;
    }
    // 128 bits leave room to multiply before the bound is tested. The bound lets 2^63 itself
    // through, because its negative is the smallest int64; the test after the sign is applied
    // refuses it as a positive number.
    __int128 value = 0;
    int fraction = -1;
    bool any = false;
    for (; i < t.size(); ++i) {
        const char ch = t[i];
        if (ch == '.' && fraction < 0) {
            fraction = 0;
            continue;
        }
        if (ch < '0' || ch > '9')
            return false;
        any = true;
        if (fraction >= 0) {
            if (fraction == scale) {
                if (ch != '0')
                    return false; // more digits than the scale holds
                continue;
            }
            ++fraction;
        }
        value = value * 10 + (ch - '0');
        if (value > (__int128(1) << 63))
            return false;
    }
    if (!any)
        return false;
    // Supplies the decimals the text left out: "12.5" at scale 2 arrives as 125 with one decimal
    // and is multiplied once.
    for (int f = fraction < 0 ? 0 : fraction; f < scale; ++f) {
        value *= 10;
        if (value > (__int128(1) << 63))
            return false;
    }
    if (negative)
        value = -value;
    if (value > INT64_MAX || value < INT64_MIN)
        return false;
    *out = int64_t(value);
    return true;
}

bool RowSet::isNull(int row, int c) const { return column(c).nulls[size_t(row)]; }

// A null cell gives a null QVariant that still carries the column's type, so the caller can tell a
// missing date from a missing text. An infinite date is the exception to the column's type: it
// comes as a string.
QVariant RowSet::value(int row, int c) const
{
    const Column &k = column(c);
    const size_t r = size_t(row);
    switch (k.type) {
    case ColType::Bool:
        return k.nulls[r] ? QVariant(QMetaType::fromType<bool>()) : QVariant(k.ints[r] != 0);
    case ColType::Int:
        return k.nulls[r] ? QVariant(QMetaType::fromType<qlonglong>()) : QVariant(qlonglong(k.ints[r]));
    case ColType::Double:
        return k.nulls[r] ? QVariant(QMetaType::fromType<double>()) : QVariant(k.doubles[r]);
    case ColType::Decimal:
    case ColType::Text:
        return k.nulls[r] ? QVariant(QMetaType::fromType<QString>()) : QVariant(text(row, c));
    case ColType::Date:
        if (k.nulls[r])
            return QVariant(QMetaType::fromType<QDate>());
        if (const int sign = storedInfinity(k.ints[r]))
            return infinityValue(sign);
        return QVariant(QDate::fromJulianDay(k.ints[r]));
    case ColType::DateTime:
        if (k.nulls[r])
            return QVariant(QMetaType::fromType<QDateTime>());
        if (const int sign = storedInfinity(k.ints[r]))
            return infinityValue(sign);
        return QVariant(QDateTime::fromMSecsSinceEpoch(k.ints[r]));
    case ColType::Time:
        return k.nulls[r] ? QVariant(QMetaType::fromType<QTime>())
                          : QVariant(QTime::fromMSecsSinceStartOfDay(int(k.ints[r])));
    case ColType::Bytes: {
        if (k.nulls[r])
            return QVariant(QMetaType::fromType<QByteArray>());
        const std::string_view v = k.view(r);
        return QVariant(QByteArray(v.data(), qsizetype(v.size())));
    }
    }
    return {};
}

// A null cell gives a null QString, an empty text an empty one that is not null.
QString RowSet::text(int row, int c) const
{
    const Column &k = column(c);
    const size_t r = size_t(row);
    if (k.nulls[r])
        return {};
    switch (k.type) {
    case ColType::Text:
    case ColType::Bytes: {
        const std::string_view v = k.view(r);
        return QString::fromUtf8(v.data(), qsizetype(v.size()));
    }
    case ColType::Decimal:
        // A negative scale marks a decimal column without a fixed scale: its numbers are kept as
        // texts in the byte buffer and ints holds nothing for it.
        if (k.scale < 0) {
            const std::string_view v = k.view(r);
            return QString::fromLatin1(v.data(), qsizetype(v.size()));
        }
        return decimalText(k.ints[r], k.scale);
    default:
        return value(row, c).toString();
    }
}

qint64 RowSet::toInt(int row, int c) const
{
    const Column &k = column(c);
    if (k.nulls[size_t(row)])
        return 0;
    if (k.type == ColType::Int || k.type == ColType::Bool)
        return k.ints[size_t(row)];
    return value(row, c).toLongLong();
}

double RowSet::toDouble(int row, int c) const
{
    const Column &k = column(c);
    const size_t r = size_t(row);
    if (k.nulls[r])
        return 0;
    switch (k.type) {
    case ColType::Double:
        return k.doubles[r];
    case ColType::Int:
    case ColType::Bool:
        return double(k.ints[r]);
    case ColType::Decimal:
        // 12345 at scale 2 gives 123.45 as the nearest double; a caller who needs the exact
        // decimal takes text instead.
        if (k.scale >= 0)
            return double(k.ints[r]) / std::pow(10.0, k.scale);
        return text(row, c).toDouble();
    default:
        return value(row, c).toDouble();
    }
}

bool RowSet::toBool(int row, int c) const
{
    const Column &k = column(c);
    if (k.nulls[size_t(row)])
        return false;
    if (k.type == ColType::Bool || k.type == ColType::Int)
        return k.ints[size_t(row)] != 0;
    return value(row, c).toBool();
}

// The type is tested as well as the value, since in a whole number column the same stored number
// is an ordinary value.
int RowSet::infinity(int row, int c) const
{
    const Column &k = column(c);
    if (k.nulls[size_t(row)] || (k.type != ColType::Date && k.type != ColType::DateTime))
        return 0;
    return storedInfinity(k.ints[size_t(row)]);
}

// An infinite date comes back invalid, just as a null does; infinity and isNull tell them apart.
QDate RowSet::date(int row, int c) const
{
    const Column &k = column(c);
    if (k.nulls[size_t(row)] || infinity(row, c))
        return {};
    if (k.type == ColType::Date)
        return QDate::fromJulianDay(k.ints[size_t(row)]);
    return value(row, c).toDateTime().date();
}

QDateTime RowSet::dateTime(int row, int c) const
{
    const Column &k = column(c);
    if (k.nulls[size_t(row)] || infinity(row, c))
        return {};
    // A plain date becomes midnight in local time.
    if (k.type == ColType::Date)
        return QDateTime(QDate::fromJulianDay(k.ints[size_t(row)]), QTime(0, 0));
    return value(row, c).toDateTime();
}

// A text column keeps each distinct value once and a code a row from its first value on, when
// that takes less memory: its values are never all held as they came. It keeps them one after
// another instead as soon as its first rows hardly repeat or its distinct values alone come near
// the size of all of them.
struct RowSet::Builder::Distinct {
    // by the hash's low bits: a code in the low half of an entry and the high half of its hash in
    // the other, so that most codes whose value differs are passed over without reading the value
    static constexpr uint64_t empty = UINT64_MAX; // never a code (noCode is none)
    // An entry's upper half is compared with the same bits of the searched hash before any text is
    // read.
    static constexpr uint64_t high = 0xffffffff00000000ull;
    // The length must stay a power of two, because find turns a hash into a place by masking with
    // the length less one.
    std::vector<uint64_t> table = std::vector<uint64_t>(1024, empty);
    std::vector<uint64_t> hashes; // each code's hash, for a wider table
    size_t raw = 0; // bytes of every value so far
    static constexpr size_t sample = 4096;

    // The code of a text already in column k's dictionary; else false, with *slot the free entry
    // where the table would take it.
    inline bool find(const Column &k, std::string_view v, uint64_t h, uint32_t *code, size_t *slot) const;
    // whether the first `sample` rows of k, just reached, hardly repeat: the rest is not worth the hashing
    static bool hardlyRepeat(const Column &k)
    {
        // True at exactly 4096 rows and at no later count, so callers have to test it when that
        // row arrives. 2049 distinct values are too many, 2048 are not; nulls count as rows but
        // not as distinct values.
        return k.codes.size() == sample && k.offsets.size() * 2 > sample;
    }
};

// Columns are added before the first row, since a new one holds no values for rows already there.
// m_distinct gets an entry for each column, null when it is not text, so that both lists share
// their index.
void RowSet::Builder::addColumn(const QString &name, ColType type, int scale)
{
    Column c;
    c.name = name;
    c.type = type;
    c.scale = type == ColType::Decimal ? scale : -1;
    c.dictionary = type == ColType::Text;
    m_cols->push_back(std::move(c));
    m_distinct.push_back(type == ColType::Text ? std::make_shared<Distinct>() : nullptr);
}

void RowSet::Builder::reserve(size_t rows)
{
    // from some tens of thousands of rows on, the columns are mapped at once: one that outgrew the
    // guess would otherwise be copied off the heap
    const bool large = rows >= 65536;
    auto room = [&](auto &array, size_t n) {
        if (large)
            array.reserveLarge(n);
        else
            array.reserve(n);
    };
    // A dictionary gets room for its codes alone: how many distinct values will come, and how long
    // texts are, is not known yet.
    for (Column &c : *m_cols) {
        room(c.nulls, rows);
        if (c.type == ColType::Double)
            room(c.doubles, rows);
        else if (c.dictionary)
            room(c.codes, rows);
        else if (c.inBuffer())
            room(c.offsets, rows);
        else
            room(c.ints, rows);
    }
}

void RowSet::Builder::setNull(int c)
{
    Column &k = col(c);
    k.nulls.push_back(true);
    nullValue(k);
}

// A null takes a place in the value array too, or later rows would be read one off. In a
// dictionary it is noCode and adds no entry; in a buffer it repeats the last end offset, which
// makes an empty stretch. The caller sets the null flag.
void RowSet::Builder::nullValue(Column &k)
{
    if (k.type == ColType::Double)
        k.doubles.push_zero();
    else if (k.dictionary)
        k.codes.push_back(Column::noCode);
    else if (k.inBuffer() && !k.bytes.empty())
        k.offsets.push_back(uint32_t(k.bytes.size()));
    else if (k.inBuffer())
        k.offsets.push_zero();
    else
        k.ints.push_zero();
}

// Also takes what other types keep as whole numbers: 0 or 1 for Bool, scaled decimals, Julian
// days, milliseconds. The column's type is not checked here.
void RowSet::Builder::setInt(int c, int64_t v)
{
    Column &k = col(c);
    k.nulls.push_back(false);
    k.ints.push_back(v);
}

void RowSet::Builder::setDouble(int c, double v)
{
    Column &k = col(c);
    k.nulls.push_back(false);
    k.doubles.push_back(v);
}

// Adds a stretch and its end; for a dictionary that is a new entry, otherwise a row. Offsets have
// 32 bits, so the bytes are bounded before anything changes, and a column that throws here keeps
// its earlier content. Null flags are left to the caller.
void RowSet::Builder::appendPlain(Column &k, std::string_view utf8)
{
    if (k.bytes.size() + utf8.size() > UINT32_MAX)
        throw platform::KuvError(QStringLiteral("Rezultat prea mare pentru coloana %1").arg(k.name));
    k.bytes.append(utf8.data(), utf8.size());
    k.offsets.push_back(uint32_t(k.bytes.size()));
}

void RowSet::Builder::setBuffer(int c, std::string_view utf8)
{
    Column &k = col(c);
    if (k.dictionary)
        setText(k, *m_distinct[size_t(c)], utf8);
    else
        appendPlain(k, utf8);
    // The flag follows the value, so that a text refused by appendPlain leaves no flag without a
    // value.
    k.nulls.push_back(false);
}

namespace {
// A quick hash of a text, eight bytes at a time; the last few bytes are read in one piece too (a
// text of eight bytes or more reads its last eight again).
inline uint64_t textHash(std::string_view v)
{
    const char *p = v.data();
    size_t n = v.size();
    // The length is part of the start value, so an empty text has a hash of its own too.
    uint64_t h = 0x9e3779b97f4a7c15ull ^ n;
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xff51afd7ed558ccdull;
        h ^= h >> 32;
    }
    if (n) {
        uint64_t w;
        if (v.size() >= 8) {
            // With 13 bytes the loop took bytes 0 to 7 and this load takes 5 to 12: nothing past
            // the end is read and no byte is missed.
            std::memcpy(&w, p + n - 8, 8);
        } else if (n >= 4) {
            uint32_t a, b;
            // Two loads that may overlap cover four to seven bytes; for six they are bytes 0 to 3
            // and 2 to 5.
            std::memcpy(&a, p, 4);
            std::memcpy(&b, p + n - 4, 4);
            w = uint64_t(a) << 32 | b;
        } else {
            // First, middle and last byte cover one to three bytes; for a single byte all three
            // are the same one.
            w = uint64_t(uint8_t(p[0])) | uint64_t(uint8_t(p[n / 2])) << 8 | uint64_t(uint8_t(p[n - 1])) << 16;
        }
        h = (h ^ w) * 0xc4ceb9fe1a85ec53ull;
    }
    // Spreads the bits once more, because both halves are used: the low bits choose the place in
    // the table and the high 32 are the tag kept in the entry.
    h ^= h >> 29;
    h *= 0x9e3779b97f4a7c15ull;
    return h ^ (h >> 32);
}

// Whether two texts of the same length are equal, read as the hash reads them: the short texts of
// a dictionary compare in a few loads instead of a call.
inline bool sameBytes(const char *a, const char *b, size_t n)
{
    auto load8 = [](const char *p) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        return w;
    };
    auto load4 = [](const char *p) {
        uint32_t w;
        std::memcpy(&w, p, 4);
        return w;
    };
    if (n >= 8) {
        // Stops with one to eight bytes left, which the last load covers by reaching back. For 20
        // bytes it compares 0 to 7 and 8 to 15, then 12 to 19.
        for (; n > 8; a += 8, b += 8, n -= 8)
            if (load8(a) != load8(b))
                return false;
        return load8(a + n - 8) == load8(b + n - 8);
    }
    if (n >= 4)
        return load4(a) == load4(b) && load4(a + n - 4) == load4(b + n - 4);
    return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
}
} // namespace

bool RowSet::Builder::Distinct::find(const Column &k, std::string_view v, uint64_t h, uint32_t *code,
                                     size_t *slot) const
{
    const uint64_t tag = h & high;
    const size_t mask = table.size() - 1;
    // Walks from the hash's own place to the next ones, around the end if need be. It comes to an
    // end because setText keeps at least half of the table free.
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        const uint64_t s = table[i];
        if (s == empty) {
            *slot = i;
            return false;
        }
        if ((s & high) == tag) {
            const std::string_view e = k.entry(uint32_t(s));
            if (e.size() == v.size() && sameBytes(e.data(), v.data(), v.size())) {
                *code = uint32_t(s);
                return true;
            }
        }
    }
}

// Adds the value's code but not its null flag. It may turn the column plain through keepPlain,
// which destroys d, so both paths return right after that call and a caller must look at
// k.dictionary before using d again.
void RowSet::Builder::setText(Column &k, Distinct &d, std::string_view v)
{
    d.raw += v.size();
    const uint64_t h = textHash(v);
    uint32_t found;
    size_t slot;
    if (d.find(k, v, h, &found, &slot)) {
        k.codes.push_back(found);
        if (Distinct::hardlyRepeat(k))
            keepPlain(k, d);
        return;
    }
    // Codes number the distinct values in order of arrival, so this must be read before
    // appendPlain adds the new entry.
    const uint32_t code = uint32_t(k.offsets.size());
    appendPlain(k, v);
    d.table[slot] = (h & Distinct::high) | code;
    d.hashes.push_back(h);
    k.codes.push_back(code);
    // Weighed only when a new value arrives, since a repeated one can only favour the dictionary.
    // With 40000 bytes in all the limit is 30000: 1500 entries of 25000 bytes need 6000 more for
    // their offsets, 31000 together, and the column turns plain.
    const size_t distinct = k.offsets.size();
    if (k.codes.size() >= Distinct::sample
        && (k.bytes.size() + distinct * sizeof(uint32_t) > d.raw / 4 * 3 || Distinct::hardlyRepeat(k))) {
        keepPlain(k, d);
        return;
    }
    // Doubles once more than half is taken: the 513th distinct value widens 1024 places to 2048.
    // The entries are known to differ, so they are placed by their kept hashes without comparing
    // texts.
    if (distinct * 2 > d.table.size()) {
        d.table.assign(d.table.size() * 2, Distinct::empty);
        const size_t wider = d.table.size() - 1;
        for (size_t e = 0; e < distinct; ++e) {
            size_t j = d.hashes[e] & wider;
            while (d.table[j] != Distinct::empty)
                j = (j + 1) & wider;
            d.table[j] = (d.hashes[e] & Distinct::high) | e;
        }
    }
}

// Returns how many values it dealt with, their null flags included. Fewer than n means the column
// turned plain on the way, d is gone, and the caller stores the rest.
size_t RowSet::Builder::setCodes(Column &k, Distinct &d, const std::string_view *values, size_t n, BitArray::Run &nulls)
{
    // the codes of values already in the dictionary gathered a few hundred at a time and put in at
    // once; a new value puts in those before it and goes the way of setText
    uint32_t codes[256];
    size_t i = 0;
    while (i < n) {
        size_t m = std::min(n - i, std::size(codes));
        // hardlyRepeat answers at one exact count, so a batch must not step over it: with 4000
        // codes present, at most 96 are taken.
        if (k.codes.size() < Distinct::sample) // the first rows are judged at exactly that many
            m = std::min(m, Distinct::sample - k.codes.size());
        size_t j = 0, raw = 0;
        bool added = false;
        for (; j < m; ++j) {
            const std::string_view v = values[i + j];
            nulls.add(i + j, !v.data());
            if (!v.data()) {
                codes[j] = Column::noCode;
                continue;
            }
            size_t slot;
            if (!d.find(k, v, textHash(v), &codes[j], &slot)) {
                added = true;
                break;
            }
            raw += v.size();
        }
        // The known codes go in before the new value, which keeps the rows in order. The new
        // value's bytes are not in raw here, as setText adds them itself.
        k.codes.append(codes, j);
        d.raw += raw;
        i += j;
        if (added) {
            setText(k, d, values[i++]);
            if (!k.dictionary)
                return i;
        } else if (Distinct::hardlyRepeat(k)) {
            keepPlain(k, d);
            return i;
        }
    }
    return i;
}

// A view without a data pointer stands for NULL, so an empty text must come with a pointer that is
// not null. The loop stores what setCodes left over, or all values when the column has no
// dictionary.
void RowSet::Builder::setTexts(int c, const std::string_view *values, size_t n)
{
    Column &k = col(c);
    BitArray::Run nulls(k.nulls, n);
    size_t i = k.dictionary ? setCodes(k, *m_distinct[size_t(c)], values, n, nulls) : 0;
    for (; i < n; ++i) {
        const bool null = !values[i].data();
        if (null)
            nullValue(k);
        else
            appendPlain(k, values[i]);
        nulls.add(i, null);
    }
}

// Writes each row's text out in full: entries "ab" and "c" with codes 0, 1, 0 become "abcab" with
// ends 2, 3, 5. The new arrays are complete before they replace the old ones, which the copying
// still reads.
void RowSet::Builder::keepPlain(Column &k, Distinct &d)
{
    // raw is exactly the size of the plain bytes, so one test up front covers every offset written
    // below.
    if (d.raw > UINT32_MAX)
        throw platform::KuvError(QStringLiteral("Rezultat prea mare pentru coloana %1").arg(k.name));
    ColumnArray<char> bytes;
    ColumnArray<uint32_t> offsets;
    const size_t rows = k.codes.size();
    if (k.codes.mapped() && rows > 0) {
        // a large result's arrays are mapped at once (the offsets with room for as many rows as
        // the codes had): their values are never copied off the heap as they grow
        bytes.reserveLarge(d.raw);
        offsets.reserveLarge(k.codes.capacity());
    } else {
        bytes.reserve(d.raw);
        offsets.reserve(rows);
    }
    for (size_t r = 0; r < rows; ++r) {
        const uint32_t code = k.codes[r];
        if (code != Column::noCode) {
            const std::string_view v = k.entry(code);
            bytes.append(v.data(), v.size());
        }
        offsets.push_back(uint32_t(bytes.size()));
    }
    k.bytes = std::move(bytes);
    k.offsets = std::move(offsets);
    k.codes.clear();
    k.dictionary = false;
    // This releases d itself, so no caller may touch its reference after keepPlain.
    for (auto &p : m_distinct)
        if (p.get() == &d)
            p.reset();
}

void RowSet::Builder::set(int c, const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        setNull(c);
        return;
    }
    Column &k = col(c);
    switch (k.type) {
    case ColType::Bool:
        setInt(c, v.toBool() ? 1 : 0);
        break;
    case ColType::Int:
        setInt(c, v.toLongLong());
        break;
    case ColType::Double:
        setDouble(c, v.toDouble());
        break;
    case ColType::Decimal: {
        // With a scale the text must fit it exactly, otherwise KuvError is thrown and nothing is
        // stored; with a negative scale the text is kept as it came.
        const QByteArray t = v.toString().toLatin1();
        int64_t scaled = 0;
        if (k.scale >= 0 && parseDecimal(std::string_view(t.constData(), size_t(t.size())), k.scale, &scaled))
            setInt(c, scaled);
        else if (k.scale >= 0) {
            // a value the scale cannot hold exactly: the column keeps texts from here on
            throw platform::KuvError(QStringLiteral("Valoare zecimala in afara domeniului: %1").arg(v.toString()));
        } else
            setBuffer(c, std::string_view(t.constData(), size_t(t.size())));
        break;
    }
    case ColType::Text: {
        const QByteArray t = v.toString().toUtf8();
        setBuffer(c, std::string_view(t.constData(), size_t(t.size())));
        break;
    }
    case ColType::Date:
    case ColType::DateTime:
        // Tested before the conversion, because the word infinity does not convert to a date.
        if (const int sign = infinitySign(v))
            setInt(c, sign > 0 ? infinityStored : minusInfinityStored);
        else if (k.type == ColType::Date)
            setInt(c, v.toDate().toJulianDay());
        else
            setInt(c, v.toDateTime().toMSecsSinceEpoch());
        break;
    case ColType::Time:
        setInt(c, v.toTime().msecsSinceStartOfDay());
        break;
    case ColType::Bytes: {
        const QByteArray b = v.toByteArray();
        setBuffer(c, std::string_view(b.constData(), size_t(b.size())));
        break;
    }
    }
}

// One thread that has the kernel supply pages ahead of the writer, so that the writer seldom waits
// for them. Requests are only hints: those still queued at the end are dropped. It must be gone
// before the arrays are trimmed or released.
class RowSet::Builder::PageFaulter {
public:
    PageFaulter() : m_thread([this] { work(); }) {}
    ~PageFaulter()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
            m_queue.clear();
        }
        m_wake.notify_one();
        m_thread.join();
    }
    void request(std::pair<void *, size_t> range)
    {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(range);
        }
        m_wake.notify_one();
    }

private:
    // A range is taken out under the lock and worked on outside it, so request never waits for the
    // kernel. If madvise fails, the pages simply come at the first write.
    void work()
    {
        for (;;) {
            std::pair<void *, size_t> range;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
                if (m_stop)
                    return;
                range = m_queue.front();
                m_queue.pop_front();
            }
            // faulting in changes no value: safe beside the writer
            madvise(range.first, range.second, MADV_POPULATE_WRITE);
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::pair<void *, size_t>> m_queue;
    bool m_stop = false;
    // Declared last on purpose: the thread starts in the constructor and at once uses the mutex,
    // the queue and the flag, which must exist by then.
    std::thread m_thread;
};

void RowSet::Builder::prefault(size_t rows)
{
    // A small result is not worth a thread. The test also keeps the row count above zero for the
    // division below.
    if (m_rows < 16384)
        return;
    if (!m_faulter)
        m_faulter = std::make_shared<PageFaulter>();
    auto ask = [this](std::pair<void *, size_t> range) {
        if (range.second)
            m_faulter->request(range);
    };
    for (Column &c : *m_cols) {
        ask(c.nulls.pagesAhead(rows));
        ask(c.ints.pagesAhead(rows));
        ask(c.doubles.pagesAhead(rows * sizeof(double)));
        ask(c.offsets.pagesAhead(rows * sizeof(uint32_t)));
        ask(c.codes.pagesAhead(rows));
        // Text lengths are guessed from the average so far plus one: 1000000 bytes in 20000 rows
        // make 51 a row.
        ask(c.bytes.pagesAhead(rows * (c.bytes.size() / size_t(m_rows) + 1)));
    }
}

RowSet RowSet::Builder::finish()
{
    // Joins the thread first, since the steps below replace and shrink the very arrays it may be
    // working on.
    m_faulter.reset();
    // a text column whose values hardly repeated after all keeps them one after another; then every
    // column gives back what it reserved beyond its values
    for (size_t c = 0; c < m_cols->size(); ++c) {
        Column &k = (*m_cols)[c];
        if (!k.dictionary)
            continue;
        Distinct &d = *m_distinct[c];
        // Results shorter than the sample were never weighed by setText, so they are weighed here.
        // Fewer than two rows or 64 bytes go plain outright; 10 entries of 100 bytes need 140
        // against a limit of 750 for 1000 bytes, and stay.
        if (k.codes.size() < 2 || d.raw < 64 || k.bytes.size() + k.offsets.size() * sizeof(uint32_t) > d.raw / 4 * 3)
            keepPlain(k, d);
    }
    m_distinct.clear();
    for (Column &c : *m_cols) {
        c.ints.trim();
        c.doubles.trim();
        c.bytes.trim();
        c.offsets.trim();
        c.codes.trim();
        c.nulls.trim();
    }
    RowSet rs;
    // The columns are handed over without copying. The builder then takes a new empty list, so
    // nothing it does later reaches the finished RowSet; to be used again it needs its columns
    // added anew.
    rs.m_cols = m_cols;
    rs.m_rows = m_rows;
    m_cols = std::make_shared<std::vector<Column>>();
    m_rows = 0;
    return rs;
}

} // namespace db
