#pragma once

#include "db/named_parameters.h"
#include "db/rowset.h"

struct pg_conn;

namespace db {

// Statements on a native connection straight through libpq, rows read one at a time into the
// RowSet's columns (no value per cell on the way).
struct PgStatementResult {
    RowSet rows;
    qint64 affected = -1;
};
PgStatementResult pgExecute(pg_conn *conn, const QString &sql, const Params &params, bool exactDecimals);

// A plain query's rows read as COPY's binary stream (what pgExecute does with a statement without
// parameters outside a transaction); nullopt when COPY cannot carry the statement, which has not
// run then.
std::optional<RowSet> pgCopyRows(pg_conn *conn, const QByteArray &sql, bool exactDecimals);

// A query with parameters sent ahead, to be read in one binary answer by pgReadSent while the
// database thread runs a statement on another connection. false when it cannot be read so (a
// statement without parameters, a transaction open, an answer too large for one piece, columns the
// binary answer cannot carry, a statement the server refuses): nothing is running then, and
// pgExecute reads it as usual.
bool pgSendWhole(pg_conn *conn, const QString &sql, const Params &params);
// The rows of the query pgSendWhole sent, as pgExecute would give them; every result of it is
// taken, so that the connection is free after, also when it failed.
RowSet pgReadSent(pg_conn *conn, bool exactDecimals);

// Text of a parameter value as the server reads it (nullopt for NULL).
std::optional<QByteArray> pgParameterText(const QVariant &value);

} // namespace db
