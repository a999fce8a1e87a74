/*
 * Holds the SQL of the internal-order analyses: the lists themselves, the settlements shown under
 * invoices, and the lookup and update behind the due date edit. Column names and parameter names
 * are a contract with the form declarations and their code, so renaming one here means renaming it
 * there. Joins to com_int are left joins, which keeps documents without a known order in the
 * lists.
 */
#include "analyses/orders/orders_queries.h"

namespace analyses::orders {

// The lateral part works out the open amount once for use in both currencies, with nulls counted
// as zero. For a type followed by a collection, 1000 invoiced, 400 collected, 100 in
// val_mon_dimin_negru and 50 in val_mon_inc_previz leave 450, or 2250 at a rate of 5. Other types
// swap the roles of collections and payments. Without a rate the amount in lei is null while the
// rest is still shown.
const char *const TfrmAnaliza_Doc_Comenzi_Query = R"sql(
select doc.data_doc, doc.tip_doc, doc.nr_doc, doc.partener, doc.val_mon, doc.moneda, doc.curs, doc.eu_punct_lucru,
       doc.emitent, doc.operator, doc.com_int, doc.loc, com_int.data_incep, com_int.data_sf, com_int.den_comanda,
       cast(case when tip_doc.urm_incasare then doc.val_mon * doc.curs end as numeric(18,2)) as venituri,
       cast(case when tip_doc.urm_plata then doc.val_mon * doc.curs end as numeric(18,2)) as cheltuieli,
       cast(r.rest as numeric(18,2)) as rest_incasat,
       cast(r.rest * doc.curs as numeric(18,2)) as rest_incasat_lei
  from doc
  join tip_doc on tip_doc.tip_doc = doc.tip_doc
  left join com_int on doc.com_int = com_int.com_int
 cross join lateral (
       select case when tip_doc.urm_incasare
                   then coalesce(doc.val_mon, 0) - coalesce(doc.val_mon_inc, 0) + coalesce(doc.val_mon_pl, 0)
                        - coalesce(doc.val_mon_dimin_negru, 0) + coalesce(doc.val_mon_dimin_rosu, 0)
                        - coalesce(doc.val_mon_inc_previz, 0)
                   else coalesce(doc.val_mon, 0) - coalesce(doc.val_mon_pl, 0) + coalesce(doc.val_mon_inc, 0)
                        - coalesce(doc.val_mon_dimin_negru, 0) + coalesce(doc.val_mon_dimin_rosu, 0)
                        - coalesce(doc.val_mon_pl_previz, 0)
              end as rest) r
 where doc.data_doc >= :pDataS
   and doc.tip_doc in ('FactCI', 'FactFI')
   and doc.data_anulare is null
 order by doc.data_doc, doc.tip_doc, doc.nr_doc
)sql";

// Repeats the date, type and cancellation conditions of the invoice query; change them together,
// or settlements would arrive without their invoice, or invoices without their settlements. The
// leading three columns are the key the grid links on.
const char *const TfrmAnaliza_Doc_Comenzi_DocFin_Query = R"sql(
select v.data_doc, v.tip_doc, v.nr_doc, v.data_doc_fin, v.tip_doc_fin, v.nr_doc_fin, v.val_incasata
  from view_doc_fin_dimin_comp v
  join doc on doc.data_doc = v.data_doc and doc.tip_doc = v.tip_doc and doc.nr_doc = v.nr_doc
 where doc.data_doc >= :pDataS
   and doc.tip_doc in ('FactCI', 'FactFI')
   and doc.data_anulare is null
 order by v.data_doc, v.tip_doc, v.nr_doc, v.data_doc_fin, v.tip_doc_fin, v.nr_doc_fin
)sql";

// Sets no period itself, so the view alone decides which documents appear. The sort keeps a
// partner's orders together, then each line's settlements.
const char *const TfrmAnaliza_Doc_Articole_Comenzi_Query = R"sql(
select view_fact_incasari.*, com_int.data_sf, com_int.data_incep, com_int.com_int_sup
  from view_fact_incasari
  left join com_int on com_int.com_int = view_fact_incasari.com_int
 order by view_fact_incasari.partener, view_fact_incasari.com_int, view_fact_incasari.data_doc,
          view_fact_incasari.tip_doc, view_fact_incasari.nr_doc, view_fact_incasari.scv, view_fact_incasari.data_doc_fin,
          view_fact_incasari.tip_doc_fin, view_fact_incasari.nr_doc_fin
)sql";

