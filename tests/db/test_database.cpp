/*
 * Runs the data module and its database layer against a live PostgreSQL server, over both native
 * and ODBC connections, with a few tests that need no server. A test configures connections first,
 * and a session opens only when a statement first uses it. Statements go through query, exec or
 * queryBoth; results come back as row sets whose types, exact texts and nulls are compared, and
 * failures arrive as exceptions. Many tests repeat one statement over several connections, because
 * the way a value is read depends on the connection. Temporary tables and transactions live in one
 * session, so their steps must stay on the same connection.
 */
#include "db/database.h"
#include "db/db_error.h"
#include "db/dm_kuv.h"
#include "test_support.h"

#include <QTimeZone>
#include <cmath>
#include <QDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTimer>
#include <gtest/gtest.h>

using db::ColType;
using db::Conn;
using db::TdmKUV;
using testing_support::pg;

// A colon starts a parameter only in plain SQL text. Quoted strings, quoted identifiers,
// dollar-quoted bodies, comments, :: casts and array slices such as a[1:2] must pass through
// unchanged, or the server would get a damaged statement.
TEST(NamedParameters, MarkersOutsideLiteralsCommentsAndCasts)
{
    // The names are listed once for each marker and in marker order: ":x, :x" becomes "?, ?" with
    // {"x", "x"}, so the n-th name belongs to the n-th question mark.
    const struct {
        const char *in;
        const char *sql;
        QStringList names;
    } cases[] = {
        {"select * from emitent where emitent = :emitent", "select * from emitent where emitent = ?", {"emitent"}},
        {"select :a::numeric(18,4), :b", "select ?::numeric(18,4), ?", {"a", "b"}},
        {"select ':nu', \":nici\", $$ :x $$, $t$:y$t$ -- :z\n, :p /* :q */", "select ':nu', \":nici\", $$ :x $$, $t$:y$t$ -- :z\n, ? /* :q */", {"p"}},
        {"select 'it''s :x', :x, :x", "select 'it''s :x', ?, ?", {"x", "x"}},
        {"select $1, a[1:2] from t", "select $1, a[1:2] from t", {}},
    };
    for (const auto &c : cases) {
        const db::ParsedSql p = db::parseNamedParameters(QString::fromUtf8(c.in));
        EXPECT_EQ(p.sql, QString::fromUtf8(c.sql)) << c.in;
        EXPECT_EQ(p.names, c.names) << c.in;
    }
}

TEST(OdbcString, BuiltInItsFixedOrderAndItsDriverPartExtracted)
{
    // The order of the parts is checked as text, not just their presence, so moving an option in
    // the builder fails here even if a driver would accept it.
    const QString s = TdmKUV::odbcConnectionString(QStringLiteral("firma"), QStringLiteral("10.0.0.5"), QStringLiteral("5433"));
    EXPECT_TRUE(s.startsWith(QStringLiteral(
        "Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"DRIVER=PostgreSQL Unicode;"
        "DATABASE=firma;SERVER=10.0.0.5;PORT=5433;UID=kuv;password=tizvab;SSLmode=prefer;ReadOnly=0;Protocol=7.4-1;")));
    EXPECT_TRUE(s.contains(QStringLiteral("MaxVarcharSize=255;MaxLongVarcharSize=254;")));
    EXPECT_TRUE(s.endsWith(QStringLiteral("LowerCaseIdentifier=0;XaOpt=1\"")));
    // The driver part is what stands between the quotes of Extended Properties: it starts at
    // DRIVER= and ends at XaOpt=1, without the closing quote.
    const QString driver = TdmKUV::odbcDriverString(s);
    EXPECT_TRUE(driver.startsWith(QStringLiteral("DRIVER=PostgreSQL Unicode;DATABASE=firma;")));
    EXPECT_TRUE(driver.contains(QStringLiteral(";BoolsAsChar=0;")));
    EXPECT_TRUE(driver.endsWith(QStringLiteral("XaOpt=1")));
}

// Each test gets a data module of its own, so sessions, temporary tables and open transactions do
// not carry over from one test to the next.
class DataModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Configuring only records where to connect; no session is opened here, which the first
        // test below relies on.
        dm = std::make_unique<TdmKUV>();
        dm->configureConnections(pg().host, QStringLiteral("kuv1"), pg().port);
        dm->configureKuvGen(pg().host, pg().port);
    }
    std::unique_ptr<TdmKUV> dm;
};

