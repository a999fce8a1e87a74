// The customer price clean-up on the million-line demo: "Cauta" (the prices no sale protects) and
// "Sterge Preturi" (one delete per row shown), each in a fresh process, timed until the grid is
// drawn again. Prints "name value" lines; bench/run --cleanup puts them beside psql running the
// same query (\copy) and the same single deletes.
//
//   kuv_bench_cleanup --port N --phase search|delete --ins YYYY-MM-DD --sale YYYY-MM-DD [--host H] [--database D]
//   kuv_bench_cleanup --print-query --ins YYYY-MM-DD --sale YYYY-MM-DD
//                     the search's query on one line, the two dates written in

#include "bench_common.h"
#include "db/dm_kuv.h"
#include "forms/all_forms.h"
#include "masterdata/partner/frm_partener_articol_stergere.h"
#include "platform/messages.h"
#include "shell/login_state.h"
#include "ui/data_grid.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"

#include <QElapsedTimer>

#include <cstdio>
#include <stdexcept>

namespace {

using bench::report;
using bench::residentBytes;
using bench::settle;

// The form's question is answered "Da"; any other message fails the run.
struct AnsweringSink : platform::MessageSink {
    QStringList texts;
    QStringList questions;
    void show(const QString &text, platform::MessageKind) override { texts << text; }
    bool ask(const QString &text) override
    {
        questions << text;
        return true;
    }
};

struct Options {
    QString host = QStringLiteral("127.0.0.1");
    int port = 0;
    QString database = QStringLiteral("kuv1");
    QString phase;
    QDate ins;
    QDate sale;
};

int run(const Options &o)
{
    auto sink = std::make_shared<AnsweringSink>();
    platform::setMessageSink(sink);
    shell::gl().glUser = QStringLiteral("KUV");
    db::TdmKUV dm;
    dm.configureConnections(o.host, o.database, QString::number(o.port));
    forms::registerAllForms();

    auto *form = ui::FormRegistry::instance().get<masterdata::TfrmPartenerArticol_StergerePreturi>(
        QStringLiteral("TfrmPartenerArticol_StergerePreturi"));
    if (!form)
        throw std::runtime_error("TfrmPartenerArticol_StergerePreturi is not registered");
    ui::DataGrid &grid = *form->grid();
    form->resize(1366, 700);
    form->show();
    form->activateWindow();
    settle(*form, grid);
    form->edDataInsArt()->setDate(o.ins);
    form->edDataVanz()->setDate(o.sale);
    settle(*form, grid);

    const bool search = o.phase == QLatin1String("search");
    if (!search) {
        // the list the operator looks at before deleting is not part of the deletion
        form->CautaClick();
        settle(*form, grid);
    }
    const int rows = form->dataset().rowCount();
    const double before = residentBytes();
    const bench::SearchCost cost;
    QElapsedTimer t;
    t.start();
    if (search)
        form->CautaClick();
    else
        form->StergePreturiClick();
    settle(*form, grid);
    const double took = t.nsecsElapsed() / 1e9;
    const QString expected = search ? QString() : QStringLiteral("Articolele s-au sters cu succes!");
    if (sink->texts != (expected.isEmpty() ? QStringList() : QStringList{expected}))
        throw std::runtime_error(sink->texts.join(QLatin1Char('\n')).toStdString());
    if (search) {
        report("cleanup_search_s", took);
        report("cleanup_search_rows", form->dataset().rowCount());
    } else {
        report("cleanup_delete_s", took);
        report("cleanup_delete_rows", rows);
        report("cleanup_left_rows", form->dataset().rowCount());
    }
    report(search ? "cleanup_search_rss_bytes" : "cleanup_delete_rss_bytes", residentBytes() - before);
    cost.reportAfter(search ? "cleanup_search_op" : "cleanup_delete_op");
    bench::endProcess(); // timed from outside as a whole process
}

} // namespace

int main(int argc, char **argv)
{
    return bench::benchMain(argc, argv, "kuv_bench_cleanup", [](const QStringList &args) {
        Options o;
        bool print = false;
        for (int i = 1; i < args.size(); ++i) {
            const QString a = args[i];
            auto next = [&] { return i + 1 < args.size() ? args[++i] : QString(); };
            if (a == QLatin1String("--host")) o.host = next();
            else if (a == QLatin1String("--port")) o.port = next().toInt();
            else if (a == QLatin1String("--database")) o.database = next();
            else if (a == QLatin1String("--phase")) o.phase = next();
            else if (a == QLatin1String("--ins")) o.ins = QDate::fromString(next(), Qt::ISODate);
            else if (a == QLatin1String("--sale")) o.sale = QDate::fromString(next(), Qt::ISODate);
            else if (a == QLatin1String("--print-query")) print = true;
            else {
                std::fprintf(stderr, "usage: kuv_bench_cleanup --port N --phase search|delete --ins YYYY-MM-DD --sale YYYY-MM-DD\n");
                return 2;
            }
        }
        if (!o.ins.isValid() || !o.sale.isValid()) {
            std::fprintf(stderr, "kuv_bench_cleanup: --ins and --sale are required\n");
            return 2;
        }
        if (print) {
            // \copy takes the rest of its line: one line, the dates written in.
            QString sql = QString::fromUtf8(masterdata::stergerePreturiSql).simplified();
            sql.replace(QStringLiteral(":pDataInsArt"), QStringLiteral("date '%1'").arg(o.ins.toString(Qt::ISODate)));
            sql.replace(QStringLiteral(":pDataVanz"), QStringLiteral("date '%1'").arg(o.sale.toString(Qt::ISODate)));
            std::printf("%s\n", qPrintable(sql));
            return 0;
        }
        if (o.port <= 0 || (o.phase != QLatin1String("search") && o.phase != QLatin1String("delete"))) {
            std::fprintf(stderr, "kuv_bench_cleanup: --port and --phase search|delete are required\n");
            return 2;
        }
        return run(o);
    });
}
