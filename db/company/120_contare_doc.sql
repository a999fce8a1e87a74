-- The accounting entries of a period with their errors, the default accounts of the document
-- types, the bank deposits and the server functions of the accounting run.
set client_encoding = 'UTF8';

alter table eu add column if not exists tip_contabilitate varchar(50) not null default 'OMFP 1802/2014';

-- The accounts an entry of a document type takes when it has none of its own.
alter table tip_doc add column if not exists conts_db_implicit varchar(7);
alter table tip_doc add column if not exists conta_db_implicit varchar(25);
alter table tip_doc add column if not exists conts_cr_implicit varchar(7);
alter table tip_doc add column if not exists conta_cr_implicit varchar(25);

-- The article of an entry, when the entry is not tied to a line that names it.
alter table doc_contare add column if not exists articol varchar(300);

create index if not exists doc_contare_data_idx on doc_contare (data_doc);

-- The entries of the period of the caller's data_list row, each with the document's attributes
-- and three checks: an account missing from the chart of accounts, an entry without one of its
-- sides, a document whose debit and credit amounts in lei differ.
create view view_contab_det as
select c.aplicatie::varchar(50) as aplicatie,
       c.jurnal::varchar(10) as jurnal,
       c.explicatie::varchar(50) as explicatie,
       c.conts_db::varchar(7) as conts,
       c.conta_db::varchar(25) as conta,
       c.conts_cr::varchar(7) as conts_coresp,
       c.conta_cr::varchar(25) as conta_coresp,
       coalesce(c.moneda_db, 'Lei')::varchar(3) as moneda,
       coalesce(c.moneda_cr, 'Lei')::varchar(3) as moneda_coresp,
       c.data_doc,
       c.tip_doc::varchar(7) as tip_doc,
       c.nr_doc::varchar(15) as nr_doc,
       c.scv::integer as scv,
       coalesce(c.articol, dp.articol)::varchar(300) as articol,
       dp.detaliu_articol::varchar(100) as detaliu_articol,
       coalesce(c.partener, d.partener)::varchar(100) as partener,
       coalesce(c.valoare_db, c.valoare_lei)::double precision as valoare,
       c.valoare_lei::double precision as valoare_lei,
       coalesce(c.valoare_cr, c.valoare_lei)::double precision as valoare_coresp,
       case when c.proc_tva is not null then 'TVA ' || trim(to_char(c.proc_tva, 'FM990.99')) || '%' end::varchar(25) as imp_taxa,
       coalesce(c.activitate, d.activitate)::varchar(50) as activitate,
       dp.lot::varchar(25) as lot,
       coalesce(dp.magazie_sursa, d.magazie_sursa)::varchar(5) as magazie_sursa,
       d.da_nu_contare,
       (c.gr_chelt_ven_postc is not null) as da_nu_in_postcalcul,
       c.com_int::varchar(25) as com_int,
       c.loc::varchar(25) as loc,
       c.gr_chelt_ven_postc::varchar(25) as gr_chelt_ven_postc,
       null::varchar(25) as casa,
       null::varchar(100) as banca_eu,
       null::varchar(28) as cont_banca_eu,
       c.dbcr::varchar(2) as deb_cred,
       coalesce(c.explicatie, t.den_tip_doc)::varchar(100) as reprezentind,
       d.eu_punct_lucru::varchar(50) as eu_punct_lucru,
       case when c.conts_db <> '' and c.conta_db <> ''
                 and not exists (select 1 from conta k where k.conts = c.conts_db and k.conta = c.conta_db)
                 then 'Cont debit inexistent ' || c.conts_db || '/' || c.conta_db
            when c.conts_cr <> '' and c.conta_cr <> ''
                 and not exists (select 1 from conta k where k.conts = c.conts_cr and k.conta = c.conta_cr)
                 then 'Cont credit inexistent ' || c.conts_cr || '/' || c.conta_cr
       end::varchar(100) as eroare1,
       case when coalesce(c.conts_db, '') = '' or coalesce(c.conta_db, '') = '' then 'Cont debit necompletat'
            when coalesce(c.conts_cr, '') = '' or coalesce(c.conta_cr, '') = '' then 'Cont credit necompletat'
       end::varchar(100) as eroare2,
       case when b.dif <> 0 then 'Document neechilibrat: diferenta ' || b.dif::text end::varchar(100) as eroare3,
       c.data_contare,
       d.eu_punct_lucru::varchar(50) as eu_punct_lucru_procesare,
       l.data_incep,
       l.data_sf,
       c.nr_obiect::varchar(25) as nr_obiect
  from data_list l
  join doc_contare c on c.data_doc between l.data_incep and l.data_sf
  join doc d on d.data_doc = c.data_doc and d.tip_doc = c.tip_doc and d.nr_doc = c.nr_doc
  left join tip_doc t on t.tip_doc = c.tip_doc
  left join doc_poz dp on dp.data_doc = c.data_doc and dp.tip_doc = c.tip_doc and dp.nr_doc = c.nr_doc and dp.scv = c.scv
  left join lateral (
      -- debit amounts in lei (each side's own amount at its rate, else the entry's lei) against credit
      select round(sum(coalesce(x.valoare_db * coalesce(x.curs_db, 1), x.valoare_lei, 0))
                 - sum(coalesce(x.valoare_cr * coalesce(x.curs_cr, 1), x.valoare_lei, 0)), 2) as dif
        from doc_contare x
       where x.data_doc = c.data_doc and x.tip_doc = c.tip_doc and x.nr_doc = c.nr_doc) b on true
 where c.da_nu_view_contab_det;

