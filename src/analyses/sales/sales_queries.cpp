/*
 * Holds the SQL texts that the sales analysis specs run. Some queries join, group and compute
 * here, while others select a database view whole and leave the arithmetic to it. The period
 * arrives either as bound dates or through the data_list row, which a query reads directly or
 * meets as period columns of a view. A document is identified by data_doc, tip_doc and nr_doc
 * together, with scv added for a line, so joins need the full key or they multiply rows. Margin
 * percentages divide through nullif, giving null rather than an error on a zero base. Output
 * column names are also used by the specs' footers and boxes.
 */
#include "analyses/sales/sales_queries.h"

namespace analyses::sales {

namespace {

// Cost, sale value and margin of the turnover lines of the data_list period.
constexpr const char *adaosTotals = R"sql(
select v.data_incep_list, v.data_sf_list,
       round(sum(v.val_stoc_pret_intrare_lei), 2) as val_stoc,
       round(sum(v.val_stoc_pret_vinzare_lei), 2) as val_vanzare,
       round(sum(v.val_adaos_lei), 2) as val_adaos,
       round(sum(v.val_adaos_lei) / nullif(sum(v.val_stoc_pret_intrare_lei), 0) * 100, 2) as proc_adaos_stoc,
       round(sum(v.val_adaos_lei) / nullif(sum(v.val_stoc_pret_vinzare_lei), 0) * 100, 2) as proc_adaos_fact
  from view_adaos_sum_art_7 v
 group by v.data_incep_list, v.data_sf_list
)sql";

// Sales per partner in whole lei over the lines of one document type; the type is the only
// difference between the customers' and the suppliers' ranking.
#define KUV_TOP_VANZARI(tipDoc)                                                                                \
    "select d.partener, p.da_nu_persoana_juridica,\n"                                                          \
    "       round(sum(dp.cant * dp.pret * d.curs), 0) as valoare_lei,\n"                                       \
    "       cast(:pdata_incep as date) as data_incep, cast(:pdata_sfarsit as date) as data_sf\n"               \
    "  from doc d\n"                                                                                           \
    "  join doc_poz dp on dp.data_doc = d.data_doc and dp.tip_doc = d.tip_doc and dp.nr_doc = d.nr_doc\n"      \
    "  left join partener p on p.partener = d.partener\n"                                                      \
    " where d.tip_doc = '" tipDoc "' and d.data_anulare is null\n"                                             \
    "   and dp.data_doc between :pdata_incep and :pdata_sfarsit\n"                                             \
    " group by d.partener, p.da_nu_persoana_juridica\n"                                                        \
    " order by valoare_lei desc, d.partener\n"

} // namespace

// Adds document, line, article and partner details to the view's lines by left joins, so a line
// with no match is kept with nulls. A loc of "AB Depozit" gives sediu "AB" and departament
// "Depozit"; without a space strpos is 0 and departament is the whole text, and under three
// characters it is null. A missing discount percentage counts as 0: 5 percent on a 200 lei line
// gives val_discont 10. val_discont_fact is null when the article's da_nu_discount is true. A null
// urm_incasare drops the line just as false does.
const char *const TfrmAnaliza_Vanzari_Query = R"sql(
select v.*,
       ci.den_comanda, ci.com_int_sup,
       a.da_nu_discount, a.cod_imagine, ga.grupa_articol_sup,
       d.proc_discount_aplicat, d.data_scadenta, d.obs_txt,
       dp.detaliu_articol, dp.proc_discont_emitent,
       p.da_nu_persoana_juridica,
       left(v.loc, 2) as sediu,
       case when length(v.loc) < 3 then null else substr(v.loc, strpos(v.loc, ' ') + 1) end as departament,
       round(v.val_poz_tot_lei / nullif(v.curs_raportare, 0), 2) as val_poz_tot_rap,
       coalesce(dp.proc_discont_emitent, 0) * v.val_poz_lei / 100 as val_discont,
       case when a.da_nu_discount then null
            else coalesce(d.proc_discount_aplicat, 0) * v.val_poz_lei / 100 end as val_discont_fact
  from view_doc_poz v
  left join com_int ci on ci.com_int = v.com_int_doc
  left join articol a on a.articol = v.articol
  left join grupa_articol ga on ga.grupa_articol = a.grupa_articol
  left join doc d on d.data_doc = v.data_doc and d.tip_doc = v.tip_doc and d.nr_doc = v.nr_doc
  left join doc_poz dp on dp.data_doc = v.data_doc and dp.tip_doc = v.tip_doc and dp.nr_doc = v.nr_doc
                      and dp.scv = v.scv
  left join partener p on p.partener = v.partener
 where v.urm_incasare and v.data_listare is not null
 order by v.articol
)sql";

