-- Demo: a year of purchases, sales and stock, generated.
--
-- The psql variable kuv_sales_lines sets the number of sales lines (invoices, cash receipts
-- and delivery notes; default 5000); scripts/pg passes KUV_DEMO_SALES_LINES. A million lines
-- make the benchmark database. Everything is derived from hashes of the row numbers, so a
-- load gives the same documents for the same size (dated relative to today).
--
-- The year: purchase invoices bring each article in at regular dates (the first one on the
-- first day, the opening stock); every sale takes its goods from the latest receipt of the
-- article and keeps its cost; receipts hold what was sold from them plus what is left
-- (cant_sold). Part of the invoices come from customer orders (negotiated discount) or from
-- delivery notes; a few are issued and then cancelled, a few are not issued yet, a few
-- are returns. Paintings are sold at two auctions
-- from consignment receipts. Banks collect most invoices and pay the suppliers; the auction
-- buyers pay in cash and the consignors are paid their due.
set client_encoding = 'UTF8';
-- The work tables have no statistics: their guessed sizes would only buy JIT compilation.
set jit = off;

\if :{?kuv_sales_lines}
\else
\set kuv_sales_lines 5000
\endif

create function pg_temp.h(a bigint, b integer) returns integer
language sql immutable as $$ select hashint8(a * 1000003 + b) & 2147483647 $$;
-- Uniform in [0, 1).
create function pg_temp.u(a bigint, b integer) returns double precision
language sql immutable as $$ select (hashint8(a * 1000003 + b) & 2147483647) / 2147483648.0::double precision $$;
-- Lei for one euro on a day.
create function pg_temp.curs_eur(d date) returns numeric
language sql immutable as $$ select round(4.9500 + 0.0300 * sin((d - date '2000-01-01') / 17.0)::numeric, 4) $$;

create temp table p_an as
select greatest(:'kuv_sales_lines'::integer, 0) as n,
       (date_trunc('month', current_date) - interval '11 months')::date as d0,
       current_date as d1,
       current_date - (date_trunc('month', current_date) - interval '11 months')::date as zile,
       1 + 12 * ceil(greatest(:'kuv_sales_lines'::integer, 1) / 100000.0)::integer as nr_rec;

-- Articles on sale: the pharmacy sells the medicines, the other points everything else.
create temp table t_art as
select a.articol, a.articol_id, a.um, a.proc_tva, a.pret_intrare_lei as cost, a.pret_vanz_lei, a.val_taxa_verde,
       a.cod_cnpm is not null as farma,
       row_number() over (partition by a.cod_cnpm is not null order by a.articol_id)::integer as k,
       coalesce(a.furnizor, 'BETA PRODUCȚIE SA') as furnizor
  from articol a
 where a.da_nu_stocabil and a.grupa_articol <> 'Pictură';
create temp table t_art_nr as
select farma, count(*)::integer as nr from t_art group by farma;

-- Purchases: receipt j of every article on day d0 + j * zile / nr_rec, one invoice per
-- supplier and date, in the supplier's currency; prices rise by about 0.4 % a month.
create temp table t_furn as
select f.furnizor, row_number() over (order by f.furnizor)::integer as k, coalesce(p.moneda_default, 'Lei') as moneda
  from (select distinct furnizor from t_art) f
  join partener p on p.partener = f.furnizor;

create temp table t_rec as
select a.articol, j, (pa.d0 + (j * pa.zile) / pa.nr_rec) as data_doc,
       f.k || '/' || (j + 1)::text as nr_doc,
       row_number() over (partition by f.k, j order by a.articol_id)::integer as scv,
       f.furnizor, f.moneda,
       case when f.moneda = 'Lei' then 1 else pg_temp.curs_eur(pa.d0 + (j * pa.zile) / pa.nr_rec) end as curs,
       a.cost * (1 + 0.004 * (j * pa.zile / pa.nr_rec) / 30.0) as cost_lei,
       a.farma
  from t_art a
  join t_furn f on f.furnizor = a.furnizor
 cross join p_an pa
 cross join lateral generate_series(0, pa.nr_rec - 1) as j;
