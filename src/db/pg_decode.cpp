/*
 * Turns PostgreSQL result values, in text or binary form, into the typed columns of a RowSet.
 * columns() has to run first: it fixes the type, scale and decoding route that later calls look up
 * by column index. Text rows go through row() to cell(). Binary rows, still in a libpq result or
 * copied into a RowBatch, go through decodeRows in the header, which hands the kinds without a
 * direct route to binaryCell(). A numeric that cannot be scaled from its digits is spelled out as
 * text and parsed from there. Both forms store dates as Julian days and timestamps as milliseconds
 * since the Unix epoch.
 */
#include "db/pg_decode.h"

#include <QDateTime>
#include <array>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

namespace db::pg {
namespace {

// A scale of -1 means that no fixed scale applies; for a Decimal column the values are then kept
// as text.
struct Parsed {
    ColType type;
    int scale;
};

Parsed columnKind(Oid oid, int typmod, bool exact)
{
    switch (oid) {
    case BOOLOID: return {ColType::Bool, -1};
    case INT2OID: case INT4OID: case INT8OID: case OIDOID: return {ColType::Int, -1};
    case FLOAT4OID: case FLOAT8OID: return {ColType::Double, -1};
    case NUMERICOID: {
        if (!exact)
            return {ColType::Double, -1};
        // The modifier is (precision << 16 | scale) + 4, so numeric(10,2) arrives as 655366: less
        // 4 it is 655362, which gives precision 10 and scale 2. Up to 18 digits fit a signed
        // 64-bit integer; wider or undeclared numerics fall through to the text-kept form.
        if (typmod >= 4) {
            const int precision = ((typmod - 4) >> 16) & 0xffff;
            const int scale = (typmod - 4) & 0xffff;
            if (precision <= 18)
                return {ColType::Decimal, scale};
        }
        return {ColType::Decimal, -1};
    }
    case DATEOID: return {ColType::Date, -1};
    case TIMESTAMPOID: case TIMESTAMPTZOID: return {ColType::DateTime, -1};
    case TIMEOID: return {ColType::Time, -1};
    case BYTEAOID: return {ColType::Bytes, -1};
    default: return {ColType::Text, -1};
    }
}

// Reads exactly n digits. On a non-digit *out keeps its old value, which the zone parsing in
// cell() relies on when it ignores the result.
bool digits(const char *p, int n, int *out)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        v = v * 10 + (p[i] - '0');
    }
    *out = v;
    return true;
}

// "YYYY-MM-DD" -> Julian day.
bool parseDate(const char *p, size_t n, int64_t *julian)
{
    int y, m, d;
    // The length test comes first, so the fixed positions are read only when they exist. A year of
    // five digits has no dash at position 4 and is refused.
    if (n < 10 || p[4] != '-' || p[7] != '-' || !digits(p, 4, &y) || !digits(p + 5, 2, &m) || !digits(p + 8, 2, &d))
        return false;
    // strstr needs a terminated string, which libpq's text values are. The era stands at the very
    // end, after any time and zone.
    if (n > 10 && std::strstr(p + 10, "BC"))
        return false;
    // Julian day number of a Gregorian date.
    const int a = (14 - m) / 12;
    // Years are counted from March, so that a leap day falls at the end of its year. For
    // 2000-01-01: a = 1, yy = 6799, mm = 10, and the sum is 2451545, the same number as
    // postgresEpochJulian.
    const int64_t yy = int64_t(y) + 4800 - a;
    const int mm = m + 12 * a - 3;
    *julian = d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
    return true;
}

// "HH:MM:SS[.ffffff]" -> milliseconds of the day; *used = characters read.
bool parseTime(const char *p, size_t n, int64_t *ms, size_t *used)
{
    int h, mi, s;
    if (n < 8 || p[2] != ':' || p[5] != ':' || !digits(p, 2, &h) || !digits(p + 3, 2, &mi) || !digits(p + 6, 2, &s))
        return false;
    size_t i = 8;
    int millis = 0;
    if (i < n && p[i] == '.') {
        ++i;
        // Digits past the third add nothing, because scale reaches 0: ".123456" gives 100 + 20 + 3
        // = 123, cut and not rounded, while ".5" gives 500. They are still consumed, so that *used
        // points at the zone.
        int scale = 100;
        while (i < n && p[i] >= '0' && p[i] <= '9') {
            millis += (p[i] - '0') * scale;
            scale /= 10;
            ++i;
        }
    }
    *ms = ((int64_t(h) * 60 + mi) * 60 + s) * 1000 + millis;
    *used = i;
    return true;
}

