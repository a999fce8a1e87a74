// "Analiza Vanzari" on the million-line sales demo: the search of the form, shown as the operator
// sees it, until its grid is filled and drawn. Prints "name value" lines (seconds, bytes, counts);
// bench/run --sales puts them beside psql's COPY of the same query.
//
//   kuv_bench_sales --port N --start YYYY-MM-DD --end YYYY-MM-DD [--host H] [--database D] [--repeat N]
//   kuv_bench_sales --print-query [--form CLASS]   the form's query on one line, for psql's \copy
//   --form CLASS --prefix NAME: another analysis of the sales or comparative families, its figures
//   named NAME_... in place of sales_... (the comparative form by month: comparativ)
//   kuv_bench_sales --print-queries   "name<TAB>query" lines: the receivables and stock forms' queries
//                                     that take no parameter, for psql's \copy
//   kuv_bench_sales --anm --port N --start D --end D   "Analiza Vanzari pentru ANM" instead: one
//                                     search, the first of this process, to grid drawn
//   kuv_bench_sales --print-anm-snapshot | --print-anm-query   its two statements on one line each

#include "analyses/base/analysis_form.h"
#include "analyses/base/analysis_registry.h"
#include "analyses/comparative/comparative_forms.h"
#include "analyses/sales/sales_forms.h"
#include "bench_common.h"
#include "grid_steps.h"
#include "analyses/receivables/receivables_queries.h"
#include "analyses/sales/custody_queries.h"
#include "analyses/sales/sales_queries.h"
#include "analyses/stock/stock_queries.h"
#include "db/dm_kuv.h"
#include "forms/all_forms.h"
#include "platform/application.h"
#include "platform/messages.h"
#include "shell/login_state.h"
#include "ui/busy_bar.h"
#include "ui/data_grid.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"
#include "ui/grid_handover.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace {

using bench::RecordingSink;

using bench::report;
using bench::residentBytes;
using bench::settle;

struct Options {
    QString host = QStringLiteral("127.0.0.1");
    int port = 0;
    QString database = QStringLiteral("kuv1");
    QDate start;
    QDate end;
    int repeat = 3;
    bool firstOnly = false; // one search, the first of this process, and nothing else
    QString form = QStringLiteral("TfrmAnaliza_Vanzari");
    QString prefix = QStringLiteral("sales");
    bool anm = false;       // the medicines-agency report's first search instead
};

// The declaration of a sales or comparative analysis; nullptr for another class.
const analyses::AnalysisSpec *declared(const QString &className)
{
    if (const auto *spec = analyses::findAnalysis(analyses::sales::salesAnalyses(), className))
        return spec;
    return analyses::findAnalysis(analyses::comparative::comparativeAnalyses(), className);
}


// The medicines-agency report: the form shown, the period entered, the first search of the
// process (the snapshot, data_list and the report in one transaction) until the grid is drawn.
int runAnm(const Options &o)
{
    auto sink = std::make_shared<RecordingSink>();
    platform::setMessageSink(sink);
    shell::gl().glUser = QStringLiteral("KUV");
    db::TdmKUV dm;
    dm.configureConnections(o.host, o.database, QString::number(o.port));
    forms::registerAllForms();
    auto *form = ui::FormRegistry::instance().get<analyses::AnalysisForm>(QStringLiteral("TfrmAnalizaVanzariANM"));
    if (!form)
        throw std::runtime_error("TfrmAnalizaVanzariANM is not registered");
    ui::DataGrid &grid = *form->grid();
    form->show();
    form->activateWindow();
    settle(*form, grid);
    form->dataIncep()->setDate(o.start);
    form->dataSf()->setDate(o.end);
    settle(*form, grid);
    sink->check();
    const double before = residentBytes();
    const bench::SearchCost cost;
    QElapsedTimer t;
    t.start();
    form->Cauta();
    settle(*form, grid);
    const qint64 end = t.nsecsElapsed();
    sink->check();
    report("anm_first_search_s", end / 1e9);
    report("anm_rows", form->rows().rowCount());
    report("anm_grid_rows", grid.visibleRowCount());
    report("anm_rss_bytes", residentBytes() - before);
    cost.reportAfter("anm_search");
    bench::endProcess(); // timed from outside as a whole process
}