alter table t_rec add column pret numeric;
update t_rec set pret = round(cost_lei / curs, case when moneda = 'Lei' then 2 else 4 end);
create index on t_rec (articol, j);

insert into doc (data_doc, tip_doc, nr_doc, partener, eu_punct_lucru, moneda, curs, data_scadenta, data_emitere,
                 data_listare, magazie_sursa, magazie_dest, loc, emitent, conts_doc, conta_doc)
select distinct r.data_doc, 'FactFI', r.nr_doc, r.furnizor, 'Depozit Chitila', r.moneda, r.curs, r.data_doc + 45,
       r.data_doc + time '08:00', r.data_doc + time '08:30', null::varchar, 'M01', 'B1 Logistică', 'FARA', '401', '401.01'
  from t_rec r;

insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, lot, data_expirare, conts, conta)
select r.data_doc, 'FactFI', r.nr_doc, r.scv, r.articol, 0, r.pret, a.proc_tva,
       case when r.farma then 'L' || to_char(r.data_doc, 'YYMMDD') end,
       case when r.farma then r.data_doc + 730 end,
       '371', '371.01'
  from t_rec r join t_art a on a.articol = r.articol;

-- Sales documents: 1 to 7 lines each until the lines are n; ordered in time.
create temp table t_sd as
select x.i, least(x.nl, pa.n - x.prim) as nl, x.prim, x.r_tip
  from (select i, 1 + pg_temp.h(i, 1) % 7 as nl, pg_temp.h(i, 2) % 100 as r_tip,
               (sum(1 + pg_temp.h(i, 1) % 7) over (order by i) - (1 + pg_temp.h(i, 1) % 7))::integer as prim
          from p_an pa0, generate_series(1, pa0.n / 3 + 10) as i) x
 cross join p_an pa
 where x.prim < pa.n;

create temp table t_client as
select p.partener, row_number() over (order by p.partener)::integer as k, p.moneda_default, p.tip_dealer,
       p.comisionar_default, coalesce(p.nr_zile_scadenta_default, 30) as zile_scad,
       (select array_agg(ppl.partener_punct_lucru order by ppl.partener_punct_lucru)
          from partener_punct_lucru ppl where ppl.partener = p.partener) as puncte
  from partener p
 where p.da_nu_client and p.da_nu_persoana_juridica;
create temp table t_pf as
select partener, row_number() over (order by partener)::integer as k
  from partener where gr_partener = 'PERSOANE FIZICE' and partener <> 'Client persoană fizică';

create temp table t_vd as
select s.i, s.nl, s.prim, t.tip, t.storno, z.data_doc, c.partener,
       case when t.tip = 'B_Casa' then null
            else c.puncte[1 + pg_temp.h(s.i, 4) % greatest(coalesce(array_length(c.puncte, 1), 1), 1)] end as punct,
       case when t.tip <> 'B_Casa' and c.moneda_default = 'EUR' then 'EUR' else 'Lei' end as moneda,
       case when t.tip <> 'B_Casa' and c.moneda_default = 'EUR' then pg_temp.curs_eur(z.data_doc) else 1 end as curs,
       case when t.tip <> 'B_Casa' then c.tip_dealer end as tip_dealer,
       case when t.tip <> 'B_Casa' then c.comisionar_default end as comisionar,
       case when t.tip <> 'B_Casa' then c.zile_scad end as zile_scad,
       m.magazin
  from t_sd s
 cross join p_an pa
 cross join (select count(*) as nd from t_sd) cnt
 cross join lateral (select case when s.r_tip < 58 then 'FactCI' when s.r_tip < 85 then 'B_Casa' else 'AVZ_C' end as tip,
                            s.r_tip >= 56 and s.r_tip < 58 as storno) t
 cross join lateral (select least(pa.d1, pa.d0 + ((s.i - 1)::bigint * (pa.zile + 1) / cnt.nd)::integer) as data_doc) z
 cross join lateral (select 1 + pg_temp.h(s.i, 3) % 3 as magazin) m
  left join t_client c on t.tip <> 'B_Casa'
                      and c.k = 1 + floor((select count(*) from t_client) * pg_temp.u(s.i, 5) ^ 2)::integer;
