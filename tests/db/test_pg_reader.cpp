#include "db/database.h"
#include "db/db_error.h"
#include "db/dm_kuv.h"
#include "db/pg_decode.h"
#include "db/pg_reader.h"
#include "test_support.h"

#include <optional>
#include <QElapsedTimer>
#include <bit>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <cmath>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sys/socket.h>

using db::ColType;
using db::Conn;
using testing_support::pg;

namespace {

class PgReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QByteArray info = QStringLiteral("host=%1 port=%2 dbname=kuv1 user=kuv password=tizvab client_encoding=UTF8")
                                    .arg(pg().host, pg().port).toUtf8();
        conn = PQconnectdb(info.constData());
        ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
        PQclear(PQexec(conn, "set datestyle to 'ISO'"));
        PQclear(PQexec(conn, "set jit = off")); // the plans below look costly; compiling them would only take time
        // one row, which the planner expects a hundred million times: a query joined to it is
        // read row by row as it comes, however few rows it has
        PQclear(PQexec(conn, "create function pg_temp.expected_many() returns setof int language plpgsql rows 100000000"
                             " as $$ begin return next 1; end $$"));
    }
    void TearDown() override { PQfinish(conn); }
    PGconn *conn = nullptr;
};

// The same rows read as text, one result a row: the general path, which statements inside a
// transaction take.
db::RowSet generalPath(PGconn *conn, const QString &sql, const db::Params &params, bool exact)
{
    PQclear(PQexec(conn, "begin"));
    db::RowSet rows = db::pgExecute(conn, sql, params, exact).rows;
    PQclear(PQexec(conn, "rollback"));
    return rows;
}

void expectSameRows(const db::RowSet &got, const db::RowSet &want, const std::string &what)
{
    ASSERT_EQ(got.columnCount(), want.columnCount()) << what;
    ASSERT_EQ(got.rowCount(), want.rowCount()) << what;
    for (int c = 0; c < want.columnCount(); ++c) {
        const std::string where = what + ", column " + want.columnName(c).toStdString();
        EXPECT_EQ(got.columnName(c), want.columnName(c)) << where;
        EXPECT_EQ(got.columnType(c), want.columnType(c)) << where;
        EXPECT_EQ(got.columnScale(c), want.columnScale(c)) << where;
        for (int r = 0; r < want.rowCount(); ++r) {
            const std::string cell = where + ", row " + std::to_string(r);
            ASSERT_EQ(got.isNull(r, c), want.isNull(r, c)) << cell;
            EXPECT_EQ(got.infinity(r, c), want.infinity(r, c)) << cell;
            EXPECT_EQ(got.text(r, c), want.text(r, c)) << cell;
            if (want.columnType(c) == ColType::Double)
                EXPECT_EQ(std::bit_cast<uint64_t>(got.toDouble(r, c)), std::bit_cast<uint64_t>(want.toDouble(r, c))) << cell;
            else if (want.columnType(c) == ColType::Decimal && want.columnScale(c) >= 0)
                EXPECT_EQ(got.column(c).ints[size_t(r)], want.column(c).ints[size_t(r)]) << cell;
            else
                EXPECT_EQ(got.value(r, c), want.value(r, c)) << cell;
        }
    }
}

} // namespace

