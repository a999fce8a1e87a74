// The article list's "Cauta" on the generated articles (bench/articol_data.sql): the list shown as
// the operator opens it (the operator's newest saved layout applied from the layout store), the
// search group filled, "Cauta" clicked, until the grid has been drawn. Prints "name value" lines;
// bench/run --articol puts them beside psql's COPY of the same query with the same values.
//
//   kuv_bench_articol --port N --search toate|mijloc [--host H] [--database D]
//   kuv_bench_articol --port N --search toate|mijloc --print-query
//       one search, then the query it ran on one line with its bound values written in, for \copy
//   kuv_bench_articol --port N --save-layout
//       stores the operator's layout of the list (one hidden column) in the layout store

#include "bench_common.h"
#include "db/dm_kuv.h"
#include "forms/all_forms.h"
#include "masterdata/article/frm_articol_list.h"
#include "platform/application.h"
#include "platform/messages.h"
#include "shell/login_state.h"
#include "ui/data_grid.h"
#include "ui/editable_dataset.h"
#include "ui/form_registry.h"
#include "ui/radio_group.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

using bench::RecordingSink;

using bench::report;
using bench::residentBytes;
using bench::settle;
using namespace Qt::StringLiterals;

// The column the saved layout hides: the layout must be there and applied for the run to count.
const QString hiddenByLayout = u"cod_nc"_s;

struct Options {
    QString host = u"127.0.0.1"_s;
    int port = 0;
    QString database = u"kuv1"_s;
    QString search;
    bool printQuery = false;
    bool saveLayout = false;
};

QString literal(const QVariant &v)
{
    if (v.isNull())
        return u"null"_s;
    QString s = v.toString();
    s.replace(u"'"_s, u"''"_s);
    return u'\'' + s + u'\'';
}

// The dataset's query with its bound values written in as literals, on one line.
QString withValues(const QString &sql, const ui::EditableDataset &ds)
{
    static const QRegularExpression name(u"(?<![:\\w]):([A-Za-z_]\\w*)"_s);
    QString out;
    qsizetype at = 0;
    for (auto it = name.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += sql.mid(at, m.capturedStart() - at);
        out += literal(ds.param(m.captured(1)));
        at = m.capturedEnd();
    }
    out += sql.mid(at);
    return out.simplified();
}

int run(const Options &o)
{
    auto sink = std::make_shared<RecordingSink>();
    platform::setMessageSink(sink);
    shell::gl().glUser = u"KUV"_s;
    shell::gl().glLang = u"EN"_s;
    db::TdmKUV dm;
    dm.configureConnections(o.host, o.database, QString::number(o.port));
    forms::registerAllForms();
    auto *form = ui::FormRegistry::instance().get<masterdata::TfrmArticol>(u"TfrmArticol"_s);
    if (!form)
        throw std::runtime_error("TfrmArticol is not registered");
    ui::DataGrid &grid = *form->grid();

    if (o.saveLayout) {
        QList<ui::ColumnSpec> columns = grid.columns();
        for (ui::ColumnSpec &c : columns)
            if (c.field == hiddenByLayout)
                c.visible = false;
        grid.setColumns(columns);
        dm.db().exec(db::Conn::pgConn, u"delete from grid_style where grid_name = 'ArticolCautare' and emitent = 'KUV'"_s);
        dm.db().exec(db::Conn::pgConn,
                     u"insert into grid_style (grid_name, style_name, data_creare, emitent, grid_style_bytea) "
                     "values ('ArticolCautare', 'bench', current_date, 'KUV', :p)"_s,
                     {{u"p"_s, grid.saveLayout()}});
        return 0;
    }

    form->resize(1280, 830);
    form->show();
    form->activateWindow();
    settle(*form, grid);
    sink->check();
    if (grid.column(hiddenByLayout).visible)
        throw std::runtime_error("the saved layout was not applied on show");

    form->cxComboBox_Criteriu()->setCurrentText(u"articol"_s);
    if (o.search == u"toate"_s) {
        form->cxComboBox_Cauta()->setCurrentText(u"Inceput"_s);
        form->cxTextEdit1()->setText(QString());
        form->cxRadioGroup_Produse()->setItemIndex(2);
    } else if (o.search == u"mijloc"_s) {
        form->cxComboBox_Cauta()->setCurrentText(u"Mijloc"_s);
        form->cxTextEdit1()->setText(u"qcf"_s);
        form->cxRadioGroup_Produse()->setItemIndex(0); // as the list opens: active articles
    } else {
        throw std::runtime_error("--search is toate or mijloc");
    }
    settle(*form, grid);

    // The longest time the event loop did not run (a timer every 5 ms): the search holds the
    // window for that long without a repaint.
    const double before = residentBytes();
    const bench::SearchCost cost;
    QElapsedTimer t;
    t.start();
    qint64 last = 0;
    qint64 stall = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = t.nsecsElapsed();
        stall = std::max(stall, now - last);
        last = now;
    });
    tick.start();
    form->btnCauta()->click();
    settle(*form, grid);
    const qint64 end = t.nsecsElapsed();
    tick.stop();
    stall = std::max(stall, end - last);
    sink->check();

    const ui::EditableDataset &ds = form->dataset();
    if (o.printQuery) {
        std::printf("%s\n", qPrintable(withValues(ds.spec().selectSql, ds)));
        return 0;
    }
    const QByteArray prefix = "articol_" + o.search.toLatin1() + '_';
    auto put = [&](const char *name, double value) { report((prefix + name).constData(), value); };
    put("first_search_s", end / 1e9);
    put("stall_max_s", stall / 1e9);
    put("grid_rows", grid.visibleRowCount());
    put("rss_bytes", residentBytes() - before);
    cost.reportAfter(prefix + "search");
    bench::endProcess(); // timed from outside as a whole process
}

} // namespace

int main(int argc, char **argv)
{
    return bench::benchMain(argc, argv, "kuv_bench_articol", [](const QStringList &args) {
        Options o;
        for (int i = 1; i < args.size(); ++i) {
            const QString a = args[i];
            auto next = [&] { return i + 1 < args.size() ? args[++i] : QString(); };
            if (a == "--host"_L1) o.host = next();
            else if (a == "--port"_L1) o.port = next().toInt();
            else if (a == "--database"_L1) o.database = next();
            else if (a == "--search"_L1) o.search = next();
            else if (a == "--print-query"_L1) o.printQuery = true;
            else if (a == "--save-layout"_L1) o.saveLayout = true;
            else {
                std::fprintf(stderr, "usage: kuv_bench_articol --port N (--search toate|mijloc [--print-query] | --save-layout)\n");
                return 2;
            }
        }
        if (o.port <= 0) {
            std::fprintf(stderr, "kuv_bench_articol: --port is required\n");
            return 2;
        }
        return run(o);
    });
}
