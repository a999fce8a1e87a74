/*
 * Shows what is still to be collected and paid across the holding at two cut-off dates, and prints
 * seven ready-made lists of it. HoldingRestForm supplies the currency and rate boxes, the "Liste"
 * menu and the rate check; the two forms built on it set the defaults in applyPeriod, bind the
 * parameters and run the search. A list does not use the rows in the grid: runList reads its own,
 * with the company and the two date boxes. Lists by partner depend on a temporary table, so its
 * building and the list query must use the same connection, in that order.
 */
#include "analyses/holding/holding_rest.h"

#include "db/dm_kuv.h"
#include "masterdata/article/label_project.h"
#include "masterdata/article/table_report.h"
#include "platform/clock.h"
#include "platform/convert.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "platform/wait_cursor.h"
#include "shell/login_state.h"
#include "ui/date_edit.h"
#include "ui/form_availability.h"
#include "ui/form_registry.h"
#include "ui/nomenclature_form.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace analyses::holding {

using db::Conn;
using shell::gl;

namespace {

// These two texts are both what the pick list shows and how the search is chosen: ageing()
// compares the current text with restPeScadente.
const QString restLaData = u"Rest Incasat/Plata la data"_s;
const QString restPeScadente = u"Rest de Incasat/Plata pe Scadente Cumulat"_s;

// Names the company pFirma, while scadenteQuery names it p_firma; TfrmHoldingRest::queryParams
// switches the name along with the query.
const QString docComRestQuery = u"select * from o_holding_view_doc_com_rest(:pFirma, :pDataSf, :pDataSf_f)"_s;
const QString scadenteQuery =
    u"select * from o_holding_view_rest_mon_com_ps_happy(:p_firma, :pDataSf, :pDataSf_f, :pmoneda_raportare, :pcurs_raportare)"_s;

// The canonical partner of a fiscal code: one name, the smallest, for every partner whose code
// gives that number, over the open documents of the holding. A temporary table of the connection
// the lists read through.
const QString dropCanonical = u"drop table if exists acod_cci_num"_s;
const QString createCanonical = u"create temporary table acod_cci_num (cod_cci_num numeric, partener text)"_s;
// The leading '0' makes an empty code give 0 instead of a conversion error. Codes "0012" and "12"
// both give 12, and of the names "Beta" and "Alfa" the number keeps "Alfa". Grouping leaves one
// row per number, so canonicalJoin cannot duplicate a document.
const QString fillCanonical = uR"(insert into acod_cci_num (cod_cci_num, partener)
select to_number('0' || r.cod_cci, '999999999999999') as cod_cci_num, min(r.partener) as partener
  from o_holding_view_doc_com_rest(:firma, :data_sf, :data_sf_f) r
 group by 1
 order by 1)"_s;

// Only a code that gives a number above 0 has a canonical partner: partners without a code keep
// their own names and stay apart.
const QString canonicalJoin =
    u"  left join acod_cci_num a on a.cod_cci_num = to_number('0' || r.cod_cci, '999999999999999') and a.cod_cci_num > 0\n"_s;
// The alias r is what canonicalJoin and the lists refer to, and the three placeholders are the
// ones runList binds. These pieces must be defined above the lists that join them, because strings
// at this level are initialised from top to bottom.
const QString openDocuments = u"  from o_holding_view_doc_com_rest(:firma, :data_sf, :data_sf_f) r\n"_s;

// Each rest is multiplied by its document's rate before summing, so documents in different
// currencies can share a row: 100 at rate 5 and 50 at rate 1 give 550. The group by repeats the
// coalesce because a bare partener there would be ambiguous between a and r.
const QString clientiBanca =
    u"select r.gr_partener, coalesce(a.partener, r.partener) as partener, r.data_sf,\n"
    "       sum(r.rest_mon_com * r.curs) as rest_mon_com, sum(r.rest_mon_com_gar * r.curs) as rest_mon_com_gar\n"_s +
    openDocuments + canonicalJoin +
    u" where r.urm_incasare\n"
    " group by r.gr_partener, coalesce(a.partener, r.partener), r.data_sf\n"
    " order by r.gr_partener, 2"_s;

