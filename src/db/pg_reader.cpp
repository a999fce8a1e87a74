#include "db/pg_reader.h"

#include "db/db_error.h"

#include <QTimeZone>
#include <bit>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <string>
#include <cstring>
#include <libpq-fe.h>
#include <exception>
#include <thread>
#include <mutex>
#include <atomic>
#include <limits>
#include <optional>
#include <memory>
#include <condition_variable>
#include <deque>
#include <vector>

namespace db {
namespace {

// Type oids of the server.
enum : Oid {
    BOOLOID = 16, BYTEAOID = 17, INT8OID = 20, INT2OID = 21, INT4OID = 23, OIDOID = 26,
    FLOAT4OID = 700, FLOAT8OID = 701, DATEOID = 1082, TIMEOID = 1083, TIMESTAMPOID = 1114,
    TIMESTAMPTZOID = 1184, NUMERICOID = 1700, NAMEOID = 19, TEXTOID = 25, BPCHAROID = 1042, VARCHAROID = 1043
};

constexpr int64_t unixEpochJulian = 2440588;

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
    if (n < 10 || p[4] != '-' || p[7] != '-' || !digits(p, 4, &y) || !digits(p + 5, 2, &m) || !digits(p + 8, 2, &d))
        return false;
    if (n > 10 && std::strstr(p + 10, "BC"))
        return false;
    // Julian day number of a Gregorian date.
    const int a = (14 - m) / 12;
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
        auto nib = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
        for (size_t i = 2; i + 1 < n; i += 2)
            out.append(char(nib(p[i]) << 4 | nib(p[i + 1])));
        return out;
    }
    size_t len = 0;
    unsigned char *raw = PQunescapeBytea(reinterpret_cast<const unsigned char *>(p), &len);
    QByteArray out(reinterpret_cast<const char *>(raw), qsizetype(len));
    PQfreemem(raw);
    return out;
}

