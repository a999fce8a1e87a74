/*
 * Builds and registers the group-wide analysis forms. Most are one class driven by a table pairing
 * an AnalysisSpec with HoldingOptions; the contracts form, the pick-list form and the pivot form
 * add their own search. Showing a grid form runs applyPeriod, which fills the date boxes; a search
 * then takes the SQL and queryParams, where the company comes from gl().glSchema and the boxes
 * become query dates. The grid searches catch a KuvError, empty the grid and show the message, so
 * old rows are not mistaken for the new result.
 */
#include "analyses/holding/holding_forms.h"

#include "analyses/holding/holding_queries.h"
#include "db/dm_kuv.h"
#include "platform/clock.h"
#include "platform/convert.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/messages.h"
#include "platform/shell.h"
#include "platform/wait_cursor.h"
#include "shell/login_state.h"
#include "ui/box_text.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"
#include "ui/grid_source.h"
#include "ui/pivot_grid.h"
#include "ui/translation_hook.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace analyses::holding {

using db::Conn;
using shell::gl;

namespace {

// An invalid date stays invalid, so an empty box does not turn into some arbitrary month.
QDate firstOfMonth(const QDate &d) { return d.isValid() ? QDate(d.year(), d.month(), 1) : QDate(); }
// Steps to the first of the next month and back one day, which gives the right length for any
// month: 10 February 2024 becomes 1 February, then 1 March, then 29 February.
QDate lastOfMonth(const QDate &d) { return d.isValid() ? firstOfMonth(d).addMonths(1).addDays(-1) : QDate(); }

// The calendar month holding the day before glData_co_incep.
std::pair<QDate, QDate> monthBefore()
{
    // With glData_co_incep at 1 May this is 30 April, so the result is 1 to 30 April. With 15 May
    // it is 14 May, and the result is May itself, not April.
    const QDate dayBefore = gl().glData_co_incep.date().addDays(-1);
    return {firstOfMonth(dayBefore), lastOfMonth(dayBefore)};
}

// A row set without columns or rows, loaded to clear a grid after a failed search.
db::RowSet emptyRows() { return db::RowSet::Builder().finish(); }

const QString sums2 = QStringLiteral("#,##0.00");
const QString sumsStock = QStringLiteral(",0.00;-,0.00");

// The box names no query parameter because one month has to supply two of them;
// HoldingDates::MonthBox in queryParams derives pDataIncep and pDataSf from it.
DateBoxes monthBox() { return DateBoxes{{.caption = QStringLiteral("Luna"), .month = true}}; }

// What the base form needs and what this family adds to it, kept together so that registration can
// hand both to the constructor.
struct Member {
    AnalysisSpec spec;
    HoldingOptions options;
};

// The registered factories keep references to the elements of this list, so it must outlive them
// and stay unchanged; hence the static const.
const QList<Member> &members()
{
    // The spec and the options of an entry must agree. A query written with :p_firma or :pHolding
    // needs that name in companyParam, while those with :pFirma leave the option out. An entry
    // with MonthBox or WholeMonths names pDataIncep and pDataSf in its SQL, since queryParams
    // fills both. A period choice that sets a box without a null check needs a spec that has this
    // box.
    static const QList<Member> list = {
        {{.className = "TfrmAnalizaHoldingStocFaraPret",
          .caption = "Analiza Holding Stoc Fara Pret",
          .conn = Conn::pgConnMgm,
          .sql = TfrmAnalizaHoldingStocFaraPret_Query,
          .writeDataList = false,
          .search = SearchKind::Cursor,
          .layoutKey = "HoldingStocCrt",
          .printButton = false,
          .searchCaption = "&Cauta",
          .dates = DateBoxes{}},
         {.bestFit = true}},
        {{.className = "TfrmAnalizaHoldingStocFaraPretCuRez",
          .caption = "Analiza Holding Stoc Fara Pret Cu Rezervari",
          .conn = Conn::pgConnMgm,
          .sql = TfrmAnalizaHoldingStocFaraPretCuRez_Query,
          .writeDataList = false,
          .search = SearchKind::Cursor,
          .layoutKey = "HStocCrtFPRez",
          .printButton = false,
          .searchCaption = "&Cauta",
          .dates = DateBoxes{}},
         {.bestFit = true}},
        {{.className = "TfrmHoldingRestIncasatPlataLaData",
          .caption = "Holding Rest de incasat/ Plata la data",
          .conn = Conn::pgConnMgm,
          .sql = "select * from o_holding_view_doc_com_rest(:p_firma, :p_data_sf, :p_data_sf_f)",
          .writeDataList = false,
          .period = PeriodDefault::TodayToday,
          .search = SearchKind::Cursor,
          .layoutKey = "rest holding",
          .footerSums = {"val_mon", "val_mon_gar", "rest_mon_com_gar", "val_mon_inc", "val_mon_inc_previz", "val_mon_pl",
                         "val_mon_pl_previz", "rest_mon_com", "val_creditare_client", "val_creditare_furnizor",
                         "rest_mon_com_reev_lei", "rest_mon_com_fara_gar", "rest_mon_com_fara_gar_lei",
                         "rest_mon_com_gar_lei"},
          .searchCaption = "Ok",
          .dates = DateBoxes{{.caption = "Emise pina la", .param = "p_data_sf"},
                             {.caption = "Incasari / Plati pana la", .param = "p_data_sf_f"}}},
         {.companyParam = "p_firma"}},
        {{.className = "TfrmCashFlowMetodaDirectaHolding",
          .caption = "Cash Flow Metoda Directa Holding",
          .conn = Conn::pgConnMgmGrid,
          .sql = "select * from o_holding_cash_flow_direct(:p_firma, :pDataIncep, :pDataSf)",
          .writeDataList = false,
          .search = SearchKind::Cursor,
          .layoutKey = "CashFlowMetodaDirecta Holding",
          .dates = monthBox(),
          .translateOnShow = true},
         {.companyParam = "p_firma", .period = HoldingPeriod::Month, .dates = HoldingDates::MonthBox, .bestFit = true}},
        {{.className = "TfrmBalantaAnaliticaHolding",
          .caption = "Balanta Analitica Holding",
          .conn = Conn::pgConnMgmGrid,
          .sql = "select * from o_holding_view_contab_bal_balanta_a_prez_sold(:p_firma, :pDataIncep, :pDataSf)",
          .writeDataList = false,
          .search = SearchKind::Cursor,
          .layoutKey = "Balanta Analitica Holding",
          .dates = monthBox(),
          .translateOnShow = true},
         {.companyParam = "p_firma", .period = HoldingPeriod::Month, .dates = HoldingDates::MonthBox, .bestFit = true}},
        {{.className = "TfrmAnalizaIstoricCheltuieliSiVenituriHolding",
          .caption = "Analiza Istoric Cheltuieli si Venituri Holding",
          .conn = Conn::pgConnMgmGrid,
          .sql = "select * from o_holding_istoric_cheltuieli_venituri(:p_firma, :pDataIncep, :pDataSf)",
          .startParam = "pDataIncep",
          .endParam = "pDataSf",
          .writeDataList = false,
          .search = SearchKind::Cursor,
          .layoutKey = "Cheltuieli Si Venituri Holding",
          .footerSums = {"val_chelt", "val_venit"},
          .sumFormat = sums2,
          .translateOnShow = true},
         {.companyParam = "p_firma", .period = HoldingPeriod::MonthBefore, .dates = HoldingDates::WholeMonths}},
        {{.className = "TfrmAnalizaCumparariHolding",
          .caption = "Analiza Cumparari Holding",
          .conn = Conn::pgConnMgm,
          .sql = TfrmAnalizaCumparariHolding_Query,
          .startParam = "pDataIncep",
          .endParam = "pDataSf",
          .writeDataList = false,
          .search = SearchKind::Cursor,
          .layoutKey = "Analiza Cumparari Holding",
          .footerSums = {"val_poz_lei", "val_poz_tva_lei", "val_poz_eur", "val_poz_tva_eur"},
          .sumFormat = sums2,
          .translate = true,
          .closeQueryOnHide = true},
         {.period = HoldingPeriod::MonthBefore}},
        {{.className = "TfrmAnalizaContracteComandateLaFurnizoriHolding",
          .caption = "Analiza Contracte Comandate La Furnizori Holding",
          .conn = Conn::pgConnMgmGrid,
          .sql = "select * from o_holding_analiza_contracte_comandate_la_furnizori(:p_firma, :pDataIncep, :pDataSf)",
          .startParam = "pDataIncep",
          .endParam = "pDataSf",
          .writeDataList = false,
          .search = SearchKind::Cursor,
          .layoutKey = "ContracteComandateHolding",
          .translateOnShow = true},
         {.companyParam = "p_firma", .period = HoldingPeriod::MonthBefore, .bestFit = true}},
        {{.className = "TfrmAnalizaContracteVanzariHolding",
          .caption = "frmAnalizaVanzariHolding-Contracte",
          .conn = Conn::pgConnMgmGrid,
          .sql = TfrmAnalizaContracteVanzariHolding_Query,
          .startParam = "pDataIncep",
          .endParam = "pDataSf",
          .writeDataList = false,
          .search = SearchKind::Cursor,
          .layoutKey = "AnalizaContracteVanzariHolding",
          .translateOnShow = true},
         {.companyParam = "p_firma", .period = HoldingPeriod::MonthBefore, .bestFit = true}},
        {{.className = "TfrmAnalizaRestDeIncasatContrCHolding",
          .caption = "Analiza Rest de Incasat pe Contracte Holding",
          .conn = Conn::pgConnMgmGrid,
          .sql = RestIncContrC_Contracte,
          .writeDataList = false,
          .search = SearchKind::Cursor,
          .layoutKey = "Analiza Rest de Incasat pe Contracte Holding",
          .footerSums = {"facturat", "incasat", "rest_de_facturat", "rest_de_incasat", "rest_inc_contr", "total_avans",
                         "total_servicii_marfa", "total_storno", "val_mon", "total_voucher"},
          .sumFormat = "#,##0",
          .translate = true,
          .closeQueryOnHide = true,
          .dates = DateBoxes{{.caption = "De la data", .param = "pDataIncep", .start = true}}},
         {.period = HoldingPeriod::YearStart, .dates = HoldingDates::StartToNow}},
        {{.className = "TfrmAnalizaDocumenteFinanciareHolding",
          .caption = "Analiza Documente Financiare Holding",
          .conn = Conn::pgConnMgm,
          .sql = "select * from o_holding_analiza_documente_financiare(:pFirma, :pDataIncep, :pDataSf)",
          .startParam = "pDataIncep",
          .endParam = "pDataSf",
          .writeDataList = false,
          .search = SearchKind::Cursor,
          .layoutKey = "Analiza Documente Financiare Holding",
          .footerSums = {"val_mon", "val_mon_tva", "val_mon_avans", "val_mon_avans_tva", "val_moneda_raportare"},
          .sumFormat = sums2,
          .translate = true,
          .closeQueryOnHide = true},
         {.period = HoldingPeriod::AccountingDates}},
        {{.className = "TfrmAnalizaVanzariHolding",
          .caption = "frmAnalizaVanzariHolding-Facturi",
          .conn = Conn::pgConnMgmGrid,
          .sql = "select * from o_holding_analiza_vinzari(:pFirma, :pDataIncep, :pDataSf)",
          .startParam = "pDataIncep",
          .endParam = "pDataSf",
          .writeDataList = false,
          .search = SearchKind::Cursor,
          .layoutKey = "Analiza Vanzari Holding",
          .footerSums = {"cant", "val_mon", "val_mon_lei", "val_mon_tva", "val_mon_tva_lei", "val_poz", "val_poz_lei"},
          .sumFormat = sums2,
          .translate = true,
          .translateOnShow = true},
         {.period = HoldingPeriod::MonthToNow}},
        {{.className = "TfrmAnalizaVanzariProduseHolding",
          .caption = "Analiza Vanzari Produse Holding",
          .conn = Conn::pgConnMgmGrid,
          .sql = "select * from o_holding_analiza_vinzari_produse(:p_firma, :pDataIncep, :pDataSf)",
          .startParam = "pDataIncep",
          .endParam = "pDataSf",
          .writeDataList = false,
          .search = SearchKind::Cursor,
          .layoutKey = "AnalizaVanzariProduse Holding",
          .footerSums = {"cant", "val_mon", "val_mon_lei", "val_mon_tva", "val_mon_tva_lei", "val_poz", "val_poz_lei"},
          .sumFormat = sums2,
          .translateOnShow = true},
         {.companyParam = "p_firma", .period = HoldingPeriod::MonthBefore}},
        {{.className = "TfrmAnalizaStocCurentHolding",
          .caption = "Analiza Stoc Curent Holding",
          .conn = Conn::pgConnMgm,
          .sql = TfrmAnalizaStocCurentHolding_Query,
          .writeDataList = false,
          .search = SearchKind::Cursor,
          .layoutKey = "Analiza Stoc Curent Holding",
          .footerSums = {"cant", "valoare", "valoare_eur", "valoare_la_pretnir_initial_holding_eur", "dif_valoare_holding_eur"},
          .sumFormat = sumsStock,
          .translate = true,
          .dates = DateBoxes{}},
         {}},
        {{.className = "TfrmAnalizaStocLaDataHolding",
          .caption = "Analiza Stoc LaData Holding",
          .conn = Conn::pgConnMgm,
          .sql = TfrmAnalizaStocLaDataHolding_Query,
          .writeDataList = false,
          .search = SearchKind::Cursor,
          .layoutKey = "AnalizaStocLaDataHolding",
          .footerSums = {"valoare_sold_lei", "val_sold_eur", "val_sold_holding_eur", "dif_val_sold_holding_eur"},
          .sumFormat = sumsStock,
          .closeQueryOnHide = true,
          .dates = DateBoxes{{.caption = "StocLaData", .param = "pData"}}},
         {.companyParam = "pHolding", .period = HoldingPeriod::LastDayOfMonthBefore}},
    };
    return list;
}

// Built on first use: its query is a string of another file, which may not be made yet while this
// file's own globals are.
const AnalysisSpec &adaosSpec()
{
    static const AnalysisSpec spec = {
        .className = "TfrmAnalizaAdaosHolding",
        .caption = "Analiza Adaos Holding",
        .conn = Conn::pgConnMgmGrid,
        .sql = TfrmAnalizaAdaosHolding_Query,
        .startParam = "pDataIncep",
        .endParam = "pDataSf",
        .writeDataList = false,
        .search = SearchKind::Cursor,
        .layoutKey = "Analiza Adaos Holding",
        .footerSums = {"adaos_holding_eur"},
        .translate = true,
    };
    return spec;
}

// It has no sql because TfrmAnalizaHolding::querySql builds the text from the chosen item, and its
// date boxes name no parameters because queryParams there binds them. Being made of literals only,
// it can be a plain global, unlike adaosSpec.
const AnalysisSpec holdingSpec = {
    .className = "TfrmAnalizaHolding",
    .caption = "Analiza Holding",
    .conn = Conn::pgConnMgmGrid,
    .writeDataList = false,
    .search = SearchKind::Cursor,
    .layoutKey = "analiza_holding",
    .printButton = false,
    .searchCaption = "&Cauta",
    .dates = DateBoxes{{.caption = "DataI de inceput"}, {.caption = "Data de Sfirsit"}},
    .translateOnShow = true,
};

// The static is set on the first call, so helpRoot() is not asked while globals are still being
// built. It returns a reference so that setHelpAddress can replace the text in place.
QString &helpAddressStore()
{
    static QString address = platform::helpRoot() + QStringLiteral("TfrmAnalizaAdaosHolding.html");
    return address;
}

} // namespace

