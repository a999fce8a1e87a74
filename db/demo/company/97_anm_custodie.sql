-- Demo: medicines received by NIR from supplier invoices that move no stock, documents booked
-- into stock, the documents made from others, supplier discounts on receipts and a few
-- customer invoices with problems (not issued, not booked into stock, without lines).
set client_encoding = 'UTF8';

insert into tip_doc (tip_doc, den_tip_doc, tip_doc_fel, gr_doc, stoc_intrare, stoc_iesire, urm_incasare, urm_plata,
                     incasare_b, plata_b, incasare_c, plata_c) values
    ('NIR', 'Notă de intrare-recepție', 'Receptie', 'Achiziții', true, false, false, false, false, false, false, false),
    ('FactFN', 'Factură furnizor (recepție prin NIR)', 'Factura', 'Achiziții', false, false, false, true, false, false, false, false)
on conflict (tip_doc) do nothing;

-- The medicines' receipt lines leave the supplier invoices: each invoice with medicines gets a
-- twin invoice that moves no stock, and an NIR made from it receives the goods (the sales keep
-- pointing to their batch, whose key follows the line).
create temp table t_med_fact as
select distinct d.data_doc, d.nr_doc
  from doc d
  join doc_poz dp on dp.data_doc = d.data_doc and dp.tip_doc = d.tip_doc and dp.nr_doc = d.nr_doc
  join articol a on a.articol = dp.articol
 where d.tip_doc = 'FactFI' and a.cod_cnpm is not null;

insert into doc (data_doc, tip_doc, nr_doc, partener, eu_punct_lucru, moneda, curs, data_scadenta, data_emitere,
                 data_listare, magazie_dest, loc, emitent, conts_doc, conta_doc)
select d.data_doc, 'FactFN', 'F' || d.nr_doc, d.partener, d.eu_punct_lucru, d.moneda, d.curs, d.data_scadenta,
       d.data_emitere, d.data_listare, null, d.loc, d.emitent, d.conts_doc, d.conta_doc
  from doc d
  join t_med_fact m on m.data_doc = d.data_doc and m.nr_doc = d.nr_doc
 where d.tip_doc = 'FactFI';

insert into doc (data_doc, tip_doc, nr_doc, partener, eu_punct_lucru, moneda, curs, data_emitere, data_listare,
                 magazie_dest, loc, emitent, data_doc_baza, tip_doc_baza, nr_doc_baza)
select d.data_doc, 'NIR', 'N' || d.nr_doc, d.partener, d.eu_punct_lucru, d.moneda, d.curs,
       d.data_emitere + interval '1 hour', d.data_listare + interval '1 hour', d.magazie_dest, d.loc, d.emitent,
       d.data_doc, 'FactFN', 'F' || d.nr_doc
  from doc d
  join t_med_fact m on m.data_doc = d.data_doc and m.nr_doc = d.nr_doc
 where d.tip_doc = 'FactFI';

insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, conts, conta)
select dp.data_doc, 'FactFN', 'F' || dp.nr_doc, dp.scv, dp.articol, dp.cant, dp.pret, dp.proc_tva, '408', '408.01'
  from doc_poz dp
  join articol a on a.articol = dp.articol
 where dp.tip_doc = 'FactFI' and a.cod_cnpm is not null;

update doc_poz dp
   set tip_doc = 'NIR', nr_doc = 'N' || dp.nr_doc
  from articol a
 where a.articol = dp.articol and dp.tip_doc = 'FactFI' and a.cod_cnpm is not null;

insert into nir_poz_doc_sursa_poz (data_doc, tip_doc, nr_doc, scv, data_doc_sursa, tip_doc_sursa, nr_doc_sursa, scv_sursa)
select dp.data_doc, dp.tip_doc, dp.nr_doc, dp.scv, dp.data_doc, 'FactFN', 'F' || substr(dp.nr_doc, 2), dp.scv
  from doc_poz dp
 where dp.tip_doc = 'NIR';

