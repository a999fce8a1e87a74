#pragma once

#include "ui/nomenclature_form.h"

namespace masterdata {

// A window of the article list that shows the rows of one article: each opening reads them for
// the article the list is on, then shows the window modally.
class ArticleViewForm : public ui::NomenclatureForm {
    Q_OBJECT
public:
    ArticleViewForm(const ui::NomenclatureSpec &spec, const QString &param);

    Q_INVOKABLE void showForArticle(const QString &articol);
    // The reading of an opening, without the modal loop.
    void readArticle(const QString &articol);

private:
    QString m_param;
};

// The queries of the two sheets the views need code for.
extern const char *const fisaMagArtQuery;
extern const char *const ultimaAparitieQuery;

void registerArticleViewForms();

} // namespace masterdata