// The edit handler reads data_doc_furn and nr_doc_furn from the row to find the invoice, so both
// must stay in the result even if no one looks at them. Orders without a supplier row keep their
// lines, with nulls in those columns.
const char *const TfrmAnaliza_Doc_Comenzi_sum_Query = R"sql(
select v.*, f.furnizor, f.data_doc_furn, f.nr_doc_furn, f.activitate,
       com_int.data_sf, com_int.data_incep, com_int.com_int_sup, f.data_scadenta as data_scadenta_furn
  from view_fact_incasari_actiune v
  left join com_int on com_int.com_int = v.com_int
  left join view_com_int_furn f on f.com_int = v.com_int
 order by v.partener, v.com_int, v.data_doc, v.tip_doc, v.nr_doc, v.scv, v.data_doc_fin, v.tip_doc_fin, v.nr_doc_fin
)sql";

// Returns the full document key because the caller knows only date and number. More than one row
// is a valid answer, which the caller turns into a refusal.
const char *const TfrmAnaliza_Doc_Comenzi_sum_FactFurn_Query = R"sql(
select d.data_doc, d.tip_doc, d.nr_doc, d.data_scadenta
  from doc d
  join tip_doc t on t.tip_doc = d.tip_doc
 where t.urm_plata
   and d.data_doc = :data_doc_furn
   and d.nr_doc = :nr_doc_furn
 order by d.tip_doc
)sql";

// All three key parts are needed: without tip_doc, a document of another type with the same date
// and number would change too.
const char *const TfrmAnaliza_Doc_Comenzi_sum_Scadenta_Update = R"sql(
update doc set data_scadenta = :data_scadenta
 where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc
)sql";

