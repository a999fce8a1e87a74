#pragma once

// The queries of the accounting-entries analysis.

namespace analyses::accounting {

// The entries of the period in data_list with the accounts' translations and budget chapters,
// the sales channel of an invoice line, the document's validation and the article's group.
// filtru_erori marks a row without a journal or with an error (the grid's error filter).
inline constexpr const char *Contare_Doc_Query = R"sql(
select v.*,
       dp.canal_vanzare, dp.tara_vanzare, cv.gr_canal_vanzare, d.da_nu_validat_contabil,
       coalesce(kd.capitol_bugetar, kc.capitol_bugetar) as capitol_bugetar, cb.den_capitol_bugetar,
       kd.capitol_bugetar as cont_db_ext, cbd.den_capitol_bugetar as den_cont_db_ext,
       kc.capitol_bugetar as cont_cr_ext, cbc.den_capitol_bugetar as den_cont_cr_ext,
       coalesce(ld.den_conta_lang, '') || '=' || coalesce(lc.den_conta_lang, '') || ' -' || v.tip_doc || ' '
           || v.nr_doc || '/' || v.data_doc::text || ' ' || coalesce(v.partener, '') as traducere_engleza,
       a.grupa_articol,
       (v.jurnal is null or v.eroare1 is not null or v.eroare2 is not null or v.eroare3 is not null) as filtru_erori
  from view_contab_det v
  left join conta_lang ld on ld.conts = v.conts and ld.conta = v.conta and ld.lang = 'engleza'
  left join conta_lang lc on lc.conts = v.conts_coresp and lc.conta = v.conta_coresp and lc.lang = 'engleza'
  left join conta kd on kd.conts = v.conts and kd.conta = v.conta
  left join conta kc on kc.conts = v.conts_coresp and kc.conta = v.conta_coresp
  left join capitol_bugetar cb on cb.capitol_bugetar = coalesce(kd.capitol_bugetar, kc.capitol_bugetar)
  left join capitol_bugetar cbd on cbd.capitol_bugetar = kd.capitol_bugetar
  left join capitol_bugetar cbc on cbc.capitol_bugetar = kc.capitol_bugetar
  left join doc_poz dp on v.tip_doc = 'FactCI' and dp.data_doc = v.data_doc and dp.tip_doc = v.tip_doc
                      and dp.nr_doc = v.nr_doc and dp.scv = v.scv
  left join doc d on d.data_doc = v.data_doc and d.tip_doc = v.tip_doc and d.nr_doc = v.nr_doc
  left join canal_vanzare cv on cv.canal_vanzare = dp.canal_vanzare
  left join articol a on a.articol = v.articol
 order by v.conts, v.conta, v.conts_coresp, v.conta_coresp, v.data_doc, v.tip_doc, v.nr_doc, v.scv
)sql";

// Invoices issued on the computer and never printed nor cancelled.
inline constexpr const char *Contare_Doc_Nelistate = R"sql(
select data_doc, tip_doc, nr_doc, partener, da_nu_emis_calculator, emitent, data_emitere, da_nu_contare,
       data_listare, data_anulare
  from doc
 where data_doc between :data_incep and :data_sf and tip_doc = 'FactCI' and da_nu_contare
   and data_listare is null and data_anulare is null
)sql";

// The period the view reads, written on the main connection.
inline constexpr const char *Contare_Doc_Creare = "update data_list set data_incep=:data_incep,data_sf=:data_sf";

// The pairs (currency, date) of the deposits maturing or closed in the month of data_list's end
// (their maturity, closing, and the period's two ends) that have no rate.
inline constexpr const char *Depozit_Bancar_Curs_Verif_Query = R"sql(
select distinct x.moneda, x.data_curs, c.curs_bnr
  from (select b.moneda, v.data_curs
          from depozit_bancar b
         cross join data_list l
         cross join lateral (values (b.data_scadenta), (b.data_inchidere), (l.data_incep), (l.data_sf)) as v(data_curs)
         where b.moneda <> 'Lei'
           and (date_trunc('month', b.data_scadenta) = date_trunc('month', l.data_sf)
                or date_trunc('month', b.data_inchidere) = date_trunc('month', l.data_sf))
           and v.data_curs is not null) x
  left join curs c on c.moneda = x.moneda and c.data_curs = x.data_curs
 where c.curs_bnr is null
 order by x.data_curs, x.moneda
)sql";

} // namespace analyses::accounting
