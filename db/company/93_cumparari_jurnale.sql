-- Purchases, goods receipts with markup, document chains and the journals of partner credit
-- terms and of customer prices.

-- What a purchase line and its document keep besides the sales columns.
alter table doc add column if not exists activitate varchar(50);
alter table doc add column if not exists operator varchar(100);
alter table doc_poz add column if not exists activitate varchar(50);
alter table doc_poz add column if not exists doc_poz_id_ext bigint;
alter table doc_poz add column if not exists detaliu_text text;
alter table doc_poz add column if not exists doc_poz_id_ext_serviciu bigint;
alter table doc_poz add column if not exists tip_tratare_tva varchar(25);
alter table doc_poz add column if not exists data_incep date;
alter table doc_poz add column if not exists data_sf date;
alter table doc_poz add column if not exists data_confirmare date;
alter table doc_poz add column if not exists val_acciza_lei numeric(18,2);
alter table doc_poz add column if not exists proc_taxa_vamala numeric(7,2);
alter table doc_poz add column if not exists nr_obiect varchar(25);

-- Documents created from another document: the source and the created one.
create table if not exists doc_creare (
    data_doc_sursa  date not null,
    tip_doc_sursa   varchar(7) not null,
    nr_doc_sursa    varchar(15) not null,
    data_doc        date not null,
    tip_doc         varchar(7) not null,
    nr_doc          varchar(15) not null,
    primary key (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, data_doc, tip_doc, nr_doc),
    foreign key (data_doc_sursa, tip_doc_sursa, nr_doc_sursa) references doc (data_doc, tip_doc, nr_doc)
        on update cascade on delete cascade,
    foreign key (data_doc, tip_doc, nr_doc) references doc (data_doc, tip_doc, nr_doc)
        on update cascade on delete cascade
);
create index if not exists doc_creare_creat_idx on doc_creare (data_doc, tip_doc, nr_doc);

-- The document lines view gains the purchase columns (the earlier columns keep their order).
create or replace view view_doc_poz as
select dp.data_doc, dp.tip_doc, dp.nr_doc, dp.scv,
       td.tip_doc_fel, td.gr_doc, td.urm_incasare, td.urm_plata,
       d.data_emitere, d.data_listare, d.data_anulare,
       d.partener, p.cod_cci, p.tara, p.localit, coalesce(lp.judet, p.judet_ro) as judet,
       p.gr_partener, p.da_nu_holding, p.data_ins,
       d.partener_punct_lucru, ppl.localit_punct_lucru as localit_pl, lpl.judet as judet_pl, jpl.zona as zona_pl,
       d.eu_punct_lucru,
       dp.articol, a.cod_art, a.cod_bare, a.um, a.grupa_articol, ga.den_grupa_articol, a.producator, a.activitate,
       a.greutate_neta, a.greutate_bruta, a.volum_colet, a.cod_colet, a.poz_tarifara,
       dp.cant, dp.pret, dp.proc_tva, dp.pret_vanz_lei, dp.tip_dealer,
       round(dp.cant * dp.pret, 2) as val_poz,
       round(dp.cant * dp.pret * dp.proc_tva / 100, 2) as val_poz_tva,
       round(dp.cant * dp.pret, 2) + round(dp.cant * dp.pret * dp.proc_tva / 100, 2) as val_poz_tot,
       round(dp.cant * dp.pret * coalesce(a.proc_subventie, 0) / 100, 2) as val_poz_subventionata,
       d.moneda, d.curs,
       round(dp.cant * dp.pret * d.curs, 2) as val_poz_lei,
       round(dp.cant * dp.pret * dp.proc_tva / 100 * d.curs, 2) as val_poz_tva_lei,
       round(dp.cant * dp.pret * d.curs, 2) + round(dp.cant * dp.pret * dp.proc_tva / 100 * d.curs, 2) as val_poz_tot_lei,
       round(d.val_mon * d.curs, 2) as val_mon_lei,
       dl.moneda_raportare, dl.curs_raportare,
       round(dp.cant * dp.pret * d.curs / nullif(dl.curs_raportare, 0), 2) as val_poz_raportare,
       dp.lot, dp.data_expirare, coalesce(dp.loc, d.loc) as loc, d.com_int as com_int_doc, dp.com_int,
       coalesce(dp.magazie_sursa, d.magazie_sursa) as magazie_sursa, a.gr_chelt_ven_postc,
       dp.conts, dp.conta, a.conts_venit, a.conta_venit, d.conts_doc, d.conta_doc,
       d.comisionar, d.emitent,
       extract(year from dp.data_doc)::integer as doc_an,
       extract(month from dp.data_doc)::integer as doc_luna,
       extract(day from dp.data_doc)::integer as doc_zi,
       dl.data_incep as data_incep_list, dl.data_sf as data_sf_list,
       ppl.adresa_punct_lucru, p.comisionar_default,
       -- purchase columns
       dp.val_acciza_lei, dp.proc_taxa_vamala, dp.nr_obiect,
       round(dp.cant * dp.pret * coalesce(d.proc_gar, 0) / 100 * (1 + dp.proc_tva / 100), 2) as val_mon_gar_tva,
       d.operator
  from data_list dl
  join doc_poz dp on dp.data_doc between (select l.data_incep from data_list l) and (select l.data_sf from data_list l)
  join doc d on d.data_doc = dp.data_doc and d.tip_doc = dp.tip_doc and d.nr_doc = dp.nr_doc
  join tip_doc td on td.tip_doc = d.tip_doc
  join articol a on a.articol = dp.articol
  left join grupa_articol ga on ga.grupa_articol = a.grupa_articol
  left join partener p on p.partener = d.partener
  left join localit lp on lp.localit = p.localit
  left join partener_punct_lucru ppl on ppl.partener = d.partener and ppl.partener_punct_lucru = d.partener_punct_lucru
  left join localit lpl on lpl.localit = ppl.localit_punct_lucru
  left join judet jpl on jpl.judet = lpl.judet
 where d.data_anulare is null;


