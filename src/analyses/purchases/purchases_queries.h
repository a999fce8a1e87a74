#pragma once

// The client-side SQL of the purchase analyses.

namespace analyses::purchases {

// Lines of the period's documents followed by a payment, with what their document, line, internal
// order and partner add; by article.
extern const char *const TfrmAnaliza_cumparari_Query;
// Supplier-invoice lines of the period with their value and destination activity.
extern const char *const TfrmCumparari_articole_activitati_Query;
// Goods-receipt lines of the period with their markup.
extern const char *const TfrmAnalizaNirCuAdaos_Query;
// The distinct warehouses of those lines (an empty warehouse last).
extern const char *const TfrmAnalizaNirCuAdaos_MagSursa_Query;

} // namespace analyses::purchases