TEST_F(DataModule, ConnectionsConnectOnFirstUse)
{
    for (Conn c : db::allConnections)
        EXPECT_FALSE(dm->db().isOpen(c)) << db::connName(c).toStdString();
    // One query opens its own connection and no other: pgConnMgm stays closed although it was
    // configured along with pgConnMgmGrid.
    dm->query(Conn::pgConnMgmGrid, QStringLiteral("select 1"));
    EXPECT_TRUE(dm->db().isOpen(Conn::pgConnMgmGrid));
    EXPECT_FALSE(dm->db().isOpen(Conn::pgConnMgm));
}

TEST_F(DataModule, NumericsExactOnMainAndMgmDoublesOnGrid)
{
    // The largest int8 has no exact double, so getting it back unchanged shows that whole numbers
    // are not read by way of floating point. The null numeric checks that null does not turn into
    // 0.
    const QString sql = QStringLiteral("select 12345678.1234::numeric(18,4) as v, 1.5::float8 as f, "
                                       "null::numeric as n, 9223372036854775807::int8 as big");
    for (Conn c : {Conn::pgConn, Conn::pgConnMgm, Conn::pgConnMgmGrid, Conn::conKUV}) {
        const db::RowSet rs = dm->query(c, sql);
        ASSERT_EQ(rs.rowCount(), 1);
        EXPECT_EQ(rs.columnType(0), ColType::Decimal) << db::connName(c).toStdString();
        EXPECT_EQ(rs.text(0, QStringLiteral("v")), QStringLiteral("12345678.1234")) << db::connName(c).toStdString();
        EXPECT_DOUBLE_EQ(rs.toDouble(0, QStringLiteral("f")), 1.5);
        EXPECT_TRUE(rs.isNull(0, QStringLiteral("n")));
        EXPECT_EQ(rs.toInt(0, QStringLiteral("big")), Q_INT64_C(9223372036854775807));
    }
    // Only pgConnGrid gives numerics as doubles, so its value is compared as a double and not as
    // exact text.
    const db::RowSet grid = dm->query(Conn::pgConnGrid, sql);
    EXPECT_EQ(grid.columnType(0), ColType::Double);
    EXPECT_DOUBLE_EQ(grid.toDouble(0, 0), 12345678.1234);
}

// The temporary table serves as a marker of the session: the one that created it counts 0 rows,
// while another fails with SQLSTATE 42P01, undefined table.
TEST_F(DataModule, MainAndGridAreSeparateSessions)
{
    dm->exec(Conn::pgConn, QStringLiteral("create temp table numai_aici(x int)"));
    EXPECT_EQ(dm->query(Conn::pgConn, QStringLiteral("select count(*) from numai_aici")).toInt(0, 0), 0);
    try {
        dm->query(Conn::pgConnGrid, QStringLiteral("select count(*) from numai_aici"));
        FAIL() << "the temporary table must not be visible on the grid connection";
    } catch (const db::DbError &e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("42P01"));
        EXPECT_TRUE(e.message().contains(QStringLiteral("numai_aici")));
    }
}

TEST_F(DataModule, OdbcGoesThroughPsqlodbcWithBooleansAndLongTexts)
{
    // psqlODBC sets its own session options when it connects; libpq leaves them at the defaults.
    const QString settings = QStringLiteral("select current_setting('extra_float_digits')");
    // The differing values tell which library opened the session, so a conKUV quietly served by
    // libpq would fail here.
    EXPECT_EQ(dm->query(Conn::conKUV, settings).text(0, 0), QStringLiteral("2"));
    EXPECT_EQ(dm->query(Conn::pgConn, settings).text(0, 0), QStringLiteral("1"));
    // With the project's driver list, the driver leaves no communication log behind.
    const QStringList logs = QDir(QDir::tempPath()).entryList({QStringLiteral("psqlodbc_*.log")});

    // Both long texts have 300 characters, more than the 255 and 254 given as maximum sizes in the
    // connection string above, so a cut at either would show. The final ă takes two bytes in
    // UTF-8, which also catches a length counted in bytes.
    const db::RowSet rs = dm->query(Conn::conKUV, QStringLiteral(
        "select true as da, false as nu, null::boolean as nimic, repeat('x', 299) || 'ă' as lung, "
        "('y' || repeat('z', 299))::varchar(300) as lung_varchar"));
    EXPECT_EQ(rs.columnType(0), ColType::Bool);
    EXPECT_TRUE(rs.toBool(0, QStringLiteral("da")));
    EXPECT_FALSE(rs.toBool(0, QStringLiteral("nu")));
    EXPECT_TRUE(rs.isNull(0, QStringLiteral("nimic")));
    EXPECT_EQ(rs.value(0, QStringLiteral("da")), QVariant(true));
    EXPECT_EQ(rs.text(0, QStringLiteral("lung")).size(), 300);
    EXPECT_TRUE(rs.text(0, QStringLiteral("lung")).endsWith(QStringLiteral("ă")));
    EXPECT_EQ(rs.text(0, QStringLiteral("lung_varchar")).size(), 300);
    // The list is compared with the one taken before the query, not with an empty one, since other
    // programs may have left such logs in the same folder.
    EXPECT_EQ(QDir(QDir::tempPath()).entryList({QStringLiteral("psqlodbc_*.log")}), logs);
}

