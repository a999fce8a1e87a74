/*
 * Runs two period searches, one for sales with opening stock and receipts, one for custody goods,
 * and shows the invoices that hold back the output of the second. Both write the period to
 * data_list before reading, because their SQL takes its dates from there. The first does so inside
 * a single transaction; the second fetches the problem invoices, announces them by signal, loads
 * its rows and then switches its controls. The problem window runs no query: it follows an
 * analysis and pulls the invoices from it at each signal. It is obtained from the form registry by
 * class name, so registerCustodyForms has to run first.
 */
#include "analyses/sales/custody_forms.h"

#include "analyses/sales/custody_queries.h"
#include "db/dm_kuv.h"
#include "platform/errors.h"
#include "platform/shell.h"
#include "ui/data_grid.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"
#include "ui/frm_export_grid.h"
#include "ui/translation_hook.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace analyses::sales {

using db::Conn;

namespace {

// Each name is used for registration and again in a spec or a registry lookup; a single constant
// keeps the two equal.
const QString consignmentClass = QStringLiteral("TfrmAnalizaVanzariPeFurnizoriCumulatPeProduse");
const QString problemsClass = QStringLiteral("TfrmFacturiNelistateNeoperateInStoc");

// The per-client snapshot lives in the transaction of the search (see the class comment).
AnalysisSpec anmSpec()
{
    // writeDataList is off because runSearch writes data_list itself, twice and with different
    // dates, inside its own transaction.
    return {
        .className = "TfrmAnalizaVanzariANM",
        .caption = "Analiza Vanzari pentru ANM",
        .sql = TfrmAnalizaVanzariANM_Query,
        .writeDataList = false,
        .period = PeriodDefault::AccountingDates,
        .search = SearchKind::Cursor,
        .layoutKey = "AnalizaANM",
    };
}

AnalysisSpec consignmentSpec()
{
    // The order of the two date boxes matters: runSearch takes box 0 as data_incep and box 1 as
    // data_sf.
    return {
        .className = consignmentClass,
        .caption = "Analiza Vanzari Cumulat pe Produse",
        .sql = TfrmAnalizaVanzariPeFurnizoriCumulatPeProduse_Query,
        .period = PeriodDefault::MonthToToday,
        .search = SearchKind::Cursor,
        .layoutKey = "vanz_furn_produse",
        .footerSums = {"val_intrare"},
        .translate = true,
        .closeQueryOnHide = true,
        .dates = DateBoxes{{.caption = "DataIncep", .dataList = {"data_incep"}},
                           {.caption = "DataSfarsit", .dataList = {"data_sf"}}},
        .periodCaption = " Perioada ",
        .countLabel = true,
    };
}

// Rolls the grid connection's transaction back unless it was committed.
class GridTransaction {
public:
    // If begin throws, the object was never constructed, so the destructor does not run and no
    // rollback is sent.
    GridTransaction() { db::dmKUV().exec(Conn::pgConnGrid, QStringLiteral("begin")); }
    ~GridTransaction()
    {
        if (m_open) {
            // Destructors are noexcept by default, so an exception leaving this one would end the
            // program, and it may already be running because of another error. A failed rollback
            // is therefore swallowed.
            try {
                db::dmKUV().exec(Conn::pgConnGrid, QStringLiteral("rollback"));
            } catch (...) {
            }
        }
    }
    // A copy would send a second rollback for the same transaction.
    GridTransaction(const GridTransaction &) = delete;
    GridTransaction &operator=(const GridTransaction &) = delete;
    void commit()
    {
        db::dmKUV().exec(Conn::pgConnGrid, QStringLiteral("commit"));
        // Cleared only after commit has returned; if commit throws, the destructor still rolls
        // back.
        m_open = false;
    }

private:
    bool m_open = true;
};

} // namespace

TfrmAnalizaVanzariANM::TfrmAnalizaVanzariANM(QWidget *parent) : AnalysisForm(anmSpec(), parent) {}

