/*
 * Describes the code tables behind the articles as specs, with small helpers for columns, keys and
 * new rows, and registers the resulting forms. Most tables need only a description; where a form
 * needs behaviour, a setup function adds it once the form exists, such as a hook that fills new
 * rows or an extra button. Picker columns tie the forms together by class name, so an excise class
 * takes its unit from the units form. Units and colours have classes of their own and are
 * registered by type, the other forms by their spec.
 */
#include "masterdata/classification/frm_clasificare.h"

#include "db/dm_kuv.h"
#include "masterdata/accounting/frm_coduri_contabile.h"
#include "platform/errors.h"
#include "ui/form_registry.h"
#include "ui/nomenclature_decl.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace masterdata {

using namespace Qt::StringLiterals;
using ui::CloseGuardKind;
using ui::DatasetSpec;
using ui::EditableDataset;
using ui::inactiv;
using ui::NomenclatureColumn;
using ui::NomenclatureForm;
using ui::NomenclatureSpec;
using ui::pickerColumn;
using ui::readOnlyQuery;
using ui::table;

namespace {

// An empty caption falls back to the field name: column(u"um"_s) is headed "um", while
// column(u"um"_s, u"UM"_s, 80) is headed "UM" and is 80 wide. A width of 0 is passed on when none
// is given.
NomenclatureColumn column(const QString &field, const QString &caption = {}, int width = 0)
{
    return {.field = field, .caption = caption.isEmpty() ? field : caption, .width = width};
}

// The "inactiv" column, captioned in small letters.
NomenclatureColumn inactivMic()
{
    NomenclatureColumn c = inactiv();
    c.caption = u"inactiv"_s;
    return c;
}

// A table keyed by a column not named like it.
DatasetSpec keyedTable(const QString &name, const QString &key, const QString &selectSql)
{
    DatasetSpec data = table(name, selectSql);
    // Replaces the keys that table() set. In tarif_vamal, for example, a row is identified by
    // poz_tarifara.
    data.keys = {key};
    return data;
}

// A new row starts active.
void newRowsActive(NomenclatureForm &form)
{
    // The dataset holds one onNewRecord hook, and this assignment replaces whatever was there. It
    // suits only tables with a discontinued column. A form that needs more for its new rows has to
    // do everything in one hook, as accizaNewRow does.
    form.dataset().onNewRecord = [](EditableDataset &ds) { ds.setField(u"discontinued"_s, false); };
}

// Used by the constructor of TfrmUm and not by the registration loop. The filter row has to stay
// on, because TfrmUm::FormShow puts the focus there.
NomenclatureSpec umSpec()
{
    return {
        .className = u"TfrmUm"_s,
        .caption = u"frmUm"_s,
        .data = table(u"um"_s, u"select * from um order by um"_s),
        .columns = {column(u"um"_s, u"UM"_s, 80), column(u"um_inf"_s, u"UM inf"_s, 80), column(u"putere"_s, u"Putere"_s),
                    column(u"da_nu_nr_etichete_cb"_s, u"NrEticheteCb"_s), column(u"da_nu_cant_intreg"_s, u"CantIntreg"_s),
                    inactiv()},
        .filterRow = true,
        .setup = newRowsActive,
    };
}

NomenclatureSpec tipCheltPrSpec()
{
    return {
        .className = u"TfrmTip_Chelt_Pr"_s,
        .caption = u"frmTip_Chelt_Pr"_s,
        .data = table(u"tip_chelt_pr"_s, u"select * from tip_chelt_pr order by tip_chelt_pr"_s),
        .columns = {column(u"tip_chelt_pr"_s, u"TipCheltPr"_s, 180), inactiv()},
        .setup = newRowsActive,
    };
}

// Languages show no inactive flag, so the filter on inactive rows is off.
NomenclatureSpec langSpec()
{
    return {
        .className = u"TfrmLang"_s,
        .caption = u"frmLang"_s,
        .data = table(u"lang"_s, u"select * from lang order by lang"_s),
        .columns = {column(u"lang"_s, {}, 180), column(u"da_nu_traducere_articol"_s)},
        .inactiveFilter = false,
    };
}

NomenclatureSpec comisVandabilitateSpec()
{
    return {
        .className = u"TfrmComis_vandabilitate_articol"_s,
        .caption = u"frmComis_vandabilitate_articol"_s,
        .data = table(u"comis_vandabilitate_art"_s, u"select * from comis_vandabilitate_art order by comis_vandabilitate_art"_s),
        .columns = {column(u"comis_vandabilitate_art"_s, u"ComisVandabilitateArticol"_s, 180), column(u"proc_comis"_s, u"%Comis"_s),
                    inactiv()},
        .setup = newRowsActive,
    };
}

// The position code is the key; the table has no column of its own name among those shown, hence
// keyedTable.
NomenclatureSpec tarifVamalSpec()
{
    return {
        .className = u"TfrmTarif_Vamal"_s,
        .caption = u"frmTarif_Vamal"_s,
        .data = keyedTable(u"tarif_vamal"_s, u"poz_tarifara"_s, u"select * from tarif_vamal order by poz_tarifara"_s),
        .columns = {column(u"poz_tarifara"_s, u"PozTarifara"_s, 110), column(u"den_poz_tarifara"_s, u"DenumirePozTarifara"_s, 280),
                    column(u"proc_taxa_vamala"_s, u"%TaxaVamala"_s), column(u"saft_poz_tarifara"_s, u"SaftPozitieTarifara"_s),
                    inactiv()},
        .setup = newRowsActive,
    };
}

// The parent group is picked from the same table. The two lists of the picker pair a field of the
// chosen row with a field of the edited row: choosing the row whose grupa_articol is "A" writes
// "A" into grupa_articol_sup.
NomenclatureSpec grupaArticolSpec()
{
    return {
        .className = u"TfrmGrupa_articol"_s,
        .caption = u"frmGrupa_articol"_s,
        .data = table(u"grupa_articol"_s, u"select * from grupa_articol order by grupa_articol"_s),
        .columns = {column(u"grupa_articol"_s, u"GrupaArticol"_s, 160),
                    pickerColumn(u"grupa_articol_sup"_s, u"GrupaArticolSup"_s, u"TfrmGrupa_articol_sup"_s, {u"grupa_articol"_s},
                                 {u"grupa_articol_sup"_s}),
                    column(u"den_grupa_articol"_s, u"DenumireGrupaArticol"_s, 240), inactiv()},
        .setup = newRowsActive,
    };
}

// Reads the same table as grupaArticolSpec but under its own class name, so that choosing a parent
// opens a second form and leaves the one being edited on its row.
NomenclatureSpec grupaArticolSupSpec()
{
    return {
        .className = u"TfrmGrupa_articol_sup"_s,
        .caption = u"frmGrupa_articol_sup"_s,
        .data = table(u"grupa_articol"_s, u"select * from grupa_articol order by grupa_articol"_s),
        .columns = {column(u"grupa_articol"_s, u"GrupaArticol"_s, 160), inactiv()},
    };
}

// Shows the groups through a view with their upper levels, as a read-only query. Changes are
// therefore made in TfrmGrupa_articol, which the extra button opens.
NomenclatureSpec grupaArticolLookUpSpec()
{
    return {
        .className = u"TfrmGrupa_articol_LookUp"_s,
        .caption = u"frmGrupa_articol_LookUp"_s,
        .data = readOnlyQuery(u"select * from view_grupa_articol_nivele order by grupa_articol"_s),
        .columns = {column(u"grupa_articol"_s, {}, 160), column(u"grupa_articol_sup"_s, {}, 160), column(u"den_grupa_articol"_s, {}, 240),
                    column(u"grupa_articol_sup_2"_s, {}, 160), inactivMic()},
        .guard = CloseGuardKind::None,
        .setup =
            [](NomenclatureForm &form) {
                // The tree is edited in its own window; what it answers is not used here.
                auto *edit = new QPushButton(u"Actualizari grupa_articol"_s, &form);
                // The object name lets the button be found with findChild.
                edit->setObjectName(u"btnActualizari"_s);
                // Index 0 puts the button ahead of those already in the row.
                form.buttonRow()->insertWidget(0, edit);
                // The form is the context object, so the connection ends when the form is
                // destroyed. The body runs inside guarded because an exception must not leave a
                // slot and pass through Qt's event loop. If the registry gives no such form, the
                // click does nothing.
                QObject::connect(edit, &QPushButton::clicked, &form, [] {
                    platform::guarded([] {
                        if (auto *tree = ui::FormRegistry::instance().get<NomenclatureForm>(u"TfrmGrupa_articol"_s))
                            tree->pick();
                    });
                });
            },
    };
}

// The parent group is a plain column here and is typed, with no picker as in the article groups.
NomenclatureSpec grArticolPretSpec()
{
    return {
        .className = u"TfrmGrArticolPret"_s,
        .caption = u"frmGrArticolPret"_s,
        .data = table(u"gr_articol_pret"_s, u"select * from gr_articol_pret order by gr_articol_pret"_s),
        .columns = {column(u"gr_articol_pret"_s, {}, 160), column(u"gr_articol_pret_sup"_s, {}, 160),
                    column(u"proc_abatere_pret_raft"_s, u"proc_abatere"_s), column(u"proc_adaos_preferat"_s, u"proc_adaos"_s),
                    inactivMic()},
        .inactiveFilter = false,
        .guard = CloseGuardKind::None,
        .titleLabel = u"Grupe articol pret"_s,
        .setup = newRowsActive,
    };
}

// Purchase, expense and sales accounts each take two columns. Only the conts column is an account
// column; it is given the names of both fields of its pair, and the conta column beside it is
// plain.
NomenclatureSpec grArtContareSpec()
{
    return {
        .className = u"TfrmGr_art_contare"_s,
        .caption = u"frmGr_art_contare"_s,
        .data = table(u"gr_art_contare"_s, u"select * from gr_art_contare order by gr_art_contare"_s),
        .columns = {column(u"gr_art_contare"_s, u"GrupaArticolContare"_s, 160),
                    accountColumn(u"conts_cump"_s, {}, u"conts_cump"_s, u"conta_cump"_s), column(u"conta_cump"_s),
                    accountColumn(u"conts_chelt"_s, {}, u"conts_chelt"_s, u"conta_chelt"_s), column(u"conta_chelt"_s),
                    accountColumn(u"conts_vanz"_s, {}, u"conts_vanz"_s, u"conta_vanz"_s), column(u"conta_vanz"_s),
                    column(u"da_nu_stocabil"_s), column(u"da_nu_produs"_s)},
        .inactiveFilter = false,
    };
}

// Master and detail: the values below belong to the class in the current row above. The field in
// masterFields has the same name as the parameter :taxa_verde of the detail query, and the two
// must stay equal. The detail key includes data_aplicare, since one class has several values: two
// rows of the same class differ by their date.
NomenclatureSpec taxaVerdeSpec()
{
    return {
        .className = u"TfrmTaxa_verde"_s,
        .caption = u"frmTaxa_verde"_s,
        .data = table(u"taxa_verde"_s, u"select * from taxa_verde order by taxa_verde"_s),
        .columns = {column(u"taxa_verde"_s, {}, 120), column(u"den_taxa_verde"_s, {}, 220), column(u"temei_legal"_s, {}, 180),
                    column(u"um"_s), inactivMic()},
        .translate = false,
        .guard = CloseGuardKind::None,
        // the values of the class chosen above, each from its date on
        .detail = {.data = {.selectSql = u"select * from taxa_verde_val where taxa_verde = :taxa_verde order by taxa_verde, data_aplicare"_s,
                            .table = u"taxa_verde_val"_s,
                            .keys = {u"taxa_verde"_s, u"data_aplicare"_s}},
                   .columns = {column(u"taxa_verde"_s, {}, 120), column(u"data_aplicare"_s, {}, 110), column(u"val_taxa_verde"_s)},
                   .masterFields = {u"taxa_verde"_s}},
    };
}

NomenclatureSpec brandSpec()
{
    return {
        .className = u"TfrmBrand"_s,
        .caption = u"frmBrand"_s,
        .data = table(u"brand"_s, u"select * from brand order by brand"_s),
        .columns = {column(u"brand"_s, {}, 220), inactivMic()},
        .inactiveFilter = false,
    };
}

// Rows are sorted by the group's text but identified by its code, so a changed text moves the row
// in the list without changing its key.
NomenclatureSpec grArticol394Spec()
{
    return {
        .className = u"TfrmGr_articol_394"_s,
        .caption = u"frmGr_articol_394"_s,
        .data = keyedTable(u"gr_articol_394"_s, u"cod_gr_articol_394"_s, u"select * from gr_articol_394 order by gr_articol_394"_s),
        .columns = {column(u"cod_gr_articol_394"_s, {}, 110), column(u"gr_articol_394"_s, {}, 280), column(u"discontinued"_s, {}, 60)},
        .translate = false,
    };
}

// A new excise class proposes the next code and starts active.
void accizaNewRow(NomenclatureForm &form)
{
    // Serves as the whole hook for new rows, so it also sets the flag that newRowsActive would
    // set.
    form.dataset().onNewRecord = [](EditableDataset &ds) {
        const db::RowSet next = db::dmKUV().query(db::Conn::pgConn, QString::fromUtf8(nextAccizaSql));
        // With a highest code of 7 the query gives 8. In an empty table max() is null, and so is
        // null + 1; the code then stays unset and the operator enters the first one.
        if (!next.isEmpty() && !next.isNull(0, 0))
            ds.setField(u"acciza_id"_s, next.value(0, 0));
        ds.setField(u"discontinued"_s, false);
    };
}

// Read again at each show. The SAFT code comes from another field name: cod_imp of the chosen row
// is written to saft_acciza. Both account columns are account columns here, each given the names
// of both fields.
NomenclatureSpec accizaSpec()
{
    return {
        .className = u"TfrmAcciza"_s,
        .caption = u"frmAcciza"_s,
        .data = keyedTable(u"acciza"_s, u"acciza_id"_s, u"select * from acciza order by acciza_id"_s),
        .columns = {column(u"acciza_id"_s), column(u"den_acciza"_s, {}, 220), column(u"cod_acciza_ro"_s), column(u"val_acciza_um"_s),
                    pickerColumn(u"um"_s, u"um"_s, u"TfrmUm"_s),
                    pickerColumn(u"saft_acciza"_s, u"saft_acciza"_s, u"TfrmSaftTaxe"_s, {u"cod_imp"_s}, {u"saft_acciza"_s}),
                    accountColumn(u"conts"_s, {}, u"conts"_s, u"conta"_s),
                    accountColumn(u"conta"_s, {}, u"conts"_s, u"conta"_s),
                    column(u"discontinued"_s, {}, 60)},
        .inactiveFilter = false,
        .translate = false,
        .guard = CloseGuardKind::None,
        .showRead = ui::ShowRead::Reopen,
        .setup = accizaNewRow,
    };
}

} // namespace

// Passes the spec to the base class; the class exists for its FormShow.
TfrmUm::TfrmUm() : NomenclatureForm(umSpec()) {}

void TfrmUm::FormShow()
{
    // Columns count from zero, so 1 is um_inf, the second column of umSpec.
    grid()->focusFilterRow(1);
}

// Makes the forms known by class name, the name that picker columns and the button of the group
// view ask for.
void registerClassificationForms()
{
    // These two have C++ classes with behaviour of their own, so they are registered by type; a
    // spec alone could not carry it.
    ui::registerForm<TfrmUm>(u"TfrmUm"_s);
    ui::registerForm<TfrmCuloare>(u"TfrmCuloare"_s);
    for (const NomenclatureSpec &spec :
         {tipCheltPrSpec(), langSpec(), comisVandabilitateSpec(), tarifVamalSpec(), grupaArticolSpec(), grupaArticolSupSpec(),
          grupaArticolLookUpSpec(), grArticolPretSpec(), grArtContareSpec(), taxaVerdeSpec(), brandSpec(), grArticol394Spec(),
          accizaSpec()})
        ui::registerNomenclature(spec);
}

} // namespace masterdata