-- Lines of the goods receipts of the period (documents whose type brings goods into stock) with
-- the purchase value, the sales value at the list price and the markup between them, in lei.
-- The markup percentage is empty on a zero purchase value. The warehouse is the one the goods
-- were received into.
create view view_vuzazurarod_nir_cu_adaos as
select x.poz, x.articol, x.um, x.cant, x.pret_intrare, x.pret_vanz_lei, x.proc_tva,
       x.val_intrare_fara_tva, x.val_vanz_fara_tva,
       x.val_vanz_fara_tva - x.val_intrare_fara_tva as adaos_tot,
       round((x.val_vanz_fara_tva - x.val_intrare_fara_tva) * x.proc_tva / 100, 2) as tva_adaos_tot,
       round((x.val_vanz_fara_tva - x.val_intrare_fara_tva) * 100 / nullif(x.val_intrare_fara_tva, 0), 2) as proc_adaos,
       x.tva_intrare,
       x.val_intrare_fara_tva + x.tva_intrare as val_intrare_tot,
       x.val_vanz_fara_tva + round(x.val_vanz_fara_tva * x.proc_tva / 100, 2) as val_vanz_tot,
       x.data_doc, x.tip_doc, x.nr_doc, x.scv, x.client, x.politica_pret, x.conts, x.conta,
       x.magazie_sursa, x.data_incep, x.data_sf
  from (select row_number() over (order by dp.data_doc, dp.tip_doc, dp.nr_doc, dp.scv) as poz,
               dp.articol, a.um, dp.cant,
               round(dp.pret * d.curs, 4) as pret_intrare,
               round(coalesce(dp.pret_vanz_lei, a.pret_vanz_lei, 0), 4) as pret_vanz_lei,
               dp.proc_tva,
               round(dp.cant * dp.pret * d.curs, 2) as val_intrare_fara_tva,
               round(dp.cant * coalesce(dp.pret_vanz_lei, a.pret_vanz_lei, 0), 2) as val_vanz_fara_tva,
               round(dp.cant * dp.pret * d.curs * dp.proc_tva / 100, 2) as tva_intrare,
               dp.data_doc, dp.tip_doc, dp.nr_doc, dp.scv,
               d.partener as client,
               p.politica_pret::text as politica_pret,
               dp.conts, dp.conta,
               coalesce(dp.magazie_sursa, d.magazie_dest, d.magazie_sursa)::varchar(5)::text as magazie_sursa,
               dl.data_incep, dl.data_sf
          from data_list dl
          join doc_poz dp on dp.data_doc between (select l.data_incep from data_list l)
                                             and (select l.data_sf from data_list l)
          join doc d on d.data_doc = dp.data_doc and d.tip_doc = dp.tip_doc and d.nr_doc = dp.nr_doc
          join tip_doc td on td.tip_doc = d.tip_doc
          join articol a on a.articol = dp.articol
          left join partener p on p.partener = d.partener
         where td.stoc_intrare
           and d.data_anulare is null) x;

-- Who changed a partner's credit terms, and when: one row per statement that set, changed or
-- removed any of the three, written by the server with the client's address and port.
create table jurnal__partener (
    id_jurnal__partener                 bigserial primary key,
    cand                                timestamptz not null default clock_timestamp(),
    cine_inet_client_adr                inet default inet_client_addr(),
    cine_inet_client_port               integer default inet_client_port(),
    sql_op                              varchar(10) not null,
    partener                            varchar(100),
    limita_creditare_la_client_old      double precision,
    limita_creditare_la_client_new      double precision,
    nr_zile_intirz_admise_old           integer,
    nr_zile_intirz_admise_new           integer,
    nr_zile_scadenta_default_old        integer,
    nr_zile_scadenta_default_new        integer
);
create index jurnal__partener_cand_idx on jurnal__partener (cand);

