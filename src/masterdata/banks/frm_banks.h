#pragma once

namespace masterdata {

// The work-point picker's refusal for an operator without the right to change work points.
inline constexpr const char *noWorkPointRightMessage = "Sunteti utilizator fara drept schimbare punct de lucru!";

// Central banks, banks, types of bank account and the company's own bank accounts.
void registerBankForms();

} // namespace masterdata