QString helpAddress() { return helpAddressStore(); }
// Takes effect for forms already open too, since the Help button asks for the address at the
// click.
void setHelpAddress(const QString &address) { helpAddressStore() = address; }

// ---------------------------------------------------------------------------------------------

HoldingAnalysisForm::HoldingAnalysisForm(const AnalysisSpec &spec, const HoldingOptions &options, QWidget *parent)
    : AnalysisForm(spec, parent), m_options(options)
{
}

// A spontaneous show event comes from the window system, for example when a minimised window is
// restored. The period is left alone then, so dates the operator has typed survive; a show made by
// the program sets the default again.
void HoldingAnalysisForm::showEvent(QShowEvent *event)
{
    AnalysisForm::showEvent(event);
    if (!event->spontaneous())
        platform::guarded([this] { applyPeriod(); });
}

void HoldingAnalysisForm::applyPeriod()
{
    // The default period of every show: none of the family keeps the operator's period.
    const QDate today = platform::today();
    // Either box may be null, as a form can have fewer than two. A form with a single date box is
    // reached through dataSf(), whatever that box means to its query.
    ui::DateEdit *start = dataIncep();
    ui::DateEdit *end = dataSf();
    switch (m_options.period) {
    case HoldingPeriod::None:
        break;
    // The only case that tests both boxes before use, so it also suits a form that lacks one of
    // them.
    case HoldingPeriod::MonthBefore: {
        const auto [s, e] = monthBefore();
        if (start)
            start->setDate(s);
        if (end)
            end->setDate(e);
        break;
    }
    // Any day of the wanted month will do here, because queryParams widens the box to the whole
    // month.
    case HoldingPeriod::Month:
        end->setDate(gl().glData_co_incep.date());
        break;
    // With glData_co_incep at 1 May the stock date becomes 30 April.
    case HoldingPeriod::LastDayOfMonthBefore:
        end->setDate(monthBefore().second);
        break;
    // The single box goes in as the end box although it feeds pDataIncep: it holds the start of
    // the interval, 1 January of this year, and StartToNow supplies the other bound.
    case HoldingPeriod::YearStart:
        end->setDate(QDate(today.year(), 1, 1));
        break;
    // From the first of the current month to today, by the clock and not by the accounting dates.
    case HoldingPeriod::MonthToNow:
        start->setDate(firstOfMonth(today));
        end->setDate(today);
        break;
    // Takes the accounting interval as it stands, without widening it to whole months.
    case HoldingPeriod::AccountingDates:
        start->setDate(gl().glData_co.date());
        end->setDate(gl().glData_co_sf.date());
        break;
    }
}

