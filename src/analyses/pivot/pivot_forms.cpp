/*
 * Declares the pivot analyses as data and enters them in the form registry. Those that need
 * nothing but settings are PivotSpec values in one static vector, read by both pivotAnalyses() and
 * registerPivotForms(), and each opens as a plain PivotAnalysisForm built from its spec. The
 * tourism profit analysis has a class of its own, because it hides circuit bookings after a
 * search, so its spec stays outside the vector and it is registered separately. Field lists,
 * parameter names and SQL belong together: a field's column has to be one the query returns, and
 * startParam and endParam have to name the placeholders in the query text.
 */
#include "analyses/pivot/pivot_forms.h"

#include "analyses/pivot/pivot_queries.h"
#include "ui/form_registry.h"

#include <QPushButton>

namespace analyses::pivot {

namespace {

using ui::PivotArea;
// Short names for the areas the field lists use over and over; the filter area is written out in
// full where it is needed, in turismProfitSpec().
constexpr auto Row = PivotArea::Row;
constexpr auto Col = PivotArea::Column;
constexpr auto Data = PivotArea::Data;

// These strings are built when the program's static objects are initialised, and specs() copies
// them on its first call. That call must therefore not come from a static initialiser in another
// source file, which could run before them.
const QString countText = QStringLiteral("Total Inregistrari in Perioada de analiza :");
// The semicolons part the sections for positive, negative and zero values. Two decimals are kept
// in sums, while cantFormat drops closing zeros: 1234.5 reads 1,234.50 as a sum and 1,234.5 as a
// quantity.
const QString sumFormat = QStringLiteral("#,##0.00;-#,##0.00;");
const QString cantFormat = QStringLiteral("#,##0.##;-#,##0.##;");

// The fields of the detailed sales besides those a form places.
QList<PivotFieldDecl> salesFieldList()
{
    // Both sales forms append this list to their own fields. A column that either of them already
    // declares must not be added here, or that form would declare it twice.
    QList<PivotFieldDecl> fields;
    // Nothing but the column is set for these, so caption, format and area stay at the defaults of
    // PivotFieldDecl. The names are plain ASCII, which is why fromLatin1 is enough.
    for (const char *column : {"gr_partener", "da_nu_holding", "data_doc", "tip_doc", "nr_doc", "tip_doc_fel",
                               "val_mon_lei", "scv", "pret", "doc_zi", "doc_luna", "comisionar", "val_poz_tot_lei",
                               "val_poz_tva_lei", "partener_punct_lucru", "adresa_punct_lucru", "comisionar_default",
                               "activitate"})
        fields << PivotFieldDecl{.column = QString::fromLatin1(column)};
    // data_ins stands outside the loop because it alone needs a caption that differs from its
    // column name.
    fields << PivotFieldDecl{.column = QStringLiteral("data_ins"), .caption = QStringLiteral("data_ins_client")};
    return fields;
}

// Article and partner are placed as rows here and quantity stands beside value in the data area,
// so the pivot opens at its finest level; vanzariFields() declares the same columns but leaves
// them unplaced.
QList<PivotFieldDecl> vanzariDetaliatFields()
{
    // The type has to be written out: a bare brace list cannot be an operand of +, so the list
    // could not be joined to salesFieldList() without it.
    return QList<PivotFieldDecl>{
               {.column = QStringLiteral("grupa_articol"), .area = Row},
               {.column = QStringLiteral("articol"), .area = Row},
               {.column = QStringLiteral("partener"), .area = Row},
               {.column = QStringLiteral("doc_an"), .area = Col},
               {.column = QStringLiteral("cant"), .format = cantFormat, .area = Data},
               {.column = QStringLiteral("val_poz_lei"), .format = sumFormat, .area = Data},
           }
           + salesFieldList();
}

// Runs on the same query as the detailed form but opens on a summary: value by article group and
// year. Currency, rate and val_poz are offered only here. The unplaced cant and val_poz still
// carry a format, so it is already known when one of them is moved into the data area.
QList<PivotFieldDecl> vanzariFields()
{
    return QList<PivotFieldDecl>{
               {.column = QStringLiteral("grupa_articol"), .area = Row},
               {.column = QStringLiteral("doc_an"), .area = Col},
               {.column = QStringLiteral("val_poz_lei"), .format = sumFormat, .area = Data},
               {.column = QStringLiteral("articol")},
               {.column = QStringLiteral("partener")},
               {.column = QStringLiteral("cant"), .format = cantFormat},
               {.column = QStringLiteral("moneda")},
               {.column = QStringLiteral("curs")},
               {.column = QStringLiteral("val_poz"), .format = sumFormat},
           }
           + salesFieldList();
}

// The vector is built on the first call and lives until the program ends, so references and spans
// into it stay valid. Designated initialisers must follow the order in which PivotSpec declares
// its members, and a member left out takes its default. Each entry needs a className of its own,
// since that is the key under which registerPivotForms() adds the form.
const std::vector<PivotSpec> &specs()
{
    // Entries whose SQL has date placeholders, the journal register and the offer requests, name
    // them in startParam and endParam and turn writeDataList off. The others name no parameters;
    // the markup query, for one, joins data_list itself. When a query changes from one way to the
    // other, these members have to change with it.
    static const std::vector<PivotSpec> all{
        {
            .className = QStringLiteral("TfrmAnalizaVanzari_PivotGrid"),
            .caption = QStringLiteral("Analiza Evolutie Vanzari Detaliat"),
            .sql = QString::fromUtf8(vanzariPivotQuery),
            .period = PeriodDefault::MonthsBack24,
            .fields = vanzariDetaliatFields(),
            .exportBase = QStringLiteral("ExportVanzari"),
            .countText = countText,
        },
        {
            .className = QStringLiteral("TfrmAnalizaVanzari_PivotGrid_C"),
            .caption = QStringLiteral("Analiza Evolutie Vanzari"),
            .sql = QString::fromUtf8(vanzariPivotQuery),
            .period = PeriodDefault::MonthsBack24,
            .fields = vanzariFields(),
            .exportBase = QStringLiteral("ExportVanzari"),
            .levels = true,
            .designButton = false,
            .printCaption = QStringLiteral("PRINT"),
        },
        {
            .className = QStringLiteral("TfrmAnalizaVanzariAdaos_PivotGrid"),
            .caption = QStringLiteral("Analiza Evolutie Vanzari si Adaos"),
            .sql = QString::fromUtf8(vanzariAdaosPivotQuery),
            .period = PeriodDefault::YearToToday,
            .fields = {{.column = QStringLiteral("articol"), .area = Row},
                       {.column = QStringLiteral("partener"), .area = Row},
                       {.column = QStringLiteral("nr_doc"), .area = Row},
                       {.column = QStringLiteral("cant_stoc"), .area = Row},
                       {.column = QStringLiteral("doc_an"), .area = Col},
                       {.column = QStringLiteral("cant"), .format = cantFormat, .area = Data},
                       {.column = QStringLiteral("val_vanzare"), .format = sumFormat, .area = Data},
                       {.column = QStringLiteral("val_stoc"), .format = sumFormat, .area = Data},
                       {.column = QStringLiteral("val_adaos"), .format = sumFormat, .area = Data},
                       {.column = QStringLiteral("proc_adaos_stoc"), .caption = QStringLiteral("%adaos")},
                       {.column = QStringLiteral("proc_adaos_fact"), .caption = QStringLiteral("%gross_margin")},
                       {.column = QStringLiteral("grupa_articol")},
                       {.column = QStringLiteral("gr_partener")},
                       {.column = QStringLiteral("cod_bare")},
                       {.column = QStringLiteral("um")},
                       {.column = QStringLiteral("data_doc")},
                       {.column = QStringLiteral("doc_zi")},
                       {.column = QStringLiteral("doc_luna")},
                       {.column = QStringLiteral("top_valvanz")}},
            .exportBase = QStringLiteral("ExportVanzari"),
            .levels = true,
            .summaryFormats = {{QStringLiteral("cant"), cantFormat},
                               {QStringLiteral("val_vanzare"), sumFormat},
                               {QStringLiteral("val_adaos"), sumFormat}},
            .designButton = false,
            .printButton = false,
        },
        {
            .className = QStringLiteral("TfrmAnalizaRegistruJurnal_PivotGrid"),
            .caption = QStringLiteral("Analiza Registru Jurnal"),
            .sql = QString::fromUtf8(registruJurnalPivotQuery),
            .startParam = QStringLiteral("pDataIncep"),
            .endParam = QStringLiteral("pDataSf"),
            .writeDataList = false,
            .period = PeriodDefault::YearToEndOfMonth,
            .fields = {{.column = QStringLiteral("reg_an"), .area = Row},
                       {.column = QStringLiteral("conts_db"), .area = Row},
                       {.column = QStringLiteral("conts_cr"), .area = Row},
                       {.column = QStringLiteral("reg_luna"), .area = Col},
                       {.column = QStringLiteral("valoare_lei"), .format = sumFormat, .area = Data},
                       {.column = QStringLiteral("doc_an")},
                       {.column = QStringLiteral("doc_luna")},
                       {.column = QStringLiteral("conta_db")},
                       {.column = QStringLiteral("conta_cr")},
                       {.column = QStringLiteral("partener")},
                       {.column = QStringLiteral("eu_punct_lucru")},
                       {.column = QStringLiteral("magazie_sursa")},
                       {.column = QStringLiteral("explicatie")}},
            .exportBase = QStringLiteral("ExportRegistruJurnal"),
            .countText = QStringLiteral("Total Inregistrari in Perioada de analiza: "),
            .keepResultOnHide = true,
        },
        {
            .className = QStringLiteral("TfrmAnalizaCheltCentreCost_PivotGrid"),
            .caption = QStringLiteral("Analiza Cheltuieli pe Centre de Cost"),
            .sql = QString::fromUtf8(cheltCentreCostPivotQuery),
            .period = PeriodDefault::AccountingMonth,
            .monthBox = true,
            .fields = {{.column = QStringLiteral("conts"), .area = Row},
                       {.column = QStringLiteral("conta"), .area = Row},
                       {.column = QStringLiteral("gr_chelt_ven_postc"), .area = Row},
                       {.column = QStringLiteral("loc"), .area = Col},
                       {.column = QStringLiteral("val_chelt"), .format = sumFormat, .area = Data},
                       {.column = QStringLiteral("articol")},
                       {.column = QStringLiteral("data_doc")}},
            .exportBase = QStringLiteral("ExportChelt"),
            .keepResultOnHide = true,
        },
        {
            .className = QStringLiteral("TfrmAnalizaTurismCheltVenCumulat"),
            .caption = QStringLiteral("Analiza TurismCheltVenCumulat"),
            .sql = QString::fromUtf8(turismCheltVenCumulatQuery),
            .period = PeriodDefault::MonthsBack24,
            .fields = {{.column = QStringLiteral("cv"), .area = Row},
                       {.column = QStringLiteral("grupa"), .area = Row},
                       {.column = QStringLiteral("activitate"), .area = Row},
                       {.column = QStringLiteral("gr_chelt_ven_postc"), .area = Row},
                       {.column = QStringLiteral("an"), .area = Col},
                       {.column = QStringLiteral("luna"), .area = Col},
                       {.column = QStringLiteral("val_ron"), .format = sumFormat, .area = Data}},
            .exportBase = QStringLiteral("ExportCheltVenCumulat"),
            .countText = countText,
        },
        {
            .className = QStringLiteral("TfrmAnalizaCereriDeOferta"),
            .caption = QStringLiteral("Analiza Cereri de Oferta"),
            .sql = QString::fromUtf8(cereriDeOfertaQuery),
            .startParam = QStringLiteral("data_incep"),
            .endParam = QStringLiteral("data_sf"),
            .writeDataList = false,
            .fields = {{.column = QStringLiteral("moneda"), .area = Row},
                       {.column = QStringLiteral("articol"), .area = Row},
                       {.column = QStringLiteral("grupa_articol"), .area = Row},
                       {.column = QStringLiteral("emitent"), .area = Row},
                       {.column = QStringLiteral("partener"), .area = Row},
                       {.column = QStringLiteral("an"), .area = Col},
                       {.column = QStringLiteral("luna"), .area = Col},
                       {.column = QStringLiteral("zi"), .area = Col},
                       {.column = QStringLiteral("data_destinatie"), .area = Col},
                       {.column = QStringLiteral("cant"), .caption = QStringLiteral("Cant"), .format = cantFormat, .area = Data},
                       {.column = QStringLiteral("val_cu_disc_fara_tva_mon"), .caption = QStringLiteral("ValOfFaraTvaMon"),
                        .format = sumFormat, .area = Data},
                       {.column = QStringLiteral("val_stoc_mon"), .caption = QStringLiteral("ValStocMon"), .format = sumFormat,
                        .area = Data},
                       {.column = QStringLiteral("profit_firma_mon"), .caption = QStringLiteral("ProfitFirmaMon"),
                        .format = sumFormat, .area = Data},
                       {.column = QStringLiteral("profit_agent_mon"), .caption = QStringLiteral("ProfitAgentMon"),
                        .format = sumFormat, .area = Data},
                       {.column = QStringLiteral("val_cu_disc_cu_tva_mon"), .caption = QStringLiteral("ValOfCuTvaMon"),
                        .format = sumFormat, .area = Data}},
            .menus = false,
            .designButton = false,
            .printButton = false,
            .keepResultOnHide = true,
        },
    };
    return all;
}

// Kept out of specs() because the loop in registerPivotForms() would open it as a plain
// PivotAnalysisForm, without the circuit filter. tip_rezervare is placed in the filter area and is
// the field setCircuitFilter() looks up by name, so it cannot be renamed or dropped here alone.
// The EUR amounts are placed as data, while their lei counterparts are declared without an area.
PivotSpec turismProfitSpec()
{
    return {
        .className = QStringLiteral("TfrmAnalizaTurismProfitDestinatii"),
        .caption = QStringLiteral("Analiza Turism Profit Destinatii"),
        .sql = QString::fromUtf8(turismProfitDestinatiiQuery),
        .startParam = QStringLiteral("pDataIncep"),
        .endParam = QStringLiteral("pDataSf"),
        .period = PeriodDefault::Since2012,
        .fields = {{.column = QStringLiteral("tara_destinatie"), .area = Row},
                   {.column = QStringLiteral("oras_destinatie"), .area = Row},
                   {.column = QStringLiteral("an"), .area = Col},
                   {.column = QStringLiteral("luna"), .area = Col},
                   {.column = QStringLiteral("venituri"), .caption = QStringLiteral("venituri_EUR"), .format = sumFormat,
                    .area = Data},
                   {.column = QStringLiteral("cheltuieli"), .caption = QStringLiteral("cheltuieli_EUR"),
                    .format = sumFormat, .area = Data},
                   {.column = QStringLiteral("profit"), .caption = QStringLiteral("profit_EUR"), .format = sumFormat,
                    .area = Data},
                   {.column = QStringLiteral("tip_rezervare"), .area = PivotArea::Filter},
                   {.column = QStringLiteral("venituri_lei")},
                   {.column = QStringLiteral("cheltuieli_lei")},
                   {.column = QStringLiteral("profit_lei")}},
        .exportBase = QStringLiteral("ExportTurismProfitDestinatii"),
        .countText = QStringLiteral("Total Inregistrari in Perioada de analiza:"),
        .totalsMenu = false,
        .printCaption = QStringLiteral(" PRINT"),
        .designCaption = QStringLiteral(" DesignReport"),
        .searchCaption = QStringLiteral(" Cauta"),
        .styleSheet = QStringLiteral("PivotGridAnaliza"),
        .exportMessage = QStringLiteral("S-a creat fisierul de export "),
    };
}

} // namespace

// The span points into the static vector, so callers may keep it. The tourism profit analysis is
// not in it, and a caller that wants every pivot form has to add that one itself.
std::span<const PivotSpec> pivotAnalyses()
{
    return specs();
}

// A fresh spec is built for each form. All that concerns fields, captions and SQL comes from it;
// the class adds only the filter hooks below.
TfrmAnalizaTurismProfitDestinatii::TfrmAnalizaTurismProfitDestinatii(QWidget *parent)
    : PivotAnalysisForm(turismProfitSpec(), parent)
{
}

// The filter works by exclusion: it hides the one value CIRCUIT, or hides nothing when switched
// off. The query marks a booking CIRCUIT when it has a com_int_sup and leaves tip_rezervare null
// otherwise, so out of three bookings marked CIRCUIT, null and null the filter leaves the last
// two.
void TfrmAnalizaTurismProfitDestinatii::setCircuitFilter(bool on)
{
    // Looked up anew on each call, so the field may move within the spec's list without any change
    // here.
    const int field = pivot()->engine().fieldIndex(QStringLiteral("tip_rezervare"));
    // The literal has to be spelled exactly as in the CASE of turismProfitDestinatiiQuery, or
    // nothing would be hidden.
    pivot()->engine().setHiddenValues(field, on ? QVariantList{QStringLiteral("CIRCUIT")} : QVariantList{});
    // The filter is set on the engine, behind the grid's back, so the grid has to be refreshed for
    // it to show.
    pivot()->refresh();
}

// Runs after the rows have arrived, and replaces whatever choice the operator had made in the
// filter before this search.
void TfrmAnalizaTurismProfitDestinatii::afterSearch()
{
    setCircuitFilter(true);
}

// With the focus on the search button, the search can be started from the keyboard as soon as the
// form is open.
void TfrmAnalizaTurismProfitDestinatii::afterShow()
{
    setCircuitFilter(false);
    btnCauta()->setFocus();
}

// afterShow() switches the filter off too, so a reopened form does not depend on this hook alone.
void TfrmAnalizaTurismProfitDestinatii::afterClose()
{
    setCircuitFilter(false);
}

// No form is created here: the registry gets a factory for each class name, and a form comes into
// being when its factory is called.
void registerPivotForms()
{
    // The lambda captures spec by value, so each factory owns its copy and does not hang on the
    // loop's reference.
    for (const PivotSpec &spec : specs())
        ui::FormRegistry::instance().add(spec.className, [spec] { return new PivotAnalysisForm(spec); });
    // The key repeats the className given in turismProfitSpec(); keep the two alike. This factory
    // has to create the subclass, as the base class would leave out the filter hooks.
    ui::FormRegistry::instance().add(QStringLiteral("TfrmAnalizaTurismProfitDestinatii"),
                                     [] { return new TfrmAnalizaTurismProfitDestinatii; });
}

} // namespace analyses::pivot