TEST_F(PgReader, BinaryRowsEqualTheTextRowsForEveryKindOfValue)
{
    const struct {
        const char *what;
        const char *sql;
    } cases[] = {
        {"integers", "select * from (values (1::int2, 2::int4, 3::int8, 26::oid), (-32768, -2147483648, -9223372036854775808, 4294967295),"
                     " (32767, 2147483647, 9223372036854775807, 0), (null, null, null, null)) v(a, b, c, d)"},
        {"floats", "select * from (values (1.1::float4, 0.1::float8), ('-3.4e38', '-0'), ('NaN', 'Infinity'), ('-Infinity', 'NaN'),"
                   " (1e-40, 1e308), (null, null)) v(f4, f8)"},
        {"scaled decimals", "select * from (values (123.45::numeric(18,2), -12.34::numeric(18,4), 123456789012345678::numeric(18,0)),"
                            " (-0.01, 0, -999999999999999999), (9999999999999999.99, 0.0001, 0), (0, -0.5, 1), (null, null, null)) v(a, b, c)"},
        {"decimals kept as text", "select * from (values (123456789012345678901234.5678::numeric, 12.3400::numeric(30,4)),"
                                  " (0.000001, -0.0001), (-1.5, 10000), (1e-20, 100000000.0001), ('NaN', null), (1e20, 0)) v(a, b)"},
        {"dates", "select * from (values ('2024-02-29'::date), ('0001-01-01'), ('9999-12-31'), ('infinity'), ('-infinity'),"
                  " ('0044-03-15 BC'), ('1999-12-31'), ('1970-01-01'), ('2000-01-01'), (null)) v(d)"},
        {"timestamps", "select * from (values ('2024-02-29 13:45:10'::timestamp, '2024-02-29 11:45:10.5+00'::timestamptz),"
                       " ('2024-03-31 03:30:00', '1950-06-01 00:00:00+03'), ('1960-05-01 12:00:00.123456', '1999-12-31 23:59:59.9999+00'),"
                       " ('infinity', '-infinity'), ('-infinity', 'infinity'), ('2000-01-01', '2000-01-01 00:00:00+00'),"
                       " ('1999-12-31 23:59:59.9999', '1969-12-31 23:59:59.9995+00'), (null, null)) v(ts, tz)"},
        {"times and booleans", "select * from (values ('23:59:58.5'::time, true), ('00:00:00', false), ('24:00:00', null),"
                               " ('12:34:56.789999', true), (null, false)) v(t, b)"},
        {"texts", "select * from (values ('ţară şi ăîâ ȘȚ'::text, 'ab'::char(5), 'x'::varchar(10), 'abc'::name, '\\x00ff10'::bytea),"
                  " ('', '', '', '', ''::bytea), (repeat('ăîâșț', 20000), 'a', repeat('z', 3000), 'n', decode(repeat('00', 70000), 'hex')),"
                  " (null, null, null, null, null)) v(t, c, v, n, b)"},
        {"repeated texts with nulls", "select i, (array['Argeș', 'Iași', null, 'Ţara Bârsei'])[1 + i % 4] as judet,"
                                      " 'client ' || (i % 7) as client, 'unic ' || i as unic from generate_series(1, 3000) i"},
        // more rows than one batch of the reading row by row, with nulls in every column here and there
        {"many rows of every kind", "select i, nullif(i % 5, 0)::int2 as s, (i * 1.25)::numeric(18,2) as n,"
                                    " case when i % 7 = 0 then null else date '2024-01-01' + i % 400 end as d,"
                                    " timestamp '2024-01-01 08:00' + i * interval '37 minutes' as ts, i % 3 = 0 as b,"
                                    " case when i % 11 = 0 then null else 'rând ' || i end as t, (i / 3.0)::float8 as f"
                                    " from generate_series(1, 20000) i"},
        // integers that fit four bytes until late in the rows, and one that needs eight at once
        {"integers that outgrow four bytes", "select i, case when i = 50000 then 9000000000 else i end::int8 as big,"
                                             " case when i = 3 then -2147483648 when i = 7 then 2147483647"
                                             " when i = 59999 then -2147483649 else i end::int8 as edge,"
                                             " case when i > 40000 then i * 100000.25 else i end::numeric(18,2) as amount,"
                                             " (i * 4000000000)::int8 as wide from generate_series(1, 60000) i"},
        // many rows with a parameter: read in one answer
        {"many rows in one answer", "select i, (i * 0.5)::numeric(18,2) as n, case when i % 13 = 0 then null else 'r' || (i % 100) end as t,"
                              " date '2020-01-01' + i % 1000 as d from generate_series(1, 60000) i"},
    };
    for (const auto &c : cases)
        for (bool exact : {true, false}) {
            const std::string what = std::string(c.what) + (exact ? ", exact" : ", doubles");
            const std::optional<db::RowSet> binary = db::pgCopyRows(conn, c.sql, exact);
            ASSERT_TRUE(binary.has_value()) << what;
            expectSameRows(*binary, generalPath(conn, QString::fromUtf8(c.sql), {}, exact), what);
            // with a parameter: one binary answer, or row by row as the rows come when the planner
            // expects very many
            const db::Params one{{QStringLiteral("one"), 1}};
            for (const char *form : {"select * from (%1) q where :one = 1",
                                     "select q.* from (%1) q, pg_temp.expected_many() m where :one = 1"}) {
                const QString bound = QString::fromLatin1(form).arg(QString::fromUtf8(c.sql));
                ASSERT_EQ(PQtransactionStatus(conn), PQTRANS_IDLE);
                expectSameRows(db::pgExecute(conn, bound, one, exact).rows, generalPath(conn, bound, one, exact),
                               what + ", bound: " + form);
                EXPECT_EQ(PQtransactionStatus(conn), PQTRANS_IDLE) << what;
            }
        }
}

TEST_F(PgReader, RepeatedTextsAreStoredOnceAndReadAsBefore)
{
    const std::optional<db::RowSet> rs = db::pgCopyRows(
        conn, "select (array['Argeș', 'Iași', null])[1 + i % 3] as judet, 'unic ' || i as unic from generate_series(1, 3000) i", true);
    ASSERT_TRUE(rs.has_value());
    EXPECT_TRUE(rs->column(0).dictionary);
    EXPECT_EQ(rs->column(0).distinctCount(), 2u);
    EXPECT_FALSE(rs->column(1).dictionary); // every value differs: nothing to gain
    EXPECT_EQ(rs->text(0, 0), QStringLiteral("Iași"));
    EXPECT_TRUE(rs->isNull(1, 0));
    EXPECT_EQ(rs->text(2, 0), QStringLiteral("Argeș"));
    EXPECT_EQ(rs->text(2999, 1), QStringLiteral("unic 3000"));

    // many distinct values (the table of codes grows twice), of every length from none to 19
    // bytes, some alike but for one byte
    const char *many = "select i, case when i % 17 = 0 then null"
                       " else substr(md5((i % 1500)::text), 1, (i % 1500) % 20) || (i % 1500 % 2)::text end as t"
                       " from generate_series(1, 60000) i";
    const std::optional<db::RowSet> codes = db::pgCopyRows(conn, many, true);
    ASSERT_TRUE(codes.has_value());
    EXPECT_TRUE(codes->column(1).dictionary);
    PGresult *count = PQexec(conn, (std::string("select count(distinct t) from (") + many + ") q").c_str());
    ASSERT_EQ(PQresultStatus(count), PGRES_TUPLES_OK);
    const size_t distinct = std::stoul(PQgetvalue(count, 0, 0));
    PQclear(count);
    EXPECT_GT(distinct, 1024u);
    EXPECT_EQ(codes->column(1).distinctCount(), distinct); // each value kept once
    expectSameRows(*codes, generalPath(conn, QString::fromUtf8(many), {}, true), "many distinct texts");
}

