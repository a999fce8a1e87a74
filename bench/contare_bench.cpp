// "Contare Documente" on the million-line demo: one month of accounting entries, the search in a
// fresh process, timed until its grid is filled and drawn. Prints "name value" lines; bench/run
// --contare puts them beside psql's COPY of the same query.
//
//   kuv_bench_contare --port N --start YYYY-MM-DD --end YYYY-MM-DD [--host H] [--database D]
//   kuv_bench_contare --print-query      the query on one line

#include "analyses/accounting/contare_doc_form.h"
#include "analyses/accounting/contare_doc_queries.h"
#include "bench_common.h"
#include "db/dm_kuv.h"
#include "forms/all_forms.h"
#include "platform/messages.h"
#include "shell/login_state.h"
#include "ui/data_grid.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"

#include <QElapsedTimer>

#include <cstdio>
#include <stdexcept>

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
};

int run(const Options &o)
{
    auto sink = std::make_shared<RecordingSink>();
    platform::setMessageSink(sink);
    shell::gl().glUser = QStringLiteral("KUV");
    shell::gl().glData_co_incep = QDateTime(o.start, QTime(0, 0));
    shell::gl().glData_co = shell::gl().glData_co_incep;
    shell::gl().glData_co_sf = QDateTime(o.end, QTime(0, 0));
    db::TdmKUV dm;
    dm.configureConnections(o.host, o.database, QString::number(o.port));
    forms::registerAllForms();

    const QString cls = QStringLiteral("TfrmContare_Doc");
    auto *form = ui::FormRegistry::instance().get<analyses::accounting::TfrmContare_Doc>(cls);
    if (!form)
        throw std::runtime_error(cls.toStdString() + " is not registered");
    ui::DataGrid &grid = *form->grid();

    // The operator's round: the form shown (the accounting month in its boxes), the search.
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
    const double took = t.nsecsElapsed() / 1e9;
    sink->check();
    report("contare_first_search_s", took);
    report("contare_rows", form->rows().rowCount());
    report("contare_rss_bytes", residentBytes() - before);
    cost.reportAfter("contare_search");
    bench::endProcess(); // timed from outside as a whole process
}

} // namespace

int main(int argc, char **argv)
{
    return bench::benchMain(argc, argv, "kuv_bench_contare", [](const QStringList &args) {
        Options o;
        bool print = false;
        for (int i = 1; i < args.size(); ++i) {
            const QString a = args[i];
            auto next = [&] { return i + 1 < args.size() ? args[++i] : QString(); };
            if (a == QLatin1String("--host")) o.host = next();
            else if (a == QLatin1String("--port")) o.port = next().toInt();
            else if (a == QLatin1String("--database")) o.database = next();
            else if (a == QLatin1String("--start")) o.start = QDate::fromString(next(), Qt::ISODate);
            else if (a == QLatin1String("--end")) o.end = QDate::fromString(next(), Qt::ISODate);
            else if (a == QLatin1String("--print-query")) print = true;
            else {
                std::fprintf(stderr, "usage: kuv_bench_contare --port N --start YYYY-MM-DD --end YYYY-MM-DD\n");
                return 2;
            }
        }
        if (print) {
            // \copy takes the rest of its line: one line.
            std::printf("%s\n", qPrintable(QString::fromUtf8(analyses::accounting::Contare_Doc_Query).simplified()));
            return 0;
        }
        if (o.port <= 0 || !o.start.isValid() || !o.end.isValid()) {
            std::fprintf(stderr, "kuv_bench_contare: --port, --start and --end are required\n");
            return 2;
        }
        return run(o);
    });
}
