#include "db/database.h"

#include "db/db_error.h"
#include "db/pg_reader.h"

#include <libpq-fe.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QMap>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimeZone>
#include <QUuid>
#include <atomic>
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

namespace {

QString errorText(const QSqlError &e)
{
    QString text = plainErrorLines(e.databaseText());
    if (text.isEmpty())
        text = plainErrorLines(e.driverText());
    if (text.isEmpty())
        text = plainErrorLines(e.text());
    return text;
}

[[noreturn]] void raise(const QSqlError &e)
{
    throw DbError(errorText(e), e.nativeErrorCode());
}

// The client's time zone, as a SET TIME ZONE argument.
QString sessionTimeZone()
{
    const QByteArray id = QTimeZone::systemTimeZoneId();
    bool sane = !id.isEmpty();
    for (char ch : id)
        if (!(std::isalnum(uchar(ch)) || ch == '/' || ch == '_' || ch == '-' || ch == '+'))
            sane = false;
    if (sane)
        return QStringLiteral("'%1'").arg(QString::fromLatin1(id));
    const int offset = QDateTime::currentDateTime().offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return QStringLiteral("INTERVAL '%1%2:%3' HOUR TO MINUTE")
        .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

ColType columnType(const QSqlField &f, bool odbc, bool exact)
{
    const int native = f.typeID();
    switch (f.metaType().id()) {
    case QMetaType::Bool:
        return ColType::Bool;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
        if (odbc && native == -7) // SQL_BIT
            return ColType::Bool;
        return ColType::Int;
    case QMetaType::Double:
    case QMetaType::Float: {
        const bool numeric = odbc ? (native == 2 || native == 3) // SQL_NUMERIC, SQL_DECIMAL
                                  : native == 1700;              // numeric's type oid
        return numeric && exact ? ColType::Decimal : ColType::Double;
    }
    case QMetaType::QDate:
        return ColType::Date;
    case QMetaType::QDateTime:
        return ColType::DateTime;
    case QMetaType::QTime:
        return ColType::Time;
    case QMetaType::QByteArray:
        return ColType::Bytes;
    default:
        if (odbc && native == -7)
            return ColType::Bool;
        return ColType::Text;
    }
}

// psqlODBC hands the server's endless timestamps over as fixed wall-clock values (the last second
// of 9999 and the first day of -9999); they are read back as what they stand for.
QVariant odbcTimestamp(const QVariant &v)
{
    if (v.metaType().id() != QMetaType::QDateTime)
        return v;
    const QDateTime d = v.toDateTime();
    if (d.date() == QDate(9999, 12, 31) && d.time() == QTime(23, 59, 59))
        return QStringLiteral("infinity");
    if (d.date() == QDate(-9999, 1, 1) && d.time() == QTime(0, 0))
        return QStringLiteral("-infinity");
    return v;
}

} // namespace

QString applicationName()
{
    static const QString name = QStringLiteral("analiza-%1-%2")
                                    .arg(QCoreApplication::applicationPid())
                                    .arg(QDateTime::currentMSecsSinceEpoch() % 100000000);
    return name;
}

PGconn *pgHandle(const QSqlDatabase &d)
{
    const QVariant h = d.driver()->handle();
    if (h.isValid() && (qstrcmp(h.typeName(), "PGconn*") == 0 || qstrcmp(h.typeName(), "pg_conn*") == 0))
        return *static_cast<PGconn *const *>(h.constData());
    return nullptr;
}

// Lives on the database thread; owns the QSqlDatabase objects.
class Worker : public QObject {
public:
    ~Worker() override { closeAll(); }

    QMap<Conn, ConnSettings> settings;
    QMap<Conn, QString> names; // connection names of QSqlDatabase

    QSqlDatabase database(Conn c)
    {
        auto it = names.find(c);
        if (it == names.end())
            throw DbError(QStringLiteral("Conexiunea %1 nu este configurata").arg(connName(c)));
        return QSqlDatabase::database(*it, false);
    }

    void configure(Conn c, const ConnSettings &s)
    {
        settings[c] = s;
        if (names.contains(c) && QSqlDatabase::database(names[c], false).isOpen())
            return; // takes effect at the next connect
        drop(c);
    }

