/*
 * Declares the financial analyses as specs and registers the forms that show them. Analyses that
 * need no code of their own sit in one table and run as a plain AnalysisForm; the others have a
 * separate spec and a subclass that passes it to the base constructor and adds its own behaviour.
 * Two of these subclasses have neither date boxes nor a search button and load their rows whenever
 * the program shows them. The specs are built during static initialisation from the constants
 * above them, so their order in the source matters.
 */
#include "analyses/financial/financial_forms.h"

#include "analyses/base/analysis_registry.h"
#include "analyses/financial/financial_queries.h"
#include "db/dm_kuv.h"
#include "platform/errors.h"
#include "platform/wait_cursor.h"
#include "shell/login_state.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"
#include "ui/frm_export_grid.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMouseEvent>
#include <QShowEvent>
#include <QVBoxLayout>

namespace analyses::financial {

namespace {

using db::Conn;
using ui::SummaryKind;

constexpr const char *money = ",0.00;-,0.00";
constexpr const char *forecastFooter = "##,###.##";

// The date the period boxes hold before their first default.
const QDate initialDate(1900, 1, 1);

// Shared by the financial documents form and the forecast form, so a change here alters the quick
// filter of both.
const QStringList docFinQuickFields = {"tip_doc", "partener"};

// The captions of the financial documents' columns that differ from their field names.
QList<ColumnDecl> docFinColumns(const Summary &groupSum, const Summary &footerSum)
{
    // Both parameters have the same type, so swapping them compiles without a warning. The order
    // is group sum first, then grid footer: the forecast form passes moneySum and forecastSum,
    // which gives its groups two fixed decimals and its footer the other format.
    return {{.field = "da_nu_direct", .caption = "directa"},
            {.field = "val_mon", .caption = "valoare", .footer = footerSum, .groupFooter = groupSum},
            {.field = "val_mon_tva", .caption = "TVA", .footer = footerSum, .groupFooter = groupSum},
            {.field = "val_mon_avans", .caption = "avans", .footer = footerSum, .groupFooter = groupSum},
            {.field = "val_mon_avans_tva", .caption = "TVA_avans", .footer = footerSum, .groupFooter = groupSum},
            {.field = "da_nu_contare", .caption = "Contare"},
            {.field = "conts_avans", .caption = "contsAV"},
            {.field = "conta_avans", .caption = "contaAV"},
            {.field = "conts_avans_tva", .caption = "conts_coresp"},
            {.field = "conta_avans_tva", .caption = "conta_coresp"},
            {.field = "doc_la_partener", .caption = "NrTranzCreditCard"},
            {.field = "notificator", .caption = "ProcesatorPlati"},
            // the reporting-currency value is summed in the footer only
            {.field = "val_moneda_raportare", .footer = footerSum}};
}

// These two, like the quick filter list and the initial date, are copied into the specs during
// static initialisation and must stay above them.
const Summary moneySum{.kind = SummaryKind::Sum, .format = money};
const Summary forecastSum{.kind = SummaryKind::Sum, .format = forecastFooter};

// Every entry here is registered as a plain AnalysisForm, so an analysis that needs an overridden
// event belongs outside the table. The last entry differs in how it passes its period: it turns
// writeDataList off and names the query parameters pdata_incep and pdata_sf instead.
const AnalysisSpec declarations[] = {
    {
        .className = "TfrmView_analiza_doc_fin",
        .caption = "Analiza Documente Financiare",
        .conn = Conn::pgConnGrid,
        .sql = TfrmView_analiza_doc_fin_Query,
        .period = PeriodDefault::AccountingDates,
        .search = SearchKind::Busy,
        .layoutKey = "analiza_documente_financiare",
        .quickFilterFields = docFinQuickFields,
        .preselectedFilterField = "tip_doc",
        .translate = true,
        .columns = docFinColumns(moneySum, moneySum),
        .columnsInResultOrder = true,
        .countLabel = true,
    },
    {
        .className = "TfrmAnaliza_Incasari_Comisionari",
        .caption = "Analiza Incasari pe Comisionari",
        .conn = Conn::pgConnGrid,
        .sql = TfrmAnaliza_Incasari_Comisionari_Query,
        .period = PeriodDefault::AccountingDates,
        .search = SearchKind::Busy,
        .layoutKey = "analiza_incas_comis",
        .footerSums = {"val_comis", "val_comis_fara_tva", "valoare", "valoare_fara_tva"},
        .countLabel = false,
    },
    {
        .className = "TfrmDocIntraGrup",
        .caption = "Analiza Tranzactii Intragrup",
        .conn = Conn::pgConn,
        .sql = TfrmDocIntraGrup_Query,
        .period = PeriodDefault::AccountingDateToEndOfMonth,
        .search = SearchKind::Cursor,
        .layoutKey = "intragrup",
        .footerSums = {"rulaj_creditor_lei", "rulaj_debitor_lei"},
        .columns = {{.field = "conts_doc", .caption = "conts"},
                    {.field = "conta_doc", .caption = "conta"},
                    {.field = "rulaj_creditor", .caption = "Rulaj_CR"},
                    {.field = "rulaj_debitor", .caption = "Rulaj_DB"},
                    {.field = "rulaj_creditor_lei", .caption = "Rulaj_CR_lei"},
                    {.field = "rulaj_debitor_lei", .caption = "Rulaj_DB_Lei"},
                    {.field = "gr_chelt_ven_postc", .caption = "gr_chelt_ven"}},
        .columnsInResultOrder = true,
        .countLabel = false,
    },
    {
        .className = "TfrmAnalizaFactInPer",
        .caption = "Analiza Facturi Emise",
        .conn = Conn::pgConn,
        .sql = TfrmAnalizaFactInPer_Query,
        .startParam = "pdata_incep",
        .endParam = "pdata_sf",
        .writeDataList = false,
        .period = PeriodDefault::AccountingMonthDb,
        .firstShowOnly = true,
        .initialStart = initialDate,
        .search = SearchKind::Cursor,
        .layoutKey = "factfi",
        .footerSums = {"cant"},
        .closeQueryOnHide = true,
        .columns = {{.field = "data_crono", .caption = "data_primirii", .format = "dd.mm.yyyy"}},
        .columnsInResultOrder = true,
        .countLabel = true,
    },
};

// With no date boxes and no search button, the user has nothing here to start the query with; the
// rows come from the form's showEvent. Only the grid footer uses the forecast format, the group
// sums keep the money one.
const AnalysisSpec previzSpec = {
    .className = "TfrmView_analiza_doc_fin_previz_curent",
    .caption = "Analiza Documente Previzionale",
    .conn = Conn::pgConn,
    .sql = TfrmView_analiza_doc_fin_previz_curent_Query,
    .writeDataList = false,
    .layoutKey = "analiza_documente_previzionale",
    .quickFilterFields = docFinQuickFields,
    .preselectedFilterField = "tip_doc",
    .translate = true,
    .searchButton = false,
    .dates = DateBoxes{},
    .columns = docFinColumns(moneySum, forecastSum),
    .columnsInResultOrder = true,
    .countLabel = true,
};

// initialStart has to be the same constant that TfrmInc_Pl::showEvent compares with. If one
// changed alone, the start box would no longer be recognised as untouched and would keep the
// placeholder date.
const AnalysisSpec incPlSpec = {
    .className = "TfrmInc_Pl",
    .caption = "Analiza Incasari/Plati",
    .conn = Conn::pgConn,
    .sql = TfrmInc_Pl_Query,
    .period = PeriodDefault::TodayEndOnly,
    .initialStart = initialDate,
    .search = SearchKind::Cursor,
    .layoutKey = "Incasari_Plati",
    .footerSums = {"val_fin", "val_fin_lei", "val_com_lei"},
    .dates = DateBoxes{{.caption = "De la:", .dataList = {"data_incep_f"}},
                       {.caption = "Pina la:", .dataList = {"data_sf_f"}}},
    .periodCaption = " Perioada ",
    .translateOnShow = true,
    .countLabel = false,
};

// Has no search button either, so its showEvent loads the rows. Since the spec asks for the query
// to be closed on hide, each new show has to load again.
const AnalysisSpec difCursSpec = {
    .className = "TfrmEvaluareDiferentaDeCursRealizata",
    .caption = "Furnizori Evaluare Diferenta de curs Realizata",
    .conn = Conn::pgConn,
    .sql = TfrmEvaluareDiferentaDeCursRealizata_Query,
    .writeDataList = false,
    .printButton = false,
    .closeQueryOnHide = true,
    .searchButton = false,
    .dates = DateBoxes{},
    // sums per group only
    .columns = {{.field = "val_com_lei", .groupFooter = moneySum},
                {.field = "val_fin_lei", .groupFooter = moneySum},
                {.field = "dif_curs_fav", .groupFooter = moneySum}},
    .columnsInResultOrder = true,
    .countLabel = false,
};

// Unlike the two specs that load on show, this one leaves searchButton at its default and changes
// the caption, and its subclass runs no query itself.
const AnalysisSpec relDocSpec = {
    .className = "TfrmAnalizaRelDoc",
    .caption = "Analiza relatii documente",
    .conn = Conn::pgConn,
    .sql = TfrmAnalizaRelDoc_Query,
    .writeDataList = false,
    .printButton = false,
    .closeQueryOnHide = true,
    .searchCaption = "Cautare",
    .dates = DateBoxes{},
    .countLabel = false,
};

} // namespace

// Looks through the separate specs by pointer, then through the table, and returns a copy the
// caller may change. An unknown name gives a default-constructed spec, not an error, so a caller
// has to check for that.
AnalysisSpec financialSpec(const QString &className)
{
    for (const AnalysisSpec *spec : {&previzSpec, &incPlSpec, &difCursSpec, &relDocSpec})
        if (spec->className == className)
            return *spec;
    const AnalysisSpec *spec = findAnalysis(declarations, className);
    return spec ? *spec : AnalysisSpec{};
}

void registerFinancialForms()
{
    // Each factory holds its own copy of the spec and creates the form without a parent, so
    // whoever calls it has to take ownership.
    for (const AnalysisSpec &spec : declarations)
        ui::FormRegistry::instance().add(spec.className, [spec] { return new AnalysisForm(spec); });
    // These are registered by type, because a plain AnalysisForm with the same spec would skip
    // their overrides. The strings must equal the className of the specs, or the registry and
    // financialSpec would know the form under different names.
    ui::registerForm<TfrmView_analiza_doc_fin_previz_curent>(QStringLiteral("TfrmView_analiza_doc_fin_previz_curent"));
    ui::registerForm<TfrmInc_Pl>(QStringLiteral("TfrmInc_Pl"));
    ui::registerForm<TfrmEvaluareDiferentaDeCursRealizata>(QStringLiteral("TfrmEvaluareDiferentaDeCursRealizata"));
    ui::registerForm<TfrmAnalizaRelDoc>(QStringLiteral("TfrmAnalizaRelDoc"));
}

TfrmView_analiza_doc_fin_previz_curent::TfrmView_analiza_doc_fin_previz_curent(QWidget *parent)
    : AnalysisForm(previzSpec, parent)
{
}

// Reloads on each show made by the program. A spontaneous show comes from the window system, for
// example when a minimised window is restored, and must not run the query again or move the focus.
void TfrmView_analiza_doc_fin_previz_curent::showEvent(QShowEvent *event)
{
    AnalysisForm::showEvent(event);
    if (event->spontaneous())
        return;
    platform::guarded([this] {
        // Declared inside the lambda so that it ends with the load, also when the query throws.
        platform::WaitCursor hourglass;
        loadRows(db::dmKUV().query(spec().conn, spec().sql));
    });
    if (Edit1())
        Edit1()->setFocus();
}

// position() is relative to this widget, as childAt() expects. The child test is needed because Qt
// passes a press that a child ignores, as a plain label does, on to its parent.
void TfrmView_analiza_doc_fin_previz_curent::mousePressEvent(QMouseEvent *event)
{
    AnalysisForm::mousePressEvent(event);
    // The form's own surface only: a click that a label or a box let through is not one.
    if (event->button() == Qt::LeftButton && exportBar() && !childAt(event->position().toPoint()))
        platform::guarded([this] { exportBar()->exportGrid(); });
}

TfrmInc_Pl::TfrmInc_Pl(QWidget *parent) : AnalysisForm(incPlSpec, parent)
{
}

// On the first show the start still holds 1 January 1900 and becomes the accounting date; a start
// the user picked, say 1 March, survives later shows. The base handler runs first, so the test
// sees whatever date it leaves in the box.
void TfrmInc_Pl::showEvent(QShowEvent *event)
{
    AnalysisForm::showEvent(event);
    if (event->spontaneous())
        return;
    // The start takes the accounting date only while it still holds its initial date.
    if (dataIncep()->date() == initialDate)
        dataIncep()->setDate(shell::gl().glData_co.date());
}

TfrmEvaluareDiferentaDeCursRealizata::TfrmEvaluareDiferentaDeCursRealizata(QWidget *parent)
    : AnalysisForm(difCursSpec, parent)
{
}

// Follows the same pattern as the forecast form: base handler first, nothing more on a spontaneous
// show, then a fresh load, here without a wait cursor or a focus change.
void TfrmEvaluareDiferentaDeCursRealizata::showEvent(QShowEvent *event)
{
    AnalysisForm::showEvent(event);
    if (event->spontaneous())
        return;
    platform::guarded([this] { loadRows(db::dmKUV().query(spec().conn, spec().sql)); });
}

// Adds a second export bar for the same grid. The base constructor must already have made the
// grid, the layout and its own bar, since all three are used here.
TfrmAnalizaRelDoc::TfrmAnalizaRelDoc(QWidget *parent) : AnalysisForm(relDocSpec, parent)
{
    m_topExport = new ui::ExportBar(this, grid());
    m_topExport->setObjectName(QStringLiteral("ExportSus"));
    // Layout positions count from 0, so the bar becomes the second item and whatever was there
    // moves down.
    mainLayout()->insertWidget(1, m_topExport);
    // The two pairs are one: a file exported from either is the file both open.
    const auto follow = [](ui::ExportBar *from, ui::ExportBar *to) {
        // Qt runs direct slots in connection order, so lastFile() is the new file only if the
        // bar's own click handler was connected before this one. Passing the target as context
        // drops the connection when that bar is destroyed, so the lambda cannot use a dangling
        // pointer.
        QObject::connect(from->btnExportGrid(), &QPushButton::clicked, to,
                         [from, to] { to->lblExportString()->setText(from->lastFile()); });
    };
    // Linking both ways cannot loop: the slot only sets a text, which does not click the other
    // button.
    follow(m_topExport, exportBar());
    follow(exportBar(), m_topExport);
}

} // namespace analyses::financial
