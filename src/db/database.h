#pragma once

#include "db/connections.h"
#include "db/named_parameters.h"
#include "db/db_error.h"
#include "db/rowset.h"

#include <QObject>
#include <QThread>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <utility>


namespace db {

class Worker;
class CopyRows;

// The one thread that owns every connection. Callers on the user-interface thread wait for their
// statement in a local event loop: windows repaint and timers run, and the operator's input
// (keys, mouse, a window's close request) is thrown away, never handed on afterwards. Errors come
// back as DbError. A connection found lost is reopened (see Worker::statement); what was reopened
// is told to the operator after the statement.
class Database : public QObject {
    Q_OBJECT
public:
    Database();
    ~Database() override;

    // Settings take effect at the next connect; a connected connection keeps its session.
    void configure(Conn c, const ConnSettings &settings);
    ConnSettings settings(Conn c) const;

    // Connects if not connected (statements connect on first use by themselves).
    void open(Conn c);
    void close(Conn c);
    bool isOpen(Conn c);

    // A statement with :name parameters, read to the end.
    RowSet query(Conn c, const QString &sql, const Params &params = {});
    // Two queries with the same parameters, read as query(c, ...) reads them one after the other,
    // run by the server at the same time: the second is sent ahead on the other native connection
    // to the same database (pgConnGrid beside pgConn and back, pgConnMgmGrid beside pgConnMgm and
    // back), read with c's rule for decimals, while the first runs on c. One after the other on c
    // when there is no such connection, when either is inside a transaction or when the second
    // cannot be sent ahead. A failure of either raises one error (the first query's when both
    // fail), and both connections are free after it.
    std::pair<RowSet, RowSet> queryBoth(Conn c, const QString &first, const QString &second, const Params &params);
    // A statement without a result; returns the rows affected (-1 when unknown).
    qint64 exec(Conn c, const QString &sql, const Params &params = {});

    // COPY ... FROM STDIN on a native connection: sql names the table and its columns
    // ("copy t (a, b) from stdin"), the rows are sent batch by batch, and after each batch
    // progress(rows sent so far) runs on the caller's thread while it waits (windows repaint
    // meanwhile). Every call of progress has run when this returns. Returns the rows loaded; a
    // refused row fails the whole COPY and loads nothing.
    qint64 copyIn(Conn c, const QString &sql, const CopyRows &rows, const std::function<void(qint64)> &progress = {});

    // Closes every connection and stops the thread.
    void shutdown();

    // Waiting for the database thread: how many statements are running now (0 or more).
    int busy() const { return m_busy; }

    // From any thread: cancels on the server the statements running now; with `abandon` also cuts
    // their connections, for a server that does not answer the cancel (they reopen when next used).
    void cancelRunning(bool abandon = false);

signals:
    void busyChanged(bool busy);

private:
    void run(const std::function<void()> &task);
    QStringList takeNotices();

    QThread m_thread;
    Worker *m_worker = nullptr;
    int m_busy = 0;
};

// A search the operator may stop. While one is open, Escape or a window's close request during
// one of its statements asks "Opriti cautarea?"; "Da" cancels the statement on the server, and
// that statement and every later one of the search raise SearchStopped.
class StoppableSearch {
public:
    StoppableSearch();
    ~StoppableSearch();
    StoppableSearch(const StoppableSearch &) = delete;
    StoppableSearch &operator=(const StoppableSearch &) = delete;

    bool stopped() const { return m_stopped; }
    void stop() { m_stopped = true; }
    // The innermost search open on the user-interface thread, or nullptr.
    static StoppableSearch *current();

private:
    bool m_stopped = false;
    StoppableSearch *m_outer;
};

// While one exists on the user-interface thread, the operator's input (keys, mouse, a window's
// close request) is thrown away where it arrives, and Escape or a close request asks to stop the
// open StoppableSearch. Every wait for the database thread holds one; nested ones share the first.
class DropInput {
public:
    DropInput();
    ~DropInput();
    DropInput(const DropInput &) = delete;
    DropInput &operator=(const DropInput &) = delete;

private:
    bool m_owner = false;
};

// A statement of a search the operator stopped.
class SearchStopped : public DbError {
public:
    SearchStopped() : DbError(QStringLiteral("Cautarea a fost oprita.")) {}
};

// The name every session of this program gives itself on the server (one per process).
QString applicationName();

} // namespace db
