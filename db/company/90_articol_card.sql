-- The article card: the rest of the article master's columns, the animal details of an article,
-- the suppliers' catalogue, the company barcodes and the take-over of a catalogue article.

alter table articol
    add column if not exists articol_corect                          varchar(255),
    add column if not exists proc_tva_inclus                         numeric(7,2),
    add column if not exists tip_deductibilitate                     varchar(1),
    add column if not exists rotunjire_tva                           integer,
    add column if not exists da_nu_listare_catalog                   boolean not null default true,
    add column if not exists da_nu_operatie                          boolean not null default false,
    add column if not exists da_nu_produs_finit                      boolean not null default false,
    add column if not exists da_nu_component                         boolean not null default false,
    add column if not exists da_nu_avans                             boolean not null default false,
    add column if not exists da_nu_bun_de_capital                    boolean not null default false,
    add column if not exists da_nu_garantie                          boolean not null default false,
    add column if not exists da_nu_semifabricat                      boolean not null default false,
    add column if not exists da_nu_nec_aprov_st                      boolean not null default false,
    add column if not exists apare_furn                              boolean not null default true,
    add column if not exists da_nu_servicii_turism                   boolean not null default false,
    add column if not exists apare_client                            boolean not null default true,
    add column if not exists da_nu_serviciu_anticipat                boolean not null default false,
    add column if not exists apare_cump_casa                         boolean not null default false,
    add column if not exists da_nu_cod_bare_propriu                  boolean not null default false,
    add column if not exists da_nu_taxare_inversa                    boolean not null default false,
    add column if not exists da_nu_retur_piese_la_furnizor           boolean not null default false,
    add column if not exists da_nu_contact_alimentar                 boolean not null default false,
    add column if not exists da_nu_aplicare_data_aparitie            boolean not null default false,
    add column if not exists da_nu_discount_off_invoice              boolean not null default false,
    add column if not exists da_nu_carte_electronica                 boolean not null default false,
    add column if not exists risc_evaziune_fiscala                   boolean not null default false,
    add column if not exists risc_evaziune_fiscala_etransport        boolean not null default false,
    add column if not exists acciza_id                               integer,
    add column if not exists grad_alcoolic                           double precision,
    add column if not exists capacitate_litri                        double precision,
    add column if not exists suprafata_utila                         double precision,
    add column if not exists inaltime_cm                             double precision,
    add column if not exists adancime_cm                             double precision,
    add column if not exists latime_cm                               double precision,
    add column if not exists nr_unitati_pe_rand                      integer,
    add column if not exists nr_randuri_pe_palet                     integer,
    add column if not exists cod_bare_um_coresp                      varchar(48),
    add column if not exists packaging                               varchar(7),
    add column if not exists pret_intrare_mon                        numeric(18,4),
    add column if not exists pret_fara_adaos_lei                     numeric(18,4),
    add column if not exists pret_fara_adaos_mon                     numeric(18,4),
    add column if not exists pret_vanz_mon                           numeric(18,4),
    add column if not exists pret_semifabricat                       numeric(18,4),
    add column if not exists pret_producator                         numeric(18,4),
    add column if not exists pret_minim_ofertare                     numeric(18,4),
    add column if not exists curs_de_schimb                          numeric(18,6),
    add column if not exists rotunjire_lei                           integer,
    add column if not exists rotunjire_mon                           integer,
    add column if not exists ordin_pret                              varchar(30),
    add column if not exists comis_vandabilitate_art                 varchar(25),
    add column if not exists proc_comision_la_vinzare_romania        numeric(7,2),
    add column if not exists proc_comision_la_vinzare_extern         numeric(7,2),
    add column if not exists stoc_siguranta                          numeric(18,4),
    add column if not exists locatie_linie                           varchar(10),
    add column if not exists locatie_coloana                         varchar(10),
    add column if not exists locatie_adincime                        varchar(10),
    add column if not exists magazie_implicita_lansare               varchar(5),
    add column if not exists nr_zile_perisabilitate                  integer,
    add column if not exists timp_unitar                             double precision,
    add column if not exists raport_apa_ciment                       double precision,
    add column if not exists dozaj_kg_mc                             double precision,
    add column if not exists cod_gr_articol_394                      varchar(20),
    add column if not exists conts_chelt                             varchar(7),
    add column if not exists conta_chelt                             varchar(25),
    add column if not exists gr_art_contare                          varchar(30),
    add column if not exists gr_art_contare_furn_cl                  varchar(50),
    add column if not exists cod_cpv                                 varchar(20),
    add column if not exists cod_caen                                varchar(6),
    add column if not exists autor_carte                             varchar(255),
    add column if not exists an_aparitie_carte                       integer,
    add column if not exists nr_pagini_carte                         integer,
    add column if not exists nr_timbre_pe_serie                      integer,
    add column if not exists data_contract_drept_autor               date,
    add column if not exists nr_contract_drept_autor                 varchar(15),
    add column if not exists data_valabilitate_contract_drept_autor  date,
    add column if not exists nr_ani_valabilitate_contract            integer,
    add column if not exists procent_drept_autor_carte               numeric(7,2),
    add column if not exists procent_deducere_editor                 numeric(7,2),
    add column if not exists data_export                             timestamp,
    add column if not exists data_import                             timestamp,
    add column if not exists articol_gar_sgr                         varchar(300),
    add column if not exists nr_articole_gar_sgr                     integer,
    add column if not exists tara_origine_probabila                  varchar(3);