// The client lists per year (of the document, or of its due date): the rest without the guarantee
// and the guarantee, in all and per group of documents, in the documents' currencies.
QString clientiAni(const QString &year)
{
    // The year goes in as SQL text, in the select and in the group by, so it must be a column of r
    // and not a value. The where clause admits just the three groups, which exclude each other, so
    // the totals are their sums. Rests of 100 (10 of it guarantee) under INVESTITI and 50 under
    // TERTI give 140 and 10 in all, 90 and 10 for _i, zeros for _r, 50 and 0 for _t.
    return u"select %1 as an_doc, r.data_sf,\n"
           "       coalesce(sum(r.rest_mon_com - r.rest_mon_com_gar), 0) as rest_mon_com,\n"
           "       coalesce(sum(r.rest_mon_com_gar), 0) as rest_mon_com_gar,\n"
           "       coalesce(sum(r.rest_mon_com - r.rest_mon_com_gar) filter (where r.gr_doc ilike 'INVESTITI%'), 0) as rest_mon_com_i,\n"
           "       coalesce(sum(r.rest_mon_com_gar) filter (where r.gr_doc ilike 'INVESTITI%'), 0) as rest_mon_com_gar_i,\n"
           "       coalesce(sum(r.rest_mon_com - r.rest_mon_com_gar) filter (where r.gr_doc ilike 'REPARATI%'), 0) as rest_mon_com_r,\n"
           "       coalesce(sum(r.rest_mon_com_gar) filter (where r.gr_doc ilike 'REPARATI%'), 0) as rest_mon_com_gar_r,\n"
           "       coalesce(sum(r.rest_mon_com - r.rest_mon_com_gar) filter (where r.gr_doc ilike 'TERTI%'), 0) as rest_mon_com_t,\n"
           "       coalesce(sum(r.rest_mon_com_gar) filter (where r.gr_doc ilike 'TERTI%'), 0) as rest_mon_com_gar_t\n"_s
               .arg(year) +
           openDocuments +
           u" where r.urm_incasare\n"
           "   and (r.gr_doc ilike 'INVESTITI%' or r.gr_doc ilike 'REPARATI%' or r.gr_doc ilike 'TERTI%')\n"
           " group by %1, r.data_sf\n"
           " order by 1"_s.arg(year);
}

const QString clientiAniDoc = clientiAni(u"r.an_doc"_s);
// The due year also comes out as an_doc, which lets both yearly client lists print through the
// same report.
const QString clientiAniScadenta = clientiAni(u"r.an_scadenta"_s);

// One row per document, with no sums; two of the supplier reports take their rows from it.
const QString furnizoriDocumente =
    u"select coalesce(a.partener, r.partener) as partener, r.moneda, r.curs, r.firma, r.rest_mon_com, r.rest_mon_com_gar,\n"
    "       r.val_mon, r.val_mon_pl, r.data_sf, r.cod_cci\n"_s +
    openDocuments + canonicalJoin +
    u" where r.urm_plata\n"
    " order by r.moneda desc, 1"_s;

// Amounts stay in the documents' own currency, so moneda has to be part of the grouping. Unlike in
// the yearly client lists, the guarantee is not taken off.
const QString furnizoriAni =
    u"select r.an_doc, r.data_sf, r.moneda, sum(r.rest_mon_com) as rest_mon_com\n"_s + openDocuments +
    u" where r.urm_plata\n"
    " group by r.an_doc, r.data_sf, r.moneda\n"
    " order by r.moneda, r.an_doc"_s;

// Amounts are converted with the document's rate but still split by currency: a supplier with 100
// at rate 5 in EUR and 30 at rate 1 in Lei gets two rows, 500 and 30.
const QString furnizoriBanca =
    u"select coalesce(a.partener, r.partener) as partener, r.data_sf, r.moneda, sum(r.rest_mon_com * r.curs) as rest_mon_com\n"_s +
    openDocuments + canonicalJoin +
    u" where r.urm_plata\n"
    " group by coalesce(a.partener, r.partener), r.data_sf, r.moneda\n"
    " order by r.moneda, 1"_s;