QByteArray decodeByteaHex(const char *p, size_t n)
{
    if (n >= 2 && p[0] == '\\' && p[1] == 'x') {
        QByteArray out;
        out.reserve(qsizetype((n - 2) / 2));
        // Setting bit 0x20 makes a letter lower case, so both cases work: "4A" gives 4 << 4 | 10 =
        // 74.
        auto nib = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
        for (size_t i = 2; i + 1 < n; i += 2)
            out.append(char(nib(p[i]) << 4 | nib(p[i + 1])));
        return out;
    }
    // Without the \x prefix the value is in the older escape format. libpq allocates the result,
    // so it is copied before PQfreemem releases it.
    size_t len = 0;
    unsigned char *raw = PQunescapeBytea(reinterpret_cast<const unsigned char *>(p), &len);
    QByteArray out(reinterpret_cast<const char *>(raw), qsizetype(len));
    PQfreemem(raw);
    return out;
}

} // namespace

// Appends one row to the batch. Each call has to pass the same column count, since rows() and
// batchRows() find a row by multiplying with it.
void RowBatch::add(const PGresult *r, int tuple, int columns)
{
    const size_t at = lengths.size();
    starts.resize(at + size_t(columns));
    lengths.resize(at + size_t(columns));
    uint32_t *start = starts.data() + at;
    int32_t *length = lengths.data() + at;
    for (int c = 0; c < columns; ++c) {
        // A null gets a start too, which keeps starts and lengths parallel. Offsets are held in 32
        // bits, so they can address less than 4 GiB of bytes.
        start[c] = uint32_t(bytes.size());
        if (PQgetisnull(r, tuple, c)) {
            length[c] = -1;
            continue;
        }
        const int len = PQgetlength(r, tuple, c);
        length[c] = len;
        const char *v = PQgetvalue(r, tuple, c);
        bytes.insert(bytes.end(), v, v + len);
    }
}

// One column of another type is enough to refuse the whole result. A type added here also needs
// its binary form handled in binaryCell() or by a Fast kind.
bool Reader::binaryReadable(const PGresult *r)
{
    for (int c = 0; c < PQnfields(r); ++c)
        switch (PQftype(r, c)) {
        case BOOLOID: case BYTEAOID: case INT8OID: case INT2OID: case INT4OID: case OIDOID: case FLOAT4OID:
        case FLOAT8OID: case DATEOID: case TIMEOID: case TIMESTAMPOID: case TIMESTAMPTZOID: case NUMERICOID:
        case TEXTOID: case VARCHAROID: case BPCHAROID: case NAMEOID:
            break;
        default:
            return false;
        }
    return true;
}

void Reader::columns(const PGresult *r)
{
    m_started = true;
    m_builder = RowSet::Builder();
    const int n = PQnfields(r);
    m_oids.resize(size_t(n));
    // Kinds left at None go through binaryCell() a value at a time: bytea, float4, time, both
    // timestamps, and numerics without a fixed scale.
    m_fast.assign(size_t(n), Fast::None);
    for (int c = 0; c < n; ++c) {
        m_oids[size_t(c)] = PQftype(r, c);
        const Parsed k = columnKind(PQftype(r, c), PQfmod(r, c), m_exact);
        m_builder.addColumn(QString::fromUtf8(PQfname(r, c)), k.type, k.scale);
        // for the binary form's values (decodeRows; row() reads the text form a value at a time)
        switch (PQftype(r, c)) {
        case BOOLOID: m_fast[size_t(c)] = Fast::Bool; break;
        case INT2OID: m_fast[size_t(c)] = Fast::Int2; break;
        case INT4OID: m_fast[size_t(c)] = Fast::Int4; break;
        case OIDOID: m_fast[size_t(c)] = Fast::Oid; break;
        case INT8OID: m_fast[size_t(c)] = Fast::Int8; break;
        case DATEOID: m_fast[size_t(c)] = Fast::Date; break;
        case FLOAT8OID: m_fast[size_t(c)] = Fast::Float8; break;
        case NUMERICOID:
            // Only a numeric with a declared scale can become a scaled integer; those read as
            // doubles or kept as text take the route through numeric().
            if (k.type == ColType::Decimal && k.scale >= 0)
                m_fast[size_t(c)] = Fast::Scaled;
            break;
        case TEXTOID: case VARCHAROID: case BPCHAROID: case NAMEOID:
            m_fast[size_t(c)] = Fast::Text; // the same bytes as the text form
            break;
        default: break;
        }
    }
}

