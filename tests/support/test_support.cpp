/*
 * Gives tests their own access to the local PostgreSQL cluster and the surroundings in which the
 * application's forms can run. sql() and scalar() work over one named connection per database,
 * located through pg(); TestDb and ScratchDb use them to create a uniquely named database and drop
 * it again. Harness replaces the process-wide message sink and exit hook and clears the login
 * state, and ConnectedTest adds a data module and the registered forms. ownSessions() matches this
 * process's sockets with the server's session list.
 */
#include "test_support.h"

#include "forms/all_forms.h"
#include "platform/process.h"
#include "ui/form_registry.h"
#include "shell/login_state.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <QUuid>
#include <stdexcept>

namespace testing_support {

const PgEnv &pg()
{
    // Read once per process. If the lambda throws, the static stays unset and the next call tries
    // again.
    static const PgEnv env = [] {
        PgEnv e;
        const QString state = qEnvironmentVariable("KUV_PG_STATE", QStringLiteral(KUV_PG_STATE_DEFAULT));
        QFile f(state + QStringLiteral("/pg.env"));
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("the local PostgreSQL cluster is not running (no pg.env in " + state.toStdString() + ")");
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            // Both prefixes are 12 characters long, so mid(12) leaves just the value.
            if (line.startsWith(QLatin1String("KUV_PG_HOST=")))
                e.host = line.mid(12);
            else if (line.startsWith(QLatin1String("KUV_PG_PORT=")))
                e.port = line.mid(12);
        }
        return e;
    }();
    return env;
}

namespace {

QSqlDatabase connection(const QString &database)
{
    const QString name = QStringLiteral("test-") + database;
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase d = QSqlDatabase::database(name);
        if (d.isOpen())
            return d;
    }
    // A registered name is reused, because adding it again would replace the connection under any
    // handle still in use. The false keeps Qt from opening it before the settings below are
    // applied.
    QSqlDatabase d = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    d.setHostName(pg().host);
    d.setPort(pg().port.toInt());
    d.setDatabaseName(database);
    d.setUserName(QStringLiteral("kuv"));
    d.setPassword(QStringLiteral("tizvab"));
    // Numeric values arrive as text with all their digits instead of being rounded to a double.
    d.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!d.open())
        throw std::runtime_error("test connection to " + database.toStdString() + ": " + d.lastError().text().toStdString());
    return d;
}

void forget(const QString &database)
{
    const QString name = QStringLiteral("test-") + database;
    if (QSqlDatabase::contains(name)) {
        // The handle is a temporary that is gone by the end of this statement; removeDatabase()
        // expects no live handle to the connection.
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
}

QString uniqueName(const QString &tag)
{
    // The name goes unquoted into SQL, where PostgreSQL folds it to lower case, while a connection
    // needs the exact spelling; lower case from the start makes both agree. Id128 has no dashes or
    // braces, so its first 12 hex digits fit an identifier.
    return (tag + QLatin1Char('_') + QUuid::createUuid().toString(QUuid::Id128).left(12)).toLower();
}

} // namespace

db::RowSet sql(const QString &database, const QString &statement, const QVariantMap &params)
{
    QSqlDatabase d = connection(database);
    QSqlQuery q(d);
    q.setForwardOnly(true);
    bool ok;
    // Without parameters the text is sent as it stands: colons are not read as placeholders, and
    // statements the server cannot prepare, such as "create database", work.
    if (params.isEmpty()) {
        ok = q.exec(statement);
    } else {
        ok = q.prepare(statement);
        // Keys are given without the colon: "id" binds :id. A failed prepare skips both the
        // binding and the execution.
        for (auto it = params.begin(); ok && it != params.end(); ++it)
            q.bindValue(QLatin1Char(':') + it.key(), *it);
        ok = ok && q.exec();
    }
    if (!ok)
        throw std::runtime_error("test SQL failed: " + statement.toStdString() + ": " + q.lastError().text().toStdString());
    db::RowSet::Builder b;
    if (q.isSelect()) {
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i) {
            // Types not listed below, numeric among them, are marked as text.
            db::ColType t = db::ColType::Text;
            switch (rec.field(i).metaType().id()) {
            case QMetaType::Bool: t = db::ColType::Bool; break;
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::UInt: t = db::ColType::Int; break;
            case QMetaType::QDate: t = db::ColType::Date; break;
            case QMetaType::QDateTime: t = db::ColType::DateTime; break;
            default: break;
            }
            b.addColumn(rec.fieldName(i), t);
        }
        while (q.next()) {
            for (int i = 0; i < rec.count(); ++i)
                b.set(i, q.value(i));
            b.endRow();
        }
    }
    return b.finish();
}

