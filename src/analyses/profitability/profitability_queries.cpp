/*
 * Holds the SQL that the cost and result analyses send to a PostgreSQL server, as constants whose
 * named placeholders are bound by the caller. Some analyses need two steps: a statement with the
 * Run suffix calls a server function first, and a select then reads the rows, so the order of the
 * two matters. Amounts in lei, EUR and profit are worked out inside the SQL, where a zero divisor
 * becomes null, so one bad rate leaves an empty cell instead of failing the whole query.
 * Placeholder names differ from query to query (:data_incep, :pDataIncep, :pdata_incep), so each
 * must be bound exactly as its own text spells it.
 */
#include "analyses/profitability/profitability_queries.h"

#include <iterator>

namespace analyses::profitability {

// Carries no period condition and no order of its own; run as it stands, it returns the whole view
// in whatever order the server picks.
const char *const postcRulajDetQuery = "select * from view_postc_rulaj_det";

// Must run before the two selects on temp_postc_suport_colect_loc, and on the same connection,
// because the table it fills belongs to the session.
const char *const bgcontaIfrsRun = "select * from o_postc_bgconta_ifrs(:data_incep,:data_sf)";

// Takes no dates: the period is the one given to the last run, so a new period means running the
// function again first.
const char *const suportColectLocQuery = "select * from temp_postc_suport_colect_loc";

// Every cost centre summed but the three outside the period's result (550000, 660000, 770000).
const char *const suportColectLocCumulatQuery = R"(
select id_ifrs, budget_owner, ifrs_account, ifrs_position_name, group_reporting, local_reporting,
       sum(coalesce(ch_100000, 0)) as ch_100000, sum(coalesce(ch_110000, 0)) as ch_110000,
       sum(coalesce(ch_111000, 0)) as ch_111000, sum(coalesce(ch_111100, 0)) as ch_111100,
       sum(coalesce(ch_111200, 0)) as ch_111200, sum(coalesce(ch_111300, 0)) as ch_111300,
       sum(coalesce(ch_111400, 0)) as ch_111400, sum(coalesce(ch_112000, 0)) as ch_112000,
       sum(coalesce(ch_120000, 0)) as ch_120000, sum(coalesce(ch_121000, 0)) as ch_121000,
       sum(coalesce(ch_122000, 0)) as ch_122000, sum(coalesce(ch_130000, 0)) as ch_130000,
       sum(coalesce(ch_140000, 0)) as ch_140000, sum(coalesce(ch_200000, 0)) as ch_200000,
       sum(coalesce(ch_210000, 0)) as ch_210000, sum(coalesce(ch_220000, 0)) as ch_220000,
       sum(coalesce(ch_230000, 0)) as ch_230000, sum(coalesce(ch_240000, 0)) as ch_240000,
       sum(coalesce(ch_241000, 0)) as ch_241000, sum(coalesce(ch_242000, 0)) as ch_242000,
       sum(coalesce(ch_243000, 0)) as ch_243000, sum(coalesce(ch_300000, 0)) as ch_300000,
       sum(coalesce(ch_300030, 0)) as ch_300030, sum(coalesce(ch_310000, 0)) as ch_310000,
       sum(coalesce(ch_400000, 0)) as ch_400000, sum(coalesce(ch_410000, 0)) as ch_410000,
       sum(coalesce(ch_fara, 0)) as ch_fara, sum(coalesce(ch_general, 0)) as ch_general
  from temp_postc_suport_colect_loc
 group by id_ifrs, budget_owner, ifrs_account, ifrs_position_name, group_reporting, local_reporting
 order by id_ifrs
)";

// Sorting by date downwards and keeping one row yields the newest EUR rate, whatever its age. With
// no EUR row in curs the result is empty, not a row with a null rate.
const char *const cursEurQuery = R"(
select moneda, curs_bnr
  from curs
 where moneda = 'EUR'
 order by data_curs desc
 limit 1
)";