// COPY's stream comes in pieces of any size: a piece may end inside the header, a row, a length or
// a value, and the rows read the same.
TEST_F(PgReader, CopyStreamCutAnywhereReadsTheSameRows)
{
    const char *sql = "select i, nullif(i % 4, 0)::int2 as s, (i * 1.25)::numeric(18,2) as n, date '2024-01-01' + i as d,"
                      " case when i % 5 = 0 then null else 'rând ' || (i % 7) end as t, repeat('ș', i % 40) as r,"
                      " (i / 3.0)::float8 as f from generate_series(1, 300) i";
    const std::optional<db::RowSet> want = db::pgCopyRows(conn, sql, true);
    ASSERT_TRUE(want.has_value());
    // the stream as the server sends it
    PGresult *copying = PQexec(conn, (std::string("copy (") + sql + ") to stdout (format binary)").c_str());
    ASSERT_EQ(PQresultStatus(copying), PGRES_COPY_OUT);
    PQclear(copying);
    std::string stream;
    char *buffer = nullptr;
    for (int n; (n = PQgetCopyData(conn, &buffer, 0)) > 0;) {
        stream.append(buffer, size_t(n));
        PQfreemem(buffer);
    }
    while (PGresult *r = PQgetResult(conn))
        PQclear(r);
    PGresult *prepared = PQprepare(conn, "", sql, 0, nullptr);
    PQclear(prepared);
    PGresult *described = PQdescribePrepared(conn, "");
    for (size_t piece : {size_t(1), size_t(3), size_t(7), size_t(100), size_t(4099), stream.size()}) {
        db::pg::Reader reader(true);
        reader.columns(described);
        db::pg::CopyStream decode(reader, reader.columnCount());
        for (size_t at = 0; at < stream.size(); at += piece)
            decode.feed(stream.data() + at, std::min(piece, stream.size() - at), true);
        EXPECT_TRUE(decode.whole()) << piece;
        expectSameRows(reader.finish(), *want, "pieces of " + std::to_string(piece));
    }
    PQclear(described);
    // a stream that stops inside a row is not taken for a whole one
    db::pg::Reader reader(true);
    reader.columns(described = PQdescribePrepared(conn, ""));
    PQclear(described);
    db::pg::CopyStream decode(reader, reader.columnCount());
    decode.feed(stream.data(), stream.size() / 2, false);
    EXPECT_FALSE(decode.whole());
}

TEST_F(PgReader, StatementsCopyCannotCarryTakeTheGeneralPath)
{
    for (const char *sql : {"select gen_random_uuid() as u, '{\"a\": 1}'::json as j, interval '1 day' as i",
                            "select 1 as x into temporary table copy_refused",
                            "insert into pg_temp.nothing values (1) returning 1"}) {
        EXPECT_FALSE(db::pgCopyRows(conn, sql, true).has_value()) << sql;
        EXPECT_EQ(PQtransactionStatus(conn), PQTRANS_IDLE) << sql;
    }
}

// The bytes the connection's socket waits for before it wakes its reader.
int lowWaterMark(PGconn *conn)
{
    int bytes = -1;
    socklen_t size = sizeof bytes;
    getsockopt(PQsocket(conn), SOL_SOCKET, SO_RCVLOWAT, &bytes, &size);
    return bytes;
}

