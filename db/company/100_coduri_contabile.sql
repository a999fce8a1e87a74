-- Accounting and fiscal code tables: journals, VAT rates and treatments, deductibility types, the
-- national activity codes and the company's own, fixed-asset exit types, categories and the
-- calculation rules of author rights.

create table jurnal (
    jurnal          varchar(10) primary key,
    den_jurnal      varchar(50),
    discontinued    boolean default false
);

-- VAT rates, found by the rate itself.
create table tva (
    proc_tva            double precision primary key,
    gr_tva              integer,
    data_aplicare       date,
    data_sf_aplicare    date,
    discontinued        boolean default false
);

-- How VAT is treated: which VAT journal it goes to and which rate band it belongs to.
create table tip_tratare_tva (
    tip_tratare_tva         varchar(10) primary key,
    den_tip_tratare_tva     varchar(50),
    da_nu_jurnal_cump       boolean default false,
    da_nu_jurnal_vanz       boolean default false,
    da_nu_tva_mare          boolean default false,
    da_nu_tva_mic           boolean default false,
    da_nu_tva_zero          boolean default false,
    discontinued            boolean default false
);

create table tip_deductibilitate (
    tip_deductibilitate         varchar(1) primary key,
    den_tip_deductibilitate     text
);

-- National activity codes.
create table caen (
    cod_caen    varchar(6) primary key,
    descriere   varchar(127) not null,
    tarif       numeric(18,5) not null
);

-- The company's own activity codes, under its fiscal code.
create table eu_caen (
    cod_cci     text not null,
    cod_caen    varchar(6) not null references caen on update cascade,
    primary key (cod_cci, cod_caen)
);

-- Fixed-asset exit types and the SAF-T movement category each reports as.
create table tip_ies_mif (
    tip_ies_mif                 varchar(30) primary key,
    saft_cod_miscari_active     text,
    discontinued                boolean not null default false
);

create table categorie (
    categorie       text primary key,
    categorie_sup   text references categorie on update cascade
);

create table drepturi_autor_reguli_calcul (
    regula_calcul                           varchar(10) primary key,
    detalii_regula_calcul_drepturi_autor    text,
    discontinued                            boolean default false
);