// Rows of a result copied out of libpq's results as they come, the values of a row one after
// another: the results are freed at once by the thread that read them, while their memory is at
// hand, and the copy is decoded on other threads.
struct RowBatch {
    std::vector<char> bytes;
    std::vector<uint32_t> starts; // a row's cells one after another: where each value starts
    std::vector<int32_t> lengths; // ... and its length, -1 for null
    int rows(int columns) const { return columns ? int(lengths.size() / size_t(columns)) : 0; }
    void add(const PGresult *r, int tuple, int columns)
    {
        const size_t at = lengths.size();
        starts.resize(at + size_t(columns));
        lengths.resize(at + size_t(columns));
        uint32_t *start = starts.data() + at;
        int32_t *length = lengths.data() + at;
        for (int c = 0; c < columns; ++c) {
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
    void clear()
    {
        bytes.clear();
        starts.clear();
        lengths.clear();
    }
};

class Reader {
public:
    Reader(bool exact) : m_exact(exact) {}

    // Whether every column of a description has a binary form decoded here.
    static bool binaryReadable(const PGresult *r)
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

    void columns(const PGresult *r)
    {
        m_started = true;
        m_builder = RowSet::Builder();
        const int n = PQnfields(r);
        m_oids.resize(size_t(n));
        for (int c = 0; c < n; ++c) {
            m_oids[size_t(c)] = PQftype(r, c);
            const Parsed k = columnKind(PQftype(r, c), PQfmod(r, c), m_exact);
            m_builder.addColumn(QString::fromUtf8(PQfname(r, c)), k.type, k.scale);
        }
    }

    void row(const PGresult *r, int tuple)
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
    void binaryRows(const PGresult *r, int rows)
    {
        decodeRows(
            rows,
            [r](int t, int c, const char **v) {
                if (PQgetisnull(r, t, c))
                    return -1;
                *v = PQgetvalue(r, t, c);
                return PQgetlength(r, t, c);
            },
            int(std::min(std::max(1u, std::thread::hardware_concurrency()), 8u)));
    }
    // Rows copied out of their results as they came (see RowBatch), decoded the same way; on fewer
    // threads while more rows come: the server and the thread that reads its rows keep a core each.
    void batchRows(const RowBatch &batch, bool moreToCome)
    {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const int columns = columnCount();
        decodeRows(
            batch.rows(columns),
            [&batch, columns](int t, int c, const char **v) {
                const size_t i = size_t(t) * size_t(columns) + size_t(c);
                *v = batch.bytes.data() + batch.starts[i];
                return batch.lengths[i];
            },
            int(moreToCome ? std::min(std::max(1u, cores / 2), 4u) : std::min(cores, 8u)));
    }
    // The columns are shared among a few threads in small groups of neighbours (each column is only
    // ever written by one of them), each group read row by row: the cells of a row that a thread
    // reads lie side by side. cell(t, c, &value) gives the length of a value, -1 for null.
    template <typename Cell>
    void decodeRows(int rows, const Cell &cell, int threads)
    {
        const int columns = columnCount();
        auto decodeGroup = [&](int from, int to) {
            for (int t = 0; t < rows; ++t)
                for (int c = from; c < to; ++c) {
                    const char *v = nullptr;
                    const int len = cell(t, c, &v);
                    if (len < 0)
                        m_builder.setNull(c);
                    else
                        binaryCell(c, v, size_t(len));
                }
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
            m_builder.prefault(65536);
    }
    RowSet finish() { return m_builder.finish(); }

    // One value of the binary form (network byte order), decoded straight into its column.
    void binaryCell(int c, const char *v, size_t len)
    {
        const Oid oid = m_oids[size_t(c)];
        switch (oid) {
        case BOOLOID:
            m_builder.setInt(c, len > 0 && v[0] ? 1 : 0);
            return;
        case INT2OID:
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
            const int64_t day = floorDiv(us, int64_t(86400000000));
            const int64_t julian = day + postgresEpochJulian;
            const int64_t msOfDay = (us - day * int64_t(86400000000)) / 1000;
            if (oid == TIMESTAMPTZOID) {
                // the server's zone is the client's: the same instant, whatever zone it is shown in
                const int64_t ms = floorDiv(us, 1000) + (postgresEpochJulian - unixEpochJulian) * 86400000;
                const int64_t localJulian = julian; // close enough for the range check below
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
            const QDateTime local(QDate::fromJulianDay(julian), QTime::fromMSecsSinceStartOfDay(int(msOfDay)));
            m_builder.setInt(c, local.toMSecsSinceEpoch());
            return;
        }
        case TIMEOID:
            m_builder.setInt(c, int64_t(be64(v)) / 1000);
            return;
        default: // texts, names, bytes: the same bytes as the text form
            if (m_builder.type(c) == ColType::Text || m_builder.type(c) == ColType::Bytes)
                m_builder.setBuffer(c, std::string_view(v, len));
            else
                cell(c, v, len);
            return;
        }
    }

    static uint32_t be16(const char *p) { return uint32_t(uint8_t(p[0])) << 8 | uint8_t(p[1]); }
    static uint32_t be32(const char *p) { return be16(p) << 16 | be16(p + 2); }
    static uint64_t be64(const char *p) { return uint64_t(be32(p)) << 32 | be32(p + 4); }
    static int64_t floorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

private:
    static constexpr int64_t postgresEpochJulian = 2451545; // 2000-01-01
    static constexpr int64_t firstJulian = 1721426;         // 0001-01-01: earlier dates are before Christ
    static constexpr int64_t lastJulian = 5373484;          // 9999-12-31: the text form has four digits

    // The binary numeric: base-10000 digits, the weight of the first, sign and display scale.
    void numeric(int c, const char *v, size_t len)
    {
        const int ndigits = int16_t(be16(v));
        const int weight = int16_t(be16(v + 2));
        const uint32_t sign = be16(v + 4);
        const int dscale = int16_t(be16(v + 6));
        const char *digitsAt = v + 8;
        if (len < size_t(8 + 2 * ndigits))
            throw DbError(QStringLiteral("Valoare numerica nereprezentabila"));
        const int scale = m_builder.type(c) == ColType::Decimal ? m_builder.scale(c) : -1;
        if (scale >= 0 && sign <= 0x4000 && ndigits <= 9) {
            // the scaled integer straight from the digits
            __int128 value = 0;
            for (int i = 0; i < ndigits; ++i)
                value = value * 10000 + be16(digitsAt + 2 * i);
            int power = scale - 4 * (ndigits - 1 - weight);
            bool exact = true;
            for (; power > 0 && exact; --power) {
                value *= 10;
                exact = value <= (__int128(1) << 63);
            }
            for (; power < 0 && exact; ++power) {
                exact = value % 10 == 0;
                value /= 10;
            }
            if (sign == 0x4000)
                value = -value;
            if (exact && value <= INT64_MAX && value >= INT64_MIN) {
                m_builder.setInt(c, int64_t(value));
                return;
            }
        }
        // the server's own text of the value
        std::string text;
        if (sign == 0xC000)
            text = "NaN";
        else if (sign == 0xD000)
            text = "Infinity";
        else if (sign == 0xF000)
            text = "-Infinity";
        else {
            auto digitAt = [&](int i) { return i >= 0 && i < ndigits ? int(be16(digitsAt + 2 * i)) : 0; };
            if (sign == 0x4000)
                text += '-';
            if (weight < 0)
                text += '0';
            for (int i = 0; i <= weight; ++i) {
                char group[8];
                const int d = digitAt(i);
                if (i == 0)
                    text += std::to_string(d);
                else {
                    std::snprintf(group, sizeof group, "%04d", d);
                    text += group;
                }
            }
            if (dscale > 0) {
                text += '.';
                const size_t point = text.size();
                for (int i = weight + 1; int(text.size() - point) < dscale; ++i) {
                    char group[8];
                    std::snprintf(group, sizeof group, "%04d", digitAt(i));
                    text += group;
                }
                text.resize(point + size_t(dscale));
            }
        }
        cell(c, text.data(), text.size());
    }

    void cell(int c, const char *v, size_t len)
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
            if (res.ec != std::errc())
                x = QByteArray(v, qsizetype(len)).toDouble();
            m_builder.setDouble(c, x);
            return;
        }
        case ColType::Decimal: {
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
            if (len < 19 || !parseDate(v, len, &julian) || !parseTime(v + 11, len - 11, &ms, &used)) {
                m_builder.setNull(c);
                return;
            }
            const char *zone = v + 11 + used;
            const size_t zoneLen = len - 11 - used;
            if (m_oids[size_t(c)] == TIMESTAMPTZOID && zoneLen >= 3 && (zone[0] == '+' || zone[0] == '-')) {
                int hh = 0, mm = 0, ss = 0;
                digits(zone + 1, 2, &hh);
                if (zoneLen >= 6 && zone[3] == ':')
                    digits(zone + 4, 2, &mm);
                if (zoneLen >= 9 && zone[6] == ':')
                    digits(zone + 7, 2, &ss);
                const int64_t offset = ((int64_t(hh) * 60 + mm) * 60 + ss) * 1000 * (zone[0] == '-' ? -1 : 1);
                m_builder.setInt(c, (julian - unixEpochJulian) * 86400000 + ms - offset);
            } else {
                // A wall-clock value of the client's zone.
                const QDateTime local(QDate::fromJulianDay(julian), QTime::fromMSecsSinceStartOfDay(int(ms)));
                m_builder.setInt(c, local.toMSecsSinceEpoch());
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

    bool m_exact;
    bool m_started = false;
    RowSet::Builder m_builder;
    std::vector<Oid> m_oids;
};

QString connectionError(PGconn *conn)
{
    return plainErrorLines(QString::fromUtf8(PQerrorMessage(conn)));
}

// Whether a statement is one query whose rows COPY can carry: a SELECT or VALUES, nothing after it.
bool copyable(const QByteArray &sql)
{
    qsizetype i = 0;
    while (i < sql.size() && (std::isspace(uchar(sql[i])) || sql[i] == '('))
        ++i;
    const QByteArray head = sql.mid(i, 6).toLower();
    if (head != "select" && head != "values")
        return false;
    // one statement only: a semicolon may close it, nothing else may follow (strings and
    // comments are not told apart here; such a statement just takes the general path)
    const qsizetype semi = sql.indexOf(';');
    return semi < 0 || sql.mid(semi + 1).trimmed().isEmpty();
}

bool classOf(const QString &sqlState, const char *cls) { return sqlState.startsWith(QLatin1String(cls)); }

// The server's error of a failed result (the connection's when the result carries none).
DbError resultError(PGconn *conn, const PGresult *r)
{
    const QString error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    return DbError(error.isEmpty() ? connectionError(conn) : error, QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)));
}

// A query read as COPY's binary stream: one message a row, decoded straight into the columns.
// nullopt when the statement is not one COPY can carry (nothing of it has run then).
std::optional<RowSet> copyRows(PGconn *conn, QByteArray sql, bool exact)
{
    while (!sql.isEmpty() && (std::isspace(uchar(sql.back())) || sql.back() == ';'))
        sql.chop(1);
    // the statement's columns, from the server's own description
    PGresult *prepared = PQprepare(conn, "", sql.constData(), 0, nullptr);
    const bool preparedOk = PQresultStatus(prepared) == PGRES_COMMAND_OK;
    PQclear(prepared);
    if (!preparedOk)
        return std::nullopt;
    PGresult *described = PQdescribePrepared(conn, "");
    if (PQresultStatus(described) != PGRES_COMMAND_OK || PQnfields(described) == 0
        || !Reader::binaryReadable(described)) {
        PQclear(described);
        return std::nullopt;
    }
    Reader reader(exact);
    reader.columns(described);
    PQclear(described);
    const int columns = reader.columnCount();

    const QByteArray copy = "copy (" + sql + "\n) to stdout (format binary)";
    PGresult *started = PQexec(conn, copy.constData());
    if (PQresultStatus(started) != PGRES_COPY_OUT) {
        const DbError error = resultError(conn, started);
        PQclear(started);
        while (PGresult *r = PQgetResult(conn))
            PQclear(r);
        // a statement COPY does not take (SELECT INTO, a locking clause, ...) was refused before it ran
        if (classOf(error.sqlState(), "42") || classOf(error.sqlState(), "0A"))
            return std::nullopt;
        throw error;
    }
    PQclear(started);

    QString error;
    std::string carry; // a row split over two messages (not sent so by the server, but allowed)
    bool header = false;
    char *buffer = nullptr;
    int n;
    while ((n = PQgetCopyData(conn, &buffer, 0)) > 0) {
        const char *p = buffer, *end = buffer + n;
        if (!carry.empty()) {
            carry.append(buffer, size_t(n));
            p = carry.data();
            end = p + carry.size();
        }
        if (error.isEmpty()) {
            try {
                if (!header) {
                    if (end - p < 19)
                        throw DbError(QStringLiteral("Raspuns COPY nerecunoscut"));
                    const uint32_t extension = Reader::be32(p + 15);
                    p += 19 + extension;
                    header = true;
                }
                while (end - p >= 2) {
                    const int fields = int16_t(Reader::be16(p));
                    if (fields < 0) {
                        p = end;
                        break;
                    }
                    // the whole row must be at hand
                    const char *q = p + 2;
                    bool whole = fields == columns;
                    for (int f = 0; f < fields && whole; ++f) {
                        if (end - q < 4) {
                            whole = false;
                            break;
                        }
                        const int32_t len = int32_t(Reader::be32(q));
                        q += 4 + (len > 0 ? len : 0);
                        whole = q <= end;
                    }
                    if (!whole) {
                        if (fields != columns)
                            throw DbError(QStringLiteral("Raspuns COPY nerecunoscut"));
                        break;
                    }
                    q = p + 2;
                    for (int f = 0; f < fields; ++f) {
                        const int32_t len = int32_t(Reader::be32(q));
                        q += 4;
                        if (len < 0)
                            reader.setNull(f);
                        else {
                            reader.binaryCell(f, q, size_t(len));
                            q += len;
                        }
                    }
                    reader.endRow();
                    p = q;
                }
                std::string rest(p, size_t(end - p));
                carry.swap(rest);
            } catch (const DbError &e) {
                error = e.message();
                carry.clear();
            }
        }
        PQfreemem(buffer);
    }
    QString sqlState;
    while (PGresult *r = PQgetResult(conn)) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_COPY_OUT && error.isEmpty()) {
            error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
            sqlState = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
        }
        PQclear(r);
    }
    if (n == -2 && error.isEmpty())
        error = connectionError(conn);
    if (!error.isEmpty())
        throw DbError(error, sqlState);
    return reader.finish();
}