// N of the dealer markdown: the line's tip_dealer read as a number after a leading "0" (so an empty
// text is 0, ".5" is 0.5 and "12.5" is 12.5); a text that is no number counts as 0, and so does one
// whose exponent has five or more digits, which the server's numbers could not always hold.
const char *const TfrmAnaliza_Vanzari_Produse_Query = R"sql(
select v.*,
       a.coef_um_coresp, a.coef_um_coresp2, a.greutate_neta, a.da_nu_stocabil, a.producator, a.brand,
       d.data_listare, d.obs_txt, d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza,
       ci.com_int as cursa, ci.den_comanda as ruta, ci.data_incep as data_plecare, ci.ora_plecare, ci.ora_sosire,
       p.cod_cci, p.da_nu_persoana_juridica, p.localit,
       ppl.adresa_punct_lucru, j.cod_judet, ppl.gln_pl,
       round(v.val_adaos_lei / nullif(v.val_stoc_pret_vinzare_lei, 0) * 100, 2) as proc_adaos_fact,
       round(v.val_adaos_lei / nullif(v.val_stoc_pret_intrare_lei, 0) * 100, 2) as proc_adaos_stoc,
       v.cant / nullif(a.coef_um_coresp, 0) as cant_um_coresp,
       v.cant / nullif(a.coef_um_coresp2, 0) as cant_um_coresp2,
       v.cant * a.greutate_neta as greutate,
       v.val_stoc_pret_vinzare_lei / nullif(v.cant, 0) as pret_vinzare1,
       v.val_stoc_pret_vinzare_lei * (1 + v.proc_tva / 100)
         * (1 - case when v.tip_dealer ~ '^[0-9]*(\.[0-9]*){0,1}([eE][-+]{0,1}[0-9]{1,4}){0,1}[ \t\n\r\f\v]*$'
                     then ('0' || v.tip_dealer)::numeric
                     else 0 end / 100) as valoare_vanzare,
       case when eu.cod_cci in ('RO32182660', '32182660') then v.val_taxa_verde
            else round(a.greutate_neta * v.val_taxa_verde, 3) end as valoare_taxa_verde_calc,
       b.procedura_import,
       round(v.val_stoc_pret_vinzare_lei * coalesce(b.proc_discont, 0) / 100, 2) as val_discount,
       round(v.val_stoc_pret_vinzare_lei * (1 - coalesce(b.proc_discont, 0) / 100), 2) as val_vanzare_net
  from view_adaos_sum_art v
  join articol a on a.articol = v.articol
  join doc d on d.data_doc = v.data_doc and d.tip_doc = v.tip_doc and d.nr_doc = v.nr_doc
  left join com_int ci on ci.com_int = d.com_int
  left join partener p on p.partener = d.partener
  left join partener_punct_lucru ppl on ppl.partener = d.partener and ppl.partener_punct_lucru = d.partener_punct_lucru
  left join localit lpl on lpl.localit = ppl.localit_punct_lucru
  left join judet j on j.judet = lpl.judet
  left join doc b on b.data_doc = d.data_doc_baza and b.tip_doc = d.tip_doc_baza and b.nr_doc = d.nr_doc_baza
  left join (select e.cod_cci from eu e order by e.eu limit 1) eu on true
 where v.data_doc between :pDataIncep and :pDataSf
 order by v.articol, v.data_doc, v.tip_doc, v.nr_doc, v.scv
)sql";