// Splits each payment over the lines of the invoices it settles, then sums by order. A line of 2 x
// 100 plus 19% is 238; on an invoice of 1190 with 595 allocated its share is 238 / 1190 * 595 =
// 119. Without lines the allocation counts, without an allocation the whole payment. The second
// branch adds a partial advance, such as 300 of 1000; an advance equal to the payment is left out,
// as the first branch can already carry the full amount. Union columns match by position. An empty
// data_list gives no rows.
const char *const TfrmAnalizaIncPl_Comenzi_Query = R"sql(
select x.data_doc_fin, x.tip_doc_fin, x.nr_doc_fin, x.data_doc_com, x.tip_doc_com, x.nr_doc_com,
       x.partener, x.com_int, x.data_scadenta, x.da_nu_direct, x.conts_direct_coresp, x.conta_direct_coresp,
       x.grupa, x.moneda, x.banca_casa_debitor, x.cont_banca_eu, x.casa, x.descriere, x.conts_doc, x.conta_doc,
       x.data_incep, x.data_sf,
       sum(x.pl_poz) as pl_poz, sum(x.val_inc_pl) as val_inc_pl
  from (
        select s.*,
               case when s.scv is not null then s.pl_poz_linie
                    when s.nr_doc_com is not null then s.val_alocat
                    else s.val_mon_fin end as val_inc_pl,
               s.pl_poz_linie as pl_poz
          from (
                select f.data_doc as data_doc_fin, f.tip_doc as tip_doc_fin, f.nr_doc as nr_doc_fin,
                       df.data_doc_com, df.tip_doc_com, df.nr_doc_com, f.partener,
                       coalesce(dp.com_int, doc1.com_int, f.com_int) as com_int,
                       doc1.data_scadenta, t.da_nu_direct, f.conts_direct_coresp, f.conta_direct_coresp,
                       t.gr_doc as grupa, f.moneda, coalesce(f.banca_eu, f.casa, f.deb_cred) as banca_casa_debitor,
                       f.cont_banca_eu, f.casa, coalesce(art.descriere, f.reprezentind) as descriere,
                       f.conts_doc, f.conta_doc, l.data_incep, l.data_sf,
                       dp.scv, df.val_fin as val_alocat, f.val_mon as val_mon_fin,
                       cast(cast(dp.cant * dp.pret + dp.cant * dp.pret * dp.proc_tva / 100 as numeric(18,2))
                            / nullif(doc1.val_mon, 0) * df.val_fin as numeric(18,2)) as pl_poz_linie
                  from (select data_incep, data_sf from data_list limit 1) l
                  join doc f on f.data_doc between l.data_incep and l.data_sf
                  join tip_doc t on t.tip_doc = f.tip_doc
                  left join doc_fin df
                         on df.data_doc_fin = f.data_doc and df.tip_doc_fin = f.tip_doc and df.nr_doc_fin = f.nr_doc
                  left join doc doc1
                         on doc1.data_doc = df.data_doc_com and doc1.tip_doc = df.tip_doc_com and doc1.nr_doc = df.nr_doc_com
                  left join lateral (
                         select min(p.articol || ' ' || coalesce(p.detaliu_articol, '')) as descriere
                           from doc_poz p
                          where p.data_doc = doc1.data_doc and p.tip_doc = doc1.tip_doc and p.nr_doc = doc1.nr_doc) art
                         on true
                  left join doc_poz dp
                         on dp.data_doc = doc1.data_doc and dp.tip_doc = doc1.tip_doc and dp.nr_doc = doc1.nr_doc
                 where t.plata_b or t.incasare_b or t.plata_c or t.incasare_c
               ) s
        union all
        select f.data_doc, f.tip_doc, f.nr_doc, null, null, null, f.partener, f.com_int,
               null, t.da_nu_direct, f.conts_direct_coresp, f.conta_direct_coresp,
               t.gr_doc, f.moneda, coalesce(f.banca_eu, f.casa, f.deb_cred), f.cont_banca_eu, f.casa, f.reprezentind,
               f.conts_doc, f.conta_doc, l.data_incep, l.data_sf,
               null, null, f.val_mon, f.val_mon_avans, f.val_mon_avans, f.val_mon_avans
          from (select data_incep, data_sf from data_list limit 1) l
          join doc f on f.data_doc between l.data_incep and l.data_sf
          join tip_doc t on t.tip_doc = f.tip_doc
         where (t.plata_b or t.incasare_b or t.plata_c or t.incasare_c)
           and not t.da_nu_direct
           and f.val_mon_avans > 0.05
           and abs(f.val_mon_avans - f.val_mon) > 0.01
       ) x
  join tip_doc t2 on t2.tip_doc = x.tip_doc_fin
 where t2.plata_b or t2.incasare_b or t2.plata_c or t2.incasare_c
 group by x.data_doc_fin, x.tip_doc_fin, x.nr_doc_fin, x.data_doc_com, x.tip_doc_com, x.nr_doc_com,
          x.partener, x.com_int, x.data_scadenta, x.da_nu_direct, x.conts_direct_coresp, x.conta_direct_coresp,
          x.grupa, x.moneda, x.banca_casa_debitor, x.cont_banca_eu, x.casa, x.descriere, x.conts_doc, x.conta_doc,
          x.data_incep, x.data_sf
 order by x.nr_doc_fin, x.data_doc_fin, x.tip_doc_fin, x.data_doc_com, x.tip_doc_com, x.nr_doc_com, x.com_int
)sql";

const char *const TfrmAnaliza_Inc_pl_Comenzi_Query = R"sql(
select v.*, curs.moneda, curs.curs_bnr, partener.adr_cod_iso_tara as partener_tara,
       cast(case when v.moneda_doc_fin = 'Lei' then v.val_fin_comanda
                 else v.val_fin_comanda * curs.curs_bnr end as numeric(18,2)) as val_fin_comanda_lei
  from view_doc_fin_com_int v
  left join curs on curs.moneda = v.moneda_doc_fin and curs.data_curs = v.data_doc_fin
  left join partener on partener.partener = v.partener
 order by v.data_doc_fin, v.tip_doc_fin, v.nr_doc_fin, v.com_int_analiza, v.articol
)sql";

// The declaration names its columns one by one, so the view must keep supplying them under those
// names.
const char *const TfrmConsumuriMaterialePeComenzi_Query = R"sql(
select * from view_consumuri_materiale_pe_comenzi_interne
 order by com_int, data_doc, tip_doc, nr_doc, scv
)sql";

} // namespace analyses::orders