// A long answer is read in large gulps; a pause of the server in the middle of it, and its end,
// still come through whole and at once, and the connection is left waking for any byte.
TEST_F(PgReader, ALongAnswerThatPausesComesWholeAndLeavesTheSocketAsItWas)
{
    struct Case {
        const char *what;
        const char *sql;
        int rows;
        double pause;
    };
    const Case cases[] = {
        {"short", "select i, repeat('x', 100) || i as t from generate_series(1, 20) i", 20, 0},
        {"long", "select i, repeat('x', 200) || i as t from generate_series(1, 40000) i", 40000, 0},
        {"long, a pause in the middle",
         "select i, repeat('x', 200) || i || case when i = 20000 then pg_sleep(0.4)::text else '' end as t"
         " from generate_series(1, 40000) i",
         40000, 0.4},
        {"long, a pause before the last rows",
         "select i, repeat('x', 200) || i || case when i = 39990 then pg_sleep(0.4)::text else '' end as t"
         " from generate_series(1, 40000) i",
         40000, 0.4},
    };
    for (const Case &c : cases) {
        QElapsedTimer took;
        took.start();
        const std::optional<db::RowSet> rs = db::pgCopyRows(conn, c.sql, true);
        const double seconds = took.nsecsElapsed() / 1e9;
        ASSERT_TRUE(rs.has_value()) << c.what;
        ASSERT_EQ(lowWaterMark(conn), 1) << c.what;
        ASSERT_EQ(rs->rowCount(), c.rows) << c.what;
        for (int r : {0, c.rows / 2 - 1, c.rows / 2, c.rows - 11, c.rows - 10, c.rows - 1}) {
            EXPECT_EQ(rs->toInt(r, 0), r + 1) << c.what;
            EXPECT_EQ(rs->text(r, 1), QStringLiteral("x").repeated(c.what[0] == 's' ? 100 : 200) + QString::number(r + 1))
                << c.what;
        }
        EXPECT_GE(seconds, c.pause) << c.what;
        EXPECT_LT(seconds, c.pause + 5) << c.what; // nothing waited for long after the last row
    }
    // the next statements' short answers come at once
    QElapsedTimer took;
    took.start();
    for (int i = 0; i < 20; ++i) {
        const std::optional<db::RowSet> one = db::pgCopyRows(conn, "select 1 as one", true);
        ASSERT_TRUE(one.has_value());
        EXPECT_EQ(one->toInt(0, 0), 1);
    }
    EXPECT_LT(took.elapsed(), 5000);
}

// Rows longer than the room left in a batch come in parts and are joined again, whether every row
// is long or long ones come between short ones.
TEST_F(PgReader, RowsLongerThanABatchsRoomComeWhole)
{
    struct Case {
        const char *what;
        const char *sql;
        int rows;
        int (*textLength)(int i);
        int (*bytesLength)(int i);
    };
    const Case cases[] = {
        {"every row long",
         "select i, repeat(chr(97 + i % 26), 300000 + i) as t, decode(repeat(lpad(to_hex(i), 2, '0'), 150000 + i), 'hex') as b"
         " from generate_series(1, 12) i",
         12, [](int i) { return 300000 + i; }, [](int i) { return 150000 + i; }},
        {"long rows among short ones",
         "select i, repeat(chr(97 + i % 26), case when i % 7 = 0 then 250000 + i else 1 + i % 50 end) as t,"
         " decode(repeat(lpad(to_hex(i % 256), 2, '0'), case when i % 7 = 0 then 150000 + i else 1 + i % 50 end), 'hex') as b"
         " from generate_series(1, 300) i",
         300, [](int i) { return i % 7 == 0 ? 250000 + i : 1 + i % 50; }, [](int i) { return i % 7 == 0 ? 150000 + i : 1 + i % 50; }},
    };
    for (const Case &c : cases) {
        const std::optional<db::RowSet> rs = db::pgCopyRows(conn, c.sql, true);
        ASSERT_TRUE(rs.has_value()) << c.what;
        ASSERT_EQ(rs->rowCount(), c.rows) << c.what;
        for (int r = 0; r < c.rows; ++r) {
            const int i = r + 1;
            ASSERT_EQ(rs->toInt(r, 0), i) << c.what;
            const std::string_view t = rs->utf8(r, 1);
            ASSERT_EQ(t.size(), size_t(c.textLength(i))) << c.what << ", row " << i;
            ASSERT_EQ(t.find_first_not_of(char('a' + i % 26)), std::string_view::npos) << c.what << ", row " << i;
            const std::string_view b = rs->utf8(r, 2);
            ASSERT_EQ(b.size(), size_t(c.bytesLength(i))) << c.what << ", row " << i;
            ASSERT_EQ(b.find_first_not_of(char(i % 256)), std::string_view::npos) << c.what << ", row " << i;
        }
    }
}