void TfrmAnalizaVanzariANM::runSearch()
{
    // The stock the day before the period, then the period itself: data_list and the snapshot
    // are seen only by this transaction until it ends, and a failure leaves both as they were.
    const QDate start = dataIncep()->date();
    const QDate end = dataSf()->date();
    db::TdmKUV &dm = db::dmKUV();
    db::RowSet rows;
    {
        GridTransaction transaction;
        // For a period of 1 to 31 May this writes 30 April, the date at which the snapshot takes
        // the opening stock.
        writeDataListRow(Conn::pgConnGrid, {{QStringLiteral("data_sf"), start.addDays(-1)}});
        dm.exec(Conn::pgConnGrid, QString::fromUtf8(anmStocLaDataSnapshot));
        // Must come after the snapshot: the main query reads the real period, here 1 and 31 May,
        // from the same data_list.
        writeDataListRow(Conn::pgConnGrid, {{QStringLiteral("data_incep"), start}, {QStringLiteral("data_sf"), end}});
        // Has to run before the commit, since the temporary table is created with on commit drop.
        rows = dm.query(Conn::pgConnGrid, querySql());
        transaction.commit();
    }
    // The rows are already held in memory, so the grid is filled with the transaction finished.
    loadRows(rows);
}

TfrmAnalizaVanzariPeFurnizoriCumulatPeProduse::TfrmAnalizaVanzariPeFurnizoriCumulatPeProduse(QWidget *parent)
    : AnalysisForm(consignmentSpec(), parent)
{
    m_heading = new QLabel(
        QStringLiteral("  Analiza vanzari marfa in custodie pe furnizori cumulat pe produse (produse stocabile)test  "), this);
    m_heading->setObjectName(QStringLiteral("lblTitlu"));
    QFont big = m_heading->font();
    big.setBold(true);
    m_heading->setFont(big);
    mainLayout()->insertWidget(0, m_heading);

    m_warning = new QLabel(QStringLiteral("Facturi cu probleme - nelistate/neoperate in stoc. "), this);
    m_warning->setObjectName(QStringLiteral("lblFacturiProbleme"));
    m_warning->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    m_viewProblems = new QPushButton(QStringLiteral("Vizualizare Facturi Cu Probleme"), this);
    m_viewProblems->setObjectName(QStringLiteral("btnVizualizareFacturi"));
    m_help = new QPushButton(QStringLiteral("Help"), this);
    m_help->setObjectName(QStringLiteral("btnHelp"));
    // Beside the period box, before the room the row leaves empty.
    topRow()->insertWidget(1, m_warning);
    topRow()->insertWidget(2, m_viewProblems);
    topRow()->insertWidget(3, m_help);

    // The base constructor has already run, so its controls can be looked up here. showEvent and
    // showResultState use these pointers without a check, so the object names and the button text
    // must stay in step with the base form.
    m_print = findChild<QPushButton *>(QStringLiteral("btnPrint"));
    for (QPushButton *b : findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("Salvare/Restaurare Mod Prezentare Grid"))
            m_layoutButton = b;
    m_lastFileCaption = exportBar()->findChild<QLabel *>(QStringLiteral("lblUltimulFisier"));

    connect(m_viewProblems, &QPushButton::clicked, this, [this] { platform::guarded([this] { showProblemInvoices(); }); });
    connect(m_help, &QPushButton::clicked, this, [this] { platform::guarded([this] { Help(); }); });
}

void TfrmAnalizaVanzariPeFurnizoriCumulatPeProduse::showEvent(QShowEvent *event)
{
    AnalysisForm::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring a minimized
    // window; the state left by the last search must survive them.
    if (event->spontaneous())
        return;
    m_warning->hide();
    LabelNo()->hide();
    m_lastFileCaption->hide();
    m_layoutButton->hide();
    m_viewProblems->hide();
    // A search that found problem invoices hides this label, so a new showing brings it back.
    exportBar()->lblExportString()->show();
}

void TfrmAnalizaVanzariPeFurnizoriCumulatPeProduse::closeEvent(QCloseEvent *event)
{
    AnalysisForm::closeEvent(event);
    // The problem query closes with the main one: its window shows nothing until the next search.
    db::RowSet::Builder b;
    // Rebuilds the set with the same columns and no rows, so the problem grid keeps its structure
    // while it is emptied.
    for (int c = 0; c < m_problems.columnCount(); ++c)
        b.addColumn(m_problems.columnName(c), m_problems.columnType(c), m_problems.columnScale(c));
    m_problems = b.finish();
    // Sent after the assignment because the listening window reads problemInvoices() while
    // handling the signal.
    emit problemInvoicesChanged();
}

