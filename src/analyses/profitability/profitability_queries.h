#pragma once

// The queries of the cost and result analyses, as constant text; values are bound parameters.
namespace analyses::profitability {

extern const char *const postcRulajDetQuery;
extern const char *const bgcontaIfrsRun;
extern const char *const suportColectLocQuery;
extern const char *const suportColectLocCumulatQuery;
extern const char *const cursEurQuery;
extern const char *const profitSiPierdereQuery;
extern const char *const balantaCentreCostQuery;
extern const char *const cheltuieliAnualeQuery;
extern const char *const brandGrupeRun;
extern const char *const avanzBrandQuery;
extern const char *const balantaChVenAnticipateQuery;
extern const char *const profitAgentiVanzareQuery;
extern const char *const disponibilRun;
extern const char *const disponibilQuery;
extern const char *const disponibilCursuriQuery;
extern const char *const disponibilCursuriLipsaQuery;

// The cost-centre columns of the profitability per cost centre, in their order.
extern const char *const costCentreColumns[];
extern const int costCentreColumnCount;

} // namespace analyses::profitability