// A timestamp without a zone is the client's wall clock: each reads back as the system's own
// conversion gives it, on ordinary days, on the days the clocks change (every half hour of them,
// the hour that is skipped and the hour that comes twice included) and on days far apart, read
// in any order, through each read path.
TEST_F(PgReader, WallClockTimesReadAsTheSystemConvertsThem)
{
    const char *sql =
        "select t, t::text as shown from ("
        " select generate_series(timestamp '2024-03-30 22:00', timestamp '2024-04-01 02:00', interval '30 minutes') as t"
        " union all select generate_series(timestamp '2024-10-26 22:00', timestamp '2024-10-28 02:00', interval '30 minutes')"
        " union all select timestamp '1999-12-31 23:59:59.999' + (i * 7919) * interval '1 hour 7 minutes'"
        " from generate_series(0, 400) i"
        " union all select null) v order by md5(t::text)";
    // as the system converts the date and the time of the text the server shows
    auto expected = [](const QString &shown) {
        const QDate date = QDate::fromString(shown.left(10), QStringLiteral("yyyy-MM-dd"));
        QTime time = QTime::fromString(shown.mid(11, 8), QStringLiteral("HH:mm:ss"));
        if (shown.size() > 20)
            time = time.addMSecs(int(shown.mid(20).leftJustified(3, QLatin1Char('0')).toInt()));
        return QDateTime(date, time);
    };
    const std::optional<db::RowSet> binary = db::pgCopyRows(conn, sql, true);
    ASSERT_TRUE(binary.has_value());
    const QString bound = QStringLiteral("select * from (%1) q where :one = 1").arg(QString::fromUtf8(sql));
    const db::RowSet answer = db::pgExecute(conn, bound, {{QStringLiteral("one"), 1}}, true).rows;
    const db::RowSet general = generalPath(conn, QString::fromUtf8(sql), {}, true);
    for (const db::RowSet *rs : {&*binary, &answer, &general}) {
        ASSERT_GT(rs->rowCount(), 500);
        for (int r = 0; r < rs->rowCount(); ++r) {
            if (rs->isNull(r, 1)) {
                EXPECT_TRUE(rs->isNull(r, 0)) << r;
                continue;
            }
            const QString shown = rs->text(r, 1);
            // (a time in the hour the clocks skip reads as the system makes of it too)
            ASSERT_EQ(rs->column(0).ints[size_t(r)], expected(shown).toMSecsSinceEpoch()) << shown.toStdString();
        }
    }
}

TEST_F(PgReader, AnErrorWhileRowsComeIsTheServersAndTheSessionGoesOn)
{
    try {
        db::pgCopyRows(conn, "select 10 / (3 - i) as q from generate_series(1, 5) i", true);
        FAIL() << "no error";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("division by zero"))) << e.message().toStdString();
    }
    try {
        db::pgExecute(conn, QStringLiteral("select 10 / (:three - i) as q from generate_series(1, 5) i"), {{QStringLiteral("three"), 3}}, true);
        FAIL() << "no error";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("division by zero"))) << e.message().toStdString();
    }
    // the error comes after many rows, in one answer and while the rows come one by one (whole
    // batches of them decoded by then)
    for (const char *from : {"generate_series(1, 60000) i", "generate_series(1, 60000) i, pg_temp.expected_many() e"}) {
        try {
            db::pgExecute(conn, QStringLiteral("select i, 'rând ' || i as t, 10 / (:last - i) as q, i * 2 as d, i % 7 as m from ")
                              + QString::fromLatin1(from),
                          {{QStringLiteral("last"), 20000}}, true);
            FAIL() << "no error: " << from;
        } catch (const db::DbError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("division by zero"))) << e.message().toStdString();
        }
        EXPECT_EQ(PQtransactionStatus(conn), PQTRANS_IDLE) << from;
    }
    // ... and through COPY, many batches of rows decoded by then
    try {
        db::pgCopyRows(conn, "select i, repeat('rând ', 40) || i as t, 10 / (50000 - i) as q from generate_series(1, 60000) i", true);
        FAIL() << "no error";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("division by zero"))) << e.message().toStdString();
    }
    EXPECT_EQ(PQtransactionStatus(conn), PQTRANS_IDLE);
    // a value the columns cannot keep (NaN where the column has a scale) after many batches: the
    // rest of the answer is read and dropped
    try {
        db::pgCopyRows(conn, "select i, repeat('rând ', 40) || i as t,"
                             " case when i = 50000 then 'NaN'::numeric else i::numeric end::numeric(18,2) as n"
                             " from generate_series(1, 60000) i", true);
        FAIL() << "no error";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("NaN"))) << e.message().toStdString();
    }
    EXPECT_EQ(PQtransactionStatus(conn), PQTRANS_IDLE);
    ASSERT_EQ(lowWaterMark(conn), 1); // else the next short answer would never wake its reader
    const std::optional<db::RowSet> after = db::pgCopyRows(conn, "select 1 as one", true);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->toInt(0, 0), 1);
}

// A null keeps a zero in its column's values: a column set aside at once (where nulls leave the
// memory untouched), one on the heap, and one moved from the heap as it grows.
TEST(RowSetBuilder, NullsReadAsZeroWhereverTheColumnKeepsItsValues)
{
    for (size_t reserved : {size_t(0), size_t(400000)}) {
        db::RowSet::Builder b;
        b.addColumn(QStringLiteral("every_third"), ColType::Int);
        b.addColumn(QStringLiteral("real"), ColType::Double);
        b.addColumn(QStringLiteral("text"), ColType::Text);
        b.addColumn(QStringLiteral("middle"), ColType::Decimal, 2);
        b.reserve(reserved);
        const int rows = 300000;
        auto middle = [](int r) { return r >= 150000 && r < 151000; };
        for (int r = 0; r < rows; ++r) {
            if (r % 3 == 0) {
                b.setInt(0, r + 1);
                b.setDouble(1, r + 0.5);
                b.setBuffer(2, "x");
            } else {
                b.setNull(0);
                b.setNull(1);
                b.setNull(2);
            }
            if (middle(r))
                b.setInt(3, -r);
            else
                b.setNull(3);
            b.endRow();
        }
        const db::RowSet rs = b.finish();
        ASSERT_EQ(rs.rowCount(), rows);
        for (int r = 0; r < rows; ++r) {
            const bool value = r % 3 == 0;
            ASSERT_EQ(rs.isNull(r, 0), !value) << reserved << ", row " << r;
            ASSERT_EQ(rs.column(0).ints[size_t(r)], value ? r + 1 : 0) << reserved << ", row " << r;
            ASSERT_EQ(rs.column(1).doubles[size_t(r)], value ? r + 0.5 : 0.0) << reserved << ", row " << r;
            ASSERT_EQ(rs.text(r, 2), value ? QStringLiteral("x") : QString()) << reserved << ", row " << r;
            ASSERT_EQ(rs.isNull(r, 3), !middle(r)) << reserved << ", row " << r;
            ASSERT_EQ(rs.column(3).ints[size_t(r)], middle(r) ? -r : 0) << reserved << ", row " << r;
        }
    }
}

