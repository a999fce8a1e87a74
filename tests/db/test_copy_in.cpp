// Rows sent to the server with COPY ... FROM STDIN through the database thread.

#include "db/copy_in.h"
#include "db/dm_kuv.h"
#include "test_support.h"

#include <QThread>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A temporary table belongs to the session that created it, so each load that must succeed and its
// check run on pgConn, where makeTable created the table.
class CopyIn : public testing_support::ConnectedTest {
protected:
    // The given definitions follow "nr integer, ", so they must not start with a comma; nr gives
    // the rows an order to be read back in.
    void makeTable(const QString &columns)
    {
        dm->exec(db::Conn::pgConn, u"create temporary table incarcare (nr integer, "_s + columns + u")"_s);
    }
};

TEST_F(CopyIn, EveryTextArrivesAsItWasAndNullStaysApartFromEmpty)
{
    // The risky texts are those the COPY text format gives a meaning: tab and newline part columns
    // and rows, a backslash escapes, and a bare \N stands for null. The third-last line of
    // reasoning is the first pair, a null QString beside an empty one.
    const QStringList values = {
        QString(),        u""_s,           u"tab\there"_s,   u"rand\nnou"_s,     u"cr\rlf\r\n"_s,
        u"c:\\cale\\"_s,  u"\\N"_s,        u"\\t literal"_s, u"ăîșțâ ĂÎȘȚÂ"_s, u"  margini  "_s,
        u"un \"citat\""_s, u"punct;virgula"_s,
    };
    makeTable(u"v text"_s);
    db::CopyRows rows;
    for (qsizetype i = 0; i < values.size(); ++i)
        rows.addRow({QString::number(i), values[i]});
    EXPECT_EQ(dm->db().copyIn(db::Conn::pgConn, u"copy pg_temp.incarcare (nr, v) from stdin"_s, rows), values.size());

    const db::RowSet back = dm->query(db::Conn::pgConn, u"select v, v is null from pg_temp.incarcare order by nr"_s);
    ASSERT_EQ(back.rowCount(), values.size());
    for (int i = 0; i < back.rowCount(); ++i) {
        // Qt compares a null QString equal to an empty one, so the null flag from the server is
        // checked apart from the text.
        EXPECT_EQ(back.value(i, 1).toBool(), values[i].isNull()) << i;
        if (!values[i].isNull()) {
            EXPECT_EQ(back.value(i, 0).toString(), values[i]) << i;
        }
    }
}

TEST_F(CopyIn, ProgressAfterEveryBatchOnTheCallersThreadBeforeTheCallReturns)
{
    makeTable(u"a text, b text"_s);
    // With batches of 1000, the 2500 rows go as 1000, 1000 and 500, and the callback gets the
    // running totals 1000, 2000 and 2500.
    db::CopyRows loaded(1000);
    // Every seventh row has a null b, which makes 2500 / 7 = 357 nulls in integer division.
    for (int i = 1; i <= 2500; ++i)
        loaded.addRow({QString::number(i), u"r%1"_s.arg(i), i % 7 ? u"x"_s : QString()});
    QList<qint64> seen;
    bool onCaller = true;
    QThread *caller = QThread::currentThread();
    const qint64 n = dm->db().copyIn(db::Conn::pgConn, u"copy pg_temp.incarcare (nr, a, b) from stdin"_s, loaded,
                                     [&](qint64 sent) {
                                         seen << sent;
                                         onCaller = onCaller && QThread::currentThread() == caller;
                                     });
    EXPECT_EQ(n, 2500);
    EXPECT_EQ(seen, (QList<qint64>{1000, 2000, 2500}));
    EXPECT_TRUE(onCaller);
    const db::RowSet check = dm->query(
        db::Conn::pgConn,
        u"select min(nr), max(nr), count(distinct nr), count(*) filter (where b is null), "
        "bool_and(a = 'r' || nr) from pg_temp.incarcare"_s);
    // Minimum 1, maximum 2500, 2500 distinct numbers and 2500 rows reported by copyIn leave no
    // room for a row lost or doubled between batches.
    EXPECT_EQ(check.value(0, 0).toInt(), 1);
    EXPECT_EQ(check.value(0, 1).toInt(), 2500);
    EXPECT_EQ(check.value(0, 2).toInt(), 2500);
    EXPECT_EQ(check.value(0, 3).toInt(), 2500 / 7);
    EXPECT_TRUE(check.value(0, 4).toBool());
}

TEST_F(CopyIn, ARefusedRowLoadsNothingAndTheSessionGoesOn)
{
    makeTable(u"v text"_s);
    // Batches of two put the refused row in the second one, so the count of 0 below shows that the
    // full first batch is not kept either.
    db::CopyRows rows(2);
    rows.addRow({u"1"_s, u"bun"_s});
    rows.addRow({u"2"_s, u"bun"_s});
    rows.addRow({u"trei"_s, u"rau"_s});
    try {
        dm->db().copyIn(db::Conn::pgConn, u"copy pg_temp.incarcare (nr, v) from stdin"_s, rows);
        FAIL() << "a row the server refuses must fail the load";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.message().contains(u"trei"_s)) << e.message().toStdString();
    }
    EXPECT_EQ(dm->query(db::Conn::pgConn, u"select count(*) from pg_temp.incarcare"_s).value(0, 0).toInt(), 0);
    // a statement the server refuses before any row is sent
    EXPECT_THROW(dm->db().copyIn(db::Conn::pgConn, u"copy pg_temp.nu_exista (v) from stdin"_s, rows), db::DbError);
    EXPECT_EQ(dm->query(db::Conn::pgConn, u"select 'inca aici'"_s).value(0, 0).toString(), u"inca aici"_s);
}

TEST_F(CopyIn, NeedsADirectConnection)
{
    db::CopyRows rows;
    rows.addRow({u"1"_s});
    EXPECT_THROW(dm->db().copyIn(db::Conn::conKUV, u"copy incarcare (nr) from stdin"_s, rows), db::DbError);
}

} // namespace