// One entry of the "Liste" menu: its caption, the report that prints it, the name under which the
// report receives the rows, and the query.
struct ListDef {
    const char *item;
    const char *report;
    const char *connection;
    bool canonical; // the canonical partner table is built first
    // A reference, not a copy: it must be bound to a string that outlives the table, as the
    // constants above do, and never to a temporary.
    const QString &sql;
};

// The single source of the lists for the menu, listItems() and runList, so an index means the same
// list in all three.
const ListDef &listAt(int index)
{
    static const ListDef lists[] = {
        {"Clienti     - Centralizator pt banca", "LCentralizatorBanca", "RvDSCCentralizatorBanca", true, clientiBanca},
        {"Clienti     - Centralizator pe ani", "LCentralizatorAni", "RvDSCCentralizatorAni", false, clientiAniDoc},
        {"Clienti     - Centralizator pe ani /scadenta", "LCentralizatorAni", "RvDSCCentralizatorAni", false,
         clientiAniScadenta},
        {"Furnizori - Centralizator Holding", "LCentralizatorHoldingFurn", "RvDSCRestPl", true, furnizoriDocumente},
        {"Furnizori - Centralizator Firme", "LCentralizatorHoldingFirme", "RvDSCRestPl", true, furnizoriDocumente},
        {"Furnizori - Centralizator pe ani", "LCentralizatorAniF", "RvDSCCentralizatorAniF", true, furnizoriAni},
        {"Furnizori - Centralizator pt banca", "LCentralizatorBancaF", "RvDSCCentralizatorBancaF", true, furnizoriBanca},
    };
    // The message counts from 1: index 7, one past the end, is reported as list 8.
    if (index < 0 || index >= int(std::size(lists)))
        throw platform::KuvError(u"Lista cu numarul %1 nu exista"_s.arg(index + 1));
    return lists[index];
}

// Must equal the number of rows in listAt. A larger value makes listItems() and the form's
// constructor throw; a smaller one hides the last lists.
constexpr int listCount = 7;

const QStringList restSums = {"val_mon", "val_mon_dimin_negru", "val_mon_dimin_rosu", "val_mon_inc", "val_mon_inc_previz",
                              "val_mon_pl", "val_mon_pl_previz", "rest_mon_com", "val_creditare_client",
                              "val_creditare_furnizor", "rest_mon_com_reev_lei", "rest_mon_com_mon_raportare"};

// Has no sql, columns or date parameter names, because the form has two searches: querySql and
// queryParams choose per search, and the grid takes its columns from the result.
const AnalysisSpec holdingRestSpec = {
    .className = "TfrmHoldingRest",
    .caption = "Rest de incasat / plata la data",
    .conn = Conn::pgConnMgm,
    .writeDataList = false,
    .search = SearchKind::Cursor,
    .layoutKey = "rest holding",
    .footerSums = restSums,
    .dates = DateBoxes{{.caption = "Emise pina la"}, {.caption = "Incasari / Plati pina la"}},
};

// One fixed query with fixed columns. The date boxes carry their parameter names here, so
// queryParams adds only the company, the currency and the rate. The layout key is the same as that
// of holdingRestSpec.
const AnalysisSpec cumulatSpec = {
    .className = "TfrmHoldingRestDeIncasatPlataPeScadenteCumulat",
    .caption = "Rest de Incasat / Plata pe Scadente Cumulat",
    .conn = Conn::pgConnMgm,
    .sql = scadenteQuery,
    .writeDataList = false,
    .search = SearchKind::Cursor,
    .layoutKey = "rest holding",
    .searchCaption = "Ok",
    .dates = DateBoxes{{.caption = "Emise pina la", .param = "pDataSf"},
                       {.caption = "Incasari / Plati pana la", .param = "pDataSf_f"}},
    .columns = {{.field = "firma"},
                {.field = "urm_incasare"},
                {.field = "urm_plata"},
                {.field = "partener"},
                {.field = "da_nu_holding"},
                {.field = "an_ins_partener"},
                {.field = "gr_partener"},
                {.field = "moneda_raportare"},
                {.field = "curs_raportare"},
                {.field = "conts_doc"},
                {.field = "conta_doc"},
                {.field = "medie_zile_scadenta"},
                {.field = "rest"},
                {.field = "rest_in_termen"},
                {.field = "rest_1_30"},
                {.field = "rest_31_60"},
                {.field = "rest_61_90"},
                {.field = "rest_91_180"},
                {.field = "rest_181_270"},
                {.field = "rest_271_360"},
                {.field = "rest_361_720"},
                {.field = "rest_peste_720"},
                {.field = "rest_mon_avans_mon_raportare"}},
    .printCaption = "PRINT",
};

