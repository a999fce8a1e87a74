/*
 * Holds the SQL that the purchase forms run, with no bound parameters in the text. The
 * supplier-invoice query takes its period from data_list, while the receipt queries select from a
 * view without a filter of their own. Column names are shared with the form declarations.
 */
#include "analyses/purchases/purchases_queries.h"

namespace analyses::purchases {

// The settlement confirmation of a line on an internal order whose settlement is confirmed is
// the order's end; otherwise the line's own confirmation.
const char *const TfrmAnaliza_cumparari_Query = R"(
select v.*,
       p.da_nu_persoana_juridica,
       ci.com_int_sup,
       d.obs_txt, d.doc_id_ext, d.da_nu_tva_la_incasare, d.conts_doc_tva, d.conta_doc_tva,
       dp.doc_poz_id_ext, dp.detaliu_text, dp.doc_poz_id_ext_serviciu, dp.tip_tratare_tva,
       dp.data_incep, dp.data_sf,
       case when ci.data_confirmare_decont is not null then ci.data_sf else dp.data_confirmare end
           as data_confirmare_decont
  from view_doc_poz v
  left join doc d on d.data_doc = v.data_doc and d.tip_doc = v.tip_doc and d.nr_doc = v.nr_doc
  left join doc_poz dp on dp.data_doc = v.data_doc and dp.tip_doc = v.tip_doc and dp.nr_doc = v.nr_doc
                      and dp.scv = v.scv
  left join com_int ci on ci.com_int = v.com_int_doc
  left join partener p on p.partener = v.partener
 where v.urm_plata
 order by v.articol
)";

// Expects one row in data_list: none gives an empty result, and several make the scalar subqueries
// fail. Both period ends are included. The value is rounded per line, so 3 x 1.333 = 3.999 gives
// 4.00, and the line's activity wins over the document's.
const char *const TfrmCumparari_articole_activitati_Query = R"(
select d.partener, dp.articol, dp.cant,
       cast((dp.cant * dp.pret) as numeric(18,2)) as valoare,
       coalesce(dp.activitate, d.activitate) as destinatie,
       dp.data_doc, dp.tip_doc, dp.nr_doc,
       dl.data_incep, dl.data_sf
  from doc_poz dp
  left join doc d on d.data_doc = dp.data_doc and d.tip_doc = dp.tip_doc and d.nr_doc = dp.nr_doc
 cross join data_list dl
 where dp.tip_doc = 'FactFI'
   and dp.data_doc between (select l.data_incep from data_list l) and (select l.data_sf from data_list l)
 order by d.partener, dp.articol, destinatie
)";

const char *const TfrmAnalizaNirCuAdaos_Query = R"(
select * from view_vuzazurarod_nir_cu_adaos order by articol, data_doc, tip_doc, nr_doc
)";

// Distinct folds all null warehouses into one row, hence one note. BonTransferClick reads column
// 0.
const char *const TfrmAnalizaNirCuAdaos_MagSursa_Query = R"(
select distinct magazie_sursa from view_vuzazurarod_nir_cu_adaos order by magazie_sursa
)";

} // namespace analyses::purchases
