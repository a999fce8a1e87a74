-- Configuration of the company database, the own company, work points,
-- operators, interface languages and the applications with their accounting dates.

-- One row: where the reference database lives and a few global switches.
create table config_kuv (
    id_config_kuv                   integer primary key default 1 check (id_config_kuv = 1),
    ip_kuv_gen                      text not null,
    port_kuv_gen                    text not null default '5432',
    versiune_kuv                    text,
    path_opfv                       text,            -- folder of the payment-order files
    da_nu_ssl                       boolean not null default false,
    da_nu_super_login               boolean not null default true,
    da_nu_cod_bare_intern           boolean not null default true,
    da_nu_trimite_mail_confirmare   boolean not null default false,
    da_nu_trimite_mail_instiintare  boolean not null default false,
    cod_bare_nr_incep               bigint,
    cod_bare_nr_sf                  bigint,
    mail_server                     text,
    mail_port                       integer,
    mail_expeditor                  text,
    mail_subiect_confirmare_sold    text,
    mail_corp_confirmare_sold       text,
    mail_subiect_instiintare_plata  text,
    mail_corp_instiintare_plata     text,
    data_modificare                 timestamptz not null default clock_timestamp(),
    check (cod_bare_nr_sf is null or cod_bare_nr_incep is null or cod_bare_nr_sf >= cod_bare_nr_incep)
);

-- The own company (one row).
create table eu (
    eu                      varchar(100) primary key,   -- company name
    cod_cci                 varchar(15) not null,       -- fiscal code, with "RO" when VAT payer
    atribut_fiscal          varchar(3),
    reg_comert              varchar(30),
    cod_caen                varchar(6),
    capital_social          numeric(18,2),
    tara                    varchar(3) not null default 'RO',
    judet                   varchar(30),
    localit                 varchar(30),
    adresa                  varchar(150),
    cod_postal              varchar(6),
    telefon                 varchar(50),
    email_adr               varchar(100),
    web_adr                 varchar(100),
    banca                   varchar(100),
    cont_banca              varchar(28),
    administrator           varchar(100),
    director_economic       varchar(100),
    tip_contabilitate       varchar(50) not null default 'OMFP 1802/2014',
    da_nu_platitor_tva      boolean not null default true,
    da_nu_tva_la_incasare   boolean not null default false,
    jas_ip                  varchar(100),   -- report server inside the private network, host:port
    jas_ip_ext              varchar(100),   -- report server seen from outside, host:port
    data_modificare         timestamptz not null default clock_timestamp()
);

-- Interface languages of the operators.
create table lang (
    lang                        varchar(30) primary key,
    den_lang                    varchar(100),
    da_nu_traducere_articol     boolean not null default false,  -- article names are translated too
    discontinued                boolean not null default false
);

create table tip_punct_lucru (
    tip_punct_lucru     varchar(15) primary key,
    discontinued        boolean not null default false
);

-- Work points of the own company.
create table eu_punct_lucru (
    eu_punct_lucru                      varchar(50) primary key,
    tip_punct_lucru                     varchar(15),
    localit                             varchar(30),
    adresa_punct_lucru                  varchar(50),
    da_nu_pret_pe_punct_lucru           boolean not null default false,
    cod_fiscal_punct_lucru              varchar(15),
    strada                              varchar(50),
    nr_strada                           varchar(10),
    bloc                                varchar(10),
    scara                               varchar(5),
    etaj                                varchar(3),
    apartament                          varchar(5),
    sector                              varchar(1),
    cod_postal                          varchar(6),
    banca_pl                            varchar(100),
    cont_banca_pl                       varchar(28),
    eu_punct_lucru_procesare            varchar(50),
    conts_decontari                     varchar(7),
    conta_decontari                     varchar(25),
    ora_modificare_pret_punct_lucru     interval,
    gln_pl                              varchar(13),
    discontinued                        boolean not null default false
);

create table eu_punct_lucru_perioade_covid (
    id_eu_punct_lucru_perioade_covid    serial primary key,
    eu_punct_lucru                      varchar(50) not null references eu_punct_lucru on update cascade on delete cascade,
    data_incep_covid                    date not null,
    data_sf_covid                       date,
    emitent                             varchar(100),
    check (data_sf_covid is null or data_sf_covid >= data_incep_covid)
);

-- Operators. The language is not a foreign key: an operator may carry a code
-- that the language table does not know, and then no window is translated.
create table emitent (
    emitent                         varchar(100) primary key,
    den_emitent                     varchar(100),
    eu_punct_lucru                  varchar(50),
    lang                            varchar(30),
    rol_win                         varchar(50),
    functie                         varchar(50),
    nr_zile_prezentare_doc          integer check (nr_zile_prezentare_doc is null or nr_zile_prezentare_doc >= 0),
    proc_comisionar                 numeric(7,2),
    proc_discont_emitent            numeric(7,2),
    banca_eu_default                varchar(100),
    cont_banca_eu_default           varchar(28),
    casa                            varchar(25),
    moneda                          varchar(3),
    magazie_sursa_default           varchar(5),
    magazie_dest_default            varchar(5),
    com_int                         varchar(25),
    loc                             varchar(25),
    ci_nume                         varchar(100),
    ci_serie                        varchar(3),
    ci_nr                           varchar(25),
    ci_data_elib                    date,
    ci_elib                         varchar(50),
    cnp                             varchar(13),
    email_adr                       varchar(100),
    telefon                         varchar(50),
    este_comisionar                 boolean not null default false,
    este_operator                   boolean not null default true,
    este_sofer                      boolean not null default false,
    da_nu_generare_op               boolean not null default false,
    da_nu_adaugare_partener         boolean not null default false,
    da_nu_adaugare_articol          boolean not null default false,
    da_nu_acces_la_politica_pret    boolean not null default false,
    da_nu_schimbare_pl              boolean not null default false,
    da_nu_acces_limita_creditare    boolean not null default false,
    da_nu_modificare_pret           boolean not null default false,
    da_nu_anulare_doc               boolean not null default false,
    data_ins                        date not null default current_date,
    discontinued                    boolean not null default false
);

create index emitent_rol_win_idx on emitent (rol_win);

-- Applications of the suite and their current accounting dates.
create table aplicatie (
    aplicatie           varchar(50) primary key,
    den_aplicatie       varchar(100),
    data_co             date,           -- first day of the open accounting month
    data_sold_initial   date,           -- date of the opening balances
    discontinued        boolean not null default false
);
