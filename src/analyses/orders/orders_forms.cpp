/*
 * Declares the internal-order analyses as data and gives two of them behaviour of their own. The
 * forms in the table need only their declaration, while the invoice list and the collections list
 * have a class each, so their specs stand apart and lookup and registration treat them separately.
 * In the invoice list a search first fixes the start date in m_pDataS, then reads invoices and
 * settlements with that one date and links them in the grid, so beforeSearch has to run before
 * queryParams. One column of the summed analysis is editable and writes a due date back to the
 * supplier invoice.
 */
#include "analyses/orders/orders_forms.h"

#include "analyses/base/analysis_registry.h"
#include "analyses/orders/orders_queries.h"
#include "db/dm_kuv.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "shell/login_state.h"
#include "ui/data_grid.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"
#include "ui/translation_hook.h"

#include <QShowEvent>

namespace analyses::orders {

namespace {

using db::Conn;
using ui::SummaryKind;

const Summary sum2{.kind = SummaryKind::Sum, .format = ",0.00;-,0.00"};

// Puts the same total under the whole column and under each group, so the two cannot drift apart
// in format. The field has to be a column name of the analysis's query result.
ColumnDecl summed(const char *field, const char *caption = "")
{
    return {.field = QString::fromUtf8(field), .caption = QString::fromUtf8(caption), .footer = sum2, .groupFooter = sum2};
}

// The due date of the supplier invoice behind the row's internal order: only an invoice of a type
// followed by a payment, with the row's supplier date and number, and only when it is the one such.
bool editSupplierDueDate(AnalysisForm &form, const CellEdit &edit)
{
    const db::RowSet &rows = form.rows();
    db::TdmKUV &dm = db::dmKUV();
    // The two values come from the joined supplier columns of the edited row. An order without a
    // supplier invoice has nulls there, which equal nothing in SQL, so the lookup comes back empty
    // and the edit ends in the first message below.
    const db::RowSet invoices = dm.query(Conn::pgConn, QString::fromUtf8(TfrmAnaliza_Doc_Comenzi_sum_FactFurn_Query),
                                         {{QStringLiteral("data_doc_furn"), rows.value(edit.row, QStringLiteral("data_doc_furn"))},
                                          {QStringLiteral("nr_doc_furn"), rows.value(edit.row, QStringLiteral("nr_doc_furn"))}});
    if (invoices.isEmpty())
        throw platform::KuvError(QString::fromUtf8(noSupplierInvoiceMessage));
    // The lookup leaves the document type open, so number 15 of the same day under two payable
    // types gives two rows. Picking one would change a due date by chance, so the edit stops
    // before the question is asked.
    if (invoices.rowCount() > 1)
        throw platform::KuvError(QString::fromUtf8(severalSupplierInvoicesMessage));
    const QDate date = edit.value.toDate();
    // Asked only once the target is known to be unique; a refusal leaves the database untouched.
    if (!platform::askYesNo(dueDateQuestion(date)))
        return false;
    // The key is that of the invoice just found, not the row's own data_doc, tip_doc and nr_doc,
    // which belong to the document listed in the row. A value that gives no valid date goes in as
    // a null typed as a date, which empties the due date.
    dm.exec(Conn::pgConn, QString::fromUtf8(TfrmAnaliza_Doc_Comenzi_sum_Scadenta_Update),
            {{QStringLiteral("data_scadenta"), date.isValid() ? QVariant(date) : QVariant(QMetaType(QMetaType::QDate))},
             {QStringLiteral("data_doc"), invoices.value(0, QStringLiteral("data_doc"))},
             {QStringLiteral("tip_doc"), invoices.value(0, QStringLiteral("tip_doc"))},
             {QStringLiteral("nr_doc"), invoices.value(0, QStringLiteral("nr_doc"))}});
    return true;
}

// A line and the settlement it is shown with.
const QStringList lineSettlementKey = {"data_doc", "tip_doc", "nr_doc", "scv", "data_doc_fin", "tip_doc_fin", "nr_doc_fin"};

// Kept out of the table below because its class replaces the search. The query takes its start
// date as the parameter pDataS and reads nothing from data_list, hence writeDataList is off. One
// invoice is one row, so the document's three-part key is enough for rowKey; settlements hang
// below it as a detail level and do not multiply the rows.
const AnalysisSpec docComenziSpec{
    .className = "TfrmAnaliza_Doc_Comenzi",
    .caption = "Analiza Documente pe Comenzi",
    // The native connection to the company database: the same rows as through the ODBC driver,
    // which took five to eight times as long to read a year of invoices.
    .conn = Conn::pgConn,
    .sql = TfrmAnaliza_Doc_Comenzi_Query,
    .writeDataList = false,
    .search = SearchKind::Cursor,
    .layoutKey = "Doc pe comenzi",
    .dates = DateBoxes{{.caption = "De la:", .param = "pDataS", .start = true}},
    .periodCaption = "Cauta",
    .columns = {{.field = "data_doc"}, {.field = "tip_doc"}, {.field = "nr_doc"}, {.field = "partener"},
                summed("val_mon", "val_doc"), {.field = "moneda"}, {.field = "curs"},
                {.field = "com_int", .caption = "actiune"}, summed("venituri"), summed("cheltuieli"),
                summed("rest_incasat", "rest"), {.field = "rest_incasat_lei", .caption = "rest_lei"}},
    .countLabel = false,
    .rowKey = {"data_doc", "tip_doc", "nr_doc"},
};

// Unlike the invoice list, this query takes its period from the data_list row and has no
// parameters, so the period must be stored there before the query runs. The captions differ from
// the fields: pl_poz is shown as val_fin and val_inc_pl as suma, and only the latter is totalled,
// per group.
const AnalysisSpec incPlComenziSpec{
    .className = "TfrmAnalizaIncPl_Comenzi",
    .caption = "Analiza Incasari/Plati pe Comenzi",
    .conn = Conn::pgConn,
    .sql = TfrmAnalizaIncPl_Comenzi_Query,
    .period = PeriodDefault::AccountingDatesIncep,
    .search = SearchKind::Cursor,
    .layoutKey = "fincomenzi",
    .periodCaption = " Perioada ",
    .columns = {{.field = "banca_casa_debitor", .caption = "banca/casa/debitor"},
                {.field = "pl_poz", .caption = "val_fin", .format = "#,###.00;-#,###.00;0.00"},
                {.field = "val_inc_pl", .caption = "suma", .format = "#,###.00;-#,###.00;",
                 .groupFooter = {.kind = SummaryKind::Sum, .format = "#,###.00;-#,###.00;"}}},
    .columnsInResultOrder = true,
    .countLabel = true,
};

// An entry here is found by ordersSpec and registered by registerOrdersForms with no further code.
// Field names must match the query's result columns, since captions, totals and the edit handler
// are attached through them. Where an invoice line is repeated for each of its settlements,
// lineSettlementKey identifies the row: a line paid twice gives two rows that differ only in the
// settlement's part of the key.
const AnalysisSpec declarations[] = {
    {
        .className = "TfrmAnaliza_Doc_Articole_Comenzi",
        .caption = "Analiza Documente pe Comenzi si Articole",
        .conn = Conn::pgConn,
        .sql = TfrmAnaliza_Doc_Articole_Comenzi_Query,
        .period = PeriodDefault::AccountingDateToEndOfMonth,
        .layoutKey = "Doc pe articole si comenzi",
        .closeQueryOnHide = true,
        .columns = {summed("val_poz_det", "val_poz"), summed("val_poz_det_lei", "val_poz_lei"),
                    {.field = "conts_doc_tva", .caption = "conts_tva"}, {.field = "conta_doc_tva", .caption = "conta_tva"},
                    {.field = "val_mon", .caption = "val_doc"}, {.field = "val_mon_lei", .caption = "val_doc_lei"},
                    {.field = "val_mon_marfa", .caption = "val_marfa"}, {.field = "val_mon_marfa_lei", .caption = "val_marfa_lei"},
                    {.field = "val_mon_tva", .caption = "val_tva"}, {.field = "val_mon_tva_lei", .caption = "val_tva_lei"},
                    {.field = "data_doc_fin", .caption = "data_fin"}, {.field = "tip_doc_fin", .caption = "tip_fin"},
                    {.field = "nr_doc_fin", .caption = "nr_fin"}, summed("val_inc_pl", "val_fin"),
                    {.field = "val_mon_dimin_negru", .caption = "dimin_negru"},
                    {.field = "val_mon_dimin_rosu", .caption = "dimin_rosu"}},
        .columnsInResultOrder = true,
        .translateOnShow = true,
        .countLabel = false,
        .rowKey = lineSettlementKey,
    },
    {
        .className = "TfrmAnaliza_Doc_Comenzi_sum",
        .caption = "Analiza Documente si Incasari / Plati pe Comenzi",
        .sql = TfrmAnaliza_Doc_Comenzi_sum_Query,
        .period = PeriodDefault::AccountingDateToEndOfMonth,
        .layoutKey = "Doc pe articole si comenzi1",
        .closeQueryOnHide = true,
        .columns = {summed("val_poz_det", "val_poz"), summed("val_poz_det_lei", "val_poz_lei"),
                    summed("val_inc_pl", "val_fin"), summed("cheltuieli"), summed("venituri"), summed("rest"),
                    {.field = "data_scadenta_furn", .onEdit = editSupplierDueDate}},
        .columnsInResultOrder = true,
        .translateOnShow = true,
        .countLabel = false,
        .rowKey = lineSettlementKey,
    },
    {
        .className = "TfrmAnaliza_Inc_pl_Comenzi",
        .caption = "Analiza Incasari / Plati pe Comenzi",
        .sql = TfrmAnaliza_Inc_pl_Comenzi_Query,
        .period = PeriodDefault::AccountingDateToEndOfMonth,
        .layoutKey = "Doc_fin pe comenzi",
        .columns = {{.field = "com_int_analiza", .caption = "com_int"}, {.field = "val_fin_comanda", .caption = "valoare"},
                    {.field = "moneda_doc_fin", .caption = "moneda"}, summed("val_fin_comanda_lei")},
        .columnsInResultOrder = true,
        .translateOnShow = true,
        .countLabel = false,
    },
    {
        .className = "TfrmConsumuriMaterialePeComenzi",
        .caption = "Analiza consumuri materiale pe comenzi interne  ",
        .conn = Conn::pgConn,
        .sql = TfrmConsumuriMaterialePeComenzi_Query,
        .period = PeriodDefault::AccountingDatesIncep,
        .search = SearchKind::Cursor,
        .layoutKey = "consum_mat_comint",
        .printButton = false,
        .closeQueryOnHide = true,
        .dates = DateBoxes{{.caption = "DataIncep", .dataList = {"data_incep"}},
                           {.caption = "DataSfarsit", .dataList = {"data_sf"}}},
        .periodCaption = " Perioada ",
        .columns = {{.field = "com_int", .caption = "ComInt"}, {.field = "den_comanda", .caption = "DenumireComanda"},
                    {.field = "data_incep_comanda", .caption = "DataIncepComInt"},
                    {.field = "data_sf_comanda", .caption = "DataSfComInt"}, {.field = "partener", .caption = "Partener"},
                    {.field = "data_doc", .caption = "DataDoc"}, {.field = "tip_doc", .caption = "TipDoc"},
                    {.field = "nr_doc", .caption = "NrDoc"}, {.field = "scv", .caption = "Scv"},
                    {.field = "articol", .caption = "Articol"}, {.field = "cant", .caption = "Cant"},
                    {.field = "pret", .caption = "Pret"},
                    {.field = "valoare", .caption = "Valoare", .footer = {.kind = SummaryKind::Sum, .format = "#,##0.00"},
                     .groupFooter = {.kind = SummaryKind::Sum, .format = "#,##0.00"}},
                    {.field = "um", .caption = "UM"}, {.field = "emitent_com_int", .caption = "EmitentComInt"},
                    {.field = "magazie_sursa", .caption = "MagazieSursa"}, {.field = "den_magazie", .caption = "DenMagazie"}},
        .countLabel = false,
    },
};

} // namespace

// The day comes first, so 5 March 2024 reads 05.03.2024. An invalid date formats as empty text.
QString dueDateQuestion(const QDate &date)
{
    return QStringLiteral("Sigur doriti modificarea datei scadente cu noua valoare : ") + date.toString(QStringLiteral("dd.MM.yyyy"))
           + QStringLiteral(" pentru documentul selectat?");
}

// The span points into a constant array that lives as long as the program, so callers may keep it.
std::span<const AnalysisSpec> ordersAnalyses()
{
    return declarations;
}

// The two specs with their own classes are compared first because the table does not hold them.
// The result is a copy, so changing it leaves the declarations as they are.
AnalysisSpec ordersSpec(const QString &className)
{
    if (className == docComenziSpec.className)
        return docComenziSpec;
    if (className == incPlComenziSpec.className)
        return incPlComenziSpec;
    const AnalysisSpec *spec = findAnalysis(ordersAnalyses(), className);
    return spec ? *spec : AnalysisSpec{};
}

// The two names registered singly must equal the className of their specs, or the form and its
// declaration could no longer be found under one name. Adding either spec to the table as well
// would register its name twice.
void registerOrdersForms()
{
    registerAnalyses(ordersAnalyses());
    ui::registerForm<TfrmAnaliza_Doc_Comenzi>(QStringLiteral("TfrmAnaliza_Doc_Comenzi"));
    ui::registerForm<TfrmAnalizaIncPl_Comenzi>(QStringLiteral("TfrmAnalizaIncPl_Comenzi"));
}

// ---------------------------------------------------------------------------------------------

TfrmAnaliza_Doc_Comenzi::TfrmAnaliza_Doc_Comenzi(QWidget *parent) : AnalysisForm(docComenziSpec, parent) {}

void TfrmAnaliza_Doc_Comenzi::showEvent(QShowEvent *event)
{
    AnalysisForm::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored; they must not start another read of the database.
    if (event->spontaneous())
        return;
    platform::guarded([this] {
        // The date is invalid until a search has set it, which makes it the mark of the first
        // show. With a setting of 30 days, opening on 31 March searches from 1 March. The box is
        // reached through dataSf() although it holds the start of the period. The return leaves
        // only this lambda, so the translation below still runs.
        if (!m_pDataS.isValid()) {
            // First show: the operator's days of documents back, read at once.
            dataSf()->setDate(platform::today().addDays(-shell::gl().glEmitent_select_zile_doc));
            Cauta();
            return;
        }
        // Later shows read again from the date of the last search, whatever the box holds now.
        m_again = true;
        // Clears the flag on every way out, including an exception from the query. A flag left set
        // would make later searches by the user ignore the date in the box.
        struct Reset {
            bool &flag;
            ~Reset() { flag = false; }
        } reset{m_again};
        runSearch();
    });
    platform::guarded([this] { ui::translateForm(this); });
}

// Takes the date from the box for a search the user starts, and leaves it alone when a show
// repeats the last one. If the last search was from 1 May and the box was since changed to 10 May
// without searching, showing the form again reads from 1 May.
void TfrmAnaliza_Doc_Comenzi::beforeSearch()
{
    if (!m_again)
        m_pDataS = dataSf()->date();
}

// Binds the stored date and not the box, so a repeated read keeps its date and both queries of
// runSearch cover the same invoices.
db::Params TfrmAnaliza_Doc_Comenzi::queryParams() const
{
    return {{QStringLiteral("pDataS"), m_pDataS}};
}

void TfrmAnaliza_Doc_Comenzi::runSearch()
{
    // The invoices, and the settlements of all of them in one query, the two run by the server at
    // once; linked in memory by the invoice's key, the grid takes the invoices and then their
    // settlements, each once. Either failing, nothing is shown.
    beforeSearch();
    // One parameter set serves both texts, so both must use the name pDataS and the same invoice
    // conditions.
    auto [invoices, settlements] = db::dmKUV().queryBoth(spec().conn, querySql(),
                                                         QString::fromUtf8(TfrmAnaliza_Doc_Comenzi_DocFin_Query), queryParams());
    // Reached only when both reads succeeded, so after a failure settlements() still returns those
    // of the last successful search.
    m_docFin = std::move(settlements);
    // Built apart from the other detail columns because it alone carries totals, in the format of
    // the invoice columns.
    ui::ColumnSpec value(QStringLiteral("val_incasata"));
    value.footer = SummaryKind::Sum;
    value.footerFormat = sum2.format;
    value.groupFooter = SummaryKind::Sum;
    value.groupFooterFormat = sum2.format;
    // Must precede loadRows, because the levels are meant for the next rows given to the grid. The
    // three linking fields have to exist under these names in both results.
    grid()->setDetailLevelsForNextRows({ui::DetailLevel{m_docFin,
                                                        {ui::ColumnSpec(QStringLiteral("data_doc_fin")),
                                                         ui::ColumnSpec(QStringLiteral("tip_doc_fin")),
                                                         ui::ColumnSpec(QStringLiteral("nr_doc_fin")), value},
                                                        {QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc")},
                                                        {}}});
    loadRows(invoices);
}

// ---------------------------------------------------------------------------------------------

TfrmAnalizaIncPl_Comenzi::TfrmAnalizaIncPl_Comenzi(QWidget *parent) : AnalysisForm(incPlComenziSpec, parent)
{
    // The condition sits in the grid and not in the SQL, so the query still returns the rows it
    // hides.
    grid()->setFilter({{QStringLiteral("partener"), ui::FilterOp::NotLike, QString()}});
}

} // namespace analyses::orders
