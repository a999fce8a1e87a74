-- Demo: two shipments and the sales-invoice lines that travel in them.
set client_encoding = 'UTF8';

create temp table t_awb_doc as
select data_doc, tip_doc, nr_doc
  from doc d
 where tip_doc = 'FactCI'
   and exists (select 1 from doc_poz p where p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc)
 order by data_doc, nr_doc
 limit 2;

insert into awb (awb, firma_curier, data_doc, tip_doc, nr_doc, data_awb, tip_flux_awb, tip_awb, loc_emitere_awb)
select x.awb, x.firma_curier, d.data_doc, d.tip_doc, d.nr_doc, d.data_doc + 1, 'trimitere', '', 'Vanzari'
  from (select data_doc, tip_doc, nr_doc, row_number() over (order by data_doc, nr_doc) as k from t_awb_doc) d
  join (values (1, '2345678901', 'Fan Courier'), (2, '09876543210', 'DPD')) as x (k, awb, firma_curier) on x.k = d.k;

insert into awb_colete (awb, firma_curier, nr_colet) values
    ('09876543210', 'DPD', '09876543210001'),
    ('09876543210', 'DPD', '09876543210002');

update doc_poz p
   set awb = a.awb, firma_curier = a.firma_curier
  from awb a
 where p.data_doc = a.data_doc and p.tip_doc = a.tip_doc and p.nr_doc = a.nr_doc;

drop table t_awb_doc;