// Feeds the two percentage boxes of the product analysis. Both are ratios of sums, not averages of
// line percentages: cost 80, sale value 100 and margin 20 give 25 for proc_adaos_stoc and 20 for
// proc_adaos_fact. The text has no placeholders and takes its period from the view's data_list
// columns, whereas the grid query binds pDataIncep and pDataSf, so this form needs both the bound
// dates and the data_list row. With no lines in the view the grouping returns no row at all, not a
// row of zeros.
const char *const TfrmAnaliza_Vanzari_Produse_Totals_Query = adaosTotals;

// Both ends of the period are included, and a start later than the end matches nothing. The dates
// reach this text only as bound parameters; its spec turns the writing of data_list off.
const char *const Tfrm_Analiza_Vanz_Adaos_Com_Query =
    "select * from view_vanzari_plus where data_doc between :pDataIncep and :pDataSf";

// The cost of a line is the average cost of its article's stock issued by the document; a
// line without cost counts 0 in the margin.
const char *const TfrmAnaliza_Vanzari_Produse_Nou_Query = R"sql(
select x.*,
       round((sum(x.val_vanz_fara_tva_lei) over () - sum(x.val_stoc_lei) over ())
             / nullif(sum(x.val_stoc_lei) over (), 0) * 100, 2) as total_proc_adaos_brut
  from (select dp.data_doc, dp.tip_doc, dp.nr_doc, dp.scv,
               d.partener, d.partener_punct_lucru, d.eu_punct_lucru, d.magazie_sursa, d.comisionar, d.emitent,
               d.moneda, d.curs, dl.moneda_raportare, dl.data_sf_bal as data_curs_impus,
               dp.articol, a.cod_art, a.cod_bare, a.um, a.um_coresp2, a.grupa_articol, ga.den_grupa_articol,
               ga.grupa_articol_sup, a.cod_culoare, a.producator, a.brand, a.cod_cnpm,
               cm.grupa as cod_atc, cm.cod_cim, cm.dci,
               p.cod_cci, p.gr_partener, p.da_nu_persoana_juridica, ppl.gln_pl,
               epl.localit as localit_eu_punct_lucru, epl.gln_pl as gln_eu_punct_lucru,
               case when ppl.partener_punct_lucru is not null then ppl.localit_punct_lucru else p.localit end as localit_vanzare,
               case when ppl.partener_punct_lucru is not null then lpl.judet else coalesce(lp.judet, p.judet_ro) end as judet_vanzare,
               case when ppl.partener_punct_lucru is not null then jpl.zona else jp.zona end as zona_vanzare,
               dp.cant as cant_vanz,
               dp.cant / nullif(a.coef_um_coresp2, 0) as cant_um_coresp2,
               dp.pret, dp.proc_tva, ss.pret_stoc,
               dp.cant * dp.pret * d.curs as val_vanz_fara_tva_lei,
               dp.cant * dp.pret as val_vanz_fara_tva_mon,
               dp.cant * ss.pret_stoc as val_stoc_lei,
               dp.cant * ss.pret_stoc / d.curs as val_stoc_mon,
               dp.cant * dp.pret * d.curs - coalesce(dp.cant * ss.pret_stoc, 0) as val_adaos_lei,
               dp.cant * dp.pret - coalesce(dp.cant * ss.pret_stoc / d.curs, 0) as val_adaos_mon,
               (dp.cant * dp.pret - coalesce(dp.cant * ss.pret_stoc / d.curs, 0))
                 / nullif(dp.cant * dp.pret, 0) * 100 as proc_adaos,
               round((dp.cant * dp.pret * d.curs - coalesce(dp.cant * ss.pret_stoc, 0))
                     / nullif(dp.cant * ss.pret_stoc, 0) * 100, 2) as proc_adaos_brut
          from data_list dl
          join doc d on d.data_doc between (select l.data_incep from data_list l) and (select l.data_sf from data_list l)
          join doc_poz dp on dp.data_doc = d.data_doc and dp.tip_doc = d.tip_doc and dp.nr_doc = d.nr_doc
          join articol a on a.articol = dp.articol
          left join view_vanz_scad_stoc_articol ss on ss.data_doc = dp.data_doc and ss.tip_doc = dp.tip_doc
                                                  and ss.nr_doc = dp.nr_doc and ss.articol = dp.articol
          left join grupa_articol ga on ga.grupa_articol = a.grupa_articol
          left join cana_medicamente cm on cm.cod_cnpm = a.cod_cnpm
          left join partener p on p.partener = d.partener
          left join partener_punct_lucru ppl on ppl.partener = d.partener
                                            and ppl.partener_punct_lucru = d.partener_punct_lucru
          left join eu_punct_lucru epl on epl.eu_punct_lucru = d.eu_punct_lucru
          left join localit lpl on lpl.localit = ppl.localit_punct_lucru
          left join judet jpl on jpl.judet = lpl.judet
          left join localit lp on lp.localit = p.localit
          left join judet jp on jp.judet = coalesce(lp.judet, p.judet_ro)
         where d.tip_doc in ('FactCI', 'B_Casa') and d.data_anulare is null) x
 order by x.data_doc, x.tip_doc, x.nr_doc, x.scv
)sql";

