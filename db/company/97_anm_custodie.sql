-- Receipts by NIR from supplier invoices that do not move stock, stock at a date per batch, the
-- lines that took goods to customers, and what the consignment analysis reads of a sold batch.

-- When a document was booked into stock (NULL: not yet).
alter table doc add column if not exists data_stoc timestamp;


-- The supplier-invoice line an NIR line received (the invoice itself moves no stock).
create table nir_poz_doc_sursa_poz (
    data_doc        date not null,
    tip_doc         varchar(7) not null,
    nr_doc          varchar(15) not null,
    scv             integer not null,
    data_doc_sursa  date not null,
    tip_doc_sursa   varchar(7) not null,
    nr_doc_sursa    varchar(15) not null,
    scv_sursa       integer not null,
    primary key (data_doc, tip_doc, nr_doc, scv),
    foreign key (data_doc, tip_doc, nr_doc, scv) references doc_poz on update cascade on delete cascade,
    foreign key (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, scv_sursa)
        references doc_poz (data_doc, tip_doc, nr_doc, scv) on update cascade on delete cascade
);

create index nir_poz_doc_sursa_poz_sursa_idx on nir_poz_doc_sursa_poz (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, scv_sursa);

-- Stock of stockable articles at data_list.data_sf, batch by batch (receipt line): what came in
-- up to that day less what went out up to it, cancelled documents left out; non-zero only.
create view view_stoc_la_data as
select dl.data_sf, s.articol, s.lot, a.grupa_articol, a.producator,
       s.magazie_sursa, s.data_doc, s.tip_doc, s.nr_doc, s.scv, s.data_expirare,
       s.cant_sold
  from data_list dl
 cross join lateral o_stoc_loturi(dl.data_sf) s
  join articol a on a.articol = s.articol
 where a.da_nu_stocabil
   and s.cant_sold <> 0;

-- The lines of the data_list period that took goods to customers (an invoice made from a
-- delivery note did not: the note did), with the quantity out of stock, the customer with its
-- delivery point, and the receipt line (batch) the goods came from.
create view view_adaos_intermed as
select v.data_doc, v.tip_doc, v.nr_doc, v.scv, v.tip_doc_fel,
       v.partener, v.partener_punct_lucru,
       (v.partener || coalesce(' - ' || v.partener_punct_lucru, ''))::varchar(153) as partener_corect,
       v.magazie_sursa, v.articol, v.cod_art, v.um, v.grupa_articol,
       v.cant, v.cant as cant_stoc, v.pret, v.curs, v.tip_dealer,
       v.data_doc_init, v.tip_doc_init, v.nr_doc_init, v.scv_init,
       v.val_stoc_pret_intrare_lei, v.val_stoc_pret_vinzare_lei, v.val_adaos_lei,
       dl.data_incep as data_incep_list, dl.data_sf as data_sf_list
  from data_list dl
  join view_vanzari_poz v on v.data_doc between (select l.data_incep from data_list l) and (select l.data_sf from data_list l)
 where v.da_nu_livrare;

-- Sold lines of the period, with the warehouse they left, the supplier of their batch (the
-- partner of the receipt) and the discount the supplier gave on that receipt line. The quantity
-- out of stock is 0 on an invoice made from a delivery note (the note moved the goods).
create or replace view view_adaos as
select v.data_doc, v.tip_doc, v.nr_doc, v.scv, v.urm_incasare,
       v.articol, v.cod_bare, v.um, v.grupa_articol, v.partener, v.gr_partener,
       v.cant, (case when v.da_nu_livrare then v.cant else 0 end)::numeric(18,4) as cant_stoc,
       v.val_stoc_pret_intrare_lei, v.val_stoc_pret_vinzare_lei, v.val_adaos_lei,
       v.magazie_sursa, rd.partener as furnizor, r.proc_discont_emitent as rabat_i
  from view_vanzari_poz v
  left join doc_poz r on r.data_doc = v.data_doc_init and r.tip_doc = v.tip_doc_init
                     and r.nr_doc = v.nr_doc_init and r.scv = v.scv_init
  left join doc rd on rd.data_doc = r.data_doc and rd.tip_doc = r.tip_doc and rd.nr_doc = r.nr_doc
 where v.data_doc between (select l.data_incep from data_list l) and (select l.data_sf from data_list l);