// Up to about this much a query with parameters is read in one answer, held whole until it is
// decoded; a larger one row by row as it comes, decoded while the server reads on.
constexpr double wholeAnswerBytes = 64.0 * 1024 * 1024;

// The planner's estimate of the bytes of a query's rows with these values (rows times their
// width); infinity when it cannot tell.
double estimatedBytes(PGconn *conn, const QByteArray &sql, const std::vector<const char *> &values, double *estimatedRows)
{
    const QByteArray explain = "explain (format json) " + sql;
    PGresult *r = PQexecParams(conn, explain.constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    double bytes = std::numeric_limits<double>::infinity();
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) {
        // the top node's figures come before those of the nodes below it
        const QByteArray plan(PQgetvalue(r, 0, 0));
        // the number after the name, whatever follows it (a comma, or the end of a node without
        // nodes below it)
        auto figure = [&plan](const QByteArray &name) {
            const qsizetype at = plan.indexOf("\"" + name + "\":");
            if (at < 0)
                return -1.0;
            qsizetype from = at + name.size() + 3;
            while (from < plan.size() && plan[from] == ' ')
                ++from;
            qsizetype to = from;
            while (to < plan.size() && plan[to] && (std::isdigit(uchar(plan[to])) || std::strchr(".eE+-", plan[to])))
                ++to;
            bool ok = false;
            const double n = plan.mid(from, to - from).toDouble(&ok);
            return ok ? n : -1.0;
        };
        const double rows = figure("Plan Rows");
        const double width = figure("Plan Width");
        if (rows >= 0 && width >= 0) {
            bytes = rows * std::max(width, 1.0);
            *estimatedRows = rows;
        }
    }
    PQclear(r);
    return bytes;
}

