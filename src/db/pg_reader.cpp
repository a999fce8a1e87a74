#include "db/pg_reader.h"

#include "db/batch_pipeline.h"
#include "db/pg_decode.h"

#include <QDateTime>
#include <cctype>
#include <cstring>
#include <limits>
#include <memory>

namespace db {
namespace {

using namespace pg;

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
    PGresult *failed = nullptr; // the server's error, if one came
    std::exception_ptr failure;
    {
        BatchPipeline<RowBatch> pipeline(batchesWaiting, [&reader](RowBatch &batch) { reader.batchRows(batch); });
        RowBatch batch;
        size_t rows = 0;
        auto pass = [&] {
            if (rows == 0)
                return;
            pipeline.pass(batch);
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
            if (!failed)
                pass();
        } catch (...) {
            while (PGresult *r = PQgetResult(conn))
                PQclear(r);
            if (failed)
                PQclear(failed);
            throw;
        }
        pipeline.finish();
        failure = pipeline.failure();
    }
    if (failed) {
        const DbError error = resultError(conn, failed);
        PQclear(failed);
        throw error;
    }
    if (failure)
        std::rethrow_exception(failure);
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