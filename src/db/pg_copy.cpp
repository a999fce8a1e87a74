#include "db/pg_decode.h"
#include "db/pg_reader.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <sys/socket.h>
#endif

namespace db {
namespace pg {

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

// COPY's binary stream decoded a piece at a time, in order: the whole rows of a piece found first,
// then each column decoded down a few hundred of them at a time. A row split between two pieces
// waits for the rest.
void CopyStream::feed(const char *data, size_t size, bool more)
{
    const char *p = data, *end = data + size;
    if (!m_carry.empty()) {
        m_carry.insert(m_carry.end(), p, end);
        p = m_carry.data();
        end = p + m_carry.size();
    }
    const char *const base = p;
    if (!m_header) {
        if (end - p < 19) {
            keep(p, end);
            return;
        }
        if (std::memcmp(p, "PGCOPY\n\377\r\n\0", 11) != 0)
            throw DbError(QStringLiteral("Raspuns COPY nerecunoscut"));
        const uint32_t extension = Reader::be32(p + 15);
        if (size_t(end - p) < 19 + size_t(extension)) {
            keep(p, end);
            return;
        }
        p += 19 + extension;
        m_header = true;
    }
    // The piece's whole rows are found and decoded a few hundred at a time, while what the columns
    // read of them is still in the cache: where each value starts (its length is the four bytes
    // before it), a column's one after another, so that decoding a column reads them in order.
    constexpr int chunk = 256;
    if (!m_cells)
        m_cells.reset(new uint32_t[size_t(chunk) * size_t(m_columns)]);
    uint32_t *const cells = m_cells.get();
    const char *const start = p;
    int rows = 0;
    auto decode = [&] {
        if (!m_reserved) {
            // the first rows of a full piece set room aside for some 64 pieces of rows at once:
            // no column is moved as it grows
            if (more)
                m_reader.reserve(size_t(double(end - start) / double(p - start) * rows) * 64);
            m_reserved = true;
        }
        m_reader.decodeRows(
            rows,
            [base, cells](int t, int c, const char **v) {
                const char *at = base + cells[size_t(c) * chunk + size_t(t)];
                *v = at;
                return int32_t(Reader::be32(at - 4));
            },
            1);
        rows = 0;
    };
    while (!m_trailer && end - p >= 2) {
        const int fields = int16_t(Reader::be16(p));
        if (fields < 0) {
            m_trailer = true;
            p += 2;
            break;
        }
        if (fields != m_columns)
            throw DbError(QStringLiteral("Raspuns COPY nerecunoscut"));
        const char *q = p + 2;
        bool whole = true;
        for (int f = 0; f < fields; ++f) {
            if (end - q < 4) {
                whole = false;
                break;
            }
            const int32_t len = int32_t(Reader::be32(q));
            q += 4;
            cells[size_t(f) * chunk + size_t(rows)] = uint32_t(q - base);
            if (len > 0) {
                if (end - q < len) {
                    whole = false;
                    break;
                }
                q += len;
            }
        }
        if (!whole)
            break;
        p = q;
        if (++rows == chunk)
            decode();
    }
    if (rows > 0)
        decode();
    keep(p, end);
}

void CopyStream::keep(const char *p, const char *end)
{
    if (m_trailer)
        p = end; // nothing comes after the trailer
    if (p == end) {
        m_carry.clear();
        return;
    }
    std::vector<char> rest(p, end);
    m_carry.swap(rest);
}

// COPY's rows as they come, copied out of libpq's buffer into the caller's batch. Waiting for each
// few kilobytes the server sends, the thread would sleep and wake some forty thousand times for a
// million rows, which cost more than reading them. Once an answer proves long, the socket wakes the
// thread only when a whole batch has come (its low-water mark, which also lets the kernel keep that
// much for the thread), and what has come is read without a wait before it sleeps again. A short
// wait ends in any case, so the last bytes of an answer are never held back; when nothing at all
// came in it (the server still working out more rows), the thread waits for any byte as before,
// until rows come again. Short answers never see the mark, and it is put back before the
// connection serves anything else.
class CopyReceiver {
public:
    explicit CopyReceiver(PGconn *conn) : m_conn(conn), m_socket(PQsocket(conn)) {}
    ~CopyReceiver() { gather(false); }
    CopyReceiver(const CopyReceiver &) = delete;
    CopyReceiver &operator=(const CopyReceiver &) = delete;