// An integer column keeps each value in the fewest bytes that hold all of them (one, two, three,
// four or eight) and widens at the first that needs more, value by value or a run at a time, on
// the heap or mapped at once; every value reads back as it was given, the ends of each width
// included.
TEST(RowSetBuilder, IntegersTakeTheFewestBytesThatHoldThem)
{
    const int rows = 120000;
    struct Case {
        int64_t first, second; // given in rows 100000 and 110000 (another run)
        int width;
    };
    const Case cases[] = {
        {-128, 127, 1},
        {128, 0, 2},
        {0, -129, 2},
        {-32768, 32767, 2},
        {32768, 0, 3},
        {0, -32769, 3},
        {-8388608, 8388607, 3},
        {8388608, 0, 4},
        {0, -8388609, 4},
        {INT32_MIN, INT32_MAX, 4},
        {int64_t(INT32_MAX) + 1, 0, 8},
        {0, int64_t(INT32_MIN) - 1, 8},
        {INT64_MIN, INT64_MAX, 8},
    };
    const int columns = int(std::size(cases));
    auto given = [&](int r, int col) -> std::optional<int64_t> {
        if (r % 7 == 0)
            return std::nullopt;
        if (r == 100000)
            return cases[col].first;
        if (r == 110000)
            return cases[col].second;
        return int64_t(r % 200) - 100;
    };
    for (size_t reserved : {size_t(0), size_t(400000)})
        for (bool runs : {false, true}) {
            db::RowSet::Builder b;
            for (int col = 0; col < columns; ++col)
                b.addColumn(QStringLiteral("c%1").arg(col), ColType::Int);
            b.reserve(reserved);
            for (int from = 0; from < rows; from += 256) {
                const int n = std::min(256, rows - from);
                for (int col = 0; col < columns; ++col) {
                    db::RowSet::Column &k = b.column(col);
                    int64_t run[256];
                    for (int t = 0; t < n; ++t) {
                        const std::optional<int64_t> v = given(from + t, col);
                        k.nulls.push_back(!v);
                        run[t] = v.value_or(0);
                        if (!runs) {
                            if (v)
                                k.ints.push_back(*v);
                            else
                                k.ints.push_zero();
                        }
                    }
                    if (runs)
                        k.ints.append(run, size_t(n));
                }
                b.endRows(n);
            }
            const db::RowSet rs = b.finish();
            const std::string what = std::to_string(reserved) + (runs ? ", runs" : ", values");
            ASSERT_EQ(rs.rowCount(), rows) << what;
            for (int col = 0; col < columns; ++col) {
                const db::IntArray &ints = rs.column(col).ints;
                EXPECT_EQ(ints.width(), cases[col].width) << what << ", column " << col;
                EXPECT_EQ(ints.bytes(), size_t(rows) * size_t(cases[col].width)) << what << ", column " << col;
                for (int r = 0; r < rows; ++r) {
                    const std::optional<int64_t> v = given(r, col);
                    ASSERT_EQ(rs.isNull(r, col), !v) << what << ", row " << r;
                    ASSERT_EQ(ints[size_t(r)], v.value_or(0)) << what << ", row " << r << ", column " << col;
                }
                // the values as kept read the same
                ints.visit([&](const auto &kept) {
                    for (int r = 0; r < rows; r += 13)
                        ASSERT_EQ(kept[size_t(r)], ints[size_t(r)]) << what << ", row " << r << ", column " << col;
                });
            }
        }
}