// A query without text is the caller's fault and is said so on every kind of connection, instead
// of reading as a result without rows or columns.
TEST_F(DataModule, AQueryWithoutTextIsRefused)
{
    // A text of only spaces and a line break counts as empty too, so both forms must throw.
    for (Conn c : {Conn::pgConn, Conn::pgConnGrid, Conn::conKUV})
        for (const char *text : {"", "  \n "})
            EXPECT_THROW(dm->query(c, QString::fromLatin1(text)), db::DbError) << int(c);
}

TEST_F(DataModule, ParametersAreBoundNeverSpliced)
{
    // If this text were pasted into the statement, its quote would end the literal and the rest
    // would run as SQL; bound as a value, it comes back character for character.
    const QString evil = QStringLiteral("O'Brien'; drop table eu; --");
    for (Conn c : {Conn::pgConn, Conn::conKUV}) {
        // The casts give the server a type for each parameter. The number is passed as text so
        // that -0.0001 keeps its digits, and z is a QVariant of string type without a value, which
        // must arrive as null and not as an empty text.
        const db::RowSet rs = dm->query(c, QStringLiteral("select :t::text as t, :n::numeric(18,4) as n, "
                                                          ":b::boolean as b, :z::text as z, :d::date as d"),
                                        {{QStringLiteral("t"), evil},
                                         {QStringLiteral("n"), QStringLiteral("-0.0001")},
                                         {QStringLiteral("b"), true},
                                         {QStringLiteral("z"), QVariant(QMetaType::fromType<QString>())},
                                         {QStringLiteral("d"), QDate(2024, 2, 29)}});
        EXPECT_EQ(rs.text(0, QStringLiteral("t")), evil);
        EXPECT_EQ(rs.text(0, QStringLiteral("n")), QStringLiteral("-0.0001"));
        EXPECT_TRUE(rs.toBool(0, QStringLiteral("b")));
        EXPECT_TRUE(rs.isNull(0, QStringLiteral("z")));
        EXPECT_EQ(rs.date(0, QStringLiteral("d")), QDate(2024, 2, 29));
    }
    // The table named in the text above still exists and holds its one row.
    EXPECT_EQ(dm->query(Conn::pgConn, QStringLiteral("select count(*) from eu")).toInt(0, 0), 1);
}

TEST_F(DataModule, DateTimesRoundTripInTheClientsZone)
{
    // Local wall-clock values go in and come out unchanged on every kind of connection, and the
    // server's session speaks the client's zone.
    const QDateTime local(QDate(2024, 3, 31), QTime(12, 0, 0)); // the day summer time starts in Bucharest
    const QDateTime utcNoon(QDate(2024, 7, 1), QTime(9, 0, 0), Qt::UTC);
    for (Conn c : {Conn::pgConn, Conn::pgConnGrid, Conn::conKUV}) {
        const std::string name = db::connName(c).toStdString();
        // The same parameter is read back twice: as text written by the server and as a timestamp.
        // A shift on the way in and the opposite one on the way out would cancel in the timestamp,
        // but the text would show it. The tz column is a fixed instant, so it is compared in UTC
        // whatever the machine's zone.
        const db::RowSet rs = dm->query(c, QStringLiteral(
            "select to_char(:ts::timestamp, 'YYYY-MM-DD HH24:MI:SS') as txt, :ts::timestamp as back, "
            "timestamptz '2024-07-01 09:00:00+00' as tz, current_setting('TimeZone') as zona"),
            {{QStringLiteral("ts"), local}});
        EXPECT_EQ(rs.text(0, QStringLiteral("txt")), QStringLiteral("2024-03-31 12:00:00")) << name;
        EXPECT_EQ(rs.dateTime(0, QStringLiteral("back")), local) << name;
        EXPECT_EQ(rs.dateTime(0, QStringLiteral("tz")).toUTC(), utcNoon) << name;
        EXPECT_EQ(rs.text(0, QStringLiteral("zona")), QString::fromLatin1(QTimeZone::systemTimeZoneId())) << name;
    }
}

