/*
 * Runs SQL for the rest of the program over Qt connections, one per Conn, through either the
 * native PostgreSQL driver or ODBC. statement() opens the connection when needed, tests whether
 * the server has dropped it, then hands it to the caller's work, which can fetch through run() or
 * queryRows(); a connection lost on the way is reopened, but a command that had already started is
 * not repeated. beside() brings a second connection into the running statement. Sessions, the
 * running list and the cancel state are shared with cancelRunning() under m_lock, so a blocked
 * statement can be stopped while it waits.
 */
#include "db/worker.h"

#include "db/db_error.h"
#include "db/pg_reader.h"

#include <libpq-fe.h>

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QThread>
#include <QTimeZone>
#include <QDir>
#include <QRegularExpression>
#include <QUuid>
#include <thread>

#ifdef Q_OS_UNIX
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace db {

namespace {

// Falls from the server's own message to the driver's and then to Qt's combined text, taking the
// first that is not empty after plainErrorLines().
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
    // The name is spliced into SQL text, so only letters, digits and / _ - + are let through; an
    // empty name or any other character switches to the numeric offset below.
    const QByteArray id = QTimeZone::systemTimeZoneId();
    bool sane = !id.isEmpty();
    // isalnum is defined only for unsigned char values, hence the cast before a possibly negative
    // char.
    for (char ch : id)
        if (!(std::isalnum(uchar(ch)) || ch == '/' || ch == '_' || ch == '-' || ch == '+'))
            sane = false;
    if (sane)
        return QStringLiteral("'%1'").arg(QString::fromLatin1(id));
    // The fallback is the offset in force now, so a session opened this way does not follow a
    // later daylight saving change. An offset of -12600 seconds gives 210 minutes and the text
    // INTERVAL '-03:30' HOUR TO MINUTE.
    const int offset = QDateTime::currentDateTime().offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return QStringLiteral("INTERVAL '%1%2:%3' HOUR TO MINUTE")
        .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Picks the storage type from Qt's type for the field, and looks at the driver's type number only
// where Qt's type is too coarse. Types without a case of their own are kept as text.
ColType columnType(const QSqlField &f, bool odbc, bool exact)
{
    // The number means different things per driver: an ODBC SQL type code or a server type oid. It
    // must not be compared without checking odbc first.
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
        // Qt reports numeric and floating columns alike as Double. With exact set, oid 1700 on a
        // native session becomes Decimal, while a float8 column stays Double.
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
    // Null or ordinary timestamps come back untouched: an invalid date matches neither of the two
    // limits. The texts returned for the limits are the ones infinitySign() recognises.
    if (v.metaType().id() != QMetaType::QDateTime)
        return v;
    const QDateTime d = v.toDateTime();
    if (d.date() == QDate(9999, 12, 31) && d.time() == QTime(23, 59, 59))
        return QStringLiteral("infinity");
    if (d.date() == QDate(-9999, 1, 1) && d.time() == QTime(0, 0))
        return QStringLiteral("-infinity");
    return v;
}

// Every session watches its TCP connection: a server gone without a word is noticed within about
// a minute, also under a statement that waits for its answer.
constexpr int keepaliveIdleSec = 30;
// With the idle time and the probe count this gives the minute: 30 s of silence, then 3 probes 10
// s apart, 30 + 3 * 10 = 60 s.
constexpr int keepaliveIntervalSec = 10;
// Passed to the native driver only; the ODBC connection string carries just the idle time and the
// interval.
constexpr int keepaliveCount = 3;

// Has no final punctuation, because callers append how the story ended (reopened, not reopened,
// command not repeated).
QString lostText(Conn c)
{
    return QStringLiteral("Legatura cu serverul bazei de date (%1) s-a intrerupt").arg(connName(c));
}

#ifdef Q_OS_UNIX
// The port of a TCP address; -1 for any other kind of socket.
int portOf(const sockaddr_storage &s)
{
    // Ports are stored in network byte order, so ntohs is needed before comparing them with the
    // numbers the server reports.
    if (s.ss_family == AF_INET)
        return int(ntohs(reinterpret_cast<const sockaddr_in *>(&s)->sin_port));
    if (s.ss_family == AF_INET6)
        return int(ntohs(reinterpret_cast<const sockaddr_in6 *>(&s)->sin6_port));
    return -1;
}
#endif

// Whether a socket that no statement uses is closed by the server or carries its last word (an
// error message, the server's goodbye). -1, and sockets that are no longer the session's, count as
// closed.
bool socketClosed(int fd, int localPort)
{
#ifdef Q_OS_UNIX
    if (fd < 0)
        return false;
    // Fails when the descriptor is no longer open, which means the driver has closed it since the
    // session was remembered.
    if (fcntl(fd, F_GETFD) < 0)
        return true;
    sockaddr_storage own{};
    socklen_t len = sizeof own;
    if (getsockname(fd, reinterpret_cast<sockaddr *>(&own), &len) != 0)
        return true;
    // Descriptor numbers are reused: after a close, the same number may belong to another socket,
    // and a different local port gives that away. A localPort of 0 skips the test.
    if (localPort && portOf(own) != localPort)
        return true;
    pollfd p{fd, short(POLLIN | POLLRDHUP), 0};
    // The timeout of 0 makes this a look, not a wait; nothing pending on the socket means that it
    // is still open.
    if (poll(&p, 1, 0) <= 0)
        return false;
    if (p.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL))
        return true;
    // MSG_PEEK leaves the byte in the queue, so the driver still reads its message whole. A recv
    // of 0 bytes is an orderly close by the server.
    char first = 0;
    // a message on an idle session is the server's error ('E') before it goes
    return recv(fd, &first, 1, MSG_PEEK | MSG_DONTWAIT) <= 0 || first == 'E';
#else
    Q_UNUSED(fd);
    Q_UNUSED(localPort);
    return false;
#endif
}

// The socket of this process connected from localPort to the server's port, -1 when none is found.
int socketOfPort(int localPort, int serverPort)
{
#ifdef Q_OS_UNIX
    // The server reports no client port for a Unix-domain connection; the null then arrives here
    // as 0 and no search is made.
    if (localPort <= 0)
        return -1;
    // the descriptors open now; without /proc, the first thousand
    QList<int> fds;
    // Entries of this directory are named by descriptor number, so toInt() gives the descriptor
    // itself.
    for (const QString &name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        fds << name.toInt();
    if (fds.isEmpty())
        for (int fd = 0; fd < 1024; ++fd)
            fds << fd;
    for (const int fd : std::as_const(fds)) {
        sockaddr_storage own{}, peer{};
        socklen_t a = sizeof own, b = sizeof peer;
        // Files, pipes and unconnected sockets fail one of the two calls and are passed over.
        if (getsockname(fd, reinterpret_cast<sockaddr *>(&own), &a) != 0
            || getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &b) != 0)
            continue;
        // The peer's port is checked too, since a local port number alone can occur on connections
        // to different servers. An unknown server port (0 or less) accepts the first local match.
        if (portOf(own) == localPort && (serverPort <= 0 || portOf(peer) == serverPort))
            return fd;
    }
#else
    Q_UNUSED(localPort);
    Q_UNUSED(serverPort);
#endif
    return -1;
}

// A value of an ODBC connection string ("SERVER", "PORT", ...), empty when absent.
QString odbcValue(const QString &connect, const QString &key)
{
    for (const QString &part : connect.split(QLatin1Char(';'))) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        // Only the first '=' separates key from value, so a value may contain more of them. For
        // key SERVER, the part "Server = db1" gives "db1".
        if (eq > 0 && part.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return part.mid(eq + 1).trimmed();
    }
    return {};
}

// Cancels a backend's statement from a session of its own (the ODBC driver gives no cancel key).
// `live` is looked at once the session is open: a statement that ended meanwhile is not cancelled.
void cancelBackend(const ConnSettings &s, int pid, const std::atomic<bool> &live)
{
    const bool odbc = s.kind == ConnSettings::Kind::Odbc;
    QString password = odbc ? odbcValue(s.odbcConnectString, QStringLiteral("password")) : s.password;
    if (odbc && password.isEmpty())
        password = odbcValue(s.odbcConnectString, QStringLiteral("PWD"));
    // These byte arrays need names of their own: the values array below holds bare pointers into
    // them, which must stay valid until the connect call returns.
    const QByteArray host = (odbc ? odbcValue(s.odbcConnectString, QStringLiteral("SERVER")) : s.host).toUtf8();
    const QByteArray port = (odbc ? odbcValue(s.odbcConnectString, QStringLiteral("PORT")) : QString::number(s.port)).toUtf8();
    const QByteArray database = (odbc ? odbcValue(s.odbcConnectString, QStringLiteral("DATABASE")) : s.database).toUtf8();
    const QByteArray user = (odbc ? odbcValue(s.odbcConnectString, QStringLiteral("UID")) : s.user).toUtf8();
    const QByteArray pass = password.toUtf8();
    // Keys and values are parallel arrays ended by a null pointer. The 3 second connect timeout
    // keeps a dead server from holding the cancelling thread, and with it the end of the
    // statement, for long.
    const char *keys[] = {"host", "port", "dbname", "user", "password", "connect_timeout", "application_name", nullptr};
    const char *values[] = {host.constData(), port.constData(), database.constData(), user.constData(),
                            pass.constData(), "3", "analiza-cancel", nullptr};
    PGconn *conn = PQconnectdbParams(keys, values, 0);
    // live is read after the connect, which can take seconds; by then the same backend may be
    // running a different statement, which pg_cancel_backend would hit instead.
    if (PQstatus(conn) == CONNECTION_OK && live) {
        const QByteArray text = QByteArray::number(pid);
        const char *param[] = {text.constData()};
        PQclear(PQexecParams(conn, "select pg_cancel_backend($1::int)", 1, nullptr, param, nullptr, nullptr, 0));
    }
    // Needed after a failed connect as well, because libpq hands out an object to be freed either
    // way.
    PQfinish(conn);
}

// What a statement's text does to the transaction of an ODBC session: 1 begins one, -1 ends it.
int transactionStep(const QString &sql)
{
    // Only the first word counts, cut at white space or a semicolon: "COMMIT;" gives "commit" and
    // -1, "begin; select 1" gives "begin" and 1, and "select 1" gives 0.
    const QString word = sql.trimmed().section(QRegularExpression(QStringLiteral("[\\s;]+")), 0, 0).toLower();
    if (word == QLatin1String("begin") || word == QLatin1String("start"))
        return 1;
    if (word == QLatin1String("commit") || word == QLatin1String("rollback") || word == QLatin1String("end")
        || word == QLatin1String("abort"))
        return -1;
    return 0;
}

} // namespace