// The typed rate is rounded to four decimals before the division and the result to two: 1000 at
// 4.97654 is divided by 4.9765 and gives 200.94. A null or zero rate makes the divisor null, so
// consolidat_eur stays empty while the other columns still come back.
const char *const profitSiPierdereQuery = R"(
select v.*,
       cast(v.valoare_neta / nullif(cast(:pCurs as numeric(18,4)), 0) as numeric(18,2)) as consolidat_eur
  from view_chelt_ven v
)";

// Sorted by account and then partner, which keeps the partners of one account on consecutive rows.
const char *const balantaCentreCostQuery =
    "select * from view_partener_bal_cont_com_int order by conts_doc,conta_doc,partener";

// Turns journal rows into twelve month columns: each case passes the amount only in its own month
// and null elsewhere, and coalesce makes those nulls 0 before summing. An account with 100 in
// January and 50 in March shows 0 in the other months and a total of 150. Months are told apart by
// number alone, so both dates must lie in one year, or two Januaries would add up in one column.
// The left join keeps accounts absent from conta, with an empty name. An account used in two
// currencies gets a row for each.
const char *const cheltuieliAnualeQuery = R"(
select x.conts_db, x.conta_db, x.den_conta, x.moneda, x.gr_chelt_ven_postc,
       sum(coalesce(x.ianuarie_db, 0)) as ianuarie_db, sum(coalesce(x.februarie_db, 0)) as februarie_db,
       sum(coalesce(x.martie_db, 0)) as martie_db, sum(coalesce(x.aprilie_db, 0)) as aprilie_db,
       sum(coalesce(x.mai_db, 0)) as mai_db, sum(coalesce(x.iunie_db, 0)) as iunie_db,
       sum(coalesce(x.iulie_db, 0)) as iulie_db, sum(coalesce(x.august_db, 0)) as august_db,
       sum(coalesce(x.septembrie_db, 0)) as septembrie_db, sum(coalesce(x.octombrie_db, 0)) as octombrie_db,
       sum(coalesce(x.noiembrie_db, 0)) as noiembrie_db, sum(coalesce(x.decembrie_db, 0)) as decembrie_db,
       cast(sum(coalesce(x.ianuarie_db, 0)) + sum(coalesce(x.februarie_db, 0)) + sum(coalesce(x.martie_db, 0))
            + sum(coalesce(x.aprilie_db, 0)) + sum(coalesce(x.mai_db, 0)) + sum(coalesce(x.iunie_db, 0))
            + sum(coalesce(x.iulie_db, 0)) + sum(coalesce(x.august_db, 0)) + sum(coalesce(x.septembrie_db, 0))
            + sum(coalesce(x.octombrie_db, 0)) + sum(coalesce(x.noiembrie_db, 0)) + sum(coalesce(x.decembrie_db, 0))
            as numeric(18,2)) as total
  from (select r.conts_db, r.conta_db, c.den_conta, r.moneda, r.gr_chelt_ven_postc,
               case when extract(month from r.data_reg_jurnal) = 1 then r.valoare_lei end as ianuarie_db,
               case when extract(month from r.data_reg_jurnal) = 2 then r.valoare_lei end as februarie_db,
               case when extract(month from r.data_reg_jurnal) = 3 then r.valoare_lei end as martie_db,
               case when extract(month from r.data_reg_jurnal) = 4 then r.valoare_lei end as aprilie_db,
               case when extract(month from r.data_reg_jurnal) = 5 then r.valoare_lei end as mai_db,
               case when extract(month from r.data_reg_jurnal) = 6 then r.valoare_lei end as iunie_db,
               case when extract(month from r.data_reg_jurnal) = 7 then r.valoare_lei end as iulie_db,
               case when extract(month from r.data_reg_jurnal) = 8 then r.valoare_lei end as august_db,
               case when extract(month from r.data_reg_jurnal) = 9 then r.valoare_lei end as septembrie_db,
               case when extract(month from r.data_reg_jurnal) = 10 then r.valoare_lei end as octombrie_db,
               case when extract(month from r.data_reg_jurnal) = 11 then r.valoare_lei end as noiembrie_db,
               case when extract(month from r.data_reg_jurnal) = 12 then r.valoare_lei end as decembrie_db
          from reg_jurnal r
          left join conta c on c.conts = r.conts_db and c.conta = r.conta_db
         where r.data_reg_jurnal between cast(:pDataIncep as date) and cast(:pDataSf as date)
           and r.conts_db ilike '6%') x
 group by x.conts_db, x.conta_db, x.den_conta, x.moneda, x.gr_chelt_ven_postc
 order by x.conts_db, x.conta_db
)";

