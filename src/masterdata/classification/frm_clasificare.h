#pragma once

#include "ui/nomenclature_form.h"

#include <QColor>

class QFrame;

namespace masterdata {

// The code tables the articles point to: units of measure, cost types, languages, commission
// classes, customs positions, the article-group tree, price groups, colours, accounting groups,
// green-tax classes with their values, brands, the groups of the VAT declaration and excise classes.

// The next excise code: one more than the highest code; null while there is none.
inline constexpr const char *nextAccizaSql = "select max(acciza_id) + 1 as acciza_id from acciza";

// Units of measure; a show puts the focus into the filter row under the second column.
class TfrmUm : public ui::NomenclatureForm {
    Q_OBJECT
public:
    TfrmUm();

protected:
    void FormShow() override;
};

// Colours; a panel shows the colour of the current row's code (six hexadecimal digits RRGGBB).
class TfrmCuloare : public ui::NomenclatureForm {
    Q_OBJECT
public:
    TfrmCuloare();
    QFrame *colourPanel() const { return m_panel; }
    QColor panelColour() const;

private:
    // After each move to another row: the row's colour, the button face for an empty code; a code
    // that is no colour is told and the panel keeps the colour it had.
    void previewColour();

    QFrame *m_panel = nullptr;
};

// Registers every form of the article code tables.
void registerClassificationForms();

} // namespace masterdata