// The missing table's name can only reach the message from the server's own text, so finding it
// there shows that neither kind of connection replaces that text with a general one.
TEST_F(DataModule, ServerErrorsCarryTheServersText)
{
    for (Conn c : {Conn::pgConn, Conn::conKUV}) {
        try {
            dm->query(c, QStringLiteral("select * from tabela_care_lipseste"));
            FAIL();
        } catch (const db::DbError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("tabela_care_lipseste"))) << e.message().toStdString();
        }
    }
    // The connection is still usable afterwards.
    EXPECT_EQ(dm->query(Conn::pgConn, QStringLiteral("select 2")).toInt(0, 0), 2);
}

// Cancels asked for one after another while a statement runs (Escape, then the retries) stop that
// statement; those still on their way once it has ended (each opens a connection of its own first)
// never reach the statement the connection runs next.
TEST_F(DataModule, ALateCancelDoesNotStopTheNextStatement)
{
    for (Conn c : {Conn::pgConn, Conn::conKUV}) {
        // Opens the connection beforehand, so that the 300 ms below are spent in the sleeping
        // statement and not in connecting.
        dm->query(c, QStringLiteral("select 1"));
        // The timer fires on this thread while query is still waiting, which works only because
        // the wait keeps handling events. Thirty requests in a row make it likely that some are
        // still on their way when the statement ends.
        QTimer::singleShot(300, [this] {
            for (int i = 0; i < 30; ++i)
                dm->db().cancelRunning(false);
        });
        EXPECT_THROW(dm->query(c, QStringLiteral("select pg_sleep(5)")), db::DbError) << db::connName(c).toStdString();
        try {
            // The sleep of 1.5 s holds the next statement open long enough for a late cancel to
            // hit it; it must still return its 3.
            EXPECT_EQ(dm->query(c, QStringLiteral("select 3 from pg_sleep(1.5)")).toInt(0, 0), 3);
        } catch (const db::DbError &e) {
            ADD_FAILURE() << db::connName(c).toStdString() << ": " << e.message().toStdString();
        }
    }
}

// Two queries read at once: the second, sent ahead beside the first, is running on the server
// while the first runs (the first sees it busy), and each gives the rows it gives alone, decimals
// read exactly as on the first's connection.
TEST_F(DataModule, TwoQueriesReadAtOnceRunTogetherAndGiveTheRowsOfEachRunAlone)
{
    // The 0.2 s sleep gives the second query time to start before the first counts active sessions
    // of the same application. The first query's own text also contains the pattern searched for,
    // so it leaves itself out by its process id.
    const QString first = QStringLiteral(
        "select (select count(*) from pg_stat_activity where application_name = current_setting('application_name') "
        "and pid <> pg_backend_pid() and state = 'active' and query like '%pg_sleep(0.6)%') as beside, "
        ":v::numeric(18,2) as v from (select pg_sleep(0.2)) w");
    // The 0.6 s sleep outlasts the 0.2 s of the first query, so this one is still active when it
    // is counted.
    const QString second = QStringLiteral("select x, :v::numeric(18,2) * x as v, 'Ștefan ' || x as t "
                                          "from generate_series(1, 3) x, (select pg_sleep(0.6)) w order by x");
    const db::Params p{{QStringLiteral("v"), QStringLiteral("12.5")}};
    // One parameter list serves both texts; each of them uses :v.
    const auto [a, b] = dm->db().queryBoth(Conn::pgConn, first, second, p);
    ASSERT_EQ(a.rowCount(), 1);
    EXPECT_EQ(a.toInt(0, 0), 1) << "the second query was not running beside the first";
    EXPECT_EQ(a.text(0, QStringLiteral("v")), QStringLiteral("12.50"));
    // The same text run alone gives the reference for names, types, scales and values; a second
    // query read with the grid's doubles would differ in its column types.
    const db::RowSet alone = dm->query(Conn::pgConn, second, p);
    ASSERT_EQ(b.rowCount(), 3);
    ASSERT_EQ(b.columnCount(), alone.columnCount());
    for (int c = 0; c < b.columnCount(); ++c) {
        EXPECT_EQ(b.columnName(c), alone.columnName(c));
        EXPECT_EQ(b.columnType(c), alone.columnType(c)) << c;
        EXPECT_EQ(b.columnScale(c), alone.columnScale(c)) << c;
        for (int r = 0; r < b.rowCount(); ++r)
            EXPECT_EQ(b.text(r, c), alone.text(r, c)) << r << "/" << c;
    }
    EXPECT_EQ(b.columnType(1), ColType::Decimal);
    // For x = 3 the value is 12.50 * 3 = 37.50, with the final zero kept by the scale of 2.
    EXPECT_EQ(b.text(2, QStringLiteral("v")), QStringLiteral("37.50"));
}