// A row set without fields or rows, used to empty the grid after a failed search.
db::RowSet noRows() { return db::RowSet::Builder().finish(); }

} // namespace

// ---------------------------------------------------------------------------------------------

QStringList HoldingRestForm::listItems()
{
    QStringList items;
    for (int i = 0; i < listCount; ++i)
        items << QString::fromUtf8(listAt(i).item);
    return items;
}

QString HoldingRestForm::listProject() { return u"RvListeHolding"_s; }

// The default options carry no period, so each derived form sets its dates and its currency and
// rate in its own applyPeriod. The object names of the two boxes are passed in because they differ
// between the forms.
HoldingRestForm::HoldingRestForm(const AnalysisSpec &spec, const QString &currencyName, const QString &rateName)
    : HoldingAnalysisForm(spec, {})
{
    if (cxDateEdit1())
        cxDateEdit1()->setObjectName(u"cxDateEdit1"_s);
    if (cxDateEdit2())
        cxDateEdit2()->setObjectName(u"cxDateEdit2"_s);

    auto *box = new QGroupBox(this);
    auto *bl = new QHBoxLayout(box);
    bl->addWidget(new QLabel(u"MonRef"_s, box));
    m_currency = new QLineEdit(box);
    m_currency->setObjectName(currencyName);
    m_currency->setMaxLength(3);
    m_currency->setMaximumWidth(60);
    bl->addWidget(m_currency);
    auto *pick = new QPushButton(u"..."_s, box);
    pick->setObjectName(u"btnMoneda"_s);
    pick->setMaximumWidth(28);
    bl->addWidget(pick);
    bl->addWidget(new QLabel(u"Curs"_s, box));
    m_rate = new QLineEdit(box);
    m_rate->setObjectName(rateName);
    m_rate->setMaximumWidth(90);
    bl->addWidget(m_rate);
    // Inserted before the last item of the row; "Liste" goes in the same way afterwards and so
    // lands between this box and that last item.
    topRow()->insertWidget(topRow()->count() - 1, box);
    connect(pick, &QPushButton::clicked, this, [this] {
        platform::guarded([this] {
            // The code of the currency chosen with "Ok"; a cancel leaves the box as it was.
            if (ui::NomenclatureForm *picker = ui::openPicker(u"TfrmMoneda"_s)) {
                // The field can be read only from an open dataset, and the picker may come back
                // with its dataset closed.
                if (!picker->dataset().isOpen())
                    picker->dataset().open();
                m_currency->setText(picker->dataset().field(u"moneda"_s).toString());
            }
        });
    });
    ui::enableWhenRegistered(pick, u"TfrmMoneda"_s);

    m_liste = new QPushButton(u"Liste"_s, this);
    m_liste->setObjectName(u"btnListe"_s);
    topRow()->insertWidget(topRow()->count() - 1, m_liste);
    m_menu = new QMenu(this);
    m_menu->setObjectName(u"PopupMenuListe"_s);
    for (int i = 0; i < listCount; ++i) {
        QAction *action = m_menu->addAction(QString::fromUtf8(listAt(i).item));
        // The index is captured by value, since the loop variable no longer exists when the action
        // is triggered.
        connect(action, &QAction::triggered, this, [this, i] { platform::guarded([this, i] { runList(i); }); });
    }
    connect(m_liste, &QPushButton::clicked, this, [this] { platform::guarded([this] { Liste(); }); });
}