// The statement prepared unnamed and its description, when the binary form carries every column
// (nullptr when not: nothing of it has run then). The caller clears the description.
PGresult *prepareBinary(PGconn *conn, const QByteArray &sql, const std::vector<const char *> &values)
{
    PGresult *prepared = PQprepare(conn, "", sql.constData(), int(values.size()), nullptr);
    if (PQresultStatus(prepared) != PGRES_COMMAND_OK) {
        const DbError error = resultError(conn, prepared);
        PQclear(prepared);
        throw error;
    }
    PQclear(prepared);
    PGresult *described = PQdescribePrepared(conn, "");
    if (PQresultStatus(described) != PGRES_COMMAND_OK || PQnfields(described) == 0 || !Reader::binaryReadable(described)) {
        PQclear(described);
        return nullptr;
    }
    return described;
}

// The rows of one whole binary answer, or the server's error where it brought one; the answer
// stays the caller's to clear.
RowSet wholeAnswerRows(PGconn *conn, const PGresult *r, bool exact)
{
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        throw resultError(conn, r);
    Reader reader(exact);
    reader.columns(r);
    reader.binaryRows(r, PQntuples(r));
    return reader.finish();
}

// A query with parameters read in one binary answer: the server may run it with parallel workers;
// the answer is held whole until it is decoded. nullopt when the binary form cannot carry its
// columns (nothing of it has run then).
std::optional<RowSet> wholeRows(PGconn *conn, const QByteArray &sql, const std::vector<const char *> &values, bool exact)
{
    PGresult *described = prepareBinary(conn, sql, values);
    if (!described)
        return std::nullopt;
    PQclear(described);
    const std::unique_ptr<PGresult, void (*)(PGresult *)> answer(
        PQexecPrepared(conn, "", int(values.size()), values.data(), nullptr, nullptr, 1), PQclear);
    return wholeAnswerRows(conn, answer.get(), exact);
}

