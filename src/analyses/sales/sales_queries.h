#pragma once

// The client-side SQL of the sales analyses, one main query per form (named after the form
// class) and the totals query of the forms that show markup totals. Parameters are named
// (":pDataIncep"); the forms without parameters read their period from data_list.
//
// Percentages are NULL when their divisor is 0. Cumulated forms carry the year as text of four
// characters (an) and the month as text of two (luna, "09").

namespace analyses::sales {

// Sales lines of issued documents followed by a collection, with site and department of the
// cost place, discounts and the value in the reporting currency. Period, currency and rate
// from data_list.
extern const char *const TfrmAnaliza_Vanzari_Query;

// Sold lines with markup, delivery trip, delivery point, green tax and the base document's
// discount; :pDataIncep, :pDataSf (and data_list).
extern const char *const TfrmAnaliza_Vanzari_Produse_Query;
// Cost, sale value, margin and both markup percentages of all turnover lines of the
// data_list period (one row; none when the period has no sales).
extern const char *const TfrmAnaliza_Vanzari_Produse_Totals_Query;

// Sold lines with commercial markup and commission; :pDataIncep, :pDataSf.
extern const char *const Tfrm_Analiza_Vanz_Adaos_Com_Query;

// Invoice and cash-receipt lines of the data_list period with their stock cost, medicine
// codes and the place of the sale; the gross markup of the whole result on every row.
extern const char *const TfrmAnaliza_Vanzari_Produse_Nou_Query;

// Sold lines against the list price per price policy (data_list).
extern const char *const TfrmAnalizaVanzariProdusepePoliticidePret_Query;

// Sales cumulated per article, partner, year and month (data_list).
extern const char *const TfrmAnaliza_Vanzari_Produse_Cumulat_Query;

// Sales of stockable articles cumulated per article, supplier (else producer), year and month,
// every line rounded to 2 decimals before summing; :pDataIncep, :pDataSf (and data_list).
extern const char *const TfrmAnaliza_Vanzari_Produse_Cumulat_Furnizori_Query;

// Turnover (invoices, cash receipts, delivery notes not invoiced) cumulated per article,
// partner, warehouse, year and month, with weight, green tax and average prices (data_list).
extern const char *const TfrmAnaliza_Vanzari_Produse_Cumulat_CifraAfaceri_Query;
// The same totals as TfrmAnaliza_Vanzari_Produse_Totals_Query.
extern const char *const TfrmAnaliza_Vanzari_Produse_Cumulat_CifraAfaceri_Totals_Query;

// Sold lines with the receipt their goods came from (data_list).
extern const char *const TfrmAnaliza_vinzari_produse_NIR_Query;

// Sales per document group (data_list).
extern const char *const TfrmAnalizaVanzariPeGrDoc_Query;

// Auction sales per lot (data_list).
extern const char *const TfrmAnalizaVinzariLicitatii_Query;

// Issued customer invoices of the data_list period cumulated per customer and currency, with
// the customer's creation date and default agent.
extern const char *const TfrmAnalizaVanzariClientiPeDataVechimeClient_Query;

// Customer invoices ('FactCI') per partner, in whole lei, largest first; :pdata_incep,
// :pdata_sfarsit (echoed as data_incep and data_sf).
extern const char *const TfrmTopVanzariClienti_Query;
// The same over supplier invoices ('FactFI').
extern const char *const TfrmTopVanzariFurnizori_Query;

// Turnover per warehouse and article (data_list).
extern const char *const TfrmAnalizaVanzariCumulatePeMagazineProduse_Query;

// Deliveries of the period (data_list).
extern const char *const TfrmAnalizaLivrariInPerioada_Query;

// Deliveries with the currency of the receipt their goods came from (data_list).
extern const char *const TfrmAnalizaLivrariInPerioadaIntrariPeMoneda_Query;

} // namespace analyses::sales
