#pragma once

// The client-side SQL of the receivables analyses. Amounts come from the views in the document's
// currency; the lei, revalued and reporting-currency conversions are numeric(18,2).

namespace analyses::receivables {

// Open documents of today with forecasts, sales location and conversions; rows with a
// remainder or a forecast collection or payment.
extern const char *const TfrmAnaliza_Rest_de_Incasat_Query;
// Every document of one partner (:ppartener) as of today.
extern const char *const TfrmRestIncPlCrt_Query;
// Open documents and advances at the cut-off of data_list, with the card-payment mark, the
// partner's accounts in the document's currency and the guarantee due date.
extern const char *const TfrmAnaliza_Rest_de_Incasat2_Query;
// Open documents aged by days past the due date.
extern const char *const TfrmAnaliza_rest_IncPl_per_scad_Query;
// The same cumulated per partner and document kind.
extern const char *const TfrmAnaliza_rest_IncPl_per_scad_cumulat_Query;
// Open receivables per partner and per_analiza interval since issue (partners netting to 0 left out).
extern const char *const TfrmAnaliza_RestIncPl_PerEmitere_Cumulat_Query;
// Open receivables per document and per_analiza interval since issue.
extern const char *const TfrmAnalizaRestDeIncasat_PerZileDeLaEmitere_Query;
// Open receivables in fixed buckets since issue: 1-30, 31-60, 61-90, over 90 days.
extern const char *const TfrmAnalizaRestDeIncasat_PerEmitere_Flasher_Query;
// Credit limits against exposure.
extern const char *const TfrmAnalizaLimitaCreditare_Query;

} // namespace analyses::receivables
