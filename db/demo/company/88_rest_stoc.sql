-- Demo: what the receivables and stock analyses need beside the documents of the year.
set client_encoding = 'UTF8';

-- Reductions and forecasts of collections and payments.
insert into tip_doc (tip_doc, den_tip_doc, tip_doc_fel, gr_doc, incasare_b, plata_b, dimin_negru, dimin_rosu, previz) values
    ('DimN', 'Reducere de sold (negru)', 'Reducere', 'Reduceri', false, false, true, false, false),
    ('DimR', 'Stornare reducere (roșu)', 'Reducere', 'Reduceri', false, false, false, true, false),
    ('IncPrev', 'Încasare previzionată', 'Previziune', 'Previziuni', true, false, false, false, true),
    ('PlPrev', 'Plată previzionată', 'Previziune', 'Previziuni', false, true, false, false, true);

-- Ageing intervals since issue.
insert into per_analiza (per_analiza) values (0), (30), (60), (90), (180);

-- Credit limits of the larger customers and of two suppliers.
update partener set limita_creditare_la_client = 20000, nr_zile_intirz_admise = 15
 where da_nu_client and partener in (select partener from partener where da_nu_client order by partener limit 8);
update partener set limita_creditare_de_la_furnizor = 50000
 where da_nu_furnizor and partener in (select partener from partener where da_nu_furnizor order by partener limit 2);

-- Bank accounts of the companies, one in lei and, for those who invoice in euro, one in euro.
insert into partener_banca (partener, cont_banca, banca, moneda)
select p.partener, 'RO' || lpad((10 + row_number() over (order by p.partener))::text, 2, '0') || 'BTRL' || lpad(row_number() over (order by p.partener)::text, 16, '0'),
       'Banca Transilvania', 'Lei'
  from partener p where p.da_nu_persoana_juridica;
insert into partener_banca (partener, cont_banca, banca, moneda)
select p.partener, 'RO' || lpad((50 + row_number() over (order by p.partener))::text, 2, '0') || 'BRDE' || lpad(row_number() over (order by p.partener)::text, 16, '0'),
       'BRD', 'EUR'
  from partener p where p.da_nu_persoana_juridica and p.moneda_default = 'EUR';

-- A forecast collection for every fifth open invoice, due in a week.
insert into doc (data_doc, tip_doc, nr_doc, partener, eu_punct_lucru, moneda, curs, val_mon, data_emitere, emitent, reprezentind)
select current_date + 7, 'IncPrev', 'PV-' || d.nr_doc, d.partener, 'Sediu București', d.moneda, d.curs, d.val_mon - d.val_mon_inc,
       localtimestamp, 'KUV', 'Încasare estimată factura ' || d.nr_doc
  from doc d
 where d.tip_doc = 'FactCI' and d.data_anulare is null and d.val_mon > d.val_mon_inc and hashtext(d.nr_doc) % 5 = 0;
insert into doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_fin)
select f.data_doc, f.tip_doc, f.nr_doc, d.data_doc, d.tip_doc, d.nr_doc, f.val_mon
  from doc f
  join doc d on d.tip_doc = 'FactCI' and d.nr_doc = substr(f.nr_doc, 4)
 where f.tip_doc = 'IncPrev';

-- Orders of the last days still to deliver: a delivery date, not closed.
update doc set data_livrare = data_doc + 10, transport_nr = 'S' || to_char(data_doc + 10, 'IW')
 where tip_doc = 'Cmd_C' and data_doc > current_date - 10;
update doc set data_inchidere = data_doc + 12
 where tip_doc = 'Cmd_C' and data_doc <= current_date - 10;

insert into articol_culoare (cod_culoare, den_culoare, culoare_hex) values
    ('ALB', 'Alb', 'FFFFFF'), ('NEGRU', 'Negru', '000000'), ('ROSU', 'Roșu', 'FF0000'), ('VERDE', 'Verde', '00FF00');

-- Shelves of the central warehouse.
insert into magazie_articol_locatie (magazie, articol, locatie)
select 'M01', a.articol, 'Raft ' || (1 + a.articol_id % 12)::text
  from articol a where a.da_nu_stocabil;

analyze doc;
analyze doc_fin;