// Unlike the other Run statements, this one has no placeholders, so the call itself hands over no
// dates.
const char *const brandGrupeRun = "SELECT o_vozidode_postcalcul_in_perioada_brand_grupe()";

// Reads the whole table, with no filter or order.
const char *const avanzBrandQuery = "select * from avanz_brand";

// The period text joins both dates with a dash; since || with a null gives null, a row lacking
// either date has an empty perioada.
const char *const balantaChVenAnticipateQuery = R"(
select v.*, v.data_incep || '-' || v.data_sf as perioada
  from view_balanta_ch_ven_anticipate v
 order by v.conts, v.conta, v.partener, v.data_doc, v.tip_doc, v.nr_doc
)";

// A markup of 100 leaves the line's profits empty: the stock price grossed up by it has no value.
const char *const profitAgentiVanzareQuery = R"(
select x.*,
       x.cant * x.pret_stoc_lei as val_stoc_lei,
       case when 1 - x.proc_adaos_comercial / 100 = 0 then null
            else x.val_cu_disc_fara_tva_lei
                 - coalesce(x.cant * x.pret_stoc_lei / (1 - x.proc_adaos_comercial / 100), 0) end as profit_agent_lei,
       x.cant * x.pret_stoc_lei * (1 / nullif(1 - x.proc_adaos_comercial / 100, 0) - 1) as profit_firma_lei
  from (select d.emitent, d.data_doc, d.tip_doc, d.nr_doc, dp.scv,
               dd.data_doc_dest as data_doc_destinatie, dd.tip_doc_dest as tip_doc_destinatie,
               dd.nr_doc_dest as nr_doc_destinatie,
               dp.articol, dp.cant, dp.pret, dp.proc_discont_emitent, d.curs,
               d.proc_gar as proc_adaos_comercial,
               dp.cant_refuzata * d.curs as pret_stoc_lei,
               dp.cant * dp.pret * (1 - coalesce(dp.proc_discont_emitent, 0) / 100) * d.curs as val_cu_disc_fara_tva_lei,
               cast(:data_incep as date) as data_incep, cast(:data_sf as date) as data_sf
          from doc d
          join doc_poz dp on dp.data_doc = d.data_doc and dp.tip_doc = d.tip_doc and dp.nr_doc = d.nr_doc
          join (select distinct data_doc, tip_doc, nr_doc, data_doc_dest, tip_doc_dest, nr_doc_dest
                  from v_doc_poz_cu_doc_destinatie) dd
            on dd.data_doc = d.data_doc and dd.tip_doc = d.tip_doc and dd.nr_doc = d.nr_doc
         where d.tip_doc = 'CerOfC'
           and dd.data_doc_dest between cast(:data_incep as date) and cast(:data_sf as date)) x
 order by x.emitent, x.data_doc_destinatie, x.nr_doc_destinatie
)";

// Both dates are passed in the call; disponibilQuery has no period condition and reads
// eu_banca_sold_zile as it stands.
const char *const disponibilRun = "select * from o_generare_solduri_disponibil_zile(:pdata_incep,:pdata_sf)";

