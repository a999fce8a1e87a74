/*
 * Runs the post-calculation of a month, stores the result in postcalcul_rulaj and shows it in a
 * grid. The two AnalysisSpec functions describe query, columns and date box to the shared analysis
 * form, and the classes add only what differs. A search replaces the stored run in one transaction
 * and loads the grid from it. From there a button opens the error list, and a click on a data row
 * opens the matching correction window. These windows are found by name in the form registry, so
 * registerCostingRun() must have run first.
 */
#include "masterdata/costing_run/postcalc_run.h"

#include "db/dm_kuv.h"
#include "masterdata/costing_run/postcalc_modif.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "platform/wait_cursor.h"
#include "shell/login_state.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"
#include "ui/grid_display_model.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeView>

namespace masterdata::costing {

using analyses::AnalysisSpec;
using analyses::ColumnDecl;

namespace {

// The stored run, each line with the partner of its document, else of one of its accounting
// entries (a line with several entries stays one row), and the cost object's code cut at "-".
const char *const rulajQuery = R"(
select r.*, coalesce(r.partener, c.partener) as partener_dedus,
       split_part(r.nr_obiect, '-', 1) as nr_obiect_1, split_part(r.nr_obiect, '-', 2) as nr_obiect_2
  from postcalcul_rulaj r
  left join lateral (select e.partener
                       from doc_contare e
                      where e.data_doc = r.data_doc and e.tip_doc = r.tip_doc and e.nr_doc = r.nr_doc
                        and e.scv = r.scv
                      order by e.partener nulls last
                      limit 1) c on true
)";

const char *const erroriQuery = "select * from view_postc_erori";

// The order of the names is the order of the column declarations. The deduced partner is shown
// under the caption "partener", and the stored partener column is not declared beside it.
QList<ColumnDecl> rulajColumns()
{
    QList<ColumnDecl> columns;
    for (const char *f : {"chelt_ven", "com_int", "loc", "gr_chelt_ven_postc", "tip_obiect_urm_chelt", "valoare_lei",
                          "partener_dedus", "data_doc", "tip_doc", "nr_doc", "data_inchid_comanda", "scv", "conts",
                          "conta", "conts_gest", "conta_gest", "emitent", "articol", "explicatie", "magazie_sursa",
                          "da_nu_regie", "activitate", "da_nu_chelt_postc", "gr_chelt_ven_postc_sup", "eu_punct_lucru",
                          "data_sf", "data_incep", "valoare_lei_totala", "scv_det", "coef_ore", "ore", "com_int_sup",
                          "nr_inv", "detaliu_articol", "nr_obiect", "nr_obiect_1", "nr_obiect_2",
                          "da_nu_in_postcalcul"}) {
        ColumnDecl c{.field = QLatin1String(f)};
        if (c.field == QLatin1String("partener_dedus"))
            c.caption = QStringLiteral("partener");
        columns << c;
    }
    return columns;
}

AnalysisSpec rulajSpec()
{
    // writeDataList is off because runSearch() writes that row itself, inside its own transaction.
    // The date box picks a month, and runSearch() derives the first and last day from it.
    return {
        .className = QStringLiteral("Tfrmpostc_rulaj"),
        .caption = QStringLiteral("frmPostc_rulaj"),
        .conn = db::Conn::pgConnGrid,
        .sql = QLatin1String(rulajQuery),
        .writeDataList = false,
        .dataListConn = db::Conn::pgConnGrid,
        .search = analyses::SearchKind::Busy,
        .layoutKey = QStringLiteral("postcalcul"),
        .footerSums = {QStringLiteral("valoare_lei")},
        .translate = true,
        .searchButton = false,
        .dates = analyses::DateBoxes{{.caption = QStringLiteral("Luna postcalcul"), .month = true}},
        .periodCaption = QString(),
        .columns = rulajColumns(),
    };
}

// This list has no date box or search button: it queries again on every show and so reflects the
// state of the view at that moment.
AnalysisSpec erroriSpec()
{
    QList<ColumnDecl> columns;
    for (const char *f : {"chelt_ven", "data_doc", "tip_doc", "nr_doc", "com_int", "loc", "gr_chelt_ven_postc", "scv",
                          "valoare_lei", "data_inchid_comanda", "eroare1", "eroare2", "eroare3", "eroare4", "eroare5",
                          "da_nu_regie", "da_nu_chelt_postc", "valoare_lei_totala"})
        columns << ColumnDecl{.field = QLatin1String(f)};
    return {
        .className = QStringLiteral("TfrmPostc_erori"),
        .caption = QStringLiteral("frmPostc_erori"),
        .conn = db::Conn::pgConn,
        .sql = QLatin1String(erroriQuery),
        .writeDataList = false,
        .footerSums = {QStringLiteral("valoare"), QStringLiteral("valoare_coresp"), QStringLiteral("valoare_lei")},
        .translate = true,
        .searchButton = false,
        .dates = analyses::DateBoxes{},
        .periodCaption = QString(),
        .columns = columns,
        .queryOnShow = analyses::QueryOnShow::EveryShow,
    };
}

} // namespace

