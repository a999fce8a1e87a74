#pragma once

#include <QString>

// Queries of the holding analyses over the consolidation database. The company key and the dates
// are bound parameters.
namespace analyses::holding {

extern const QString TfrmAnalizaHoldingStocFaraPret_Query;
extern const QString TfrmAnalizaHoldingStocFaraPretCuRez_Query;
extern const QString TfrmAnalizaStocCurentHolding_Query;
extern const QString TfrmAnalizaStocLaDataHolding_Query;
extern const QString TfrmAnalizaCumparariHolding_Query;
extern const QString TfrmAnalizaContracteVanzariHolding_Query;
extern const QString TfrmAnalizaAdaosHolding_Query;
extern const QString TfrmAnalizaProfitSiPierdereHolding_Query;
extern const QString TfrmAnalizaProfitSiPierdereHolding_Curs;
// The contracts of the receivables per client contract and, for every contract at once, their
// invoices and the financial documents that settle them.
extern const QString RestIncContrC_Contracte;
extern const QString RestIncContrC_Facturi;
extern const QString RestIncContrC_DocFin;

} // namespace analyses::holding