void Reader::row(const PGresult *r, int tuple)
{
    const int n = m_builder.columnCount();
    for (int c = 0; c < n; ++c) {
        if (PQgetisnull(r, tuple, c)) {
            m_builder.setNull(c);
            continue;
        }
        const char *v = PQgetvalue(r, tuple, c);
        const size_t len = size_t(PQgetlength(r, tuple, c));
        cell(c, v, len);
    }
    m_builder.endRow();
}

// The thread count is held between 1 and 8; hardware_concurrency() may answer 0 when it does not
// know, which becomes 1.
void Reader::binaryRows(const PGresult *r, int rows)
{
    decodeRows(
        rows,
        [r](int t, int c, const char **v) {
            // *v may stay unset for a null, because the decoder looks at it only when the length
            // is not negative.
            if (PQgetisnull(r, t, c))
                return -1;
            *v = PQgetvalue(r, t, c);
            return PQgetlength(r, t, c);
        },
        int(std::min(std::max(1u, std::thread::hardware_concurrency()), 8u)));
}

void Reader::batchRows(const RowBatch &batch)
{
    const int columns = columnCount();
    const int rows = batch.rows(columns);
    // a few hundred rows at a time, so that what each column reads of them stays in the cache
    constexpr int chunk = 256;
    for (int from = 0; from < rows; from += chunk) {
        const size_t first = size_t(from) * size_t(columns);
        decodeRows(
            std::min(chunk, rows - from),
            [&batch, columns, first](int t, int c, const char **v) {
                // Cells lie row after row. With 3 columns, the second chunk starts at cell 256 * 3
                // = 768, so its row 2, column 1 is cell 768 + 6 + 1 = 775.
                const size_t i = first + size_t(t) * size_t(columns) + size_t(c);
                *v = batch.bytes.data() + batch.starts[i];
                return batch.lengths[i];
            },
            1);
    }
}