// Gives libpq's connection under a Qt one, or null when the driver is not the PostgreSQL one. The
// handle still belongs to the driver and must not be finished here.
PGconn *pgHandle(const QSqlDatabase &d)
{
    const QVariant h = d.driver()->handle();
    // The type name is compared because the variant may carry either spelling of the same pointer
    // type; its data is the address of the pointer, hence the second dereference.
    if (h.isValid() && (qstrcmp(h.typeName(), "PGconn*") == 0 || qstrcmp(h.typeName(), "pg_conn*") == 0))
        return *static_cast<PGconn *const *>(h.constData());
    return nullptr;
}

// Qt keeps named connections in a global list, so they would outlive the worker if they were not
// removed here.
Worker::~Worker()
{
    closeAll();
}

QSqlDatabase Worker::database(Conn c)
{
    auto it = names.find(c);
    if (it == names.end())
        throw DbError(QStringLiteral("Conexiunea %1 nu este configurata").arg(connName(c)));
    // The false keeps Qt from opening the connection as a side effect; opening is left to
    // ensureOpen(), which also sets up the session.
    return QSqlDatabase::database(*it, false);
}

void Worker::configure(Conn c, const ConnSettings &s)
{
    settings[c] = s;
    if (names.contains(c) && QSqlDatabase::database(names[c], false).isOpen())
        return; // takes effect at the next connect
    drop(c);
}