// Starts from the parameters of the base form and then adds or overwrites, so the order matters:
// the dates set here win over those the boxes have supplied under the same names.
db::Params HoldingAnalysisForm::queryParams() const
{
    db::Params p = AnalysisForm::queryParams();
    // Set for every form using this method, under the name its SQL expects.
    p[m_options.companyParam] = gl().glSchema;
    switch (m_options.dates) {
    case HoldingDates::Boxes:
        break;
    // One box gives both bounds: 15 May in the box is sent as 1 May and 31 May.
    case HoldingDates::MonthBox:
        p[QStringLiteral("pDataIncep")] = firstOfMonth(dataSf()->date());
        p[QStringLiteral("pDataSf")] = lastOfMonth(dataSf()->date());
        break;
    // The boxes keep what was typed and only the query dates are widened: 10 January to 5 March is
    // sent as 1 January to 31 March.
    case HoldingDates::WholeMonths:
        p[QStringLiteral("pDataIncep")] = firstOfMonth(dataIncep()->date());
        p[QStringLiteral("pDataSf")] = lastOfMonth(dataSf()->date());
        break;
    // The end is the present moment with its time of day, taken anew at each call, so two calls do
    // not give the same value.
    case HoldingDates::StartToNow:
        p[QStringLiteral("pDataSf")] = platform::now();
        break;
    }
    return p;
}