// Carries no dates or placeholders, so a period can act only inside the view. The view must go on
// supplying adaos, discount_acordat, val_poz_lei and val_poz_stoc, which the spec sums.
const char *const TfrmAnalizaVanzariProdusepePoliticidePret_Query =
    "select * from view_analiza_vanzari_produse_pe_politici_pret";

// Gives a row per article, partner and month, so a partner buying in two months appears twice. The
// average price is weighted by quantity: 2 pieces for 20 lei and 8 for 60 give 80 / 10 = 8.00, not
// the 8.75 midway between the two unit prices. If returns bring the quantity to 0, the average is
// null. Sums are rounded once, at the end: three lines of 1.004 give 3.01 here, but 3.00 in the
// supplier variant, which rounds each line first. Totals of the two can thus differ by small
// amounts.
const char *const TfrmAnaliza_Vanzari_Produse_Cumulat_Query = R"sql(
select v.articol, v.cod_bare, v.um, v.grupa_articol, v.partener, v.da_nu_holding, v.gr_partener, v.an, v.luna,
       v.data_incep_list, v.data_sf_list,
       sum(v.cant) as cant,
       round(sum(v.val_stoc_pret_vinzare_lei), 2) as val_vanzare,
       round(sum(v.val_stoc_pret_vinzare_lei) / nullif(sum(v.cant), 0), 2) as pret_mediu_vanzare,
       round(sum(v.val_stoc_pret_intrare_lei), 2) as val_stoc,
       round(sum(v.val_adaos_lei), 2) as val_adaos,
       round(sum(v.val_adaos_lei) / nullif(sum(v.val_stoc_pret_intrare_lei), 0) * 100, 2) as proc_adaos_stoc,
       round(sum(v.val_adaos_lei) / nullif(sum(v.val_stoc_pret_vinzare_lei), 0) * 100, 2) as proc_adaos_fact
  from view_adaos_sum_art v
 group by v.articol, v.cod_bare, v.um, v.grupa_articol, v.partener, v.da_nu_holding, v.gr_partener, v.an, v.luna,
          v.data_incep_list, v.data_sf_list
 order by v.articol, v.cod_bare, v.um, v.partener, v.an, v.luna
)sql";

