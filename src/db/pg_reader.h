#pragma once

#include "db/database.h"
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

// Text of a parameter value as the server reads it (nullopt for NULL).
std::optional<QByteArray> pgParameterText(const QVariant &value);

} // namespace db