Tfrmpostc_rulaj::Tfrmpostc_rulaj(QWidget *parent) : AnalysisForm(rulajSpec(), parent)
{
    setObjectName(QStringLiteral("frmpostc_rulaj"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    m_erori = new QPushButton(QStringLiteral("Erori postcalcul"), this);
    topRow()->addWidget(m_erori);
    connect(m_erori, &QPushButton::clicked, this, [this] { platform::guarded([this] { ErroriPostcalcul(); }); });
    // Only data lines react; other kinds of grid line are ignored. The validity check comes first
    // because the line is looked up by that index. openCorrection() reads the result by source
    // row, so the row is taken from the grid's source position and not from the clicked index.
    connect(grid()->view(), &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (!index.isValid() || grid()->model()->line(index).kind != ui::GridLine::Data)
            return;
        const int row = grid()->currentSourceRow();
        if (row >= 0)
            platform::guarded([this, row] { openCorrection(row); });
    });
}

// Spontaneous show events come from the window system, for example when a minimised window is
// restored. Skipping them keeps the month the user picked; a show from the program sets it back to
// the month held in the login state.
void Tfrmpostc_rulaj::showEvent(QShowEvent *event)
{
    AnalysisForm::showEvent(event);
    if (!event->spontaneous() && lunaPostcalcul())
        lunaPostcalcul()->setDate(shell::gl().glData_postc.date());
}

void Tfrmpostc_rulaj::runSearch()
{
    // The month is replaced whole in one transaction that holds the table against a second run:
    // a failure leaves the last result as it was, and two runs follow one another. The grid takes
    // what this run stored, read before another run may replace it.
    const QDate picked = lunaPostcalcul()->date();
    db::TdmKUV &dm = db::dmKUV();
    // Every statement from begin to commit must go over this one connection, otherwise it would
    // fall outside the transaction and its lock.
    const db::Conn conn = spec().conn;
    db::RowSet rows;
    dm.exec(conn, QStringLiteral("begin"));
    try {
        // In PostgreSQL this mode shuts out other writers and a second run until commit or
        // rollback, while plain selects can still read the previous result.
        dm.exec(conn, QStringLiteral("lock table postcalcul_rulaj in exclusive mode"));
        // Any day of the month will do: a pick of 15 April gives 1 and 30 April. The row is part
        // of the transaction, so a failed run takes it back as well.
        analyses::writeDataListRow(conn, {{QStringLiteral("data_incep"), analyses::firstOfMonth(picked)},
                                          {QStringLiteral("data_sf"), analyses::lastOfMonth(picked)}});
        // Other sessions go on seeing the old rows until the commit, and a rollback brings them
        // back.
        dm.exec(conn, QStringLiteral("delete from postcalcul_rulaj"));
        // Without a column list the values are matched by position, so the view must deliver its
        // columns in the order of the table.
        dm.exec(conn, QStringLiteral("insert into postcalcul_rulaj select * from view_postc_rulaj_det"));
        rows = dm.query(conn, querySql());
        dm.exec(conn, QStringLiteral("commit"));
    } catch (...) {
        // A failing rollback is swallowed so that the exception passed on is the one that stopped
        // the run.
        try {
            dm.exec(conn, QStringLiteral("rollback"));
        } catch (...) {
        }
        throw;
    }
    // Reached only after a successful commit; after a failure the grid keeps the rows it had.
    loadRows(rows);
}

// One row is enough to prove that a run is stored, hence the limit. With an empty table the user
// gets a message and the error list is not opened.
void Tfrmpostc_rulaj::ErroriPostcalcul()
{
    if (db::dmKUV().query(spec().conn, QStringLiteral("select 1 from postcalcul_rulaj limit 1")).rowCount() == 0) {
        platform::showMessage(QString::fromUtf8(postcalculMissingMessage));
        return;
    }
    // Lives until the function returns, so it also spans the query that the error list runs when
    // it is shown.
    platform::WaitCursor hourglass;
    ui::FormRegistry::instance().show(QStringLiteral("TfrmPostc_erori"));
}

// The inventory number decides: null leads to the document window, which also gets scv to start on
// the right line, and a value leads to the asset window. Either one is filled before exec(), which
// blocks until it closes. The rows listed here remain those of the stored run.
void Tfrmpostc_rulaj::openCorrection(int sourceRow)
{
    // A document's row corrects the document, an asset's row the asset.
    const QVariant nrInv = rows().value(sourceRow, QStringLiteral("nr_inv"));
    if (nrInv.isNull()) {
        auto *w = ui::FormRegistry::instance().get<TfrmPostc_modif>(QStringLiteral("TfrmPostc_modif"));
        w->openDocument(rows().value(sourceRow, QStringLiteral("data_doc")),
                        rows().value(sourceRow, QStringLiteral("tip_doc")),
                        rows().value(sourceRow, QStringLiteral("nr_doc")), rows().value(sourceRow, QStringLiteral("scv")));
        w->exec();
    } else {
        auto *w = ui::FormRegistry::instance().get<Tfrmpostc_modif_mifix>(QStringLiteral("Tfrmpostc_modif_mifix"));
        w->openAsset(nrInv.toString());
        w->exec();
    }
}

TfrmPostc_erori::TfrmPostc_erori(QWidget *parent) : AnalysisForm(erroriSpec(), parent)
{
    setObjectName(QStringLiteral("frmPostc_erori"));
}

// The sort is set after each search, so every new result is ordered by eroare4.
void TfrmPostc_erori::afterSearch()
{
    grid()->setSort({{QStringLiteral("eroare4"), Qt::AscendingOrder}});
}

// The names must match the strings used in ErroriPostcalcul() and openCorrection(), which look the
// windows up by them.
void registerCostingRun()
{
    ui::registerForm<Tfrmpostc_rulaj>(QStringLiteral("Tfrmpostc_rulaj"));
    ui::registerForm<TfrmPostc_erori>(QStringLiteral("TfrmPostc_erori"));
    ui::registerForm<TfrmPostc_modif>(QStringLiteral("TfrmPostc_modif"));
    ui::registerForm<Tfrmpostc_modif_mifix>(QStringLiteral("Tfrmpostc_modif_mifix"));
}

} // namespace masterdata::costing
