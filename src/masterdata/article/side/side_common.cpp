/*
 * Ties the side windows to the article card, which is looked up in the form registry on each call,
 * so every user of articleCardRow must cope with a null.
 */
#include "masterdata/article/side/article_side.h"

#include "masterdata/partner/frm_partener_list.h"
#include "ui/card_form.h"
#include "ui/form_registry.h"

#include <QLabel>

namespace masterdata {

using namespace Qt::StringLiterals;

ui::EditableDataset *articleCardRow()
{
    auto *card = dynamic_cast<ui::CardForm *>(ui::FormRegistry::instance().instanceOf(u"TfrmArticolForma"_s));
    return card ? &card->dataset() : nullptr;
}

QVariant cardArticol()
{
    ui::EditableDataset *ds = articleCardRow();
    if (!ds || !ds->isOpen() || ds->current() < 0)
        return {};
    return ds->field(u"articol"_s);
}

void followArticleCard(ui::NomenclatureForm &form)
{
    ui::EditableDataset *card = articleCardRow();
    // Comparing the master first lets this run before every showing without linking the window
    // again.
    if (card && form.dataset().master() != card)
        form.followMaster(*card, {u"articol"_s});
}

std::optional<QVariantMap> pickPartnerFor(QWidget *parent, const QString &sourceForm)
{
    // The caller label is set before the list opens modally; an empty sourceForm leaves its text
    // as it was.
    if (!sourceForm.isEmpty())
        if (auto *list = qobject_cast<TfrmPartener *>(ui::FormRegistry::instance().get(u"TfrmPartener"_s)))
            list->lblSourceForm()->setText(sourceForm);
    return pickPartener(parent);
}

} // namespace masterdata

namespace masterdata {

void registerArticleSideForms()
{
    registerArticleSideLists();
    registerArticleComponentForms();
    registerArticlePriceAtSupplierForm();
    registerArticleRecordForms();
}

} // namespace masterdata
