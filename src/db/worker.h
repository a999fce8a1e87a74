#pragma once

// The database thread's side of Database: the connections, their sessions and the statements run
// on them. Only Database uses it.

#include "db/database.h"

#include <QMap>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <memory>
#include <atomic>
#include <condition_variable>
#include <mutex>

struct pg_conn;
struct pg_cancel;

namespace db {

class Worker : public QObject {
public:
    ~Worker() override;

    QMap<Conn, ConnSettings> settings;
    QMap<Conn, QString> names; // connection names of QSqlDatabase

    QSqlDatabase database(Conn c);
    void configure(Conn c, const ConnSettings &s);
    void drop(Conn c);
    void closeAll();
    QSqlDatabase ensureOpen(Conn c);

    // One statement on connection c: work(d) with c's open database. A connection found lost
    // before the statement is reopened and the statement runs on the new session, unless a
    // transaction was open on the old one: then nothing runs and the error says the transaction is
    // gone. A connection lost under the statement is reopened and the statement is not repeated
    // (part of it may have been done); its error says so. What was reopened is told in notices.
    void statement(Conn c, const QString &sql, const std::function<void(QSqlDatabase &)> &work);
    // Inside a statement: a second connection it also reads on, checked and reopened as c is, and
    // running with it (a stop cancels both).
    QSqlDatabase beside(Conn other);

    QSqlQuery run(QSqlDatabase &d, const QString &sql, const Params &params);
    RowSet queryRows(QSqlDatabase &d, Conn c, const QString &sql, const Params &params);
    RowSet read(QSqlQuery &q, const ConnSettings &s);

    // Messages for the operator about connections reopened, taken by the caller after a task.
    QStringList notices;

    // Called from another thread: cancels on the server the statements running now; with
    // `abandon`, also cuts their connections (for a server that does not answer the cancel).
    void cancelRunning(bool abandon);

private:
    // What another thread needs to stop a session's statement.
    struct Session {
        std::shared_ptr<pg_cancel> cancel; // native sessions
        int backendPid = 0;
        int socket = -1;   // the session's socket, -1 when unknown
        int localPort = 0; // the socket's own port (to know it again), 0 when unknown
        bool odbcTransaction = false;
    };
    bool lost(Conn c, QSqlDatabase &d);
    bool inTransaction(Conn c, QSqlDatabase &d);
    void noteTransaction(Conn c, const QString &sql);
    void remember(Conn c, QSqlDatabase &d);
    // The libpq session of a native connection; nullptr for an ODBC one.
    pg_conn *nativeHandle(Conn c, const QSqlDatabase &d) const;
    // Reopens c after it was found lost; the connect's own error when it cannot.
    void reopen(Conn c, const QString &why);

    std::mutex m_lock; // m_sessions and m_running, read by cancelRunning
    QMap<Conn, Session> m_sessions;
    QList<Conn> m_running;
    // The cancel of the statement now running: one request at a time (each opens a connection of its
    // own), none sent once the statement has ended, and the next statement waits for the one on its
    // way, so a cancel never reaches the statement after the one it was meant for.
    struct StatementCancel {
        std::atomic<bool> live{true};
        QList<Conn> sending; // the connections with a request on its way; under `lock`
        std::mutex lock;
        std::condition_variable sent;
    };
    std::shared_ptr<StatementCancel> m_statementCancel;
};

pg_conn *pgHandle(const QSqlDatabase &d);

} // namespace db
