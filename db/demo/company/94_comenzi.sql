-- Demo rows of the internal-order analyses: orders with their supplier invoice, material
-- consumption, reductions, an advance, forecasts and the bank and cash of the financial documents.
set client_encoding = 'UTF8';

insert into tip_doc (tip_doc, den_tip_doc, tip_doc_fel, gr_doc, stoc_iesire) values
    ('BonCons', 'Bon de consum', 'Consum', 'Consumuri', true)
on conflict (tip_doc) do nothing;
-- Advances are collected through the bank on a type of their own, not a direct one.
insert into tip_doc (tip_doc, den_tip_doc, tip_doc_fel, gr_doc, incasare_b) values
    ('ExtrAv', 'Încasare avans prin bancă', 'Extras', 'Încasări', true)
on conflict (tip_doc) do nothing;

-- Allocations carry their amount in the invoice's currency and the day they were made.
update doc_fin set val_com = val_fin, data_repartizare = data_doc_fin where val_com is null;

-- Bank collections and payments go through the own account, cash receipts through the cash desk.
update doc set banca_eu = 'Banca Transilvania', cont_banca_eu = 'RO49BTRL0000000000000001'
 where tip_doc in ('ExtrInc', 'OP') and banca_eu is null;
update doc set casa = 'Casierie centrală' where tip_doc in ('Chit', 'DispPl') and casa is null;

-- Projects with a supplier invoice behind them: the first supplier invoice of each of the
-- first months, its order named on the project.
insert into com_int (com_int, den_comanda, data_incep, data_sf, tip_com_int, partener, eu_punct_lucru,
                     furnizor, data_doc_furn, nr_doc_furn, activitate, sezon, data_emitere, emitent_com_int)
select 'PRJ-' || to_char(f.data_doc, 'YYMM'), 'Proiect ' || to_char(f.data_doc, 'MM.YYYY'), f.data_doc,
       (f.data_doc + interval '2 months')::date, 'Proiect', f.partener, 'Sediu București',
       f.partener, f.data_doc, f.nr_doc, 'Montaj', 'Vara', f.data_doc, 'KUV'
  from (select distinct on (date_trunc('month', d.data_doc)) d.data_doc, d.nr_doc, d.partener
          from doc d
         where d.tip_doc = 'FactFI' and d.data_anulare is null
         order by date_trunc('month', d.data_doc), d.data_doc, d.nr_doc) f;
update doc d set com_int = 'PRJ-' || to_char(d.data_doc, 'YYMM')
  from com_int c
 where c.com_int = 'PRJ-' || to_char(d.data_doc, 'YYMM') and d.data_doc = c.data_doc_furn and d.nr_doc = c.nr_doc_furn
   and d.tip_doc = 'FactFI';

-- Material consumed on the projects: two lines a month from the central warehouse at stock cost.
insert into doc (data_doc, tip_doc, nr_doc, eu_punct_lucru, magazie_sursa, com_int, emitent, data_listare)
select c.data_incep + 3, 'BonCons', 'BC-' || substr(c.com_int, 5), 'Sediu București', 'M01', c.com_int, 'KUV',
       c.data_incep + 3 + time '08:00'
  from com_int c where c.com_int like 'PRJ-%' and c.data_incep + 3 <= current_date;
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, pret_stoc, magazie_sursa, com_int)
select d.data_doc, d.tip_doc, d.nr_doc, a.k, a.articol, 2 + a.k, 0, 10 + 5 * a.k, 'M01', d.com_int
  from doc d
 cross join (select articol, row_number() over (order by articol) as k
               from articol where da_nu_stocabil order by articol limit 2) a
 where d.tip_doc = 'BonCons';

-- Reductions of two customer invoices, one in black and its partial reversal in red.
with f as (select d.data_doc, d.tip_doc, d.nr_doc, d.partener, d.moneda, d.curs
             from doc d
            where d.tip_doc = 'FactCI' and d.data_anulare is null and d.val_mon > 100 and d.com_int is not null
            order by d.data_doc, d.nr_doc limit 2)
insert into doc (data_doc, tip_doc, nr_doc, partener, eu_punct_lucru, moneda, curs, val_mon, emitent, reprezentind)
select f.data_doc + 5, t.tip, t.pref || f.nr_doc, f.partener, 'Sediu București', f.moneda, f.curs, t.val, 'KUV',
       'Reducere factura ' || f.nr_doc
  from f cross join (values ('DimN', 'RN-', 20), ('DimR', 'RR-', 5)) t(tip, pref, val);
insert into doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_fin, val_com,
                     data_repartizare)
select r.data_doc, r.tip_doc, r.nr_doc, d.data_doc, d.tip_doc, d.nr_doc, r.val_mon, r.val_mon, r.data_doc
  from doc r
  join doc d on d.tip_doc = 'FactCI' and d.nr_doc = substr(r.nr_doc, 4) and d.data_doc = r.data_doc - 5
 where r.tip_doc in ('DimN', 'DimR') and (r.nr_doc like 'RN-%' or r.nr_doc like 'RR-%');

-- An advance from a customer, partly allocated to the customer's latest invoice.
insert into doc (data_doc, tip_doc, nr_doc, partener, eu_punct_lucru, val_mon, val_mon_avans, emitent, reprezentind,
                 banca_eu, cont_banca_eu)
select current_date - 3, 'ExtrAv', 'AV-1', p.partener, 'Sediu București', 1500, 1000, 'KUV', 'Avans comanda',
       'Banca Transilvania', 'RO49BTRL0000000000000001'
  from (select partener from partener where da_nu_client order by partener limit 1) p;
insert into doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_fin, val_com,
                     data_repartizare)
select a.data_doc, a.tip_doc, a.nr_doc, d.data_doc, d.tip_doc, d.nr_doc, 500, 500, a.data_doc
  from doc a
  join lateral (select * from doc d where d.tip_doc = 'FactCI' and d.partener = a.partener and d.data_anulare is null
                 order by d.data_doc desc, d.nr_doc limit 1) d on true
 where a.tip_doc = 'ExtrAv' and a.nr_doc = 'AV-1';

-- A forecast payment for a supplier invoice of the last month.
insert into doc (data_doc, tip_doc, nr_doc, partener, eu_punct_lucru, moneda, curs, val_mon, emitent, reprezentind)
select current_date + 10, 'PlPrev', 'PP-' || d.nr_doc, d.partener, 'Sediu București', d.moneda, d.curs, d.val_mon - d.val_mon_pl,
       'KUV', 'Plată estimată factura ' || d.nr_doc
  from (select * from doc where tip_doc = 'FactFI' and data_anulare is null and val_mon > val_mon_pl
         order by data_doc desc, nr_doc limit 1) d;
insert into doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_fin, val_com)
select p.data_doc, p.tip_doc, p.nr_doc, d.data_doc, d.tip_doc, d.nr_doc, p.val_mon, p.val_mon
  from doc p
  join doc d on d.tip_doc = 'FactFI' and d.nr_doc = substr(p.nr_doc, 4)
 where p.tip_doc = 'PlPrev' and p.nr_doc like 'PP-%';

analyze com_int;
analyze doc;
analyze doc_fin;