// Forgets the session, then closes and removes the Qt connection. Callers that hold a QSqlDatabase
// copy release it first, as reopen's callers do. Dropping a connection that was never opened does
// nothing.
void Worker::drop(Conn c)
{
    {
        // The session goes first, so that cancelRunning() cannot pick up a socket number that is
        // about to be closed and perhaps reused.
        const std::lock_guard<std::mutex> hold(m_lock);
        m_sessions.remove(c);
    }
    if (!names.contains(c))
        return;
    const QString name = names.take(c);
    {
        // The inner block ends this handle's life before removeDatabase(), which warns about a
        // connection that is still in use.
        QSqlDatabase d = QSqlDatabase::database(name, false);
        d.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void Worker::closeAll()
{
    // A copy of the keys, since drop() removes entries from names during the loop.
    const auto keys = names.keys();
    for (Conn c : keys)
        drop(c);
}

// Returns the open connection, or builds a new one from the current settings. A closed leftover is
// dropped first, so a caller gets either an open connection or an exception.
QSqlDatabase Worker::ensureOpen(Conn c)
{
    if (!settings.contains(c))
        throw DbError(QStringLiteral("Conexiunea %1 nu este configurata").arg(connName(c)));
    if (names.contains(c)) {
        if (QSqlDatabase d = database(c); d.isOpen())
            return d;
        drop(c);
    }
    const ConnSettings &s = settings[c];
    // The random suffix gives each opening a name of its own; addDatabase() with a name already in
    // use would replace that connection.
    const QString name = connName(c) + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128);
    const bool odbc = s.kind == ConnSettings::Kind::Odbc;
    QSqlDatabase d = QSqlDatabase::addDatabase(odbc ? QStringLiteral("QODBC") : QStringLiteral("QPSQL"), name);
    names[c] = name;
    if (odbc) {
        d.setDatabaseName(s.odbcConnectString
                          + QStringLiteral(";KeepaliveTime=%1;KeepaliveInterval=%2").arg(keepaliveIdleSec).arg(keepaliveIntervalSec));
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
        options << QStringLiteral("keepalives=1") << QStringLiteral("keepalives_idle=%1").arg(keepaliveIdleSec)
                << QStringLiteral("keepalives_interval=%1").arg(keepaliveIntervalSec)
                << QStringLiteral("keepalives_count=%1").arg(keepaliveCount);
        d.setConnectOptions(options.join(QLatin1Char(';')));
    }
    d.setNumericalPrecisionPolicy(s.exactDecimals || odbc ? QSql::HighPrecision : QSql::LowPrecisionDouble);
    if (!d.open()) {
        // Copied before the handle is let go, as the error belongs to the driver that is about to
        // disappear.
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
    // statement_timeout is in milliseconds: 30 seconds are sent as 30000. Zero leaves the server's
    // own setting in force.
    if (odbc && s.commandTimeoutSec > 0
        && !setup.exec(QStringLiteral("SET statement_timeout = %1").arg(s.commandTimeoutSec * 1000)))
        raise(setup.lastError());
    // Comes last because, for ODBC, it has to query the open session for its process and ports.
    remember(c, d);
    return d;
}

PGconn *Worker::nativeHandle(Conn c, const QSqlDatabase &d) const
{
    return settings.value(c).kind == ConnSettings::Kind::Native ? pgHandle(d) : nullptr;
}

void Worker::remember(Conn c, QSqlDatabase &d)
{
    Session session;
    if (PGconn *pg = nativeHandle(c, d)) {
        // Shared ownership lets a cancelling thread keep its copy after drop() has removed the
        // session; PQfreeCancel runs when the last holder lets go.
        session.cancel = std::shared_ptr<PGcancel>(PQgetCancel(pg), PQfreeCancel);
        session.socket = PQsocket(pg);
        session.backendPid = PQbackendPID(pg);
    } else {
        // the driver hides its session: the server names it, and its socket is found by its port
        QSqlQuery q(d);
        if (q.exec(QStringLiteral("select pg_backend_pid(), inet_client_port(), inet_server_port()")) && q.next()) {
            session.backendPid = q.value(0).toInt();
            session.localPort = q.value(1).toInt();
            session.socket = socketOfPort(session.localPort, q.value(2).toInt());
        }
    }
    // The lock covers only the store, so the query above does not hold up cancelRunning().
    const std::lock_guard<std::mutex> hold(m_lock);
    m_sessions[c] = session;
}

// Tells whether the connection is already known to be dead, without a round trip to the server. A
// native session is judged by libpq after reading what has arrived, an ODBC one by its socket; an
// ODBC session whose socket was not found counts as not lost.
bool Worker::lost(Conn c, QSqlDatabase &d)
{
    if (PGconn *pg = nativeHandle(c, d)) {
        // what the server sent meanwhile is read without waiting: its goodbye, then the closed socket
        for (int i = 0; i < 4 && PQstatus(pg) == CONNECTION_OK; ++i) {
            if (!PQconsumeInput(pg))
                break;
#ifdef Q_OS_UNIX
            // Another round is made only while more bytes wait, at most four in all. PQstatus
            // turns bad only once libpq has itself read up to the closed end.
            pollfd p{PQsocket(pg), POLLIN, 0};
            if (poll(&p, 1, 0) <= 0)
                break;
#else
            break;
#endif
        }
        return PQstatus(pg) == CONNECTION_BAD;
    }
    Session session;
    {
        // Copied under the lock and examined outside it, so the socket calls do not block other
        // users of the sessions.
        const std::lock_guard<std::mutex> hold(m_lock);
        session = m_sessions.value(c);
    }
    return session.socket >= 0 && socketClosed(session.socket, session.localPort);
}

bool Worker::inTransaction(Conn c, QSqlDatabase &d)
{
    if (PGconn *pg = nativeHandle(c, d)) {
        const PGTransactionStatusType t = PQtransactionStatus(pg);
        // A failed transaction (INERROR) still counts, since it stays open until it is rolled
        // back. On a broken connection libpq reports an unknown state, which gives false here;
        // callers therefore ask this before lost().
        return t == PQTRANS_INTRANS || t == PQTRANS_INERROR || t == PQTRANS_ACTIVE;
    }
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_sessions.value(c).odbcTransaction;
}

// ODBC offers no transaction state, so it is followed from the statements that succeeded. Other
// statements leave the flag as it was.
void Worker::noteTransaction(Conn c, const QString &sql)
{
    if (settings[c].kind != ConnSettings::Kind::Odbc)
        return;
    if (const int step = transactionStep(sql)) {
        const std::lock_guard<std::mutex> hold(m_lock);
        // The check keeps the index operator from creating an empty session for a connection that
        // was dropped meanwhile.
        if (m_sessions.contains(c))
            m_sessions[c].odbcTransaction = step > 0;
    }
}

// The caller must have released its own handle and saved the error text before, because the old
// connection is removed here. If the new one fails too, the exception carries both the first cause
// and the second.
void Worker::reopen(Conn c, const QString &why)
{
    drop(c);
    try {
        ensureOpen(c);
    } catch (const DbError &e) {
        throw DbError(why + QStringLiteral("\n") + lostText(c) + QStringLiteral(" si nu a putut fi refacuta:\n")
                      + e.message());
    }
}

namespace {
// Empty for ODBC, where statement() then puts in a text of its own.
QString connectionErrorOf(QSqlDatabase &d)
{
    PGconn *pg = pgHandle(d);
    return pg ? plainErrorLines(QString::fromUtf8(PQerrorMessage(pg))) : QString();
}
} // namespace

// Runs work on a live connection and sorts its failures: a plain SQL error is passed on, a lost
// connection is reopened and reported. Only DbError is examined; other exceptions leave directly,
// though still through NotRunning.
void Worker::statement(Conn c, const QString &sql, const std::function<void(QSqlDatabase &)> &work)
{
    QSqlDatabase d = ensureOpen(c);
    bool reopened = false;
    // (a session found lost no longer knows its transaction)
    if (const bool transaction = inTransaction(c, d); lost(c, d)) {
        // Read before the handle is released, as the message is lost with the connection.
        QString why = connectionErrorOf(d);
        if (why.isEmpty())
            why = QStringLiteral("server closed the connection unexpectedly");
        d = QSqlDatabase();
        reopen(c, why);
        // Running the command on the new session would apply it without the earlier steps of its
        // transaction, so it is refused.
        if (transaction)
            throw DbError(why + QStringLiteral("\n") + lostText(c)
                          + QStringLiteral(" si a fost refacuta; tranzactia in curs s-a pierdut, iar comanda nu a fost executata."));
        d = database(c);
        reopened = true;
    }
    // Asked again because the connection may be new, and kept for the error text: after a loss the
    // session can no longer tell.
    const bool transaction = inTransaction(c, d);
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        // The running list and a fresh cancel state are set together; each statement has its own,
        // so a late cancel of the previous one finds live false and does not touch this one.
        m_running = {c};
        m_statementCancel = std::make_shared<StatementCancel>();
    }
    // Its destructor ends the statement on every way out, exceptions included, and after any
    // reopening below.
    struct NotRunning {
        Worker *w;
        ~NotRunning()
        {
            std::shared_ptr<StatementCancel> cancel;
            {
                // The state is taken out under m_lock, but the wait below happens without it, so
                // cancelRunning() is not blocked for those seconds.
                const std::lock_guard<std::mutex> hold(w->m_lock);
                w->m_running.clear();
                cancel = std::move(w->m_statementCancel);
            }
            if (!cancel)
                return;
            // Cleared before the wait, so that a thread which has not yet sent its request gives
            // it up.
            cancel->live = false;
            // a cancel on its way is let through before the connection runs anything else (its
            // connection gives up after a few seconds)
            std::unique_lock<std::mutex> wait(cancel->lock);
            cancel->sent.wait_for(wait, std::chrono::seconds(10), [&] { return cancel->sending.isEmpty(); });
        }
    } notRunning{this};
    try {
        work(d);
        noteTransaction(c, sql);
    } catch (const DbError &e) {
        // The connection still works, so the error belongs to the statement itself and goes on
        // unchanged.
        if (!lost(c, d))
            throw;
        d = QSqlDatabase();
        // The connection is made ready for the next command, but this one is not repeated: the
        // server may have carried it out before the link broke.
        reopen(c, e.message());
        throw DbError(e.message() + QStringLiteral("\n") + lostText(c)
                          + (transaction ? QStringLiteral(" si a fost refacuta; tranzactia in curs s-a pierdut, iar comanda nu a fost repetata.")
                                         : QStringLiteral(" in timpul comenzii si a fost refacuta; comanda nu a fost repetata.")),
                      e.sqlState());
    }
    if (reopened)
        notices << lostText(c) + QStringLiteral(" si a fost refacuta; comanda a fost executata din nou.");
}

// Gives another connection for use during the current statement and lists it as running, so that a
// cancel reaches it as well. The list is cleared when the statement ends.
QSqlDatabase Worker::beside(Conn other)
{
    QSqlDatabase b = ensureOpen(other);
    if (const bool transaction = inTransaction(other, b); lost(other, b)) {
        // Unlike in statement(), nothing is reopened here; the next use finds the connection lost
        // or closed and deals with it.
        if (transaction)
            throw DbError(lostText(other));
        b = QSqlDatabase();
        reopen(other, connName(other));
        b = database(other);
        notices << lostText(other) + QStringLiteral(" si a fost refacuta.");
    }
    const std::lock_guard<std::mutex> hold(m_lock);
    // beside() may be called repeatedly within one statement; the check keeps the connection
    // listed once.
    if (!m_running.contains(other))
        m_running << other;
    return b;
}

// Stops the statement on each connection in use: with abandon by cutting the sockets, otherwise by
// asking the server, which leaves the connections usable. It returns without waiting for the
// outcome.
void Worker::cancelRunning(bool abandon)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    for (Conn c : std::as_const(m_running)) {
        const Session session = m_sessions.value(c);
        // The socket is shut down but not closed: the descriptor still belongs to the driver, and
        // closing it here would free its number for reuse under the driver's feet.
        if (abandon) {
#ifdef Q_OS_UNIX
            // the statement's wait for its answer ends at once; the connection is reopened later
            if (session.socket >= 0 && !socketClosed(session.socket, session.localPort))
                ::shutdown(session.socket, SHUT_RDWR);
#endif
            continue;
        }
        // the cancel request is a connection of its own to the server: it is not waited for here
        const std::shared_ptr<StatementCancel> statement = m_statementCancel;
        // Skipped when the statement has ended, or when the session has neither a cancel object
        // nor a process number to aim at.
        if (!statement || !statement->live || (!session.cancel && !session.backendPid))
            continue;
        {
            // Taken while m_lock is held; the threads below take only this lock, so the two are
            // never taken in the opposite order.
            const std::lock_guard<std::mutex> one(statement->lock);
            if (statement->sending.contains(c))
                continue; // the request on its way stops it, or the next retry asks again
            // Entered before the thread starts, so that the end of the statement already sees the
            // request and waits for it.
            statement->sending << c;
        }
        // The thread is detached and works on copies and shared pointers alone, never on the
        // worker, which may be gone before it finishes.
        std::thread([statement, c, cancel = session.cancel, s = settings.value(c), pid = session.backendPid] {
            if (cancel) {
                char error[256];
                if (statement->live)
                    PQcancel(cancel.get(), error, sizeof error);
            } else {
                cancelBackend(s, pid, statement->live);
            }
            // Done whether or not the request succeeded; otherwise the ending statement would wait
            // its full 10 seconds.
            const std::lock_guard<std::mutex> one(statement->lock);
            statement->sending.removeAll(c);
            statement->sent.notify_all();
        }).detach();
    }
}

