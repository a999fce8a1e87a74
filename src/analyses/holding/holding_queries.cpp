/*
 * Holds the SQL of the holding analyses as constant strings, built once and run with the company
 * and the dates bound by name. The names are a contract with the form that binds them, and they
 * differ: the company is pFirma, pHolding or p_firma. Three queries open with the fragment of
 * initialPrice and join it by articol to set the present price against the first one. Divisions by
 * an exchange rate go through nullif, so a rate of 0 gives an empty figure instead of failing the
 * whole query. The three RestIncContrC texts are the levels of one search and take the same
 * company and dates.
 */
#include "analyses/holding/holding_queries.h"

namespace analyses::holding {

namespace {

// The initial holding price of each article: the earliest receipt and, on the same day, the
// cheapest one in lei, with the EUR price of that receipt.
QString initialPrice(const char *firmaParam)
{
    // The fragment must use the same company placeholder as the query around it; with another name
    // the search would have one more parameter to bind.
    const QString p = QLatin1Char(':') + QLatin1String(firmaParam);
    // The text has neither "with" in front nor a comma at the end: the caller adds "with" and its
    // own select follows directly. pi_linii keeps one line per article, date and lei price, the
    // one with the smallest EUR price; pi_nr numbers them per article; nr = 1 is the initial one.
    // Receipts on 2 May at 12 and 10 lei and on 3 May at 8 lei give 2 May and 10 lei. At most one
    // row per article comes out, so joining it never multiplies stock or contract lines.
    return QStringLiteral(R"sql(
  pi_linii as (select distinct on (articol, data_doc, pret_initial_lei) articol, data_doc, pret_initial_lei, pret_initial_eur
                 from o_holding_articol_pret_initial(%1)
                order by articol, data_doc, pret_initial_lei, pret_initial_eur),
  pi_nr as (select articol, data_doc, pret_initial_lei,
                   row_number() over (partition by articol order by articol, data_doc, pret_initial_lei) as nr
              from pi_linii),
  pret_initial as (select n.articol, n.data_doc as data_nir_initial, n.pret_initial_lei, l.pret_initial_eur
                     from pi_nr n
                     left join pi_linii l on l.articol = n.articol and l.data_doc = n.data_doc
                                         and l.pret_initial_lei = n.pret_initial_lei
                    where n.nr = 1))sql").arg(p);
}

} // namespace

// Quantities are added up over lines that agree in every other column shown, nulls counting as
// equal. Lines of 3 and 5 become one row of 8, but stay two rows if, say, data_doc_initial
// differs. A column added to the select must be added to the group by as well.
const QString TfrmAnalizaHoldingStocFaraPret_Query = QStringLiteral(R"sql(
select articol, um, sum(cant) as cant, producator, furnizor, firma, mag, den_magazie, grupa_articol, cod_art, cod_bare,
       data_doc_initial, isbn_carte
  from o_holding_view_stoc_curent(:pFirma)
 group by articol, um, producator, furnizor, firma, mag, den_magazie, grupa_articol, cod_art, cod_bare,
          data_doc_initial, isbn_carte
 order by articol, firma, mag)sql");

// Reservations still open (no closing date) are summed per article, company and store before the
// join; joined singly, they would repeat each stock line and inflate sum(s.cant). Stock lines of 6
// and 4 with 3 reserved give cant 10, cant_rez 3 and cant_disp 7. Without a reservation cant_rez
// is null and cant_disp equals cant. More reserved than in stock gives a negative cant_disp, and a
// reservation with no stock line does not appear.
const QString TfrmAnalizaHoldingStocFaraPretCuRez_Query = QStringLiteral(R"sql(
select s.articol, s.isbn_carte, s.um, s.firma, s.mag, s.den_magazie, sum(s.cant) as cant, r.cant_rez,
       coalesce(sum(s.cant), 0) - coalesce(r.cant_rez, 0) as cant_disp
  from o_holding_view_stoc_curent(:pFirma) s
  left join (select articol, firma_rezervare, magazie_rezervare, sum(cant_rezervata) as cant_rez
               from rezervari_holding
              where data_inchidere_rezervare is null
              group by articol, firma_rezervare, magazie_rezervare) r
         on r.articol = s.articol and r.firma_rezervare = s.firma and r.magazie_rezervare = s.mag
 group by s.articol, s.isbn_carte, s.um, s.firma, s.mag, s.den_magazie, r.cant_rez
 order by s.articol, s.firma, s.mag)sql");

// The filter on pret drops lines priced 0 and lines with no price. An article without an initial
// price keeps its row, with that price counted as 0 in the differences. For cant 10, pret_eur 5
// and an initial 4 EUR the figures are 50, 1, 40 and 10; with no initial price they are 50, 5, 0
// and 50.
const QString TfrmAnalizaStocCurentHolding_Query = QStringLiteral("with") + initialPrice("pFirma") + QStringLiteral(R"sql(
select s.*, i.pret_initial_lei as pretnir_initial_holding_lei, i.pret_initial_eur as pretnir_initial_holding_eur,
       i.data_nir_initial as datanir_initial_holding,
       s.cant * coalesce(s.pret_eur, 0) as valoare_eur,
       s.pret_eur - coalesce(i.pret_initial_eur, 0) as dif_pret_pretnir_initial_holding_eur,
       s.cant * coalesce(i.pret_initial_eur, 0) as valoare_la_pretnir_initial_holding_eur,
       s.cant * coalesce(s.pret_eur, 0) - s.cant * coalesce(i.pret_initial_eur, 0) as dif_valoare_holding_eur
  from o_holding_view_stoc_curent(:pFirma) s
  left join pret_initial i on i.articol = s.articol
 where s.pret <> 0
 order by s.firma, s.articol)sql");

// The inner select names pret_eur and the initial prices so that the outer one can calculate with
// them. With pret 100, curs_eur_doc 5, an initial 15 EUR and cant_sold 3, pret_eur is 20,
// val_sold_eur 60, dif_pret_holding_eur 5, val_sold_holding_eur 45 and dif_val_sold_holding_eur
// 15. A missing or zero curs_eur_doc leaves val_sold_eur empty, while the differences take
// pret_eur as 0.
const QString TfrmAnalizaStocLaDataHolding_Query = QStringLiteral("with") + initialPrice("pHolding") + QStringLiteral(R"sql(
select x.*,
       x.cant_sold * x.pret_eur as val_sold_eur,
       coalesce(x.pret, 0) - coalesce(x.pretnir_initial_holding_lei, 0) as dif_pret_holding_lei,
       coalesce(x.pret_eur, 0) - coalesce(x.pretnir_initial_holding_eur, 0) as dif_pret_holding_eur,
       x.cant_sold * x.pretnir_initial_holding_eur as val_sold_holding_eur,
       x.cant_sold * (coalesce(x.pret_eur, 0) - coalesce(x.pretnir_initial_holding_eur, 0)) as dif_val_sold_holding_eur
  from (select s.*, extract(month from s.data_doc)::int as luna_intrare, extract(year from s.data_doc)::int as an_intrare,
               s.valoare_sold as valoare_sold_lei, s.pret / nullif(s.curs_eur_doc, 0) as pret_eur,
               i.pret_initial_lei as pretnir_initial_holding_lei, i.pret_initial_eur as pretnir_initial_holding_eur,
               i.data_nir_initial as datanir_initial_holding,
               extract(month from i.data_nir_initial)::int as luna_i, extract(year from i.data_nir_initial)::int as an_i
          from o_holding_view_stoc_la_data(:pHolding, :pData) s
          left join pret_initial i on i.articol = s.articol) x
 order by x.firma, x.articol, x.an_i, x.luna_i)sql");

// EUR lines keep their own amount; others divide the lei amount by the rate, so 500 lei at 5 is
// 100 EUR. "is distinct from" sends a line without a currency down the lei branch too.
// curs_eur_sfluna is used only when curs_eur_datadoc is null.
const QString TfrmAnalizaCumparariHolding_Query = QStringLiteral(R"sql(
select c.*,
       case when c.moneda is distinct from 'EUR'
            then c.val_poz_lei / nullif(coalesce(c.curs_eur_datadoc, c.curs_eur_sfluna), 0) else c.val_poz end as val_poz_eur,
       case when c.moneda is distinct from 'EUR'
            then c.val_poz_tva_lei / nullif(coalesce(c.curs_eur_datadoc, c.curs_eur_sfluna), 0) else c.val_poz_tva end as val_poz_tva_eur
  from o_holding_analiza_cumparari(:pFirma, :pDataIncep, :pDataSf) c
 order by c.firma)sql");

// A stockable article's contract price is compared with its initial price net of the factor 1.24.
const QString TfrmAnalizaContracteVanzariHolding_Query = QStringLiteral("with") + initialPrice("p_firma") + QStringLiteral(R"sql(
select c.*, i.pret_initial_lei, i.pret_initial_eur,
       (case when c.cant >= 0 then
             case when c.moneda = 'Lei' then
                       case when not c.da_nu_stocabil then c.cant * c.pret
                            else c.cant * (c.pret / 1.24 - i.pret_initial_lei) end
                  else case when not c.da_nu_stocabil then c.cant * c.pret * c.curs
                            else c.cant * (c.pret * c.curs / 1.24 - i.pret_initial_lei) end
             end
        end)::double precision as adaos_lei,
       (case when c.cant >= 0 and c.moneda <> 'Lei' then
             case when not c.da_nu_stocabil then c.cant * c.pret
                  else c.cant * (c.pret / 1.24 - i.pret_initial_eur) end
        end)::double precision as adaos_eur,
       (case when c.cant > 0 then
             case when not c.da_nu_stocabil then 100
                  else (c.cant * (c.pret / 1.24 - case when c.moneda = 'Lei' then i.pret_initial_lei else i.pret_initial_eur end))
                       / nullif(c.cant * c.pret / 1.24, 0) * 100 end
        end)::double precision as proc_adaos,
       (case when c.cant < 0 then case when c.moneda = 'Lei' then c.val_poz * c.curs else c.val_poz_lei end
        end)::double precision as discount_lei,
       (case when c.cant < 0 and c.moneda <> 'Lei' then c.val_poz end)::double precision as discount_eur
  from o_holding_analiza_contracte_vinzari(:p_firma, :pDataIncep, :pDataSf) c
  left join pret_initial i on i.articol = c.articol)sql");

// Every EUR rate is guarded with nullif, so a rate of 0 empties that line's EUR figures only.
const QString TfrmAnalizaAdaosHolding_Query = QStringLiteral(R"sql(
with nir as (select n.*, row_number() over (partition by n.articol order by n.data_doc_initial) as nr
               from o_holding_nir_pret(:pFirma) n
              where (n.articol, n.data_doc_initial) in (select m.articol, min(m.data_doc_initial)
                                                          from o_holding_nir_pret(:pFirma) m group by m.articol)),
     np as (select articol, producator as producator_nir, data_doc_initial as data_nir,
                   pret * curs_doc as pret_nir_lei,
                   pret * curs_doc / nullif(coalesce(curs_bnr, curs_bnr_sfluna), 0) as pret_nir_eur
              from nir where nr = 1),
     v as (select distinct data_doc_baza, tip_doc_baza, nr_doc_baza, articol, vch, data_incep_vch, data_sf_vch,
                  canal_vanzare_contrc
             from o_holding_analiza_vinzari(:pFirma, :pDataIncep, :pDataSf)
            where vch is not null or canal_vanzare_contrc is not null),
     l as (select f.*, np.producator_nir, np.data_nir, np.pret_nir_lei, np.pret_nir_eur,
                  case when f.moneda_doc = 'EUR' then f.pret
                       else f.pret * f.curs_doc / nullif(coalesce(f.curs_bnr, f.curs_bnr_sfluna), 0) end as pret_vanz_eur
             from o_holding_articole_facturate(:pFirma, :pDataIncep, :pDataSf) f
             left join np on np.articol = f.articol)
select distinct l.firma, l.data_doc, l.tip_doc, l.nr_doc, l.scv, l.partener, l.articol, l.cant, l.moneda_doc, l.curs_doc,
       l.curs_bnr, l.curs_bnr_sfluna, l.producator_nir, l.data_nir, l.pret_nir_lei, l.pret_nir_eur,
       l.pret as pret_moneda_doc, l.pret * l.curs_doc as pret_doc_lei, l.pret_vanz_eur as pret_doc_eur,
       l.cant * l.pret_nir_eur as val_nir_eur,
       l.cant * (l.pret_vanz_eur - l.pret_nir_eur) as adaos_holding_eur,
       case when l.pret_nir_eur = 0 and l.pret <> 0 then 100
            when l.pret_nir_eur = 0 and l.pret = 0 then 0
            else (l.pret_vanz_eur - coalesce(l.pret_nir_eur, 0)) / nullif(l.pret_nir_eur, 0) * 100 end as proc_adaos_holding_eur,
       case when l.pret_nir_lei = 0 and l.pret <> 0 then 100
            when l.pret_nir_lei = 0 and l.pret = 0 then 0
            else (l.pret * l.curs_doc - coalesce(l.pret_nir_lei, 0)) / nullif(l.pret_nir_lei, 0) * 100 end as proc_adaos_holding_lei,
       v.vch, v.data_incep_vch, v.data_sf_vch, v.canal_vanzare_contrc,
       case when l.curs_bnr is null and l.curs_bnr_sfluna is null
            then 'Lipsa curs EUR la data factura sau sfarsit luna data factura' end as eroare1,
       case when l.pret_nir_lei is null then 'Lipsa NIR holding' end as eroare2,
       case when l.pret_nir_lei is not null and l.pret_nir_eur is null
            then 'Lipsa curs EUR la data NIR holding sau sfarsit luna data NIR holding' end as eroare3
  from l
  left join v on v.data_doc_baza = l.data_doc_baza and v.tip_doc_baza = l.tip_doc_baza and v.nr_doc_baza = l.nr_doc_baza
             and v.articol = l.articol
 order by l.firma, l.articol)sql");

// The rate is rounded to 4 decimals before the division and the result to 2: valoare_neta 1000 at
// 4.97 gives 201.21. A null or zero pCurs leaves consolidat_eur empty and the other columns
// intact.
const QString TfrmAnalizaProfitSiPierdereHolding_Query = QStringLiteral(R"sql(
select p.*, (p.valoare_neta / nullif(cast(:pCurs as numeric(18,4)), 0))::numeric(18,2) as consolidat_eur
  from o_holding_analiza_profit_si_pierdere(:pFirma, :pDataIncep, :pDataSf) p
 order by p.firma)sql");

// Takes no parameters and sets no limit: the rates come in descending date order, and there may be
// no row at all.
const QString TfrmAnalizaProfitSiPierdereHolding_Curs = QStringLiteral(
    "select * from curs where moneda = 'EUR' order by data_curs desc");

// The period is given to the function and applied again to data_doc, both ends included.
// RestIncContrC_Facturi repeats this condition, so a change here must be made there too, or
// invoices would load for contracts that are not in the list.
const QString RestIncContrC_Contracte = QStringLiteral(R"sql(
select * from o_holding_analiza_rest_inc_contr_c(:pFirma, :pDataIncep, :pDataSf)
 where data_doc between :pDataIncep and :pDataSf)sql");

// The lateral call runs the invoice function once for each contract, with that contract's date,
// type and number, so one query loads the level for all contracts. A contract without invoices
// adds no row. The match on firma keeps only the invoices of the contract's own company.
const QString RestIncContrC_Facturi = QStringLiteral(R"sql(
select f.*
  from o_holding_analiza_rest_inc_contr_c(:pFirma, :pDataIncep, :pDataSf) c
 cross join lateral o_holding_analiza_rest_inc_contr_c_factci(:pFirma, :pDataIncep, :pDataSf, c.data_doc, c.tip_doc, c.nr_doc) f
 where c.data_doc between :pDataIncep and :pDataSf and f.firma = c.firma)sql");

// Needs no contract or invoice key: the settling documents of the whole period come in one read.
const QString RestIncContrC_DocFin = QStringLiteral(
    "select * from o_holding_analiza_rest_inc_contr_c_factci_doc_fin(:pFirma, :pDataIncep, :pDataSf)");

} // namespace analyses::holding
