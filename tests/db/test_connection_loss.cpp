#include "analyses/base/analysis_form.h"
#include "db/database.h"
#include "db/db_error.h"
#include "db/dm_kuv.h"
#include "forms/all_forms.h"
#include "platform/clock.h"
#include "shell/login_state.h"
#include "test_support.h"
#include "ui/date_edit.h"
#include "ui/editable_dataset.h"
#include "ui/form_registry.h"
#include "ui/nomenclature_decl.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using db::Conn;
using db::TdmKUV;
using testing_support::Harness;

namespace {

// The cluster of this file's own (scripts/pg into its state folder), so that restarting it
// disturbs no other test.
struct OwnCluster {
    QString host;
    QString port;
};

OwnCluster ownCluster()
{
    QFile env(QStringLiteral(KUV_PG_RESTART_STATE "/pg.env"));
    OwnCluster c;
    if (env.open(QIODevice::ReadOnly))
        for (const QByteArray &line : env.readAll().split('\n')) {
            if (line.startsWith("KUV_PG_HOST="))
                c.host = QString::fromUtf8(line.mid(12));
            if (line.startsWith("KUV_PG_PORT="))
                c.port = QString::fromUtf8(line.mid(12));
        }
    return c;
}

// Stops the server (its sessions are told and closed) and starts it again on the same port.
bool restartServer()
{
    QProcess p;
    p.start(QStringLiteral("bash"), {QStringLiteral(KUV_PG_SCRIPT), QStringLiteral("restart"), QStringLiteral(KUV_PG_RESTART_STATE)});
    return p.waitForFinished(90000) && p.exitCode() == 0;
}

QString reopened(Conn c)
{
    return QStringLiteral("Legatura cu serverul bazei de date (%1) s-a intrerupt si a fost refacuta; comanda a fost "
                          "executata din nou.")
        .arg(db::connName(c));
}

} // namespace

// The server stopped and started again under a running client: the first statement of each
// connection finds its session gone, reopens it and runs on the new one, saying so once; a write
// is done once; a transaction open across the restart is gone, its statement is not run and the
// error says so, and the connection works again after.
TEST(ConnectionLoss, EveryConnectionReopensAfterTheServerRestarts)
{
    const OwnCluster cluster = ownCluster();
    ASSERT_FALSE(cluster.port.isEmpty()) << "no cluster in " KUV_PG_RESTART_STATE;
    Harness h;
    TdmKUV dm;
    dm.configureConnections(cluster.host, QStringLiteral("kuv1"), cluster.port);
    dm.exec(Conn::pgConn, QStringLiteral("create table if not exists restart_probe(n int)"));
    dm.exec(Conn::pgConn, QStringLiteral("delete from restart_probe"));
    for (Conn c : {Conn::pgConnGrid, Conn::conKUV, Conn::conKuv_mgm, Conn::pgConnMgm})
        dm.query(c, QStringLiteral("select 1"));
    dm.exec(Conn::pgConnMgm, QStringLiteral("begin"));
    dm.query(Conn::pgConnMgm, QStringLiteral("select 1"));
    ASSERT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();

    ASSERT_TRUE(restartServer());

    const struct {
        const char *what;
        Conn conn;
        std::function<void()> act;
    } steps[] = {
        {"a search", Conn::pgConnGrid,
         [&] {
             const db::RowSet rows = dm.query(Conn::pgConnGrid, QStringLiteral("select moneda from moneda where moneda = :m"),
                                              {{QStringLiteral("m"), QStringLiteral("EUR")}});
             EXPECT_EQ(rows.rowCount(), 1);
         }},
        {"an ODBC query", Conn::conKUV,
         [&] { EXPECT_GT(dm.query(Conn::conKUV, QStringLiteral("select count(*) from moneda")).toInt(0, 0), 0); }},
        {"an ODBC query of kuv_mgm", Conn::conKuv_mgm,
         [&] { EXPECT_EQ(dm.query(Conn::conKuv_mgm, QStringLiteral("select 2")).toInt(0, 0), 2); }},
        {"a write", Conn::pgConn,
         [&] {
             EXPECT_EQ(dm.exec(Conn::pgConn, QStringLiteral("insert into restart_probe values (:n)"), {{QStringLiteral("n"), 1}}), 1);
             EXPECT_EQ(dm.query(Conn::pgConn, QStringLiteral("select count(*) from restart_probe")).toInt(0, 0), 1);
         }},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        h.sink->shown.clear();
        try {
            step.act();
        } catch (const db::DbError &e) {
            ADD_FAILURE() << e.message().toStdString();
        }
        EXPECT_EQ(h.sink->texts(), QStringList{reopened(step.conn)});
        // the new session serves the next statement without a word
        h.sink->shown.clear();
        EXPECT_EQ(dm.query(step.conn, QStringLiteral("select 3")).toInt(0, 0), 3);
        EXPECT_TRUE(h.sink->shown.empty());
    }

    h.sink->shown.clear();
    try {
        dm.exec(Conn::pgConnMgm, QStringLiteral("select 4"));
        ADD_FAILURE() << "a statement of a lost transaction ran";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.message().endsWith(QStringLiteral(
            "Legatura cu serverul bazei de date (pgConnMgm) s-a intrerupt si a fost refacuta; tranzactia in curs s-a "
            "pierdut, iar comanda nu a fost executata.")))
            << e.message().toStdString();
    }
    dm.exec(Conn::pgConnMgm, QStringLiteral("rollback"));
    EXPECT_EQ(dm.query(Conn::pgConnMgm, QStringLiteral("select 5")).toInt(0, 0), 5);
    EXPECT_TRUE(h.sink->shown.empty());
}