// Runs one statement and returns the query with its rows still to be read; failures become
// DbError.
QSqlQuery Worker::run(QSqlDatabase &d, const QString &sql, const Params &params)
{
    QSqlQuery q(d);
    // Must be set before exec(). It frees the driver from keeping rows for going back, so the
    // result can be read only once, from start to end.
    q.setForwardOnly(true);
    // Without a colon there can be no named parameter, so the text goes to the server unparsed.
    if (params.isEmpty() && !sql.contains(QLatin1Char(':'))) {
        if (!q.exec(sql))
            raise(q.lastError());
        return q;
    }
    const ParsedSql parsed = parseNamedParameters(sql);
    // A colon may also stand in a literal or a cast; with no names found, the original text is
    // sent.
    if (parsed.names.isEmpty()) {
        if (!q.exec(sql))
            raise(q.lastError());
        return q;
    }
    if (!q.prepare(parsed.sql))
        raise(q.lastError());
    // Binding is by position, so the values must follow the order in which the parser lists the
    // names.
    for (const QString &name : parsed.names)
        q.addBindValue(parameterValue(params, name));
    if (!q.exec())
        raise(q.lastError());
    return q;
}

RowSet Worker::queryRows(QSqlDatabase &d, Conn c, const QString &sql, const Params &params)
{
    const ConnSettings &s = settings[c];
    // A native session bypasses Qt's query and lets libpq fetch straight into a RowSet; ODBC goes
    // through run() and read().
    if (PGconn *pg = s.kind == ConnSettings::Kind::Native ? pgHandle(d) : nullptr)
        return pgExecute(pg, sql, params, s.exactDecimals).rows;
    QSqlQuery q = run(d, sql, params);
    return read(q, s);
}

RowSet Worker::read(QSqlQuery &q, const ConnSettings &s)
{
    RowSet::Builder b;
    // A command that returns no rows gives an empty set without columns.
    if (!q.isSelect())
        return b.finish();
    const QSqlRecord rec = q.record();
    const bool odbc = s.kind == ConnSettings::Kind::Odbc;
    const int n = rec.count();
    // No scale is passed, so Decimal columns read this way keep their text and not a scaled
    // integer.
    for (int i = 0; i < n; ++i)
        b.addColumn(rec.fieldName(i), columnType(rec.field(i), odbc, s.exactDecimals));
    while (q.next()) {
        // Every column gets exactly one cell before endRow(), as the builder requires. Only ODBC
        // timestamps need the translation of the endless values.
        for (int i = 0; i < n; ++i)
            b.set(i, odbc && b.type(i) == ColType::DateTime ? odbcTimestamp(q.value(i)) : q.value(i));
        b.endRow();
    }
    // next() returns false both at the end and on a failure; without this check, a result cut
    // short would pass for a complete one.
    if (q.lastError().isValid())
        raise(q.lastError());
    return b.finish();
}

} // namespace db
