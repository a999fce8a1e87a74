/*
 * Describes nine table windows as data and hands them to the form registry; apart from two setup
 * hooks, no window has code of its own here. Each builder returns a complete spec by value: the
 * class name, the query, the columns and the window's options. The windows refer to one another
 * only by the class names written in picker columns, so renaming a className means changing the
 * pickers that open it. Work points, places and activities each have a second spec over the same
 * table, which serves as the list to choose from.
 */
#include "masterdata/structure/frm_structura.h"

#include "masterdata/accounting/frm_coduri_contabile.h"

#include "shell/login_state.h"
#include "ui/frm_export_grid.h"
#include "ui/nomenclature_decl.h"

#include <QPushButton>

namespace masterdata {

using namespace Qt::StringLiterals;
using ui::CloseGuardKind;
using ui::DatasetSpec;
using ui::inactiv;
using ui::NomenclatureColumn;
using ui::NomenclatureSpec;
using ui::pickerColumn;
using ui::table;

namespace {

// The same table through the ODBC connection; a show reads it again from the start.
DatasetSpec odbcTable(const QString &name, const QString &selectSql)
{
    DatasetSpec d = table(name, selectSql);
    // Only the connection is changed here; the rereading at a show comes from ShowRead::Reopen,
    // which both callers set in their own specs.
    d.conn = db::Conn::conKUV;
    return d;
}

// The columns are gathered in a list before the spec is built, because the account columns come
// ready-made from accountPair and have to be appended between the ones written out here.
NomenclatureSpec euPunctLucruSpec()
{
    // The bank picker names two source and two target fields, paired by position: banca goes to
    // banca_pl and cont_banca to cont_banca_pl, so one choice fills the bank and its account. Both
    // lists must keep the same length and order.
    QList<NomenclatureColumn> columns{
        {.field = u"eu_punct_lucru"_s, .caption = u"EuPunctLucru"_s, .width = 160},
        pickerColumn(u"localit"_s, u"Localitate"_s, u"TfrmLocalitate"_s),
        {.field = u"da_nu_pret_pe_punct_lucru"_s, .caption = u"PretPePunctLucru"_s, .editable = false},
        {.field = u"cod_fiscal_punct_lucru"_s, .caption = u"CUI PunctLucru"_s},
        {.field = u"gln_pl"_s, .caption = u"GlnPunctLucru"_s},
        {.field = u"adresa_punct_lucru"_s, .caption = u"AdresaPunctLucru"_s, .width = 200},
        {.field = u"nr_strada"_s, .caption = u"NrStrada"_s},
        {.field = u"strada"_s, .caption = u"Strada"_s},
        {.field = u"cod_postal"_s, .caption = u"CodPostal"_s},
        {.field = u"bloc"_s, .caption = u"Bloc"_s},
        {.field = u"scara"_s, .caption = u"Scara"_s},
        {.field = u"etaj"_s, .caption = u"Etaj"_s},
        {.field = u"apartament"_s, .caption = u"Apt"_s},
        {.field = u"sector"_s, .caption = u"Sector"_s},
        pickerColumn(u"tip_punct_lucru"_s, u"TipPunctLucru"_s, u"TfrmTip_punct_lucru"_s),
        pickerColumn(u"banca_pl"_s, u"BancaPunctLucru"_s, u"TfrmEu_Banca"_s, {u"banca"_s, u"cont_banca"_s},
                     {u"banca_pl"_s, u"cont_banca_pl"_s}),
        {.field = u"cont_banca_pl"_s, .caption = u"ContBancaPunctLucru"_s},
    };
    columns << accountPair(u"conts_decontari"_s, u"ContsDecontari"_s, u"conta_decontari"_s, u"ContaDecontari"_s);
    // The processing work point is copied as the text stored in its row.
    columns << pickerColumn(u"eu_punct_lucru_procesare"_s, u"EuPunctLucruProcesare"_s, u"TfrmEu_punct_lucru_lookup"_s,
                            {u"eu_punct_lucru"_s}, {u"eu_punct_lucru_procesare"_s})
            << NomenclatureColumn{.field = u"ora_modificare_pret_punct_lucru"_s, .caption = u"OraModificarePretPunctLucru"_s}
            << inactiv();
    // The parameter :eu_punct_lucru of the detail query has the same name as the entry in
    // masterFields, and the two must stay equal for the periods to follow the chosen row. The id
    // comes second in the order so that periods starting on the same day keep a fixed sequence.
    return {
        .className = u"TfrmEu_punct_lucru"_s,
        .caption = u"frmEuPunctLucru"_s,
        .data = table(u"eu_punct_lucru"_s, u"select * from eu_punct_lucru order by eu_punct_lucru"_s),
        .columns = columns,
        .exportButtons = true,
        // The periods in which the chosen work point was closed.
        .detail = {.data = {.selectSql = u"select * from eu_punct_lucru_perioade_covid where eu_punct_lucru = :eu_punct_lucru "
                                         "order by data_incep_covid, id_eu_punct_lucru_perioade_covid"_s,
                            .table = u"eu_punct_lucru_perioade_covid"_s,
                            .keys = {u"id_eu_punct_lucru_perioade_covid"_s}},
                   .columns = {{.field = u"data_incep_covid"_s},
                               {.field = u"data_sf_covid"_s},
                               {.field = u"emitent"_s, .width = 120}},
                   .masterFields = {u"eu_punct_lucru"_s}},
        // A new period is signed by the operator who adds it.
        .setup = [](ui::NomenclatureForm &form) {
            // The handler belongs to the detail dataset, so new work points themselves are not
            // signed. It asks for the login when a period is added, not when the spec is built at
            // registration, and therefore signs with the user of that moment.
            form.detailDataset()->onNewRecord = [](ui::EditableDataset &ds) {
                ds.setField(u"emitent"_s, shell::gl().glUser);
            };
        },
    };
}

// A list with a single editable name, opened from the tip_punct_lucru picker of the work-point
// window through its class name.
NomenclatureSpec tipPunctLucruSpec()
{
    return {
        .className = u"TfrmTip_punct_lucru"_s,
        .caption = u"frmTip_punct_lucru"_s,
        .data = table(u"tip_punct_lucru"_s, u"select * from tip_punct_lucru order by tip_punct_lucru"_s),
        .columns = {{.field = u"tip_punct_lucru"_s, .caption = u"TipPunctLucru"_s, .width = 160}, inactiv()},
        .guard = CloseGuardKind::None,
    };
}

// The list behind the eu_punct_lucru_procesare picker, which takes the eu_punct_lucru text of the
// chosen row. The query neither filters nor orders, so discontinued work points are read too and
// the server decides the sequence.
NomenclatureSpec euPunctLucruLookupSpec()
{
    QList<NomenclatureColumn> columns;
    // Each name becomes a column with only its field set; caption, width and the other settings
    // keep their defaults. The names are plain ASCII, which fromLatin1 converts unchanged.
    for (const char *field : {"eu_punct_lucru", "tip_punct_lucru", "localit", "adresa_punct_lucru", "da_nu_pret_pe_punct_lucru",
                              "cod_fiscal_punct_lucru", "strada", "nr_strada", "bloc", "scara", "etaj", "apartament", "sector",
                              "cod_postal", "banca_pl", "cont_banca_pl", "eu_punct_lucru_procesare", "conts_decontari",
                              "conta_decontari", "ora_modificare_pret_punct_lucru", "gln_pl", "discontinued"})
        columns << NomenclatureColumn{.field = QString::fromLatin1(field)};
    return {
        .className = u"TfrmEu_punct_lucru_lookup"_s,
        .caption = u"frmEu_punct_lucru_lookup"_s,
        .data = odbcTable(u"eu_punct_lucru"_s, u"select * from eu_punct_lucru"_s),
        .columns = columns,
        .inactiveFilter = false,
        .translate = false,
        .guard = CloseGuardKind::None,
        .okCaption = u"OK"_s,
        .cancelButton = true,
        .showRead = ui::ShowRead::Reopen,
    };
}

// The gestionar and operator_blocare pickers open the same window and name emitent as the source
// field, because it differs from the columns' own names. The other pickers here leave the source
// out. The superior warehouse, magazie_sup, is a plain column with no picker.
NomenclatureSpec magazieSpec()
{
    return {
        .className = u"TfrmMagazie"_s,
        .caption = u"frmMagazie"_s,
        .data = table(u"magazie"_s, u"select * from magazie order by magazie"_s),
        .columns = {{.field = u"magazie"_s, .caption = u"Magazie"_s},
                    {.field = u"den_magazie"_s, .caption = u"DenumireMagazie"_s, .width = 180},
                    pickerColumn(u"eu_punct_lucru"_s, u"EuPunctLucru"_s, u"TfrmEu_punct_lucru"_s),
                    pickerColumn(u"gestionar"_s, u"Gestionar"_s, u"TfrmEmitenti"_s, {u"emitent"_s}),
                    pickerColumn(u"localit"_s, u"Localitate"_s, u"TfrmLocalitate"_s),
                    {.field = u"adresa"_s, .caption = u"Adresa"_s, .width = 200},
                    pickerColumn(u"tip_mag"_s, u"TipMagazie"_s, u"TfrmTip_mag"_s),
                    pickerColumn(u"jurnal"_s, u"Jurnal"_s, u"TfrmJurnal"_s),
                    {.field = u"data_blocare"_s, .caption = u"DataBlocare"_s},
                    {.field = u"aq"_s, .caption = u"AQ"_s},
                    pickerColumn(u"operator_blocare"_s, u"OperatorBlocare"_s, u"TfrmEmitenti"_s, {u"emitent"_s}),
                    {.field = u"data_actiune"_s, .caption = u"DataActiune"_s},
                    {.field = u"da_nu_pos"_s, .caption = u"POS"_s},
                    {.field = u"da_nu_modif_pret_pos"_s, .caption = u"ModifPretPOS"_s},
                    {.field = u"da_nu_cod_bare"_s, .caption = u"CodBare"_s},
                    {.field = u"magazie_sup"_s, .caption = u"MagazieSup"_s},
                    {.field = u"data_licitatie"_s, .caption = u"DataLicitatie"_s},
                    {.field = u"da_nu_magazie_rezervare"_s, .caption = u"MagazieRezervare"_s},
                    inactiv()},
        .filterRow = true,
    };
}

// Opened from the tip_mag picker of the warehouse window. Unlike tipPunctLucruSpec it names no
// close guard, so the default of the spec applies.
NomenclatureSpec tipMagSpec()
{
    return {
        .className = u"TfrmTip_mag"_s,
        .caption = u"frmTip_mag"_s,
        .data = table(u"tip_mag"_s, u"select * from tip_mag order by tip_mag"_s),
        .columns = {{.field = u"tip_mag"_s, .caption = u"TipMagazie"_s, .width = 160}, inactiv()},
    };
}

NomenclatureSpec locSpec()
{
    QList<NomenclatureColumn> columns{
        {.field = u"loc"_s, .caption = u"Loc"_s, .width = 160},
        pickerColumn(u"eu_punct_lucru"_s, u"EuPunctLucru"_s, u"TfrmEu_punct_lucru"_s),
        // the parent comes from the same table; a place may be its own parent
        pickerColumn(u"loc_sup"_s, u"LocSuperior"_s, u"TfrmLoc_sup"_s, {u"loc"_s}),
        {.field = u"loc_detalii"_s, .caption = u"LocDetalii"_s, .width = 180},
        pickerColumn(u"com_int"_s, u"ComInt"_s, u"TfrmCom_int"_s),
    };
    // The inactive column is appended after the accounts so that it stays last in the list.
    columns << accountPair(u"conts_gest"_s, u"ContsGest"_s, u"conta_gest"_s, u"ContaGest"_s) << inactiv();
    return {
        .className = u"TfrmLoc"_s,
        .caption = u"frmLoc"_s,
        .data = table(u"loc"_s, u"select * from loc order by loc"_s),
        .columns = columns,
        .filterRow = true,
        .exportButtons = true,
        .setup = [](ui::NomenclatureForm &form) {
            // The hook needs the export bar to be a child of the form already when it runs. If
            // none is found, findChild gives null and the captions are left alone.
            if (auto *bar = form.findChild<ui::ExportBar *>()) {
                bar->btnExportGrid()->setText(u"ExportGrid"_s);
                bar->btnDeschide()->setText(u"Deschide"_s);
            }
        },
    };
}

// Reads the same rows as locSpec but offers only the place, its accounts and the inactive column.
// The loc_sup picker opens it and takes loc. It has no parent picker of its own, so choosing a
// parent does not lead on to a further window.
NomenclatureSpec locSupSpec()
{
    QList<NomenclatureColumn> columns{{.field = u"loc"_s, .caption = u"Loc"_s, .width = 160}};
    columns << accountPair(u"conts_gest"_s, u"ContsGest"_s, u"conta_gest"_s, u"ContaGest"_s) << inactiv();
    return {
        .className = u"TfrmLoc_sup"_s,
        .caption = u"frmLoc_sup"_s,
        .data = table(u"loc"_s, u"select * from loc order by loc"_s),
        .columns = columns,
    };
}

// Inactive activities are never read: neither window lists them, whatever its grid filter.
constexpr const char *activeActivities = "select * from activitate where not discontinued order by activitate";

NomenclatureSpec activitateSpec()
{
    // The condition "not discontinued" also leaves out a row whose flag is null, since in SQL the
    // negation of null is null and not true.
    DatasetSpec data = table(u"activitate"_s, QString::fromLatin1(activeActivities) + u" ;"_s);
    data.refreshAfterPost = false;
    // The inactive filter can stay off because the query has already dropped the discontinued
    // rows; the flag itself is still carried as a hidden column.
    return {
        .className = u"TfrmActivitate"_s,
        .caption = u"frmActivitate"_s,
        .data = data,
        .columns = {{.field = u"activitate"_s, .caption = u"Activitate"_s, .width = 220},
                    pickerColumn(u"activitate_superioara"_s, u"ActivitateSuperioara"_s, u"TfrmActivitate_sup"_s,
                                 {u"activitate"_s}),
                    {.field = u"discontinued"_s, .visible = false}},
        .inactiveFilter = false,
        .translate = false,
        .guard = CloseGuardKind::SharedCheck,
    };
}

// The parent list for the activitate_superioara picker, which takes the activitate field of the
// chosen row. It reads over a different connection from activitateSpec and is reopened at a show,
// so it does not depend on the rows the main window has loaded.
NomenclatureSpec activitateSupSpec()
{
    return {
        .className = u"TfrmActivitate_sup"_s,
        .caption = u"frmActivitate_sup"_s,
        .data = odbcTable(u"activitate"_s, QString::fromLatin1(activeActivities)),
        .columns = {{.field = u"activitate"_s, .caption = u"Activitate"_s, .width = 220},
                    {.field = u"discontinued"_s, .visible = false}},
        .inactiveFilter = false,
        .translate = false,
        .showRead = ui::ShowRead::Reopen,
    };
}

} // namespace

void registerStructureForms()
{
    // The builders run once per call, and the specs are destroyed when the loop ends, so whatever
    // outlives it must be a copy. A new builder has to be added to this list, otherwise its window
    // is not registered here.
    for (const NomenclatureSpec &spec : {euPunctLucruSpec(), tipPunctLucruSpec(), euPunctLucruLookupSpec(), magazieSpec(),
                                         tipMagSpec(), locSpec(), locSupSpec(), activitateSpec(), activitateSupSpec()})
        ui::registerNomenclature(spec);
}

} // namespace masterdata