// Takes a value that is not null; the callers record nulls themselves. The column's oid, not its
// stored type, tells how the bytes are laid out.
void Reader::binaryCell(int c, const char *v, size_t len)
{
    const Oid oid = m_oids[size_t(c)];
    switch (oid) {
    case BOOLOID:
        m_builder.setInt(c, len > 0 && v[0] ? 1 : 0);
        return;
    case INT2OID:
        // be16 gives an unsigned number, so the cast brings the sign back: 0xFFFF becomes -1. An
        // oid below is left unsigned on purpose, as it may exceed the signed 32-bit range.
        m_builder.setInt(c, int16_t(be16(v)));
        return;
    case INT4OID:
        m_builder.setInt(c, int32_t(be32(v)));
        return;
    case OIDOID:
        m_builder.setInt(c, be32(v));
        return;
    case INT8OID:
        m_builder.setInt(c, int64_t(be64(v)));
        return;
    case FLOAT4OID: {
        // as the server's shortest text of the float reads back into a double
        const float f = std::bit_cast<float>(be32(v));
        // Widening the float directly would show its rounding: 0.1f becomes 0.10000000149 as a
        // double, while its shortest text "0.1" reads back as 0.1.
        char text[64];
        const auto res = std::to_chars(text, text + sizeof text, f);
        double x = f;
        std::from_chars(text, res.ptr, x);
        m_builder.setDouble(c, x);
        return;
    }
    case FLOAT8OID:
        m_builder.setDouble(c, std::bit_cast<double>(be64(v)));
        return;
    case NUMERICOID:
        numeric(c, v, len);
        return;
    case DATEOID: {
        const int32_t days = int32_t(be32(v));
        // The two extreme values stand for infinity and -infinity. They are tested before the
        // range check, which would otherwise turn them into nulls.
        if (days == INT32_MAX || days == INT32_MIN)
            m_builder.setInt(c, days > 0 ? infinityStored : minusInfinityStored);
        else if (const int64_t julian = int64_t(days) + postgresEpochJulian; julian < firstJulian || julian > lastJulian)
            m_builder.setNull(c); // no place on the screen, as in the text form
        else
            m_builder.setInt(c, julian);
        return;
    }
    case TIMESTAMPOID:
    case TIMESTAMPTZOID: {
        const int64_t us = int64_t(be64(v));
        if (us == INT64_MAX || us == INT64_MIN) {
            m_builder.setInt(c, us > 0 ? infinityStored : minusInfinityStored);
            return;
        }
        // Rounding down keeps moments before 2000 on their own day: -1 microsecond gives day -1
        // and 86399999 ms, where plain division would give day 0 and a negative time.
        const int64_t day = floorDiv(us, int64_t(86400000000));
        const int64_t julian = day + postgresEpochJulian;
        const int64_t msOfDay = (us - day * int64_t(86400000000)) / 1000;
        // A timestamptz counts from 2000-01-01 UTC, so only the epoch is moved: 0 becomes 10957
        // days * 86400000 = 946684800000 ms.
        if (oid == TIMESTAMPTZOID) {
            // the server's zone is the client's: the same instant, whatever zone it is shown in
            const int64_t ms = floorDiv(us, 1000) + (postgresEpochJulian - unixEpochJulian) * 86400000;
            const int64_t localJulian = julian; // close enough for the range check below
            // julian is the UTC day here, and the local day may be its neighbour, hence one day of
            // slack at both ends.
            if (localJulian < firstJulian - 1 || localJulian > lastJulian + 1)
                m_builder.setNull(c);
            else
                m_builder.setInt(c, ms);
            return;
        }
        if (julian < firstJulian || julian > lastJulian) {
            m_builder.setNull(c);
            return;
        }
        // A timestamp without a zone is taken as a wall-clock time of the client's zone, as in
        // cell().
        m_builder.setInt(c, m_localTime.toMSecsSinceEpoch(julian, msOfDay));
        return;
    }
    case TIMEOID:
        m_builder.setInt(c, int64_t(be64(v)) / 1000);
        return;
    default: // bytes, as they come (texts are decoded a run at a time, see decodeColumn)
        // Binary bytea is already raw and must not reach cell(), which would try to decode it as
        // hex or escapes.
        if (m_builder.type(c) == ColType::Bytes)
            m_builder.setBuffer(c, std::string_view(v, len));
        else
            cell(c, v, len);
        return;
    }
}

bool Reader::numericScaledWide(const char *digitsAt, int ndigits, int power, uint32_t sign, int64_t *out)
{
    // numericScaled passes at most nine groups of four digits, so the value stays near 10^36 and
    // leaves room in 128 bits for one more multiplication by ten before the check below.
    __int128 value = 0;
    for (int i = 0; i < ndigits; ++i)
        value = value * 10000 + be16(digitsAt + 2 * i);
    bool exact = true;
    for (; power > 0 && exact; --power) {
        value *= 10;
        // The limit is 2^63 and not INT64_MAX, because a negative value may reach INT64_MIN; the
        // final test settles the positive case.
        exact = value <= (__int128(1) << 63);
    }
    for (; power < 0 && exact; ++power) {
        // Digits beyond the scale may be dropped only when they are zeros: 12500 with power -2
        // becomes 125, but 12505 fails at the first step and the caller falls back to the text.
        exact = value % 10 == 0;
        value /= 10;
    }
    if (sign == 0x4000)
        value = -value;
    if (!exact || value > INT64_MAX || value < INT64_MIN)
        return false;
    *out = int64_t(value);
    return true;
}