// Each line's sale value, cost and margin rounded to 2 decimals before summing.
const char *const TfrmAnaliza_Vanzari_Produse_Cumulat_Furnizori_Query = R"sql(
select x.*,
       round(x.val_adaos / nullif(x.val_stoc, 0) * 100, 2) as proc_adaos_stoc,
       round(x.val_adaos / nullif(x.val_vanzare, 0) * 100, 2) as proc_adaos_fact
  from (select v.articol, v.cod_bare, v.um, v.cod_art, v.grupa_articol,
               coalesce(a.furnizor, a.producator) as furnizor, a.producator, v.da_nu_holding, v.an, v.luna,
               v.data_incep_list, v.data_sf_list,
               sum(v.cant) as cant,
               sum(round(v.val_stoc_pret_vinzare_lei, 2)) as val_vanzare,
               sum(round(v.val_stoc_pret_intrare_lei, 2)) as val_stoc,
               sum(round(v.val_adaos_lei, 2)) as val_adaos
          from view_adaos_sum_art v
          join articol a on a.articol = v.articol
         where a.da_nu_stocabil and v.data_doc between :pDataIncep and :pDataSf
         group by v.articol, v.cod_bare, v.um, v.cod_art, v.grupa_articol, coalesce(a.furnizor, a.producator),
                  a.producator, v.da_nu_holding, v.an, v.luna, v.data_incep_list, v.data_sf_list) x
 order by x.furnizor, x.articol, x.an, x.luna
)sql";

// The inner select groups and the outer one reuses its results, because a select list cannot refer
// to its own aliases. With val_vanzare 100, val_taxa_verde 4 and greutate_neta 0.5,
// val_vanzare_fara_taxa_verde is 96, val_taxa_verde_calc is 2 and val_vanzare_fara_tv_calc is 98;
// a null weight makes the last two null. The rounded tax per unit is a grouping key, so lines at
// 1.001 and 1.004 merge while 1.00 and 1.01 stay apart. pret_mediu_vanzare divides the view's _p
// value by cant_pozitiv, while the _old column uses all quantities.
const char *const TfrmAnaliza_Vanzari_Produse_Cumulat_CifraAfaceri_Query = R"sql(
select x.*,
       round(x.val_taxa_verde * x.greutate_neta, 3) as val_taxa_verde_calc,
       x.val_vanzare - round(x.val_taxa_verde * x.greutate_neta, 3) as val_vanzare_fara_tv_calc
  from (select v.articol, v.cod_bare, v.um, a.greutate_neta, round(v.val_taxa_verde_um, 2) as val_taxa_verde_um,
               v.grupa_articol, v.partener, v.gr_partener, v.magazie_sursa, v.an, v.luna, a.da_nu_stocabil,
               a.brand, v.comisionar, v.data_incep_list, v.data_sf_list,
               sum(v.cant) as cant,
               sum(v.cant * a.greutate_neta) as greutate,
               round(sum(v.val_taxa_verde), 2) as val_taxa_verde,
               round(sum(v.val_stoc_pret_vinzare_lei), 2) as val_vanzare,
               round(sum(v.val_stoc_pret_vinzare_lei), 2) - round(sum(v.val_taxa_verde), 2) as val_vanzare_fara_taxa_verde,
               round(sum(v.val_stoc_pret_vinzare_lei) / nullif(sum(v.cant), 0), 2) as pret_mediu_vanzare_old,
               round(sum(v.val_stoc_pret_vinzare_lei_p) / nullif(sum(v.cant_pozitiv), 0), 2) as pret_mediu_vanzare,
               round(sum(v.val_stoc_pret_intrare_lei), 2) as val_stoc,
               round(sum(v.val_adaos_lei), 2) as val_adaos,
               round(sum(v.val_adaos_lei) / nullif(sum(v.val_stoc_pret_intrare_lei), 0) * 100, 2) as proc_adaos_stoc,
               round(sum(v.val_adaos_lei) / nullif(sum(v.val_stoc_pret_vinzare_lei), 0) * 100, 2) as proc_adaos_fact
          from view_adaos_sum_art_7 v
          join articol a on a.articol = v.articol
         group by v.articol, v.cod_bare, v.um, a.greutate_neta, round(v.val_taxa_verde_um, 2), v.grupa_articol,
                  v.partener, v.gr_partener, v.magazie_sursa, v.an, v.luna, a.da_nu_stocabil, a.brand, v.comisionar,
                  v.data_incep_list, v.data_sf_list) x
 order by x.articol, x.cod_bare, x.um, x.partener, x.magazie_sursa, x.an, x.luna
)sql";