update t_vd set partener = case when pg_temp.h(i, 6) % 10 = 0
                                then (select f.partener from t_pf f where f.k = 1 + pg_temp.h(t_vd.i, 7) % (select count(*) from t_pf))
                                else 'Client persoană fizică' end
 where tip = 'B_Casa';
alter table t_vd add column nr_doc text;
update t_vd v set nr_doc = n.nr::text
  from (select i, (case tip when 'FactCI' then 100000 when 'B_Casa' then 500000 else 700000 end
                   + row_number() over (partition by tip order by i)) as nr
          from t_vd) n
 where n.i = v.i;
create index on t_vd (i);

-- Customer orders behind three invoices in ten, with the negotiated discount.
insert into doc (data_doc, tip_doc, nr_doc, partener, partener_punct_lucru, eu_punct_lucru, moneda, curs, data_emitere,
                 data_listare, magazie_sursa, loc, comisionar, emitent, proc_discont, procedura_import, obs_txt)
select v.data_doc - 1 - pg_temp.h(v.i, 8) % 5, 'Cmd_C', 'CC' || v.nr_doc, v.partener, v.punct, 'Sediu București',
       v.moneda, v.curs, v.data_doc - 1 - pg_temp.h(v.i, 8) % 5 + time '09:15',
       v.data_doc - 1 - pg_temp.h(v.i, 8) % 5 + time '09:20', 'M01', 'B1 Vânzări angro', v.comisionar, 'ANA',
       (array[2, 3, 5])[1 + pg_temp.h(v.i, 9) % 3],
       (array['Standard', 'Livrare directă', 'Import direct'])[1 + pg_temp.h(v.i, 10) % 3],
       'Comandă transmisă prin e-mail'
  from t_vd v
 where v.tip = 'FactCI' and not v.storno and pg_temp.h(v.i, 11) % 10 < 3;

insert into doc (data_doc, tip_doc, nr_doc, partener, partener_punct_lucru, eu_punct_lucru, moneda, curs, data_scadenta,
                 data_emitere, data_listare, data_anulare, magazie_sursa, com_int, loc, comisionar, emitent,
                 proc_discount_aplicat, data_doc_baza, tip_doc_baza, nr_doc_baza, conts_doc, conta_doc, obs_txt)
select v.data_doc, v.tip, v.nr_doc, v.partener, v.punct,
       case when v.tip = 'B_Casa' then (array['Magazin Brașov', 'Magazin Cluj', 'Farmacia Iași'])[v.magazin]
            else 'Depozit Chitila' end,
       v.moneda, v.curs, v.data_doc + v.zile_scad,
       v.data_doc + time '10:00' + (pg_temp.h(v.i, 12) % 480) * interval '1 minute',
       case when v.tip = 'B_Casa' or pg_temp.h(v.i, 13) % 50 <> 0
            then v.data_doc + time '10:05' + (pg_temp.h(v.i, 12) % 480) * interval '1 minute' end,
       -- One invoice in a hundred is cancelled in the evening, most of them after being issued.
       case when v.tip = 'FactCI' and not v.storno and pg_temp.h(v.i, 14) % 100 = 0
            then v.data_doc + time '19:00' end,
       case when v.tip = 'B_Casa' then (array['M02', 'M03', 'M04'])[v.magazin] else 'M01' end,
       case when v.tip <> 'B_Casa' and extract(isodow from v.data_doc) < 6
            then 'C' || to_char(v.data_doc, 'YYMMDD') || '-' || (1 + v.i % 2)::text end,
       case when v.tip = 'B_Casa' then (array['BV Magazin', 'CJ Magazin', 'IS Farmacie'])[v.magazin]
            when pg_temp.h(v.i, 15) % 6 = 0 then 'B1'
            else 'B1 Vânzări angro' end,
       v.comisionar,
       case when v.tip = 'B_Casa' then (array['ANA', 'LUNG', 'KUV'])[v.magazin]
            else (array['KUV', 'ANA'])[1 + v.i % 2] end,
       case when v.tip = 'FactCI' and pg_temp.h(v.i, 16) % 5 = 0 then (array[2, 3])[1 + v.i % 2] end,
       o.data_doc, o.tip_doc, o.nr_doc,
       case when v.tip = 'B_Casa' then '5311' else '4111' end,
       case when v.tip = 'B_Casa' then '5311.01' else '4111.01' end,
       case when v.storno then 'Retur marfă' end
  from t_vd v
  left join doc o on o.tip_doc = 'Cmd_C' and o.nr_doc = 'CC' || v.nr_doc
                 and o.data_doc = v.data_doc - 1 - pg_temp.h(v.i, 8) % 5;

