// The pivot engine on the rows of "Analiza Evolutie Vanzari" (the sales pivot's query over the
// million-line demo): rows grupa_articol, partener, column doc_luna, the sum of val_poz_lei, every
// total; against the same cells by the server's GROUP BY GROUPING SETS, then a moved field, then
// expand and collapse all against the grid's grouping of the same rows. Prints "name value" lines;
// the pivot's first build of the process (pivot_first_s) apart from the best of the rebuilds after it.
//
//   kuv_bench_pivot --port N --start YYYY-MM-DD --end YYYY-MM-DD [--host H] [--database D] [--repeat N]
//
// Leaves the four columns in the table bench_pivot_rows for pandas (bench/pandas_pivot.py).

#include "analyses/pivot/pivot_queries.h"
#include "bench_common.h"
#include "db/dm_kuv.h"
#include "platform/application.h"
#include "shell/login_state.h"
#include "ui/data_grid.h"
#include "ui/grid_engine.h"
#include "ui/grid_source.h"
#include "ui/pivot_engine.h"
#include "ui/pivot_grid.h"

#include <QElapsedTimer>
#include <QMap>

#include <libpq-fe.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

using bench::report;

struct Options {
    QString host = QStringLiteral("127.0.0.1");
    int port = 0;
    QString database = QStringLiteral("kuv1");
    QDate start;
    QDate end;
    int repeat = 3;
};

double best(int n, const std::function<void()> &prepare, const std::function<void()> &fn)
{
    double least = std::numeric_limits<double>::max();
    for (int i = 0; i < n; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer t;
        t.start();
        fn();
        least = std::min(least, t.nsecsElapsed() / 1e9);
    }
    return least;
}

// A libpq connection of our own for the server's figures.
class Pg {
public:
    explicit Pg(const Options &o)
    {
        const QByteArray info = QStringLiteral("host=%1 port=%2 dbname=%3 user=kuv password=tizvab application_name=bench_pivot")
                                    .arg(o.host).arg(o.port).arg(o.database).toUtf8();
        m_conn = PQconnectdb(info.constData());
        if (PQstatus(m_conn) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(m_conn));
    }
    ~Pg() { PQfinish(m_conn); }
    std::vector<std::vector<QString>> rows(const QString &sql)
    {
        PGresult *r = PQexec(m_conn, sql.toUtf8().constData());
        const ExecStatusType st = PQresultStatus(r);
        if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) {
            const std::string e = PQresultErrorMessage(r);
            PQclear(r);
            throw std::runtime_error(e);
        }
        std::vector<std::vector<QString>> out(size_t(PQntuples(r)));
        for (int t = 0; t < PQntuples(r); ++t)
            for (int c = 0; c < PQnfields(r); ++c)
                out[size_t(t)].push_back(PQgetisnull(r, t, c) ? QString() : QString::fromUtf8(PQgetvalue(r, t, c)));
        PQclear(r);
        return out;
    }

private:
    PGconn *m_conn = nullptr;
};

bool near(const QString &a, const QString &b)
{
    return std::fabs(a.toDouble() - b.toDouble()) < 0.005;
}

