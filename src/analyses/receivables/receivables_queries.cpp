/*
 * Holds the SQL of the receivables analyses as string constants; nothing here runs a statement.
 * Shared column and join lists are macros, since the compiler joins adjacent literals into one
 * string, and they rely on the aliases v, p and dl that the surrounding statement or the join
 * macro sets. Statements that convert to the reporting currency join data_list on true, so that
 * table must hold exactly one row: none would empty the result, two would double each document.
 * Amounts are multiplied by a rate first and rounded by the final cast, and nullif turns a
 * reporting rate of 0 into a null amount instead of a division error.
 */
#include "analyses/receivables/receivables_queries.h"

namespace analyses::receivables {

// Where the sale happened: the delivery point's locality, county and zone, else the partner's.
#define KUV_SALES_LOCATION_COLUMNS                                                                   \
    "coalesce(ppl.localit_punct_lucru, p.localit) as localit_vanzare, "                              \
    "coalesce(lpl.judet, lp.judet, p.judet_ro) as judet_vanzare, "                                   \
    "coalesce(jpl.zona, jp.zona) as zona_vanzare, "
// Needed by KUV_SALES_LOCATION_COLUMNS, and the order counts: ppl gives the locality for lpl, lpl
// the county for jpl, and jp needs lp. It already brings in partener as p, so a statement using it
// must not join that table again. The left joins keep a document whose delivery point or locality
// has no row. When the partner's locality is not in localit, p.judet_ro still leads to a zone.
#define KUV_SALES_LOCATION_JOINS                                                                     \
    " left join partener p on p.partener = v.partener"                                               \
    " left join partener_punct_lucru ppl on ppl.partener = v.partener"                               \
    "  and ppl.partener_punct_lucru = v.partener_punct_lucru"                                        \
    " left join localit lpl on lpl.localit = ppl.localit_punct_lucru"                                \
    " left join judet jpl on jpl.judet = lpl.judet"                                                  \
    " left join localit lp on lp.localit = p.localit"                                                \
    " left join judet jp on jp.judet = coalesce(lp.judet, p.judet_ro)"
// Year and month without a leading zero: "2024 - 5".
#define KUV_LUNA \
    "(extract(year from v.data_doc)::text || ' - ' || extract(month from v.data_doc)::text)::varchar(10) as luna"
// Uses the document's own rate, v.curs, not the revaluation rate. Each column is rounded by
// itself: 100.55 at 4.9765 is 500.387075 and shows as 500.39. A null amount stays null. The list
// ends in a comma, so another column has to follow it.
#define KUV_LEI_COLUMNS                                                                              \
    "(v.val_mon * v.curs)::numeric(18,2) as val_mon_lei, "                                           \
    "(v.val_mon_inc * v.curs)::numeric(18,2) as val_mon_inc_lei, "                                   \
    "(v.val_mon_pl * v.curs)::numeric(18,2) as val_mon_pl_lei, "                                     \
    "(v.val_mon_tva * v.curs)::numeric(18,2) as val_mon_tva_lei, "                                   \
    "(v.rest_mon_com * v.curs)::numeric(18,2) as rest_mon_com_lei, "

// A settled document stays in as long as it has a forecast collection or payment, and negative
// remainders pass the filter too. Days late count from the due date and are negative before it:
// due on 10 May and read on 15 May gives 5. For the conversions, a remainder of 100 with
// curs_reevaluare 5 and curs_raportare 4 gives 500 lei and 125 in the reporting currency. The
// data_incep and data_sf selected here belong to com_int, not to the data_list period.
const char *const TfrmAnaliza_Rest_de_Incasat_Query =
    "select v.*, ci.com_int_sup, ci.data_incep, ci.data_sf, "
    "p.da_nu_persoana_juridica, p.email_adr as email_partener, p.data_ins, "
    "d.da_nu_tva_la_incasare, d.data_emitere, d.obs_txt, d.mod_livrare_marfa, "
    "current_date - v.data_scadenta as zile_intirziere, "
    KUV_SALES_LOCATION_COLUMNS
    KUV_LEI_COLUMNS
    "(v.rest_mon_com * v.curs_reevaluare)::numeric(18,2) as rest_mon_com_reev_lei, "
    "(v.rest_mon_com * v.curs_reevaluare / nullif(dl.curs_raportare, 0))::numeric(18,2) as rest_mon_com_mon_raportare, "
    KUV_LUNA
    " from view_doc_com_rest_curent_cu_previz v"
    " join data_list dl on true"
    " left join com_int ci on ci.com_int = v.com_int"
    KUV_SALES_LOCATION_JOINS
    " left join doc d on d.data_doc = v.data_doc and d.tip_doc = v.tip_doc and d.nr_doc = v.nr_doc"
    " where v.rest_mon_com <> 0 or v.val_mon_inc_previz <> 0 or v.val_mon_pl_previz <> 0"
    " order by v.partener, v.data_doc, v.tip_doc, v.nr_doc";

// Has no filter on the remainder, so settled documents are listed beside open ones. The parameter
// ppartener must be bound before the statement runs, and a null value matches no row. It joins
// partener itself, because it does without the sales location macro that would bring p in.
const char *const TfrmRestIncPlCrt_Query =
    "select v.*, d.da_nu_tva_la_incasare, d.data_emitere, d.obs_txt, ci.com_int_sup, p.data_ins, "
    KUV_LEI_COLUMNS
    "(v.rest_mon_com * v.curs_reevaluare)::numeric(18,2) as rest_mon_com_reev_lei, "
    "(v.rest_mon_com * v.curs_reevaluare / nullif(dl.curs_raportare, 0))::numeric(18,2) as rest_mon_com_mon_raportare, "
    KUV_LUNA
    " from view_doc_com_rest_curent_cu_previz v"
    " join data_list dl on true"
    " left join doc d on d.data_doc = v.data_doc and d.tip_doc = v.tip_doc and d.nr_doc = v.nr_doc"
    " left join com_int ci on ci.com_int = v.com_int"
    " left join partener p on p.partener = v.partener"
    " where v.partener = :ppartener"
    " order by v.data_doc, v.tip_doc, v.nr_doc";

// The lateral max has no group by, so it returns one row even when nothing matches; each document
// is kept once, and a null cardgecad makes incasare_card false. Empty text and '-' in inf_aq do
// not count as a card mark. Accounts and guarantee dates come from subqueries because joining
// those tables would repeat the document per account or date. The latest date in doc_scadenta_gar
// wins, and the view's own date serves when there is none.
const char *const TfrmAnaliza_Rest_de_Incasat2_Query =
    "select v.*, "
    KUV_SALES_LOCATION_COLUMNS
    "ci.com_int_sup, ci.data_incep, ci.data_sf, p.da_nu_persoana_juridica, p.data_ins, "
    "d.data_emitere, d.da_nu_tva_la_incasare, "
    "c.cardgecad, c.cardgecad is not null as incasare_card, "
    "(select string_agg(pb.cont_banca, ', ' order by pb.cont_banca) from partener_banca pb"
    "  where pb.partener = v.partener and pb.moneda = v.moneda and not pb.discontinued) as ibanuri_multiple, "
    "coalesce((select max(g.data_scadenta_gar) from doc_scadenta_gar g"
    "  where g.data_doc = v.data_doc and g.tip_doc = v.tip_doc and g.nr_doc = v.nr_doc),"
    "  v.data_scadenta_gar) as data_scadenta_garantie, "
    "d.doc_id_ext as id_ext_doc, p.partener_id_ext as id_ext_partener, "
    KUV_LEI_COLUMNS
    "(v.rest_mon_com * v.curs_sf_luna::numeric(18,5))::numeric(18,2) as rest_mon_com_reev_lei, "
    "(v.rest_mon_com * v.curs_reevaluare / nullif(dl.curs_raportare, 0))::numeric(18,2) as rest_mon_com_mon_raportare, "
    "dl.moneda_raportare, dl.curs_raportare::numeric(18,2) as curs_raportare"
    " from view_doc_com_rest_cu_avans v"
    " join data_list dl on true"
    " left join com_int ci on ci.com_int = v.com_int"
    KUV_SALES_LOCATION_JOINS
    " left join doc d on d.data_doc = v.data_doc and d.tip_doc = v.tip_doc and d.nr_doc = v.nr_doc"
    " left join lateral (select max(dp.inf_aq) as cardgecad from doc_poz dp"
    "  where dp.data_doc = v.data_doc and dp.tip_doc = v.tip_doc and dp.nr_doc = v.nr_doc"
    "  and dp.tip_doc = 'FactCI' and coalesce(dp.inf_aq, '') not in ('', '-')) c on true"
    " where v.rest_mon_com <> 0"
    " order by v.data_doc, v.tip_doc, v.nr_doc";

// The ageing columns arrive ready from the view; only the totals are converted here, with
// curs_sf_luna, which is also what the column curs_reevaluare shows. A null remainder counts as 0
// and is left out. Year and month are text without padding: 5 March 2024 gives '2024' and '3'.
const char *const TfrmAnaliza_rest_IncPl_per_scad_Query =
    "select v.data_doc, v.tip_doc, v.nr_doc, v.tip_doc_fel, v.partener, p.cod_cci, p.tara, p.localit, p.judet_ro, "
    "p.gr_partener, p.da_nu_persoana_juridica, p.da_nu_holding, v.urm_incasare, v.moneda, v.curs, "
    "v.curs_sf_luna as curs_reevaluare, v.val_mon, v.data_scadenta, v.nr_zile_scadenta_intirz, "
    "v.loc, v.partener_punct_lucru, v.eu_punct_lucru, v.com_int, v.conts_doc, v.conta_doc, v.comisionar, v.emitent, "
    "v.rest_avans, v.rest_mon_com, v.rest_termen, v.rest_1_30, v.rest_31_60, v.rest_61_90, v.rest_91_180, "
    "v.rest_181_270, v.rest_271_360, v.rest_361_720, v.rest_peste_720, "
    "to_char(v.data_doc, 'YYYY')::varchar(4) as an_doc, extract(month from v.data_doc)::text::varchar(2) as luna_doc, "
    "(v.val_mon * v.curs)::numeric(18,2) as val_mon_lei, "
    "(v.rest_mon_com * v.curs)::numeric(18,2) as rest_mon_com_lei, "
    "(v.rest_mon_com * v.curs_sf_luna)::numeric(18,2) as rest_mon_com_reev_lei, "
    "(v.rest_mon_com * v.curs_sf_luna / nullif(dl.curs_raportare, 0))::numeric(18,2) as rest_mon_com_mon_raportare, "
    "v.rest_mon_com_in_termen_mon_raportare, v.rest_mon_com_1_30_mon_raportare, v.rest_mon_com_31_60_mon_raportare, "
    "v.rest_mon_com_61_90_mon_raportare, v.rest_mon_com_91_180_mon_raportare, v.rest_mon_com_181_270_mon_raportare, "
    "v.rest_mon_com_271_360_mon_raportare, v.rest_mon_com_361_720_mon_raportare, v.rest_mon_com_peste_720_mon_raportare"
    " from view_rest_mon_com_ps_rl v"
    " join data_list dl on true"
    " left join partener p on p.partener = v.partener"
    " where coalesce(v.rest_mon_com, 0) <> 0"
    " order by v.partener, v.data_doc, v.tip_doc, v.nr_doc";

// Sorts the largest rest first within each urm_incasare value, with partener settling equal
// amounts. Columns and sums are the view's, so a change there reaches the result directly.
const char *const TfrmAnaliza_rest_IncPl_per_scad_cumulat_Query =
    "select * from view_rest_mon_com_ps_happy order by urm_incasare, rest desc, partener";

// Consecutive per_analiza values become inclusive intervals without overlap: 0, 30, 60, 90 give
// 0-30, 31-60 and 61-90, and the last value only closes its predecessor. An age of 45 days falls
// in 31-60; 120 matches none, is labelled 'Max>' and sorts last through its null i_min. The having
// clause repeats the sum because an output alias cannot be used there. It drops groups netting to
// 0, and also null sums, so a reporting rate of 0 leaves no rows. The 4 in order by is the marja
// column.
const char *const TfrmAnaliza_RestIncPl_PerEmitere_Cumulat_Query =
    "with intervale as ("
    " select case when x.a = 0 then 0 else x.a + 1 end as i_min, x.b as i_max,"
    "  ((case when x.a = 0 then 0 else x.a + 1 end)::text || '-' || x.b::text) as marja"
    " from (select per_analiza as a, lead(per_analiza) over (order by per_analiza) as b from per_analiza) x"
    " where x.b is not null) "
    "select v.partener, p.da_nu_holding, v.tip_doc_fel, coalesce(i.marja, 'Max>')::varchar(25) as marja, i.i_min, "
    "extract(year from p.data_ins)::integer as an_ins_partener, p.gr_partener, "
    "dl.moneda_raportare, dl.curs_raportare, "
    "sum((v.rest_mon_com * v.curs_reevaluare / nullif(dl.curs_raportare, 0))::numeric(18,2)) as rest_mon_com_mon_raportare"
    " from view_doc_com_rest v"
    " join data_list dl on true"
    " left join intervale i on current_date - v.data_doc between i.i_min and i.i_max"
    " left join partener p on p.partener = v.partener"
    " where v.urm_incasare and v.rest_mon_com <> 0"
    " group by v.partener, p.da_nu_holding, v.tip_doc_fel, coalesce(i.marja, 'Max>'), i.i_min,"
    "  extract(year from p.data_ins), p.gr_partener, dl.moneda_raportare, dl.curs_raportare"
    " having sum((v.rest_mon_com * v.curs_reevaluare / nullif(dl.curs_raportare, 0))::numeric(18,2)) <> 0"
    " order by v.partener, i.i_min, 4";

// The interval bounds come from the view; i_min orders the intervals by number, where sorting
// their text would put 121 before 31.
const char *const TfrmAnalizaRestDeIncasat_PerZileDeLaEmitere_Query =
    "select * from view_rest_mon_com_per_analiza_zile_dela_emitere order by i_min, data_doc, nr_doc";

// Has neither alias nor comma, so it fits both as a column and inside a case branch. Total and
// buckets share it and therefore round alike.
#define KUV_REST_RAPORTARE "(v.rest_mon_com * v.curs_reevaluare / nullif(dl.curs_raportare, 0))::numeric(18,2)"
// Both ends of between are included, so day 30 goes to the first bucket, 31 to the second, 90 to
// the third and 91 to the last. A document 45 days old with 200 left shows 200 in the 31-60 column
// and null in the others. At age 0 only the total column is filled.
const char *const TfrmAnalizaRestDeIncasat_PerEmitere_Flasher_Query =
    "select v.*, ppl.localit_punct_lucru, ppl.adresa_punct_lucru, "
    "current_date as azi, current_date - v.data_doc as zile_dela_emitere, "
    KUV_REST_RAPORTARE " as rest_mon_com_mon_raportare, "
    "case when current_date - v.data_doc between 1 and 30 then " KUV_REST_RAPORTARE " end as rest_monrap_peremit_1_30, "
    "case when current_date - v.data_doc between 31 and 60 then " KUV_REST_RAPORTARE " end as rest_monrap_peremit_31_60, "
    "case when current_date - v.data_doc between 61 and 90 then " KUV_REST_RAPORTARE " end as rest_monrap_peremit_61_90, "
    "case when current_date - v.data_doc > 90 then " KUV_REST_RAPORTARE " end as rest_monrap_peremit_peste_90"
    " from view_doc_com_rest v"
    " join data_list dl on true"
    " left join partener_punct_lucru ppl on ppl.partener = v.partener and ppl.partener_punct_lucru = v.partener_punct_lucru"
    " where v.urm_incasare and v.rest_mon_com <> 0"
    " order by v.data_doc, v.nr_doc";

// Limits and exposure are worked out in the view, and no row order is asked for.
const char *const TfrmAnalizaLimitaCreditare_Query = "select * from view_creditare_partener";

} // namespace analyses::receivables