std::string Reader::numericText(const char *v, size_t len)
{
    // The value begins with four 16-bit fields (digit count, weight, sign, display scale), then
    // the digits at two bytes each. A value too short for its header or its digits is refused
    // before any digit is read.
    const int ndigits = len < 8 ? -1 : int16_t(be16(v));
    if (ndigits < 0 || len < size_t(8 + 2 * ndigits))
        throw DbError(QStringLiteral("Valoare numerica nereprezentabila"));
    const int weight = int16_t(be16(v + 2));
    const uint32_t sign = be16(v + 4);
    const int dscale = int16_t(be16(v + 6));
    const char *digitsAt = v + 8;
    std::string text;
    if (sign == 0xC000)
        text = "NaN";
    else if (sign == 0xD000)
        text = "Infinity";
    else if (sign == 0xF000)
        text = "-Infinity";
    else {
        // Groups outside the stored ones read as 0, since the server leaves out zero groups at
        // either end: one million is sent as the single digit 100 with weight 1, and the missing
        // group prints as "0000".
        auto digitAt = [&](int i) { return i >= 0 && i < ndigits ? int(be16(digitsAt + 2 * i)) : 0; };
        // a group of four digits, written out by hand (a formatting call for each took most of
        // the time of a result with many such numbers)
        auto group = [&](int d) {
            if (d > 9999) { // not the server's: shown as it is
                char wide[8];
                std::snprintf(wide, sizeof wide, "%04d", d);
                text += wide;
                return;
            }
            const char four[4] = {char('0' + d / 1000), char('0' + d / 100 % 10), char('0' + d / 10 % 10), char('0' + d % 10)};
            text.append(four, 4);
        };
        text.reserve(size_t(std::max(weight + 1, 1) * 4 + std::max(dscale, 0) + 6));
        if (sign == 0x4000)
            text += '-';
        if (weight < 0)
            text += '0';
        // weight is the index of the last group before the point. The first group is not padded,
        // the others are: 12345.6 comes as 1, 2345, 6000 with weight 1 and gives "1", then "2345".
        for (int i = 0; i <= weight; ++i) {
            const int d = digitAt(i);
            if (i == 0)
                text += std::to_string(d);
            else
                group(d);
        }
        if (dscale > 0) {
            text += '.';
            const size_t point = text.size();
            // Whole groups are added until the display scale is covered, then the surplus is cut.
            // For 0.00012 (digits 1 and 2000, weight -1, scale 5) "00012000" is cut to "00012".
            // With a weight below -1 the index starts negative, and digitAt supplies the leading
            // zeros.
            for (int i = weight + 1; int(text.size() - point) < dscale; ++i)
                group(digitAt(i));
            text.resize(point + size_t(dscale));
        }
    }
    return text;
}

int64_t Reader::scaledFromText(int c, const char *v, size_t len)
{
    const std::string text = numericText(v, len);
    int64_t scaled = 0;
    if (!RowSet::parseDecimal(text, m_builder.scale(c), &scaled))
        throw DbError(QStringLiteral("Valoare numerica nereprezentabila: %1").arg(QString::fromLatin1(text.data(), qsizetype(text.size()))));
    return scaled;
}

void Reader::numeric(int c, const char *v, size_t len)
{
    int64_t scaled = 0;
    // numericScaled refuses a scale of -1, so a Decimal kept as text goes on to cell(), as does a
    // numeric read as a double.
    if (m_builder.type(c) == ColType::Decimal && numericScaled(v, len, m_builder.scale(c), &scaled)) {
        m_builder.setInt(c, scaled);
        return;
    }
    const std::string text = numericText(v, len);
    cell(c, text.data(), text.size());
}