int run(const Options &o)
{
    auto sink = std::make_shared<RecordingSink>();
    platform::setMessageSink(sink);
    shell::gl().glUser = QStringLiteral("KUV");
    db::TdmKUV dm;
    dm.configureConnections(o.host, o.database, QString::number(o.port));
    forms::registerAllForms();

    auto *form = ui::FormRegistry::instance().get<analyses::AnalysisForm>(o.form);
    if (!form)
        throw std::runtime_error(o.form.toStdString() + " is not registered");
    const auto name = [&o](const char *what) { return (o.prefix + QLatin1Char('_') + QLatin1String(what)).toUtf8(); };
    ui::DataGrid &grid = *form->grid();

    // The operator's round: the form shown (its default period on show), the whole year entered,
    // the search. Closing the form empties its grid, so every search starts from an empty one.
    auto prepare = [&] {
        form->close();
        form->show();
        form->activateWindow();
        settle(*form, grid);
        form->dataIncep()->setDate(o.start);
        form->dataSf()->setDate(o.end);
        settle(*form, grid);
        sink->check();
    };

    if (o.firstOnly) {
        prepare();
        const double before = residentBytes();
        const bench::SearchCost cost;
        std::vector<qint64> frames;
        QElapsedTimer t;
        t.start();
        // the bar's frames, from its first to the grid drawn
        QTimer poll;
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (auto *bar : form->findChildren<ui::TAnimationThread *>())
                if (!bar->property("watched").toBool()) {
                    bar->setProperty("watched", true);
                    QObject::connect(bar, &ui::TAnimationThread::framePainted, bar, [&] { frames.push_back(t.nsecsElapsed()); });
                }
        });
        poll.start();
        bench::GridPaints paints(grid);
        form->Cauta();
        bench::drawn(*form, grid, paints);
        const qint64 end = t.nsecsElapsed();
        poll.stop();
        sink->check();
        qint64 worst = 0;
        for (size_t i = 1; i < frames.size(); ++i)
            worst = std::max(worst, frames[i] - frames[i - 1]);
        if (!frames.empty())
            worst = std::max(worst, end - frames.back());
        report(name("first_search_s"), end / 1e9);
        if (!frames.empty()) // a form without the busy bar has no frames to measure
            report(name("first_frame_gap_max_s"), worst / 1e9);
        report(name("rows"), form->rows().rowCount());
        report(name("columns"), form->rows().columnCount());
        report(name("grid_rows"), grid.visibleRowCount());
        report(name("rss_bytes"), residentBytes() - before);
        cost.reportAfter(name("search"));
        bench::endProcess(); // timed from outside as a whole process
    }

    double search = std::numeric_limits<double>::max();
    for (int i = 0; i < o.repeat; ++i) {
        prepare();
        const double before = residentBytes();
        QElapsedTimer t;
        t.start();
        form->Cauta();
        settle(*form, grid);
        search = std::min(search, t.nsecsElapsed() / 1e9);
        sink->check();
        if (i == 0) {
            report(name("rows"), form->rows().rowCount());
            report(name("columns"), form->rows().columnCount());
            report(name("grid_rows"), grid.visibleRowCount());
            report(name("rss_bytes"), residentBytes() - before);
        }
    }
    report(name("search_s"), search);

    // The steps through the rows of the last search, in a grid of 1920x1080.
    form->resize(1920, 1080 + form->height() - grid.height());
    settle(*form, grid);
    bench::reportGridSteps(grid, o.prefix.toUtf8() + '_');
    {
        const db::RowSet found = form->rows();
        grid.setRows(db::RowSet());
        settle(*form, grid);
        ui::handOverRows(grid, found);
        report(name("grid_first_paint_ms"), bench::gridFirstPaintMs(grid));
    }

    // Its parts (one run of the query: the server takes most of it, and the searches above have
    // shown how much it moves): the query alone into a RowSet over the same connection (data_list
    // is the one the form wrote, every connection of the process having the same
    // application_name), then the rows into the form's grid until drawn.
    form->close(); // frees the last search's rows
    form->show();
    settle(*form, grid);
    const QString sql = form->spec().sql;
    QElapsedTimer fetchTimer;
    fetchTimer.start();
    const db::RowSet rows = dm.query(form->spec().conn, sql);
    report(name("fetch_s"), fetchTimer.nsecsElapsed() / 1e9);
    report(name("fetch_rows"), rows.rowCount());
    double shown = std::numeric_limits<double>::max();
    for (int i = 0; i < o.repeat; ++i) {
        grid.setRows(db::RowSet());
        settle(*form, grid);
        QElapsedTimer t;
        t.start();
        grid.setRows(rows);
        grid.refreshSummaries();
        settle(*form, grid);
        shown = std::min(shown, t.nsecsElapsed() / 1e9);
    }
    report(name("grid_s"), shown);

    form->close();
    ui::FormRegistry::instance().destroyInstances();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return bench::benchMain(argc, argv, "kuv_bench_sales", [](const QStringList &args) {
        Options o;
        if ((args.size() == 2 || (args.size() == 4 && args[2] == QLatin1String("--form"))) && args[1] == QLatin1String("--print-query")) {
            // \copy takes the rest of its line: one line, and no comment that would swallow the rest.
            const analyses::AnalysisSpec *spec = declared(args.size() == 4 ? args[3] : QStringLiteral("TfrmAnaliza_Vanzari"));
            if (!spec) {
                std::fprintf(stderr, "kuv_bench_sales: no such form\n");
                return 1;
            }
            const QString sql = spec->sql.simplified();
            if (sql.contains(QLatin1String("--"))) {
                std::fprintf(stderr, "kuv_bench_sales: the query holds a comment\n");
                return 1;
            }
            std::printf("%s\n", qPrintable(sql));
            return 0;
        }
        if (args.size() == 2
            && (args[1] == QLatin1String("--print-anm-snapshot") || args[1] == QLatin1String("--print-anm-query"))) {
            const QString sql = QString::fromUtf8(args[1] == QLatin1String("--print-anm-snapshot")
                                                      ? analyses::sales::anmStocLaDataSnapshot
                                                      : analyses::sales::TfrmAnalizaVanzariANM_Query)
                                    .simplified();
            if (sql.contains(QLatin1String("--"))) {
                std::fprintf(stderr, "kuv_bench_sales: the statement holds a comment\n");
                return 1;
            }
            std::printf("%s\n", qPrintable(sql));
            return 0;
        }
        if (args.size() == 2 && args[1] == QLatin1String("--print-queries")) {
            namespace r = analyses::receivables;
            namespace s = analyses::stock;
            const std::pair<const char *, const char *> queries[] = {
                {"TfrmAnaliza_Rest_de_Incasat", r::TfrmAnaliza_Rest_de_Incasat_Query},
                {"TfrmAnaliza_Rest_de_Incasat2", r::TfrmAnaliza_Rest_de_Incasat2_Query},
                {"TfrmAnaliza_rest_IncPl_per_scad", r::TfrmAnaliza_rest_IncPl_per_scad_Query},
                {"TfrmAnaliza_rest_IncPl_per_scad_cumulat", r::TfrmAnaliza_rest_IncPl_per_scad_cumulat_Query},
                {"TfrmAnaliza_RestIncPl_PerEmitere_Cumulat", r::TfrmAnaliza_RestIncPl_PerEmitere_Cumulat_Query},
                {"TfrmAnalizaRestDeIncasat_PerZileDeLaEmitere", r::TfrmAnalizaRestDeIncasat_PerZileDeLaEmitere_Query},
                {"TfrmAnalizaRestDeIncasat_PerEmitere_Flasher", r::TfrmAnalizaRestDeIncasat_PerEmitere_Flasher_Query},
                {"TfrmAnalizaLimitaCreditare", r::TfrmAnalizaLimitaCreditare_Query},
                {"TfrmAnaliza_Stoc_map", s::TfrmAnaliza_Stoc_map_Query},
                {"TfrmAnaliza_Stoc_map_StocZero", s::TfrmAnaliza_Stoc_map_StocZero_Query},
                {"TfrmAnaliza_Stoc_La_Data_PM", s::TfrmAnaliza_Stoc_La_Data_PM_Query},
                {"TfrmAnalizaStocCurentInPretDeVanzare", s::TfrmAnalizaStocCurentInPretDeVanzare_Query},
                {"TfrmAnalizaEpuizareStoc", s::TfrmAnalizaEpuizareStoc_Query},
            };
            for (const auto &[name, text] : queries) {
                const QString sql = QString::fromUtf8(text).simplified();
                if (sql.contains(QLatin1String("--")) || sql.contains(QRegularExpression(QStringLiteral("(?<!:):[A-Za-z_]")))) {
                    std::fprintf(stderr, "kuv_bench_sales: %s holds a comment or a parameter\n", name);
                    return 1;
                }
                std::printf("%s\t%s\n", name, qPrintable(sql));
            }
            return 0;
        }
        for (int i = 1; i < args.size(); ++i) {
            const QString a = args[i];
            auto next = [&] { return i + 1 < args.size() ? args[++i] : QString(); };
            if (a == QLatin1String("--host")) o.host = next();
            else if (a == QLatin1String("--port")) o.port = next().toInt();
            else if (a == QLatin1String("--database")) o.database = next();
            else if (a == QLatin1String("--start")) o.start = QDate::fromString(next(), Qt::ISODate);
            else if (a == QLatin1String("--end")) o.end = QDate::fromString(next(), Qt::ISODate);
            else if (a == QLatin1String("--repeat")) o.repeat = std::max(1, next().toInt());
            else if (a == QLatin1String("--first-only")) o.firstOnly = true;
            else if (a == QLatin1String("--form")) o.form = next();
            else if (a == QLatin1String("--prefix")) o.prefix = next();
            else if (a == QLatin1String("--anm")) o.anm = true;
            else {
                std::fprintf(stderr, "usage: kuv_bench_sales --port N --start YYYY-MM-DD --end YYYY-MM-DD [--host H] [--database D] [--repeat N]"
                                     " [--first-only] [--form CLASS --prefix NAME]\n");
                return 2;
            }
        }
        if (o.port <= 0 || !o.start.isValid() || !o.end.isValid()) {
            std::fprintf(stderr, "kuv_bench_sales: --port, --start and --end are required\n");
            return 2;
        }
        return o.anm ? runAnm(o) : run(o);
    });
}