-- Sales lines: popular articles more often; the goods come from the article's latest receipt.
create temp table t_vl as
select v.i, v.data_doc, v.tip, v.nr_doc, s.scv, v.curs, v.tip_dealer, v.storno,
       a.articol, a.um, a.proc_tva, a.pret_vanz_lei, a.val_taxa_verde,
       least(pa.nr_rec - 1, ((v.data_doc - pa.d0) * pa.nr_rec) / pa.zile) as j,
       (case when v.storno then -1 else 1 end)
         * case when v.tip = 'B_Casa' then 1 + pg_temp.h(v.prim + s.scv, 21) % 3
                when a.um = 'kg' then (5 + pg_temp.h(v.prim + s.scv, 21) % 200) / 10.0
                else 1 + pg_temp.h(v.prim + s.scv, 21) % 40 end as cant,
       case when v.tip <> 'B_Casa' and pg_temp.h(v.prim + s.scv, 22) % 4 = 0
                 then (array[2, 5, 10])[1 + pg_temp.h(v.prim + s.scv, 23) % 3]
            when v.tip = 'B_Casa' and pg_temp.h(v.prim + s.scv, 22) % 20 = 0 then 10
            else 0 end as disc
  from t_vd v
 cross join p_an pa
 cross join lateral generate_series(1, v.nl) as s(scv)
  join t_art a on a.farma = (v.tip = 'B_Casa' and v.magazin = 3)
              and a.k = 1 + floor((select n.nr from t_art_nr n where n.farma = (v.tip = 'B_Casa' and v.magazin = 3))
                                  * pg_temp.u(v.prim + s.scv, 20) ^ 2)::integer;

insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, pret_vanz_lei, proc_discont_emitent,
                     tip_dealer, pret_stoc, val_taxa_verde, data_doc_init, tip_doc_init, nr_doc_init, scv_init,
                     lot, data_expirare, conts, conta)
select l.data_doc, l.tip, l.nr_doc, l.scv, l.articol, l.cant,
       round(l.pret_vanz_lei * (1 - l.disc / 100.0) / l.curs, case when l.curs = 1 then 2 else 4 end),
       l.proc_tva, l.pret_vanz_lei, nullif(l.disc, 0), l.tip_dealer, round(r.pret * r.curs, 6), l.val_taxa_verde,
       r.data_doc, 'FactFI', r.nr_doc, r.scv,
       case when r.farma then 'L' || to_char(r.data_doc, 'YYMMDD') end,
       case when r.farma then r.data_doc + 730 end,
       '707', '707.01'
  from t_vl l
  join t_rec r on r.articol = l.articol and r.j = l.j;

-- Order lines: what the invoices made from them delivered.
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, pret_vanz_lei, proc_discont_emitent, tip_dealer)
select d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza, dp.scv, dp.articol, dp.cant, dp.pret, dp.proc_tva,
       dp.pret_vanz_lei, dp.proc_discont_emitent, dp.tip_dealer
  from doc d
  join doc_poz dp on dp.data_doc = d.data_doc and dp.tip_doc = d.tip_doc and dp.nr_doc = d.nr_doc
 where d.tip_doc = 'FactCI' and d.tip_doc_baza = 'Cmd_C';

