-- Stock by batch. A batch is a receipt line (a document whose type brings goods into stock);
-- the lines that take goods out of stock point to the receipt line their goods came from
-- (data_doc_init ... scv_init). The stock of a batch is the signed sum of its lines: what was
-- received less what went out (a return, a negative quantity, comes back); at a date, only the
-- lines dated up to it. Cancelled documents and invoices made from a delivery note (the note
-- moved the goods) do not count.

alter table doc
    add column data_inchidere   date,           -- closed (orders: nothing more to deliver)
    add column transport_nr     varchar(25);    -- delivery week or trip number

alter table doc_poz
    add column inf_aq           varchar(50);    -- payment mark of the line (card payment reference)

alter table articol
    add column isbn_carte       varchar(20),
    add column data_aparitie    date;

create table articol_culoare (
    cod_culoare     varchar(20) primary key,
    den_culoare     varchar(50),
    culoare_hex     varchar(6),
    discontinued    boolean not null default false
);

-- Where an article is kept in a warehouse (shelf, rack).
create table magazie_articol_locatie (
    magazie         varchar(5) not null references magazie on update cascade on delete cascade,
    articol         varchar(300) not null references articol on update cascade on delete cascade,
    locatie         varchar(25) not null,
    primary key (magazie, articol, locatie)
);

create index doc_inchidere_idx on doc (tip_doc) where data_inchidere is null and data_anulare is null;

-- Every batch with its stock at p_data (the end of time: the current stock).
create function o_stoc_loturi(p_data date)
returns table (
    magazie_sursa varchar, articol varchar,
    data_doc date, tip_doc varchar, nr_doc varchar, scv integer,
    partener varchar, eu_punct_lucru varchar, conts_doc varchar,
    data_doc_baza date, tip_doc_baza varchar, nr_doc_baza varchar, transport_nr varchar,
    pret numeric, cant numeric, cant_scazuta numeric, cant_sold numeric,
    lot varchar, data_expirare date, conts varchar, conta varchar)
language sql
stable
as $$
    select coalesce(r.magazie_sursa, rd.magazie_dest, rd.magazie_sursa), r.articol,
           r.data_doc, r.tip_doc, r.nr_doc, r.scv,
           rd.partener, rd.eu_punct_lucru, rd.conts_doc,
           rd.data_doc_baza, rd.tip_doc_baza, rd.nr_doc_baza, rd.transport_nr,
           round(r.pret * rd.curs, 6), r.cant, coalesce(o.iesit, 0), r.cant - coalesce(o.iesit, 0),
           r.lot, r.data_expirare, r.conts, r.conta
      from doc_poz r
      join doc rd on rd.data_doc = r.data_doc and rd.tip_doc = r.tip_doc and rd.nr_doc = r.nr_doc
      join tip_doc rt on rt.tip_doc = rd.tip_doc
      left join (select dp.data_doc_init, dp.tip_doc_init, dp.nr_doc_init, dp.scv_init, sum(dp.cant) as iesit
                   from doc_poz dp
                   join doc d on d.data_doc = dp.data_doc and d.tip_doc = dp.tip_doc and d.nr_doc = dp.nr_doc
                   join tip_doc td on td.tip_doc = d.tip_doc
                   left join tip_doc tb on tb.tip_doc = d.tip_doc_baza
                  where dp.scv_init is not null
                    and dp.data_doc <= p_data
                    and td.stoc_iesire
                    and d.data_anulare is null
                    and coalesce(not tb.stoc_iesire, true)
                  group by 1, 2, 3, 4) o
             on o.data_doc_init = r.data_doc and o.tip_doc_init = r.tip_doc
            and o.nr_doc_init = r.nr_doc and o.scv_init = r.scv
     where rt.stoc_intrare
       and rd.data_anulare is null
       and r.data_doc <= p_data
$$;

-- Every batch, exhausted ones included, with its article, prices, values and warehouse.
create view view_stoc_curent_map_tot_link as
select s.magazie_sursa, s.articol, s.data_doc, s.tip_doc, s.nr_doc, s.scv,
       s.data_doc as data_doc_initial, s.tip_doc as tip_doc_initial, s.nr_doc as nr_doc_initial, s.scv as scv_initial,
       s.data_doc_baza, s.tip_doc_baza, s.nr_doc_baza, s.transport_nr, s.conts_doc,
       s.pret, s.cant, s.cant_sold, s.cant_scazuta,
       round(s.cant_sold * s.pret, 2) as valoare_sold,
       a.um, s.partener, a.producator, s.eu_punct_lucru, s.data_expirare, s.lot,
       a.cod_art, a.cod_bare, a.cod_la_producator, a.grupa_articol, a.gr_articol_pret,
       a.pret_vanz_lei, round(s.cant_sold * a.pret_vanz_lei, 2) as valoare_vanz_lei,
       round(a.pret_vanz_lei * (1 + a.proc_tva / 100), 4) as pret_vanz_lei_tva,
       round(s.cant_sold * a.pret_vanz_lei * (1 + a.proc_tva / 100), 2) as valoare_vanz_lei_tva,
       a.pret_ridicata, round(s.cant_sold * a.pret_ridicata, 2) as valoare_ridicata,
       a.pret_amanunt, round(s.cant_sold * a.pret_amanunt, 2) as valoare_amanunt,
       a.data_pret, a.stoc_min,
       s.conts as conts_db, s.conta as conta_db, null::varchar(7) as conts_cr, null::varchar(25) as conta_cr,
       m.den_magazie, m.tip_mag, m.aq,
       round((a.pret_vanz_lei - s.pret) / nullif(s.pret, 0) * 100, 2) as proc_adaos,
       round((a.pret_vanz_lei - s.pret) / nullif(a.pret_vanz_lei, 0) * 100, 2) as proc_dif_pret_vanz,
       a.nr_luni_garantie,
       m.localit as localit_magazie
  from o_stoc_loturi('infinity'::date) s
  join articol a on a.articol = s.articol
  left join magazie m on m.magazie = s.magazie_sursa;