// A failure while either runs is one error, the first query's when both fail, and leaves both
// connections free for the next statement.
TEST_F(DataModule, AFailureOfEitherOfTwoQueriesReadAtOnceIsOneError)
{
    // The condition :n = :n holds for the bound 1 and filters nothing; it is there so that each
    // query uses the shared parameter.
    const QString good = QStringLiteral("select x from generate_series(1, 3) x where :n = :n");
    // The row x = 1 divides by zero, SQLSTATE 22012.
    const QString divides = QStringLiteral("select 1 / (x - 1) from generate_series(1, 3) x where :n = :n");
    // numeric(18,2) leaves 16 digits before the point, so 1e20 does not fit: SQLSTATE 22003.
    const QString overflows = QStringLiteral("select cast(x * 1e20 as numeric(18,2)) from generate_series(1, 3) x where :n = :n");
    const struct {
        const QString &first, &second;
        const char *state; // SQLSTATE of the one error
    } cases[] = {{divides, good, "22012"}, {good, overflows, "22003"}, {divides, overflows, "22012"}};
    // The cases cover a failure of the first query, of the second and of both. In the last the
    // codes differ, so 22012 shows that the first query's error is the one reported.
    for (const auto &c : cases) {
        try {
            dm->db().queryBoth(Conn::pgConn, c.first, c.second, {{QStringLiteral("n"), 1}});
            ADD_FAILURE() << c.state << ": no error";
        } catch (const db::DbError &e) {
            EXPECT_EQ(e.sqlState(), QLatin1String(c.state)) << e.message().toStdString();
        }
        // A result left unread or a statement still running would spoil the next use, so both
        // connections are tried after each failure.
        EXPECT_EQ(dm->query(Conn::pgConn, QStringLiteral("select 2")).toInt(0, 0), 2) << c.state;
        EXPECT_EQ(dm->query(Conn::pgConnGrid, QStringLiteral("select 3")).toInt(0, 0), 3) << c.state;
    }
}

// Inside a transaction both read on their own connection, one after the other: they see what the
// transaction wrote, which no other session sees.
TEST_F(DataModule, TwoQueriesInsideATransactionReadOnTheirConnection)
{
    // The table is created and filled inside the open transaction, so a query sent over any other
    // session would fail on a missing table.
    dm->exec(Conn::pgConn, QStringLiteral("begin"));
    dm->exec(Conn::pgConn, QStringLiteral("create temp table amandoua(x int)"));
    dm->exec(Conn::pgConn, QStringLiteral("insert into amandoua values (1), (2)"));
    const db::Params p{{QStringLiteral("x"), 1}};
    // With :x = 1 the first query leaves only the row 2, and the second counts both rows, so each
    // result is 2 for a different reason.
    const auto [a, b] = dm->db().queryBoth(Conn::pgConn, QStringLiteral("select x from amandoua where x > :x"),
                                           QStringLiteral("select count(*) from amandoua where :x = :x"), p);
    // Rolls back before the checks: an ASSERT that fails returns at once and would otherwise skip
    // it. The results were already read and do not need the transaction.
    dm->exec(Conn::pgConn, QStringLiteral("rollback"));
    ASSERT_EQ(a.rowCount(), 1);
    EXPECT_EQ(a.toInt(0, 0), 2);
    EXPECT_EQ(b.toInt(0, 0), 2);
}

// The query blocks its caller but not the event loop: a timer on the same thread goes on ticking
// while the database thread waits for the server.
TEST_F(DataModule, WaitingKeepsTheUserInterfaceThreadAlive)
{
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // At 20 ms a tick, half a second allows about 25; asking for 10 leaves room for a slow machine
    // yet fails if the thread stands still.
    timer.start(20);
    bool busySeen = false;
    QObject watcher; // the connection ends with the test's locals, before the data module goes
    QObject::connect(&dm->db(), &db::Database::busyChanged, &watcher, [&](bool busy) { busySeen = busySeen || busy; });
    dm->query(Conn::pgConnGrid, QStringLiteral("select pg_sleep(0.5)"));
    EXPECT_GE(ticks, 10);
    EXPECT_TRUE(busySeen);
    // Busy is a count, and it must be back at 0 once query returns.
    EXPECT_EQ(dm->db().busy(), 0);
}