-- Half of the delivery notes are invoiced two days later; those invoices do not move goods.
insert into doc (data_doc, tip_doc, nr_doc, partener, partener_punct_lucru, eu_punct_lucru, moneda, curs, data_scadenta,
                 data_emitere, data_listare, magazie_sursa, com_int, loc, comisionar, emitent,
                 data_doc_baza, tip_doc_baza, nr_doc_baza, conts_doc, conta_doc, obs_txt)
select a.data_doc + 2, 'FactCI', (300000 + row_number() over (order by a.data_doc, a.nr_doc))::text,
       a.partener, a.partener_punct_lucru, a.eu_punct_lucru, a.moneda, a.curs, a.data_scadenta + 2,
       a.data_emitere + interval '2 days', a.data_listare + interval '2 days', a.magazie_sursa, null, a.loc,
       a.comisionar, a.emitent, a.data_doc, a.tip_doc, a.nr_doc, '4111', '4111.01', 'Factură pentru avizul ' || a.nr_doc
  from doc a
 where a.tip_doc = 'AVZ_C' and a.data_doc + 2 <= current_date and pg_temp.h(a.nr_doc::bigint, 30) % 2 = 0;

insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, pret_vanz_lei, proc_discont_emitent,
                     tip_dealer, pret_stoc, val_taxa_verde, data_doc_init, tip_doc_init, nr_doc_init, scv_init,
                     lot, data_expirare, conts, conta)
select f.data_doc, f.tip_doc, f.nr_doc, dp.scv, dp.articol, dp.cant, dp.pret, dp.proc_tva, dp.pret_vanz_lei,
       dp.proc_discont_emitent, dp.tip_dealer, dp.pret_stoc, dp.val_taxa_verde,
       dp.data_doc_init, dp.tip_doc_init, dp.nr_doc_init, dp.scv_init, dp.lot, dp.data_expirare, dp.conts, dp.conta
  from doc f
  join doc_poz dp on dp.data_doc = f.data_doc_baza and dp.tip_doc = f.tip_doc_baza and dp.nr_doc = f.nr_doc_baza
 where f.tip_doc = 'FactCI' and f.tip_doc_baza = 'AVZ_C';

-- Auctions: each painting comes in on consignment a month before its auction; four in five are
-- sold, at the starting price or above, with the buyer's premium as a second line.
insert into doc (data_doc, tip_doc, nr_doc, partener, eu_punct_lucru, data_emitere, data_listare, magazie_dest, loc,
                 licitatie, emitent, obs_txt)
select distinct l.data_licitatie - 30, 'NIR_Dep', 'D-' || l.licitatie || '-' || dk.k, ll.deponent, 'Sediu București',
       l.data_licitatie - 30 + time '11:00', l.data_licitatie - 30 + time '11:30', 'LIC', 'B2 Licitații',
       l.licitatie, 'KUV', 'Lucrări primite în consignație'
  from licitatie_lot ll
  join licitatie l on l.licitatie = ll.licitatie
  join (select partener, row_number() over (order by partener) as k from partener) dk on dk.partener = ll.deponent;

insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, conts, conta)
select l.data_licitatie - 30, 'NIR_Dep', 'D-' || l.licitatie || '-' || dk.k, ll.nr_lot, ll.articol, 1, ll.pret_pornire, 0,
       '8033', '8033.01'
  from licitatie_lot ll
  join licitatie l on l.licitatie = ll.licitatie
  join (select partener, row_number() over (order by partener) as k from partener) dk on dk.partener = ll.deponent;

create temp table t_lic as
select ll.licitatie, ll.nr_lot, ll.articol, ll.deponent, l.data_licitatie, l.proc_comision,
       ll.licitatie || '/' || ll.nr_lot as nr_doc,
       round(ll.pret_pornire * (1 + (pg_temp.h(ll.nr_lot, 41) % 15) / 10.0) / 50) * 50 as pret,
       coalesce((select f.partener from t_pf f where f.k = 1 + pg_temp.h(ll.nr_lot, 42) % (select count(*) from t_pf)),
                'Client persoană fizică') as cumparator,
       dk.k as dk
  from licitatie_lot ll
  join licitatie l on l.licitatie = ll.licitatie
  join (select partener, row_number() over (order by partener) as k from partener) dk on dk.partener = ll.deponent
 where pg_temp.h(ll.nr_lot, 40) % 5 <> 0 and l.data_licitatie <= current_date;