alter table articol alter column isbn_carte type varchar(255);

-- New articles are numbered by the server; articles brought with their own number keep it.
create sequence articol_articol_id_seq owned by articol.articol_id;
alter table articol alter column articol_id set default nextval('articol_articol_id_seq');

-- Animals kept as articles (one row per animal): where it came from, where it is, when it left.
create table articol_detalii_animale (
    articol             varchar(300) primary key references articol on update cascade on delete cascade,
    sex                 varchar(1),
    categorie           varchar(50),
    magazie_sursa       varchar(5),
    magazie_curenta     varchar(5),
    data_nastere        date,
    data_iesire         date,
    tip_ies_mif         varchar(30),
    explicatie          varchar(255),
    informatii_generale text
);

-- The suppliers' price catalogues, one row per supplier code, in the supplier's own words; the
-- take-over reads the name, unit, VAT and prices.
create table catalog_pret_furn (
    cod_art             varchar(20) primary key,
    partener            varchar(100),
    denumire            varchar(300),
    articol             varchar(300),
    articol_romana      varchar(300),
    detaliu_articol     varchar(300),
    detaliu_articol_romana varchar(300),
    grupa_articol       varchar(50),
    greutate_neta       numeric(18,4),
    greutate_bruta      numeric(18,4),
    pret                numeric(18,4),
    discount            numeric(7,2),
    tip_cod_bare        varchar(20),
    um                  varchar(5) not null default 'buc',
    proc_tva            numeric(5,2) not null default 19,
    pret_intrare_lei    numeric(18,4),
    pret_vanz_lei       numeric(18,4),
    moneda              varchar(3),
    cod_bare            varchar(20),
    producator          varchar(100),
    data_import         timestamp not null default localtimestamp
);

-- Company barcodes: EAN-13 numbers made of the company prefix (the first seven digits of the
-- configured range) and a running number, with the check digit; every call is counted.
create sequence seq_cod_bare_firma;

create table cod_bare_firma_apeluri (
    id          integer primary key default 1 check (id = 1),
    nr_apeluri  bigint not null default 0
);
insert into cod_bare_firma_apeluri default values;

create function o_ean13_cifra_control(p_cod12 text) returns text
language sql immutable strict as $$
    select ((10 - (sum(substr(p_cod12, i, 1)::int * case when i % 2 = 0 then 3 else 1 end) % 10)) % 10)::text
      from generate_series(1, 12) as i
$$;

create function o_gen_generare_cod_bare_firma() returns text
language plpgsql as $$
declare
    v_prefix text;
    v_cod12  text;
    v_cod    text;
begin
    update cod_bare_firma_apeluri set nr_apeluri = nr_apeluri + 1 where id = 1;
    select left(lpad(coalesce(cod_bare_nr_incep, 2000000000000)::text, 13, '0'), 7)
      into v_prefix from config_kuv;
    v_prefix := coalesce(v_prefix, '2000000');
    loop
        v_cod12 := v_prefix || lpad((nextval('seq_cod_bare_firma') % 100000)::text, 5, '0');
        v_cod := v_cod12 || o_ean13_cifra_control(v_cod12);
        exit when not exists (select 1 from articol where cod_bare = v_cod);
    end loop;
    return v_cod;
end
$$;

-- Takes a catalogue row over as an article: a new article named after the catalogue's name, or
-- the article already carrying that code brought up to date.
create function o_import_articol_din_catalog(pcodart text) returns boolean
language plpgsql as $$
declare
    c catalog_pret_furn%rowtype;
begin
    select * into c from catalog_pret_furn where cod_art = pcodart;
    if not found then
        raise exception 'Codul % nu exista in catalogul furnizorilor', coalesce(pcodart, '(null)');
    end if;
    update articol
       set um = c.um, proc_tva = c.proc_tva, pret_intrare_lei = c.pret_intrare_lei,
           pret_vanz_lei = c.pret_vanz_lei, moneda = c.moneda,
           cod_bare = coalesce(c.cod_bare, articol.cod_bare), producator = c.producator,
           data_import = localtimestamp
     where cod_art = c.cod_art;
    if not found then
        insert into articol (articol, cod_art, um, proc_tva, pret_intrare_lei, pret_vanz_lei, moneda,
                             cod_bare, producator, data_import)
        values (c.denumire, c.cod_art, c.um, c.proc_tva, c.pret_intrare_lei, c.pret_vanz_lei, c.moneda,
                c.cod_bare, c.producator, localtimestamp)
        on conflict (articol) do update
           set cod_art = excluded.cod_art, um = excluded.um, proc_tva = excluded.proc_tva,
               pret_intrare_lei = excluded.pret_intrare_lei, pret_vanz_lei = excluded.pret_vanz_lei,
               moneda = excluded.moneda, producator = excluded.producator, data_import = excluded.data_import;
    end if;
    return true;
end
$$;
