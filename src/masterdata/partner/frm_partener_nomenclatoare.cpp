/*
 * Builds the lookup lists that partner data refers to, such as groups, price policies, delivery
 * modes and issuers, and makes them available by class name. Each form takes its query, columns,
 * close guard and buttons from a spec function, and its constructor passes that spec to
 * NomenclatureForm, which does the rest. The forms find one another only through class name
 * strings: the group list opens the parent group list, and the commission agent column opens the
 * issuers. Registration therefore has to run before a picker looks one of them up.
 */
#include "masterdata/partner/frm_partener_nomenclatoare.h"

#include "ui/form_registry.h"
#include "ui/nomenclature_decl.h"

namespace masterdata {

using namespace Qt::StringLiterals;
using ui::CloseGuardKind;
using ui::DatasetSpec;
using ui::inactiv;
using ui::NomenclatureSpec;
using ui::pickerColumn;
using ui::readOnlyQuery;
using ui::table;

namespace {

// The parent group is itself a row of `gr_partener`: the picker takes `gr_partener` from the
// chosen row and writes it to `gr_partener_sup` of the current one. Choosing group B while on
// group A stores B as the parent of A.
NomenclatureSpec grPartenerSpec()
{
    return {
        .className = u"TfrmGr_Partener"_s,
        .caption = u"frmGr_Partener"_s,
        .data = table(u"gr_partener"_s, u"select * from gr_partener order by gr_partener"_s),
        .columns = {{.field = u"gr_partener"_s, .caption = u"gr_partener"_s, .width = 160},
                    {.field = u"gr_partener_den"_s, .caption = u"gr_partener_den"_s, .width = 220},
                    pickerColumn(u"gr_partener_sup"_s, u"gr_partener_sup"_s, u"TfrmGr_partener_sup"_s,
                                 {u"gr_partener"_s}, {u"gr_partener_sup"_s}),
                    {.field = u"discontinued"_s, .caption = u"inactiv"_s, .width = 60}},
        .guard = CloseGuardKind::Unposted,
        .guardMessage = u"Apasati Commit sau RollBack.."_s,
        .exportButtons = true,
        .printButton = true,
    };
}

// Reads the same table with the same query as the group list, so both show the same groups. The
// parent column is left out here, which ends the chain: no further picker opens from this window.
NomenclatureSpec grPartenerSupSpec()
{
    return {
        .className = u"TfrmGr_partener_sup"_s,
        .caption = u"frmGr_partener_sup"_s,
        .data = table(u"gr_partener"_s, u"select * from gr_partener order by gr_partener"_s),
        .columns = {{.field = u"gr_partener"_s, .caption = u"gr_partener"_s, .width = 160},
                    {.field = u"gr_partener_den"_s, .caption = u"gr_partener_den"_s, .width = 220},
                    {.field = u"discontinued"_s, .caption = u"inactiv"_s, .width = 60}},
        .guard = CloseGuardKind::None,
        .exportButtons = true,
        .printButton = true,
    };
}

NomenclatureSpec politicaPretSpec()
{
    // The dataset description is held in a local so that its delete permission can be changed
    // before it is copied into the spec.
    DatasetSpec data = table(u"politica_pret"_s, u"select * from politica_pret order by politica_pret"_s);
    data.canDelete = false; // rows are only appended
    return {
        .className = u"TfrmPolitica_Pret"_s,
        .caption = u"frmPolitica_Pret"_s,
        .data = data,
        .columns = {{.field = u"politica_pret"_s, .caption = u"PoliticaPret"_s},
                    {.field = u"politica_pret_den"_s, .caption = u"DenumirePoliticaPret"_s, .width = 260},
                    inactiv()},
        .guard = CloseGuardKind::Unposted,
        .guardMessage = u"Tastati Commit sau RollBack..."_s,
        .exportButtons = true,
        .printButton = true,
    };
}

// The volume step is both the key field and the sort order, and the percentage is a plain editable
// column beside it.
NomenclatureSpec comisVolumSpec()
{
    return {
        .className = u"TfrmComis_volum_vinz_client"_s,
        .caption = u"frmComis_volum_vinz_client"_s,
        .data = table(u"comis_volum_vinz_client"_s, u"select * from comis_volum_vinz_client order by comis_volum_vinz_client"_s),
        .columns = {{.field = u"comis_volum_vinz_client"_s, .caption = u"ComisVolumVinzClient"_s, .width = 180},
                    {.field = u"proc_comis"_s, .caption = u"%Comis"_s},
                    inactiv()},
        .guard = CloseGuardKind::Standard,
        .guardMessage = u"Tastati Comit sau RollBack.."_s,
        .exportButtons = true,
        .printButton = true,
    };
}

NomenclatureSpec modLivrareSpec()
{
    return {
        .className = u"TfrmModLivrareMarfa"_s,
        .caption = u"frmModLivrareMarfa"_s,
        .data = table(u"mod_livrare_marfa"_s, u"select * from mod_livrare_marfa order by mod_livrare_marfa ;"_s),
        .columns = {{.field = u"mod_livrare_marfa"_s, .caption = u"ModLivrareMarfa"_s, .width = 180}, inactiv()},
        .guard = CloseGuardKind::None,
        .exportButtons = true,
        .printButton = true,
    };
}

// The rows come from a bare query with no table to write to, and the columns are marked not
// editable to match. The inactive filter is off, so discontinued types stay in the list and are
// told apart by their own column.
NomenclatureSpec tipTransferSpec()
{
    return {
        .className = u"TfrmTip_transfer_marfa"_s,
        .caption = u"frmTip_transfer_marfa"_s,
        .data = readOnlyQuery(u"select * from tip_transfer_marfa order by tip_transfer_marfa"_s),
        .columns = {{.field = u"tip_transfer_marfa"_s, .caption = u"tip_transfer_marfa"_s, .editable = false, .width = 180},
                    {.field = u"discontinued"_s, .caption = u"discontinued"_s, .editable = false, .width = 80}},
        .inactiveFilter = false,
        .translate = false,
        .guard = CloseGuardKind::None,
        .exportButtons = true,
        .printButton = true,
    };
}

// `tip_politica_pret` is a plain column, not a picker, so its value is typed in and nothing here
// ties it to the price policy list.
NomenclatureSpec tipDealerSpec()
{
    return {
        .className = u"TfrmTip_Dealer"_s,
        .caption = u"frmTip_Dealer"_s,
        .data = table(u"tip_dealer"_s, u"select * from tip_dealer order by tip_dealer"_s),
        .columns = {{.field = u"tip_dealer"_s, .caption = u"TipDealer"_s},
                    {.field = u"proc_dealer"_s, .caption = u"%Dealer"_s},
                    {.field = u"tip_politica_pret"_s, .caption = u"TipPoliticaPret"_s},
                    inactiv()},
        .guard = CloseGuardKind::Standard,
        .guardMessage = u"Apasati Commit sau RollBack.."_s,
        .exportButtons = true,
        .printButton = true,
    };
}

NomenclatureSpec emitentiSpec()
{
    // This local helper makes each column read-only, in step with the read-only query below. A
    // width is given only where it differs from 100: `emitent` is 140 wide, `casa` gets 100.
    auto column = [](const QString &field, const QString &caption, int width = 100) {
        return ui::NomenclatureColumn{.field = field, .caption = caption, .editable = false, .width = width};
    };
    return {
        .className = u"TfrmEmitenti"_s,
        .caption = u"frmEmitenti"_s,
        .data = readOnlyQuery(u"select * from emitent order by emitent ;"_s),
        .columns = {column(u"emitent"_s, u"Emitent"_s, 140),
                    column(u"eu_punct_lucru"_s, u"EuPunctLucru"_s, 140),
                    column(u"proc_comisionar"_s, u"%Comisionar"_s),
                    column(u"banca_eu_default"_s, u"BancaEuDefault"_s),
                    column(u"cont_banca_eu_default"_s, u"ContBancaEuDefault"_s),
                    column(u"casa"_s, u"Casa"_s),
                    column(u"moneda"_s, u"Moneda"_s),
                    column(u"magazie_sursa_default"_s, u"MagazieSursaDefault"_s),
                    column(u"magazie_dest_default"_s, u"MagazieDestDefault"_s),
                    column(u"com_int"_s, u"ComInt"_s),
                    column(u"loc"_s, u"Loc"_s),
                    column(u"ci_nume"_s, u"CI Nume"_s),
                    column(u"ci_serie"_s, u"CI Serie"_s),
                    column(u"ci_nr"_s, u"CI Nr"_s),
                    column(u"ci_data_elib"_s, u"CI DataEliberarii"_s),
                    column(u"ci_elib"_s, u"CI Eliberat"_s),
                    column(u"cnp"_s, u"CNP"_s),
                    column(u"discontinued"_s, u"Inactiv"_s, 60),
                    column(u"functie"_s, u"Functie"_s),
                    column(u"da_nu_generare_op"_s, u"da_nu_generare_op"_s)},
        .guard = CloseGuardKind::None,
        .filterRow = true,
        .exportButtons = true,
        .printButton = true,
    };
}

// A new row starts active.
void newRowsActive(ui::NomenclatureForm &form)
{
    // The handler works on the dataset it is given and captures nothing, so it doesn't depend on
    // the form's lifetime. It is assigned, not added: a form that needs more defaults for new rows
    // has to set them in the same handler, or the later assignment replaces the earlier one.
    form.dataset().onNewRecord = [](ui::EditableDataset &ds) { ds.setField(u"discontinued"_s, false); };
}

} // namespace

TfrmGr_Partener::TfrmGr_Partener() : NomenclatureForm(grPartenerSpec()) {}
TfrmGr_partener_sup::TfrmGr_partener_sup() : NomenclatureForm(grPartenerSupSpec()) {}
TfrmPolitica_Pret::TfrmPolitica_Pret() : NomenclatureForm(politicaPretSpec()) {}
// `newRowsActive` runs in the constructor body, when the base class has already been built from
// the spec and `dataset()` can be used.
TfrmComis_volum_vinz_client::TfrmComis_volum_vinz_client() : NomenclatureForm(comisVolumSpec()) { newRowsActive(*this); }
TfrmModLivrareMarfa::TfrmModLivrareMarfa() : NomenclatureForm(modLivrareSpec()) { newRowsActive(*this); }
// No default for new rows is set here, since the spec rests on a read-only query.
TfrmTip_transfer_marfa::TfrmTip_transfer_marfa() : NomenclatureForm(tipTransferSpec()) {}
TfrmTip_Dealer::TfrmTip_Dealer() : NomenclatureForm(tipDealerSpec()) { newRowsActive(*this); }
TfrmEmitenti::TfrmEmitenti() : NomenclatureForm(emitentiSpec()) {}

// Replaces the select of the issuers' list with the one for commission agents. Having it as a
// function of its own lets other callers open the picker with the same rows as `comisionarColumn`.
ui::PickerCall commissionAgentsCall()
{
    return ui::PickerCall{.selectSql = QString::fromUtf8(commissionAgentsSql)};
}

// `field` is both the column shown and the target of the choice, so one helper serves any field
// that holds an agent. With `comisionar` as the field, the `emitent` of the chosen row is written
// to `comisionar`.
ui::NomenclatureColumn comisionarColumn(const QString &field, const QString &caption)
{
    ui::NomenclatureColumn c = pickerColumn(field, caption, u"TfrmEmitenti"_s, {u"emitent"_s}, {field});
    // The picker call is a function that builds its value when invoked, and it ignores the form
    // because the agents' query doesn't depend on the current row.
    c.pickerCall = [](ui::NomenclatureForm &) { return commissionAgentsCall(); };
    return c;
}

// Each string repeats the `className` of the form's spec and must be copied exactly, as the
// spelling varies: `TfrmGr_Partener` has a capital P, `TfrmGr_partener_sup` a small one. The
// compiler can't catch a mismatch, because the names are plain strings.
void registerPartnerNomenclatures()
{
    ui::registerForm<TfrmGr_Partener>(u"TfrmGr_Partener"_s);
    ui::registerForm<TfrmGr_partener_sup>(u"TfrmGr_partener_sup"_s);
    ui::registerForm<TfrmPolitica_Pret>(u"TfrmPolitica_Pret"_s);
    ui::registerForm<TfrmComis_volum_vinz_client>(u"TfrmComis_volum_vinz_client"_s);
    ui::registerForm<TfrmModLivrareMarfa>(u"TfrmModLivrareMarfa"_s);
    ui::registerForm<TfrmTip_transfer_marfa>(u"TfrmTip_transfer_marfa"_s);
    ui::registerForm<TfrmTip_Dealer>(u"TfrmTip_Dealer"_s);
    ui::registerForm<TfrmEmitenti>(u"TfrmEmitenti"_s);
}

} // namespace masterdata
