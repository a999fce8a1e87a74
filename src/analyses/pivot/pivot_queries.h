/*
 * Declares the SQL texts that pivot_queries.cpp defines and pivot_forms.cpp puts into its specs.
 */
#pragma once

namespace analyses::pivot {

// The extern is needed: a constant pointer at namespace scope is otherwise local to its source
// file. The defining file must include this header for the same reason.
extern const char *const vanzariPivotQuery;
extern const char *const vanzariAdaosPivotQuery;
extern const char *const registruJurnalPivotQuery;
extern const char *const cheltCentreCostPivotQuery;
extern const char *const turismCheltVenCumulatQuery;
// A document not in EUR is converted by its own rate over the euro rate: 100 units at 4.6 with the
// euro at 5.0 have a factor of 0.92 and count as 92 EUR. Rounding comes after the sum. A booking
// that ended before the period enters only with its documents dated within it, yet stands under
// the month it ended in.
extern const char *const turismProfitDestinatiiQuery;
// With a stock value of 80, a markup of 20 and an offer of 110 before VAT, 80 / (1 - 0.20) gives
// 100: the company's profit is 20 and the agent's is the remaining 10.
extern const char *const cereriDeOfertaQuery;

} // namespace analyses::pivot
