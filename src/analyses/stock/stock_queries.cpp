/*
 * Holds the SQL of the stock screens as constant strings, joined by the compiler from adjacent
 * literals, so each piece must carry the space that separates it from its neighbour. Views deliver
 * the stock figures; the queries add article, document, supplier and holder data and derive values
 * from them. The two batch lists share their columns and joins through macros, which keeps their
 * results interchangeable for one form. The column aliases are what the forms' footers, captions
 * and lookups refer to, so renaming one means changing the form too. Divisors that may be 0 pass
 * through nullif, giving NULL where the division would otherwise stop the query.
 */
#include "analyses/stock/stock_queries.h"

namespace analyses::stock {

// Expects the aliases v and a from the query using it, and the remaining ones from
// KUV_STOC_MAP_JOINS. The corresponding quantity divides the stock by the coefficient: 24 pieces
// with coefficient 12 give 2. A missing coefficient counts as 1 and gives 24, while a coefficient
// of 0 gives NULL.
#define KUV_STOC_MAP_COLUMNS                                                                          \
    "select v.*, d.data_doc as data_cmd, d.tip_doc as tip_cmd, d.nr_doc as nr_cmd, "                  \
    "a.cod_cnpm, v.transport_nr as week, cm.dci, d.partener as client, d.data_livrare, d.data_inchidere, " \
    "a.cod_imagine, a.um_coresp, a.coef_um_coresp, "                                                  \
    "v.cant_sold / nullif(coalesce(a.coef_um_coresp, 1), 0) as cant_coresp, "                        \
    "ppl.partener as custodie, ppl.partener_punct_lucru as custodie_pl, "                             \
    "ppl.localit_punct_lucru, a.brand, ga.grupa_articol_sup, a.cod_ean, la.locatie_agg, dp.com_int"
// Must follow the join of articol, because the medicine lookup reads a.cod_cnpm. The alias d is
// the base document, found by date, type and number; dp is the batch's own document line, which
// also needs scv. All are left joins, so a batch without an order or a holder still appears. A
// join added here should match at most one row per batch, or the batch would repeat and count
// twice in the footer sums.
#define KUV_STOC_MAP_JOINS                                                                            \
    " left join doc d on d.data_doc = v.data_doc_baza and d.tip_doc = v.tip_doc_baza and d.nr_doc = v.nr_doc_baza" \
    " left join doc_poz dp on dp.data_doc = v.data_doc and dp.tip_doc = v.tip_doc and dp.nr_doc = v.nr_doc"     \
    "  and dp.scv = v.scv"                                                                              \
    " left join cana_medicamente cm on cm.cod_cnpm = a.cod_cnpm"                                        \
    " left join partener_punct_lucru ppl on v.magazie_sursa = ppl.magazie_pl"                           \
    " left join grupa_articol ga on ga.grupa_articol = v.grupa_articol"                                 \
    " left join view_magazie_articol_locatie_agg la on la.articol = v.articol and v.magazie_sursa = la.magazie"

// The inner join drops batches whose article is not in articol; the zero-stock variant keeps them.
const char *const TfrmAnaliza_Stoc_map_Query =
    KUV_STOC_MAP_COLUMNS
    " from view_stoc_curent_map_link v"
    " join articol a on a.articol = v.articol"
    KUV_STOC_MAP_JOINS
    " order by v.magazie_sursa, v.articol, v.pret";

// Reads a different view from the ordinary list and filters it by quantity. The coalesce brings in
// batches with a NULL quantity, which a plain comparison with 0 would skip; negative quantities do
// not pass. With the left join, the article columns are NULL for an unknown article.
const char *const TfrmAnaliza_Stoc_map_StocZero_Query =
    KUV_STOC_MAP_COLUMNS
    " from view_stoc_curent_map_tot_link v"
    " left join articol a on a.articol = v.articol"
    KUV_STOC_MAP_JOINS
    " where coalesce(v.cant_sold, 0) = 0"
    " order by v.magazie_sursa, v.articol, v.pret";

// Sale price, age and entry date are among the grouping columns, so one article can take several
// rows in a warehouse. Within a group the average price is weighted: 10 pieces worth 50 and 30
// worth 210 give 260 / 40 = 6.50, not the 6.00 midway between prices 5 and 7. If they sell for
// 300, valoare_adaos is 40. Sums are rounded to two decimals only after adding, and a total
// quantity of 0 leaves the averages NULL. A plain column added to the select list must also join
// the group by.
const char *const TfrmAnaliza_Stoc_La_Data_PM_Query =
    "select v.magazie_sursa, v.articol, a.cod_art, a.cod_bare, a.cod_ean, a.grupa_articol, "
    "v.pret_vanz_lei, v.pret_vanz_lei_tva, v.zile_vechime, v.per_vechime, v.data_doc_initial as data_intrare, "
    "v.eu_punct_lucru, cm.dci, a.cod_cnpm, a.data_aparitie, a.isbn_carte, a.producator, "
    "sum(v.cant_sold) as cant_sold, "
    "sum(v.valoare_sold)::numeric(18,2) as valoare_sold, "
    "sum(v.valoare_sold_tva)::numeric(18,2) as valoare_sold_tva, "
    "sum(v.valoare_vanz_lei)::numeric(18,2) as valoare_vanz_lei, "
    "sum(v.valoare_vanz_lei_tva)::numeric(18,2) as valoare_vanz_lei_tva, "
    "(sum(v.valoare_sold) / nullif(sum(v.cant_sold), 0))::numeric(18,2) as pret_mediu_sold, "
    "(sum(v.valoare_sold_tva) / nullif(sum(v.cant_sold), 0))::numeric(18,2) as pret_mediu_sold_tva, "
    "(sum(v.valoare_vanz_lei) - sum(v.valoare_sold))::numeric(18,2) as valoare_adaos"
    " from view_stoc_la_data_ampu v"
    " join articol a on a.articol = v.articol"
    " left join cana_medicamente cm on cm.cod_cnpm = a.cod_cnpm"
    " group by v.magazie_sursa, v.articol, a.cod_art, a.cod_bare, a.cod_ean, a.grupa_articol, v.pret_vanz_lei,"
    "  v.pret_vanz_lei_tva, v.zile_vechime, v.per_vechime, v.data_doc_initial, v.eu_punct_lucru, cm.dci,"
    "  a.cod_cnpm, a.data_aparitie, a.isbn_carte, a.producator"
    " order by v.magazie_sursa, v.articol";

// Here the corresponding-unit quantity is the stock times coef_um_coresp (1 when not set); the
// ordered quantity stays empty for an article nobody ordered.
const char *const TfrmAnalizaStocCurentInPretDeVanzare_Query =
    "select v.*, a.um, a.cod_art, a.pret_vanz_lei, a.cod_imagine, a.data_aparitie, a.isbn_carte, "
    "a.um_coresp, a.coef_um_coresp, c.den_culoare, o.cant_comandata, "
    "v.cant_sold * coalesce(a.coef_um_coresp, 1) as cant_coresp, "
    "(v.cant_sold * a.pret_vanz_lei)::numeric(18,2) as valoare_vanz_lei"
    " from view_stoc_curent_ma v"
    " left join articol a on a.articol = v.articol"
    " left join articol_culoare c on c.cod_culoare = a.cod_culoare"
    " left join (select coalesce(dp.magazie_sursa, d.magazie_sursa) as magazie_sursa, dp.articol,"
    "   sum(dp.cant) as cant_comandata"
    "  from doc d join doc_poz dp on dp.data_doc = d.data_doc and dp.tip_doc = d.tip_doc and dp.nr_doc = d.nr_doc"
    "  where d.tip_doc = 'Cmd_C' and d.data_inchidere is null and d.data_anulare is null and d.data_livrare is not null"
    "  group by 1, 2) o on o.magazie_sursa = v.magazie_sursa and o.articol = v.articol"
    " order by v.articol";

// The full outer join keeps both stock that has not sold and sales with no stock left, so either
// side's keys may be NULL; coalesce merges them inside x, and the outer joins use the merged
// article. Days of cover divide the stock by the 30-day daily average and round to whole days: 100
// / 3 gives 33. A result rounding to 0, such as 1 / 4, becomes NULL, as do missing stock and a
// daily average of 0 or NULL.
const char *const TfrmAnalizaEpuizareStoc_Query =
    "select x.*, u.furnizor, a.grupa_articol, a.cod_art from ("
    " select coalesce(s.magazie_sursa, z.magazie_sursa) as magazie_sursa, coalesce(s.articol, z.articol) as articol,"
    "  s.cant_sold as cant_disponibila,"
    "  z.cant_vanz_10, z.cant_zilnica_10, z.cant_vanz_30, z.cant_zilnica_30, z.cant_vanz_60, z.cant_zilnica_60,"
    "  z.cant_vanz_90, z.cant_zilnica_90, z.cant_vanz_120, z.cant_zilnica_120,"
    "  nullif(cast(cast(s.cant_sold / nullif(z.cant_zilnica_30, 0) as numeric(18,0)) as double precision), 0)"
    "   as nr_zile_disponibiltate"
    " from view_stoc_curent_ma s"
    " full outer join view_vanz_ultimele_120_zile z on z.magazie_sursa = s.magazie_sursa and z.articol = s.articol) x"
    " left join view_ultim_furnizor_articol u on u.articol = x.articol"
    " left join articol a on a.articol = x.articol"
    " order by x.magazie_sursa, x.articol";

// Both keys are compared for equality, matching one row of the main query. Sorting by document
// date lists the earliest batches first, and scv settles the order within one document.
const char *const TfrmAnalizaEpuizareStoc_Detail_Query =
    "select * from view_stoc_curent_mald where magazie_sursa = :magazie_sursa and articol = :articol"
    " order by magazie_sursa, articol, data_doc, tip_doc, nr_doc, scv";

// The discount is the gap between sale and purchase price as a share of the sale price: 50 and 40
// give 20, and a sale price of 0 gives NULL. Each row's value is rounded to a whole number before
// the grid adds it, so two rows of 37.20 total 74, not 74.40. Warehouses that belong to no holder
// stay in the result with empty holder columns. The sort begins with holder and working point, the
// same two levels the form groups by.
const char *const TfrmUJ_Stoc_Curent_Query =
    "select partener_punct_lucru.partener as custodie, partener_punct_lucru.partener_punct_lucru as custodie_pl, "
    "view_stoc_curent_map.magazie_sursa, view_stoc_curent_map.cod_art, view_stoc_curent_map.articol, "
    "view_stoc_curent_map.cant_sold, articol.pret_amanunt, "
    "cast((pret_vanz_lei - pret) / nullif(pret_vanz_lei,0)*100 as numeric(18,0)) as rabat, "
    "view_stoc_curent_map.pret, "
    "cast(view_stoc_curent_map.cant_sold * view_stoc_curent_map.pret as numeric(18,0)) as val, "
    "articol.isbn_carte, articol.um, view_stoc_curent_map.grupa_articol "
    "from view_stoc_curent_map "
    "left outer join partener_punct_lucru on view_stoc_curent_map.magazie_sursa = partener_punct_lucru.magazie_pl "
    "left outer join articol on view_stoc_curent_map.articol = articol.articol "
    "where view_stoc_curent_map.articol = :pArticol "
    "order by partener_punct_lucru.partener, partener_punct_lucru.partener_punct_lucru, "
    "view_stoc_curent_map.magazie_sursa, view_stoc_curent_map.articol";

} // namespace analyses::stock