TEST_F(DataModule, SharedDatasetsOfTheReferenceDatabase)
{
    const db::RowSet rs = dm->open(TdmKUV::dsServiciiWebAnaf);
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.toInt(0, QStringLiteral("nr")), 1);
    EXPECT_FALSE(rs.text(0, QStringLiteral("base_url_serviciu_web")).isEmpty());
}

TEST(Connections, ReferenceConnectionGivesUpAfterThreeSeconds)
{
    // A loopback port that takes the connection and never answers.
    QTcpServer silent;
    // The system completes the TCP handshake for a listening port even if nobody accepts, so the
    // client connects and then waits for a reply that does not come.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    TdmKUV dm;
    // Only the reference connection is configured, which is enough for the shared dataset opened
    // below.
    dm.configureKuvGen(QStringLiteral("127.0.0.1"), QString::number(silent.serverPort()));
    QElapsedTimer t;
    t.start();
    EXPECT_THROW(dm.open(TdmKUV::dsServiciiWebAnaf), db::DbError);
    // The lower bound tells a real time-out from a connection refused at once; the upper one
    // leaves slack above the three seconds.
    EXPECT_GE(t.elapsed(), 2500);
    EXPECT_LT(t.elapsed(), 8000);
}

TEST(Connections, NonNumericPortIsRefusedBeforeConnecting)
{
    TdmKUV dm;
    try {
        // The port is checked while configuring, so the error comes from this call, with no query
        // made. It is caught as the general KuvError, not as a database error.
        dm.configureConnections(QStringLiteral("127.0.0.1"), QStringLiteral("kuv1"), QStringLiteral("54x"));
        FAIL();
    } catch (const platform::KuvError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'54x' is not a valid integer value"));
    }
}

TEST(RowSetDecimal, ScaledIntegersKeepTheExactText)
{
    // A decimal is held as a 64-bit integer of its value times 10 to the scale: "5" at scale 2 is
    // 500 and reads back "5.00". "1.2300" fits scale 2 because only zeros are dropped, while "1.5"
    // at scale 0 would lose a digit and is refused. The last two cases stand at the limits: the
    // lowest 64-bit value is accepted, and one above the highest is refused.
    const struct {
        const char *text;
        int scale;
        bool ok;
        const char *back;
    } cases[] = {
        {"12345678.1234", 4, true, "12345678.1234"}, {"-0.0001", 4, true, "-0.0001"}, {"5", 2, true, "5.00"},
        {"0", 0, true, "0"},                         {"1.5", 0, false, ""},          {"1.2300", 2, true, "1.23"},
        {"99999999999999.9999", 4, true, "99999999999999.9999"}, {"abc", 2, false, ""}, {"", 2, false, ""},
        {"-9223372036854775808", 0, true, "-9223372036854775808"}, {"9223372036854775808", 0, false, ""},
    };
    for (const auto &c : cases) {
        int64_t v = 0;
        const bool ok = db::RowSet::parseDecimal(c.text, c.scale, &v);
        EXPECT_EQ(ok, c.ok) << c.text;
        if (ok) {
            EXPECT_EQ(db::RowSet::decimalText(v, c.scale), QString::fromLatin1(c.back)) << c.text;
        }
    }
}

