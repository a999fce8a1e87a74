/*
 * Holds the SQL of the pivot analyses, which pivot_forms.cpp copies into its specs. The aliases
 * are part of the contract: the pivot fields find their columns by these names, and the year,
 * month and day parts are cast to integer for that use. Some queries limit the period through
 * named date placeholders, the others leave it to data_list or to the view they read. The markup
 * percentages divide through nullif, so a zero cost or sale gives null and no error: a markup of
 * 30 on a cost of 120 and a sale of 150 gives 25.00 and 20.00.
 */
#include "analyses/pivot/pivot_queries.h"

namespace analyses::pivot {

// Collectable lines of the data_list period, cancelled documents left out.
const char *const vanzariPivotQuery = R"(
select v.*
  from view_doc_poz v
 where v.urm_incasare
   and v.data_anulare is null
)";

// Sold lines of the data_list period with their markup, the largest sales first.
const char *const vanzariAdaosPivotQuery = R"(
select x.*, row_number() over (order by x.val_vanzare desc) as top_valvanz
  from (select a.articol, a.cod_bare, a.um, a.cant, a.cant_stoc,
               a.val_stoc_pret_vinzare_lei as val_vanzare,
               a.val_stoc_pret_intrare_lei as val_stoc,
               a.val_adaos_lei as val_adaos,
               cast(a.val_adaos_lei / nullif(a.val_stoc_pret_intrare_lei, 0) * 100 as numeric(18,2)) as proc_adaos_stoc,
               cast(a.val_adaos_lei / nullif(a.val_stoc_pret_vinzare_lei, 0) * 100 as numeric(18,2)) as proc_adaos_fact,
               a.grupa_articol, a.partener, a.gr_partener,
               a.data_doc, a.tip_doc, a.nr_doc, a.scv,
               extract(day from a.data_doc)::integer as doc_zi,
               extract(month from a.data_doc)::integer as doc_luna,
               extract(year from a.data_doc)::integer as doc_an,
               dl.data_incep, dl.data_sf
          from view_adaos a
          join data_list dl on true
         where a.urm_incasare) x
 order by x.val_vanzare desc
)";

// The journal register by registration date.
const char *const registruJurnalPivotQuery = R"(
select r.*, d.partener, d.eu_punct_lucru, d.magazie_sursa,
       extract(month from r.data_doc)::integer as doc_luna,
       extract(year from r.data_doc)::integer as doc_an,
       extract(month from r.data_reg_jurnal)::integer as reg_luna,
       extract(year from r.data_reg_jurnal)::integer as reg_an
  from reg_jurnal r
  left join doc d on d.data_doc = r.data_doc and d.tip_doc = r.tip_doc and d.nr_doc = r.nr_doc
 where r.data_reg_jurnal between cast(:pDataIncep as date) and cast(:pDataSf as date)
)";

// The text has no date condition and no placeholder, so any limit on the period has to come from
// the view itself. Since the columns are taken with a star, the view must go on supplying those
// the cost-centre form declares: conts, conta, gr_chelt_ven_postc, loc, val_chelt, articol and
// data_doc. Renaming one of them in the view breaks the form without any change here. The sort
// follows the first two row fields of that form.
const char *const cheltCentreCostPivotQuery = R"(
select * from view_postc_suport_colect order by conts, conta
)";

// Here too the period is left to the view, and the form names no date parameters; a placeholder
// added to this text would need startParam and endParam in its spec. The view must supply cv,
// grupa, activitate, gr_chelt_ven_postc, an, luna and val_ron, which the form places as rows,
// columns and data. The year is compared before the month, so December 2023 comes before January
// 2024.
const char *const turismCheltVenCumulatQuery = R"(
select * from view_chelt_ven_cumulat_grupa_activitate_turism order by an, luna, grupa, activitate, cv
)";