// A dictionary column keeps a code in one byte a row while it has fewer than 255 distinct values,
// two while fewer than 65535, four past that; nulls keep their place through each widening.
TEST(RowSetBuilder, DictionaryCodesWidenAsDistinctValuesGrow)
{
    // distinct 0: every value differs, and the column keeps its values one after another
    const struct {
        size_t distinct;
        int width;
    } cases[] = {{255, 1}, {256, 2}, {65535, 2}, {65536, 4}, {0, 0}};
    const int rows = 300000;
    auto given = [](int r, size_t distinct) -> std::optional<std::string> {
        if (r % 9 == 0)
            return std::nullopt;
        return "valoare " + std::to_string(distinct ? size_t(r / 4) % distinct : size_t(r));
    };
    // a row at a time (setBuffer), and a column at a time in runs that do not fall on the reader's
    // own steps (setTexts), as the COPY decoder gives them
    for (const bool inRuns : {false, true}) {
        db::RowSet::Builder b;
        for (const auto &c : cases)
            b.addColumn(QString::number(c.distinct), ColType::Text);
        b.reserve(rows);
        if (!inRuns) {
            for (int r = 0; r < rows; ++r) {
                for (int col = 0; col < int(std::size(cases)); ++col) {
                    const std::optional<std::string> v = given(r, cases[col].distinct);
                    if (v)
                        b.setBuffer(col, *v);
                    else
                        b.setNull(col);
                }
                b.endRow();
            }
        } else {
            const int run = 997;
            std::vector<std::optional<std::string>> kept;
            std::vector<std::string_view> views;
            for (int from = 0; from < rows; from += run) {
                const int n = std::min(run, rows - from);
                for (int col = 0; col < int(std::size(cases)); ++col) {
                    kept.clear();
                    views.clear();
                    for (int i = 0; i < n; ++i)
                        kept.push_back(given(from + i, cases[col].distinct));
                    for (const auto &v : kept)
                        views.push_back(v ? std::string_view(*v) : std::string_view());
                    b.setTexts(col, views.data(), size_t(n));
                }
                b.endRows(n);
            }
        }
        const db::RowSet rs = b.finish();
        ASSERT_EQ(rs.rowCount(), rows);
        for (int col = 0; col < int(std::size(cases)); ++col) {
            const db::RowSet::Column &k = rs.column(col);
            const std::string what = std::to_string(cases[col].distinct) + (inRuns ? " in runs" : " by rows");
            ASSERT_EQ(k.dictionary, cases[col].distinct != 0) << what;
            if (k.dictionary) {
                EXPECT_EQ(k.distinctCount(), cases[col].distinct);
                EXPECT_EQ(k.codes.width(), cases[col].width) << what;
            }
            for (int r = 0; r < rows; ++r) {
                const std::optional<std::string> v = given(r, cases[col].distinct);
                ASSERT_EQ(rs.isNull(r, col), !v) << what << ", row " << r;
                ASSERT_EQ(std::string(k.view(size_t(r))), v.value_or(std::string())) << what << ", row " << r;
            }
        }
    }
}

// Codes put in many at once take the width the largest of them needs, with the codes before them
// and the null rows (`none`) read back unchanged.
TEST(CodeArray, CodesPutInAtOnceWidenAsTheyNeed)
{
    const struct {
        uint32_t largest;
        int width;
    } cases[] = {{254, 1}, {255, 2}, {65534, 2}, {65535, 4}, {70000, 4}};
    for (const auto &c : cases) {
        db::CodeArray codes;
        codes.push_back(3);
        codes.push_back(db::CodeArray::none);
        const uint32_t more[] = {c.largest, db::CodeArray::none, 7, c.largest - 1};
        codes.append(more, std::size(more));
        EXPECT_EQ(codes.width(), c.width) << c.largest;
        const uint32_t expected[] = {3, db::CodeArray::none, c.largest, db::CodeArray::none, 7, c.largest - 1};
        ASSERT_EQ(codes.size(), std::size(expected));
        for (size_t i = 0; i < std::size(expected); ++i)
            EXPECT_EQ(codes[i], expected[i]) << c.largest << ", code " << i;
    }
}

// Null flags given one by one and in runs that start anywhere in a word read back the same, and a
// column keeps words only up to its last null.
TEST(BitArray, FlagsReadBackAndTakeWordsUpToTheLastSet)
{
    const size_t rows = 150000;
    const struct {
        const char *what;
        std::function<bool(size_t)> set;
        size_t words; // kept at the end
    } cases[] = {
        {"none", [](size_t) { return false; }, 0},
        {"first row", [](size_t r) { return r == 0; }, 1},
        {"last row", [](size_t r) { return r == rows - 1; }, (rows + 63) / 64},
        {"across a word", [](size_t r) { return r >= 100030 && r < 100100; }, 100100 / 64 + 1},
        {"every ninth", [](size_t r) { return r % 9 == 0; }, (rows - 1 - (rows - 1) % 9) / 64 + 1},
    };
    for (const auto &c : cases) {
        db::BitArray one, runs;
        for (size_t r = 0; r < rows; ++r)
            one.push_back(c.set(r));
        for (size_t from = 0, n = 37; from < rows; from += n, n = n % 200 + 53) {
            const size_t m = std::min(n, rows - from);
            db::BitArray::Run run(runs, m);
            for (size_t i = 0; i < m; ++i)
                run.add(i, c.set(from + i));
        }
        for (const db::BitArray *a : {&one, &runs}) {
            ASSERT_EQ(a->size(), rows) << c.what;
            EXPECT_EQ(a->bytes(), c.words * sizeof(uint64_t)) << c.what;
            for (size_t r = 0; r < rows; ++r)
                ASSERT_EQ((*a)[r], c.set(r)) << c.what << ", row " << r;
        }
    }
}

