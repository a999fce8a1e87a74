#pragma once

// The windows of the article's side tables, opened from the article card's buttons, and the
// suppliers' catalogue the card takes articles over from.

#include "ui/nomenclature_form.h"

#include <QVariantMap>
#include <optional>

namespace masterdata {

// The article card's row, when the card has been built; nullptr otherwise.
ui::EditableDataset *articleCardRow();
// The article on the card (null when the card has no stored row).
QVariant cardArticol();
// The window's rows follow the card's current article from now on (once the card exists).
void followArticleCard(ui::NomenclatureForm &form);
// Opens the partner list modally with `sourceForm` in its caller label; on "Ok" the chosen
// partner's row as the partner card holds it, otherwise nothing.
std::optional<QVariantMap> pickPartnerFor(QWidget *parent, const QString &sourceForm = {});

// All the windows of the article's side tables.
void registerArticleSideForms();
// Their parts.
void registerArticleSideLists();
void registerArticleComponentForms();
void registerArticlePriceAtSupplierForm();
void registerArticleRecordForms();

} // namespace masterdata
