#pragma once

// The client-side SQL of the financial-document analyses.

namespace analyses::financial {

// The financial documents of the data_list period with the partner's default agent.
extern const char *const TfrmView_analiza_doc_fin_Query;
// The forecast financial documents still ahead.
extern const char *const TfrmView_analiza_doc_fin_previz_curent_Query;
// Every allocation of a collection or payment of the data_list receipts/payments period to a
// commercial document, with both documents' details, the days between them and the lei amounts.
extern const char *const TfrmInc_Pl_Query;
// Collections of the data_list period per sales agent with the agent's commission.
extern const char *const TfrmAnaliza_Incasari_Comisionari_Query;
// Turnover with the group's companies in the data_list period.
extern const char *const TfrmDocIntraGrup_Query;
// The supplier invoices of :pdata_incep to :pdata_sf, a header row (scv 0) and then their lines,
// the payments spread over the lines in proportion to their value with VAT.
extern const char *const TfrmAnalizaFactInPer_Query;
// Payments of supplier invoices in another currency than lei, with the exchange difference they
// realised at the national-bank rates of the invoice's date and the payment's accounting date.
extern const char *const TfrmEvaluareDiferentaDeCursRealizata_Query;
// From every document not created from another one, three levels of the documents created from it.
extern const char *const TfrmAnalizaRelDoc_Query;

} // namespace analyses::financial
