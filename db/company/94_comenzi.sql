-- Internal orders: invoices, settlements, collections and payments and material consumption by
-- internal order (com_int).

-- The columns the order analyses read.
alter table doc add column if not exists activitate varchar(50);
alter table doc add column if not exists operator varchar(100);
alter table doc add column if not exists conta_direct_coresp varchar(25);
-- Financial documents: the own bank account, the cash desk or the debtor it went through.
alter table doc add column if not exists banca_eu varchar(100);
alter table doc add column if not exists cont_banca_eu varchar(34);
alter table doc add column if not exists casa varchar(50);
alter table doc add column if not exists deb_cred varchar(100);
-- An allocation: the amount in the commercial document's currency and the day it was made.
alter table doc_fin add column if not exists val_com numeric(18,2);
alter table doc_fin add column if not exists data_repartizare date;
-- The supplier invoice behind an order, the order's activity and season.
alter table com_int add column if not exists furnizor varchar(100);
alter table com_int add column if not exists data_doc_furn date;
alter table com_int add column if not exists nr_doc_furn varchar(15);
alter table com_int add column if not exists activitate varchar(50);
alter table com_int add column if not exists sezon varchar(25);

create index if not exists doc_com_int_idx on doc (com_int) where com_int is not null;
create index if not exists doc_fin_fin_idx on doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin);

-- Every settlement of a commercial document: collections, payments, reductions in black and in
-- red, compensations and forecasts, with the amount allocated.
create view view_doc_fin_dimin_comp as
select f.data_doc_com as data_doc, f.tip_doc_com as tip_doc, f.nr_doc_com as nr_doc,
       f.data_doc_fin, f.tip_doc_fin, f.nr_doc_fin,
       f.val_fin as val_incasata
  from doc_fin f;

-- Invoice lines (documents followed by a collection or a payment, issued in the data_list period,
-- not cancelled) with each financial document that settled their invoice. A line shows its value
-- on its first settlement row only (val_poz_det, coef_fact 1), and on every row its share of the
-- settlement (val_inc_pl), in proportion to the line's value with VAT. A collection counts for a
-- customer invoice and a payment for a supplier invoice; what moves the other way and red-ink
-- reductions count negative; forecasts settle nothing.
create view view_fact_incasari as
with l as (select data_incep, data_sf from data_list limit 1),
     fin as (select f.data_doc_com, f.tip_doc_com, f.nr_doc_com, f.data_doc_fin, f.tip_doc_fin, f.nr_doc_fin,
                    f.val_fin, o_fel_doc_fin(t) as fel
               from doc_fin f
               join tip_doc t on t.tip_doc = f.tip_doc_fin
              where o_fel_doc_fin(t) in ('inc', 'pl', 'negru', 'rosu'))