-- Bank deposits: currency, amount, maturity and closing.
create table depozit_bancar (
    id_depozit          serial primary key,
    banca               varchar(100),
    moneda              varchar(3) not null default 'Lei',
    valoare             numeric(18,2) not null default 0,
    proc_dobanda        numeric(7,4),
    data_constituire    date,
    data_scadenta       date,
    data_inchidere      date
);

-- The funds a deposit was made from.
create table depozit_bancar_fond (
    id_depozit              integer references depozit_bancar on update cascade on delete cascade,
    fond_finantare_depozit  varchar(100),
    valoare                 numeric(18,2)
);

-- Calls of the accounting run's server functions, and the answer each gives: true unless a row
-- here says otherwise; an error text makes the function raise it.
create table contare_apel (
    functie     text not null,
    argumente   text,
    cand        timestamptz not null default clock_timestamp()
);

create table contare_raspuns (
    functie     text primary key,
    rezultat    boolean,
    eroare      text
);

create function o_contare_apel(p_functie text, p_argumente text)
returns boolean
language plpgsql
as $$
declare
    r contare_raspuns%rowtype;
begin
    insert into contare_apel (functie, argumente) values (p_functie, p_argumente);
    select * into r from contare_raspuns where functie = p_functie;
    if found and r.eroare is not null then
        raise exception '%', r.eroare;
    end if;
    return case when found then r.rezultat else true end;
end
$$;

-- The deposits' history and interest up to today.
create function o_gen_genereaza_depozite_ist_dob()
returns boolean
language sql
as $$ select o_contare_apel('o_gen_genereaza_depozite_ist_dob', null) $$;

-- The accounting note of a non-bank financial institution.
create function o_contab_notaIFN(pdata_incep date, pdata_sf date, pemitent text)
returns boolean
language sql
as $$ select o_contare_apel('o_contab_notaifn', pdata_incep::text || ' ' || pdata_sf::text || ' ' || coalesce(pemitent, '')) $$;

-- The second step of the default assignment.
create function o_zizin_cont_upd(data_incep date, data_sf date)
returns boolean
language sql
as $$ select o_contare_apel('o_zizin_cont_upd', data_incep::text || ' ' || data_sf::text) $$;

-- Fills the empty accounts of the entries from their document type's defaults.
create function o_contab_contare_implicita()
returns boolean
language plpgsql
as $$
begin
    update doc_contare c
       set conts_db = case when coalesce(c.conts_db, '') = '' then t.conts_db_implicit else c.conts_db end,
           conta_db = case when coalesce(c.conta_db, '') = '' then t.conta_db_implicit else c.conta_db end,
           conts_cr = case when coalesce(c.conts_cr, '') = '' then t.conts_cr_implicit else c.conts_cr end,
           conta_cr = case when coalesce(c.conta_cr, '') = '' then t.conta_cr_implicit else c.conta_cr end
      from tip_doc t
     where t.tip_doc = c.tip_doc
       and (coalesce(c.conts_db, '') = '' or coalesce(c.conta_db, '') = ''
            or coalesce(c.conts_cr, '') = '' or coalesce(c.conta_cr, '') = '');
    return true;
end
$$;

-- The customers' own assignments.
create function o_zeradadari_update_conturi() returns boolean language sql
as $$ select o_contare_apel('o_zeradadari_update_conturi', null) $$;
create function z_odize_vazer_azodir_evavizo() returns boolean language sql
as $$ select o_contare_apel('z_odize_vazer_azodir_evavizo', null) $$;
create function d_azar_uzuza_zuvazor_udadad_uzazira() returns boolean language sql
as $$ select o_contare_apel('d_azar_uzuza_zuvazor_udadad_uzazira', null) $$;
create function o_zadaza_update_conturi() returns boolean language sql
as $$ select o_contare_apel('o_zadaza_update_conturi', null) $$;
create function d_oder_urudoz_avuviro() returns boolean language sql
as $$ select o_contare_apel('d_oder_urudoz_avuviro', null) $$;
create function o_virez_ezude_update_conturi() returns boolean language sql
as $$ select o_contare_apel('o_virez_ezude_update_conturi', null) $$;
create function o_vuzazurarod_update_conturi() returns boolean language sql
as $$ select o_contare_apel('o_vuzazurarod_update_conturi', null) $$;
create function o_abc_update_conturi() returns boolean language sql
as $$ select o_contare_apel('o_abc_update_conturi', null) $$;
create function r_uvurarudo_zaroru_vurazav() returns boolean language sql
as $$ select o_contare_apel('r_uvurarudo_zaroru_vurazav', null) $$;
create function o_contab_contare_implicita_happy() returns boolean language sql
as $$ select o_contare_apel('o_contab_contare_implicita_happy', null) $$;