create function o_jurnal__partener() returns trigger
language plpgsql
as $$
begin
    if tg_op = 'INSERT' then
        if num_nonnulls(new.limita_creditare_la_client, new.nr_zile_intirz_admise, new.nr_zile_scadenta_default) > 0 then
            insert into jurnal__partener (sql_op, partener, limita_creditare_la_client_new, nr_zile_intirz_admise_new,
                                          nr_zile_scadenta_default_new)
            values (tg_op, new.partener, new.limita_creditare_la_client, new.nr_zile_intirz_admise,
                    new.nr_zile_scadenta_default);
        end if;
        return new;
    elsif tg_op = 'DELETE' then
        if num_nonnulls(old.limita_creditare_la_client, old.nr_zile_intirz_admise, old.nr_zile_scadenta_default) > 0 then
            insert into jurnal__partener (sql_op, partener, limita_creditare_la_client_old, nr_zile_intirz_admise_old,
                                          nr_zile_scadenta_default_old)
            values (tg_op, old.partener, old.limita_creditare_la_client, old.nr_zile_intirz_admise,
                    old.nr_zile_scadenta_default);
        end if;
        return old;
    end if;
    if (old.limita_creditare_la_client, old.nr_zile_intirz_admise, old.nr_zile_scadenta_default)
       is distinct from (new.limita_creditare_la_client, new.nr_zile_intirz_admise, new.nr_zile_scadenta_default) then
        insert into jurnal__partener (sql_op, partener,
                                      limita_creditare_la_client_old, limita_creditare_la_client_new,
                                      nr_zile_intirz_admise_old, nr_zile_intirz_admise_new,
                                      nr_zile_scadenta_default_old, nr_zile_scadenta_default_new)
        values (tg_op, new.partener,
                old.limita_creditare_la_client, new.limita_creditare_la_client,
                old.nr_zile_intirz_admise, new.nr_zile_intirz_admise,
                old.nr_zile_scadenta_default, new.nr_zile_scadenta_default);
    end if;
    return new;
end;
$$;

create trigger jurnal__partener_modificare
after insert or update or delete on partener
for each row execute function o_jurnal__partener();

-- Prices of an article at a partner: the negotiated customer price (the client price policy) and
-- the supplier's code, unit and price.
create table partener_articol (
    partener            varchar(100) not null references partener on update cascade on delete cascade,
    articol             varchar(300) not null references articol on update cascade on delete cascade,
    pret_la_client_lei  numeric(18,4),
    cod_art_la_furnizor varchar(50),
    pret_la_furnizor    numeric(18,4),
    pret_la_furnizor_lei numeric(18,4),
    um_la_furnizor      varchar(5),
    coef_um_coresp_furn numeric(18,6),
    cod_bare            varchar(48),
    emitent             varchar(100),
    data_pret           date not null default current_date,
    moneda              varchar(3) not null default 'Lei',
    curs                double precision not null default 1,
    primary key (partener, articol)
);
create index partener_articol_articol_idx on partener_articol (articol);

-- Who changed a customer price, and when.
create table partener_articol_modif (
    id_partener_articol_modif   bigserial primary key,
    cand                        timestamptz not null default clock_timestamp(),
    cine_inet_client_adr        inet default inet_client_addr(),
    cine_inet_client_port       integer default inet_client_port(),
    sql_op                      varchar(10) not null,
    partener                    varchar(100),
    articol                     varchar(300),
    pret_client_lei_old         numeric(18,4),
    pret_client_lei_new         numeric(18,4)
);
create index partener_articol_modif_cand_idx on partener_articol_modif (cand);

create function o_partener_articol_modif() returns trigger
language plpgsql
as $$
begin
    if tg_op = 'INSERT' then
        insert into partener_articol_modif (sql_op, partener, articol, pret_client_lei_new)
        values (tg_op, new.partener, new.articol, new.pret_la_client_lei);
        return new;
    elsif tg_op = 'DELETE' then
        insert into partener_articol_modif (sql_op, partener, articol, pret_client_lei_old)
        values (tg_op, old.partener, old.articol, old.pret_la_client_lei);
        return old;
    end if;
    if (old.partener, old.articol, old.pret_la_client_lei) is distinct from (new.partener, new.articol, new.pret_la_client_lei) then
        insert into partener_articol_modif (sql_op, partener, articol, pret_client_lei_old, pret_client_lei_new)
        values (tg_op, new.partener, new.articol, old.pret_la_client_lei, new.pret_la_client_lei);
    end if;
    return new;
end;
$$;

create trigger partener_articol_modificare
after insert or update or delete on partener_articol
for each row execute function o_partener_articol_modif();