// The same text as the product analysis totals, so a change to adaosTotals shows in both forms.
// Here the grid reads the same view, view_adaos_sum_art_7, but also joins articol, so a view line
// without an article row would count in the boxes and not in the grid.
const char *const TfrmAnaliza_Vanzari_Produse_Cumulat_CifraAfaceri_Totals_Query = adaosTotals;

// Sorting by article first and then by the document key and scv keeps an article's lines together
// in date order, with the lines of one document in sequence.
const char *const TfrmAnaliza_vinzari_produse_NIR_Query =
    "select * from view_analiza_vanzari_produse_pe_documente_de_intrare order by articol,data_doc,tip_doc,nr_doc,scv";

// The spec sums columns spelled with capitals, such as SumaBruta. PostgreSQL folds unquoted names
// to lower case, so an explicit column list here would need quotes to return such names.
const char *const TfrmAnalizaVanzariPeGrDoc_Query = "select * from view_uj_vanz_gr_doc";

const char *const TfrmAnalizaVinzariLicitatii_Query = "select * from view_vinzari_licitatii order by licitatie, articol";

// Reads the period from data_list through scalar subqueries, which fail if the table holds more
// than one row; with no row, nothing is returned. Amounts are grouped by currency, so sum_val_mon
// never mixes two, and each invoice is converted at its own rate: 100 at 5.0 and 200 at 4.9 give
// 300 in the currency and 1480 in lei. Cancelled invoices and those without data_listare are left
// out. An invoice whose partner has no row still counts, with null partner details.
const char *const TfrmAnalizaVanzariClientiPeDataVechimeClient_Query = R"sql(
select d.moneda, d.partener, d.partener_punct_lucru, p.cod_cci, p.da_nu_persoana_juridica, p.data_ins,
       p.comisionar_default as comisionar,
       sum(d.val_mon) as sum_val_mon,
       sum(d.val_mon * d.curs) as sum_val_mon_lei,
       count(*) as nr_facturi
  from data_list dl
  join doc d on d.data_doc between (select l.data_incep from data_list l) and (select l.data_sf from data_list l)
  left join partener p on p.partener = d.partener
 where d.tip_doc = 'FactCI' and d.data_anulare is null and d.data_listare is not null
 group by d.moneda, d.partener, d.partener_punct_lucru, p.cod_cci, p.da_nu_persoana_juridica, p.data_ins,
          p.comisionar_default
 order by d.partener, d.moneda, d.partener_punct_lucru
)sql";

// The macro pastes its argument between adjacent string literals, so it must be a literal and not
// a variable. A line of 3 pieces at 10 with rate 5 adds 150 lei. Ranking uses the total already
// rounded to whole lei, so 150.40 and 149.60 tie and the partner name decides their order.
const char *const TfrmTopVanzariClienti_Query = KUV_TOP_VANZARI("FactCI");

// Returns the same columns and binds the same two dates as the customers' ranking, so an edit to
// the macro changes both forms at once.
const char *const TfrmTopVanzariFurnizori_Query = KUV_TOP_VANZARI("FactFI");

#undef KUV_TOP_VANZARI

// Sorted by store and then article, so the rows of one store stand together.
const char *const TfrmAnalizaVanzariCumulatePeMagazineProduse_Query =
    "select * from views_vanzari_cumulate_pe_produse_magazine order by magazie_sursa, articol";

// The full document key comes before scv in the sort; ordering by number alone would mix documents
// of different types or dates that share a number.
const char *const TfrmAnalizaLivrariInPerioada_Query =
    "select * from view_livrari_in_perioada order by data_doc, tip_doc, nr_doc, scv";

// Keeps the line order of the previous query but reads another view, from which the spec sums only
// val_stoc_lei and val_vanzare_lei.
const char *const TfrmAnalizaLivrariInPerioadaIntrariPeMoneda_Query =
    "select * from view_livrari_in_perioada_more_bio order by data_doc, tip_doc, nr_doc, scv";

} // namespace analyses::sales