-- The batches that hold stock.
create view view_stoc_curent_map_link as
select * from view_stoc_curent_map_tot_link where cant_sold <> 0;

-- The batches that hold stock, without the article's prices (the callers read them from the article).
create view view_stoc_curent_map as
select s.magazie_sursa, s.articol, s.data_doc, s.tip_doc, s.nr_doc, s.scv,
       a.cod_art, a.grupa_articol, s.partener, s.pret, s.cant, s.cant_sold,
       round(s.cant_sold * s.pret, 2) as valoare_sold, s.lot, s.data_expirare
  from o_stoc_loturi('infinity'::date) s
  join articol a on a.articol = s.articol
 where s.cant_sold <> 0;

-- The open batches, for the detail of one warehouse and article.
create view view_stoc_curent_mald as
select s.magazie_sursa, s.articol, s.data_doc, s.tip_doc, s.nr_doc, s.scv, s.partener,
       s.cant, s.cant_sold, s.pret, s.lot, s.data_expirare
  from o_stoc_loturi('infinity'::date) s
 where s.cant_sold <> 0;

-- Current stock per warehouse and article.
create view view_stoc_curent_ma as
select s.magazie_sursa, m.den_magazie, s.articol,
       sum(s.cant_sold) as cant_sold, round(sum(s.cant_sold * s.pret), 2) as valoare_sold
  from o_stoc_loturi('infinity'::date) s
  left join magazie m on m.magazie = s.magazie_sursa
 group by s.magazie_sursa, m.den_magazie, s.articol
having sum(s.cant_sold) <> 0;

-- Stock at the end date of data_list, batch by batch, valued at the purchase price and at
-- the article's sale price, with its age in days.
create view view_stoc_la_data_ampu as
select s.magazie_sursa, s.articol, s.data_doc as data_doc_initial, s.eu_punct_lucru,
       s.pret, s.cant_sold,
       s.cant_sold * s.pret as valoare_sold,
       s.cant_sold * s.pret * (1 + a.proc_tva / 100) as valoare_sold_tva,
       a.pret_vanz_lei, round(a.pret_vanz_lei * (1 + a.proc_tva / 100), 4) as pret_vanz_lei_tva,
       s.cant_sold * a.pret_vanz_lei as valoare_vanz_lei,
       s.cant_sold * a.pret_vanz_lei * (1 + a.proc_tva / 100) as valoare_vanz_lei_tva,
       dl.data_sf - s.data_doc as zile_vechime,
       (case when dl.data_sf - s.data_doc <= 30 then '0-30'
             when dl.data_sf - s.data_doc <= 90 then '31-90'
             when dl.data_sf - s.data_doc <= 180 then '91-180'
             when dl.data_sf - s.data_doc <= 365 then '181-365'
             else 'peste 365' end)::varchar(10) as per_vechime,
       dl.data_sf as data_stoc
  from data_list dl
 cross join lateral o_stoc_loturi(dl.data_sf) s
  join articol a on a.articol = s.articol
 where s.cant_sold <> 0;

-- Quantities sold (lines that moved goods) per warehouse and article over the last 10, 30, 60,
-- 90 and 120 days up to today, and the quantity per day; the articles sold within 120 days.
create view view_vanz_ultimele_120_zile as
select v.magazie_sursa, v.articol,
       coalesce(sum(v.cant) filter (where v.data_doc > current_date - 10), 0) as cant_vanz_10,
       coalesce(sum(v.cant) filter (where v.data_doc > current_date - 10), 0) / 10.0 as cant_zilnica_10,
       coalesce(sum(v.cant) filter (where v.data_doc > current_date - 30), 0) as cant_vanz_30,
       coalesce(sum(v.cant) filter (where v.data_doc > current_date - 30), 0) / 30.0 as cant_zilnica_30,
       coalesce(sum(v.cant) filter (where v.data_doc > current_date - 60), 0) as cant_vanz_60,
       coalesce(sum(v.cant) filter (where v.data_doc > current_date - 60), 0) / 60.0 as cant_zilnica_60,
       coalesce(sum(v.cant) filter (where v.data_doc > current_date - 90), 0) as cant_vanz_90,
       coalesce(sum(v.cant) filter (where v.data_doc > current_date - 90), 0) / 90.0 as cant_zilnica_90,
       sum(v.cant) as cant_vanz_120,
       sum(v.cant) / 120.0 as cant_zilnica_120
  from view_vanzari_poz v
 where v.da_nu_livrare
   and v.data_doc > current_date - 120 and v.data_doc <= current_date
 group by v.magazie_sursa, v.articol;

-- The supplier of each article's latest receipt.
create view view_ultim_furnizor_articol as
select distinct on (r.articol) r.articol, d.partener as furnizor, r.data_doc as data_ultima_intrare
  from doc_poz r
  join doc d on d.data_doc = r.data_doc and d.tip_doc = r.tip_doc and d.nr_doc = r.nr_doc
  join tip_doc t on t.tip_doc = d.tip_doc
 where t.stoc_intrare and d.data_anulare is null
 order by r.articol, r.data_doc desc, r.nr_doc desc;

-- The storage locations of an article in a warehouse, in one text.
create view view_magazie_articol_locatie_agg as
select l.magazie, l.articol, string_agg(l.locatie, ', ' order by l.locatie)::varchar(250) as locatie_agg
  from magazie_articol_locatie l
 group by l.magazie, l.articol;