select d.data_doc, d.tip_doc, d.nr_doc, dp.scv, dp.articol, dp.detaliu_articol, a.grupa_articol, d.comisionar,
       coalesce(dp.com_int, d.com_int) as com_int, coalesce(dp.loc, d.loc) as loc, d.partener,
       x.val_poz, x.val_poz_tva, x.val_poz + x.val_poz_tva as val_poz_tot,
       cast(x.val_poz * d.curs as numeric(18,2)) as val_poz_lei,
       cast(x.val_poz_tva * d.curs as numeric(18,2)) as val_poz_tva_lei,
       cast((x.val_poz + x.val_poz_tva) * d.curs as numeric(18,2)) as val_poz_tot_lei,
       case when coalesce(s.rn, 1) = 1 then x.val_poz + x.val_poz_tva else 0 end as val_poz_det,
       case when coalesce(s.rn, 1) = 1 then cast((x.val_poz + x.val_poz_tva) * d.curs as numeric(18,2)) else 0 end as val_poz_det_lei,
       d.conts_doc, d.conta_doc, d.conts_doc_tva, d.conta_doc_tva, dp.conts, dp.conta,
       coalesce(dp.magazie_sursa, d.magazie_sursa) as magazie_sursa,
       d.val_mon, cast(d.val_mon * d.curs as numeric(18,2)) as val_mon_lei,
       d.val_mon_marfa, cast(d.val_mon_marfa * d.curs as numeric(18,2)) as val_mon_marfa_lei,
       d.val_mon_tva, cast(d.val_mon_tva * d.curs as numeric(18,2)) as val_mon_tva_lei,
       d.moneda, d.curs,
       s.data_doc_fin, s.tip_doc_fin, s.nr_doc_fin,
       cast((x.val_poz + x.val_poz_tva) / nullif(d.val_mon, 0) * s.val_semn as numeric(18,2)) as val_inc_pl,
       s.val_fin, s.val_fin_tot,
       d.val_mon_inc, d.val_mon_pl, d.val_mon_dimin_negru, d.val_mon_dimin_rosu,
       t.urm_incasare, t.urm_plata,
       cast((x.val_poz + x.val_poz_tva) / nullif(d.val_mon, 0) as numeric(18,6)) as coef_inc_pl,
       case when s.rn is null or s.rn = 1 then 1 else 0 end as coef_fact,
       d.data_anulare, d.emitent, a.um, dp.proc_tva, d.eu_punct_lucru
  from l
  join doc d on d.data_doc between l.data_incep and l.data_sf
  join tip_doc t on t.tip_doc = d.tip_doc
  join doc_poz dp on dp.data_doc = d.data_doc and dp.tip_doc = d.tip_doc and dp.nr_doc = d.nr_doc
  join articol a on a.articol = dp.articol
 cross join lateral (select cast(dp.cant * dp.pret as numeric(18,2)) as val_poz,
                            cast(dp.cant * dp.pret * dp.proc_tva / 100 as numeric(18,2)) as val_poz_tva) x
  left join lateral (
       select fin.data_doc_fin, fin.tip_doc_fin, fin.nr_doc_fin, fin.val_fin,
              sum(fin.val_fin) over () as val_fin_tot,
              case when (fin.fel = 'inc' and t.urm_incasare) or (fin.fel = 'pl' and not t.urm_incasare)
                        or fin.fel = 'negru' then fin.val_fin
                   else -fin.val_fin end as val_semn,
              row_number() over (order by fin.data_doc_fin, fin.tip_doc_fin, fin.nr_doc_fin) as rn
         from fin
        where fin.data_doc_com = d.data_doc and fin.tip_doc_com = d.tip_doc and fin.nr_doc_com = d.nr_doc) s on true
 where (t.urm_incasare or t.urm_plata)
   and d.data_anulare is null;

-- The same by internal order, with revenues (customer invoices), expenses (supplier invoices), the
-- line's remainder and the invoice's due date.
create view view_fact_incasari_actiune as
select v.*,
       case when v.urm_incasare then v.val_poz_det_lei end as venituri,
       case when v.urm_plata then v.val_poz_det_lei end as cheltuieli,
       v.val_poz_det - coalesce(v.val_inc_pl, 0) as rest,
       cast((v.val_poz_det - coalesce(v.val_inc_pl, 0)) * v.curs as numeric(18,2)) as rest_lei,
       d.data_scadenta
  from view_fact_incasari v
  join doc d on d.data_doc = v.data_doc and d.tip_doc = v.tip_doc and d.nr_doc = v.nr_doc;

-- The supplier invoice named on each internal order and its due date: the invoice of a type
-- followed by a payment with the order's supplier date and number (the earliest due date when
-- several share them).
create view view_com_int_furn as
select c.com_int, c.furnizor, c.data_doc_furn, c.nr_doc_furn, c.activitate,
       (select min(d.data_scadenta)
          from doc d
          join tip_doc t on t.tip_doc = d.tip_doc
         where t.urm_plata and d.data_doc = c.data_doc_furn and d.nr_doc = c.nr_doc_furn) as data_scadenta
  from com_int c
 where c.nr_doc_furn is not null;