QPoint HoldingRestForm::listMenuPoint() const
{
    // The centre of the window with its frame. For a top-level window these are screen
    // coordinates, which popup() expects: left 100 and width 801 give 501.
    const QRect f = frameGeometry();
    return {f.left() + qRound(f.width() / 2.0), f.top() + qRound(f.height() / 2.0)};
}

void HoldingRestForm::Liste() { m_menu->popup(listMenuPoint()); }

// Checks the currency first and stops at the first failure, so at most one message appears. The
// wording comes from the caller because each form has its own. An empty result means that the user
// has been told and the search must not run.
std::optional<QString> HoldingRestForm::checkedRate(const char *currencyMessage, const char *rateMessage) const
{
    if (m_currency->text().trimmed().isEmpty()) {
        platform::showMessage(QString::fromUtf8(currencyMessage));
        return std::nullopt;
    }
    // A text that is no number is refused like a rate of 0 or below.
    const std::optional<platform::TypedNumber> rate = platform::readTypedNumber(m_rate->text());
    if (!rate || rate->value <= 0) {
        platform::showMessage(QString::fromUtf8(rateMessage));
        return std::nullopt;
    }
    // Gives back the decimal form of the typed number rather than its double, the same form
    // queryParams binds.
    return rate->decimal;
}

// Prints one list. The currency and rate boxes play no part: the lists use the rates of the
// documents themselves.
void HoldingRestForm::runList(int index)
{
    const ListDef &list = listAt(index);
    const QString report = QString::fromUtf8(list.report);
    // The project and its list are looked up before anything is read: a missing one is named and
    // nothing runs.
    {
        const masterdata::LabelProject project = masterdata::LabelProject::load(listProject(), masterdata::LabelProject::Kind::Lists);
        project.report(report);
    }
    db::TdmKUV &dm = db::dmKUV();
    db::RowSet rows, eu;
    {
        // The block ends the wait cursor before the report is printed.
        platform::WaitCursor hourglass;
        const db::Params p{{u"firma"_s, gl().glSchema},
                           {u"data_sf"_s, cxDateEdit1()->date()},
                           {u"data_sf_f"_s, cxDateEdit2()->date()}};
        if (list.canonical) {
            // A table left by an earlier list on this connection would make the create fail, hence
            // the drop first. The table has to be filled before list.sql joins it, and anew each
            // time because the dates may have changed.
            dm.exec(Conn::pgConnMgm, dropCanonical);
            dm.exec(Conn::pgConnMgm, createCanonical);
            dm.exec(Conn::pgConnMgm, fillCanonical, p);
        }
        rows = dm.query(Conn::pgConnMgm, list.sql, p);
        // This table is read through pgConn, not through the consolidation connection used for the
        // list.
        eu = dm.query(Conn::pgConn, u"select * from eu"_s);
    }
    // Kept before printing, so the rows of the last list read remain available even if the report
    // fails.
    m_listRows = rows;
    masterdata::printTableReport(listProject(), report,
                                 {{QString::fromUtf8(list.connection), rows}, {u"RvDSCEuH"_s, eu}});
}

// ---------------------------------------------------------------------------------------------

QStringList TfrmHoldingRest::items() { return {restLaData, restPeScadente}; }

TfrmHoldingRest::TfrmHoldingRest() : HoldingRestForm(holdingRestSpec, u"Edit2"_s, u"Edit3"_s)
{
    // A pick list of the two searches.
    m_items = new QComboBox(this);
    m_items->setObjectName(u"ComboBox2"_s);
    m_items->setEditable(false);
    // Adding items to an empty pick list selects the first, so the form starts with restLaData.
    m_items->addItems(items());
    topRow()->insertWidget(0, m_items);
}

// querySql, queryParams and runSearch all decide by this one test, which keeps the query, its
// parameters and the rate check in step.
bool TfrmHoldingRest::ageing() const { return m_items->currentText() == restPeScadente; }