    void drop(Conn c)
    {
        if (!names.contains(c))
            return;
        const QString name = names.take(c);
        {
            QSqlDatabase d = QSqlDatabase::database(name, false);
            d.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    QSqlDatabase ensureOpen(Conn c)
    {
        if (!settings.contains(c))
            throw DbError(QStringLiteral("Conexiunea %1 nu este configurata").arg(connName(c)));
        if (names.contains(c)) {
            if (QSqlDatabase d = database(c); d.isOpen())
                return d;
            drop(c);
        }
        const ConnSettings &s = settings[c];
        const QString name = connName(c) + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128);
        const bool odbc = s.kind == ConnSettings::Kind::Odbc;
        QSqlDatabase d = QSqlDatabase::addDatabase(odbc ? QStringLiteral("QODBC") : QStringLiteral("QPSQL"), name);
        names[c] = name;
        if (odbc) {
            d.setDatabaseName(s.odbcConnectString);
            if (s.connectTimeoutSec > 0)
                d.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1")
                                        .arg(s.connectTimeoutSec));
        } else {
            d.setHostName(s.host);
            d.setPort(s.port);
            d.setDatabaseName(s.database);
            d.setUserName(s.user);
            d.setPassword(s.password);
            QStringList options;
            if (s.connectTimeoutSec > 0)
                options << QStringLiteral("connect_timeout=%1").arg(s.connectTimeoutSec);
            if (!s.sslMode.isEmpty())
                options << QStringLiteral("sslmode=%1").arg(s.sslMode);
            d.setConnectOptions(options.join(QLatin1Char(';')));
        }
        d.setNumericalPrecisionPolicy(s.exactDecimals || odbc ? QSql::HighPrecision : QSql::LowPrecisionDouble);
        if (!d.open()) {
            const QSqlError e = d.lastError();
            // The handle is let go before the connection is removed, so that Qt has nothing to warn of.
            d = QSqlDatabase();
            drop(c);
            raise(e);
        }
        QSqlQuery setup(d);
        if (!setup.exec(QStringLiteral("SET TIME ZONE ") + sessionTimeZone()))
            raise(setup.lastError());
        // Every session of this program carries the same name: the server keeps the report
        // parameters of data_list per program by it.
        if (!setup.exec(QStringLiteral("SET application_name = '%1'").arg(applicationName())))
            raise(setup.lastError());
        if (!odbc) {
            if (!setup.exec(QStringLiteral("SET DateStyle TO 'ISO, MDY'")))
                raise(setup.lastError());
            // Server notices are not the operator's business: they are not printed.
            PQsetNoticeProcessor(pgHandle(d), [](void *, const char *) {}, nullptr);
        }
        if (odbc && s.commandTimeoutSec > 0
            && !setup.exec(QStringLiteral("SET statement_timeout = %1").arg(s.commandTimeoutSec * 1000)))
            raise(setup.lastError());
        return d;
    }

    QSqlQuery run(QSqlDatabase &d, const QString &sql, const Params &params)
    {
        QSqlQuery q(d);
        q.setForwardOnly(true);
        if (params.isEmpty() && !sql.contains(QLatin1Char(':'))) {
            if (!q.exec(sql))
                raise(q.lastError());
            return q;
        }
        const ParsedSql parsed = parseNamedParameters(sql);
        if (parsed.names.isEmpty()) {
            if (!q.exec(sql))
                raise(q.lastError());
            return q;
        }
        if (!q.prepare(parsed.sql))
            raise(q.lastError());
        for (const QString &name : parsed.names)
            q.addBindValue(parameterValue(params, name));
        if (!q.exec())
            raise(q.lastError());
        return q;
    }

    // A query's rows on connection c: the native reader where the connection is native, else the
    // driver's query.
    RowSet queryRows(Conn c, const QString &sql, const Params &params)
    {
        QSqlDatabase d = ensureOpen(c);
        const ConnSettings &s = settings[c];
        if (PGconn *pg = s.kind == ConnSettings::Kind::Native ? pgHandle(d) : nullptr)
            return pgExecute(pg, sql, params, s.exactDecimals).rows;
        QSqlQuery q = run(d, sql, params);
        return read(q, s);
    }

    RowSet read(QSqlQuery &q, const ConnSettings &s)
    {
        RowSet::Builder b;
        if (!q.isSelect())
            return b.finish();
        const QSqlRecord rec = q.record();
        const bool odbc = s.kind == ConnSettings::Kind::Odbc;
        const int n = rec.count();
        for (int i = 0; i < n; ++i)
            b.addColumn(rec.fieldName(i), columnType(rec.field(i), odbc, s.exactDecimals));
        while (q.next()) {
            for (int i = 0; i < n; ++i)
                b.set(i, odbc && b.type(i) == ColType::DateTime ? odbcTimestamp(q.value(i)) : q.value(i));
            b.endRow();
        }
        if (q.lastError().isValid())
            raise(q.lastError());
        return b.finish();
    }