QVariant scalar(const QString &database, const QString &statement, const QVariantMap &params)
{
    const db::RowSet rs = sql(database, statement, params);
    return rs.isEmpty() ? QVariant() : rs.value(0, 0);
}

TestDb::TestDb(const QString &tag) : m_name(uniqueName(tag))
{
    // Sent through the postgres database. PostgreSQL refuses the copy while another session is
    // connected to the template.
    sql(QStringLiteral("postgres"), QStringLiteral("create database %1 template kuv_tpl").arg(m_name));
}

TestDb::~TestDb()
{
    // The test's own cached connection is closed first; "force" then ends sessions that others
    // still hold. Errors are swallowed because an exception leaving a destructor would end the
    // process.
    forget(m_name);
    try {
        sql(QStringLiteral("postgres"), QStringLiteral("drop database if exists %1 with (force)").arg(m_name));
    } catch (...) {
    }
}

QStringList TestDb::parameters(const QString &user) const
{
    return {pg().host, m_name, user, QStringLiteral("parola"), pg().port};
}

ScratchDb::ScratchDb(const QString &tag) : m_name(uniqueName(tag))
{
    sql(QStringLiteral("postgres"), QStringLiteral("create database %1").arg(m_name));
}

ScratchDb::~ScratchDb()
{
    forget(m_name);
    try {
        sql(QStringLiteral("postgres"), QStringLiteral("drop database if exists %1 with (force)").arg(m_name));
    } catch (...) {
    }
}

Harness::Harness()
{
    shell::resetLoginState();
    m_previousSink = platform::setMessageSink(sink);
    platform::setExitHook([this](int status) { exits.push_back(status); });
}

Harness::~Harness()
{
    // The hook captured this object, so it must be removed before the object is gone.
    platform::setExitHook({});
    platform::setMessageSink(m_previousSink);
    shell::resetLoginState();
}

void ConnectedTest::SetUp()
{
    dm = std::make_unique<db::TdmKUV>();
    dm->configureConnections(pg().host, db.name(), pg().port);
    dm->configureKuvGen(pg().host, pg().port);
    // Set directly, as no login takes place. The fixture's Harness has cleared the login state by
    // now, since members are constructed before SetUp() runs.
    shell::gl().glUser = QStringLiteral("KUV");
    forms::registerAllForms();
}

void ConnectedTest::TearDown()
{
    // Forms are destroyed while the data module still exists, and the module goes before the db
    // member drops its database.
    ui::FormRegistry::instance().destroyInstances();
    dm.reset();
}

QMap<QString, int> ownSessions()
{
    // Our sockets: inodes of /proc/self/fd, matched against the TCP table for their local ports.
    QSet<QString> inodes;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // The links of sockets point to no real file, and Qt lists such entries only with
    // QDir::System.
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        // Not anchored at the start, because Qt may put the folder's path before "socket:[12345]".
        static const QRegularExpression socket(QStringLiteral("socket:\\[(\\d+)\\]"));
        const auto m = socket.match(target);
        if (m.hasMatch())
            inodes << m.captured(1);
    }
    const int pgPort = pg().port.toInt();
    QStringList ports;
    for (const char *table : {"/proc/self/net/tcp", "/proc/self/net/tcp6"}) {
        QFile f(QString::fromLatin1(table));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QTextStream in(&f);
        in.readLine();
        while (!in.atEnd()) {
            // Column 1 is the local address, 2 the remote one and 9 the inode. Ports are
            // hexadecimal after the colon: "0100007F:1538" gives 0x1538, which is 5432.
            const QStringList cols = in.readLine().simplified().split(QLatin1Char(' '));
            if (cols.size() < 10)
                continue;
            const int remotePort = cols[2].section(QLatin1Char(':'), 1).toInt(nullptr, 16);
            // The table also lists sockets of other processes; the inode keeps only ours.
            if (remotePort == pgPort && inodes.contains(cols[9]))
                ports << QString::number(cols[1].section(QLatin1Char(':'), 1).toInt(nullptr, 16));
        }
    }
    QMap<QString, int> counts;
    // An empty list would make "in ()", which is not valid SQL.
    if (ports.isEmpty())
        return counts;
    // The session asking is left out by its pid, but other open connections of the test helpers
    // are counted.
    const db::RowSet rs = sql(QStringLiteral("postgres"),
                              QStringLiteral("select datname, count(*) from pg_stat_activity where usename = 'kuv' "
                                             "and pid <> pg_backend_pid() and client_port in (%1) group by datname")
                                  .arg(ports.join(QLatin1Char(','))));
    for (int r = 0; r < rs.rowCount(); ++r)
        counts[rs.text(r, 0)] = int(rs.toInt(r, 1));
    return counts;
}

} // namespace testing_support