-- Totals of the documents touched; the supplier's payment covers both invoices.
update doc d
   set val_mon_marfa = coalesce(t.marfa, 0), val_mon_tva = coalesce(t.tva, 0), val_mon = coalesce(t.marfa + t.tva, 0)
  from (select m.data_doc, x.tip_doc, x.pref || m.nr_doc as nr_doc,
               (select sum(round(p.cant * p.pret, 2)) from doc_poz p
                 where p.data_doc = m.data_doc and p.tip_doc = x.tip_doc and p.nr_doc = x.pref || m.nr_doc) as marfa,
               (select sum(round(p.cant * p.pret * p.proc_tva / 100, 2)) from doc_poz p
                 where p.data_doc = m.data_doc and p.tip_doc = x.tip_doc and p.nr_doc = x.pref || m.nr_doc) as tva
          from t_med_fact m
         cross join (values ('FactFI', ''), ('FactFN', 'F'), ('NIR', 'N')) as x(tip_doc, pref)) t
 where d.data_doc = t.data_doc and d.tip_doc = t.tip_doc and d.nr_doc = t.nr_doc;

insert into doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_fin)
select f.data_doc_fin, f.tip_doc_fin, f.nr_doc_fin, f.data_doc_com, 'FactFN', 'F' || f.nr_doc_com, n.val_mon
  from doc_fin f
  join t_med_fact m on m.data_doc = f.data_doc_com and m.nr_doc = f.nr_doc_com
  join doc n on n.data_doc = f.data_doc_com and n.tip_doc = 'FactFN' and n.nr_doc = 'F' || f.nr_doc_com
 where f.tip_doc_com = 'FactFI';
update doc_fin f
   set val_fin = d.val_mon
  from doc d, t_med_fact m
 where f.tip_doc_com = 'FactFI' and m.data_doc = f.data_doc_com and m.nr_doc = f.nr_doc_com
   and d.data_doc = f.data_doc_com and d.tip_doc = 'FactFI' and d.nr_doc = f.nr_doc_com;
-- An invoice left without lines goes, with the part of the payment that was its.
delete from doc d
 using t_med_fact m
 where d.data_doc = m.data_doc and d.tip_doc = 'FactFI' and d.nr_doc = m.nr_doc
   and not exists (select 1 from doc_poz p where p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc);

-- Documents that move stock are booked into it when issued.
update doc d
   set data_stoc = d.data_listare
  from tip_doc t
 where t.tip_doc = d.tip_doc and (t.stoc_intrare or t.stoc_iesire) and d.data_listare is not null;

-- Problems of the last weeks: issued invoices not booked into stock yet, and an invoice
-- started without lines and not issued.
update doc d
   set data_stoc = null
 where d.tip_doc = 'FactCI' and d.data_anulare is null and d.data_listare is not null
   and d.data_doc > current_date - 20 and d.tip_doc_baza is null and hashtext(d.nr_doc) % 23 = 0;
insert into doc (data_doc, tip_doc, nr_doc, partener, eu_punct_lucru, moneda, curs, data_emitere, magazie_sursa, emitent)
select current_date, 'FactCI', '999999999', p.partener, 'Depozit Chitila', 'Lei', 1, localtimestamp, 'M01', 'ANA'
  from partener p
 where p.da_nu_client and p.da_nu_persoana_juridica
 order by p.partener
 limit 1;

-- The documents made from others.
insert into doc_creare (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, data_doc, tip_doc, nr_doc)
select d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza, d.data_doc, d.tip_doc, d.nr_doc
  from doc d
 where d.nr_doc_baza is not null
   and not exists (select 1 from doc_creare c
                    where c.data_doc = d.data_doc and c.tip_doc = d.tip_doc and c.nr_doc = d.nr_doc
                      and c.data_doc_sursa = d.data_doc_baza and c.tip_doc_sursa = d.tip_doc_baza
                      and c.nr_doc_sursa = d.nr_doc_baza);

-- Goods in custody: the suppliers grant a discount on one receipt line in three.
update doc_poz r
   set proc_discont_emitent = (array[10, 15, 20, 25])[1 + abs(hashtext(r.nr_doc || r.scv::text)) % 4]
  from tip_doc t
 where t.tip_doc = r.tip_doc and t.stoc_intrare and abs(hashtext(r.nr_doc || '/' || r.scv::text)) % 3 = 0;

analyze doc;
analyze doc_poz;
analyze doc_fin;
analyze doc_creare;
analyze nir_poz_doc_sursa_poz;