// A query with parameters read in one execution, its rows taken as the server sends them (one
// result a row): the server may run it with parallel workers, which it never does for a cursor,
// and never waits for the client to ask for more (a cursor's fetches cost the server more). The
// rows are copied out in batches that a thread of their own decodes while the next ones come; a
// few batches at most wait, so the memory of the rows on their way stays small. nullopt when the
// binary form cannot carry its columns (nothing of it has run then).
std::optional<RowSet> streamedRows(PGconn *conn, const QByteArray &sql, const std::vector<const char *> &values,
                                   double estimatedRows, bool exact)
{
    PGresult *described = prepareBinary(conn, sql, values);
    if (!described)
        return std::nullopt;
    Reader reader(exact);
    reader.columns(described);
    PQclear(described);
    // room for the rows the planner expects, set aside at once: no column is moved as it grows,
    // and a column's nulls take no memory
    reader.reserve(size_t(std::clamp(estimatedRows, 0.0, 16e6)));
    const int columns = reader.columnCount();

    constexpr size_t rowsPerBatch = 2048;
    constexpr size_t batchesWaiting = 3;
    constexpr size_t batchBytes = size_t(8) << 20;
    struct Queue {
        std::mutex lock;
        std::condition_variable changed;
        std::deque<RowBatch> waiting;
        std::vector<RowBatch> spare; // decoded batches, their memory kept for the next ones
        bool received = false; // every row has come
        bool ended = false;
        std::exception_ptr failure;
    } queue;
    std::thread decoder([&queue, &reader] {
        for (;;) {
            RowBatch batch;
            bool failed, received;
            {
                std::unique_lock<std::mutex> hold(queue.lock);
                queue.changed.wait(hold, [&queue] { return queue.ended || !queue.waiting.empty(); });
                if (queue.waiting.empty())
                    return;
                batch = std::move(queue.waiting.front());
                queue.waiting.pop_front();
                failed = bool(queue.failure);
                received = queue.received;
            }
            std::exception_ptr failure;
            if (!failed) {
                try {
                    reader.batchRows(batch, !received);
                } catch (...) {
                    failure = std::current_exception(); // the rest still comes and is dropped
                }
            }
            {
                const std::lock_guard<std::mutex> hold(queue.lock);
                if (failure && !queue.failure)
                    queue.failure = failure;
                batch.clear();
                queue.spare.push_back(std::move(batch));
            }
            queue.changed.notify_all();
        }
    });
    // the decoder ends with the rows, however this thread leaves
    struct Join {
        Queue &queue;
        std::thread &decoder;
        ~Join()
        {
            {
                const std::lock_guard<std::mutex> hold(queue.lock);
                queue.ended = true;
            }
            queue.changed.notify_all();
            decoder.join();
        }
    };
    PGresult *failed = nullptr; // the server's error, if one came
    {
        const Join join{queue, decoder};
        RowBatch batch;
        size_t rows = 0;
        auto pass = [&] {
            if (rows == 0)
                return;
            std::unique_lock<std::mutex> hold(queue.lock);
            queue.changed.wait(hold, [&queue] { return queue.waiting.size() < batchesWaiting; });
            queue.waiting.push_back(std::move(batch));
            batch = RowBatch();
            if (!queue.spare.empty()) {
                batch = std::move(queue.spare.back());
                queue.spare.pop_back();
            }
            hold.unlock();
            queue.changed.notify_all();
            rows = 0;
        };
        if (!PQsendQueryPrepared(conn, "", int(values.size()), values.data(), nullptr, nullptr, 1))
            throw DbError(connectionError(conn));
        PQsetSingleRowMode(conn);
        try {
            while (PGresult *r = PQgetResult(conn)) {
                std::unique_ptr<PGresult, void (*)(PGresult *)> result(r, PQclear);
                const ExecStatusType status = PQresultStatus(r);
                if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK) {
                    // the closing result has no rows, unless the rows came whole after all
                    for (int t = 0; t < PQntuples(r) && !failed; ++t) {
                        batch.add(r, t, columns);
                        if (++rows == rowsPerBatch || batch.bytes.size() >= batchBytes)
                            pass();
                    }
                } else if (!failed) {
                    failed = result.release();
                }
            }
            {
                const std::lock_guard<std::mutex> hold(queue.lock);
                queue.received = true;
            }
            if (!failed)
                pass();
        } catch (...) {
            while (PGresult *r = PQgetResult(conn))
                PQclear(r);
            if (failed)
                PQclear(failed);
            throw;
        }
    }
    if (failed) {
        const DbError error = resultError(conn, failed);
        PQclear(failed);
        throw error;
    }
    if (queue.failure)
        std::rethrow_exception(queue.failure);
    return reader.finish();
}