void TfrmHoldingRest::applyPeriod()
{
    // Both cut-off dates at the end of the accounting period; the currency and rate afresh; the
    // search chosen stays.
    cxDateEdit1()->setDate(gl().glData_co_sf.date());
    cxDateEdit2()->setDate(gl().glData_co_sf.date());
    // "Lei" at 1 passes checkedRate, so the ageing can run without anything being typed.
    currencyBox()->setText(u"Lei"_s);
    rateBox()->setText(u"1"_s);
}

QString TfrmHoldingRest::querySql() const { return ageing() ? scadenteQuery : docComRestQuery; }

db::Params TfrmHoldingRest::queryParams() const
{
    db::Params p;
    const QString company = ageing() ? u"p_firma"_s : u"pFirma"_s;
    p[company] = gl().glSchema;
    p[u"pDataSf"_s] = cxDateEdit1()->date();
    p[u"pDataSf_f"_s] = cxDateEdit2()->date();
    // Only scadenteQuery has placeholders for the currency and the rate.
    if (ageing()) {
        const std::optional<platform::TypedNumber> rate = platform::readTypedNumber(rateBox()->text());
        p[u"pmoneda_raportare"_s] = currencyBox()->text().trimmed();
        // An unreadable rate is bound as null. runSearch refuses it beforehand, but searchParams()
        // can ask for the parameters at any time.
        p[u"pcurs_raportare"_s] = rate ? QVariant(rate->decimal) : QVariant();
    }
    return p;
}

void TfrmHoldingRest::runSearch()
{
    // The currency and the rate matter only to the ageing.
    if (ageing() && !checkedRate(currencyMissingMessage, rateInvalidMessage))
        return;
    // The two queries return different fields, so the columns are rebuilt from each result.
    searchWithResultColumns();
}

// ---------------------------------------------------------------------------------------------

TfrmHoldingRestDeIncasatPlataPeScadenteCumulat::TfrmHoldingRestDeIncasatPlataPeScadenteCumulat()
    : HoldingRestForm(cumulatSpec, u"cxButtonEdit1"_s, u"cxTextEdit1"_s)
{
}

// Both cut-offs start from today, not from the end of the accounting period as in TfrmHoldingRest.
void TfrmHoldingRestDeIncasatPlataPeScadenteCumulat::applyPeriod()
{
    const QDate today = platform::today();
    cxDateEdit1()->setDate(today);
    cxDateEdit2()->setDate(today);
    currencyBox()->setText(u"Lei"_s);
    rateBox()->setText(u"1"_s);
}

db::Params TfrmHoldingRestDeIncasatPlataPeScadenteCumulat::queryParams() const
{
    // Starts from the general form's parameters, with the two dates named in cumulatSpec, and adds
    // the three that the boxes there do not cover.
    db::Params p = AnalysisForm::queryParams();
    p[u"p_firma"_s] = gl().glSchema;
    const std::optional<platform::TypedNumber> rate = platform::readTypedNumber(rateBox()->text());
    p[u"pmoneda_raportare"_s] = currencyBox()->text().trimmed();
    p[u"pcurs_raportare"_s] = rate ? QVariant(rate->decimal) : QVariant();
    return p;
}

void TfrmHoldingRestDeIncasatPlataPeScadenteCumulat::runSearch()
{
    if (!checkedRate(currencyMissingCumulatMessage, rateInvalidCumulatMessage))
        return;
    try {
        // Calls the general search directly, passing over HoldingAnalysisForm::runSearch, so the
        // failure handling and the column fitting are done here. The fitting looks at 25 rows and
        // is reached only when the search succeeds.
        AnalysisForm::runSearch();
        grid()->bestFitColumns(25);
    } catch (const platform::KuvError &e) {
        // The grid is emptied before the message, so rows of an earlier search do not stand behind
        // the error as if they were its result.
        loadRows(noRows());
        platform::showMessage(e.message());
    }
}

// ---------------------------------------------------------------------------------------------

void registerHoldingRestForms()
{
    ui::registerForm<TfrmHoldingRest>(u"TfrmHoldingRest"_s);
    ui::registerForm<TfrmHoldingRestDeIncasatPlataPeScadenteCumulat>(u"TfrmHoldingRestDeIncasatPlataPeScadenteCumulat"_s);
}

} // namespace analyses::holding