    void closeAll()
    {
        const auto keys = names.keys();
        for (Conn c : keys)
            drop(c);
    }
};

Database::Database()
{
    m_thread.setObjectName(QStringLiteral("database"));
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
    if (!m_thread.isRunning())
        return;
    run([this] { m_worker->closeAll(); });
    m_thread.quit();
    m_thread.wait();
}

void Database::run(const std::function<void()> &task)
{
    if (!m_thread.isRunning())
        throw DbError(QStringLiteral("Conexiunile la baza de date sunt inchise"));
    if (QThread::currentThread() == &m_thread) {
        task();
        return;
    }

    struct State {
        std::atomic<bool> done{false};
        std::exception_ptr error;
        QSemaphore finished;
    };
    auto state = std::make_shared<State>();
    QEventLoop loop;
    QEventLoop *loopPtr = &loop;
    const bool onUiThread = QCoreApplication::instance()
        && QThread::currentThread() == QCoreApplication::instance()->thread();

    if (++m_busy == 1)
        emit busyChanged(true);
    QMetaObject::invokeMethod(
        m_worker,
        [task, state, loopPtr, onUiThread] {
            try {
                task();
            } catch (...) {
                state->error = std::current_exception();
            }
            state->done = true;
            // The caller's loop lives until the semaphore is released: the quit is posted first.
            // A caller that saw the statement done without waiting returns on the release and its
            // loop takes the unread quit with it; released first, the loop could be gone (and its
            // stack reused) while the quit is being posted to it.
            if (onUiThread)
                QMetaObject::invokeMethod(loopPtr, "quit", Qt::QueuedConnection);
            state->finished.release();
        },
        Qt::QueuedConnection);

    if (onUiThread) {
        while (!state->done)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    state->finished.acquire();
    if (--m_busy == 0)
        emit busyChanged(false);
    if (state->error)
        std::rethrow_exception(state->error);
}

void Database::configure(Conn c, const ConnSettings &s)
{
    run([&] { m_worker->configure(c, s); });
}

ConnSettings Database::settings(Conn c) const
{
    ConnSettings s;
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
    run([&] { rs = m_worker->queryRows(c, sql, params); });
    return rs;
}

namespace {

// The other native connection to the same database, for a statement run beside c's.
std::optional<Conn> besideOf(Conn c)
{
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

std::pair<RowSet, RowSet> Database::queryBoth(Conn c, const QString &first, const QString &second, const Params &params)
{
    if (first.trimmed().isEmpty() || second.trimmed().isEmpty())
        throw DbError(QStringLiteral("Interogarea nu are text."));
    std::pair<RowSet, RowSet> out;
    run([&] {
        QSqlDatabase d = m_worker->ensureOpen(c);
        const ConnSettings &s = m_worker->settings[c];
        const std::optional<Conn> other = besideOf(c);
        PGconn *pg = s.kind == ConnSettings::Kind::Native ? pgHandle(d) : nullptr;
        PGconn *beside = nullptr;
        if (pg && other && m_worker->settings.contains(*other) && sameDatabase(s, m_worker->settings[*other])
            && PQtransactionStatus(pg) == PQTRANS_IDLE) {
            try {
                QSqlDatabase b = m_worker->ensureOpen(*other);
                beside = pgHandle(b);
            } catch (const DbError &) {
                beside = nullptr; // the two run one after the other on c
            }
        }
        if (!beside || !pgSendWhole(beside, second, params)) {
            out.first = m_worker->queryRows(c, first, params);
            out.second = m_worker->queryRows(c, second, params);
            return;
        }
        // the second runs on the server meanwhile; its answer is taken whatever becomes of the first
        std::exception_ptr failed;
        try {
            out.first = pgExecute(pg, first, params, s.exactDecimals).rows;
        } catch (...) {
            failed = std::current_exception();
        }
        try {
            out.second = pgReadSent(beside, s.exactDecimals);
        } catch (...) {
            if (!failed)
                failed = std::current_exception();
        }
        if (failed)
            std::rethrow_exception(failed);
    });
    return out;
}

qint64 Database::exec(Conn c, const QString &sql, const Params &params)
{
    qint64 affected = -1;
    run([&] {
        QSqlDatabase d = m_worker->ensureOpen(c);
        const ConnSettings &s = m_worker->settings[c];
        if (PGconn *pg = s.kind == ConnSettings::Kind::Native ? pgHandle(d) : nullptr) {
            affected = pgExecute(pg, sql, params, s.exactDecimals).affected;
            return;
        }
        QSqlQuery q = m_worker->run(d, sql, params);
        affected = q.numRowsAffected();
        while (q.isSelect() && q.next()) {
        }
    });
    return affected;
}

} // namespace db
