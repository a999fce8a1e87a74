#pragma once

// The client-side SQL of the stock analyses.

namespace analyses::stock {

// Current stock by batch with its article, customer order, holder and locations; without
// "Stoc zero" the batches holding stock of articles in the master.
extern const char *const TfrmAnaliza_Stoc_map_Query;
// "Stoc zero": every batch whose stock is 0 or empty, articles missing from the master included.
extern const char *const TfrmAnaliza_Stoc_map_StocZero_Query;
// Stock at data_list.data_sf per warehouse and article at the average purchase price.
extern const char *const TfrmAnaliza_Stoc_La_Data_PM_Query;
// Current stock per warehouse and article at the sale price, with the quantities of open orders.
extern const char *const TfrmAnalizaStocCurentInPretDeVanzare_Query;
// Stock against the sales of the last 10 ... 120 days and the days it lasts.
extern const char *const TfrmAnalizaEpuizareStoc_Query;
// The open batches of :magazie_sursa and :articol.
extern const char *const TfrmAnalizaEpuizareStoc_Detail_Query;
// Stock of one article (:pArticol) per consignment holder.
extern const char *const TfrmUJ_Stoc_Curent_Query;

} // namespace analyses::stock
