#pragma once

namespace analyses::comparative {

// Every column of each comparative view, one row per key and year, for the data_list period.
inline constexpr const char *Comparativ_Produs_Query = "select * from view_analiza_comparativa_vanzari order by produs,an";
inline constexpr const char *Comparativ_Partener_Query =
    "select * from view_analiza_comparativa_vanzari_partener order by partener,comisionar,an";
inline constexpr const char *Comparativ_Articol_Query = "select * from view_analiza_comparativa_vanzari_articol order by articol,an";
inline constexpr const char *Comparativ_Zile_Query =
    "select * from view_analiza_comparativa_vanzari_z order by produs,an,luna,saptamana";

} // namespace analyses::comparative
