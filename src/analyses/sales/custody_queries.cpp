#include "analyses/sales/custody_queries.h"

namespace analyses::sales {

// Stock per article and batch at data_list.data_sf.
const char *const anmStocLaDataSnapshot = R"(
create temporary table stoc_la_data on commit drop as
select data_sf, articol, lot, grupa_articol, producator, sum(cant_sold) as cant_sold
  from view_stoc_la_data
 group by articol, lot, data_sf, grupa_articol, producator
)";

// Per stockable article and batch: the opening stock (the snapshot), the period's NIR receipt
// lines that are their own batch, and the period's lines that took goods to customers with the
// supplier document of their batch. On one day the receipt comes before the sales.
const char *const TfrmAnalizaVanzariANM_Query = R"(
select x.*
  from (select v.articol, r.lot, v.data_doc as data_sortare,
               v.data_doc, v.tip_doc, v.nr_doc, v.scv,
               v.partener, v.partener_corect, cast(p.tip_dealer as varchar(15)) as tip_dealer,
               v.cant_stoc, null::numeric as cant_i, null::numeric as cant_sold,
               sd.partener as furnizor, s.nr_doc_sursa as nr_doc_furn, s.data_doc_sursa as data_doc_furn,
               a.grupa_articol, a.producator,
               v.data_incep_list, v.data_sf_list
          from view_adaos_intermed v
          join articol a on a.articol = v.articol
          left join partener p on p.partener = v.partener
          left join doc_poz r on r.data_doc = v.data_doc_init and r.tip_doc = v.tip_doc_init
                             and r.nr_doc = v.nr_doc_init and r.scv = v.scv_init
          left join nir_poz_doc_sursa_poz s on s.data_doc = r.data_doc and s.tip_doc = r.tip_doc
                                           and s.nr_doc = r.nr_doc and s.scv = r.scv
          left join doc sd on sd.data_doc = s.data_doc_sursa and sd.tip_doc = s.tip_doc_sursa
                          and sd.nr_doc = s.nr_doc_sursa
         where a.da_nu_stocabil
        union all
        select dp.articol, dp.lot, dp.data_doc,
               dp.data_doc, 'NIR'::varchar(7), dp.nr_doc, dp.scv,
               null, null, null,
               null, dp.cant, null,
               sd.partener, s.nr_doc_sursa, s.data_doc_sursa,
               a.grupa_articol, a.producator,
               dl.data_incep, dl.data_sf
          from data_list dl
          join doc_poz dp on dp.tip_doc = 'NIR'
                         and dp.data_doc between (select l.data_incep from data_list l) and (select l.data_sf from data_list l)
          join doc d on d.data_doc = dp.data_doc and d.tip_doc = dp.tip_doc and d.nr_doc = dp.nr_doc
          join articol a on a.articol = dp.articol
          left join nir_poz_doc_sursa_poz s on s.data_doc = dp.data_doc and s.tip_doc = dp.tip_doc
                                           and s.nr_doc = dp.nr_doc and s.scv = dp.scv
          left join doc sd on sd.data_doc = s.data_doc_sursa and sd.tip_doc = s.tip_doc_sursa
                          and sd.nr_doc = s.nr_doc_sursa
         where d.data_anulare is null
           and a.da_nu_stocabil
           and coalesce(dp.data_doc_init, dp.data_doc) = dp.data_doc
           and coalesce(dp.tip_doc_init, dp.tip_doc) = dp.tip_doc
           and coalesce(dp.nr_doc_init, dp.nr_doc) = dp.nr_doc
           and coalesce(dp.scv_init, dp.scv) = dp.scv
        union all
        select o.articol, o.lot, o.data_sf,
               null, null, null, null,
               null, null, null,
               null, null, o.cant_sold,
               null, null, null,
               o.grupa_articol, o.producator,
               dl.data_incep, dl.data_sf
          from pg_temp.stoc_la_data o
         cross join data_list dl) x
 order by x.articol, x.lot, x.data_sortare, x.tip_doc desc
)";

// The shelf price is the article's retail price, else its net price with VAT; the entry price is
// the net price less the supplier's discount on the batch's receipt line.
const char *const TfrmAnalizaVanzariPeFurnizoriCumulatPeProduse_Query = R"(
select g.furnizor, g.articol, g.grupa_articol, g.cod_art, g.cod_la_producator, g.um,
       g.isbn_carte, g.autor_carte, g.an_aparitie_carte,
       g.pret, g.pret_vanz_lei, g.proc_tva, g.rabat_i,
       g.cant,
       round(g.pret_vanz_lei * (1 - g.rabat_i / 100), 4) as pret_intrare,
       round(g.pret_vanz_lei * (1 - g.rabat_i / 100) * g.cant, 2) as val_intrare,
       g.data_incep_list, g.data_sf_list
  from (select v.furnizor, v.articol, a.grupa_articol, a.cod_art, a.cod_la_producator, a.um,
               a.isbn_carte, a.autor_carte, a.an_aparitie_carte,
               round(coalesce(a.pret_amanunt, a.pret_vanz_lei * (1 + a.proc_tva / 100)), 2) as pret,
               a.pret_vanz_lei, a.proc_tva, coalesce(v.rabat_i, 0) as rabat_i,
               dl.data_incep as data_incep_list, dl.data_sf as data_sf_list,
               sum(v.cant_stoc) as cant
          from view_adaos v
          join articol a on a.articol = v.articol
         cross join data_list dl
         where a.da_nu_stocabil
           and v.magazie_sursa is distinct from 'AB'
         group by v.furnizor, v.articol, a.grupa_articol, a.cod_art, a.cod_la_producator, a.um,
                  a.isbn_carte, a.autor_carte, a.an_aparitie_carte,
                  round(coalesce(a.pret_amanunt, a.pret_vanz_lei * (1 + a.proc_tva / 100)), 2),
                  a.pret_vanz_lei, a.proc_tva, coalesce(v.rabat_i, 0), dl.data_incep, dl.data_sf
        having sum(v.cant_stoc) <> 0) g
 order by g.furnizor, g.articol
)";

// Issued or not, a customer invoice of the period with a stockable line must be issued and
// booked into stock; one without lines (none under its own key) must be issued. An invoice made
// from a customer delivery note is left out: the note moved the goods.
const char *const dsDocNeoperate_Query = R"(
select d.data_doc, d.tip_doc, d.nr_doc, d.partener, d.val_mon, d.data_listare, d.data_stoc
  from doc d
 where d.tip_doc = 'FactCI'
   and d.data_anulare is null
   and d.data_doc between (select l.data_incep from data_list l) and (select l.data_sf from data_list l)
   and (((d.data_stoc is null or d.data_listare is null)
         and exists (select 1
                       from doc_poz dp
                       join articol a on a.articol = dp.articol
                      where dp.data_doc = d.data_doc and dp.tip_doc = d.tip_doc and dp.nr_doc = d.nr_doc
                        and a.da_nu_stocabil))
        or (d.data_listare is null
            and not exists (select 1
                              from doc_poz dp
                             where dp.data_doc = d.data_doc and dp.tip_doc = d.tip_doc and dp.nr_doc = d.nr_doc)))
   and not exists (select 1
                     from doc_creare c
                    where c.data_doc = d.data_doc and c.tip_doc = d.tip_doc and c.nr_doc = d.nr_doc
                      and c.tip_doc_sursa = 'AVZ_C')
 order by d.data_doc, d.tip_doc, d.nr_doc
)";

} // namespace analyses::sales
