// The internal-order analyses on the million-line demo: "Analiza Documente pe Comenzi" from one
// date (its invoices and, as the detail level, their settlements) and "Analiza Incasari/Plati pe
// Comenzi" for a period, each search in a fresh process, timed until its grid is filled and drawn.
// Prints "name value" lines; bench/run --orders puts them beside psql's COPY of the same queries.
//
//   kuv_bench_orders --port N --form doc|incpl --start YYYY-MM-DD [--end YYYY-MM-DD] [--host H] [--database D]
//   kuv_bench_orders --print-query doc|docfin|incpl --start YYYY-MM-DD
//                    the query on one line, the date of "Analiza Documente pe Comenzi" written in

#include "analyses/base/analysis_form.h"
#include "analyses/orders/orders_forms.h"
#include "analyses/orders/orders_queries.h"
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
    QString form;
    QDate start;
    QDate end;
};

int run(const Options &o)
{
    auto sink = std::make_shared<RecordingSink>();
    platform::setMessageSink(sink);
    shell::gl().glUser = QStringLiteral("KUV");
    shell::gl().glEmitent_select_zile_doc = 0;
    db::TdmKUV dm;
    dm.configureConnections(o.host, o.database, QString::number(o.port));
    forms::registerAllForms();

    const bool doc = o.form == QLatin1String("doc");
    const QString cls = doc ? QStringLiteral("TfrmAnaliza_Doc_Comenzi") : QStringLiteral("TfrmAnalizaIncPl_Comenzi");
    auto *form = ui::FormRegistry::instance().get<analyses::AnalysisForm>(cls);
    if (!form)
        throw std::runtime_error(cls.toStdString() + " is not registered");
    ui::DataGrid &grid = *form->grid();

    // The operator's round: the form shown (the first show of the invoices reads today's), the
    // dates entered, the search.
    form->show();
    form->activateWindow();
    settle(*form, grid);
    form->dateBoxes().first()->setDate(o.start);
    if (!doc)
        form->dateBoxes().last()->setDate(o.end);
    settle(*form, grid);
    sink->check();

    const char *prefix = doc ? "orders_doc" : "orders_incpl";
    const auto name = [prefix](const char *what) { return QByteArray(prefix) + '_' + what; };
    const double before = residentBytes();
    const bench::SearchCost cost;
    QElapsedTimer t;
    t.start();
    form->Cauta();
    settle(*form, grid);
    const double took = t.nsecsElapsed() / 1e9;
    sink->check();
    report(name("first_search_s").constData(), took);
    report(name("rows").constData(), form->rows().rowCount());
    if (doc)
        report(name("detail_rows").constData(), static_cast<analyses::orders::TfrmAnaliza_Doc_Comenzi *>(form)->settlements().rowCount());
    report(name("rss_bytes").constData(), residentBytes() - before);
    cost.reportAfter(name("search"));
    bench::endProcess(); // timed from outside as a whole process
}

} // namespace

int main(int argc, char **argv)
{
    return bench::benchMain(argc, argv, "kuv_bench_orders", [](const QStringList &args) {
        Options o;
        QString print;
        for (int i = 1; i < args.size(); ++i) {
            const QString a = args[i];
            auto next = [&] { return i + 1 < args.size() ? args[++i] : QString(); };
            if (a == QLatin1String("--host")) o.host = next();
            else if (a == QLatin1String("--port")) o.port = next().toInt();
            else if (a == QLatin1String("--database")) o.database = next();
            else if (a == QLatin1String("--form")) o.form = next();
            else if (a == QLatin1String("--start")) o.start = QDate::fromString(next(), Qt::ISODate);
            else if (a == QLatin1String("--end")) o.end = QDate::fromString(next(), Qt::ISODate);
            else if (a == QLatin1String("--print-query")) print = next();
            else {
                std::fprintf(stderr, "usage: kuv_bench_orders --port N --form doc|incpl --start YYYY-MM-DD [--end YYYY-MM-DD]\n");
                return 2;
            }
        }
        if (!print.isEmpty()) {
            namespace q = analyses::orders;
            const char *text = print == QLatin1String("doc")      ? q::TfrmAnaliza_Doc_Comenzi_Query
                               : print == QLatin1String("docfin") ? q::TfrmAnaliza_Doc_Comenzi_DocFin_Query
                               : print == QLatin1String("incpl")  ? q::TfrmAnalizaIncPl_Comenzi_Query
                                                                  : nullptr;
            if (!text || !o.start.isValid()) {
                std::fprintf(stderr, "kuv_bench_orders: --print-query doc|docfin|incpl --start YYYY-MM-DD\n");
                return 2;
            }
            // \copy takes the rest of its line: one line, the date written in.
            QString sql = QString::fromUtf8(text).simplified();
            sql.replace(QStringLiteral(":pDataS"), QStringLiteral("date '%1'").arg(o.start.toString(Qt::ISODate)));
            std::printf("%s\n", qPrintable(sql));
            return 0;
        }
        if (o.port <= 0 || !o.start.isValid() || (o.form != QLatin1String("doc") && o.form != QLatin1String("incpl"))
            || (o.form == QLatin1String("incpl") && !o.end.isValid())) {
            std::fprintf(stderr, "kuv_bench_orders: --port, --form doc|incpl, --start (and --end for incpl) are required\n");
            return 2;
        }
        return run(o);
    });
}
