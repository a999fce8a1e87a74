/*
 * Gives callers blocking access to a set of database connections that are worked from one
 * dedicated thread. A call typically wraps its work in a lambda for run(), which fills the
 * caller's locals by reference before the call returns. Native connections go straight to libpq
 * where a handle is available, and other statements go through the worker's Qt SQL path. Two
 * queries can also overlap, the second on a sibling connection to the same database.
 */
#include "db/database.h"

#include "db/db_error.h"
#include "db/pg_reader.h"
#include "db/worker.h"

#include <libpq-fe.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlQuery>
#include <optional>

namespace db {

QString connName(Conn c)
{
    switch (c) {
    case Conn::conKUV: return QStringLiteral("conKUV");
    case Conn::conKuv_mgm: return QStringLiteral("conKuv_mgm");
    case Conn::pgConn: return QStringLiteral("pgConn");
    case Conn::pgConnGrid: return QStringLiteral("pgConnGrid");
    case Conn::pgConnMgm: return QStringLiteral("pgConnMgm");
    case Conn::pgConnMgmGrid: return QStringLiteral("pgConnMgmGrid");
    case Conn::pgConKuvGen: return QStringLiteral("pgConKuvGen");
    }
    return {};
}

QString applicationName()
{
    // Built once, so the name stays the same for the life of the process. Process 4321 starting at
    // millisecond 1712345678901 gives analiza-4321-45678901; the clock part tells apart processes
    // that reuse an id.
    static const QString name = QStringLiteral("analiza-%1-%2")
                                    .arg(QCoreApplication::applicationPid())
                                    .arg(QDateTime::currentMSecsSinceEpoch() % 100000000);
    return name;
}

Database::Database()
{
    m_thread.setObjectName(QStringLiteral("database"));
    // Created without a parent, because Qt refuses to move an object that has one to another
    // thread.
    m_worker = new Worker;
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

Database::~Database()
{
    shutdown();
}

void Database::shutdown()
{
    // Lets the destructor follow an explicit shutdown without doing the work twice.
    if (!m_thread.isRunning())
        return;
    // The connections are closed on their own thread while its event loop still runs; after quit()
    // nothing would be there to take the call. The worker is deleted as the thread finishes, so no
    // other method may be used afterwards.
    run([this] { m_worker->closeAll(); });
    m_thread.quit();
    m_thread.wait();
}

void Database::cancelRunning(bool abandon)
{
    // Called directly and not through run(), which would wait behind the very statement that is to
    // be stopped.
    m_worker->cancelRunning(abandon);
}

QStringList Database::takeNotices()
{
    QStringList notices;
    notices.swap(m_worker->notices);
    return notices;
}

void Database::configure(Conn c, const ConnSettings &s)
{
    run([&] { m_worker->configure(c, s); });
}

ConnSettings Database::settings(Conn c) const
{
    ConnSettings s;
    // value() gives default settings for a connection never configured and, unlike operator[],
    // adds no entry. The cast is needed because run() is not const.
    const_cast<Database *>(this)->run([&] { s = m_worker->settings.value(c); });
    return s;
}

void Database::open(Conn c)
{
    run([&] { m_worker->ensureOpen(c); });
}

void Database::close(Conn c)
{
    run([&] {
        if (m_worker->names.contains(c))
            m_worker->database(c).close();
    });
}

bool Database::isOpen(Conn c)
{
    bool open = false;
    run([&] { open = m_worker->names.contains(c) && m_worker->database(c).isOpen(); });
    return open;
}

RowSet Database::query(Conn c, const QString &sql, const Params &params)
{
    // A query without text is a fault of the caller, never an empty result.
    if (sql.trimmed().isEmpty())
        throw DbError(QStringLiteral("Interogarea nu are text."));
    RowSet rs;
    run([&] { m_worker->statement(c, sql, [&](QSqlDatabase &d) { rs = m_worker->queryRows(d, c, sql, params); }); });
    return rs;
}

namespace {

// The other native connection to the same database, for a statement run beside c's.
std::optional<Conn> besideOf(Conn c)
{
    // The pairs point at each other, so either member can borrow the other; a connection without a
    // partner makes queryBoth run its queries in turn.
    switch (c) {
    case Conn::pgConn: return Conn::pgConnGrid;
    case Conn::pgConnGrid: return Conn::pgConn;
    case Conn::pgConnMgm: return Conn::pgConnMgmGrid;
    case Conn::pgConnMgmGrid: return Conn::pgConnMgm;
    default: return std::nullopt;
    }
}

bool sameDatabase(const ConnSettings &a, const ConnSettings &b)
{
    return a.kind == ConnSettings::Kind::Native && b.kind == ConnSettings::Kind::Native && a.host == b.host
           && a.port == b.port && a.database == b.database && a.user == b.user;
}

} // namespace

// Runs both queries at the same time when a sibling connection is usable, otherwise one after the
// other on c. Both take the same params, and the results come back in the order of the arguments.
std::pair<RowSet, RowSet> Database::queryBoth(Conn c, const QString &first, const QString &second, const Params &params)
{
    if (first.trimmed().isEmpty() || second.trimmed().isEmpty())
        throw DbError(QStringLiteral("Interogarea nu are text."));
    std::pair<RowSet, RowSet> out;
    run([&] {
        m_worker->statement(c, first, [&](QSqlDatabase &d) {
            const ConnSettings &s = m_worker->settings[c];
            const std::optional<Conn> other = besideOf(c);
            PGconn *pg = s.kind == ConnSettings::Kind::Native ? pgHandle(d) : nullptr;
            PGconn *beside = nullptr;
            // Inside an open transaction the sibling would not see the uncommitted changes made on
            // c, so both queries then have to stay on c.
            if (pg && other && m_worker->settings.contains(*other) && sameDatabase(s, m_worker->settings[*other])
                && PQtransactionStatus(pg) == PQTRANS_IDLE) {
                try {
                    QSqlDatabase b = m_worker->beside(*other);
                    beside = pgHandle(b);
                } catch (const DbError &) {
                    beside = nullptr; // the two run one after the other on c
                }
            }
            // The second query is sent first and not waited for, so the server works on it while
            // the first one runs below.
            if (!beside || !pgSendWhole(beside, second, params)) {
                out.first = m_worker->queryRows(d, c, first, params);
                out.second = m_worker->queryRows(d, c, second, params);
                return;
            }
            // the second runs on the server meanwhile; its answer is taken whatever becomes of the first
            std::exception_ptr failed;
            // An error is held back here, since leaving now would strand the second answer unread
            // on the sibling connection.
            try {
                out.first = pgExecute(pg, first, params, s.exactDecimals).rows;
            } catch (...) {
                failed = std::current_exception();
            }
            try {
                // Uses c's decimal setting, not the sibling's, so both results are decoded alike.
                out.second = pgReadSent(beside, s.exactDecimals);
            } catch (...) {
                // When both fail, the caller gets the first query's error.
                if (!failed)
                    failed = std::current_exception();
            }
            if (failed)
                std::rethrow_exception(failed);
        });
    });
    return out;
}

qint64 Database::exec(Conn c, const QString &sql, const Params &params)
{
    qint64 affected = -1;
    run([&] {
        m_worker->statement(c, sql, [&](QSqlDatabase &d) {
            const ConnSettings &s = m_worker->settings[c];
            if (PGconn *pg = s.kind == ConnSettings::Kind::Native ? pgHandle(d) : nullptr) {
                affected = pgExecute(pg, sql, params, s.exactDecimals).affected;
                return;
            }
            QSqlQuery q = m_worker->run(d, sql, params);
            affected = q.numRowsAffected();
            // A select's rows are read through and dropped; for other statements the loop ends at
            // once.
            while (q.isSelect() && q.next()) {
            }
        });
    });
    return affected;
}

} // namespace db