int run(const Options &o)
{
    shell::gl().glUser = QStringLiteral("KUV");
    db::TdmKUV dm;
    dm.configureConnections(o.host, o.database, QString::number(o.port));
    Pg pg(o);

    // The period of the whole demo, written for this process (its connections) and for ours.
    const QString period = QStringLiteral("update data_list set data_incep = '%1', data_sf = '%2', moneda_raportare = 'Lei', "
                                          "curs_raportare = 1")
                               .arg(o.start.toString(Qt::ISODate), o.end.toString(Qt::ISODate));
    dm.exec(db::Conn::pgConnGrid, period); // the view's trigger writes this client's row
    pg.rows(period);

    const QString sql = QString::fromUtf8(analyses::pivot::vanzariPivotQuery);
    QElapsedTimer t;
    t.start();
    const db::RowSet rows = dm.query(db::Conn::pgConnGrid, sql);
    report("pivot_load_s", t.nsecsElapsed() / 1e9);
    report("pivot_rows", rows.rowCount());

    ui::RowSetSource source;
    source.setRows(rows);

    // 1. The pivot: grouping and every sum, then the lines of both axes as shown.
    ui::PivotEngine engine;
    engine.setSource(&source);
    const int fGrupa = engine.addField({.column = QStringLiteral("grupa_articol"), .area = ui::PivotArea::Row});
    const int fPartener = engine.addField({.column = QStringLiteral("partener"), .area = ui::PivotArea::Row});
    const int fLuna = engine.addField({.column = QStringLiteral("doc_luna"), .area = ui::PivotArea::Column});
    engine.addField({.column = QStringLiteral("val_poz_lei"), .area = ui::PivotArea::Data});
    engine.moveField(fGrupa, ui::PivotArea::Row, 0);
    engine.moveField(fPartener, ui::PivotArea::Row, 1);
    engine.moveField(fLuna, ui::PivotArea::Column, 0);
    size_t lineCount = 0;
    auto pivot = [&] {
        engine.rebuild();
        lineCount = engine.lines(ui::PivotEngine::Rows).size() + engine.lines(ui::PivotEngine::Columns).size();
    };
    {
        // what the operator waits for: the first build of this process, over values no earlier
        // build has touched
        const double cpu = bench::cpuSeconds();
        QElapsedTimer f;
        f.start();
        pivot();
        report("pivot_first_s", f.nsecsElapsed() / 1e9);
        report("pivot_first_cpu_s", bench::cpuSeconds() - cpu);
    }
    report("pivot_engine_s", best(o.repeat, {}, pivot));
    report("pivot_lines", double(lineCount));
    report("pivot_row_groups", double(engine.nodes(ui::PivotEngine::Rows).size()));

    // The server: the same cells from the same rows in a table (as loaded), and once from the query.
    pg.rows(QStringLiteral("drop table if exists bench_pivot_rows"));
    pg.rows(QStringLiteral("create unlogged table bench_pivot_rows as select grupa_articol, partener, doc_luna, val_poz_lei from (%1) q")
                .arg(sql));
    pg.rows(QStringLiteral("analyze bench_pivot_rows"));
    const QString sets = QStringLiteral(
        "select grouping(grupa_articol, partener, doc_luna), grupa_articol, partener, doc_luna, sum(val_poz_lei) from %1 "
        "group by grouping sets ((grupa_articol, partener, doc_luna), (grupa_articol, partener), (grupa_articol, doc_luna), "
        "(grupa_articol), (doc_luna), ())");
    std::vector<std::vector<QString>> server;
    {
        // the server's first run over the new table, from the statement's sending to its rows
        QElapsedTimer f;
        f.start();
        server = pg.rows(sets.arg(QStringLiteral("bench_pivot_rows")));
        report("pivot_server_first_s", f.nsecsElapsed() / 1e9);
    }
    report("pivot_server_s", best(o.repeat, {}, [&] { server = pg.rows(sets.arg(QStringLiteral("bench_pivot_rows"))); }));
    report("pivot_server_cells", double(server.size()));
    {
        QElapsedTimer q;
        q.start();
        pg.rows(sets.arg(QStringLiteral("(%1) q").arg(sql)));
        report("pivot_server_query_s", q.nsecsElapsed() / 1e9);
    }

    // The totals on both sides: the grand total, every month's, every article group's.
    {
        QMap<QString, QString> byServer; // "g|value" (grouping bits and the group's key) -> sum
        for (const auto &r : server) {
            const int bits = r[0].toInt();
            if (bits == 7)
                byServer[QStringLiteral("all")] = r[4];
            else if (bits == 6)
                byServer[QStringLiteral("luna|") + r[3]] = r[4];
            else if (bits == 3)
                byServer[QStringLiteral("grupa|") + r[1]] = r[4];
        }
        bool same = near(engine.cell(0, 0, 0).toString(), byServer.value(QStringLiteral("all")));
        int checked = 1;
        const auto &cols = engine.nodes(ui::PivotEngine::Columns);
        for (int c : cols[0].children) {
            same = same && near(engine.cell(0, c, 0).toString(), byServer.value(QStringLiteral("luna|") + cols[size_t(c)].value.toString()));
            ++checked;
        }
        const auto &rowNodes = engine.nodes(ui::PivotEngine::Rows);
        for (int g : rowNodes[0].children) {
            same = same && near(engine.cell(g, 0, 0).toString(), byServer.value(QStringLiteral("grupa|") + rowNodes[size_t(g)].value.toString()));
            ++checked;
        }
        report("pivot_totals_checked", checked);
        report("pivot_totals_match", same ? 1 : 0);
        report("pivot_grand_total", engine.cell(0, 0, 0).toDouble());
        if (!same)
            std::fprintf(stderr, "kuv_bench_pivot: the engine's totals differ from the server's\n");
    }

    // 2. A moved field: doc_luna from the columns to the rows, between the group and the partner.
    report("pivot_moved_engine_s", best(o.repeat, [&] {
        engine.moveField(fLuna, ui::PivotArea::Column, 0);
        engine.rebuild();
    }, [&] {
        engine.moveField(fLuna, ui::PivotArea::Row, 1);
        engine.rebuild();
        engine.lines(ui::PivotEngine::Rows);
        engine.lines(ui::PivotEngine::Columns);
    }));
    const QString movedSets = QStringLiteral(
        "select grupa_articol, doc_luna, partener, sum(val_poz_lei) from bench_pivot_rows "
        "group by grouping sets ((grupa_articol, doc_luna, partener), (grupa_articol, doc_luna), (grupa_articol), ())");
    report("pivot_moved_server_s", best(o.repeat, {}, [&] { pg.rows(movedSets); }));
    engine.moveField(fLuna, ui::PivotArea::Column, 0);
    engine.rebuild();

    // 3. Expand and collapse all (the lines of the axes as shown) against the grid's grouping of the
    // same rows by grupa_articol and partener with the sum of val_poz_lei.
    report("pivot_collapse_all_s", best(o.repeat, [&] { engine.setAllExpanded(true); engine.lines(ui::PivotEngine::Rows); }, [&] {
        engine.setAllExpanded(false);
        engine.lines(ui::PivotEngine::Rows);
        engine.lines(ui::PivotEngine::Columns);
    }));
    report("pivot_expand_all_s", best(o.repeat, [&] { engine.setAllExpanded(false); engine.lines(ui::PivotEngine::Rows); }, [&] {
        engine.setAllExpanded(true);
        engine.lines(ui::PivotEngine::Rows);
        engine.lines(ui::PivotEngine::Columns);
    }));
    {
        ui::GridEngine grouping;
        grouping.setSource(&source);
        grouping.setGroupBy({QStringLiteral("grupa_articol"), QStringLiteral("partener")});
        const int c = rows.indexOf(QStringLiteral("val_poz_lei"));
        report("pivot_grid_group_engine_s", best(o.repeat, {}, [&] {
            grouping.rebuild();
            for (const auto &g : grouping.groups())
                grouping.summary(c, ui::SummaryKind::Sum, g.first, g.last);
        }));
    }
    {
        ui::DataGrid grid;
        grid.resize(1280, 830);
        grid.show();
        grid.setRows(rows);
        grid.column(QStringLiteral("val_poz_lei")).groupFooter = ui::SummaryKind::Sum;
        grid.column(QStringLiteral("val_poz_lei")).footer = ui::SummaryKind::Sum;
        grid.setGroupFootersVisible(true);
        bench::settle(grid, grid);
        report("pivot_grid_group_s", best(o.repeat, [&] {
            grid.setGroupBy({});
            bench::settle(grid, grid);
        }, [&] {
            grid.setGroupBy({QStringLiteral("grupa_articol"), QStringLiteral("partener")});
            bench::settle(grid, grid);
        }));
        // the pivot drawn: its widget over the same rows, made and drawn once
        ui::PivotGrid view;
        view.resize(1280, 830);
        view.show();
        ui::PivotEngine &e = view.engine();
        e.addField({.column = QStringLiteral("grupa_articol"), .area = ui::PivotArea::Row});
        e.addField({.column = QStringLiteral("partener"), .area = ui::PivotArea::Row});
        e.addField({.column = QStringLiteral("doc_luna"), .area = ui::PivotArea::Column});
        e.addField({.column = QStringLiteral("val_poz_lei"), .area = ui::PivotArea::Data});
        QElapsedTimer d;
        d.start();
        view.setSource(&source);
        view.repaint();
        QCoreApplication::processEvents();
        report("pivot_drawn_s", d.nsecsElapsed() / 1e9);
        // a paint of the pivot as it stands: what expand or collapse all adds to the engine's lines
        report("pivot_paint_s", best(o.repeat, {}, [&] { view.viewport()->repaint(); }));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return bench::benchMain(argc, argv, "kuv_bench_pivot", [](const QStringList &args) {
        Options o;
        for (int i = 1; i < args.size(); ++i) {
            const QString a = args[i];
            auto next = [&] { return i + 1 < args.size() ? args[++i] : QString(); };
            if (a == QLatin1String("--host")) o.host = next();
            else if (a == QLatin1String("--port")) o.port = next().toInt();
            else if (a == QLatin1String("--database")) o.database = next();
            else if (a == QLatin1String("--start")) o.start = QDate::fromString(next(), Qt::ISODate);
            else if (a == QLatin1String("--end")) o.end = QDate::fromString(next(), Qt::ISODate);
            else if (a == QLatin1String("--repeat")) o.repeat = std::max(1, next().toInt());
            else {
                std::fprintf(stderr, "usage: kuv_bench_pivot --port N --start YYYY-MM-DD --end YYYY-MM-DD [--host H] [--database D] [--repeat N]\n");
                return 2;
            }
        }
        if (o.port <= 0 || !o.start.isValid() || !o.end.isValid()) {
            std::fprintf(stderr, "kuv_bench_pivot: --port, --start and --end are required\n");
            return 2;
        }
        return run(o);
    });
}
