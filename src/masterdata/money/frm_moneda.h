#pragma once

#include "ui/nomenclature_form.h"

namespace ui {
class DateEdit;
}

namespace masterdata {

// The currencies: the system's currency picker, with the central bank's rate imports.
class TfrmMoneda : public ui::NomenclatureForm {
    Q_OBJECT
public:
    TfrmMoneda();
    ui::DateEdit *cxDataCurs() const { return m_dataCurs; }

    void PreluareCursBNRClick();
    void PreluareToateCursurileBNRClick();
    // Shows the rates window bound to this list's current currency.
    void CursClick();

protected:
    void FormShow() override;

private:
    ui::DateEdit *m_dataCurs = nullptr;
};

// The stored rates of one currency, newest first; opened from the currency list it shows the
// rates of the list's current row.
class TfrmCurs : public ui::NomenclatureForm {
    Q_OBJECT
public:
    TfrmCurs();

protected:
    void hideEvent(QHideEvent *event) override;
};

void registerMoneyForms();

} // namespace masterdata
