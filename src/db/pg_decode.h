#pragma once

// The native reader's parts shared by its files: the server's type oids, the decoder of a result's
// values into a RowSet's columns, and libpq's errors as DbError.

#include "db/db_error.h"
#include "db/rowset.h"

#include <libpq-fe.h>

#include <QString>
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace db::pg {

// Type oids of the server.
enum : Oid {
    BOOLOID = 16, BYTEAOID = 17, INT8OID = 20, INT2OID = 21, INT4OID = 23, OIDOID = 26,
    FLOAT4OID = 700, FLOAT8OID = 701, DATEOID = 1082, TIMEOID = 1083, TIMESTAMPOID = 1114,
    TIMESTAMPTZOID = 1184, NUMERICOID = 1700, NAMEOID = 19, TEXTOID = 25, BPCHAROID = 1042, VARCHAROID = 1043
};

constexpr int64_t unixEpochJulian = 2440588;

// Rows of a result copied out of libpq's results as they come, the values of a row one after
// another: the results are freed at once by the thread that read them, while their memory is at
// hand, and the copy is decoded on other threads.
struct RowBatch {
    std::vector<char> bytes;
    std::vector<uint32_t> starts; // a row's cells one after another: where each value starts
    std::vector<int32_t> lengths; // ... and its length, -1 for null
    int rows(int columns) const { return columns ? int(lengths.size() / size_t(columns)) : 0; }
    void add(const PGresult *r, int tuple, int columns);
    void clear()
    {
        bytes.clear();
        starts.clear();
        lengths.clear();
    }
};

// A wall-clock date and time of the client's zone as milliseconds since the epoch, as QDateTime
// gives them; the zone's offset is worked out once for each day met (the system's conversion
// reads the zone's file again at every call), and a day on which the clocks change takes the
// system's conversion for each value.
class LocalTime {
public:
    int64_t toMSecsSinceEpoch(int64_t julian, int64_t msOfDay);

private:
    struct Day {
        int64_t julian = INT64_MIN;
        int64_t offset = 0; // local time less UTC, in milliseconds
        bool steady = false;
    };
    Day m_days[512];
};

class Reader {
public:
    Reader(bool exact) : m_exact(exact) {}

    // Whether every column of a description has a binary form decoded here.
    static bool binaryReadable(const PGresult *r);

    void columns(const PGresult *r);
    void row(const PGresult *r, int tuple);

    bool started() const { return m_started; }
    void reserve(size_t rows) { m_builder.reserve(rows); }
    int columnCount() const { return m_builder.columnCount(); }
    void setNull(int c) { m_builder.setNull(c); }
    void endRow()
    {
        m_builder.endRow();
        if ((m_builder.rows() & 4095) == 0)
            m_builder.prefault(65536);
    }
    // The rows of one result decoded on a few threads; then the rows are ended at once.
    void binaryRows(const PGresult *r, int rows);
    // Rows copied out of their results as they came (see RowBatch), decoded the same way on the
    // calling thread (a thread of its own beside the one that receives).
    void batchRows(const RowBatch &batch);
    // The columns are shared among a few threads in small groups of neighbours (each column is only
    // ever written by one of them); each column is decoded down all the rows at once.
    // cell(t, c, &value) gives the length of a value, -1 for null.
    template <typename Cell>
    void decodeRows(int rows, const Cell &cell, int threads)
    {
        const int columns = columnCount();
        auto decodeGroup = [&](int from, int to) {
            for (int c = from; c < to; ++c)
                decodeColumn(c, rows, cell);
        };
        if (threads < 2 || columns < 4 || rows < 1024) {
            decodeGroup(0, columns);
        } else {
            const int width = std::max(1, columns / (threads * 4));
            const int groups = (columns + width - 1) / width;
            std::atomic<int> next{0};
            std::exception_ptr failure;
            std::mutex failureLock;
            auto work = [&] {
                try {
                    for (int g = next++; g < groups; g = next++)
                        decodeGroup(g * width, std::min(columns, (g + 1) * width));
                } catch (...) {
                    const std::lock_guard<std::mutex> lock(failureLock);
                    if (!failure)
                        failure = std::current_exception();
                    next = groups; // the others stop at their next group
                }
            };
            std::vector<std::thread> helpers;
            for (int i = 1; i < std::min(threads, groups); ++i)
                helpers.emplace_back(work);
            work();
            for (std::thread &h : helpers)
                h.join();
            if (failure)
                std::rethrow_exception(failure);
        }
        const int before = m_builder.rows();
        m_builder.endRows(rows);
        if (before / 4096 != m_builder.rows() / 4096)
            m_builder.prefault(32768);
    }
    // The values of one column down `rows` rows: integers, dates, floats and scaled decimals written
    // straight into the column's array, the other kinds a value at a time.
    template <typename Cell>
    void decodeColumn(int c, int rows, const Cell &cell)
    {
        const Fast fast = m_fast[size_t(c)];
        if (fast == Fast::None) {
            for (int t = 0; t < rows; ++t) {
                const char *v = nullptr;
                const int len = cell(t, c, &v);
                if (len < 0)
                    m_builder.setNull(c);
                else
                    binaryCell(c, v, size_t(len));
            }
            return;
        }
        if (fast == Fast::Text) {
            std::string_view values[256];
            for (int from = 0; from < rows; from += 256) {
                const int n = std::min(256, rows - from);
                for (int t = 0; t < n; ++t) {
                    const char *v = nullptr;
                    const int len = cell(from + t, c, &v);
                    values[t] = len < 0 ? std::string_view() : std::string_view(v, size_t(len));
                }
                m_builder.setTexts(c, values, size_t(n));
            }
            return;
        }
        RowSet::Column &k = m_builder.column(c);
        BitArray::Run nulls(k.nulls, size_t(rows));
        if (fast == Fast::Float8) {
            double *out = k.doubles.extend(size_t(rows));
            for (int t = 0; t < rows; ++t) {
                const char *v = nullptr;
                const int len = cell(t, c, &v);
                out[t] = len < 0 ? 0.0 : std::bit_cast<double>(be64(v));
                nulls.add(size_t(t), len < 0);
            }
            return;
        }
        // a run at a time, so that the column takes them in four bytes each where they fit
        const int scale = k.scale;
        int64_t out[256];
        for (int t = 0; t < rows; ++t) {
            const char *v = nullptr;
            const int len = cell(t, c, &v);
            int64_t x = 0;
            bool null = len < 0;
            if (!null) {
                switch (fast) {
                case Fast::Bool: x = len > 0 && v[0] ? 1 : 0; break;
                case Fast::Int2: x = int16_t(be16(v)); break;
                case Fast::Int4: x = int32_t(be32(v)); break;
                case Fast::Oid: x = be32(v); break;
                case Fast::Int8: x = int64_t(be64(v)); break;
                case Fast::Date: {
                    const int32_t days = int32_t(be32(v));
                    const int64_t julian = int64_t(days) + postgresEpochJulian;
                    if (days == INT32_MAX || days == INT32_MIN)
                        x = days > 0 ? infinityStored : minusInfinityStored;
                    else if (julian < firstJulian || julian > lastJulian)
                        null = true; // no place on the screen, as in the text form
                    else
                        x = julian;
                    break;
                }
                case Fast::Scaled:
                    if (!numericScaled(v, size_t(len), scale, &x))
                        x = scaledFromText(c, v, size_t(len));
                    break;
                default: break;
                }
            }
            nulls.add(size_t(t), null);
            out[t % 256] = x;
            if (t % 256 == 255 || t == rows - 1)
                k.ints.append(out, size_t(t % 256 + 1));
        }
    }
    RowSet finish() { return m_builder.finish(); }

    // One value of the binary form (network byte order), decoded straight into its column.
    void binaryCell(int c, const char *v, size_t len);

    static uint32_t be16(const char *p) { return uint32_t(uint8_t(p[0])) << 8 | uint8_t(p[1]); }
    static uint32_t be32(const char *p) { return be16(p) << 16 | be16(p + 2); }
    static uint64_t be64(const char *p) { return uint64_t(be32(p)) << 32 | be32(p + 4); }
    static int64_t floorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

private:
    static constexpr int64_t postgresEpochJulian = 2451545; // 2000-01-01
    static constexpr int64_t firstJulian = 1721426;         // 0001-01-01: earlier dates are before Christ
    static constexpr int64_t lastJulian = 5373484;          // 9999-12-31: the text form has four digits

    // How a column's values are written: straight into its array, or a value at a time (None).
    enum class Fast : uint8_t { None, Bool, Int2, Int4, Oid, Int8, Date, Float8, Scaled, Text };
    // The binary numeric: base-10000 digits, the weight of the first, sign and display scale.
    void numeric(int c, const char *v, size_t len);
    // A numeric as a scaled integer straight from its digits; false when that does not serve. The
    // common case (at most sixteen digits, a power of ten to hand) is worked out here, in the
    // decoder's loop; the rest in 128 bits (numericScaledWide).
    static bool numericScaled(const char *v, size_t len, int scale, int64_t *out)
    {
        if (scale < 0 || len < 8)
            return false;
        const int ndigits = int16_t(be16(v));
        const int weight = int16_t(be16(v + 2));
        const uint32_t sign = be16(v + 4);
        const char *digitsAt = v + 8;
        if (sign > 0x4000 || ndigits > 9 || ndigits < 0 || len < size_t(8 + 2 * ndigits))
            return false;
        const int power = scale - 4 * (ndigits - 1 - weight);
        if (ndigits > 4 || power <= -19 || power >= 19)
            return numericScaledWide(digitsAt, ndigits, power, sign, out);
        uint64_t value = 0;
        for (int i = 0; i < ndigits; ++i)
            value = value * 10000 + be16(digitsAt + 2 * i);
        if (power >= 0) {
            if (value > largestBefore[power])
                return false;
            value *= powersOfTen[power];
        } else {
            // a declared scale short of the last group's four places: a division by a constant,
            // which takes a multiplication, for the common ones
            uint64_t q;
            switch (power) {
            case -1: q = value / 10; break;
            case -2: q = value / 100; break;
            case -3: q = value / 1000; break;
            default: q = value / powersOfTen[-power]; break;
            }
            if (q * powersOfTen[-power] != value)
                return false;
            value = q;
        }
        *out = sign == 0x4000 ? -int64_t(value) : int64_t(value);
        return true;
    }
    static bool numericScaledWide(const char *digitsAt, int ndigits, int power, uint32_t sign, int64_t *out);
    // the largest value that times 10^n still fits a signed 64-bit integer
    static constexpr auto largestBefore = [] {
        std::array<uint64_t, 19> t{};
        for (size_t n = 0; n < t.size(); ++n)
            t[n] = uint64_t(INT64_MAX) / powersOfTen[n];
        return t;
    }();
    // The server's own text of a numeric.
    static std::string numericText(const char *v, size_t len);
    // A numeric that numericScaled could not take, through its text; throws when the scale cannot hold it.
    int64_t scaledFromText(int c, const char *v, size_t len);
    void cell(int c, const char *v, size_t len);

    bool m_exact;
    bool m_started = false;
    LocalTime m_localTime;
    RowSet::Builder m_builder;
    std::vector<Oid> m_oids;
    std::vector<Fast> m_fast;
};

// COPY's binary stream (header, rows, trailer) decoded into a reader's columns piece by piece as
// it comes, in order; a piece may end anywhere, even inside a value.
class CopyStream {
public:
    CopyStream(Reader &reader, int columns) : m_reader(reader), m_columns(columns) {}
    // `more`: a full piece, more rows are likely to come. Throws on a stream not understood.
    void feed(const char *data, size_t size, bool more);
    // Whether what came so far ends where a row ends.
    bool whole() const { return m_carry.empty(); }

private:
    void keep(const char *p, const char *end);

    Reader &m_reader;
    const int m_columns;
    bool m_header = false;
    bool m_trailer = false;
    bool m_reserved = false;
    std::vector<char> m_carry;
    // where each value of a few hundred whole rows starts, from the piece's first byte: a
    // column's values one after another (see feed)
    std::unique_ptr<uint32_t[]> m_cells;
};

// The connection's last error as shown.
QString connectionError(PGconn *conn);
// The server's error of a failed result (the connection's when the result carries none).
DbError resultError(PGconn *conn, const PGresult *r);
inline bool classOf(const QString &sqlState, const char *cls) { return sqlState.startsWith(QLatin1String(cls)); }

// Whether a statement is one query whose rows COPY can carry: a SELECT or VALUES, nothing after it.
bool copyable(const QByteArray &sql);
// A query read as COPY's binary stream: one message a row, decoded straight into the columns.
// nullopt when the statement is not one COPY can carry (nothing of it has run then).
std::optional<RowSet> copyRows(PGconn *conn, QByteArray sql, bool exact);

} // namespace db::pg