TEST_F(DataModule, EveryColumnKindOfTheNativeReader)
{
    // The first row has a value of each type and the second is null throughout, so every column is
    // read both ways. The numeric in g has 28 digits, more than a 64-bit scaled integer can hold,
    // and must still keep its exact text.
    const QString sql = QStringLiteral(
        "select v.*, 'ţară şi ăîâ'::text as diacritice from (values "
        " (1::int2, 2::int4, 3::int8, 1.25::float4, 2.5::float8, 1.5::numeric(10,2), 123456789012345678901234.5678::numeric,"
        "  '2024-02-29'::date, '23:59:58.5'::time, '\\x00ff10'::bytea, true, 'infinity'::date, 'NaN'::float8),"
        " (null, null, null, null, null, null, null, null, null, null, null, null, null)"
        ") v(a, b, c, d, e, f, g, h, i, j, k, l, m)");
    for (Conn c : {Conn::pgConn, Conn::pgConnGrid}) {
        const db::RowSet rs = dm->query(c, sql);
        ASSERT_EQ(rs.rowCount(), 2);
        const std::string n = db::connName(c).toStdString();
        // The three integer widths are read together: 1 + 2 + 3 = 6, and a wrong width or byte
        // order in one of them breaks the sum.
        EXPECT_EQ(rs.toInt(0, QStringLiteral("a")) + rs.toInt(0, QStringLiteral("b")) + rs.toInt(0, QStringLiteral("c")), 6) << n;
        EXPECT_DOUBLE_EQ(rs.toDouble(0, QStringLiteral("d")), 1.25) << n;
        EXPECT_DOUBLE_EQ(rs.toDouble(0, QStringLiteral("e")), 2.5) << n;
        EXPECT_DOUBLE_EQ(rs.toDouble(0, QStringLiteral("f")), 1.5) << n;
        // Exact texts are asked of pgConn alone, since the grid connection reads numerics as
        // doubles, which cannot hold the 28 digits of g.
        if (c == Conn::pgConn) {
            EXPECT_EQ(rs.text(0, QStringLiteral("f")), QStringLiteral("1.50"));
            EXPECT_EQ(rs.text(0, QStringLiteral("g")), QStringLiteral("123456789012345678901234.5678"));
        }
        EXPECT_EQ(rs.date(0, QStringLiteral("h")), QDate(2024, 2, 29)) << n;
        EXPECT_EQ(rs.value(0, QStringLiteral("i")).toTime(), QTime(23, 59, 58, 500)) << n;
        EXPECT_EQ(rs.value(0, QStringLiteral("j")).toByteArray(), QByteArray::fromHex("00ff10")) << n;
        EXPECT_TRUE(rs.toBool(0, QStringLiteral("k"))) << n;
        EXPECT_EQ(rs.text(0, QStringLiteral("l")), QStringLiteral("infinity")) << n;
        EXPECT_TRUE(std::isnan(rs.toDouble(0, QStringLiteral("m")))) << n;
        EXPECT_EQ(rs.text(0, QStringLiteral("diacritice")), QStringLiteral("ţară şi ăîâ")) << n;
        // Stops at the 13 columns that come from the values list; the fourteenth, diacritice, is a
        // constant and is not null in the second row either.
        for (int col = 0; col < 13; ++col)
            EXPECT_TRUE(rs.isNull(1, col)) << n << " column " << col;
    }
}