// The values of a statement's parameters in the order of its numbered markers, as text.
std::vector<std::optional<QByteArray>> parameterValues(const ParsedSql &parsed, const Params &params)
{
    std::vector<std::optional<QByteArray>> values;
    for (const QString &name : parsed.names)
        values.push_back(pgParameterText(parameterValue(params, name)));
    return values;
}

// What libpq takes for the values: a null for a null value.
std::vector<const char *> valuePointers(const std::vector<std::optional<QByteArray>> &values)
{
    std::vector<const char *> pointers;
    for (const auto &v : values)
        pointers.push_back(v ? v->constData() : nullptr);
    return pointers;
}
} // namespace

std::optional<RowSet> pgCopyRows(PGconn *conn, const QByteArray &sql, bool exactDecimals)
{
    return copyable(sql) ? copyRows(conn, sql, exactDecimals) : std::nullopt;
}

std::optional<QByteArray> pgParameterText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return QByteArray(v.toBool() ? "t" : "f");
    case QMetaType::Double:
    case QMetaType::Float:
        return QByteArray::number(v.toDouble(), 'g', 17);
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QDateTime: {
        // The session speaks the client's zone: the local wall clock says it all.
        const QDateTime local = v.toDateTime().toLocalTime();
        return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    }
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
    case QMetaType::QByteArray:
        return QByteArray("\\x") + v.toByteArray().toHex();
    default:
        return v.toString().toUtf8();
    }
}

