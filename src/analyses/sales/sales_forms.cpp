/*
 * Keeps one constant table of sales analyses and hands it out whole, as a copy of a single entry,
 * or as a list of form class names. An entry ties a form class to a query text from sales_queries
 * and to settings such as its period, its search style and the columns to sum. Nothing here runs
 * SQL or builds a form. The query texts are pointers to literals fixed before any run-time
 * initialisation, so the table can read them whatever order the program's files are initialised
 * in. The accessors share no changeable state and can be called in any order.
 */
#include "analyses/sales/sales_forms.h"

#include "analyses/base/analysis_registry.h"
#include "analyses/sales/sales_queries.h"

namespace analyses::sales {

namespace {

using db::Conn;

// The sales analyses. Left out: the main query on pgConnGrid, data_list written on pgConn, no
// query parameters, no default period, a plain search, no layout key, export and print buttons.
const AnalysisSpec declarations[] = {
    {
        .className = "TfrmAnaliza_Vanzari",
        .caption = "Analiza Vanzari",
        .sql = TfrmAnaliza_Vanzari_Query,
        .currency = true,
        .period = PeriodDefault::AccountingMonthDb,
        .search = SearchKind::Busy,
        .layoutKey = "vanzari",
        .footerSums = {"val_poz", "cant", "val_poz_subventionata", "val_poz_lei", "val_poz_raportare"},
        .quickFilterFields = {"nr_doc", "data_doc", "partener", "moneda", "cod_bare", "articol", "cod_art"},
        .translate = true,
        .closeQueryOnHide = true,
        .countLabel = true,
    },
    {
        .className = "TfrmAnaliza_Vanzari_Produse",
        .caption = "Analiza Vanzari Produse",
        .sql = TfrmAnaliza_Vanzari_Produse_Query,
        .totals = {.sql = TfrmAnaliza_Vanzari_Produse_Totals_Query,
                   .boxes = {{.caption = "%AdaosS=", .field = "proc_adaos_stoc"},
                             {.caption = "%AdaosF=", .field = "proc_adaos_fact"}}},
        .startParam = "pDataIncep",
        .endParam = "pDataSf",
        .dataListConn = Conn::pgConnGrid,
        .period = PeriodDefault::AccountingMonthDb,
        .search = SearchKind::Busy,
        .layoutKey = "vanzari_produse",
        .footerSums = {"val_adaos_lei", "val_adaos_mon", "val_stoc_pret_intrare_lei", "val_stoc_pret_intrare_mon",
                       "val_stoc_pret_vinzare_lei", "val_stoc_pret_vinzare_mon", "val_taxa_verde", "val_vanzare_net",
                       "val_discount"},
        .quickFilterFields = {"nr_doc", "data_doc", "partener", "moneda", "articol", "cod_bare", "cod_art"},
        .translate = true,
        .closeQueryOnHide = true,
        .roleColumns = true,
        .countLabel = true,
    },
    {
        .className = "Tfrm_Analiza_Vanz_Adaos_Com",
        .caption = "Analiza Vanzari Cu Adaos",
        .sql = Tfrm_Analiza_Vanz_Adaos_Com_Query,
        .startParam = "pDataIncep",
        .endParam = "pDataSf",
        .writeDataList = false,
        .period = PeriodDefault::AccountingDateToEndOfMonth,
        .footerSums = {"val_vanz_lei", "val_stoc", "val_adaos_lei", "val_vanzare_net", "val_discount"},
        .translate = true,
    },
    {
        .className = "TfrmAnaliza_Vanzari_Produse_Nou",
        .caption = "Analiza Vanzari Produse (nou)",
        .sql = TfrmAnaliza_Vanzari_Produse_Nou_Query,
        .dataListConn = Conn::pgConnGrid,
        .period = PeriodDefault::MonthBeforeAccounting,
        .layoutKey = "vanzari_produse",
        .footerSums = {"val_adaos_lei", "val_vanz_fara_tva_lei", "val_stoc_lei", "cant_vanz", "cant_um_coresp2"},
        // the markup percentages: the margin over the cost of the rows below
        .footerRatios = {{.field = "total_proc_adaos_brut", .numerator = "val_adaos_lei", .denominator = "val_stoc_lei"},
                         {.field = "proc_adaos_brut", .numerator = "val_adaos_lei", .denominator = "val_stoc_lei"}},
        .closeQueryOnHide = true,
    },
    {
        .className = "TfrmAnalizaVanzariProdusepePoliticidePret",
        .caption = "Analiza Vanzari Produse pe Politici de Pret",
        .conn = Conn::pgConn,
        .sql = TfrmAnalizaVanzariProdusepePoliticidePret_Query,
        .search = SearchKind::Transaction,
        .layoutKey = "vanzari_produse_politici_pret",
        .footerSums = {"adaos", "discount_acordat", "val_poz_lei", "val_poz_stoc"},
    },
    {
        .className = "TfrmAnaliza_Vanzari_Produse_Cumulat",
        .caption = "Analiza Vanzari Produse Cumulat Articole,Parteneri",
        .sql = TfrmAnaliza_Vanzari_Produse_Cumulat_Query,
        .dataListConn = Conn::pgConnGrid,
        .period = PeriodDefault::AccountingMonthDb,
        .firstShowOnly = true,
        .search = SearchKind::Busy,
        .layoutKey = "vanzari_produse_c",
        .footerSums = {"val_vanzare", "val_stoc", "val_adaos"},
        .quickFilterFields = {"partener", "moneda", "articol", "cod_bare"},
        .preselectedFilterField = "articol",
        .translate = true,
        .closeQueryOnHide = true,
        .roleColumns = true,
        .countLabel = true,
    },
    {
        .className = "TfrmAnaliza_Vanzari_Produse_Cumulat_Furnizori",
        .caption = "Analiza Vanzari Produse Cumulat Articole,Furnizori",
        .sql = TfrmAnaliza_Vanzari_Produse_Cumulat_Furnizori_Query,
        .startParam = "pDataIncep",
        .endParam = "pDataSf",
        .dataListConn = Conn::pgConnGrid,
        .period = PeriodDefault::AccountingDates,
        .search = SearchKind::Busy,
        .layoutKey = "vanzari_produse_c_f",
        .footerSums = {"val_vanzare", "val_stoc", "val_adaos"},
        .quickFilterFields = {"partener", "moneda", "articol", "cod_bare"},
        .preselectedFilterField = "articol",
        .countLabel = true,
    },
    {
        .className = "TfrmAnaliza_Vanzari_Produse_Cumulat_CifraAfaceri",
        .caption = "CifraAfaceri(Fact.,Avz.)-Cumulat Articol,Partener",
        .sql = TfrmAnaliza_Vanzari_Produse_Cumulat_CifraAfaceri_Query,
        .totals = {.sql = TfrmAnaliza_Vanzari_Produse_Cumulat_CifraAfaceri_Totals_Query,
                   .boxes = {{.caption = "%adaos=", .field = "proc_adaos_stoc"},
                             {.caption = "%gross_margin=", .field = "proc_adaos_fact"}}},
        .dataListConn = Conn::pgConnGrid,
        .period = PeriodDefault::AccountingMonthDb,
        .search = SearchKind::Busy,
        .layoutKey = "cifraafaceri_c",
        .footerSums = {"val_adaos", "val_stoc", "val_taxa_verde", "val_vanzare", "val_vanzare_fara_taxa_verde"},
        .quickFilterFields = {"partener", "articol", "cod_bare"},
        .preselectedFilterField = "articol",
        .translate = true,
        .closeQueryOnHide = true,
        .countLabel = true,
    },
    {
        .className = "TfrmAnaliza_vinzari_produse_NIR",
        .caption = "Analiza Vanzari Produse pe Documente de Intrare",
        .conn = Conn::pgConn,
        .sql = TfrmAnaliza_vinzari_produse_NIR_Query,
        .period = PeriodDefault::AccountingDatesIncep,
        .firstShowOnly = true,
        .search = SearchKind::Cursor,
        .layoutKey = "vanzari-NIR",
        .footerSums = {"val_adaos_lei", "val_adaos_mon", "val_stoc_pret_intrare_lei", "val_stoc_pret_intrare_mon",
                       "val_stoc_pret_vinzare_lei", "val_stoc_pret_vinzare_mon"},
    },
    {
        .className = "TfrmAnalizaVanzariPeGrDoc",
        .caption = "Analiza Vanzari pe Grupa Documente",
        .conn = Conn::pgConn,
        .sql = TfrmAnalizaVanzariPeGrDoc_Query,
        .period = PeriodDefault::YesterdayToday,
        .search = SearchKind::Cursor,
        .footerSums = {"Incasat", "Rabat", "SumaBruta", "NrClienti"},
    },
    {
        .className = "TfrmAnalizaVinzariLicitatii",
        .caption = "Analiza Vanzari Licitatii",
        .conn = Conn::pgConn,
        .sql = TfrmAnalizaVinzariLicitatii_Query,
        .period = PeriodDefault::YearToEndOfMonth,
        .layoutKey = "licitatii",
        .footerSums = {"pret_adjudecat", "de_plata_deponent", "retineri_deponent", "incasare", "comision",
                       "comision_deponent", "comision_deponent_tva", "tva_comision", "tap", "total", "rama",
                       "restaurare", "pret_adjudecat_deponent", "platit"},
    },
    {
        .className = "TfrmAnalizaVanzariClientiPeDataVechimeClient",
        .caption = "Analiza Vanzari Clienti pe Data Vechime Client",
        .conn = Conn::pgConn,
        .sql = TfrmAnalizaVanzariClientiPeDataVechimeClient_Query,
        .period = PeriodDefault::TodayEndOnly,
        .initialStart = QDate(2012, 1, 1), // the start keeps its last value, at first this one
        .search = SearchKind::Cursor,
    },
    {
        .className = "TfrmTopVanzariClienti",
        .caption = "Top Vanzari Clienti",
        .sql = TfrmTopVanzariClienti_Query,
        .startParam = "pdata_incep",
        .endParam = "pdata_sfarsit",
        .writeDataList = false,
        .period = PeriodDefault::AccountingDates,
        .search = SearchKind::Cursor,
        .translate = true,
    },
    {
        .className = "TfrmTopVanzariFurnizori",
        .caption = "Top Vanzari Furnizori",
        .sql = TfrmTopVanzariFurnizori_Query,
        .startParam = "pdata_incep",
        .endParam = "pdata_sfarsit",
        .writeDataList = false,
        .period = PeriodDefault::AccountingDates,
        .translate = true,
    },
    {
        .className = "TfrmAnalizaVanzariCumulatePeMagazineProduse",
        .caption = "Analiza Vanzari Cumulate pe Magazine si Produse",
        .sql = TfrmAnalizaVanzariCumulatePeMagazineProduse_Query,
        .period = PeriodDefault::TodayToday,
        .search = SearchKind::Cursor,
        .layoutKey = "VanzCumulateMagProd",
        .footerSums = {"val_vanzare"},
        .printButton = false,
        .closeQueryOnHide = true,
    },
    {
        .className = "TfrmAnalizaLivrariInPerioada",
        .caption = "Analiza Livrari in Perioada",
        .sql = TfrmAnalizaLivrariInPerioada_Query,
        .period = PeriodDefault::TodayToday,
        .search = SearchKind::Cursor,
        .layoutKey = "LivrInPer",
        .footerSums = {"val_vanzare_lei", "val_adaos", "val_cost_lei", "greutate_neta_total"},
        .printButton = false,
        .closeQueryOnHide = true,
    },
    {
        .className = "TfrmAnalizaLivrariInPerioadaIntrariPeMoneda",
        .caption = "Analiza Livrari in Perioada - intrari pe moneda",
        .sql = TfrmAnalizaLivrariInPerioadaIntrariPeMoneda_Query,
        .period = PeriodDefault::TodayToday,
        .search = SearchKind::Cursor,
        .layoutKey = "LivrInPerIntrMon",
        .footerSums = {"val_stoc_lei", "val_vanzare_lei"},
        .printButton = false,
    },
};

} // namespace

// Gives a read-only view of the table, not a copy; the array has static storage, so the view stays
// valid until the program ends. Parameter and column names in the entries are plain strings that
// the compiler does not check against the SQL. The two rankings bind pdata_incep and
// pdata_sfarsit, while the other entries that name parameters use pDataIncep and pDataSf. Renaming
// a placeholder or a summed column in a query therefore means renaming it in the entry too. New
// entries must name their fields in the order AnalysisSpec declares them, as designated
// initialisers require.
std::span<const AnalysisSpec> salesAnalyses()
{
    // The span takes its length from the array type, so an added or removed entry is picked up
    // here, in the lookup and in the class list with no count to update. This works only while
    // declarations remains a real array; a bare pointer would carry no length.
    return declarations;
}

// Looks the class up in the same table and returns the entry by value, so a caller may change its
// copy without touching the table or other callers. An unknown class raises no error. For example,
// TfrmAnalizaVanzariCuPreturiNegociate has its own spec in its own source file and is not in this
// table, so asking for it here gives the empty spec. A caller that cannot work with an empty spec
// has to check for it.
AnalysisSpec salesSpec(const QString &className)
{
    // The result is a pointer that can be null, so it must be tested before it is followed. It is
    // used only for the copy below and never leaves this function.
    const AnalysisSpec *spec = findAnalysis(salesAnalyses(), className);
    // Both branches produce a whole AnalysisSpec, so the caller never sees the null. The empty one
    // holds just the defaults that the type gives its members, not the settings of some
    // neighbouring entry.
    return spec ? *spec : AnalysisSpec{};
}

// Returns the class names in table order, starting with TfrmAnaliza_Vanzari and ending with
// TfrmAnalizaLivrariInPerioadaIntrariPeMoneda. Names are neither sorted nor checked for repeats,
// so a class declared twice would be listed twice. The list is built anew on each call and belongs
// to the caller.
QStringList salesFormClasses()
{
    QStringList out;
    // Bound by reference because a spec carries several lists of column names, and copying them
    // all just to read one field would be wasted work. Going through salesAnalyses() keeps this
    // list in step with what the lookup searches.
    for (const AnalysisSpec &spec : salesAnalyses())
        out << spec.className;
    return out;
}

} // namespace analyses::sales
