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
    void CursClick();

protected:
    void FormShow() override;

private:
    ui::DateEdit *m_dataCurs = nullptr;
};

// The stored rates of one currency, newest first.
class TfrmCurs : public ui::NomenclatureForm {
    Q_OBJECT
public:
    TfrmCurs();
    // Shows the rates of a currency; an open window reads them again at once.
    void showCurrency(const QString &moneda);
};

void registerMoneyForms();

} // namespace masterdata
