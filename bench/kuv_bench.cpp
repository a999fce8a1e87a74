// The grid and its data path on a million rows, measured against the server and against a bare
// spreadsheet writer. Prints "name value" lines (seconds, bytes, counts); bench/run puts them side
// by side with psql and pandas.
//
//   kuv_bench --port N [--host H] [--database D] [--table T] [--out DIR] [--repeat N] [--no-xlsx]
//             [--phases group,sort,filter,scroll,xlsx]   (the load is always measured)
//             [--xlsx-side grid|bare]   (one side of the spreadsheet export once, alone: for a profiler)

#include "bench_common.h"
#include "grid_steps.h"
#include "db/database.h"
#include "db/rowset.h"
#include "formats/xlsx_reader.h"
#include "platform/application.h"
#include "ui/busy_bar.h"
#include "ui/data_grid.h"
#include "ui/grid_export.h"
#include "ui/grid_handover.h"
#include "ui/grid_source.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QScrollBar>
#include <QTreeView>
#include <libpq-fe.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <cstdio>
#include <functional>
#include <limits>
#include <unistd.h>

namespace {

using bench::report;
using bench::residentBytes;

struct Options {
    QString host = QStringLiteral("127.0.0.1");
    int port = 0;
    QString database = QStringLiteral("kuv1");
    QString table = QStringLiteral("bench_vanzari");
    QString out = QDir::tempPath();
    int repeat = 3;
    bool xlsx = true;
    bool firstLoad = false;
    QString xlsxSide; // "grid" or "bare": that side of the export once, alone (for a profiler)
    QStringList phases{QStringLiteral("group"), QStringLiteral("sort"), QStringLiteral("filter"), QStringLiteral("scroll"),
                       QStringLiteral("xlsx")};
};

void note(const QString &text)
{
    std::fprintf(stderr, "bench: %s\n", qPrintable(text));
}

// Best (least) time of fn over n runs, in seconds; prepare (not timed) runs before each.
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

void settle(ui::DataGrid &grid)
{
    bench::settle(grid, grid);
}

// A grid source that counts how many cells the grid reads (to show that scrolling reads only the
// rows in sight).
class CountingSource : public ui::RowSetSource {
public:
    mutable std::atomic<long long> reads{0};
    bool isNull(int row, int col) const override { ++reads; return RowSetSource::isNull(row, col); }
    QVariant value(int row, int col) const override { ++reads; return RowSetSource::value(row, col); }
    QString text(int row, int col) const override { ++reads; return RowSetSource::text(row, col); }
};

// A second connection of our own for the server's timings.
class Pg {
public:
    explicit Pg(const Options &o)
    {
        const QByteArray info = QStringLiteral("host=%1 port=%2 dbname=%3 user=kuv password=tizvab")
                                    .arg(o.host).arg(o.port).arg(o.database).toUtf8();
        m_conn = PQconnectdb(info.constData());
        if (PQstatus(m_conn) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(m_conn));
    }
    ~Pg() { PQfinish(m_conn); }
    // Runs a statement and returns its rows as text.
    std::vector<std::vector<QString>> rows(const QString &sql)
    {
        PGresult *r = PQexec(m_conn, sql.toUtf8().constData());
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            const std::string e = PQresultErrorMessage(r);
            PQclear(r);
            throw std::runtime_error(e);
        }
        std::vector<std::vector<QString>> out(size_t(PQntuples(r)));
        for (int t = 0; t < PQntuples(r); ++t)
            for (int c = 0; c < PQnfields(r); ++c)
                out[size_t(t)].push_back(QString::fromUtf8(PQgetvalue(r, t, c)));
        PQclear(r);
        return out;
    }

private:
    PGconn *m_conn = nullptr;
};