// Lei balances are taken as they are, others are multiplied by the day's rate, and both are
// divided by the day's EUR rate: 1000 USD at 4.50 with EUR at 5.00 gives 4500 lei and 900 EUR. The
// left joins keep days without a rate: a foreign balance then has empty lei and EUR values, while
// a Lei balance loses only its EUR value. The rates are in the group by because they are used
// outside the sums. curs must hold one row per day and currency, otherwise a balance is doubled or
// split.
const char *const disponibilQuery = R"(
select s.data_sold, s.banca, s.moneda,
       extract(year from s.data_sold)::integer as an,
       extract(month from s.data_sold)::integer as luna,
       extract(day from s.data_sold)::integer as zi,
       cm.curs_bnr as curs_moneda, ce.curs_bnr as curs_eur,
       sum(s.sold_final) as sold,
       cast(case when s.moneda = 'Lei' then sum(s.sold_final) else sum(s.sold_final) * cm.curs_bnr end as numeric(18,2))
           as sold_lei,
       cast(case when s.moneda = 'Lei' then sum(s.sold_final) / nullif(ce.curs_bnr, 0)
                 else sum(s.sold_final) * cm.curs_bnr / nullif(ce.curs_bnr, 0) end as numeric(18,2)) as sold_eur
  from eu_banca_sold_zile s
  left join curs cm on cm.data_curs = s.data_sold and cm.moneda = s.moneda
  left join curs ce on ce.data_curs = s.data_sold and ce.moneda = 'EUR'
 group by s.data_sold, s.banca, s.moneda, cm.curs_bnr, ce.curs_bnr
 order by s.banca, s.moneda, s.data_sold
)";

// Balances are kept per bank, so distinct reduces a currency held at several banks to one row per
// day. Lei is left out because it needs no conversion. Days without a rate stay in the list with
// an empty rate, and sorting by year, month and day gives calendar order.
const char *const disponibilCursuriQuery = R"(
select distinct s.data_sold, s.moneda,
       extract(year from s.data_sold)::integer as an,
       extract(month from s.data_sold)::integer as luna,
       extract(day from s.data_sold)::integer as zi,
       cm.curs_bnr as curs_moneda, ce.curs_bnr as curs_eur
  from eu_banca_sold_zile s
  left join curs cm on cm.data_curs = s.data_sold and cm.moneda = s.moneda
  left join curs ce on ce.data_curs = s.data_sold and ce.moneda = 'EUR'
 where s.moneda <> 'Lei'
 order by an, luna, zi
)";

// Weekdays (Monday to Friday) on which a foreign currency held has no rate, or EUR has none.
const char *const disponibilCursuriLipsaQuery = R"(
select count(*) as nr_lipsa
  from (select distinct s.data_sold, s.moneda
          from eu_banca_sold_zile s
         where s.moneda <> 'Lei'
           and extract(isodow from s.data_sold) between 1 and 5
           and (not exists (select 1 from curs c
                             where c.data_curs = s.data_sold and c.moneda = s.moneda and c.curs_bnr is not null)
                or not exists (select 1 from curs c
                                where c.data_curs = s.data_sold and c.moneda = 'EUR' and c.curs_bnr is not null))) x
)";

// Includes ch_550000, ch_660000 and ch_770000, which suportColectLocCumulatQuery does not return,
// so looking up every name here in that result would miss three. A new cost centre has to be added
// both here and, if it counts in the period's result, to the sums of that query.
const char *const costCentreColumns[] = {
    "ch_100000", "ch_110000", "ch_111000", "ch_111100", "ch_111200", "ch_111300", "ch_111400", "ch_112000",
    "ch_120000", "ch_121000", "ch_122000", "ch_130000", "ch_140000", "ch_200000", "ch_210000", "ch_220000",
    "ch_230000", "ch_240000", "ch_241000", "ch_242000", "ch_243000", "ch_300000", "ch_300030", "ch_310000",
    "ch_400000", "ch_410000", "ch_550000", "ch_660000", "ch_770000", "ch_fara", "ch_general"};
// Taken from the array, so it follows any name added or removed; it is 31 now, and valid indexes
// run from 0 to 30.
const int costCentreColumnCount = int(std::size(costCentreColumns));

} // namespace analyses::profitability
