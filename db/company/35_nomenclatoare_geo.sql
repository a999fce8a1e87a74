-- Geographic nomenclatures: zones, counties, localities, countries and the
-- reference list of localities with their county and country.

create table zona (
    zona            varchar(15) primary key,
    discontinued    boolean not null default false
);

create table judet (
    judet               varchar(15) primary key,
    zona                varchar(15) references zona (zona) on update cascade,
    cod_judet           varchar(2),         -- two-letter county code (IS, CJ, B ...)
    cod_postal_judet    varchar(3),
    cod_numeric_judet   varchar(2),
    reges_cod_judet     text,               -- county code used by the employee register
    discontinued        boolean not null default false
);

create index judet_zona_idx on judet (zona);

create table localit (
    localit         varchar(30) primary key,
    judet           varchar(15) references judet (judet) on update cascade,
    discontinued    boolean not null default false
);

create index localit_judet_idx on localit (judet);

-- Reference list (read only in the client): locality, county as written by the
-- source, postal code and ISO country code. County names are not normalised,
-- so they are matched to judet case-insensitively.
create table localitate_judet_tara (
    id_localitate_judet_tara    serial primary key,
    localitate                  text not null,
    judet                       text,
    cod_postal_localitate       text,
    cod_iso_tara                text
);

create index localitate_judet_tara_localitate_idx on localitate_judet_tara (localitate);

create table tara (
    tara            varchar(3) not null primary key,   -- three-letter code
    da_nu_ue        boolean not null default false,     -- member of the European Union
    den_tara        varchar(50),
    tara_2          varchar(2),                          -- two-letter code
    cod_tara        numeric,                             -- numeric code
    discontinued    boolean not null default false
);
