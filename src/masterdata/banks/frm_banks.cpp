/*
 * Describes the bank forms as specs and registers them, so that each is built from its description
 * instead of a class of its own. The specs meet through picker columns that name the class of the
 * form to choose from: an own account picks a bank, and a bank picks its central bank. Most of the
 * logic sits with the own accounts: their query is bound to the logged-in operator before each
 * read, their setup adds defaults, the IBAN check and a partner button, and their work-point
 * column asks for a right before it lets a choice be copied.
 */
#include "masterdata/banks/frm_banks.h"

#include "db/dm_kuv.h"
#include "masterdata/accounting/frm_coduri_contabile.h"
#include "masterdata/banks/iban_check.h"
#include "masterdata/partner/frm_partener_list.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "shell/login_state.h"
#include "ui/form_availability.h"
#include "ui/frm_export_grid.h"
#include "ui/nomenclature_decl.h"

#include <QPushButton>

namespace masterdata {

using namespace Qt::StringLiterals;
using ui::CloseGuardKind;
using ui::inactiv;
using ui::NomenclatureColumn;
using ui::NomenclatureForm;
using ui::NomenclatureSpec;
using ui::pickerColumn;
using ui::table;

namespace {

// The table shows no inactive flag, so the filter on inactive rows is switched off.
NomenclatureSpec bancaCentralaSpec()
{
    return {
        .className = u"TfrmBanca_centrala"_s,
        .caption = u"frmBancaCentrala"_s,
        .data = table(u"banca_centrala"_s, u"select * from banca_centrala order by banca_centrala ;"_s),
        .columns = {{.field = u"banca_centrala"_s, .caption = u"BancaCentrala"_s, .width = 220},
                    {.field = u"conta_banca_centrala"_s, .caption = u"ContaBancaCentrala"_s},
                    {.field = u"format_export_op"_s, .caption = u"FormatExportOP"_s}},
        .inactiveFilter = false,
        .translate = false,
        .filterRow = true,
    };
}

// The central bank is chosen in the form that bancaCentralaSpec describes; the class name in the
// picker column and the one in that spec must stay equal.
NomenclatureSpec bancaSpec()
{
    return {
        .className = u"TfrmBanca"_s,
        .caption = u"frmBanca"_s,
        .data = table(u"banca"_s, u"select * from banca order by banca"_s),
        .columns = {{.field = u"banca"_s, .caption = u"Banca"_s, .width = 220},
                    {.field = u"da_nu_trezorerie"_s, .caption = u"Trezorerie"_s},
                    pickerColumn(u"banca_centrala"_s, u"BancaCentrala"_s, u"TfrmBanca_centrala"_s),
                    pickerColumn(u"localit"_s, u"Localit"_s, u"TfrmLocalitate"_s),
                    {.field = u"swift"_s, .caption = u"SWIFT"_s},
                    {.field = u"cod_bic"_s, .caption = u"CodBIC"_s},
                    {.field = u"cod_bnr"_s, .caption = u"CodBNR"_s},
                    inactiv()},
        .searchColumns = {u"banca"_s},
        .filterRow = true,
        .searchCaption = u" Caut Banca "_s,
    };
}

// The select asks for no order, so the rows come as the server returns them.
NomenclatureSpec tipContBancaSpec()
{
    return {
        .className = u"TfrmTip_cont_banca"_s,
        .caption = u"frmTip_cont_banca"_s,
        .data = table(u"tip_cont_banca"_s, u"select * from tip_cont_banca"_s),
        .columns = {{.field = u"tip_cont_banca"_s, .caption = u"TipContBanca"_s, .width = 140}, inactiv()},
        .guard = CloseGuardKind::None,
    };
}

// The operator's right to change work points, from his own row of the operators (none: no right).
bool mayChangeWorkPoint()
{
    // The row is asked for at each call and nothing is kept here between two calls.
    const db::RowSet em = db::dmKUV().open(db::TdmKUV::dsEmitent, {{u"emitent"_s, shell::gl().glUser}});
    const int c = em.indexOf(u"da_nu_schimbare_pl"_s);
    // The order of the tests matters: the row count and the column index are checked before cell
    // (0, c) is read. No row, a missing column (index -1) and a null all mean no right.
    return em.rowCount() > 0 && c >= 0 && !em.isNull(0, c) && em.toBool(0, c);
}

// The work point: copied only for an operator with the right to change it.
NomenclatureColumn workPointColumn()
{
    NomenclatureColumn c = pickerColumn(u"eu_punct_lucru"_s, u"EuPunctLucru"_s, u"TfrmEu_punct_lucru"_s);
    c.width = 160;
    // The hook runs before the chosen work point is copied. The exception leaves it after the
    // message has told the operator why, so the copy is not reached and the exception itself needs
    // no text.
    c.beforeCopy = [](NomenclatureForm &, NomenclatureForm &) {
        if (!mayChangeWorkPoint()) {
            platform::showMessage(QString::fromUtf8(noWorkPointRightMessage));
            throw platform::SilentAbort{};
        }
    };
    return c;
}

// The partner that receives dividends: chosen in the partner list, handed over through its card.
void dividendPartnerButton(NomenclatureForm &form)
{
    const QString field = u"partener_dividende"_s;
    // The field name is captured by value because the handler outlives this function; the form is
    // captured by reference and must live as long as its grid.
    form.grid()->setCellButton(field, [&form, field](int row) {
        // The clicked row becomes the current one first, since setField writes to the current row.
        // When the list is left without a choice, the optional is empty and the field keeps its
        // value.
        form.dataset().setCurrent(row);
        if (const std::optional<QVariantMap> chosen = pickPartener(&form))
            form.dataset().setField(field, chosen->value(u"partener"_s));
    });
    ui::enableWhenRegistered(form.grid(), field, u"TfrmPartener"_s);
}

// Runs as the spec's setup, on the form that has been built. The IBAN check is installed without a
// field name and so watches cont_banca, the default.
void euBancaSetup(NomenclatureForm &form)
{
    ui::EditableDataset &ds = form.dataset();
    // A new account belongs to the operator's work point, set again as text once the row exists.
    ds.onNewRecord = [](ui::EditableDataset &d) {
        d.setField(u"eu_punct_lucru"_s, shell::gl().glPunctLucru);
        d.setField(u"eu_punct_lucru"_s, shell::gl().glPunctLucru.toString());
    };
    installIbanCheck(ds);
    dividendPartnerButton(form);
    // The bar is looked up among the form's children and may be absent; then there are no captions
    // to set.
    if (auto *bar = form.findChild<ui::ExportBar *>()) {
        bar->btnExportGrid()->setText(u"ExportGrid"_s);
        bar->btnDeschide()->setText(u"Deschide"_s);
    }
}

// The accounts the operator is barred from are never read.
constexpr const char *euBancaSql =
    "select * from eu_banca where (banca,cont_banca) not in (select banca,cont_banca from emitent_eu_banca_interzis "
    "where emitent=:puser) order by banca";

// The query bars accounts by the pair of bank and account, so an operator barred from one account
// of a bank still sees its others.
NomenclatureSpec euBancaSpec()
{
    ui::DatasetSpec data = table(u"eu_banca"_s, QString::fromUtf8(euBancaSql));
    // A bank can hold several accounts, so the bank alone does not identify a row; both columns
    // together do.
    data.keys = {u"banca"_s, u"cont_banca"_s};
    // The select needs :puser, which beforeShowRead sets from the login state ahead of the read.
    // With Reopen, a show after a change of operator therefore reads the new operator's accounts.
    return {
        .className = u"TfrmEu_Banca"_s,
        .caption = u"frmEu_Banca"_s,
        .data = data,
        .columns = {pickerColumn(u"banca"_s, u"Banca"_s, u"TfrmBanca"_s),
                    {.field = u"cont_banca"_s, .caption = u"ContBanca"_s, .width = 200},
                    pickerColumn(u"moneda"_s, u"Moneda"_s, u"TfrmMoneda"_s),
                    workPointColumn(),
                    accountColumn(u"conts"_s, u"Conts"_s, u"conts"_s, u"conta"_s),
                    accountColumn(u"conta"_s, u"Conta"_s, u"conts"_s, u"conta"_s),
                    pickerColumn(u"jurnal"_s, u"Jurnal"_s, u"TfrmJurnal"_s),
                    {.field = u"da_nu_implicit"_s, .caption = u"Implicit"_s},
                    {.field = u"da_nu_implicit_pos"_s, .caption = u"ImplicitPOS"_s},
                    {.field = u"nr_zile_medie_an_default"_s, .caption = u"NrZileMedieAnDefault"_s,
                     .choices = {u"360"_s, u"365"_s}},
                    {.field = u"zile_decalaj_dobinda_finala"_s, .caption = u"ZileDecalajDobindaFinala"_s,
                     .choices = {u"0"_s, u"1"_s, u"-1"_s}},
                    pickerColumn(u"tip_cont_banca"_s, u"TipContBanca"_s, u"TfrmTip_cont_banca"_s),
                    {.field = u"partener_dividende"_s, .caption = u"PartenerDividende"_s, .width = 180},
                    {.field = u"da_nu_in_efact"_s, .caption = u"DaNuInEfact"_s},
                    inactiv()},
        .searchColumns = {u"banca"_s, u"cont_banca"_s},
        .filterRow = true,
        .exportButtons = true,
        // the operator's own list, read anew at every show
        .showRead = ui::ShowRead::Reopen,
        .beforeShowRead = [](NomenclatureForm &f) { f.dataset().setParam(u"puser"_s, shell::gl().glUser); },
        .setup = euBancaSetup,
    };
}

} // namespace

// Registers the forms under the class names in their specs. Picker columns refer to those same
// names, so a renamed class has to be renamed in the columns that point to it.
void registerBankForms()
{
    for (const NomenclatureSpec &spec : {bancaCentralaSpec(), bancaSpec(), tipContBancaSpec(), euBancaSpec()})
        ui::registerNomenclature(spec);
}

} // namespace masterdata
