// The charts analysis on the sales demo: "Vanzari Produse" by article (top 15 and "ALTELE") and
// "Vanzari in Timp" by day, from "Ruleaza" to the chart drawn. Prints "name value" lines;
// bench/run --charts puts them beside psql running a plain GROUP BY of the same rows and the
// two-scan union that ranks the groups twice.
//
//   kuv_bench_charts --port N --start YYYY-MM-DD --end YYYY-MM-DD [--host H] [--database D] [--repeat N]
//   kuv_bench_charts --print-queries   "name<TAB>query" lines for psql's \copy (N written in)

#include "analyses/charts/chart_queries.h"
#include "analyses/charts/frm_analiza_grafice.h"
#include "bench_common.h"
#include "db/dm_kuv.h"
#include "forms/all_forms.h"
#include "platform/messages.h"
#include "shell/login_state.h"
#include "ui/chart_view.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <stdexcept>

namespace {

using bench::RecordingSink;

using bench::report;
using analyses::charts::TfrmAnaliza_Grafice;

constexpr int topN = 15;

struct Options {
    QString host = QStringLiteral("127.0.0.1");
    int port = 0;
    QString database = QStringLiteral("kuv1");
    QDate start;
    QDate end;
    int repeat = 5;
};

analyses::charts::ChartQuery formQuery(int analysis, const QString &grouping, const QString &value)
{
    analyses::charts::ChartRequest r;
    r.analysis = analysis;
    r.grouping = grouping;
    r.value = value;
    r.topN = topN;
    r.rest = true;
    return analyses::charts::chartQuery(r);
}

// The reference queries: the form's own (N written in), a plain GROUP BY of the same rows, and
// the union that ranks the groups in one scan and takes the rest in another.
QList<std::pair<QString, QString>> referenceQueries()
{
    const QString n = QString::number(topN);
    const QString products = formQuery(0, QStringLiteral("articol"), QStringLiteral("val_stoc_pret_vinzare_lei"))
                                 .sql.replace(QStringLiteral(":pN"), n);
    const QString time =
        formQuery(4, QStringLiteral("zi"), QStringLiteral("val_poz_lei")).sql;
    const QString partHolding = QStringLiteral(" (da_nu_holding = True or da_nu_holding = False) ");
    const QString partCustody = QStringLiteral(" (tip_doc_fel like '%%' or tip_doc_fel is null) ");
    const QString union2 =
        QStringLiteral("select * from (select cast(coalesce(articol, '') as varchar(30)) as articol,"
                       " cast(sum(val_stoc_pret_vinzare_lei) as numeric(18,0)) as val_stoc_pret_vinzare_lei"
                       " from view_adaos_sum_art where %1 and %2 group by coalesce(articol, '')"
                       " order by sum(val_stoc_pret_vinzare_lei) desc limit %3) a"
                       " union all"
                       " select 'ALTELE', cast(sum(val_stoc_pret_vinzare_lei) as numeric(18,0))"
                       " from view_adaos_sum_art where %1 and %2 and coalesce(articol, '') not in"
                       " (select coalesce(articol, '') from view_adaos_sum_art where %1 and %2"
                       " group by coalesce(articol, '') order by sum(val_stoc_pret_vinzare_lei) desc limit %3)")
            .arg(partHolding, partCustody, n);
    return {
        {QStringLiteral("products"), products.simplified()},
        {QStringLiteral("products_groupby"),
         QStringLiteral("select articol, sum(val_stoc_pret_vinzare_lei) from view_adaos_sum_art group by articol")},
        {QStringLiteral("products_union"), union2.simplified()},
        {QStringLiteral("time"), time.simplified()},
        {QStringLiteral("time_groupby"),
         QStringLiteral("select to_char(data_doc, 'mm/dd') as zi, sum(val_poz_lei) from view_doc_poz"
                        " where urm_incasare and data_listare is not null group by 1")},
    };
}

void printQueries()
{
    for (const auto &[name, sql] : referenceQueries()) {
        // \copy takes the rest of its line: one line, and no comment that would swallow the rest
        if (sql.contains(QLatin1String("--")))
            throw std::runtime_error("a query holds a comment");
        std::printf("%s\t%s\n", qPrintable(name), qPrintable(sql));
    }
}

void drawn(TfrmAnaliza_Grafice &form)
{
    QCoreApplication::processEvents();
    form.DbChGrafic()->repaint();
    QCoreApplication::processEvents();
}

int run(const Options &o)
{
    auto sink = std::make_shared<RecordingSink>();
    platform::setMessageSink(sink);
    shell::gl().glUser = QStringLiteral("KUV");
    db::TdmKUV dm;
    dm.configureConnections(o.host, o.database, QString::number(o.port));
    forms::registerAllForms();
    auto *form = ui::FormRegistry::instance().get<TfrmAnaliza_Grafice>(QStringLiteral("TfrmAnaliza_Grafice"));
    if (!form)
        throw std::runtime_error("TfrmAnaliza_Grafice is not registered");
    form->resize(1280, 830);
    form->show();
    drawn(*form);

    QHash<QString, QString> reference;
    for (const auto &[name, sql] : referenceQueries())
        reference[name] = sql;
    const struct {
        const char *name;
        const char *analysis;
        const char *grouping;
        QStringList queries; // the reference queries run by turns with the form, same connection
    } rounds[] = {
        {"products", "Vanzari Produse", "articol",
         {QStringLiteral("products"), QStringLiteral("products_groupby"), QStringLiteral("products_union")}},
        {"time", "Vanzari in Timp", "zi", {QStringLiteral("time"), QStringLiteral("time_groupby")}},
    };
    for (const auto &r : rounds) {
        const int i = form->cbRaport()->findText(QLatin1String(r.analysis));
        form->cbRaport()->setCurrentIndex(i);
        emit form->cbRaport()->activated(i);
        form->cbGrupare()->setCurrentText(QLatin1String(r.grouping));
        form->edTopN()->setText(QString::number(topN));
        form->cbAltele()->setChecked(true);
        form->dtpDataIncep()->setDate(o.start);
        form->dtpDataSf()->setDate(o.end);
        drawn(*form);
        // the first run opens the connection and warms the server's cache: not counted
        form->btnRuleaza()->click();
        drawn(*form);
        sink->check();
        // by turns, so that every figure of a turn sees the same machine: "Ruleaza" until the
        // chart is drawn, then each reference query over the form's own connection (its
        // data_list row) into a RowSet
        for (int k = 0; k < o.repeat; ++k) {
            QElapsedTimer t;
            t.start();
            form->btnRuleaza()->click();
            drawn(*form);
            report(("charts_" + QByteArray(r.name) + "_s").constData(), t.nsecsElapsed() / 1e9);
            sink->check();
            for (const QString &q : r.queries) {
                QElapsedTimer tq;
                tq.start();
                dm.query(db::Conn::pgConn, reference.value(q));
                report(("charts_conn_" + q + "_s").toUtf8().constData(), tq.nsecsElapsed() / 1e9);
            }
        }
        report(("charts_" + QByteArray(r.name) + "_points").constData(), double(form->DbChGrafic()->pointLabels().size()));
    }
    form->close();
    ui::FormRegistry::instance().destroyInstances();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return bench::benchMain(argc, argv, "kuv_bench_charts", [](const QStringList &args) {
        Options o;
        for (int i = 1; i < args.size(); ++i) {
            const QString &a = args[i];
            const QString next = i + 1 < args.size() ? args[i + 1] : QString();
            if (a == QLatin1String("--print-queries")) {
                printQueries();
                return 0;
            }
            if (a == QLatin1String("--port"))
                o.port = next.toInt(), ++i;
            else if (a == QLatin1String("--host"))
                o.host = next, ++i;
            else if (a == QLatin1String("--database"))
                o.database = next, ++i;
            else if (a == QLatin1String("--start"))
                o.start = QDate::fromString(next, Qt::ISODate), ++i;
            else if (a == QLatin1String("--end"))
                o.end = QDate::fromString(next, Qt::ISODate), ++i;
            else if (a == QLatin1String("--repeat"))
                o.repeat = next.toInt(), ++i;
            else
                throw std::runtime_error("unknown option " + a.toStdString());
        }
        if (o.port <= 0 || !o.start.isValid() || !o.end.isValid())
            throw std::runtime_error("usage: kuv_bench_charts --port N --start YYYY-MM-DD --end YYYY-MM-DD [--repeat N]");
        return run(o);
    });
}