// A server that takes the connection and never answers: the connect gives up with a message within
// the connection's time-out (the company connections' own, and an ODBC connection's), instead of
// waiting for ever.
TEST(ConnectionLoss, ASilentServerEndsTheConnectWithAMessageWithinTheTimeOut)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QList<QTcpSocket *> taken; // held open, never answered
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *s = silent.nextPendingConnection())
            taken << s;
    });
    const struct {
        Conn conn;
        int odbcTimeoutSec; // 0: as start-up configures it
        int fromMs, toMs;
    } cases[] = {{Conn::pgConn, 0, 9000, 16000}, {Conn::pgConnMgmGrid, 0, 9000, 16000}, {Conn::conKUV, 2, 1500, 8000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(db::connName(c.conn).toStdString());
        TdmKUV dm;
        dm.configureConnections(QStringLiteral("127.0.0.1"), QStringLiteral("kuv1"), QString::number(silent.serverPort()));
        if (c.odbcTimeoutSec) {
            db::ConnSettings s = dm.db().settings(c.conn);
            s.connectTimeoutSec = c.odbcTimeoutSec;
            dm.db().configure(c.conn, s);
        }
        // a connect without a time-out is let go after 30 s, so that the test ends
        QTimer giveUp;
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, [&] {
            for (QTcpSocket *s : std::as_const(taken))
                s->abort();
        });
        giveUp.start(30000);
        QElapsedTimer t;
        t.start();
        try {
            dm.query(c.conn, QStringLiteral("select 1"));
            ADD_FAILURE() << "connected to a silent server";
        } catch (const db::DbError &e) {
            EXPECT_FALSE(e.message().isEmpty());
        }
        EXPECT_GE(t.elapsed(), c.fromMs);
        EXPECT_LT(t.elapsed(), c.toMs);
        giveUp.stop();
        qDeleteAll(taken);
        taken.clear();
    }
}

// What the operator does after the server came back, on the forms themselves: the sales analysis
// opened as the menu opens it searches, and a partner changed as the card changes it is written,
// each after at most the message that its connection was restored.
TEST(ConnectionLoss, ASearchAMenuAnalysisAndACardPostWorkAfterTheServerRestarts)
{
    const OwnCluster cluster = ownCluster();
    ASSERT_FALSE(cluster.port.isEmpty()) << "no cluster in " KUV_PG_RESTART_STATE;
    Harness h;
    TdmKUV dm;
    dm.configureConnections(cluster.host, QStringLiteral("kuv1"), cluster.port);
    dm.configureKuvGen(cluster.host, cluster.port);
    shell::gl().glUser = QStringLiteral("KUV");
    forms::registerAllForms();
    struct Cleanup {
        ~Cleanup() { ui::FormRegistry::instance().destroyInstances(); }
    } cleanup;

    // the demo's documents cover the twelve months up to the day it was loaded
    const QDate today = platform::today();
    const QDate start(today.year(), today.month(), 1);
    auto *sales = ui::FormRegistry::instance().get<analyses::AnalysisForm>(QStringLiteral("TfrmAnaliza_Vanzari"));
    ASSERT_TRUE(sales);
    const auto search = [&] {
        sales->dataIncep()->setDate(start.addMonths(-2));
        sales->dataSf()->setDate(start.addDays(-1));
        sales->Cauta();
        return sales->rows().rowCount();
    };
    ui::showWindow(sales);
    const int found = search();
    ASSERT_GT(found, 0) << h.sink->texts().join(QLatin1Char('|')).toStdString();

    const QString partner = dm.query(Conn::pgConn, QStringLiteral("select min(partener) from partener")).text(0, 0);
    ui::EditableDataset card(ui::table(QStringLiteral("partener"), QStringLiteral("select * from partener where partener = :ppartener")));
    card.setParam(QStringLiteral("ppartener"), partner);
    card.open();
    ASSERT_EQ(card.rowCount(), 1);
    ASSERT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();

    ASSERT_TRUE(restartServer());

    EXPECT_EQ(search(), found);
    card.setField(QStringLiteral("partener_obs"), QStringLiteral("scris după repornire"));
    card.post();
    EXPECT_FALSE(card.isEditing());
    EXPECT_EQ(dm.query(Conn::pgConn, QStringLiteral("select partener_obs from partener where partener = :p"),
                       {{QStringLiteral("p"), partner}})
                  .text(0, 0),
              QStringLiteral("scris după repornire"));
    // nothing but the news of restored connections
    for (const QString &text : h.sink->texts())
        EXPECT_TRUE(text.startsWith(QStringLiteral("Legatura cu serverul bazei de date ("))) << text.toStdString();
    sales->close();
}
