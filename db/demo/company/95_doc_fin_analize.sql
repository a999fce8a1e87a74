-- Demo: what the financial-document analyses need beside the documents of the year: the bank and
-- cash details of the financial documents, regularisation types, euro supplier invoices paid in
-- lei with their exchange difference, and chains of documents made one from another.
set client_encoding = 'UTF8';

-- Regularisations of payments and collections: settlements that move no money.
insert into tip_doc (tip_doc, den_tip_doc, tip_doc_fel, gr_doc, plata_b, incasare_b) values
    ('Reg_PL', 'Regularizare plăți', 'Regularizare', 'Regularizări', true, false),
    ('Reg_INC', 'Regularizare încasări', 'Regularizare', 'Regularizări', false, true)
on conflict (tip_doc) do nothing;

-- Bank documents name the own account, cash documents the cash desk; all are booked on their date.
update doc d
   set data_contab = d.data_doc,
       banca_eu = case when t.incasare_b or t.plata_b then 'Banca Transilvania' end,
       cont_banca_eu = case when t.incasare_b or t.plata_b then 'RO49BTRL0000000000000001' end,
       casa = case when t.incasare_c or t.plata_c then 'Casa 1' end,
       operator = d.emitent
  from tip_doc t
 where t.tip_doc = d.tip_doc and o_fel_doc_fin(t) is not null;

-- Euro invoices of three euro suppliers, 20 days ago at that day's rate, paid in lei a week later
-- at the day's rate: the lei paid differ from the invoice's lei by the rate's move.
create temp table t_fact_eur as
select p.partener, row_number() over (order by p.partener) as n
  from partener p
 where p.da_nu_furnizor and p.moneda_default = 'EUR'
 order by p.partener
 limit 3;

insert into doc (data_doc, tip_doc, nr_doc, partener, eu_punct_lucru, moneda, curs, val_mon, val_mon_marfa, val_mon_tva,
                 data_scadenta, data_emitere, data_listare, data_crono, emitent, reprezentind)
select current_date - 20, 'FactFI', 'FEUR-' || t.n, t.partener, 'Sediu București', 'EUR',
       coalesce(o_curs_la('EUR', current_date - 20), 5), 1000 * t.n * 1.19, 1000 * t.n, 190 * t.n,
       current_date - 5, current_date - 20 + time '09:00', current_date - 20 + time '09:00', current_date - 19,
       'KUV', 'Servicii în euro'
  from t_fact_eur t;

insert into doc (data_doc, tip_doc, nr_doc, partener, eu_punct_lucru, moneda, curs, val_mon, data_emitere, data_listare,
                 data_contab, banca_eu, cont_banca_eu, emitent, operator, reprezentind)
select current_date - 13, 'OP', 'OPEUR-' || t.n, t.partener, 'Sediu București', 'Lei', 1,
       round(1190 * t.n * coalesce(o_curs_la('EUR', current_date - 13), 5), 2),
       current_date - 13 + time '12:00', current_date - 13 + time '12:00', current_date - 13,
       'Banca Transilvania', 'RO49BTRL0000000000000001', 'KUV', 'KUV', 'Plată în lei factura FEUR-' || t.n
  from t_fact_eur t;

insert into doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_fin, val_com,
                     data_repartizare, val_dif_curs, conts_dif_curs, conta_dif_curs)
select o.data_doc, o.tip_doc, o.nr_doc, f.data_doc, f.tip_doc, f.nr_doc, o.val_mon, f.val_mon,
       o.data_doc, o.val_mon - round(f.val_mon * f.curs, 2),
       case when o.val_mon > round(f.val_mon * f.curs, 2) then '665' else '765' end,
       case when o.val_mon > round(f.val_mon * f.curs, 2) then '665' else '765' end
  from t_fact_eur t
  join doc f on f.tip_doc = 'FactFI' and f.nr_doc = 'FEUR-' || t.n and f.data_doc = current_date - 20
  join doc o on o.tip_doc = 'OP' and o.nr_doc = 'OPEUR-' || t.n and o.data_doc = current_date - 13;

-- Chains: every document made from another one, and an offer request of before the demo year
-- that became an order and then a delivery note.
insert into doc_creare (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, data_doc, tip_doc, nr_doc)
select d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza, d.data_doc, d.tip_doc, d.nr_doc
  from doc d
 where d.nr_doc_baza is not null
on conflict do nothing;

insert into doc (data_doc, tip_doc, nr_doc, partener, eu_punct_lucru, data_emitere, emitent, reprezentind)
select date '2019-12-10' + x.zi, x.tip_doc, x.nr_doc, p.partener, 'Sediu București',
       date '2019-12-10' + x.zi + time '10:00', 'KUV', 'Lanț de documente'
  from (values (0, 'CerOfC', 'LANT-1'), (1, 'Cmd_C', 'LANT-2'), (2, 'AVZ_C', 'LANT-3')) x(zi, tip_doc, nr_doc)
 cross join (select min(partener) as partener from partener where da_nu_client) p;

insert into doc_creare (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, data_doc, tip_doc, nr_doc) values
    ('2019-12-10', 'CerOfC', 'LANT-1', '2019-12-11', 'Cmd_C', 'LANT-2'),
    ('2019-12-11', 'Cmd_C', 'LANT-2', '2019-12-12', 'AVZ_C', 'LANT-3')
on conflict do nothing;

analyze doc_creare;