// Wraps the base search so that a database failure ends in a message here. Errors of other types
// are not caught and go on to the caller.
void HoldingAnalysisForm::runSearch()
{
    try {
        AnalysisForm::runSearch();
        // Widths are fitted after the rows are in, and only when the search has succeeded.
        if (m_options.bestFit)
            grid()->bestFitColumns(25);
    } catch (const platform::KuvError &e) {
        // The bare error text, and no rows of an earlier search left on screen.
        loadRows(emptyRows());
        // Shown after the grid has been emptied, so the operator does not see old rows behind the
        // message.
        platform::showMessage(e.message());
    }
}

// ---------------------------------------------------------------------------------------------

TfrmAnalizaRestDeIncasatContrCHolding::TfrmAnalizaRestDeIncasatContrCHolding(const AnalysisSpec &spec,
                                                                             const HoldingOptions &options)
    : HoldingAnalysisForm(spec, options)
{
}

// Calls AnalysisForm::runSearch directly and skips the override in HoldingAnalysisForm. That one
// catches the error itself, so after a failed contract query this method would go on to the detail
// queries as if nothing had happened.
void TfrmAnalizaRestDeIncasatContrCHolding::runSearch()
{
    // Contracts, then the invoices of every contract and the documents settling them, each level in
    // one query; the grid links them in memory by the contract's and the invoice's keys.
    try {
        // The old levels are removed before new contracts are loaded; otherwise invoices of the
        // previous search could be linked under them meanwhile.
        grid()->setDetailLevels({});
        m_invoices = m_payments = emptyRows();
        AnalysisForm::runSearch();
        // Taken once for both detail queries. pDataSf is the present moment, so a second call
        // would give invoices and payments slightly different ends.
        const db::Params p = queryParams();
        m_invoices = db::dmKUV().query(spec().conn, RestIncContrC_Facturi, p);
        m_payments = db::dmKUV().query(spec().conn, RestIncContrC_DocFin, p);
        // The levels are set only after both queries have succeeded, so the grid does not get
        // invoices without their payments. Their order is the nesting: invoices first, then the
        // documents that settle them. The payment rows carry the invoice's identity as data_fact,
        // fact and nr_fact, where the invoice rows have data_doc, tip_doc and nr_doc.
        grid()->setDetailLevels(
            {ui::DetailLevel{m_invoices, {}, {QStringLiteral("firma"), QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc")}, {}},
             ui::DetailLevel{m_payments, {}, {QStringLiteral("firma"), QStringLiteral("data_fact"), QStringLiteral("fact"), QStringLiteral("nr_fact")}, {}}});
    } catch (const platform::KuvError &e) {
        // A failure may come from any of the three queries, also after the contracts are already
        // on screen, so all three levels are cleared and not just the one that failed.
        grid()->setDetailLevels({});
        m_invoices = m_payments = emptyRows();
        loadRows(emptyRows());
        platform::showMessage(e.message());
    }
}

// ---------------------------------------------------------------------------------------------

namespace {

// Decides three things together: which date controls are visible, how many arguments the function
// is called with, and where the dates come from. None sends the company alone, Month one box
// widened to a month, Period the two boxes.
enum class ItemKind { None, Month, Period };

// The caption is shown in the pick list; the function name goes straight into the SQL text, so it
// has to be a fixed name from the table below and not user input.
struct Item {
    const char *caption;
    const char *function;
    ItemKind kind;
};

// The position in this table is the index in the combo box. A new entry needs a function returning
// rows whose arguments fit its kind: (company) for None, (company, start, end) for the other two.
constexpr Item holdingItems[] = {
    {"Rest Incasat/Plata curent", "o_holding_view_doc_com_rest_curent", ItemKind::None},
    {"Balanta Analitica", "o_holding_view_contab_bal_balanta_a_prez_sold", ItemKind::Month},
    {"Stoc Curent", "o_holding_view_stoc_curent", ItemKind::None},
    {"Cash flow metoda directa", "o_holding_cash_flow_direct", ItemKind::Month},
    {"Istoric Cheltuieli si Venituri", "o_holding_istoric_cheltuieli_venituri", ItemKind::Period},
    {"Analiza Holding 419 409", "o_holding_analiza_419_409", ItemKind::Period},
    {"Analiza Holding 418 408", "o_holding_analiza_418_408", ItemKind::Period},
    {"Analiza Vanzari", "o_holding_analiza_vinzari", ItemKind::Period},
    {"Analiza Vanzari Produse", "o_holding_analiza_vinzari_produse", ItemKind::Period},
    {"Analiza Contracte Vanzari", "o_holding_analiza_contracte_vinzari", ItemKind::Period},
    {"Analiza Cumparari", "o_holding_analiza_cumparari", ItemKind::Period},
    {"ContracteComandateLaFurnizori", "o_holding_analiza_contracte_comandate_la_furnizori", ItemKind::Period},
    {"Facturi In Perioada Holding", "o_holding_analiza_facturi_in_perioada_holding", ItemKind::Period},
};

// Keeps the index inside the table. A combo box without a selection reports -1, which becomes 0,
// the first item; an index of 13 would become 12, the last.
const Item &itemAt(int index) { return holdingItems[std::clamp(index, 0, int(std::size(holdingItems)) - 1)]; }

} // namespace

// Lists the captions in table order, which is what lets itemAt use the combo box index unchanged.
QStringList TfrmAnalizaHolding::items()
{
    QStringList list;
    for (const Item &i : holdingItems)
        list << QString::fromUtf8(i.caption);
    return list;
}

TfrmAnalizaHolding::TfrmAnalizaHolding() : HoldingAnalysisForm(holdingSpec, {.bestFit = true})
{
    // A pick list: only its thirteen analyses can be chosen.
    m_items = new QComboBox(this);
    m_items->setObjectName(QStringLiteral("ComboBox2"));
    m_items->setEditable(false);
    // Filled before the signal is connected below: adding the first items to an empty combo box
    // selects index 0 and emits currentIndexChanged, which would run ComboBox2Change while the
    // form is still being built.
    m_items->addItems(items());
    topRow()->insertWidget(0, m_items);

    m_monthPanel = new QWidget(this);
    m_monthPanel->setObjectName(QStringLiteral("Panel1"));
    auto *ml = new QHBoxLayout(m_monthPanel);
    ml->addWidget(new QLabel(QStringLiteral("Luna"), m_monthPanel));
    m_month = new ui::DateEdit(m_monthPanel);
    // The box shows a month but still holds a full date, so queryParams works out the first and
    // last day from it.
    m_month->setMonthFormat(true);
    m_month->setObjectName(QStringLiteral("DateTimePicker3"));
    ml->addWidget(m_month);
    topRow()->insertWidget(1, m_monthPanel);
    // The search button stays reachable whatever item hides the period.
    topRow()->insertWidget(2, btnCauta());

    // Guarded because an exception must not leave a slot and pass through Qt's event loop.
    connect(m_items, &QComboBox::currentIndexChanged, this,
            [this] { platform::guarded([this] { ComboBox2Change(); }); });
}

// Looks the group box up by its object name. ComboBox2Change uses the result without a null check,
// so a group box named Perioada has to exist on the form.
QWidget *TfrmAnalizaHolding::periodPanel() const { return findChild<QGroupBox *>(QStringLiteral("Perioada")); }

// Shows the date controls that fit the chosen item and sets their default dates. Since it runs on
// each change of item and on each show by the program, dates typed before are replaced if the item
// uses those controls.
void TfrmAnalizaHolding::ComboBox2Change()
{
    const Item &item = itemAt(m_items->currentIndex());
    periodPanel()->setVisible(item.kind == ItemKind::Period);
    m_monthPanel->setVisible(item.kind == ItemKind::Month);
    // The start of the accounting period names the month here, while a Period item starts from the
    // month before it.
    if (item.kind == ItemKind::Month)
        m_month->setDate(gl().glData_co_incep.date());
    if (item.kind == ItemKind::Period) {
        // With glData_co_incep at 1 May, the boxes get 1 April and 30 April.
        const auto [s, e] = monthBefore();
        dataIncep()->setDate(s);
        dataSf()->setDate(e);
    }
}

// Replaces the period choice of HoldingAnalysisForm altogether, so the options of this form need
// no period. The chosen item survives closing and showing again; its dates do not.
void TfrmAnalizaHolding::applyPeriod()
{
    // Showing the form applies the item it shows, so what is searched is what is on screen; the
    // hidden period pair always holds a period, so an item without one is never refused for it.
    if (!dataIncep()->date().isValid() || !dataSf()->date().isValid()) {
        // Fills both boxes even if just one of them is invalid, so the pair cannot end up with a
        // start after its end.
        const auto [s, e] = monthBefore();
        dataIncep()->setDate(s);
        dataSf()->setDate(e);
    }
    ComboBox2Change();
}

QString TfrmAnalizaHolding::querySql() const
{
    const Item &item = itemAt(m_items->currentIndex());
    // For "Stoc Curent" this gives select * from o_holding_view_stoc_curent(:pFirma); for "Balanta
    // Analitica" the same pattern with three arguments. The placeholders must match the names
    // bound in queryParams.
    return QStringLiteral("select * from ") + QLatin1String(item.function) +
           (item.kind == ItemKind::None ? QStringLiteral("(:pFirma)") : QStringLiteral("(:pFirma, :pDataIncep, :pDataSf)"));
}

// Builds the set from scratch instead of extending the inherited one, so that it holds exactly the
// placeholders querySql has written for the same item.
db::Params TfrmAnalizaHolding::queryParams() const
{
    const Item &item = itemAt(m_items->currentIndex());
    db::Params p{{QStringLiteral("pFirma"), gl().glSchema}};
    // The first and last day both come from the month box; the hidden period boxes are not read.
    if (item.kind == ItemKind::Month) {
        p[QStringLiteral("pDataIncep")] = firstOfMonth(m_month->date());
        p[QStringLiteral("pDataSf")] = lastOfMonth(m_month->date());
    } else if (item.kind == ItemKind::Period) {
        // Unlike a month, a period is sent as typed: 10 January to 5 March stays so.
        p[QStringLiteral("pDataIncep")] = dataIncep()->date();
        p[QStringLiteral("pDataSf")] = dataSf()->date();
    }
    return p;
}

// For a query whose fields are not known beforehand: the columns are made from the result itself.
// It does the whole search on its own, without AnalysisForm::runSearch, and therefore handles the
// KuvError as well.
void HoldingAnalysisForm::searchWithResultColumns()
{
    try {
        // Removes the columns of the previous item first, as its fields need not exist in the new
        // result.
        grid()->setColumns({});
        const db::RowSet rows = db::dmKUV().query(spec().conn, querySql(), queryParams());
        QList<ui::ColumnSpec> columns;
        // One column for each field, also when the result has no rows, so an empty result still
        // shows its headings.
        for (int c = 0; c < rows.columnCount(); ++c)
            columns << ui::ColumnSpec(rows.columnName(c));
        // Columns go in before the rows, and the widths are fitted last, when there is content to
        // measure.
        grid()->setColumns(columns);
        loadRows(rows);
        grid()->bestFitColumns(25);
    } catch (const platform::KuvError &e) {
        // The columns may belong to the new result or be gone already, depending on where it
        // failed; clearing both columns and rows gives the same empty grid in either case.
        grid()->setColumns({});
        loadRows(emptyRows());
        platform::showMessage(e.message());
    }
}

void TfrmAnalizaHolding::runSearch()
{
    // The columns are those of the result, one per field in field order.
    searchWithResultColumns();
}

// ---------------------------------------------------------------------------------------------

namespace {

// Lays out the pivot: a column for each company, income and expense groups nested in the rows, and
// four values in each cell group. The field names must match the columns of the query. It is a
// function and not a global, so the query string is read when a form is created.
PivotSpec profitSiPierdereSpec()
{
    const QString format = QStringLiteral("#,###,##0");
    return {
        .className = QStringLiteral("TfrmAnalizaProfitSiPierdereHolding"),
        .caption = QStringLiteral("Analiza Profit si Pierdere Holding"),
        .conn = Conn::pgConnMgm,
        .sql = TfrmAnalizaProfitSiPierdereHolding_Query,
        .startParam = QStringLiteral("pDataIncep"),
        .endParam = QStringLiteral("pDataSf"),
        .writeDataList = false,
        .period = PeriodDefault::MonthOf30DaysBack,
        .fields = {
            {QStringLiteral("firma"), QStringLiteral("Firma"), {}, ui::PivotArea::Column},
            {QStringLiteral("gr_chelt_ven_postc_sup"), QStringLiteral("GrupareVenituriCheltuieli"), {}, ui::PivotArea::Row},
            {QStringLiteral("gr_chelt_ven_postc"), QStringLiteral("VenituriCheltuieli"), {}, ui::PivotArea::Row},
            {QStringLiteral("valoare"), QStringLiteral("NECONSOLIDAT"), format, ui::PivotArea::Data},
            {QStringLiteral("valoare_din_holding"), QStringLiteral("ELIMINARI"), format, ui::PivotArea::Data},
            {QStringLiteral("valoare_neta"), QStringLiteral("CONSOLIDAT"), format, ui::PivotArea::Data},
            {QStringLiteral("consolidat_eur"), QStringLiteral("CONSOLIDAT EUR"), format, ui::PivotArea::Data},
        },
        .exportBase = QStringLiteral("Analiza Profit si Pierdere Holding"),
        .styleSheet = QStringLiteral("PivotGridAnaliza"),
        .exportMessage = QStringLiteral("S-a creat fisierul de export "),
    };
}

} // namespace

TfrmAnalizaProfitSiPierdereHolding::TfrmAnalizaProfitSiPierdereHolding() : PivotAnalysisForm(profitSiPierdereSpec())
{
    m_currency = new QLineEdit(this);
    m_currency->setObjectName(QStringLiteral("Moneda"));
    // The currency is for display: it is filled from the rate query and cannot be edited, while
    // the rate beside it can.
    m_currency->setEnabled(false);
    m_currency->setMaximumWidth(60);
    m_rate = new QLineEdit(this);
    m_rate->setObjectName(QStringLiteral("Curs"));
    m_rate->setMaximumWidth(90);
    // Positions 1 to 3 keep the widget at position 0 in front, and the rate's label directly
    // before its box.
    topRow()->insertWidget(1, m_currency);
    topRow()->insertWidget(2, new QLabel(QStringLiteral("Curs"), this));
    topRow()->insertWidget(3, m_rate);
    // Whole months: the start at its month's first day, the end at its month's last.
    snapToMonthBounds(dataIncep(), dataSf());
}

TfrmAnalizaProfitSiPierdereHolding::~TfrmAnalizaProfitSiPierdereHolding() = default;

void TfrmAnalizaProfitSiPierdereHolding::afterShow()
{
    // The newest EUR rate of the company.
    const db::RowSet rate = db::dmKUV().query(Conn::pgConn, TfrmAnalizaProfitSiPierdereHolding_Curs);
    // With no rate found, both boxes are emptied, so a rate from an earlier show cannot be applied
    // by mistake.
    m_currency->setText(rate.isEmpty() ? QString() : rate.text(0, QStringLiteral("moneda")));
    m_rate->setText(rate.isEmpty() ? QString() : ui::boxText(rate.value(0, QStringLiteral("curs_bnr")), db::ColType::Decimal));
}

// Depends on runSearch having set m_curs beforehand. An invalid QVariant stands for a missing
// rate.
db::Params TfrmAnalizaProfitSiPierdereHolding::queryParams() const
{
    db::Params p = PivotAnalysisForm::queryParams();
    p[QStringLiteral("pFirma")] = gl().glSchema;
    p[QStringLiteral("pCurs")] = m_curs;
    return p;
}

void TfrmAnalizaProfitSiPierdereHolding::runSearch()
{
    // An empty rate leaves the EUR column empty; a text that is no number is refused before the query.
    m_curs = QVariant();
    // Spaces alone count as an empty box, so they do not raise the message about an invalid rate.
    const QString text = m_rate->text().trimmed();
    if (!text.isEmpty()) {
        const std::optional<platform::TypedNumber> n = platform::readTypedNumber(text);
        // Leaves before the base search, so the pivot on screen stays as it was and the text can
        // be corrected.
        if (!n) {
            platform::showMessage(QString::fromUtf8(cursInvalidMessage));
            return;
        }
        // The parsed number is sent, not the typed text, so the query does not depend on how the
        // operator wrote it.
        m_curs = n->decimal;
    }
    // Called last, because the base search collects the parameters and m_curs must be final by
    // then.
    PivotAnalysisForm::runSearch();
}

void TfrmAnalizaProfitSiPierdereHolding::afterSearch()
{
    // every group of every field open
    pivot()->engine().setAllExpanded(true);
    // The groups are opened in the engine, so the widget is refreshed afterwards to show the new
    // state.
    pivot()->refresh();
}

// ---------------------------------------------------------------------------------------------

void registerHoldingForms()
{
    ui::FormRegistry &registry = ui::FormRegistry::instance();
    // The lambdas capture m by reference. This is sound because m refers to an element of the
    // static list, not to a copy belonging to the loop.
    for (const Member &m : members()) {
        // The contracts form has the same spec and options as its neighbours but needs its own
        // class for the detail levels, so it is picked out by name.
        if (m.spec.className == QLatin1String("TfrmAnalizaRestDeIncasatContrCHolding"))
            registry.add(m.spec.className, [&m] { return new TfrmAnalizaRestDeIncasatContrCHolding(m.spec, m.options); });
        else
            registry.add(m.spec.className, [&m] { return new HoldingAnalysisForm(m.spec, m.options); });
    }
    // Registered apart from the table because the form gets an extra button, which the factory
    // adds after construction.
    registry.add(adaosSpec().className, [] {
        auto *f = new HoldingAnalysisForm(adaosSpec(), {.period = HoldingPeriod::MonthToNow});
        auto *help = new QPushButton(QStringLiteral("Help"), f);
        help->setObjectName(QStringLiteral("btnHelp"));
        f->topRow()->addWidget(help);
        // The form is the context object of the connection, so the connection ends with the form
        // and the captured pointer is not used after that.
        QObject::connect(help, &QPushButton::clicked, f, [f] {
            platform::guarded([f] { platform::shell().execute(f, QStringLiteral("open"), helpAddress()); });
        });
        return f;
    });
    // These two classes build their own spec and take no arguments, so they need no factory of
    // their own here.
    ui::registerForm<TfrmAnalizaHolding>(QStringLiteral("TfrmAnalizaHolding"));
    ui::registerForm<TfrmAnalizaProfitSiPierdereHolding>(QStringLiteral("TfrmAnalizaProfitSiPierdereHolding"));
}

} // namespace analyses::holding