    // The next bytes of the rows copied into `into` (at most `room`, room > 0), straight from
    // libpq's buffer: a message at a time, or the part of one that fits (the rest comes next).
    // Their count; -1 at the end of the rows (or on a failure the answer's result then reports),
    // -2 when the connection failed.
    int next(char *into, int room)
    {
        bool waited = false;
        for (;;) {
            const int n = PQgetlineAsync(m_conn, into, room);
            if (n > 0) {
                m_received += size_t(n);
                if (m_received >= longAnswer && !m_gathering)
                    gather(true);
                return n;
            }
            if (n < 0)
                return -1;
            int ready = 1;
#ifdef Q_OS_UNIX
            if (waited) {
                if (m_socket < 0)
                    return -2;
                pollfd p{m_socket, POLLIN, 0};
                ready = poll(&p, 1, m_gathering ? shortWaitMs : -1);
                if (ready < 0 && errno != EINTR)
                    return -2;
            }
#endif
            // the first time without a wait: the socket may hold more than libpq's buffer took
            waited = true;
            if (!PQconsumeInput(m_conn))
                return -2;
            if (ready == 0) {
                const int got = PQgetlineAsync(m_conn, into, room);
                if (got == 0)
                    gather(false); // the server is quiet for now
                else if (got > 0)
                    m_received += size_t(got);
                if (got != 0)
                    return got < 0 ? -1 : got;
            }
        }
    }

private:
    static constexpr int shortWaitMs = 2;
    static constexpr int mark = 1024 * 1024;
    static constexpr size_t longAnswer = size_t(1) << 20;

    void gather(bool on)
    {
#ifdef Q_OS_UNIX
        if (m_socket < 0 || on == m_gathering)
            return;
        const int bytes = on ? mark : 1;
        if (setsockopt(m_socket, SOL_SOCKET, SO_RCVLOWAT, &bytes, sizeof bytes) == 0 || !on)
            m_gathering = on;
#else
        Q_UNUSED(on);
#endif
    }

    PGconn *m_conn;
    int m_socket;
    bool m_gathering = false;
    size_t m_received = 0;
};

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

    // The rows are gathered into batches of about a megabyte, each decoded column by column on this
    // thread as soon as it is full, while it is still in the cache and the next rows wait in the
    // socket. Reading and decoding a row takes far less than the server takes to make and send it,
    // so the answer is still read as fast as it comes, and no batch crosses to another processor's
    // cache.
    constexpr size_t batchBytes = size_t(1) << 20;
    CopyStream decode(reader, columns);
    int n;
    std::exception_ptr failure;
    {
        // a batch is passed on once it holds batchBytes; the room past that takes the rest of the
        // message that crossed the line (a longer one comes in parts, which the stream joins)
        std::vector<char> batch(batchBytes + (size_t(64) << 10));
        size_t used = 0;
        auto pass = [&] {
            if (used > 0 && !failure) {
                try {
                    decode.feed(batch.data(), used, used >= batchBytes);
                } catch (...) {
                    failure = std::current_exception();
                }
            }
            used = 0;
        };
        CopyReceiver receiver(conn);
        while ((n = receiver.next(batch.data() + used, int(batch.size() - used))) > 0) {
            if (failure) // after a failure the rest still comes and is dropped
                continue;
            used += size_t(n);
            if (used >= batchBytes)
                pass();
        }
        pass();
    }
    QString error, sqlState;
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const platform::KuvError &e) {
            error = e.message();
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
    }
    while (PGresult *r = PQgetResult(conn)) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_COPY_OUT && error.isEmpty()) {
            error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
            sqlState = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
        }
        PQclear(r);
    }
    if (n == -2 && error.isEmpty())
        error = connectionError(conn);
    if (!decode.whole() && error.isEmpty())
        error = QStringLiteral("Raspuns COPY nerecunoscut");
    if (!error.isEmpty())
        throw DbError(error, sqlState);
    return reader.finish();
}

} // namespace pg

std::optional<RowSet> pgCopyRows(PGconn *conn, const QByteArray &sql, bool exactDecimals)
{
    return pg::copyable(sql) ? pg::copyRows(conn, sql, exactDecimals) : std::nullopt;
}

} // namespace db
