#pragma once

#include "ui/nomenclature_form.h"

class QLabel;
class QPushButton;

namespace masterdata {

// One article as a single grid row whose columns each operator arranges: every opening restores
// the operator's newest layout of the grid key "ArticolUpdate" (columns the design lacks are
// taken from the article's row, design columns the layout leaves out are dropped), and
// "PersonalizareActualizare" opens the layout store on it. A row appended here is a new article.
// The article list opens it through `showForArticle`.
class TfrmArticolUpdate : public ui::NomenclatureForm {
    Q_OBJECT
public:
    static constexpr const char *gridKey = "ArticolUpdate";
    static constexpr const char *noLayoutMessage = "Nu aveti creat Style implicit la ArticolUpdate!";
    static constexpr const char *warningText =
        "ATENTIE la Personalizare!!! Coloane obligatorii : articol, um, proc_tva";

    TfrmArticolUpdate();

    QLabel *warningLabel() const { return m_warning; }
    QPushButton *btnPersonalizareActualizare() const { return m_personalizare; }
    // The grid's columns as designed, before any layout.
    const QList<ui::ColumnSpec> &designColumns() const { return m_design; }

    // The list's opening: the row of that article (none for an empty name), shown modally.
    Q_INVOKABLE void showForArticle(const QString &articol);
    // The same without the modal loop: the dataset is closed and its parameter set; the next show
    // reads it.
    void setArticol(const QString &articol);
    void PersonalizareActualizareClick();
    // Puts the operator's newest layout on the grid; without one the message, and the design.
    void restoreLayout();

protected:
    void FormShow() override;

private:
    QLabel *m_warning = nullptr;
    QPushButton *m_personalizare = nullptr;
    QList<ui::ColumnSpec> m_design;
};

void registerArticleUpdateForms();

} // namespace masterdata
