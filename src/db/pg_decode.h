#pragma once

// The native reader's parts shared by its files: the server's type oids, the decoder of a result's
// values into a RowSet's columns, and libpq's errors as DbError.

#include "db/db_error.h"
#include "db/rowset.h"

#include <libpq-fe.h>

#include <QString>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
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
    // Rows copied out of their results as they came (see RowBatch), decoded the same way; on fewer
    // threads while more rows come: the server and the thread that reads its rows keep a core each.
    void batchRows(const RowBatch &batch, bool moreToCome);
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
    void binaryCell(int c, const char *v, size_t len);

    static uint32_t be16(const char *p) { return uint32_t(uint8_t(p[0])) << 8 | uint8_t(p[1]); }
    static uint32_t be32(const char *p) { return be16(p) << 16 | be16(p + 2); }
    static uint64_t be64(const char *p) { return uint64_t(be32(p)) << 32 | be32(p + 4); }
    static int64_t floorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

private:
    static constexpr int64_t postgresEpochJulian = 2451545; // 2000-01-01
    static constexpr int64_t firstJulian = 1721426;         // 0001-01-01: earlier dates are before Christ
    static constexpr int64_t lastJulian = 5373484;          // 9999-12-31: the text form has four digits

    // The binary numeric: base-10000 digits, the weight of the first, sign and display scale.
    void numeric(int c, const char *v, size_t len);
    void cell(int c, const char *v, size_t len);

    bool m_exact;
    bool m_started = false;
    RowSet::Builder m_builder;
    std::vector<Oid> m_oids;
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