PgStatementResult pgExecute(PGconn *conn, const QString &sql, const Params &params, bool exactDecimals)
{
    PgStatementResult out;
    // Rows of a plain query outside a transaction come as COPY's binary stream; other statements,
    // and queries with parameters, take the general path.
    if (params.isEmpty() && PQtransactionStatus(conn) == PQTRANS_IDLE) {
        const ParsedSql parsed = sql.contains(QLatin1Char(':')) ? parseNamedParameters(sql, Markers::Numbered)
                                                                : ParsedSql{sql, {}};
        const QByteArray text = parsed.sql.toUtf8();
        if (parsed.names.isEmpty())
            if (std::optional<RowSet> rows = pgCopyRows(conn, text, exactDecimals)) {
                out.rows = std::move(*rows);
                return out;
            }
    }
    const bool idle = PQtransactionStatus(conn) == PQTRANS_IDLE;
    int sent = 0;
    if (params.isEmpty() && !sql.contains(QLatin1Char(':'))) {
        sent = PQsendQuery(conn, sql.toUtf8().constData());
    } else {
        const ParsedSql parsed = parseNamedParameters(sql, Markers::Numbered);
        const std::vector<std::optional<QByteArray>> values = parameterValues(parsed, params);
        const std::vector<const char *> pointers = valuePointers(values);
        const QByteArray text = parsed.sql.toUtf8();
        if (idle && !parsed.names.isEmpty() && copyable(text)) {
            double expected = 0;
            const bool whole = estimatedBytes(conn, text, pointers, &expected) <= wholeAnswerBytes;
            if (std::optional<RowSet> rows = whole ? wholeRows(conn, text, pointers, exactDecimals)
                                                   : streamedRows(conn, text, pointers, expected, exactDecimals)) {
                out.rows = std::move(*rows);
                return out;
            }
        }
        sent = parsed.names.isEmpty()
            ? PQsendQuery(conn, text.constData())
            : PQsendQueryParams(conn, text.constData(), int(pointers.size()), nullptr, pointers.data(), nullptr,
                                nullptr, 0);
    }
    if (!sent)
        throw DbError(connectionError(conn));
    PQsetSingleRowMode(conn);

    Reader reader(exactDecimals);
    bool rowsEnded = false; // the last result set ended: a later one starts afresh
    QString error, sqlState;
    while (PGresult *r = PQgetResult(conn)) {
        switch (PQresultStatus(r)) {
        case PGRES_SINGLE_TUPLE:
        case PGRES_TUPLES_OK:
            // A value that cannot be kept ends the reading; the rest of the answer is still drained.
            if (error.isEmpty()) {
                try {
                    if (!reader.started() || rowsEnded)
                        reader.columns(r);
                    for (int t = 0; t < PQntuples(r); ++t)
                        reader.row(r, t);
                } catch (const DbError &e) {
                    error = e.message();
                }
            }
            rowsEnded = PQresultStatus(r) == PGRES_TUPLES_OK;
            out.affected = -1;
            break;
        case PGRES_COMMAND_OK:
            out.affected = *PQcmdTuples(r) ? std::atoll(PQcmdTuples(r)) : -1;
            break;
        case PGRES_EMPTY_QUERY:
            break;
        default:
            if (error.isEmpty()) {
                error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
                sqlState = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
                if (error.isEmpty())
                    error = connectionError(conn);
            }
            break;
        }
        PQclear(r);
    }
    if (!error.isEmpty())
        throw DbError(error, sqlState);
    out.rows = reader.finish();
    return out;
}