insert into doc (data_doc, tip_doc, nr_doc, partener, eu_punct_lucru, data_scadenta, data_emitere, data_listare,
                 magazie_sursa, loc, licitatie, emitent, conts_doc, conta_doc)
select t.data_licitatie, 'FactCI', t.nr_doc, t.cumparator, 'Sediu București', t.data_licitatie + 10,
       t.data_licitatie + time '19:00', t.data_licitatie + time '19:30', 'LIC', 'B2 Licitații', t.licitatie, 'KUV',
       '4111', '4111.01'
  from t_lic t;

insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, pret_stoc,
                     data_doc_init, tip_doc_init, nr_doc_init, scv_init, conts, conta)
select t.data_licitatie, 'FactCI', t.nr_doc, 1, t.articol, 1, t.pret, 0, r.pret,
       r.data_doc, r.tip_doc, r.nr_doc, r.scv, '707', '707.02'
  from t_lic t
  join doc_poz r on r.data_doc = t.data_licitatie - 30 and r.tip_doc = 'NIR_Dep'
                and r.nr_doc = 'D-' || t.licitatie || '-' || t.dk and r.scv = t.nr_lot
union all
select t.data_licitatie, 'FactCI', t.nr_doc, 2, 'Comision licitație', 1, round(t.pret * t.proc_comision / 100, 2), 19,
       null, null, null, null, null, '704', '704.01'
  from t_lic t;

-- Stock: a receipt holds what was taken from it and what is left. Only the lines that move
-- goods count (not the cancelled documents, nor the invoices made from delivery notes); the
-- latest receipt of an article keeps some stock, the older ones are mostly used up.
create temp table t_iesit as
select dp.data_doc_init, dp.tip_doc_init, dp.nr_doc_init, dp.scv_init, sum(dp.cant) as iesit
  from doc_poz dp
  join doc d on d.data_doc = dp.data_doc and d.tip_doc = dp.tip_doc and d.nr_doc = dp.nr_doc
  left join tip_doc tb on tb.tip_doc = d.tip_doc_baza
 where d.data_anulare is null and coalesce(not tb.stoc_iesire, true) and dp.scv_init is not null
 group by 1, 2, 3, 4;

update doc_poz r
   set cant = x.cant, cant_sold = x.cant - x.iesit
  from (select y.*,
               greatest(y.iesit, 0)
               + case when y.tip_doc = 'NIR_Dep' then case when y.iesit > 0 then 0 else 1 end
                      when y.data_doc = y.ultima then 10 + pg_temp.h(y.scv, length(y.nr_doc)) % 40
                      when y.iesit <= 0 then 5
                      else (pg_temp.h(y.scv, length(y.nr_doc) + 50) % 3) * 5 end as cant
          from (select r2.data_doc, r2.tip_doc, r2.nr_doc, r2.scv, coalesce(i.iesit, 0) as iesit,
                       max(r2.data_doc) over (partition by r2.articol, r2.tip_doc) as ultima
                  from doc_poz r2
                  left join t_iesit i on i.data_doc_init = r2.data_doc and i.tip_doc_init = r2.tip_doc
                                     and i.nr_doc_init = r2.nr_doc and i.scv_init = r2.scv
                 where r2.tip_doc in ('FactFI', 'NIR_Dep')) y) x
 where r.data_doc = x.data_doc and r.tip_doc = x.tip_doc and r.nr_doc = x.nr_doc and r.scv = x.scv;

-- Document totals from their lines.
update doc d
   set val_mon_marfa = t.marfa, val_mon_tva = t.tva, val_mon = t.marfa + t.tva
  from (select data_doc, tip_doc, nr_doc,
               sum(round(cant * pret, 2)) as marfa,
               sum(round(cant * pret * proc_tva / 100, 2)) as tva
          from doc_poz
         group by data_doc, tip_doc, nr_doc) t
 where d.data_doc = t.data_doc and d.tip_doc = t.tip_doc and d.nr_doc = t.nr_doc;

