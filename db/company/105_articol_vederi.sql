-- What the article list shows of other tables: the journal of sale-price changes, the warehouse
-- sheet and the situation of a title at the customers that sell it on consignment, and the
-- articles filed under a group that has groups below it.

-- Every change of an article's sale price in lei, written by the table itself.
create table jurnal_modif_preturi (
    eu_punct_lucru      varchar(50),
    data_modif          timestamp not null default localtimestamp,
    articol             varchar(300) not null references articol on update cascade on delete cascade,
    pret_vanz_lei_ant   numeric(18,4),
    pret_vanz_lei       numeric(18,4),
    emitent             varchar(100)
);

create index jurnal_modif_preturi_articol_idx on jurnal_modif_preturi (articol, data_modif);

create function o_jurnal_modif_preturi() returns trigger
language plpgsql
as $$
begin
    if new.pret_vanz_lei is distinct from old.pret_vanz_lei then
        insert into jurnal_modif_preturi (data_modif, articol, pret_vanz_lei_ant, pret_vanz_lei, emitent)
        values (localtimestamp, new.articol, old.pret_vanz_lei, new.pret_vanz_lei, session_user);
    end if;
    return new;
end;
$$;

create trigger articol_jurnal_modif_preturi
    after update of pret_vanz_lei on articol
    for each row execute function o_jurnal_modif_preturi();

-- The warehouse sheet of every title: one row per line of a document that moves it, cancelled
-- documents left out. tip 'I' marks the lines that bring it into the company's stock (aprov:
-- received, cump: received on a document that is paid, retur_i: sent back to the supplier), 'E'
-- those that take it out to a customer (livrat: on a delivery note, vandut: on a document that is
-- collected, retur_e: brought back; pe_traseu: on a note not yet delivered, fara_factura: on a
-- note no invoice was made from). cant_stoc_intern is the line's signed effect on the company's
-- own stock: an invoice made from a delivery note moves nothing, the note did.
create view view_uj_fisamag as
select d.partener, d.partener_punct_lucru, dp.data_doc, dp.tip_doc, dp.nr_doc, dp.scv,
       case when td.stoc_intrare and dp.cant > 0 then dp.cant end as cant_aprov,
       case when td.stoc_intrare and td.urm_plata and dp.cant > 0 then dp.cant end as cant_cump,
       case when td.stoc_intrare and dp.cant < 0 then -dp.cant end as cant_i_retur,
       case when td.stoc_iesire and not td.urm_incasare and dp.cant > 0 then dp.cant end as cant_livrat,
       case when td.stoc_iesire and td.urm_incasare and dp.cant > 0 then dp.cant end as cant_vandut,
       case when td.stoc_iesire and dp.cant < 0 then -dp.cant end as cant_e_retur,
       case when td.stoc_iesire and not td.urm_incasare and dp.cant > 0 and d.data_livrare is null
            then dp.cant end as cant_pe_traseu,
       case when td.stoc_iesire and not td.urm_incasare and dp.cant > 0
                 and not exists (select 1 from doc f
                                  where f.data_doc_baza = d.data_doc and f.tip_doc_baza = d.tip_doc
                                    and f.nr_doc_baza = d.nr_doc and f.data_anulare is null)
            then dp.cant end as cant_fara_factura,
       dp.proc_discont_emitent,
       a.cod_art, a.grupa_articol, a.articol,
       coalesce(dp.pret_vanz_lei, a.pret_vanz_lei)::numeric(18,4) as pret_vanz_lei,
       a.pret_amanunt, td.gr_doc,
       case when td.stoc_intrare then coalesce(dp.magazie_sursa, d.magazie_dest)
            else coalesce(dp.magazie_sursa, d.magazie_sursa) end as magazie,
       td.tip_doc_fel, a.producator,
       extract(year from a.data_aparitie)::integer as an_aparitie_carte,
       a.autor_carte, a.isbn_carte, dp.proc_tva,
       (case when td.stoc_intrare then 'I' else 'E' end)::varchar(1) as tip,
       case when td.stoc_intrare then dp.cant
            when bt.stoc_iesire then 0
            else -dp.cant end as cant_stoc_intern
  from doc_poz dp
  join doc d on d.data_doc = dp.data_doc and d.tip_doc = dp.tip_doc and d.nr_doc = dp.nr_doc
  join tip_doc td on td.tip_doc = d.tip_doc
  join articol a on a.articol = dp.articol
  left join tip_doc bt on bt.tip_doc = d.tip_doc_baza
 where (td.stoc_intrare or td.stoc_iesire)
   and d.data_anulare is null;

-- The situation of every title at each partner and work point it went to or came from: what
-- was received from it, delivered, sold and brought back, and at a work point that keeps the
-- goods on consignment (a custody warehouse) what is still there.
create view view_uj_situatie_titlu as
select x.partener,
       (case when x.cant_aprov is not null then 'Aprovizionare'
             when x.consignatie then 'Consignatie'
             else 'Vanzare' end)::varchar(20) as fel,
       case when x.consignatie and x.cant_aprov is null
            then coalesce(x.cant_livrat, 0) - coalesce(x.cant_vandut, 0) - coalesce(x.cant_e_retur, 0) end as stoc,
       x.cant_livrat, x.cant_aprov, x.cant_vandut, x.cant_e_retur, x.partener_punct_lucru,
       extract(year from a.data_aparitie)::integer as an_aparitie_carte, a.autor_carte, a.isbn_carte,
       a.proc_tva, a.cod_art, a.articol, a.pret_vanz_lei,
       (coalesce(x.cant_vandut, 0) * a.pret_vanz_lei)::numeric(18,2) as val_vanzare
  from (select f.articol, f.partener, f.partener_punct_lucru,
               bool_or(pl.magazie_pl is not null) as consignatie,
               sum(f.cant_aprov) as cant_aprov, sum(f.cant_livrat) as cant_livrat,
               sum(f.cant_vandut) as cant_vandut, sum(f.cant_e_retur) as cant_e_retur
          from view_uj_fisamag f
          left join partener_punct_lucru pl on pl.partener = f.partener
                                           and pl.partener_punct_lucru = f.partener_punct_lucru
         where f.partener is not null
         group by f.articol, f.partener, f.partener_punct_lucru) x
  join articol a on a.articol = x.articol;

-- Articles filed under a group that has groups below it (only the last level should hold articles).
create view view_articol_cu_grupa_articol_non_frunza as
select a.articol, a.grupa_articol
  from articol a
 where exists (select 1 from grupa_articol g where g.grupa_articol_sup = a.grupa_articol);
