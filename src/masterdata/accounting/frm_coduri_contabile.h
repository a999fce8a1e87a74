#pragma once

#include "ui/nomenclature_form.h"

namespace masterdata {

// The refusal of a fiscal code other than the company's in its activity codes.
inline constexpr const char *euCaenOtherCodeMessage = "trebuie sa aveti cod_cci declarat in tabela eu";

// How the partner account picker is opened for one row: the analytic accounts of the synthetic
// accounts matching `conts` (a LIKE pattern, "411%") in `moneda` or in Lei.
ui::PickerCall contaPartCall(const QString &conts, const QString &moneda);

// The accounting and fiscal code lists: accounts, journals, VAT, activity codes, SAF-T, customs
// and procurement codes, categories, deposit guarantees, author-rights rules.
void registerAccountingForms();

} // namespace masterdata
