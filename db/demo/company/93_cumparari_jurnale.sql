-- Purchases by activity, prices negotiated with customers, sessions of the operators and the
-- journals of the changes they made.

-- The activity a purchase is for: the first supplier invoices of each month for the shops, one
-- line of them for the warehouse itself; the settlement confirmation of the lines on an order.
update doc d set activitate = 'Retail', operator = 'KUV'
 where d.tip_doc = 'FactFI' and extract(day from d.data_doc) <= 10;
update doc d set operator = 'ANA' where d.tip_doc = 'FactFI' and d.operator is null;
update doc_poz p set activitate = 'Logistica'
 where p.tip_doc = 'FactFI' and p.scv = 1 and extract(day from p.data_doc) <= 5;
update doc_poz p set data_confirmare = p.data_doc + 3
 where p.tip_doc = 'FactFI' and p.scv = 2;

-- Negotiated prices of the larger customers for their first articles.
insert into partener_articol (partener, articol, pret_la_client_lei, emitent, data_pret)
select c.partener, a.articol, round(a.pret_vanz_lei * 0.95, 2), 'KUV', current_date - 60
  from (select partener from partener where da_nu_client order by partener limit 5) c
 cross join (select articol, pret_vanz_lei from articol where pret_vanz_lei > 0 order by articol limit 4) a;

-- The journals start from here: what loading the demo wrote is not an operator's change.
delete from jurnal__partener;
delete from partener_articol_modif;

-- Sessions of KUV and ANA in the invoicing application, where credit terms and customer prices
-- are kept; the last one is still open.
insert into super_login_log_apl (utiliz, aplic, actiune, cand, cine_inet_client_adr, cine_inet_client_port) values
    ('KUV', 'Facturare', 'in',  date_trunc('day', now()) - interval '2 days' + interval '9 hours',  '10.0.0.21', 50101),
    ('KUV', 'Facturare', 'out', date_trunc('day', now()) - interval '2 days' + interval '17 hours', '10.0.0.21', 50101),
    ('ANA', 'Facturare', 'in',  date_trunc('day', now()) - interval '1 day' + interval '8 hours',   '10.0.0.22', 50207),
    ('KUV', 'Facturare', 'in',  date_trunc('day', now()) + interval '8 hours',                      '10.0.0.21', 50133);

-- Their changes: credit terms and customer prices, each from a session's address and port.
insert into jurnal__partener (cand, cine_inet_client_adr, cine_inet_client_port, sql_op, partener,
                              limita_creditare_la_client_old, limita_creditare_la_client_new,
                              nr_zile_intirz_admise_old, nr_zile_intirz_admise_new,
                              nr_zile_scadenta_default_old, nr_zile_scadenta_default_new)
select date_trunc('day', now()) - interval '2 days' + interval '10 hours' + (n * interval '7 minutes'),
       '10.0.0.21'::inet, 50101, 'UPDATE', c.partener, c.limita_creditare_la_client, c.limita_creditare_la_client + 5000,
       c.nr_zile_intirz_admise, c.nr_zile_intirz_admise, c.nr_zile_scadenta_default, c.nr_zile_scadenta_default
  from (select partener, limita_creditare_la_client, nr_zile_intirz_admise, nr_zile_scadenta_default,
               row_number() over (order by partener) as n
          from partener where limita_creditare_la_client is not null order by partener limit 3) c
union all
select date_trunc('day', now()) - interval '1 day' + interval '11 hours', '10.0.0.22'::inet, 50207, 'UPDATE', c.partener,
       c.limita_creditare_la_client, c.limita_creditare_la_client, 15, 30, c.nr_zile_scadenta_default, 45
  from (select partener, limita_creditare_la_client, nr_zile_scadenta_default
          from partener where limita_creditare_la_client is not null order by partener desc limit 1) c;

insert into partener_articol_modif (cand, cine_inet_client_adr, cine_inet_client_port, sql_op, partener, articol,
                                    pret_client_lei_old, pret_client_lei_new)
select date_trunc('day', now()) + interval '9 hours' + (row_number() over (order by pa.partener, pa.articol) * interval '3 minutes'),
       '10.0.0.21'::inet, 50133, 'UPDATE', pa.partener, pa.articol, pa.pret_la_client_lei, pa.pret_la_client_lei + 1
  from (select * from partener_articol order by partener, articol limit 3) pa;
