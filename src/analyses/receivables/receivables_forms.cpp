/*
 * Sets up the analyses of amounts still to be collected or paid, most of them purely as
 * declarations sharing the lists and date boxes defined first. Two forms have classes of their
 * own. TfrmRestIncPlCrt is opened for one partner: showForPartner stores the partner, and
 * queryParams adds it to the parameters of the search. TfrmAnalizaLimitaCreditare has no search
 * button and loads its rows whenever the program shows it.
 */
#include "analyses/receivables/receivables_forms.h"

#include "analyses/base/analysis_registry.h"
#include "analyses/receivables/receivables_queries.h"
#include "db/dm_kuv.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "platform/wait_cursor.h"
#include "ui/form_registry.h"
#include "ui/translation_hook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>

namespace analyses::receivables {

namespace {

using db::Conn;
using ui::SummaryKind;

// The lists and date boxes from here down must stay above the specs that use them. Objects at
// namespace scope are initialised from top to bottom within a file, so a list moved below would be
// copied before it was built.
const QStringList quickFields = {"partener", "nr_doc", "data_doc", "moneda"};
// Adds eu_punct_lucru to the fields above, so the queries of the forms that use this list must
// return that column as well.
const QStringList ageingQuickFields = {"partener", "nr_doc", "data_doc", "moneda", "eu_punct_lucru"};

// Documents issued up to, settlements up to (also the balance date of the cumulated forms).
const DateBoxes cutOff = {{.caption = "Emise pina la", .dataList = {"data_sf"}},
                          {.caption = "Incasari / Plati pina la", .dataList = {"data_sf_f"}}};
// The second box writes its one date into two data_list fields, so the settlement limit and the
// balance date cannot differ in these forms.
const DateBoxes cutOffBal = {{.caption = "Emise pina la", .dataList = {"data_sf"}},
                             {.caption = "Incasari / Plati pina la", .dataList = {"data_sf_f", "data_sf_bal"}}};

// One column for amounts not yet due, then adjoining ranges of days overdue: 45 days belongs to
// 31_60 and 721 to peste_720. Moving a border changes two neighbouring names, and the query has to
// return the same names.
const QStringList bucketsRaportare = {
    "rest_mon_com_in_termen_mon_raportare", "rest_mon_com_1_30_mon_raportare",   "rest_mon_com_31_60_mon_raportare",
    "rest_mon_com_61_90_mon_raportare",     "rest_mon_com_91_180_mon_raportare", "rest_mon_com_181_270_mon_raportare",
    "rest_mon_com_271_360_mon_raportare",   "rest_mon_com_361_720_mon_raportare", "rest_mon_com_peste_720_mon_raportare"};

// Shared by TfrmAnaliza_Rest_de_Incasat and TfrmRestIncPlCrt, so a column added here is totalled
// in both and both queries have to return it.
const QStringList currentSums = {"val_mon", "val_mon_dimin_negru", "val_mon_dimin_rosu", "val_mon_inc",
                                 "val_mon_inc_previz", "val_mon_pl", "val_mon_pl_previz", "rest_mon_com",
                                 "val_creditare_client", "val_creditare_furnizor", "rest_mon_com_reev_lei",
                                 "rest_mon_com_mon_raportare"};

const Summary sum2{.kind = SummaryKind::Sum, .format = ",0.00;-,0.00"};

// Every form of the family reads on pgConn and writes the reporting currency and rate.
const AnalysisSpec declarations[] = {
    {
        .className = "TfrmAnaliza_Rest_de_Incasat",
        .caption = "frmAnaliza_Rest_de_Incasat/Plata Curent",
        .conn = Conn::pgConn,
        .sql = TfrmAnaliza_Rest_de_Incasat_Query,
        .currency = true,
        .search = SearchKind::Busy,
        .layoutKey = "rest_inc_pl_curent",
        .footerSums = currentSums,
        .quickFilterFields = quickFields,
        .translate = true,
        .closeQueryOnHide = true,
        .dates = DateBoxes{},
        // the lei remainder in the group footers only
        .columns = {{.field = "rest_mon_com_lei", .groupFooter = sum2}},
        .columnsInResultOrder = true,
    },
    {
        .className = "TfrmAnaliza_Rest_de_Incasat2",
        .caption = "frmAnaliza_Rest_de_Incasat / Plata",
        .conn = Conn::pgConn,
        .sql = TfrmAnaliza_Rest_de_Incasat2_Query,
        .currency = true,
        .period = PeriodDefault::AccountingMonthEnd,
        .firstShowOnly = true,
        .search = SearchKind::Cursor,
        .layoutKey = "rest_inc_pl_perioada",
        .footerSums = {"val_mon_dimin_negru", "val_mon_dimin_rosu", "val_mon_inc", "val_mon_pl", "rest_mon_com",
                       "val_mon", "val_mon_lei", "rest_mon_com_lei", "rest_mon_com_reev_lei",
                       "rest_mon_com_mon_raportare"},
        .quickFilterFields = quickFields,
        .printButton = false,
        .translate = true,
        .dates = DateBoxes{{.caption = "Documente Emise pina la", .dataList = {"data_sf"}},
                           {.caption = "Incasari / Plati pina la", .dataList = {"data_sf_f"}}},
    },
    {
        .className = "TfrmAnaliza_rest_IncPl_per_scad",
        .caption = "Analiza Rest de Incasat/Plata pe perioade scadenta",
        .conn = Conn::pgConn,
        .sql = TfrmAnaliza_rest_IncPl_per_scad_Query,
        .currency = true,
        .period = PeriodDefault::TodayToday,
        .search = SearchKind::Busy,
        .layoutKey = "rest_inc_pl_scadenta",
        .footerSums = QStringList{"val_mon_lei", "rest_mon_com_reev_lei", "rest_mon_com_mon_raportare", "rest_avans"}
                      + bucketsRaportare,
        .quickFilterFields = ageingQuickFields,
        .closeQueryOnHide = true,
        .dates = cutOff,
        .columns = {{.field = "nr_zile_scadenta_intirz", .caption = "zile_int"},
                    {.field = "rest_avans", .caption = "avans"},
                    {.field = "rest_mon_com", .caption = "rest_mon"}},
        .columnsInResultOrder = true,
        .translateOnShow = true,
    },
    {
        .className = "TfrmAnaliza_rest_IncPl_per_scad_cumulat",
        .caption = "Analiza Rest de Incasat/Plata pe scadenta cumulat",
        .conn = Conn::pgConn,
        .sql = TfrmAnaliza_rest_IncPl_per_scad_cumulat_Query,
        .currency = true,
        .period = PeriodDefault::TodayToday,
        .search = SearchKind::Busy,
        .layoutKey = "rest_inc_pl_scadenta_cumulat",
        .footerSums = {"rest", "rest_in_termen", "rest_1_30", "rest_31_60", "rest_61_90", "rest_91_180",
                       "rest_181_270", "rest_271_360", "rest_361_720", "rest_peste_720",
                       "rest_mon_avans_mon_raportare"},
        .quickFilterFields = ageingQuickFields,
        .closeQueryOnHide = true,
        .dates = cutOffBal,
        .columns = {{.field = "medie_zile_scadenta",
                     .caption = "medie_zile_scad",
                     .footer = {.kind = SummaryKind::Average, .format = ",0.00;-,0.00"},
                     .groupFooter = {.kind = SummaryKind::Average, .format = ",0.00;-,0.00"}}},
        .columnsInResultOrder = true,
        .translateOnShow = true,
    },
    {
        .className = "TfrmAnaliza_RestIncPl_PerEmitere_Cumulat",
        .caption = "Analiza Rest de Incasat pe Per.Emitere Cumulat",
        .conn = Conn::pgConn,
        .sql = TfrmAnaliza_RestIncPl_PerEmitere_Cumulat_Query,
        .currency = true,
        .period = PeriodDefault::TodayToday,
        .search = SearchKind::Busy,
        .layoutKey = "rest_incpl_peremitere_cumulat",
        .footerSums = {"rest_mon_com_mon_raportare"},
        .quickFilterFields = ageingQuickFields,
        .closeQueryOnHide = true,
        .dates = cutOffBal,
        .translateOnShow = true,
    },
    {
        .className = "TfrmAnalizaRestDeIncasat_PerZileDeLaEmitere",
        .caption = "Analiza Rest de Incasat per/ zile de la emitere",
        .conn = Conn::pgConn,
        .sql = TfrmAnalizaRestDeIncasat_PerZileDeLaEmitere_Query,
        .currency = true,
        .period = PeriodDefault::TodayToday,
        .search = SearchKind::Busy,
        .layoutKey = "RestIncZE",
        .footerSums = {"rest_mon_com_mon_raportare"},
        .quickFilterFields = ageingQuickFields,
        .closeQueryOnHide = true,
        .dates = cutOffBal,
    },
    {
        .className = "TfrmAnalizaRestDeIncasat_PerEmitere_Flasher",
        .caption = "Analiza Rest de Incasat Comisionari,PerEmitere",
        .conn = Conn::pgConn,
        .sql = TfrmAnalizaRestDeIncasat_PerEmitere_Flasher_Query,
        .currency = true,
        .period = PeriodDefault::TodayToday,
        .search = SearchKind::Busy,
        .footerSums = {"rest_mon_com_mon_raportare", "rest_monrap_peremit_1_30", "rest_monrap_peremit_31_60",
                       "rest_monrap_peremit_61_90", "rest_monrap_peremit_peste_90"},
        .quickFilterFields = ageingQuickFields,
        .closeQueryOnHide = true,
        .dates = cutOffBal,
    },
};

// Kept out of declarations because the form needs its own class to add the ppartener parameter. It
// declares no date boxes; the user's inputs are the currency and the rate.
const AnalysisSpec restIncPlCrtSpec = {
    .className = "TfrmRestIncPlCrt",
    .caption = "Rest de incasat / plata curent",
    .conn = Conn::pgConn,
    .sql = TfrmRestIncPlCrt_Query,
    .currency = true,
    .search = SearchKind::Cursor,
    .footerSums = currentSums,
    .dates = DateBoxes{},
};

// Has neither a search button nor a data_list row to write, so nothing in this declaration starts
// a load; the showEvent of the class does that. The query therefore cannot count on values from
// this form.
const AnalysisSpec limitaCreditareSpec = {
    .className = "TfrmAnalizaLimitaCreditare",
    .caption = "AnalizaLimitaCreditare",
    .conn = Conn::pgConn,
    .sql = TfrmAnalizaLimitaCreditare_Query,
    .writeDataList = false,
    .layoutKey = "analiza_holding",
    .printButton = false,
    .searchButton = false,
    .dates = DateBoxes{},
    .columns = {{.field = "val_creditare_client", .format = ",0.00;-,0.00"},
                {.field = "limita_creditare_la_client", .format = ",0.00;-,0.00"},
                {.field = "depasire_creditare_client", .format = ",0.00;-,0.00"},
                {.field = "nr_zile_intirz_admise"},
                {.field = "val_creditare_furnizor", .format = ",0.00;-,0.00"},
                {.field = "limita_creditare_de_la_furnizor", .format = ",0.00;-,0.00"},
                {.field = "depasire_creditare_furnizor", .format = ",0.00;-,0.00"}},
    .columnsInResultOrder = true,
};

} // namespace

// Points into a static array that lasts as long as the program. The two forms with their own
// classes are not in it.
std::span<const AnalysisSpec> receivablesAnalyses()
{
    return declarations;
}

// The two specs outside the array are compared first, since findAnalysis would not meet them
// there. An unknown class yields a default spec and no error, so the caller has to check what it
// received.
AnalysisSpec receivablesSpec(const QString &className)
{
    if (className == restIncPlCrtSpec.className)
        return restIncPlCrtSpec;
    if (className == limitaCreditareSpec.className)
        return limitaCreditareSpec;
    const AnalysisSpec *spec = findAnalysis(receivablesAnalyses(), className);
    return spec ? *spec : AnalysisSpec{};
}

void registerReceivablesForms()
{
    registerAnalyses(receivablesAnalyses());
    // The registered names repeat the className of the two specs. If one is changed alone,
    // receivablesSpec stops finding the declaration for the registered form.
    ui::registerForm<TfrmRestIncPlCrt>(QStringLiteral("TfrmRestIncPlCrt"));
    ui::registerForm<TfrmAnalizaLimitaCreditare>(QStringLiteral("TfrmAnalizaLimitaCreditare"));
}

TfrmRestIncPlCrt::TfrmRestIncPlCrt(QWidget *parent) : AnalysisForm(restIncPlCrtSpec, parent)
{
    // The form is the label's Qt parent and deletes it, so m_hint needs no clean-up. Index 1
    // places the hint after the first item of the top row.
    m_hint = new QLabel(QString::fromUtf8(rateHintLabel), this);
    m_hint->setObjectName(QStringLiteral("Label1"));
    topRow()->insertWidget(1, m_hint);
}

// Starts from the base parameters so that whatever the base binds is kept, then adds the partner.
// m_partener is read at the time of the call, which means the parameters carry the partner of the
// latest showForPartner.
db::Params TfrmRestIncPlCrt::queryParams() const
{
    db::Params p = AnalysisForm::queryParams();
    p[QStringLiteral("ppartener")] = m_partener;
    return p;
}

// Prepares the whole search before the window appears: partner, currency and rate first, then the
// query, then the display. The form can be reused for another partner, because each call replaces
// all three values.
void TfrmRestIncPlCrt::showForPartner(const QString &partener)
{
    platform::guarded([&] {
        // Must be set before runSearch, or the rows would be those of the partner shown before.
        m_partener = partener;
        // Each opening goes back to Lei at rate 1, replacing whatever was typed during an earlier
        // use.
        Edit2()->setText(QStringLiteral("Lei"));
        Edit3()->setText(QStringLiteral("1"));
        platform::WaitCursor hourglass;
        runSearch();
    });
    // Qt applies a change of modality only to a window that is not visible yet, so this has to
    // come before show().
    setWindowModality(Qt::ApplicationModal);
    show();
    // For a window that is already open, show() changes nothing; raising and activating it brings
    // it to the front with the keyboard focus.
    raise();
    activateWindow();
}

TfrmAnalizaLimitaCreditare::TfrmAnalizaLimitaCreditare(QWidget *parent) : AnalysisForm(limitaCreditareSpec, parent) {}

// The base handles the event first, then the rows are read anew on each show made by the program,
// so closing and reopening the form refreshes the limits.
void TfrmAnalizaLimitaCreditare::showEvent(QShowEvent *event)
{
    AnalysisForm::showEvent(event);
    // Restoring a minimised window also sends a show event, but a spontaneous one; leaving here
    // avoids running the query again for it.
    if (event->spontaneous())
        return;
    // An exception must not leave a Qt event handler, so every type is caught here. The handler's
    // own try also lets the translation below run when the load fails.
    try {
        // Declared inside the try, so unwinding destroys it before the catch block opens its
        // message.
        platform::WaitCursor hourglass;
        // Connection and SQL come from the spec, so changing limitaCreditareSpec is enough to
        // redirect the load. No parameters are passed, and the text must not expect any.
        loadRows(db::dmKUV().query(spec().conn, spec().sql));
    } catch (...) {
        platform::showMessage(platform::exceptionText(std::current_exception()));
    }
    // Comes after the load and is guarded separately, so an error in translating does not discard
    // rows already in the grid.
    platform::guarded([this] { ui::translateForm(this); });
}

} // namespace analyses::receivables