// The kernel's flags of the mapping that holds an address ("hg": asked for 2 MB pages); empty when
// no mapping holds it.
static std::string mappingFlags(const void *at)
{
    std::ifstream maps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    const auto a = reinterpret_cast<uintptr_t>(at);
    while (std::getline(maps, line)) {
        unsigned long from = 0, to = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2)
            inside = a >= from && a < to;
        if (inside && line.rfind("VmFlags:", 0) == 0)
            return line;
    }
    return {};
}

// A result the reader expects to be large: its columns are mapped from the first rows, so that one
// that outgrows the guess is never copied off the heap, and a column that has filled 2 MB asks for
// the system's 2 MB pages for the rest; a small column keeps small pages.
TEST(RowSetBuilder, LargeResultsAreMappedAtOnceAndLargeColumnsAskForLargePages)
{
    db::RowSet::Builder b;
    b.addColumn(QStringLiteral("id"), ColType::Int);
    b.addColumn(QStringLiteral("rare"), ColType::Int);
    b.addColumn(QStringLiteral("judet"), ColType::Text);
    b.reserve(70000);
    // where a column keeps its values (the ids take four bytes each from the first)
    auto at = [](const db::IntArray &ints) { return static_cast<const char *>(ints.data()); };
    const char *first = nullptr;
    const int rows = 1000000;
    for (int r = 0; r < rows; ++r) {
        b.setInt(0, 100000000 + int64_t(r) * 7);
        if (r < 1000)
            b.setInt(1, r);
        else
            b.setNull(1);
        b.setBuffer(2, r % 2 ? "Iași" : "Argeș");
        b.endRow();
        if (r == 0)
            first = at(b.column(0).ints);
        if ((b.rows() & 4095) == 0)
            b.prefault(65536);
    }
    const char *ids = at(b.column(0).ints);
    EXPECT_EQ(ids, first) << "the column was moved as it grew";
    EXPECT_NE(mappingFlags(ids + (size_t(7) << 20)).find(" hg"), std::string::npos)
        << "a column past 2 MB asks for large pages";
    EXPECT_EQ(mappingFlags(at(b.column(1).ints)).find(" hg"), std::string::npos)
        << "a column of a few values keeps small pages";
    const db::RowSet rs = b.finish();
    ASSERT_EQ(rs.rowCount(), rows);
    for (int r = 0; r < rows; r += 997) {
        ASSERT_EQ(rs.toInt(r, 0), 100000000 + int64_t(r) * 7) << r;
        ASSERT_EQ(rs.isNull(r, 1), r >= 1000) << r;
        ASSERT_EQ(rs.text(r, 2), r % 2 ? QStringLiteral("Iași") : QStringLiteral("Argeș")) << r;
    }
    EXPECT_EQ(rs.toInt(rows - 1, 0), 100000000 + int64_t(rows - 1) * 7);
}

TEST(PgReaderStatements, SideEffectsRunOnceAndEveryKindOfStatementStillWorks)
{
    db::TdmKUV dm;
    dm.configureConnections(pg().host, QStringLiteral("kuv1"), pg().port);
    dm.exec(Conn::pgConn, QStringLiteral("create temporary sequence copy_once"));
    const qint64 first = dm.query(Conn::pgConn, QStringLiteral("select nextval('copy_once') as n")).toInt(0, 0);
    EXPECT_EQ(dm.query(Conn::pgConn, QStringLiteral("select nextval('copy_once') as n")).toInt(0, 0), first + 1);

    EXPECT_EQ(dm.exec(Conn::pgConn, QStringLiteral("select 5 as x into temporary table copy_into")), 1);
    EXPECT_EQ(dm.query(Conn::pgConn, QStringLiteral("select x from copy_into")).toInt(0, 0), 5);
    EXPECT_EQ(dm.query(Conn::pgConn, QStringLiteral("insert into copy_into values (6) returning x")).toInt(0, 0), 6);
    EXPECT_EQ(dm.query(Conn::pgConn, QStringLiteral("select x from copy_into where x = :x"), {{QStringLiteral("x"), 6}}).rowCount(), 1);
    EXPECT_EQ(dm.query(Conn::pgConn, QStringLiteral("select nextval('copy_once') + :n as n"), {{QStringLiteral("n"), 0}}).toInt(0, 0), first + 2);

    // inside a transaction of the session's own
    dm.exec(Conn::pgConn, QStringLiteral("begin"));
    dm.exec(Conn::pgConn, QStringLiteral("insert into copy_into values (7)"));
    EXPECT_EQ(dm.query(Conn::pgConn, QStringLiteral("select count(*) as n from copy_into")).toInt(0, 0), 3);
    dm.exec(Conn::pgConn, QStringLiteral("rollback"));
    EXPECT_EQ(dm.query(Conn::pgConn, QStringLiteral("select count(*) as n from copy_into")).toInt(0, 0), 2);
}