void Reader::cell(int c, const char *v, size_t len)
{
    switch (m_builder.type(c)) {
    case ColType::Bool:
        m_builder.setInt(c, v[0] == 't' ? 1 : 0);
        return;
    case ColType::Int: {
        int64_t x = 0;
        std::from_chars(v, v + len, x);
        m_builder.setInt(c, x);
        return;
    }
    case ColType::Double: {
        double x = 0;
        const auto res = std::from_chars(v, v + len, x);
        // from_chars leaves x untouched when it fails, for instance on a value out of range, so
        // Qt's parser then decides the result.
        if (res.ec != std::errc())
            x = QByteArray(v, qsizetype(len)).toDouble();
        m_builder.setDouble(c, x);
        return;
    }
    case ColType::Decimal: {
        // With no fixed scale the server's text is stored as it is, which keeps digits that a
        // 64-bit integer could not hold.
        if (m_builder.scale(c) < 0) {
            m_builder.setBuffer(c, std::string_view(v, len));
            return;
        }
        int64_t scaled = 0;
        if (!RowSet::parseDecimal(std::string_view(v, len), m_builder.scale(c), &scaled))
            throw DbError(QStringLiteral("Valoare numerica nereprezentabila: %1").arg(QString::fromLatin1(v, qsizetype(len))));
        m_builder.setInt(c, scaled);
        return;
    }
    case ColType::Date: {
        int64_t julian = 0;
        // Tested before parseDate, which would refuse the word and leave a null.
        if (const int sign = infinitySign(std::string_view(v, len)))
            m_builder.setInt(c, sign > 0 ? infinityStored : minusInfinityStored);
        else if (parseDate(v, len, &julian))
            m_builder.setInt(c, julian);
        else
            m_builder.setNull(c); // dates before Christ have no place on the screen
        return;
    }
    case ColType::DateTime: {
        if (const int sign = infinitySign(std::string_view(v, len))) {
            m_builder.setInt(c, sign > 0 ? infinityStored : minusInfinityStored);
            return;
        }
        int64_t julian = 0, ms = 0;
        size_t used = 0;
        // "YYYY-MM-DD HH:MM:SS" is 19 characters and its time starts at position 11; what
        // parseTime did not use is the zone.
        if (len < 19 || !parseDate(v, len, &julian) || !parseTime(v + 11, len - 11, &ms, &used)) {
            m_builder.setNull(c);
            return;
        }
        const char *zone = v + 11 + used;
        const size_t zoneLen = len - 11 - used;
        if (m_oids[size_t(c)] == TIMESTAMPTZOID && zoneLen >= 3 && (zone[0] == '+' || zone[0] == '-')) {
            // The offset may be "+02", "+05:30" or carry seconds as well; parts that are absent
            // stay 0.
            int hh = 0, mm = 0, ss = 0;
            digits(zone + 1, 2, &hh);
            if (zoneLen >= 6 && zone[3] == ':')
                digits(zone + 4, 2, &mm);
            if (zoneLen >= 9 && zone[6] == ':')
                digits(zone + 7, 2, &ss);
            // Local time less the offset is UTC: 2000-01-01 02:00:00+02 is 946684800000 + 7200000
            // - 7200000 = 946684800000.
            const int64_t offset = ((int64_t(hh) * 60 + mm) * 60 + ss) * 1000 * (zone[0] == '-' ? -1 : 1);
            m_builder.setInt(c, (julian - unixEpochJulian) * 86400000 + ms - offset);
        } else {
            // A wall-clock value of the client's zone.
            m_builder.setInt(c, m_localTime.toMSecsSinceEpoch(julian, ms));
        }
        return;
    }
    case ColType::Time: {
        int64_t ms = 0;
        size_t used = 0;
        if (parseTime(v, len, &ms, &used))
            m_builder.setInt(c, ms);
        else
            m_builder.setNull(c);
        return;
    }
    case ColType::Bytes: {
        const QByteArray b = decodeByteaHex(v, len);
        m_builder.setBuffer(c, std::string_view(b.constData(), size_t(b.size())));
        return;
    }
    case ColType::Text:
        m_builder.setBuffer(c, std::string_view(v, len));
        return;
    }
}

QString connectionError(PGconn *conn)
{
    return plainErrorLines(QString::fromUtf8(PQerrorMessage(conn)));
}

DbError resultError(PGconn *conn, const PGresult *r)
{
    const QString error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    // A result without a message, a null one among them, leaves the explanation to the connection;
    // its SQLSTATE is then empty.
    return DbError(error.isEmpty() ? connectionError(conn) : error, QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)));
}

int64_t LocalTime::toMSecsSinceEpoch(int64_t julian, int64_t msOfDay)
{
    const int64_t dayStart = (julian - unixEpochJulian) * 86400000;
    // Each day has one possible slot, its number modulo 512, so days 512 apart replace each other
    // and are worked out again when they return. An unused slot holds INT64_MIN, which matches no
    // day.
    Day &d = m_days[size_t(julian) % std::size(m_days)];
    if (d.julian != julian) {
        // the zone's offset at the day's first and last millisecond: the same for every day
        // without a change of the clocks
        const QDate date = QDate::fromJulianDay(julian);
        const int64_t first = QDateTime(date, QTime(0, 0)).toMSecsSinceEpoch();
        const int64_t last = QDateTime(date, QTime(23, 59, 59, 999)).toMSecsSinceEpoch();
        d.julian = julian;
        d.offset = dayStart - first;
        // In a zone two hours ahead both ends of the day differ from UTC by 7200000, so the day is
        // steady. If the clocks go forward an hour during it, the last millisecond differs by
        // 10800000 and the day is not.
        d.steady = dayStart + 86399999 - last == d.offset;
    }
    if (d.steady)
        return dayStart + msOfDay - d.offset;
    return QDateTime(QDate::fromJulianDay(julian), QTime::fromMSecsSinceStartOfDay(int(msOfDay))).toMSecsSinceEpoch();
}

} // namespace db::pg