// ---------------------------------------------------------------------------------------------
// A query sent ahead on one connection, read after another connection's statement has run: the
// server works on both at once.

bool pgSendWhole(PGconn *conn, const QString &sql, const Params &params)
{
    if (params.isEmpty() || PQtransactionStatus(conn) != PQTRANS_IDLE)
        return false;
    const ParsedSql parsed = parseNamedParameters(sql, Markers::Numbered);
    if (parsed.names.isEmpty())
        return false;
    // a missing value, or a statement the server refuses, is left to pgExecute, which reports it
    std::vector<std::optional<QByteArray>> values;
    try {
        values = parameterValues(parsed, params);
    } catch (const DbError &) {
        return false;
    }
    const std::vector<const char *> pointers = valuePointers(values);
    const QByteArray text = parsed.sql.toUtf8();
    double expectedRows = 0;
    if (!copyable(text) || !(estimatedBytes(conn, text, pointers, &expectedRows) <= wholeAnswerBytes))
        return false;
    // as wholeRows: prepared and described first, so that a statement the binary answer cannot
    // carry is not sent
    PGresult *described = nullptr;
    try {
        described = prepareBinary(conn, text, pointers);
    } catch (const DbError &) {
        return false;
    }
    if (!described)
        return false;
    PQclear(described);
    return PQsendQueryPrepared(conn, "", int(pointers.size()), pointers.data(), nullptr, nullptr, 1) == 1;
}

RowSet pgReadSent(PGconn *conn, bool exactDecimals)
{
    std::optional<RowSet> rows;
    std::exception_ptr error;
    // every result of the statement is taken, whatever happens, so that the connection is free after
    while (PGresult *r = PQgetResult(conn)) {
        if (!rows && !error) {
            try {
                rows = wholeAnswerRows(conn, r, exactDecimals);
            } catch (...) {
                error = std::current_exception();
            }
        }
        PQclear(r);
    }
    if (error)
        std::rethrow_exception(error);
    if (!rows)
        throw DbError(connectionError(conn));
    return std::move(*rows);
}

} // namespace db