TEST_F(DataModule, EndlessDatesAndTimestampsAreKeptAsSuchOnEveryConnection)
{
    const QString sql = QStringLiteral(
        "select v.* from (values"
        " (1, 'infinity'::date, 'infinity'::timestamp, 'infinity'::timestamptz),"
        " (2, '-infinity', '-infinity', '-infinity'),"
        " (3, null, null, null),"
        " (4, '2024-02-29', '2024-02-29 13:45:10', '2024-02-29 11:45:10+00')"
        ") v(k, d, ts, tz) order by k");
    const QDateTime localStamp(QDate(2024, 2, 29), QTime(13, 45, 10));
    const QDateTime utcStamp(QDate(2024, 2, 29), QTime(11, 45, 10), Qt::UTC);
    // What each row should read as, in the order of k. An endless value has the sign 1 or -1 and
    // is not null; null and an ordinary day both have 0 and are told apart by the null flag.
    const struct {
        const char *what;
        int infinity;
        bool null;
        QString text; // for the endless ones
    } rows[] = {
        {"infinity", 1, false, QStringLiteral("infinity")},
        {"-infinity", -1, false, QStringLiteral("-infinity")},
        {"null", 0, true, QString()},
        {"a day", 0, false, QString()},
    };
    // psqlODBC (before version 18) turns an endless date into the client's today: the value is gone
    // before it reaches this program.
    const auto lostByTheDriver = [](Conn c, int col, int infinity) { return c == Conn::conKUV && col == 1 && infinity; };
    for (Conn c : {Conn::pgConn, Conn::pgConnGrid, Conn::conKUV}) {
        const std::string name = db::connName(c).toStdString();
        const db::RowSet rs = dm->query(c, sql);
        ASSERT_EQ(rs.rowCount(), 4) << name;
        EXPECT_EQ(rs.columnType(1), ColType::Date) << name;
        EXPECT_EQ(rs.columnType(2), ColType::DateTime) << name;
        EXPECT_EQ(rs.columnType(3), ColType::DateTime) << name;
        for (int r = 0; r < 4; ++r) {
            const auto &want = rows[r];
            // Column 0 is the key k; the date and the two timestamps follow it.
            for (int col = 1; col <= 3; ++col) {
                if (lostByTheDriver(c, col, want.infinity))
                    continue;
                const std::string where = name + ", " + want.what + ", " + rs.columnName(col).toStdString();
                EXPECT_EQ(rs.isNull(r, col), want.null) << where;
                EXPECT_EQ(rs.infinity(r, col), want.infinity) << where;
                // An endless value has no calendar day, so it travels as the text "infinity" or
                // "-infinity", and asking for a date gives an invalid one instead of some far-off
                // day.
                if (want.infinity) {
                    EXPECT_EQ(rs.text(r, col), want.text) << where;
                    EXPECT_EQ(rs.value(r, col), QVariant(want.text)) << where;
                    EXPECT_FALSE(rs.date(r, col).isValid()) << where;
                }
            }
        }
        EXPECT_EQ(rs.date(3, 1), QDate(2024, 2, 29)) << name;
        EXPECT_EQ(rs.dateTime(3, 2), localStamp) << name;
        EXPECT_EQ(rs.dateTime(3, 3).toUTC(), utcStamp) << name;

        // What was read goes back to the server as the same value.
        const QStringList sent[] = {{"infinity", "infinity", "infinity"},
                                    {"-infinity", "-infinity", "-infinity"},
                                    {QString(), QString(), QString()},
                                    {"2024-02-29", "2024-02-29 13:45:10", "2024-02-29 11:45:10+00"}};
        for (int r = 0; r < 4; ++r) {
            // Row 2 is the null row and needs a QVariant of string type without a value; the
            // others are sent as the literal texts the first query used.
            const auto original = [&](int i) {
                return r == 2 ? QVariant(QMetaType::fromType<QString>()) : QVariant(sent[r][i]);
            };
            // Sends the value as read beside the original text and lets the server compare them.
            // "is not distinct from" gives true for two nulls, where "=" would give null and fail
            // the check.
            const db::RowSet back = dm->query(
                c, QStringLiteral("select :d::date is not distinct from :d0::date as d, "
                                  ":ts::timestamp is not distinct from :ts0::timestamp as ts, "
                                  ":tz::timestamptz is not distinct from :tz0::timestamptz as tz"),
                {{QStringLiteral("d"), rs.value(r, 1)},
                 {QStringLiteral("ts"), rs.value(r, 2)},
                 {QStringLiteral("tz"), rs.value(r, 3)},
                 {QStringLiteral("d0"), original(0)},
                 {QStringLiteral("ts0"), original(1)},
                 {QStringLiteral("tz0"), original(2)}});
            // This result has no key column, so its column 0 matches column 1 of the first one,
            // hence col + 1.
            for (int col = 0; col < 3; ++col)
                if (!lostByTheDriver(c, col + 1, rows[r].infinity)) {
                    EXPECT_TRUE(back.toBool(0, col)) << name << ", " << rows[r].what << ", " << back.columnName(col).toStdString();
                }
        }
    }
}

TEST_F(DataModule, StatementsReportRowsAffectedAndRepeatedParameters)
{
    dm->exec(Conn::pgConn, QStringLiteral("create temp table t(x int, y text)"));
    EXPECT_EQ(dm->exec(Conn::pgConn, QStringLiteral("insert into t select g, :y from generate_series(1, 5) g"),
                       {{QStringLiteral("y"), QStringLiteral("a")}}), 5);
    // The list gives y before x and the text uses y twice, so values must be matched by name. All
    // five rows hold 'a', which differs from 'b', so 5 are updated; x > 3 alone would reach only
    // 2.
    EXPECT_EQ(dm->exec(Conn::pgConn, QStringLiteral("update t set y = :y where x > :x or y <> :y"),
                       {{QStringLiteral("y"), QStringLiteral("b")}, {QStringLiteral("x"), 3}}), 5);
    // Several statements in one text: the last result is read.
    const db::RowSet rs = dm->query(Conn::pgConn, QStringLiteral("set local work_mem = '8MB'; select count(*) from t where y = 'b'"));
    EXPECT_EQ(rs.toInt(0, 0), 5);
    // A marker without a value is refused with an error that names the parameter, and the
    // connection still serves the next statement.
    try {
        dm->query(Conn::pgConn, QStringLiteral("select :nu_are_valoare"));
        FAIL();
    } catch (const db::DbError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Parametrul 'nu_are_valoare' nu are valoare"));
    }
    EXPECT_EQ(dm->query(Conn::pgConn, QStringLiteral("select 1")).toInt(0, 0), 1);
}