// Expenses and revenues of the bookings (internal orders) by the month their booking ends, in EUR
// by the latest EUR rate on or before the document's date (4.5 only when there is none) and in lei.
const char *const turismProfitDestinatiiQuery = R"(
with per as (select cast(:pDataIncep as date) as d1, cast(:pDataSf as date) as d2),
sume as (
    select ci.com_int, d.data_doc, d.moneda, d.curs,
           case when d.tip_doc in ('FactFI', 'AVZ_F') and dp.conts in ('471', '628') then dp.cant * dp.pret end as chelt,
           case when d.tip_doc in ('FactCI', 'FactINT') and coalesce(a.conts_venit, '') in ('472', '704')
                then dp.cant * dp.pret end as ven
      from doc d
      join doc_poz dp on dp.data_doc = d.data_doc and dp.tip_doc = d.tip_doc and dp.nr_doc = d.nr_doc
      join articol a on a.articol = dp.articol
      join com_int ci on ci.com_int = coalesce(dp.com_int, d.com_int)
      cross join per
     where d.data_anulare is null
       and d.tip_doc in ('FactFI', 'AVZ_F', 'FactCI', 'FactINT')
       and (ci.data_sf between per.d1 and per.d2 or (ci.data_sf < per.d1 and d.data_doc between per.d1 and per.d2))
    union all
    select ci.com_int, d.data_doc, d.moneda, d.curs,
           case when td.plata_c or td.plata_b then d.val_mon end,
           case when td.incasare_c or td.incasare_b then d.val_mon end
      from doc d
      join tip_doc td on td.tip_doc = d.tip_doc
      join com_int ci on ci.com_int = d.com_int
      join cont_fix cf on cf.conts = d.conts_direct_coresp
                      and cf.functionalitate_conts in ('Turism Furnizori', 'Turism Clienti')
      cross join per
     where td.da_nu_direct
       and d.data_anulare is null
       and (ci.data_sf between per.d1 and per.d2 or (ci.data_sf < per.d1 and d.data_doc between per.d1 and per.d2))
),
eur as (
    select s.*,
           case when s.moneda = 'EUR' then 1
                else s.curs / coalesce((select c.curs_bnr from curs c
                                         where c.moneda = 'EUR' and c.data_curs <= s.data_doc and c.curs_bnr > 0
                                         order by c.data_curs desc limit 1), 4.5) end as factor_eur
      from sume s
)
select extract(year from ci.data_sf)::integer as an,
       extract(month from ci.data_sf)::integer as luna,
       case when ci.com_int_sup is not null then 'CIRCUIT' end as tip_rezervare,
       case when ci.com_int_sup is not null then ci.com_int_sup || ' ' || coalesce(ci.den_comanda, '')
            else ci.tara_destinatie end as tara_destinatie,
       case when ci.com_int_sup is not null then null else ci.oras_destinatie end as oras_destinatie,
       round(sum(e.chelt * e.factor_eur)) as cheltuieli,
       round(sum(e.ven * e.factor_eur)) as venituri,
       round(sum(e.chelt * e.curs)) as cheltuieli_lei,
       round(sum(e.ven * e.curs)) as venituri_lei,
       round(coalesce(sum(e.ven * e.factor_eur), 0) - coalesce(sum(e.chelt * e.factor_eur), 0)) as profit,
       round(coalesce(sum(e.ven * e.curs), 0) - coalesce(sum(e.chelt * e.curs), 0)) as profit_lei
  from eur e
  join com_int ci on ci.com_int = e.com_int
 group by 1, 2, 3, 4, 5
 order by 1, 2, 4, 5
)";

// Offer requests with the agent's and the company's profit: without a destination document the
// agent's markup over the article's last purchase price; with one, the destination's markup over
// the stock price the request line keeps. A markup of 100 leaves the profits empty.
const char *const cereriDeOfertaQuery = R"(
select y.*,
       y.val_cu_disc_fara_tva_mon - y.val_stoc_mon / nullif(1 - y.proc_adaos_comercial / 100, 0) as profit_agent_mon,
       y.val_cu_disc_fara_tva_lei - y.val_stoc_lei / nullif(1 - y.proc_adaos_comercial / 100, 0) as profit_agent_lei,
       y.val_stoc_mon * (1 / nullif(1 - y.proc_adaos_comercial / 100, 0) - 1) as profit_firma_mon,
       y.val_stoc_lei * (1 / nullif(1 - y.proc_adaos_comercial / 100, 0) - 1) as profit_firma_lei
  from (select x.*,
               x.cant * x.pret_stoc_mon as val_stoc_mon,
               x.cant * x.pret_stoc_lei as val_stoc_lei,
               x.val_cu_disc_fara_tva_mon * (1 + x.proc_tva / 100) as val_cu_disc_cu_tva_mon,
               x.val_cu_disc_fara_tva_mon * x.curs as val_cu_disc_fara_tva_lei
          from (select d.data_doc, d.tip_doc, d.nr_doc, dp.scv, d.moneda, d.curs, d.partener, d.emitent,
                       dp.articol, a.grupa_articol, dp.cant, dp.pret, dp.proc_tva,
                       extract(year from d.data_doc)::integer as an,
                       extract(month from d.data_doc)::integer as luna,
                       extract(day from d.data_doc)::integer as zi,
                       dd.data_doc_dest as data_destinatie, dd.tip_doc_dest, dd.nr_doc_dest,
                       case when dd.nr_doc_dest is null then av.proc_adaos_comercial else dest.proc_gar end
                           as proc_adaos_comercial,
                       case when dd.nr_doc_dest is null then ua.pret / d.curs else dp.cant_refuzata end as pret_stoc_mon,
                       case when dd.nr_doc_dest is null then ua.pret else dp.cant_refuzata * d.curs end as pret_stoc_lei,
                       dp.cant * dp.pret * (1 - coalesce(dp.proc_discont_emitent, 0) / 100) as val_cu_disc_fara_tva_mon
                  from doc d
                  join doc_poz dp on dp.data_doc = d.data_doc and dp.tip_doc = d.tip_doc and dp.nr_doc = d.nr_doc
                  join articol a on a.articol = dp.articol
                  left join agent_vanzare av on av.emitent = d.emitent
                  left join (select distinct data_doc, tip_doc, nr_doc, data_doc_dest, tip_doc_dest, nr_doc_dest
                               from v_doc_poz_cu_doc_destinatie) dd
                         on dd.data_doc = d.data_doc and dd.tip_doc = d.tip_doc and dd.nr_doc = d.nr_doc
                  left join doc dest on dest.data_doc = dd.data_doc_dest and dest.tip_doc = dd.tip_doc_dest
                                    and dest.nr_doc = dd.nr_doc_dest
                  left join lateral (select r.pret
                                       from doc_poz r
                                       join tip_doc t on t.tip_doc = r.tip_doc
                                      where t.stoc_intrare and r.articol = dp.articol
                                      order by r.data_doc desc, r.nr_doc desc, r.scv desc
                                      limit 1) ua on true
                 where d.tip_doc = 'CerOfC'
                   and d.data_doc between cast(:data_incep as date) and cast(:data_sf as date)) x) y
 order by y.data_doc, y.nr_doc, y.scv
)";

} // namespace analyses::pivot