-- The bank collects four invoices in five, 15 to 45 days after them, and pays the suppliers
-- after 40 days; the auction buyers pay in cash three days after the auction, and the
-- consignors of the lots paid for get their due twenty days after it.
create temp table t_fin as
select d.data_doc, d.tip_doc, d.nr_doc, d.partener, d.moneda, d.curs, d.val_mon,
       case when d.licitatie is not null then 'Chit' when d.tip_doc = 'FactCI' then 'ExtrInc' else 'OP' end as tip_fin,
       d.data_doc + case when d.licitatie is not null then 3
                         when d.tip_doc = 'FactCI' then 15 + pg_temp.h(hashtext(d.nr_doc), 50) % 31
                         else 40 end as data_fin
  from doc d
 where d.data_anulare is null and d.val_mon > 0 and d.data_listare is not null
   and (d.tip_doc = 'FactFI'
        or (d.tip_doc = 'FactCI' and (d.licitatie is not null or pg_temp.h(hashtext(d.nr_doc), 51) % 5 <> 0)));
delete from t_fin where data_fin > current_date;
alter table t_fin add column nr_fin text;
update t_fin f set nr_fin = n.nr::text
  from (select data_doc, tip_doc, nr_doc, 800000 + row_number() over (partition by tip_fin order by data_doc, tip_doc, nr_doc) as nr
          from t_fin) n
 where n.data_doc = f.data_doc and n.tip_doc = f.tip_doc and n.nr_doc = f.nr_doc;

insert into doc (data_doc, tip_doc, nr_doc, partener, eu_punct_lucru, moneda, curs, val_mon, data_emitere, data_listare,
                 emitent, reprezentind)
select f.data_fin, f.tip_fin, f.nr_fin, f.partener, 'Sediu București', f.moneda,
       case when f.moneda = 'Lei' then 1 else pg_temp.curs_eur(f.data_fin) end, f.val_mon,
       f.data_fin + time '12:00', f.data_fin + time '12:00', 'KUV',
       case when f.tip_fin = 'OP' then 'Plată factura ' else 'Încasare factura ' end || f.nr_doc
  from t_fin f;

insert into doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_fin)
select f.data_fin, f.tip_fin, f.nr_fin, f.data_doc, f.tip_doc, f.nr_doc, f.val_mon
  from t_fin f;

-- The consignors' due: hammer price less the art stamp, their commission with VAT, frame and
-- restoration.
insert into doc (data_doc, tip_doc, nr_doc, partener, eu_punct_lucru, val_mon, data_emitere, data_listare, emitent,
                 reprezentind)
select x.data_doc + 20, 'OP', 'OPD-' || x.nr_doc, x.deponent, 'Sediu București', x.de_plata,
       x.data_doc + 20 + time '12:00', x.data_doc + 20 + time '12:00', 'KUV', 'Plată deponent lot ' || x.nr_lot
  from (select t.data_licitatie as data_doc, t.nr_doc, t.nr_lot, t.deponent,
               t.pret - round(t.pret * l.proc_tap / 100, 2)
               - round(t.pret * l.proc_comision_deponent / 100, 2)
               - round(round(t.pret * l.proc_comision_deponent / 100, 2) * l.proc_tva_comision / 100, 2)
               - ll.val_rama - ll.val_restaurare as de_plata
          from t_lic t
          join licitatie l on l.licitatie = t.licitatie
          join licitatie_lot ll on ll.licitatie = t.licitatie and ll.articol = t.articol
          join t_fin f on f.tip_doc = 'FactCI' and f.nr_doc = t.nr_doc and f.data_doc = t.data_licitatie) x
 where x.data_doc + 20 <= current_date;

insert into doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_fin)
select o.data_doc, o.tip_doc, o.nr_doc, o.data_doc - 20, 'FactCI', substr(o.nr_doc, 5), o.val_mon
  from doc o
 where o.tip_doc = 'OP' and o.nr_doc like 'OPD-%';

analyze doc;
analyze doc_poz;
analyze doc_fin;
analyze articol;
analyze partener;
