/*
 * Holds the SELECT texts of the financial-document analyses as global constant strings. A document
 * is identified by its date, type and number together, so the joins to doc and doc_creare compare
 * all three; dropping one would multiply rows. Only the invoice query takes parameters,
 * :pdata_incep and :pdata_sf; the other texts carry none, so nothing can be bound to them. The
 * column aliases are the field names of the result, so renaming one also changes what its readers
 * must ask for.
 */
#include "analyses/financial/financial_queries.h"

namespace analyses::financial {

// The left join keeps a document whose partener has no row in partener; its comisionar_default is
// then null.
const char *const TfrmView_analiza_doc_fin_Query =
    "select v.*, p.comisionar_default "
    "from view_analiza_doc_fin v "
    "left join partener p on p.partener = v.partener "
    "order by v.tip_doc, v.data_doc, v.nr_doc";

// There is no date condition here: which documents count as still ahead is decided by the view
// itself.
const char *const TfrmView_analiza_doc_fin_previz_curent_Query =
    "select * from view_analiza_doc_fin_previz_curent order by tip_doc, data_doc,nr_doc";

// doc is joined twice: dc is the commercial document and d the financial one. All joins are left
// joins, so an allocation stays in the result with nulls when a side is not found. The day
// differences are financial date minus the other date: paid on 15 March for a document of 1 March
// due on 20 March gives zile_dif 14 and zile_dif_scad -5, so a negative value means before the due
// date. Without a due date zile_dif_scad is null. The lei amounts are rounded to two decimals row
// by row.
const char *const TfrmInc_Pl_Query =
    "select v.*, ci.com_int_sup, "
    "dc.data_scadenta, dc.partener_id_ext, dc.doc_id_ext, dc.data_emitere, "
    "d.nr_nir_client as mt_940, "
    "p.adr_cod_iso_tara as partener_tara, p.adr_judet as judet_partener, p.adr_localitate as localitate_partener, "
    "v.data_doc_fin - v.data_doc_com as zile_dif, "
    "v.data_doc_fin - dc.data_scadenta as zile_dif_scad, "
    "cast(v.val_fin * v.curs_fin as numeric(18,2)) as val_fin_lei, "
    "cast(v.val_com * v.curs_com as numeric(18,2)) as val_com_lei "
    "from view_inc_pl_per_comis v "
    "left join com_int ci on ci.com_int = v.com_int "
    "left join doc dc on dc.data_doc = v.data_doc_com and dc.tip_doc = v.tip_doc_com and dc.nr_doc = v.nr_doc_com "
    "left join doc d on d.data_doc = v.data_doc_fin and d.tip_doc = v.tip_doc_fin and d.nr_doc = v.nr_doc_fin "
    "left join partener p on p.partener = v.partener "
    "order by v.data_doc_fin, v.tip_doc_fin, v.nr_doc_fin, v.data_doc_com, v.tip_doc_com, v.nr_doc_com";

// Sorting by comisionar and then partener keeps the rows of one agent, and of one partner within
// it, next to each other.
const char *const TfrmAnaliza_Incasari_Comisionari_Query =
    "select * from view_analiza_doc_fin_comis order by comisionar, partener, data_doc, tip_doc, nr_doc";

// Rows are grouped by the two account columns first and run by date only inside such a group.
const char *const TfrmDocIntraGrup_Query =
    "select * from view_doc_intragrup order by conts_doc, conta_doc, data_doc, tip_doc, nr_doc";

// Paid less received back, and the remainder by the invoice's sign, each amount null taken as 0.
#define KUV_PLATI "(coalesce(d.val_mon_pl, 0) - coalesce(d.val_mon_inc, 0))"
// Line value with VAT, rounded once on the sum: 3 pieces at 10 with 19 percent give 30 + 5.70 =
// 35.70. A null quantity, price or VAT rate makes the whole value null.
#define KUV_VAL_POZ "cast(dp.cant * dp.pret + dp.cant * dp.pret * dp.proc_tva / 100 as numeric(18,2))"

// The two halves of the union are matched by position, so a column added to one needs its
// counterpart in the other; the typed nulls of the header half fix the column types. The header's
// scv of 0 sorts it before lines with a positive scv. A line's pl_poz is its share of the net
// payments: a line of 59.50 in an invoice of 119 with 50 paid gets 59.50 / 119 * 50 = 25.00.
// nullif turns an invoice total of 0 into a null share instead of a division error.
const char *const TfrmAnalizaFactInPer_Query =
    "select x.* from ("
    "select d.data_doc, d.tip_doc, d.nr_doc, 0 as scv, "
    "d.data_emitere, d.data_scadenta, d.moneda, "
    "d.val_mon as val_mon_f, d.val_mon_tva as val_mon_tva_f, "
    KUV_PLATI " as plati_f, "
    "case when coalesce(d.val_mon, 0) >= 0 "
    " then coalesce(d.val_mon, 0) - coalesce(d.val_mon_dimin_negru, 0) - coalesce(d.val_mon_pl, 0) + coalesce(d.val_mon_inc, 0) "
    " else coalesce(d.val_mon, 0) - coalesce(d.val_mon_dimin_rosu, 0) + coalesce(d.val_mon_pl, 0) - coalesce(d.val_mon_inc, 0) "
    "end as rest_pl_f, "
    "d.partener, p.cod_cci as vat_nr, d.com_int, d.data_crono, "
    "(select min(f.data_doc_fin) from doc_fin f "
    "  where f.data_doc_com = d.data_doc and f.tip_doc_com = d.tip_doc and f.nr_doc_com = d.nr_doc) as data_prima_plata, "
    "d.doc_id_ext, "
    "null::varchar as articol, null::numeric as cant, null::numeric as pret, null::numeric as proc_tva, "
    "null::numeric(18,2) as val_mon_poz, null::numeric(18,2) as val_mon_tva_poz, "
    "null::varchar as gr_chelt_ven_postc, null::numeric(18,2) as pl_poz "
    "from doc d "
    "left join partener p on p.partener = d.partener "
    "where d.tip_doc = 'FactFI' and d.data_doc between :pdata_incep and :pdata_sf "
    "union all "
    "select dp.data_doc, dp.tip_doc, dp.nr_doc, dp.scv, "
    "null, null, null, null, null, null, null, null, null, "
    "coalesce(dp.com_int, d.com_int), null, null, null, "
    "dp.articol, dp.cant, dp.pret, dp.proc_tva, "
    KUV_VAL_POZ ", "
    "cast(dp.cant * dp.pret * dp.proc_tva / 100 as numeric(18,2)), "
    "a.gr_chelt_ven_postc, "
    "cast(" KUV_VAL_POZ " / nullif(d.val_mon, 0) * " KUV_PLATI " as numeric(18,2)) "
    "from doc_poz dp "
    "join doc d on d.data_doc = dp.data_doc and d.tip_doc = dp.tip_doc and d.nr_doc = dp.nr_doc "
    "left join articol a on a.articol = dp.articol "
    "where dp.tip_doc = 'FactFI' and dp.data_doc between :pdata_incep and :pdata_sf"
    ") x order by x.data_doc, x.tip_doc, x.nr_doc, x.scv";

#undef KUV_PLATI
#undef KUV_VAL_POZ

// val_com is the allocation's own amount in the invoice's currency; without it that amount is not
// known, so its lei value and the difference stay empty (val_fin may be in another currency).
const char *const TfrmEvaluareDiferentaDeCursRealizata_Query =
    "select x.*, "
    "x.val_com * x.curs_bnr_com as val_com_lei, "
    "x.val_fin * x.curs_bnr_fin as val_fin_lei, "
    "cast(cast(x.val_com * x.curs_bnr_com - x.val_fin * x.curs_bnr_fin as numeric(18,6)) as double precision) as dif_curs_fav "
    "from (select f.data_doc_fin, f.tip_doc_fin, f.nr_doc_fin, f.data_doc_com, f.tip_doc_com, f.nr_doc_com, "
    "f.data_repartizare, f.val_fin, f.val_com, f.val_dif_curs, "
    "docc.moneda as moneda_com, cc.curs_bnr as curs_bnr_com, "
    "docf.moneda as moneda_fin, "
    "case when upper(docf.moneda) in ('LEI', 'RON') then 1 else cf.curs_bnr end as curs_bnr_fin, "
    "docf.data_contab, docc.partener "
    "from doc_fin f "
    "join doc docc on docc.data_doc = f.data_doc_com and docc.tip_doc = f.tip_doc_com and docc.nr_doc = f.nr_doc_com "
    "join tip_doc t on t.tip_doc = docc.tip_doc "
    "join doc docf on docf.data_doc = f.data_doc_fin and docf.tip_doc = f.tip_doc_fin and docf.nr_doc = f.nr_doc_fin "
    "left join curs cc on cc.moneda = docc.moneda and cc.data_curs = docc.data_doc "
    "left join curs cf on cf.moneda = docf.moneda and cf.data_curs = docf.data_contab "
    "where upper(docc.moneda) not in ('LEI', 'RON') and t.urm_plata "
    "and f.tip_doc_fin not in ('Reg_PL', 'Reg_INC')) x "
    "order by x.data_doc_com, x.tip_doc_com, x.nr_doc_com";

// The not exists condition keeps only chains that start at a document not itself created from
// another. For A to B to C to D to E there is one row, A B C D: E lies beyond the third level, and
// the link from B to C starts no row because B was created from A. The left joins keep shorter
// chains with nulls at the end, and a document with two successors yields a row for each.
const char *const TfrmAnalizaRelDoc_Query =
    "select s.data_doc_sursa, s.tip_doc_sursa, s.nr_doc_sursa, "
    "s.data_doc as data_doc_1, s.tip_doc as tip_doc_1, s.nr_doc as nr_doc_1, "
    "c2.data_doc as data_doc_2, c2.tip_doc as tip_doc_2, c2.nr_doc as nr_doc_2, "
    "c3.data_doc as data_doc_3, c3.tip_doc as tip_doc_3, c3.nr_doc as nr_doc_3 "
    "from doc_creare s "
    "left join doc_creare c2 on c2.data_doc_sursa = s.data_doc and c2.tip_doc_sursa = s.tip_doc "
    " and c2.nr_doc_sursa = s.nr_doc "
    "left join doc_creare c3 on c3.data_doc_sursa = c2.data_doc and c3.tip_doc_sursa = c2.tip_doc "
    " and c3.nr_doc_sursa = c2.nr_doc "
    "where not exists (select 1 from doc_creare x where x.data_doc = s.data_doc_sursa "
    " and x.tip_doc = s.tip_doc_sursa and x.nr_doc = s.nr_doc_sursa) "
    "order by s.data_doc_sursa, s.tip_doc_sursa, s.nr_doc_sursa, "
    "s.data_doc, s.tip_doc, s.nr_doc, c2.data_doc, c2.tip_doc, c2.nr_doc, c3.data_doc, c3.tip_doc, c3.nr_doc";

} // namespace analyses::financial
