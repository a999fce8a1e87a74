#include "db/pg_decode.h"
#include "db/pg_reader.h"

#include <cctype>
#include <string>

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


} // namespace pg

std::optional<RowSet> pgCopyRows(PGconn *conn, const QByteArray &sql, bool exactDecimals)
{
    return pg::copyable(sql) ? pg::copyRows(conn, sql, exactDecimals) : std::nullopt;
}

} // namespace db
