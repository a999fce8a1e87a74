/*
 * Turns rows into the text form of COPY and streams them to the server over libpq. Rows are
 * encoded as they are added and gathered into batches, so the load only hands over finished bytes.
 * It runs on the database thread while its caller waits, and progress returns to the caller's
 * thread as queued events.
 */
#include "db/copy_in.h"

#include "db/database.h"
#include "db/pg_decode.h"
#include "db/worker.h"

#include <libpq-fe.h>

#include <QCoreApplication>
#include <algorithm>
#include <optional>

namespace db {

// addRow takes the row count modulo this number, so zero and negative sizes fall back to 1000.
CopyRows::CopyRows(int batchRows) : m_batchRows(batchRows > 0 ? batchRows : 1000) {}

QByteArray copyText(const QString &value)
{
    if (value.isNull())
        return QByteArrayLiteral("\\N");
    const QByteArray utf8 = value.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + 8);
    // Single bytes are enough here: in UTF-8 the bytes of a multi-byte character are all above
    // 0x7F, so none can match an escaped one.
    for (const char ch : utf8) {
        switch (ch) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += ch;
        }
    }
    return out;
}

void CopyRows::addRow(const QStringList &values)
{
    // With 1000 rows a batch, rows 0, 1000 and 2000 open new ones; row 0 doing so is what makes
    // back() valid below.
    if (m_rows % m_batchRows == 0)
        m_batches.emplace_back();
    QByteArray &batch = m_batches.back();
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            batch += '\t';
        batch += copyText(values[i]);
    }
    batch += '\n';
    ++m_rows;
}

qint64 Database::copyIn(Conn c, const QString &sql, const CopyRows &rows, const std::function<void(qint64)> &progress)
{
    // the progress is told on the caller's thread, while it waits for the database thread
    QObject receiver;
    qint64 loaded = 0;
    run([&] {
        m_worker->statement(c, sql, [&](QSqlDatabase &d) {
            const ConnSettings &s = m_worker->settings[c];
            PGconn *conn = s.kind == ConnSettings::Kind::Native ? pgHandle(d) : nullptr;
            if (!conn)
                throw DbError(QStringLiteral("Incarcarea in bloc cere o conexiune directa la server (%1).").arg(connName(c)));
            PGresult *started = PQexec(conn, sql.toUtf8().constData());
            if (PQresultStatus(started) != PGRES_COPY_IN) {
                const DbError error = pg::resultError(conn, started);
                PQclear(started);
                while (PGresult *r = PQgetResult(conn))
                    PQclear(r);
                throw error;
            }
            PQclear(started);
            qint64 sent = 0;
            for (const QByteArray &batch : rows.batches()) {
                if (PQputCopyData(conn, batch.constData(), int(batch.size())) != 1)
                    break; // the connection's error is read below
                // The last batch may be short, hence the cap: 2500 rows in batches of 1000 report
                // 1000, 2000, 2500.
                sent = std::min(rows.rowCount(), sent + rows.batchRows());
                if (progress)
                    QMetaObject::invokeMethod(&receiver, [progress, sent] { progress(sent); }, Qt::QueuedConnection);
            }
            // A null message ends the copy as complete instead of aborting it; whether the rows
            // were stored shows only in the results read next.
            PQputCopyEnd(conn, nullptr);
            std::optional<DbError> failed;
            while (PGresult *r = PQgetResult(conn)) {
                if (PQresultStatus(r) == PGRES_COMMAND_OK)
                    loaded = QByteArray(PQcmdTuples(r)).toLongLong();
                else if (!failed)
                    failed = pg::resultError(conn, r);
                PQclear(r);
            }
            if (failed)
                throw *failed;
        });
    });
    // what the wait did not yet tell is told now, in order
    QCoreApplication::sendPostedEvents(&receiver, QEvent::MetaCall);
    return loaded;
}

} // namespace db
