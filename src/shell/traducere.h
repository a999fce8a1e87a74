#pragma once

#include <QWidget>

namespace shell {

// Replaces the captions of a form's buttons, labels, group boxes, check boxes, tab sheets and grid
// columns by their translation into the operator's language, from table den_frm_lang.
class TTraducere {
public:
    // Translates the widgets of lclForma (nothing for a null form). Reads the table on every call.
    void Traducere(QWidget *lclForma);
};

// The shared translator.
TTraducere &frmTRaducere();

// Makes ui::translateForm translate forms whenever the operator has a language.
void installTranslator();

} // namespace shell
