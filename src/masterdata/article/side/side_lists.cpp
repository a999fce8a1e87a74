// The side tables of the article shown as plain lists, and the suppliers' catalogue.

#include "masterdata/article/side/side_lists.h"

#include "masterdata/article/side/article_side.h"
#include "ui/data_grid.h"
#include "ui/form_availability.h"
#include "ui/form_registry.h"
#include "ui/nomenclature_decl.h"
#include "ui/translation_hook.h"

#include <QHideEvent>

namespace masterdata {

using namespace Qt::StringLiterals;
using ui::column;
using ui::keyedTable;
using ui::DatasetSpec;
using ui::EditableDataset;
using ui::NomenclatureColumn;
using ui::NomenclatureForm;
using ui::NomenclatureSpec;
using ui::pickerColumn;

namespace {

// Until the card names an article the window reads none.
void noArticleYet(NomenclatureForm &form, const QString &param = u"articol"_s)
{
    // A value already given is kept. Otherwise a null is bound, and since `articol = NULL` is
    // never true in SQL, a query that filters on this parameter gives an empty list rather than
    // failing or showing other articles.
    if (form.dataset().param(param).isNull())
        form.dataset().setParam(param, QVariant());
}

// A partner column whose button opens the partner list; `chosen` receives the partner's row.
void partnerButton(NomenclatureForm &form, const QString &field, const QString &sourceForm,
                   std::function<void(NomenclatureForm &, const QVariantMap &)> chosen)
{
    // The handler lives on after this function returns, so `sourceForm` and `chosen` are captured
    // by copy. The form is captured by reference, which holds because the handler sits on the
    // form's own grid.
    form.grid()->setCellButton(field, [&form, sourceForm, chosen](int row) {
        // The clicked row is made current before the partner is picked, because `chosen` writes
        // through the dataset into its current row. With a negative row the current record stays
        // as it is.
        if (row >= 0)
            form.dataset().setCurrent(row);
        // A picker left without a choice returns no value; `chosen` is then not called and no
        // field changes.
        if (const std::optional<QVariantMap> partner = pickPartnerFor(&form, sourceForm))
            chosen(form, *partner);
    });
    // The column depends on the partner form whatever `sourceForm` a caller passes.
    ui::enableWhenRegistered(form.grid(), field, u"TfrmPartener"_s);
}

// Lists tied to the card's article: they follow the card's row once shown from it.
void followCardOnShow(NomenclatureForm &form)
{
    followArticleCard(form);
}

// Rows are told apart by article and expense type together. The article has no column in the grid,
// so it is not typed here: it comes from the card, through `followCardOnShow` before the rows are
// read. Up to then `noArticleYet` keeps the `:articol` parameter null.
NomenclatureSpec cheltPrSpec()
{
    return {
        .className = u"TfrmArticol_chelt_pr"_s,
        .caption = u"frmArticol_chelt_pr"_s,
        .data = keyedTable(u"articol_chelt_pr"_s, {u"articol"_s, u"tip_chelt_pr"_s},
                           u"select * from articol_chelt_pr where articol = :articol order by tip_chelt_pr"_s),
        .columns = {pickerColumn(u"tip_chelt_pr"_s, u"tip_chelt_pr"_s, u"TfrmTip_Chelt_Pr"_s), column(u"proc_chelt_pr"_s, u"valoare"_s)},
        .inactiveFilter = false,
        .beforeShowRead = followCardOnShow,
        .setup = [](NomenclatureForm &f) { noArticleYet(f); },
    };
}

// The query has no `:articol` parameter, so unlike its neighbours this list needs no `setup` to
// preset one. It is still tied to the card by `followCardOnShow`, which has to stay for the rows
// to follow the card's article.
NomenclatureSpec tipDealerSpec()
{
    return {
        .className = u"TfrmArticol_Tip_Dealer"_s,
        .caption = u"frmArticol_Tip_Dealer"_s,
        .data = keyedTable(u"articol_tip_dealer"_s, {u"articol"_s, u"tip_dealer"_s},
                           u"select * from articol_tip_dealer order by articol"_s),
        .columns = {pickerColumn(u"tip_dealer"_s, u"TipDealer"_s, u"TfrmTip_Dealer"_s), column(u"proc_dealer"_s, u"%Dealer"_s)},
        .inactiveFilter = false,
        .beforeShowRead = followCardOnShow,
    };
}

// One row per article and language. As in the other lists with `:articol`, the parameter starts as
// null in `setup` and the link to the card is made before the first read at show.
NomenclatureSpec langSpec()
{
    return {
        .className = u"TfrmArticol_lang"_s,
        .caption = u"frmArticol_lang"_s,
        .data = keyedTable(u"articol_lang"_s, {u"articol"_s, u"lang"_s},
                           u"select * from articol_lang where articol = :articol"_s),
        .columns = {pickerColumn(u"lang"_s, u"lang"_s, u"TfrmLang"_s), column(u"articol_lang"_s),
                    column(u"detaliu_articol_lang"_s), column(u"um_lang"_s)},
        .inactiveFilter = false,
        .beforeShowRead = followCardOnShow,
        .setup = [](NomenclatureForm &f) { noArticleYet(f); },
    };
}

// Packaging and pallet data, typed as they are; nothing is computed.
NomenclatureSpec baxareSpec()
{
    // These are column names of `articol_baxare` and also the order of the grid's columns. A new
    // field is added by one more entry, provided the table has it, since the query selects
    // everything.
    static const char *const fields[] = {
        "batch", "greutate_sticla", "greutate_aluminiu", "greutate_lemn", "greutate_metal", "greutate_plastic",
        "greutate_pet", "greutate_carton", "pet", "palet_lung", "palet_lat", "palet_h", "palet_volum", "palet_gross",
        "package_type", "lung_mm", "lat_mm", "h_mm", "volum_ml", "net_weight_in_kg", "gross_weight_in_kg", "box_lung",
        "box_lat", "box_h", "box_net", "box_gross", "cases_layer", "layers_pallet", "casse_palet", "units_palet",
        "composite", "cork", "greutate_neta_box", "greutate_bruta_box", "lungime_cm_box", "adancime_cm_box",
        "inaltime_cm_box", "volum_box", "uv_box", "cod_ean_box", "box_pe_rand_palet", "randuri_pe_palet",
        "uv_pe_strat_palet", "uv_pe_palet", "box_pe_palet", "indicativ_h_strat_palet", "inaltime_h_palet",
        "volum_mc_palet", "masa_bruta_palet"};
    QList<NomenclatureColumn> columns;
    // An empty caption is passed for each field but one: "layers_pallet" is shown as
    // "layers_palet", while "batch" gets no caption of its own here. `qstrcmp` compares the text;
    // `==` on the two pointers would not.
    for (const char *f : fields)
        columns << column(QLatin1String(f), qstrcmp(f, "layers_pallet") == 0 ? u"layers_palet"_s : QString());
    // The key field is carried as a hidden column after the visible ones. As the key is the
    // article alone, an article is expected to have one packaging record.
    columns << NomenclatureColumn{.field = u"articol"_s, .caption = u"articol"_s, .visible = false};
    return {
        .className = u"TfrmArticol_baxare"_s,
        .caption = u"frmArticol_baxare"_s,
        .data = keyedTable(u"articol_baxare"_s, {u"articol"_s},
                           u"select * from articol_baxare where articol = :articol order by articol"_s),
        .columns = columns,
        .inactiveFilter = false,
        .translate = false,
        .beforeShowRead = followCardOnShow,
        .setup = [](NomenclatureForm &f) { noArticleYet(f); },
    };
}

// The key is the code alone, not article and code, so a row is found by its code whatever article
// it belongs to. This spec may be given only to `TfrmArticolCodEAN`, because its hooks cast the
// form to that class without a test.
NomenclatureSpec codEanSpec()
{
    return {
        .className = u"TfrmArticolCodEAN"_s,
        .caption = u"frmArticolCodEAN"_s,
        .data = keyedTable(u"articol_cod_ean"_s, {u"cod_ean"_s},
                           u"select * from articol_cod_ean where articol = :particol"_s),
        .columns = {column(u"cod_ean"_s), column(u"detalii_cod_ean"_s)},
        .inactiveFilter = false,
        .translate = false,
        .showRead = ui::ShowRead::Reopen,
        .beforeShowRead = [](NomenclatureForm &f) {
            // The article is taken from the form's property at every show, so a value set while
            // the window was hidden takes effect here. An empty text becomes a null, which matches
            // no row.
            const QString a = static_cast<TfrmArticolCodEAN &>(f).pArticol();
            f.dataset().setParam(u"pArticol"_s, a.isEmpty() ? QVariant() : QVariant(a));
        },
        .setup = [](NomenclatureForm &f) {
            // The article is looked up when a row is added, not when the form is built, so a later
            // `setPArticol` counts. It has to be filled in here because the grid has no article
            // column.
            f.dataset().onNewRecord = [&f](EditableDataset &ds) {
                ds.setField(u"articol"_s, static_cast<TfrmArticolCodEAN &>(f).pArticol());
            };
        },
    };
}

NomenclatureSpec autoriSpec()
{
    // The column is built apart from the others just to switch its visibility off. Its field stays
    // in the query, so the value is still read with the row.
    NomenclatureColumn distributie = column(u"proc_deducere_editor"_s, u"%Distributie"_s);
    distributie.visible = false;
    return {
        .className = u"TfrmArtAutoriCarte"_s,
        .caption = u"frmArtAutoriCarte"_s,
        .data = keyedTable(u"articol_autor_carte"_s, {u"articol"_s, u"autor_carte"_s},
                           u"select articol, autor_carte, drept_autor_pe_carte, proc_drept_autor_pret_net, tip_plata, obs, "
                           "avans_autor, proc_deducere_editor, moneda, regula_calcul, tiraj_contractat "
                           "from articol_autor_carte where articol = :articol order by articol, autor_carte"_s),
        .columns = {column(u"autor_carte"_s, u"AutorCarte"_s),
                    pickerColumn(u"regula_calcul"_s, u"RegCalc"_s, u"TfrmDrepturiAutorRegCalcul"_s),
                    column(u"proc_drept_autor_pret_net"_s, u"PondereDAcarte"_s), column(u"avans_autor"_s, u"Avans"_s),
                    column(u"drept_autor_pe_carte"_s, u"SumaFixa"_s), distributie,
                    column(u"tiraj_contractat"_s, u"TirajContractat"_s), pickerColumn(u"moneda"_s, u"Mon"_s, u"TfrmMoneda"_s),
                    column(u"obs"_s, u"Obs"_s)},
        .inactiveFilter = false,
        .translate = false,
        .titleLabel = u"Autori"_s,
        .showRead = ui::ShowRead::Reopen,
        .beforeShowRead = [](NomenclatureForm &f) { f.dataset().setParam(u"articol"_s, cardArticol()); },
        .setup = [](NomenclatureForm &f) {
            // a typed author belongs to the card's article as a picked one does
            f.dataset().onNewRecord = [](EditableDataset &ds) { ds.setField(u"articol"_s, ds.param(u"articol"_s)); };
            // Article and author form the key, so both are written when an author is picked. The
            // article is read from the card at that moment, while a typed row takes the parameter
            // set at the last show.
            partnerButton(f, u"autor_carte"_s, {}, [](NomenclatureForm &form, const QVariantMap &partner) {
                form.dataset().setField(u"autor_carte"_s, partner.value(u"partener"_s));
                form.dataset().setField(u"articol"_s, cardArticol());
            });
        },
    };
}

// The left join keeps a print run whose order has no row in `com_int`; its date is then empty.
// Nothing is edited here, so the list needs no keys and no new-record hook, only the card's
// article before each read.
NomenclatureSpec comIntSpec()
{
    return {
        .className = u"TfrmArticolComInt"_s,
        .caption = u"frmArticolComIntTipografie"_s,
        .data = ui::readOnlyQuery(
            u"select com_int.data_emitere, com_int_tipografie.com_int, com_int_tipografie.tiraj from com_int_tipografie "
            "left outer join com_int on com_int_tipografie.com_int = com_int.com_int where articol = :articol "
            "order by com_int.data_emitere, com_int_tipografie.com_int"_s),
        .columns = {column(u"data_emitere"_s), column(u"com_int"_s), column(u"tiraj"_s)},
        .inactiveFilter = false,
        .translate = false,
        .showRead = ui::ShowRead::Reopen,
        .beforeShowRead = [](NomenclatureForm &f) { f.dataset().setParam(u"articol"_s, cardArticol()); },
        // translated once, when it is built
        .setup = [](NomenclatureForm &f) { ui::translateForm(&f); },
    };
}

// The catalogue is not tied to the card: it has no `:articol` parameter and no hook before the
// read, so the query covers all partners. Rows are keyed by `cod_art` alone.
NomenclatureSpec catalogSpec()
{
    return {
        .className = u"TfrmCatalog_pret_furn"_s,
        .caption = u"frmCatalog_pret_furn"_s,
        .data = keyedTable(u"catalog_pret_furn"_s, {u"cod_art"_s}, u"select * from catalog_pret_furn order by partener, articol"_s),
        .columns = {column(u"partener"_s), column(u"cod_art"_s), column(u"articol"_s), column(u"articol_romana"_s),
                    column(u"detaliu_articol"_s), column(u"detaliu_articol_romana"_s), column(u"um"_s),
                    column(u"grupa_articol"_s), column(u"greutate_neta"_s), column(u"greutate_bruta"_s), column(u"pret"_s),
                    column(u"moneda"_s), column(u"producator"_s), column(u"discount"_s), column(u"cod_bare"_s),
                    column(u"tip_cod_bare"_s)},
        .inactiveFilter = false,
        .setup = [](NomenclatureForm &f) {
            // Only the partner's name is copied from the chosen row; price, currency and the rest
            // stay as typed.
            partnerButton(f, u"partener"_s, {}, [](NomenclatureForm &form, const QVariantMap &partner) {
                form.dataset().setField(u"partener"_s, partner.value(u"partener"_s));
            });
        },
    };
}

} // namespace

TfrmArticolCodEAN::TfrmArticolCodEAN() : NomenclatureForm(codEanSpec()) {}

// A hidden window just remembers the article, and `beforeShowRead` applies it at the next show.
// With a row in edit the parameter and the rows stay as they are too, because closing the dataset
// would interrupt the edit.
void TfrmArticolCodEAN::setPArticol(const QString &articol)
{
    m_pArticol = articol;
    if (!isVisible() || dataset().isEditing())
        return;
    // The parameter is set before the dataset is closed and opened again, so that the query runs
    // with the new article. The conversion of an empty text to null must match the one in
    // `beforeShowRead`.
    dataset().setParam(u"pArticol"_s, articol.isEmpty() ? QVariant() : QVariant(articol));
    dataset().close();
    dataset().open();
}

void TfrmArticolCodEAN::hideEvent(QHideEvent *event)
{
    NomenclatureForm::hideEvent(event);
    // A spontaneous hide comes from the window system, for instance when the window is minimised,
    // and the rows must still be there when it returns. A row in edit also keeps the dataset open,
    // so that typed values are not dropped.
    if (!event->spontaneous() && !dataset().isEditing())
        dataset().close();
}

TfrmArtAutoriCarte::TfrmArtAutoriCarte() : NomenclatureForm(autoriSpec()) {}

// The rows are let go only when the program itself hides the window and no row is in edit. The
// next show sets the card's article again before reading, so a card moved in the meantime shows
// its own authors.
void TfrmArtAutoriCarte::hideEvent(QHideEvent *event)
{
    NomenclatureForm::hideEvent(event);
    if (!event->spontaneous() && !dataset().isEditing())
        dataset().close();
}

void registerArticleSideLists()
{
    // These six need no class of their own, so the spec alone describes the window. The
    // `className` inside each is the name by which other code asks for it, as the "ComenziTipar"
    // button does with `TfrmArticolComInt`.
    for (const NomenclatureSpec &spec : {cheltPrSpec(), tipDealerSpec(), langSpec(), baxareSpec(), comIntSpec(), catalogSpec()})
        ui::registerNomenclature(spec);
    // These two are registered as classes because they override `hideEvent`, and the first also
    // carries the `pArticol` property. The names must stay equal to the `className` in their specs
    // and to the names used by the buttons that open them.
    ui::registerForm<TfrmArticolCodEAN>(u"TfrmArticolCodEAN"_s);
    ui::registerForm<TfrmArtAutoriCarte>(u"TfrmArtAutoriCarte"_s);
}

} // namespace masterdata