-- Bank and cash collections and payments of the data_list period by internal order: an amount
-- allocated to an invoice is spread over the invoice's lines in proportion to their value with
-- VAT and goes to the line's order (else the invoice's, else the financial document's); one
-- allocated to a document without lines, and what a financial document left unallocated, go to
-- the financial document's order.
create view view_doc_fin_com_int as
with l as (select data_incep, data_sf from data_list limit 1),
     f as (select d.*, t.incasare_b or t.incasare_c as incasare
             from l
             join doc d on d.data_doc between l.data_incep and l.data_sf
             join tip_doc t on t.tip_doc = d.tip_doc
            where (t.plata_b or t.incasare_b or t.plata_c or t.incasare_c) and not t.previz
              and d.data_anulare is null),
     parti as (
       select f.data_doc, f.tip_doc, f.nr_doc,
              coalesce(dp.com_int, d1.com_int, f.com_int) as com_int,
              coalesce(dp.articol, '') as articol,
              d1.conts_doc as conts_coresp, d1.conta_doc as conta_coresp,
              case when dp.scv is not null
                   then cast(cast(dp.cant * dp.pret + dp.cant * dp.pret * dp.proc_tva / 100 as numeric(18,2))
                             / nullif(d1.val_mon, 0) * x.val_fin as numeric(18,2))
                   else x.val_fin end as val
         from f
         join doc_fin x on x.data_doc_fin = f.data_doc and x.tip_doc_fin = f.tip_doc and x.nr_doc_fin = f.nr_doc
         join doc d1 on d1.data_doc = x.data_doc_com and d1.tip_doc = x.tip_doc_com and d1.nr_doc = x.nr_doc_com
         left join doc_poz dp on dp.data_doc = d1.data_doc and dp.tip_doc = d1.tip_doc and dp.nr_doc = d1.nr_doc
       union all
       select f.data_doc, f.tip_doc, f.nr_doc, f.com_int, '', f.conts_direct_coresp, f.conta_direct_coresp,
              f.val_mon - coalesce((select sum(x.val_fin) from doc_fin x
                                     where x.data_doc_fin = f.data_doc and x.tip_doc_fin = f.tip_doc
                                       and x.nr_doc_fin = f.nr_doc), 0)
         from f)
select f.data_doc as data_doc_fin, f.tip_doc as tip_doc_fin, f.nr_doc as nr_doc_fin,
       p.com_int as com_int_analiza, sum(p.val) as val_fin_comanda, f.moneda as moneda_doc_fin,
       c.sezon, c.data_incep, c.data_sf, pa.gr_partener, pa.da_nu_persoana_juridica, c.activitate,
       c.tara_destinatie, p.articol, f.partener,
       case when f.incasare then 'Incasare' else 'Plata' end as tip,
       f.conts_doc, f.conta_doc, p.conts_coresp, p.conta_coresp,
       l.data_incep as data_incep_list, l.data_sf as data_sf_list, f.incasare
  from parti p
  join f on f.data_doc = p.data_doc and f.tip_doc = p.tip_doc and f.nr_doc = p.nr_doc
 cross join l
  left join com_int c on c.com_int = p.com_int
  left join partener pa on pa.partener = f.partener
 where p.val <> 0
 group by f.data_doc, f.tip_doc, f.nr_doc, p.com_int, f.moneda, c.sezon, c.data_incep, c.data_sf, pa.gr_partener,
          pa.da_nu_persoana_juridica, c.activitate, c.tara_destinatie, p.articol, f.partener, f.incasare,
          f.conts_doc, f.conta_doc, p.conts_coresp, p.conta_coresp, l.data_incep, l.data_sf;

-- Material consumption of the data_list period by internal order: lines of consumption documents
-- (kind 'Consum', not cancelled) charged to an order (the line's, else the document's), at the
-- stock cost of the goods.
create view view_consumuri_materiale_pe_comenzi_interne as
select c.com_int, c.den_comanda, c.data_incep as data_incep_comanda, c.data_sf as data_sf_comanda, c.partener,
       dp.data_doc, dp.tip_doc, dp.nr_doc, dp.scv, dp.articol, dp.cant,
       coalesce(dp.pret_stoc, dp.pret) as pret,
       cast(dp.cant * coalesce(dp.pret_stoc, dp.pret) as numeric(18,2)) as valoare,
       a.um, c.emitent_com_int,
       coalesce(dp.magazie_sursa, d.magazie_sursa) as magazie_sursa, m.den_magazie
  from doc d
  join tip_doc t on t.tip_doc = d.tip_doc
  join doc_poz dp on dp.data_doc = d.data_doc and dp.tip_doc = d.tip_doc and dp.nr_doc = d.nr_doc
  join com_int c on c.com_int = coalesce(dp.com_int, d.com_int)
  join articol a on a.articol = dp.articol
  left join magazie m on m.magazie = coalesce(dp.magazie_sursa, d.magazie_sursa)
 where t.tip_doc_fel = 'Consum'
   and d.data_anulare is null
   and d.data_doc between (select data_incep from data_list limit 1) and (select data_sf from data_list limit 1);