void TfrmAnalizaVanzariPeFurnizoriCumulatPeProduse::runSearch()
{
    db::TdmKUV &dm = db::dmKUV();
    // Both queries below take their dates from data_list, so the period is written first.
    writeDataListRow(Conn::pgConn, {{QStringLiteral("data_incep"), dateBoxes()[0]->date()},
                                    {QStringLiteral("data_sf"), dateBoxes()[1]->date()}});
    // The invoices first: the result below is offered for export only when they are clean.
    m_problems = dm.query(Conn::pgConn, QString::fromUtf8(dsDocNeoperate_Query));
    emit problemInvoicesChanged();
    loadRows(dm.query(spec().conn, querySql()));
    showResultState(!m_problems.isEmpty());
}

// The two groups of controls are opposites: a single problem invoice shows the warning and its
// button and hides export, print, layout and count. The rows stay loaded in either case.
void TfrmAnalizaVanzariPeFurnizoriCumulatPeProduse::showResultState(bool problems)
{
    m_warning->setVisible(problems);
    m_viewProblems->setVisible(problems);
    exportBar()->btnExportGrid()->setVisible(!problems);
    exportBar()->btnDeschide()->setVisible(!problems);
    exportBar()->lblExportString()->setVisible(!problems);
    m_lastFileCaption->setVisible(!problems);
    m_print->setVisible(!problems);
    m_layoutButton->setVisible(!problems);
    LabelNo()->setVisible(!problems);
}

void TfrmAnalizaVanzariPeFurnizoriCumulatPeProduse::showProblemInvoices()
{
    auto *window = ui::FormRegistry::instance().get<TfrmFacturiNelistateNeoperateInStoc>(problemsClass);
    if (!window)
        return;
    // Called before showing, so the window opens with the invoices of the last search already in
    // its grid.
    window->follow(this);
    ui::showWindow(window);
}

void TfrmAnalizaVanzariPeFurnizoriCumulatPeProduse::Help()
{
    platform::shell().execute(this, QStringLiteral("open"),
                              QStringLiteral("http://localhost/help/frmAnalizaVanzariPeFurnizoriCumulatPeProduse.html"));
}

TfrmFacturiNelistateNeoperateInStoc::TfrmFacturiNelistateNeoperateInStoc(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmFacturiNelistateNeoperateInStoc"));
    setWindowTitle(QStringLiteral("Facturi nelistate/neoperate in stoc"));
    resize(800, 400);
    auto *layout = new QVBoxLayout(this);
    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    layout->addWidget(m_grid);
}

void TfrmFacturiNelistateNeoperateInStoc::follow(TfrmAnalizaVanzariPeFurnizoriCumulatPeProduse *analysis)
{
    // Following the same analysis again adds no second connection, which would reload the grid
    // twice per search. For another analysis the old link is cut before m_link is overwritten; on
    // the first call m_link is empty and disconnect does nothing.
    if (analysis != m_analysis) {
        disconnect(m_link);
        m_analysis = analysis;
        m_link = connect(analysis, &TfrmAnalizaVanzariPeFurnizoriCumulatPeProduse::problemInvoicesChanged, this,
                         [this] { platform::guarded([this] { reload(); }); });
    }
    // Runs on repeated calls too, since the signal only reports later changes.
    reload();
}

void TfrmFacturiNelistateNeoperateInStoc::reload()
{
    // m_analysis is null until follow is called and is not owned by this window.
    if (m_analysis)
        m_grid->setRows(m_analysis->problemInvoices());
}

void TfrmFacturiNelistateNeoperateInStoc::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Qt sends ActivationChange on losing activation as well as on gaining it; isActiveWindow
    // keeps only the gain, so the texts are translated each time the window comes to the front.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        platform::guarded([this] { ui::translateForm(this); });
}

void registerCustodyForms()
{
    // The names must match the ones used for lookup; showProblemInvoices does nothing when the
    // registry returns null.
    ui::registerForm<TfrmAnalizaVanzariANM>(QStringLiteral("TfrmAnalizaVanzariANM"));
    ui::registerForm<TfrmAnalizaVanzariPeFurnizoriCumulatPeProduse>(consignmentClass);
    ui::registerForm<TfrmFacturiNelistateNeoperateInStoc>(problemsClass);
}

} // namespace analyses::sales
