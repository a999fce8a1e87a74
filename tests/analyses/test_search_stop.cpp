#include "analyses/base/analysis_form.h"
#include "db/dm_kuv.h"
#include "shell/login_state.h"
#include "test_support.h"
#include "ui/data_grid.h"
#include "window_events.h"

#include <libpq-fe.h>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using analyses::AnalysisForm;
using analyses::AnalysisSpec;
using analyses::SearchKind;
using db::Conn;
using testing_support::pg;

namespace {

AnalysisSpec currencySpec(Conn conn, SearchKind kind = SearchKind::Busy)
{
    AnalysisSpec s;
    s.className = QStringLiteral("TfrmTestOprire");
    s.componentName = QStringLiteral("frmTestOprire");
    s.caption = QStringLiteral("Test oprire");
    s.sql = QStringLiteral("select moneda from moneda order by moneda");
    s.conn = conn;
    s.writeDataList = false;
    s.period = analyses::PeriodDefault::AccountingDates;
    s.search = kind;
    s.totals = {.sql = QStringLiteral("select count(*) as nr from moneda"), .boxes = {{.caption = QStringLiteral("Nr="), .field = QStringLiteral("nr")}}};
    return s;
}

// A session of its own that holds a table locked, so that a search reading it waits on the server
// as on a backend that stops answering; the lock goes with release() or at the end.
class TableLock {
public:
    TableLock(const QString &database, const char *table)
    {
        const QByteArray info = QStringLiteral("host=%1 port=%2 dbname=%3 user=kuv password=tizvab")
                                    .arg(pg().host, pg().port, database)
                                    .toUtf8();
        m_conn = PQconnectdb(info.constData());
        EXPECT_EQ(PQstatus(m_conn), CONNECTION_OK) << PQerrorMessage(m_conn);
        exec("begin");
        exec(QByteArray("lock table ") + table + " in access exclusive mode");
    }
    ~TableLock()
    {
        release();
        PQfinish(m_conn);
    }
    void release()
    {
        if (PQtransactionStatus(m_conn) != PQTRANS_IDLE)
            exec("rollback");
    }

private:
    void exec(const QByteArray &sql) { PQclear(PQexec(m_conn, sql.constData())); }
    PGconn *m_conn;
};

} // namespace

class SearchStop : public testing_support::ConnectedTest {
protected:
    void SetUp() override
    {
        ConnectedTest::SetUp();
        shell::gl().glData_co = QDateTime(QDate(2024, 3, 1), QTime(0, 0));
        shell::gl().glData_co_sf = QDateTime(QDate(2024, 3, 31), QTime(0, 0));
    }
};

// Escape during a search that waits on the server asks whether to stop it; "Da" cancels the
// statement on the server (natively or through the ODBC driver), the grid keeps the rows it had
// and the totals boxes theirs,
// the form says the search was stopped, and the next search runs on the same sessions. So under the
// busy bar and under the hourglass.
TEST_F(SearchStop, EscapeAndDaStopTheSearchKeepingThePreviousRows)
{
    const struct {
        Conn conn;
        SearchKind kind;
    } cases[] = {{Conn::pgConnGrid, SearchKind::Busy}, {Conn::conKUV, SearchKind::Busy}, {Conn::pgConnGrid, SearchKind::Cursor}};
    for (const auto &c : cases) {
        SCOPED_TRACE(db::connName(c.conn).toStdString() + (c.kind == SearchKind::Busy ? " busy bar" : " hourglass"));
        h.sink->shown.clear();
        h.sink->questions.clear();
        AnalysisForm f(currencySpec(c.conn, c.kind));
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        f.Cauta();
        const int before = f.rows().rowCount();
        ASSERT_GT(before, 0) << h.sink->texts().join(QLatin1Char('|')).toStdString();
        const QString total = f.totalsBox(QStringLiteral("nr"))->text();
        ASSERT_FALSE(total.isEmpty());

        TableLock lock(db.name(), "moneda");
        h.sink->answers = {true};
        QTimer::singleShot(300, &f, [&f] { testing_support::queueKey(f.windowHandle(), Qt::Key_Escape); });
        // without a way to stop it the search would wait here until the lock goes
        QTimer::singleShot(10000, &f, [&lock] { lock.release(); });
        QElapsedTimer t;
        t.start();
        f.Cauta();
        EXPECT_LT(t.elapsed(), 8000);
        EXPECT_EQ(h.sink->questions, QStringList{QStringLiteral("Opriti cautarea?")});
        EXPECT_EQ(h.sink->texts(), QStringList{QStringLiteral("Cautarea a fost oprita.")});
        EXPECT_EQ(f.rows().rowCount(), before);
        EXPECT_EQ(f.grid()->visibleRowCount(), before);
        EXPECT_EQ(f.totalsBox(QStringLiteral("nr"))->text(), total);
        EXPECT_TRUE(f.isVisible());

        lock.release();
        h.sink->shown.clear();
        f.Cauta();
        EXPECT_EQ(h.sink->texts(), QStringList());
        EXPECT_EQ(f.rows().rowCount(), before);
    }
}

// The window's close request during the search asks the same; "Nu" lets the search go on to its
// rows, and the window stays open.
TEST_F(SearchStop, CloseRequestAndNuLetTheSearchFinish)
{
    AnalysisForm f(currencySpec(Conn::pgConnGrid));
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    TableLock lock(db.name(), "moneda");
    h.sink->answers = {false};
    QTimer::singleShot(300, &f, [&f] { testing_support::queueCloseRequest(f.windowHandle()); });
    QTimer::singleShot(1500, &f, [&lock] { lock.release(); });
    f.Cauta();
    QTest::qWait(100);
    EXPECT_EQ(h.sink->questions, QStringList{QStringLiteral("Opriti cautarea?")});
    EXPECT_EQ(h.sink->texts(), QStringList());
    EXPECT_GT(f.rows().rowCount(), 0);
    EXPECT_TRUE(f.isVisible());
}
