// The components of an article (its bill of materials) and the article picker they are chosen in.

#include "masterdata/article/side/article_side.h"

#include "ui/form_registry.h"
#include "ui/nomenclature_decl.h"

namespace masterdata {

using namespace Qt::StringLiterals;
using ui::EditableDataset;
using ui::NomenclatureColumn;
using ui::NomenclatureForm;
using ui::NomenclatureSpec;

namespace {

// What a component article appended in the picker takes from the card's article.
const char *const takenFromCard[] = {"um", "proc_tva", "grupa_articol", "da_nu_stocabil", "cod_art", "rotunjire_lei",
                                     "proc_subventie", "conts_cump", "conta_cump", "conts_chelt", "conta_chelt",
                                     "conts_venit", "conta_venit", "data_aparitie"};

// The next component number: one past the highest the article holds, so a number freed by a
// delete is never given again to another component.
int nextScv(const EditableDataset &ds)
{
    // A missing column gives -1, the loop does not run and the result is 1, as for an article
    // without components. Only loaded rows count: with 1, 2 and 5 present the next number is 6.
    const int col = ds.indexOf(u"scv"_s);
    int highest = 0;
    for (int r = 0; col >= 0 && r < ds.rowCount(); ++r)
        if (!ds.isNull(r, col))
            highest = std::max(highest, int(ds.integer(r, col)));
    return highest + 1;
}

NomenclatureSpec componentSpec()
{
    ui::DatasetSpec data = ui::table(u"articol_component"_s,
                                     u"select * from articol_component where articol = :articol order by articol, scv"_s);
    // Component numbers start again at 1 in each article, so a row is identified only by article
    // and number together.
    data.keys = {u"articol"_s, u"scv"_s};
    return {
        .className = u"TfrmArticol_component"_s,
        .caption = u"frmArticol_component"_s,
        .data = data,
        .columns = {{.field = u"scv"_s, .caption = u"Scv"_s},
                    ui::pickerColumn(u"articol_component"_s, u"ArticolComponent"_s, u"TfrmArticolC"_s, {u"articol"_s},
                                     {u"articol_component"_s}),
                    {.field = u"cant"_s, .caption = u"Cant"_s}},
        .inactiveFilter = false,
        .beforeShowRead = [](NomenclatureForm &f) { followArticleCard(f); },
        .setup = [](NomenclatureForm &f) {
            // Until a card is followed the parameter is null, and in SQL a comparison with null
            // matches no row, so the window opens empty rather than failing on an unbound
            // parameter.
            f.dataset().setParam(u"articol"_s, QVariant());
            f.dataset().onNewRecord = [](EditableDataset &ds) {
                // The number is computed from the rows already held, and the quantity starts at 1;
                // both are only starting values.
                ds.setField(u"scv"_s, nextScv(ds));
                ds.setField(u"cant"_s, 1);
            };
        },
    };
}

NomenclatureSpec articolCSpec()
{
    // A copy of the shared column, so the changed caption stays within this window.
    NomenclatureColumn inactiv = ui::inactiv();
    inactiv.caption = u"inactiv"_s;
    return {
        .className = u"TfrmArticolC"_s,
        .caption = u"frmArticolC"_s,
        .data = ui::table(u"articol"_s, u"select * from articol order by articol"_s),
        .columns = {{.field = u"articol"_s, .caption = u"articol"_s, .width = 260},
                    {.field = u"pret_amanunt"_s, .caption = u"pret_cu_tva"_s},
                    {.field = u"cod_art"_s, .caption = u"cod_art"_s},
                    inactiv},
        .setup = [](NomenclatureForm &f) {
            // The card is looked up at each append and not captured, since it may be built after
            // this window. Without a current card row the new article simply starts without these
            // values.
            f.dataset().onNewRecord = [](EditableDataset &ds) {
                EditableDataset *card = articleCardRow();
                if (!card || !card->isOpen() || card->current() < 0)
                    return;
                for (const char *name : takenFromCard) {
                    const QString field = QLatin1String(name);
                    // Both sides are checked, so a name that either dataset lacks is passed over.
                    // The article's own name is not in the list and has to be entered.
                    if (card->hasField(field) && ds.hasField(field))
                        ds.setField(field, card->field(field));
                }
            };
        },
    };
}

} // namespace

// Both windows are registered together because the component column names its picker by the class
// name "TfrmArticolC"; the two strings must stay equal.
void registerArticleComponentForms()
{
    ui::registerNomenclature(componentSpec());
    ui::registerNomenclature(articolCSpec());
}

} // namespace masterdata
