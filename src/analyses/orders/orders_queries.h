#pragma once

// The client-side SQL of the internal-order analyses.

namespace analyses::orders {

// Customer and supplier invoices issued from :pDataS on, not cancelled, with their internal order,
// revenues or expenses in lei and the open remainder (each amount null read as 0).
extern const char *const TfrmAnaliza_Doc_Comenzi_Query;
// The settlements of the same invoices, shown under each invoice.
extern const char *const TfrmAnaliza_Doc_Comenzi_DocFin_Query;
// Invoice lines with their settlements and the order's dates.
extern const char *const TfrmAnaliza_Doc_Articole_Comenzi_Query;
// The same by order with revenues, expenses, remainders and the due date of the order's supplier
// invoice.
extern const char *const TfrmAnaliza_Doc_Comenzi_sum_Query;
// The supplier invoice behind an order: documents of a type followed by a payment with the date
// :data_doc_furn and the number :nr_doc_furn.
extern const char *const TfrmAnaliza_Doc_Comenzi_sum_FactFurn_Query;
extern const char *const TfrmAnaliza_Doc_Comenzi_sum_Scadenta_Update;
// Bank and cash collections and payments of the data_list period allocated to internal orders,
// and the advances not allocated.
extern const char *const TfrmAnalizaIncPl_Comenzi_Query;
// Financial documents by internal order with their value in lei at the national bank's rate of
// the document's day.
extern const char *const TfrmAnaliza_Inc_pl_Comenzi_Query;
// Material consumption of the data_list period by internal order.
extern const char *const TfrmConsumuriMaterialePeComenzi_Query;

} // namespace analyses::orders
