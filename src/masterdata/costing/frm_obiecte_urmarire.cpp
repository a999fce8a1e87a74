/*
 * Describes the forms around cost objects, the things that expenses are followed on, and registers
 * them. The cost object is the centre: its columns pick from the classes, groups, subgroups,
 * assets and expense groups described here, linked by class name. Setup functions add what a
 * description cannot hold, namely the owner's button on the object and the signature on each post
 * of a class. The two lists of plain names share one builder that derives everything from the
 * table's name.
 */
#include "masterdata/costing/frm_obiecte_urmarire.h"

#include "masterdata/accounting/frm_coduri_contabile.h"
#include "masterdata/partner/frm_partener_list.h"

#include "platform/clock.h"
#include "shell/login_state.h"
#include "ui/form_availability.h"
#include "ui/frm_export_grid.h"
#include "ui/nomenclature_decl.h"

#include <QPushButton>

namespace masterdata {

using namespace Qt::StringLiterals;
using ui::column;
using ui::DatasetSpec;
using ui::inactiv;
using ui::NomenclatureColumn;
using ui::NomenclatureForm;
using ui::NomenclatureSpec;
using ui::pickerColumn;
using ui::table;

namespace {

// The owner's button opens the partner list; its choice is the partner the list hands over to the
// partner card.
void ownerButton(NomenclatureForm &form)
{
    // Copied into the handler below, which is called long after this function has returned.
    const QString field = u"partener"_s;
    form.grid()->setCellButton(field, [&form, field](int row) {
        // A click that carries no row (a negative index) leaves the current row as it is;
        // otherwise the clicked row becomes current, because setField writes there.
        if (row >= 0)
            form.dataset().setCurrent(row);
        // An empty optional means nothing was chosen, and the owner stays unchanged.
        if (const std::optional<QVariantMap> chosen = pickPartener(&form))
            form.dataset().setField(field, chosen->value(u"partener"_s));
    });
    ui::enableWhenRegistered(form.grid(), field, u"TfrmPartener"_s);
}

// The object's own form. Its pickers for group and subgroup name the classes that namesSpec
// derives, so a change to either name has to be made on both sides.
NomenclatureSpec obiectUrmCheltSpec()
{
    // Built step by step rather than inside the spec, because accountPair yields more than one
    // column and the whole result is appended at once.
    QList<NomenclatureColumn> columns{{.field = u"nr_obiect"_s, .caption = u"NrObiect"_s, .width = 120}};
    columns << accountPair(u"conts_urm_chelt"_s, {}, u"conta_urm_chelt"_s, {});
    // The order of appending is the order of the columns in the grid.
    columns << pickerColumn(u"tip_obiect_urm_chelt"_s, u"Clasa"_s, u"TfrmTip_obiect_urm_chelt"_s)
            << column(u"tarif"_s, u"Tarif"_s)
            << pickerColumn(u"tip_obiect_urm_chelt_grupa"_s, u"Grupa"_s, u"TfrmTip_obiect_urm_chelt_grupa"_s)
            << pickerColumn(u"tip_obiect_urm_chelt_subgrupa"_s, u"Subgrupa"_s, u"TfrmTip_obiect_urm_chelt_subgrupa"_s)
            << pickerColumn(u"magazie"_s, u"Magazie"_s, u"TfrmMagazie"_s)
            << pickerColumn(u"loc"_s, u"Loc"_s, u"TfrmLoc"_s)
            << pickerColumn(u"com_int"_s, u"ComInt"_s, u"TfrmCom_int"_s)
            << pickerColumn(u"gr_chelt_ven_postc"_s, u"GrCheltVenPostc"_s, u"TfrmGr_Chelt_Ven_Postc"_s)
            // the asset chosen in the list of assets in use is the object's asset
            << pickerColumn(u"nr_inv"_s, u"NrInv"_s, u"TfrmMifix"_s)
            << NomenclatureColumn{.field = u"den_obiect"_s, .caption = u"DenumireObiect"_s, .width = 220}
            << column(u"partener"_s, u"Proprietar"_s)
            << pickerColumn(u"emitent"_s, u"Emitent"_s, u"TfrmEmitenti"_s)
            << column(u"coordonata_left"_s, u"CoordonataLeft"_s) << column(u"coordonata_top"_s, u"CoordonataTop"_s)
            << inactiv();
    // The key is nr_obiect, a column not named like the table. exportButtons asks for the export
    // bar that the setup then looks for.
    return {
        .className = u"TfrmObiect_urm_chelt"_s,
        .caption = u"frmObiect_urm_chelt"_s,
        .data = ui::keyedTable(u"obiect_urm_chelt"_s, {u"nr_obiect"_s}, u"select * from obiect_urm_chelt order by nr_obiect"_s),
        .columns = columns,
        .exportButtons = true,
        .setup =
            [](NomenclatureForm &form) {
                // Here the owner's column gets its button; in the list above it is a plain column,
                // since the partner comes through pickPartener and not through a picker column.
                ownerButton(form);
                // The captions are set only when the bar is found among the form's children.
                if (auto *bar = form.findChild<ui::ExportBar *>()) {
                    bar->btnExportGrid()->setText(u"ExportGrid"_s);
                    bar->btnDeschide()->setText(u"Deschide"_s);
                }
            },
    };
}

// The last two columns before the inactive flag are filled by the hook in the setup, not by the
// operator.
NomenclatureSpec tipObiectUrmCheltSpec()
{
    return {
        .className = u"TfrmTip_obiect_urm_chelt"_s,
        .caption = u"frmTip_obiect_urm_chelt"_s,
        .data = table(u"tip_obiect_urm_chelt"_s, u"select * from tip_obiect_urm_chelt order by tip_obiect_urm_chelt"_s),
        .columns = {{.field = u"tip_obiect_urm_chelt"_s, .caption = u"TipObiectUrmChelt"_s, .width = 140},
                    {.field = u"den_tip_obiect_urm_chekt"_s, .caption = u"DenTipObiectUrmChelt"_s, .width = 200},
                    column(u"tarif"_s, u"Tarif"_s),
                    pickerColumn(u"moneda"_s, u"Moneda"_s, u"TfrmMoneda"_s),
                    column(u"emitent_ultima_modif"_s, u"EmitentUltimaModif"_s),
                    column(u"data_ultima_modif"_s, u"DataUltimaModif"_s),
                    inactiv()},
        // Every post signs the class with the operator and the moment, whatever changed.
        .setup =
            [](NomenclatureForm &form) {
                // Runs ahead of the write, so both values go out with the same post as the
                // operator's changes. Whatever was typed into these two fields is overwritten.
                form.dataset().beforePost = [](ui::EditableDataset &ds) {
                    ds.setField(u"emitent_ultima_modif"_s, shell::gl().glUser);
                    // The moment is taken when the row is posted, not when its editing began.
                    ds.setField(u"data_ultima_modif"_s, platform::now());
                };
            },
    };
}

// A list of names read again from its table at every show.
NomenclatureSpec namesSpec(const QString &name, const QString &selectSql)
{
    // The class name is "Tfrm" plus the table name with its first letter raised:
    // tip_obiect_urm_chelt_grupa becomes TfrmTip_obiect_urm_chelt_grupa, the name that the
    // object's picker asks for. The table name also serves as the field of the first column, so it
    // fits only tables whose main column is named like them.
    return {
        .className = u"Tfrm"_s + name.left(1).toUpper() + name.mid(1),
        .caption = u"frm"_s + name.left(1).toUpper() + name.mid(1),
        .data = table(name, selectSql),
        .columns = {{.field = name, .width = 160}, column(u"discontinued"_s, u"inactiv"_s)},
        .showRead = ui::ShowRead::Reopen,
    };
}

// The assets in use, read through the ODBC connection; disposed assets are never read.
NomenclatureSpec mifixSpec()
{
    // An asset counts as in use while data_doc_ies is null. The connection is named here because
    // this table is read through another one than the default; the key is the inventory number.
    const DatasetSpec data = ui::keyedTable(u"mifix"_s, {u"nr_inv"_s},
                                            u"select * from mifix where data_doc_ies is null order by nr_inv"_s, db::Conn::conKUV);
    QList<NomenclatureColumn> columns;
    // The fields become columns in this order. The names are plain ASCII, as QLatin1String
    // expects.
    for (const char *field : {"nr_inv", "den_mif", "gr_mif", "stare_mif", "cod_locm", "respons_mif", "loc_chelt_postcalc",
                              "gr_chelt_ven_postc", "com_int", "producator"})
        columns << column(QLatin1String(field));
    // No inactive flag is among the columns, so that filter is off; the condition in the select
    // already leaves out disposed assets.
    return {
        .className = u"TfrmMifix"_s,
        .caption = u"frmMifix"_s,
        .data = data,
        .columns = columns,
        .inactiveFilter = false,
    };
}

// The parent picker takes gr_chelt_ven_postc of the chosen row for the field
// gr_chelt_ven_postc_sup, as the two names differ. The search covers both, so typing a parent's
// name can also find its subgroups.
NomenclatureSpec grCheltVenPostcSpec()
{
    return {
        .className = u"TfrmGr_Chelt_Ven_Postc"_s,
        .caption = u"frmGr_Chelt_Ven_Postc"_s,
        .data = table(u"gr_chelt_ven_postc"_s, u"select * from gr_chelt_ven_postc order by gr_chelt_ven_postc"_s),
        .columns = {{.field = u"gr_chelt_ven_postc"_s, .caption = u"GrupaCheltVenpPostc"_s, .width = 160},
                    // the parent comes from the same table; a group may be its own parent
                    pickerColumn(u"gr_chelt_ven_postc_sup"_s, u"GrupaCheltVenpPostcSup"_s, u"TfrmGr_Chelt_Ven_Postc_Sup"_s,
                                 {u"gr_chelt_ven_postc"_s}),
                    column(u"da_nu_chelt_postc"_s, u"CheltPostc"_s),
                    column(u"activitate"_s, u"Activitate"_s),
                    column(u"proc_deductibilitate"_s, u"%Ded"_s),
                    {.field = u"detalii_gr_chelt_ven_postc"_s, .width = 200},
                    column(u"ordonare"_s, u"Ordonare"_s),
                    inactiv()},
        .searchColumns = {u"gr_chelt_ven_postc"_s, u"gr_chelt_ven_postc_sup"_s},
    };
}

// The picker behind the parent column: the same table under another class name, so the choice
// opens beside the form being edited. It shows each group's own parent as well, which tells the
// levels apart.
NomenclatureSpec grCheltVenPostcSupSpec()
{
    return {
        .className = u"TfrmGr_Chelt_Ven_Postc_Sup"_s,
        .caption = u"frmGr_Chelt_Ven_Postc_Sup"_s,
        .data = table(u"gr_chelt_ven_postc"_s, u"select * from gr_chelt_ven_postc order by gr_chelt_ven_postc"_s),
        .columns = {{.field = u"gr_chelt_ven_postc"_s, .caption = u"GrupaCheltuiala/Venit"_s, .width = 160},
                    column(u"da_nu_chelt_postc"_s, u"DaNuCheltPostc"_s),
                    column(u"gr_chelt_ven_postc_sup"_s),
                    inactiv()},
    };
}

// A plain list of names with the inactive flag; it needs no setup.
NomenclatureSpec tipBenefTaxeSpec()
{
    return {
        .className = u"TfrmTip_Benef_taxe"_s,
        .caption = u"frmTip_Benef_taxe"_s,
        .data = table(u"tip_benef_taxe"_s, u"select * from tip_benef_taxe order by tip_benef_taxe"_s),
        .columns = {{.field = u"tip_benef_taxe"_s, .caption = u"TipBenefTaxe"_s, .width = 160}, inactiv()},
    };
}

} // namespace

// The class names registered here are the ones the picker columns above ask for. namesSpec is
// called once per table, and each select has to read the table named beside it, since the name
// supplies the field and the class.
void registerCostingForms()
{
    for (const NomenclatureSpec &spec :
         {obiectUrmCheltSpec(), tipObiectUrmCheltSpec(),
          namesSpec(u"tip_obiect_urm_chelt_grupa"_s,
                    u"select * from tip_obiect_urm_chelt_grupa order by tip_obiect_urm_chelt_grupa"_s),
          namesSpec(u"tip_obiect_urm_chelt_subgrupa"_s,
                    u"select * from tip_obiect_urm_chelt_subgrupa order by tip_obiect_urm_chelt_subgrupa"_s),
          mifixSpec(), grCheltVenPostcSpec(), grCheltVenPostcSupSpec(), tipBenefTaxeSpec()})
        ui::registerNomenclature(spec);
}

} // namespace masterdata
