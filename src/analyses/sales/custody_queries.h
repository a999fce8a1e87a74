#pragma once

namespace analyses::sales {

// The medicines-agency report: the stock snapshot at data_list.data_sf as a temporary table of
// the connection (dropped at the end of the transaction), then the report over it.
extern const char *const anmStocLaDataSnapshot;
extern const char *const TfrmAnalizaVanzariANM_Query;

// Goods in custody sold in the data_list period, per supplier and article, at the entry price.
extern const char *const TfrmAnalizaVanzariPeFurnizoriCumulatPeProduse_Query;
// The period's customer invoices not issued or not booked into stock.
extern const char *const dsDocNeoperate_Query;

} // namespace analyses::sales
