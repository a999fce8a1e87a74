#pragma once

#include "ui/nomenclature_form.h"

namespace masterdata {

// The refusal of a fiscal code other than the company's in its activity codes.
inline constexpr const char *euCaenOtherCodeMessage = "trebuie sa aveti cod_cci declarat in tabela eu";

// How the partner account picker is opened for one row: the analytic accounts of the synthetic
// accounts matching `conts` (a LIKE pattern, "411%") in `moneda` or in Lei.
ui::PickerCall contaPartCall(const QString &conts, const QString &moneda);

// A column whose "..." chooses an account in the chart of accounts and copies its synthetic and
// analytic account together into the pair (`contsField`, `contaField`); the caption is the field's
// name when none is given.
ui::NomenclatureColumn accountColumn(const QString &field, const QString &caption, const QString &contsField,
                                     const QString &contaField);
// Both columns of a pair, each of whose buttons copies the whole pair.
QList<ui::NomenclatureColumn> accountPair(const QString &conts, const QString &contsCaption, const QString &conta,
                                          const QString &contaCaption);

// The accounting and fiscal code lists: accounts, journals, VAT, activity codes, SAF-T, customs
// and procurement codes, categories, deposit guarantees, author-rights rules.
void registerAccountingForms();

} // namespace masterdata