// The same cells as the grid's spreadsheet export, written straight from the result with
// libxlsxwriter: the least any writer of this file can take.
void bareXlsx(const db::RowSet &rs, const QString &path)
{
    // constant-memory mode with its temporary files beside the target, as the grid's export writes
    // a large grid
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    QByteArray tmp = QFile::encodeName(QFileInfo(path).absolutePath());
    options.tmpdir = tmp.data();
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *book = workbook_new_opt(file.constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    auto check = [](lxw_error e) {
        if (e != LXW_NO_ERROR)
            throw std::runtime_error(lxw_strerror(e));
    };
    const int cols = rs.columnCount();
    std::vector<lxw_format *> formats(size_t(cols), nullptr);
    // one format object for each code: the library finds a second object of a code it already has
    // by hashing it again at every cell written with it
    std::map<QByteArray, lxw_format *> byCode;
    for (int c = 0; c < cols; ++c) {
        const db::RowSet::Column &k = rs.column(c);
        QByteArray code;
        if (k.type == db::ColType::Date)
            code = "dd.mm.yyyy";
        else if (k.type == db::ColType::Decimal && k.scale > 0)
            code = "0." + QByteArray(k.scale, '0');
        if (!code.isEmpty()) {
            lxw_format *&f = byCode[code];
            if (!f) {
                f = workbook_add_format(book);
                format_set_num_format(f, code.constData());
            }
            formats[size_t(c)] = f;
        }
        check(worksheet_set_column_pixels(sheet, lxw_col_t(c), lxw_col_t(c), 100, nullptr));
        check(worksheet_write_string(sheet, 0, lxw_col_t(c), k.name.toUtf8().constData(), nullptr));
    }
    constexpr int64_t serialBase = 2415019; // Julian day of 1899-12-30, the spreadsheet's day 0
    std::string text;
    for (int r = 0; r < rs.rowCount(); ++r) {
        const lxw_row_t row = lxw_row_t(r + 1);
        for (int c = 0; c < cols; ++c) {
            const db::RowSet::Column &k = rs.column(c);
            if (k.nulls[size_t(r)])
                continue;
            const lxw_col_t col = lxw_col_t(c);
            switch (k.type) {
            case db::ColType::Text:
                text.assign(k.view(size_t(r)));
                check(worksheet_write_string(sheet, row, col, text.c_str(), nullptr));
                break;
            case db::ColType::Int:
                check(worksheet_write_number(sheet, row, col, double(k.ints[size_t(r)]), nullptr));
                break;
            case db::ColType::Decimal:
                check(worksheet_write_number(sheet, row, col, rs.toDouble(r, c), formats[size_t(c)]));
                break;
            case db::ColType::Date:
                check(worksheet_write_number(sheet, row, col, double(k.ints[size_t(r)] - serialBase), formats[size_t(c)]));
                break;
            default:
                check(worksheet_write_string(sheet, row, col, rs.text(r, c).toUtf8().constData(), nullptr));
                break;
            }
        }
    }
    check(workbook_close(book));
}

// The first search of a fresh process, as the operator starts the client and searches: the query
// under the busy bar, the rows handed to the grid, the grid drawn; one run, every figure from it.
// The worst gap between two frames of the bar covers the whole search, the hand-over included.
int firstLoad(const Options &o)
{
    db::Database database;
    db::ConnSettings s;
    s.host = o.host;
    s.port = o.port;
    s.database = o.database;
    s.user = QStringLiteral("kuv");
    s.password = QStringLiteral("tizvab");
    database.configure(db::Conn::pgConnGrid, s);
    database.open(db::Conn::pgConnGrid);

    QWidget window;
    window.resize(1280, 830);
    auto *panel = new QFrame(&window);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setGeometry(0, 0, 400, 24);
    panel->setVisible(false);
    auto *grid = new ui::DataGrid(&window);
    grid->setGeometry(0, 30, 1280, 800);
    window.show();
    bench::settle(window, *grid);

    const QString query = QStringLiteral("select * from %1").arg(o.table);
    db::RowSet rows;
    std::vector<qint64> frames;
    QElapsedTimer t;
    double fetched = 0, afterFetch = 0, handed = 0, fetchCpu = 0, fetchPeak = 0;
    const double before = residentBytes();
    bench::GridPaints paints(*grid);
    const bench::SearchCost cost; // the memory at rest, the CPU so far
    t.start();
    ui::withBusyBar(panel, [&] {
        if (auto *bar = panel->findChild<ui::TAnimationThread *>())
            QObject::connect(bar, &ui::TAnimationThread::framePainted, bar, [&] { frames.push_back(t.nsecsElapsed()); });
        frames.push_back(t.nsecsElapsed());
        rows = database.query(db::Conn::pgConnGrid, query);
        fetched = t.nsecsElapsed() / 1e9;
        fetchCpu = bench::cpuSeconds() - cost.cpu;
        fetchPeak = bench::statusBytes("VmHWM");
        frames.push_back(t.nsecsElapsed());
        afterFetch = residentBytes();
        const qint64 handing = t.nsecsElapsed();
        ui::handOverRows(*grid, rows); // as the analysis forms do
        handed = (t.nsecsElapsed() - handing) / 1e9;
    });
    bench::drawn(window, *grid, paints); // the bar's end lets the pending paints run
    const qint64 end = t.nsecsElapsed();
    const double total = end / 1e9;
    report("first_grid_paints", paints.count);
    frames.push_back(end);
    qint64 worst = 0, worstAt = 0;
    for (size_t i = 1; i < frames.size(); ++i)
        if (frames[i] - frames[i - 1] > worst) {
            worst = frames[i] - frames[i - 1];
            worstAt = frames[i - 1];
        }
    report("first_frame_gap_max_at_s", worstAt / 1e9);
    report("rows", rows.rowCount());
    report("columns", rows.columnCount());
    report("first_fetch_s", fetched);
    report("first_grid_s", total - fetched);
    report("first_hand_over_s", handed);
    report("first_total_s", total);
    report("first_frame_gap_max_s", worst / 1e9);
    report("first_frames", double(frames.size()));
    report("first_rss_fetch_bytes", afterFetch - before);
    report("first_rss_grid_bytes", residentBytes() - before);
    report("rowset_bytes", double(rows.memoryUsed()));
    report("first_fetch_cpu_s", fetchCpu);
    report("first_fetch_peak_added_bytes", fetchPeak - cost.rest);
    cost.reportAfter("first");
    bench::endProcess(); // timed from outside as a whole process: it ends with the grid drawn
}

int run(const Options &o)
{
    if (o.firstLoad)
        return firstLoad(o);
    const QString query = QStringLiteral("select * from %1").arg(o.table);
    db::Database database;
    db::ConnSettings s;
    s.host = o.host;
    s.port = o.port;
    s.database = o.database;
    s.user = QStringLiteral("kuv");
    s.password = QStringLiteral("tizvab");
    database.configure(db::Conn::pgConnGrid, s);
    database.open(db::Conn::pgConnGrid);
    Pg pg(o);

    ui::DataGrid grid;
    grid.resize(1280, 800);
    grid.show();
    settle(grid);

    // 1. Later loads in the same process (warm: heap and libraries already in place), each run's
    // own figures. The first load of a fresh process is --first-load.
    db::RowSet rows;
    for (int i = 0; i < o.repeat; ++i) {
        grid.setRows(db::RowSet());
        rows = db::RowSet();
        settle(grid);
        QElapsedTimer t;
        t.start();
        rows = database.query(db::Conn::pgConnGrid, query);
        const double fetched = t.nsecsElapsed() / 1e9;
        grid.setRows(rows);
        settle(grid);
        report("warm_fetch_s", fetched);
        report("warm_total_s", t.nsecsElapsed() / 1e9);
    }

    // 2. Group by a text column with three sums in the footer and in the group footers.
    if (o.phases.contains(QStringLiteral("group"))) {
        const QStringList summed{QStringLiteral("valoare"), QStringLiteral("tva"), QStringLiteral("total")};
        for (const QString &f : summed) {
            grid.column(f).footer = ui::SummaryKind::Sum;
            grid.column(f).groupFooter = ui::SummaryKind::Sum;
        }
        grid.setGroupFootersVisible(true);
        std::vector<QString> sums;
        const double group = best(o.repeat, [&] {
            grid.setGroupBy({});
            settle(grid);
        }, [&] {
            grid.setGroupBy({QStringLiteral("judet")});
            sums.clear();
            for (int g : grid.engine().topGroups())
                for (const QString &f : summed)
                    sums.push_back(grid.groupFooterValue(g, grid.columnIndex(f)).toString());
            for (const QString &f : summed)
                sums.push_back(grid.footerValue(grid.columnIndex(f)).toString());
            settle(grid);
        });
        report("group_grid_s", group);
        {
            // the same work without the widget: the engine's grouping, then the sums
            ui::RowSetSource source;
            source.setRows(rows);
            ui::GridEngine engine;
            engine.setSource(&source);
            engine.setGroupBy({QStringLiteral("judet")});
            report("group_engine_s", best(o.repeat, {}, [&] { engine.rebuild(); }));
            std::vector<int> cols;
            for (const QString &f : summed)
                cols.push_back(rows.indexOf(f));
            report("group_sums_s", best(o.repeat, {}, [&] {
                for (int g : engine.topGroups())
                    for (int c : cols)
                        engine.summary(c, ui::SummaryKind::Sum, engine.groups()[size_t(g)].first, engine.groups()[size_t(g)].last);
                for (int c : cols)
                    engine.summary(c, ui::SummaryKind::Sum, 0, int(engine.rows().size()));
            }));
        }
        report("groups", double(grid.engine().topGroups().size()));
        const QString groupSql = QStringLiteral("select judet, sum(valoare), sum(tva), sum(total) from %1 group by judet").arg(o.table);
        std::vector<std::vector<QString>> server;
        report("group_server_s", best(o.repeat, {}, [&] { server = pg.rows(groupSql); }));
        // The same figures on both sides, or the timing means nothing.
        {
            QMap<QString, std::vector<QString>> byServer;
            for (const auto &r : server)
                byServer[r[0]] = {r[1], r[2], r[3]};
            size_t i = 0;
            bool same = server.size() == grid.engine().topGroups().size();
            for (int g : grid.engine().topGroups()) {
                const auto &expect = byServer[grid.engine().groups()[size_t(g)].value.toString()];
                for (size_t k = 0; k < 3 && same; ++k)
                    same = expect.size() == 3 && expect[k] == sums[i + k];
                i += 3;
            }
            report("group_sums_match", same ? 1 : 0);
            if (!same)
                note(QStringLiteral("the grid's group sums differ from the server's"));
        }
        grid.setGroupBy({});
        grid.setGroupFootersVisible(false);
        for (const QString &f : summed) {
            grid.column(f).footer = ui::SummaryKind::None;
            grid.column(f).groupFooter = ui::SummaryKind::None;
        }
    }

    // 3. Sort by a text column and a number, filter by a pattern and a value, scroll to the end.
    if (o.phases.contains(QStringLiteral("sort"))) {
        report("sort_text_s", best(o.repeat, [&] {
            grid.setSort({});
            settle(grid);
        }, [&] {
            grid.setSort({{QStringLiteral("client"), Qt::AscendingOrder}});
            settle(grid);
        }));
        report("sort_desc_s", best(o.repeat, [&] {
            grid.setSort({});
            settle(grid);
        }, [&] {
            grid.setSort({{QStringLiteral("client"), Qt::DescendingOrder}});
            settle(grid);
        }));
        grid.setSort({});
        report("sort_number_s", best(o.repeat, [&] {
            grid.setSort({});
            settle(grid);
        }, [&] {
            grid.setSort({{QStringLiteral("valoare"), Qt::DescendingOrder}});
            settle(grid);
        }));
        grid.setSort({});
        {
            // the engine alone, to tell its share from the view's
            ui::RowSetSource source;
            source.setRows(rows);
            ui::GridEngine engine;
            engine.setSource(&source);
            engine.setSort({{QStringLiteral("client"), Qt::AscendingOrder}});
            report("sort_text_engine_s", best(o.repeat, {}, [&] { engine.rebuild(); }));
            engine.setSort({{QStringLiteral("cod_articol"), Qt::AscendingOrder}});
            report("sort_text_50k_engine_s", best(o.repeat, {}, [&] { engine.rebuild(); }));
            {
                // a text of a million distinct values (invoice numbers out of order)
                ui::RowSetSource unique;
                unique.setRows(database.query(db::Conn::pgConnGrid,
                    QStringLiteral("select 'FV-' || lpad(((id * 7919) % 1000003)::text, 7, '0') as factura from %1").arg(o.table)));
                ui::GridEngine e;
                e.setSource(&unique);
                e.setSort({{QStringLiteral("factura"), Qt::AscendingOrder}});
                report("sort_text_1m_engine_s", best(o.repeat, {}, [&] { e.rebuild(); }));
            }
            engine.setSort({{QStringLiteral("valoare"), Qt::DescendingOrder}});
            report("sort_number_engine_s", best(o.repeat, {}, [&] { engine.rebuild(); }));
            engine.setSort({});
            engine.setFilter({{QStringLiteral("client"), ui::FilterOp::Like, QStringLiteral("%brânz%")}});
            report("filter_like_engine_s", best(o.repeat, {}, [&] { engine.rebuild(); }));
            engine.setFilter({});
            report("reset_engine_s", best(o.repeat, {}, [&] { engine.rebuild(); }));
        }
    }
    if (o.phases.contains(QStringLiteral("filter"))) {
        const QList<ui::FilterCondition> like{{QStringLiteral("client"), ui::FilterOp::Like, QStringLiteral("%brânz%")}};
        report("filter_like_s", best(o.repeat, [&] {
            grid.setFilter({});
            settle(grid);
        }, [&] {
            grid.setFilter(like);
            settle(grid);
        }));
        report("filter_rows", grid.visibleRowCount());
        const auto serverCount = pg.rows(QStringLiteral("select count(*) from %1 where client ilike '%brânz%'").arg(o.table));
        report("filter_rows_server", serverCount.at(0).at(0).toDouble());
        const QList<ui::FilterCondition> equal{{QStringLiteral("judet"), ui::FilterOp::Equal, QStringLiteral("Iași")}};
        report("filter_equal_s", best(o.repeat, [&] {
            grid.setFilter({});
            settle(grid);
        }, [&] {
            grid.setFilter(equal);
            settle(grid);
        }));
        grid.setFilter({});
        settle(grid);
    }

    if (o.phases.contains(QStringLiteral("scroll"))) {
        CountingSource counting;
        counting.setRows(rows);
        grid.setSource(&counting);
        settle(grid);
        QScrollBar *bar = grid.view()->verticalScrollBar();
        counting.reads = 0;
        report("scroll_end_s", best(1, {}, [&] {
            grid.view()->scrollToBottom();
            settle(grid);
        }));
        report("scroll_end_cells_read", double(counting.reads.load()));
        report("scroll_range", bar->maximum());
        // the first paint after a hand-over, then the steps the operator takes through the rows:
        // page down, scroll-bar jumps, the wheel, the down arrow (each one event and its paint)
        grid.setRows(db::RowSet());
        settle(grid);
        ui::handOverRows(grid, rows);
        report("grid_first_paint_ms", bench::gridFirstPaintMs(grid));
        bench::reportGridSteps(grid, QByteArray());
        grid.setRows(rows);
        settle(grid);
    }

    // 4. The million rows to a spreadsheet: the grid's export and the bare loop by turns, so that
    // both see the same machine.
    if (o.xlsx && o.phases.contains(QStringLiteral("xlsx"))) {
        const QString bare = QDir(o.out).filePath(QStringLiteral("bench-bare.xlsx"));
        const QString path = QDir(o.out).filePath(QStringLiteral("bench-grid.xlsx"));
        if (!o.xlsxSide.isEmpty()) {
            const bool gridSide = o.xlsxSide == QLatin1String("grid");
            QElapsedTimer t;
            t.start();
            if (gridSide)
                ui::exportXlsx(grid, path, true);
            else
                bareXlsx(rows, bare);
            report(gridSide ? "xlsx_grid_s" : "xlsx_bare_s", t.nsecsElapsed() / 1e9);
            // the export's own check that every part of the file is complete, alone
            t.start();
            const bool complete = formats::incompleteXlsxPart(gridSide ? path : bare).isEmpty();
            report("xlsx_check_s", t.nsecsElapsed() / 1e9);
            report("xlsx_complete", complete ? 1 : 0);
            return 0; // the file stays for a look
        }
        for (int pair = 0; pair < std::max(3, o.repeat); ++pair) {
            QElapsedTimer t;
            t.start();
            double cpu = bench::cpuSeconds();
            bareXlsx(rows, bare);
            report("xlsx_bare_s", t.nsecsElapsed() / 1e9);
            report("xlsx_bare_cpu_s", bench::cpuSeconds() - cpu);
            report("xlsx_bare_bytes", double(QFileInfo(bare).size()));
            QFile::remove(bare);
            t.start();
            cpu = bench::cpuSeconds();
            ui::exportXlsx(grid, path, true);
            report("xlsx_grid_s", t.nsecsElapsed() / 1e9);
            report("xlsx_grid_cpu_s", bench::cpuSeconds() - cpu);
            report("xlsx_grid_bytes", double(QFileInfo(path).size()));
            QFile::remove(path);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return bench::benchMain(argc, argv, "kuv_bench", [](const QStringList &args) {
        Options o;
        for (int i = 1; i < args.size(); ++i) {
            const QString a = args[i];
            auto next = [&] { return i + 1 < args.size() ? args[++i] : QString(); };
            if (a == QLatin1String("--host")) o.host = next();
            else if (a == QLatin1String("--port")) o.port = next().toInt();
            else if (a == QLatin1String("--database")) o.database = next();
            else if (a == QLatin1String("--table")) o.table = next();
            else if (a == QLatin1String("--out")) o.out = next();
            else if (a == QLatin1String("--repeat")) o.repeat = std::max(1, next().toInt());
            else if (a == QLatin1String("--no-xlsx")) o.xlsx = false;
            else if (a == QLatin1String("--first-load")) o.firstLoad = true;
            else if (a == QLatin1String("--xlsx-side")) o.xlsxSide = next();
            else if (a == QLatin1String("--phases")) o.phases = next().split(QLatin1Char(','));
            else {
                std::fprintf(stderr, "usage: kuv_bench --port N [--host H] [--database D] [--table T] [--out DIR] [--repeat N] [--no-xlsx] [--phases group,sort,filter,scroll,xlsx] [--xlsx-side grid|bare]\n");
                return 2;
            }
        }
        if (o.port <= 0) {
            std::fprintf(stderr, "kuv_bench: --port is required\n");
            return 2;
        }
        return run(o);
    });
}
