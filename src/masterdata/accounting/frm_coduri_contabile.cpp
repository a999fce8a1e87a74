/*
 * Describes the accounting and fiscal code lists as data: each Spec function returns a class name,
 * a dataset and columns, and the shared nomenclature window is built from them. The dataset helper
 * sets how a list may change: readOnlyQuery() for lists that are only viewed or picked from,
 * table() or keyedTable() for those edited in place. Some lists pass pgConKuvGen and so read from
 * another connection than the rest. Pickers reach a list by its class name text, so renaming one
 * means changing its pickerColumn() calls too. registerAccountingForms() hands all the specs over.
 */
#include "masterdata/accounting/frm_coduri_contabile.h"

#include "db/dm_kuv.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "ui/nomenclature_decl.h"

#include <QGroupBox>
#include <memory>
#include <optional>

namespace masterdata {

using namespace Qt::StringLiterals;
using ui::keyedTable;
using ui::CloseGuardKind;
using ui::DatasetSpec;
using ui::EditableDataset;
using ui::inactiv;
using ui::NomenclatureColumn;
using ui::NomenclatureSpec;
using ui::pickerColumn;
using ui::readOnlyQuery;
using ui::table;

namespace {

// A column shown under its field's name.
NomenclatureColumn plain(const QString &field, int width = 0)
{
    return {.field = field, .caption = field, .width = width};
}


// The chart of accounts that accountColumn() opens as a picker. It copies the fields conts and
// conta out of the chosen row, so the query must keep returning both under these names.
NomenclatureSpec contaSpec()
{
    return {
        .className = u"TfrmConta"_s,
        .caption = u"Conturi Analitice"_s,
        .data = readOnlyQuery(u"select * from conta order by conts, conta"_s),
        .columns = {{.field = u"conts"_s, .caption = u"Conts"_s},
                    {.field = u"conta"_s, .caption = u"Conta"_s, .width = 120},
                    {.field = u"moneda"_s, .caption = u"Moneda"_s},
                    {.field = u"den_conta"_s, .caption = u"DenumireConta"_s, .width = 260},
                    {.field = u"gr_chelt_ven_postc"_s, .caption = u"GrCheltVenPostc"_s},
                    {.field = u"proc_deductibilitate"_s, .caption = u"%Ded"_s},
                    inactiv()},
        .filterRow = true,
        .okKey = Qt::Key_F2,
        .filterRowFocusOnShow = true,
    };
}

// The narrowed account picker, whose two parameters come from contaPartCall(). Lei accounts are
// listed beside those of the asked currency: with "411%" and "EUR" it gives the EUR and the Lei
// accounts whose conts starts with 411, and no USD one. It has the inactive column but turns the
// inactive filter off, so inactive accounts are not filtered out that way.
NomenclatureSpec contaPartSpec()
{
    return {
        .className = u"TfrmConta_part"_s,
        .caption = u"frmConta_part"_s,
        .data = readOnlyQuery(u"select * from conta where conts like :conts and (moneda = :moneda or moneda = 'Lei') "
                              "order by conts, conta ;"_s),
        .columns = {{.field = u"conts"_s, .caption = u"Cont Sintetic"_s},
                    {.field = u"conta"_s, .caption = u"Cont Analitic"_s, .width = 120},
                    {.field = u"moneda"_s, .caption = u"Moneda"_s},
                    {.field = u"den_conta"_s, .caption = u"Denumire Cont Analitic"_s, .width = 260},
                    inactiv()},
        .searchColumns = {u"conts"_s},
        .inactiveFilter = false,
        .guard = CloseGuardKind::None,
        .filterRow = true,
        .searchFocusOnShow = false,
        .setup =
            [](ui::NomenclatureForm &f) {
                // With the search box hidden, the filter row is what narrows the list by hand, and
                // searchFocusOnShow stays false so that focus is not sent to a hidden field.
                f.searchBox()->hide();
                // until a caller sets them, the parameters are empty and no account is listed
                f.dataset().setParam(u"conts"_s, QVariant(QMetaType::fromType<QString>()));
                // It is the null conts that empties the list, since LIKE with null is never true
                // in SQL. A null moneda alone would still let the Lei accounts through, so a
                // caller has to set both parameters.
                f.dataset().setParam(u"moneda"_s, QVariant(QMetaType::fromType<QString>()));
            },
    };
}

// Journals are edited in place. Like the other lists built with table(), this one is sorted by a
// column that has the same name as its table.
NomenclatureSpec jurnalSpec()
{
    return {
        .className = u"TfrmJurnal"_s,
        .caption = u"Jurnal"_s,
        .data = table(u"jurnal"_s, u"select * from jurnal order by jurnal"_s),
        .columns = {{.field = u"jurnal"_s, .caption = u"Jurnal"_s},
                    {.field = u"den_jurnal"_s, .caption = u"Denumire Jurnal"_s, .width = 220},
                    inactiv()},
    };
}

// Existing VAT rates can be edited but no rate can be added, and proc_tva is the key that tells
// the rows apart.
NomenclatureSpec tvaSpec()
{
    DatasetSpec data = keyedTable(u"tva"_s, {u"proc_tva"_s}, u"select * from tva order by proc_tva"_s);
    // Must be set before data goes into the spec below: the spec takes a copy, so a later change
    // to this variable would not reach the window.
    data.canInsert = false;
    return {
        .className = u"TfrmTVA"_s,
        .caption = u"frmTVA"_s,
        .data = data,
        .columns = {{.field = u"proc_tva"_s, .caption = u"ProcTVA"_s},
                    {.field = u"gr_tva"_s, .caption = u"GrTVA"_s},
                    {.field = u"data_aplicare"_s, .caption = u"DataAplicare"_s},
                    {.field = u"data_sf_aplicare"_s, .caption = u"DataSfAplicare"_s},
                    inactiv()},
        .setup =
            [](ui::NomenclatureForm &f) {
                f.dataset().onNewRecord = [](EditableDataset &ds) { ds.setField(u"discontinued"_s, false); };
            },
    };
}

// View only: the VAT treatments and their yes/no settings cannot be changed from this window.
NomenclatureSpec tipTratareTvaSpec()
{
    return {
        .className = u"TfrmTip_tratare_tva"_s,
        .caption = u"frmTip_tratare_tva"_s,
        .data = readOnlyQuery(u"select * from tip_tratare_tva order by tip_tratare_tva ;"_s),
        .columns = {{.field = u"tip_tratare_tva"_s, .caption = u"TipTratareTVA"_s},
                    {.field = u"den_tip_tratare_tva"_s, .caption = u"DenumireTipTratareTVA"_s, .width = 220},
                    {.field = u"da_nu_jurnal_cump"_s, .caption = u"JurnalCump"_s},
                    {.field = u"da_nu_jurnal_vanz"_s, .caption = u"JurnalVanz"_s},
                    {.field = u"da_nu_tva_mare"_s, .caption = u"TVA Mare"_s},
                    {.field = u"da_nu_tva_mic"_s, .caption = u"TVA Mic"_s},
                    {.field = u"da_nu_tva_zero"_s, .caption = u"TVA Zero"_s},
                    inactiv()},
    };
}

// The table shows no inactive column, so the inactive filter is turned off with it. The other
// lists here without inactiv() do the same.
NomenclatureSpec tipDeductibilitateSpec()
{
    return {
        .className = u"TfrmTip_deductibilitate"_s,
        .caption = u"frmTipDeductibilitate"_s,
        .data = table(u"tip_deductibilitate"_s, u"select * from tip_deductibilitate order by tip_deductibilitate"_s),
        .columns = {{.field = u"tip_deductibilitate"_s, .caption = u"TipDeductibilitate"_s},
                    {.field = u"den_tip_deductibilitate"_s, .caption = u"DenumireTipDeductibilitate"_s, .width = 240}},
        .inactiveFilter = false,
    };
}

// Also the source of the picker in euCaenSpec(), which finds it by the exact text Tfrmcaen, with
// its small c, and takes cod_caen from the chosen row.
NomenclatureSpec caenSpec()
{
    return {
        .className = u"Tfrmcaen"_s,
        .caption = u"frmCaen"_s,
        .data = keyedTable(u"caen"_s, {u"cod_caen"_s}, u"select * from caen order by cod_caen"_s),
        .columns = {plain(u"cod_caen"_s), plain(u"descriere"_s, 360), plain(u"tarif"_s)},
        .inactiveFilter = false,
        .guard = CloseGuardKind::None,
        .filterRow = true,
    };
}

// The company's fiscal code, read once per window from the company record.
QString companyFiscalCode(std::optional<QString> &cached)
{
    // The optional tells "not read yet" from "read and empty". A missing company record is stored
    // as an empty text, so it does not cause a new query at each call; a code filled in later is
    // not seen through the same cache.
    if (!cached) {
        const db::RowSet eu = db::dmKUV().open(db::TdmKUV::dsEuPg);
        cached = eu.isEmpty() ? QString() : eu.text(0, u"cod_cci"_s);
    }
    return *cached;
}

// The activity codes of the company, keyed by fiscal code and activity code together, so one
// company can hold many codes but each only once. The left join keeps a row whose code is not in
// caen, with an empty descriere; that column is not editable because it belongs to caen, not to
// the table saved here.
NomenclatureSpec euCaenSpec()
{
    NomenclatureColumn codCaen = pickerColumn(u"cod_caen"_s, u"cod_caen"_s, u"Tfrmcaen"_s);
    return {
        .className = u"TfrmEu_caen"_s,
        .caption = u"frmEu_caen"_s,
        .data = keyedTable(u"eu_caen"_s, {u"cod_cci"_s, u"cod_caen"_s},
                           u"select eu_caen.*,caen.descriere from eu_caen left join caen on eu_caen.cod_caen=caen.cod_caen "
                           "order by eu_caen.cod_caen"_s),
        .columns = {plain(u"cod_cci"_s, 120), codCaen,
                    {.field = u"descriere"_s, .caption = u"descriere"_s, .editable = false, .width = 360}},
        .inactiveFilter = false,
        .translate = false,
        .guard = CloseGuardKind::None,
        .setup =
            [](ui::NomenclatureForm &f) {
                // Only the company's own fiscal code: a new row takes it, any other is refused.
                auto code = std::make_shared<std::optional<QString>>();
                // Both handlers hold the same shared pointer, so the fiscal code is read once for
                // the two of them and stays alive after setup has returned.
                f.dataset().onNewRecord = [code](EditableDataset &ds) { ds.setField(u"cod_cci"_s, companyFiscalCode(*code)); };
                f.dataset().beforeFieldChange = [code](EditableDataset &, const QString &field, const QVariant &value) {
                    if (field != u"cod_cci"_s)
                        return;
                    // A null is refused as well, so the fiscal code cannot be cleared. When the
                    // company has no record its code is empty, and any code typed in is refused.
                    if (!value.isNull() && value.toString() == companyFiscalCode(*code))
                        return;
                    platform::showMessage(QString::fromUtf8(euCaenOtherCodeMessage));
                    // The exception is what stops the change: returning normally, as the branches
                    // above do, lets the new value through. The user has already been told why by
                    // the message.
                    throw platform::SilentAbort{};
                };
            },
    };
}

// The SAF-T asset movement categories, read from pgConKuvGen. They can be edited but not added to,
// and tipIesMifSpec() picks its category from this window.
NomenclatureSpec saftImobilizariSpec()
{
    DatasetSpec data = keyedTable(u"saft_imobilizari"_s, {u"codmiscariactive"_s},
                                  u"select * from saft_imobilizari order by codmiscariactive ;"_s, db::Conn::pgConKuvGen);
    data.canInsert = false;
    return {
        .className = u"TfrmSaftImobilizari"_s,
        .caption = u"frmSaftImobilizari"_s,
        .data = data,
        .columns = {plain(u"codmiscariactive"_s), plain(u"denumire_categorie_ro"_s, 260), plain(u"denumire_categorie_eng"_s, 260)},
        .inactiveFilter = false,
        .translate = false,
        .guard = CloseGuardKind::None,
        .filterRow = true,
        .exportButtons = true,
    };
}

// View only, unlike the other SAF-T list, and read from the same pgConKuvGen connection.
NomenclatureSpec saftTaxeSpec()
{
    return {
        .className = u"TfrmSaftTaxe"_s,
        .caption = u"frmSaftTaxe"_s,
        .data = readOnlyQuery(u"select * from saft_taxe order by cod_imp ;"_s, db::Conn::pgConKuvGen),
        .columns = {plain(u"cod_imp"_s), plain(u"denumire"_s, 260), plain(u"tax_description"_s, 260), plain(u"categorie_buget"_s, 160)},
        .inactiveFilter = false,
        .translate = false,
        .guard = CloseGuardKind::None,
        .okCaption = u"OK"_s,
        .filterRow = true,
        .exportButtons = true,
        .showRead = ui::ShowRead::OpenOnly,
    };
}

// Kinds of fixed asset disposal, each tied to a SAF-T category. The categories are on another
// connection than tip_ies_mif, so the two are linked by a copied code and not by a join: the
// picker takes codmiscariactive from the chosen row and puts it in saft_cod_miscari_active.
NomenclatureSpec tipIesMifSpec()
{
    // the SAF-T category is written as soon as it is chosen
    NomenclatureColumn saft = pickerColumn(u"saft_cod_miscari_active"_s, u"saft_cod_miscari_active"_s,
                                           u"TfrmSaftImobilizari"_s, {u"codmiscariactive"_s});
    saft.width = 160;
    saft.postAfterCopy = true;
    return {
        .className = u"TfrmTip_ies_mif"_s,
        .caption = u"Tip Iesiri Mijloace Fixe"_s,
        .data = table(u"tip_ies_mif"_s, u"select * from tip_ies_mif order by tip_ies_mif"_s),
        .columns = {plain(u"tip_ies_mif"_s, 200), saft, plain(u"discontinued"_s)},
        .inactiveFilter = false,
        .translate = false,
        .guard = CloseGuardKind::None,
        .okCaption = u"OK"_s,
        .queryButton = true,
        .cancelButton = true,
    };
}

// Sorted by cnkey, which is not among the columns shown, while cod_nc is the key of a row. The
// order on screen therefore need not follow the visible code.
NomenclatureSpec codNcSpec()
{
    return {
        .className = u"TfrmCodNC"_s,
        .caption = u"frmCodNC"_s,
        .data = keyedTable(u"nc"_s, {u"cod_nc"_s}, u"select * from nc order by cnkey ;"_s, db::Conn::pgConKuvGen),
        .columns = {{.field = u"cod_nc"_s, .caption = u"CodNC"_s, .width = 120},
                    {.field = u"dm_ro"_s, .caption = u"DmRo"_s, .width = 300},
                    {.field = u"dm_en"_s, .caption = u"DmEn"_s, .width = 300}},
        .inactiveFilter = false,
        .translate = false,
        .guard = CloseGuardKind::None,
        .filterRow = true,
    };
}

// Procurement codes, on the same connection as the customs codes, but here cod_cpv is both the key
// and the sort order.
NomenclatureSpec codCpvSpec()
{
    return {
        .className = u"TfrmCodCPV"_s,
        .caption = u"frmCodCPV"_s,
        .data = keyedTable(u"n_cpv"_s, {u"cod_cpv"_s}, u"select * from n_cpv order by cod_cpv ;"_s, db::Conn::pgConKuvGen),
        .columns = {{.field = u"cod_cpv"_s, .caption = u"CodCPV"_s, .width = 120},
                    {.field = u"den_cpv_ro"_s, .caption = u"DenumireCPV RO"_s, .width = 360}},
        .inactiveFilter = false,
        .translate = false,
        .guard = CloseGuardKind::None,
        .filterRow = true,
    };
}

// A single column that is both the value shown and the sort order. It sets no guard of its own, so
// the default close guard applies, unlike in most of its neighbours.
NomenclatureSpec categorieSpec()
{
    return {
        .className = u"TfrmCategorie"_s,
        .caption = u"frmCategorie"_s,
        .data = table(u"categorie"_s, u"select * from categorie order by categorie"_s),
        .columns = {plain(u"categorie"_s, 220)},
        .inactiveFilter = false,
        .translate = false,
        .filterRow = true,
    };
}

// Works on the articol table itself, so an edit here changes the article. The prefix alone decides
// what is listed: "Garantie SGR sticla" is in, "Sticla Garantie SGR" is not, and an article
// renamed without the prefix is gone at the next read.
NomenclatureSpec garantiiSgrSpec()
{
    return {
        .className = u"TfrmGarantiiSGR"_s,
        .caption = u"frmGarantiiSGR"_s,
        .data = keyedTable(u"articol"_s, {u"articol"_s},
                           u"select articol, cod_ean, um, proc_tva, pret_vanz_lei, tip_tratare_tva from articol "
                           "where articol like 'Garantie SGR%' order by articol ;"_s),
        .columns = {{.field = u"articol"_s, .caption = u"TipGarantie"_s, .width = 240},
                    {.field = u"cod_ean"_s, .caption = u"CodEAN"_s, .width = 120},
                    {.field = u"um"_s, .caption = u"UM"_s},
                    {.field = u"proc_tva"_s, .caption = u"%TVA"_s},
                    {.field = u"pret_vanz_lei"_s, .caption = u"PretVanzLei"_s},
                    {.field = u"tip_tratare_tva"_s, .caption = u"TipTratareTVA"_s}},
        .inactiveFilter = false,
        .translate = false,
        .guard = CloseGuardKind::None,
    };
}

// View only. The discontinued column is shown as an ordinary one and the inactive filter is off,
// so discontinued rules stay in the list.
NomenclatureSpec drepturiAutorSpec()
{
    return {
        .className = u"TfrmDrepturiAutorRegCalcul"_s,
        .caption = u"frmDrepturiAutorRegCalcul"_s,
        .data = readOnlyQuery(u"select * from drepturi_autor_reguli_calcul order by regula_calcul ;"_s),
        .columns = {{.field = u"regula_calcul"_s, .caption = u"RegulaCalcul"_s},
                    {.field = u"detalii_regula_calcul_drepturi_autor"_s, .caption = u"DetaliiRegulaCalculDrepturiAutor"_s, .width = 360},
                    {.field = u"discontinued"_s, .caption = u"Discontinued"_s}},
        .inactiveFilter = false,
        .translate = false,
        .guard = CloseGuardKind::None,
        .filterRow = true,
    };
}

} // namespace

// The keys must match :conts and :moneda in the query of contaPartSpec(). The conts value is a
// LIKE pattern: "411%" takes in all accounts starting with 411, while "411" matches only that
// exact conts.
ui::PickerCall contaPartCall(const QString &conts, const QString &moneda)
{
    return ui::PickerCall{.params = {{u"conts"_s, conts}, {u"moneda"_s, moneda}}};
}

ui::NomenclatureColumn accountColumn(const QString &field, const QString &caption, const QString &contsField,
                                     const QString &contaField)
{
    // The two lists are matched by position: conts goes to contsField and conta to contaField,
    // whichever of the two columns the button belongs to.
    return ui::pickerColumn(field, caption.isEmpty() ? field : caption, u"TfrmConta"_s, {u"conts"_s, u"conta"_s},
                            {contsField, contaField});
}

// For the fields conts_d and conta_d with empty captions this gives two columns titled conts_d and
// conta_d. Choosing an account from either one fills both, so the pair cannot end up with halves
// of two different accounts by way of the picker.
QList<ui::NomenclatureColumn> accountPair(const QString &conts, const QString &contsCaption, const QString &conta,
                                          const QString &contaCaption)
{
    return {accountColumn(conts, contsCaption, conts, conta), accountColumn(conta, contaCaption, conts, conta)};
}

void registerAccountingForms()
{
    // A new Spec function has to be added to this list, or its window cannot be opened by name.
    // The specs are temporaries that end with the loop, so no reference to them may be kept.
    for (const NomenclatureSpec &spec :
         {contaSpec(), contaPartSpec(), jurnalSpec(), tvaSpec(), tipTratareTvaSpec(), tipDeductibilitateSpec(), caenSpec(),
          euCaenSpec(), saftImobilizariSpec(), saftTaxeSpec(), tipIesMifSpec(), codNcSpec(), codCpvSpec(), categorieSpec(),
          garantiiSgrSpec(), drepturiAutorSpec()})
        ui::registerNomenclature(spec);
}

} // namespace masterdata
