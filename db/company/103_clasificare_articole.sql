-- Code tables the articles point to: units of measure, acquisition-cost types, sales-commission
-- classes, customs tariff positions, price groups, accounting groups, green-tax classes and their
-- values over time, brands, groups of the VAT purchase-and-sale declaration and excise classes;
-- and the article groups seen with their parent and grandparent.

-- Units of measure; the code is the unit as printed on documents.
create table um (
    um                      varchar(5) primary key,
    um_inf                  varchar(5),         -- the smaller unit it is made of
    putere                  integer,            -- um = um_inf * 10^putere
    da_nu_nr_etichete_cb    boolean not null default false, -- one barcode label per unit
    da_nu_cant_intreg       boolean not null default false, -- quantities are whole numbers
    discontinued            boolean not null default false
);

-- Types of acquisition cost added to the purchase price (transport, customs ...).
create table tip_chelt_pr (
    tip_chelt_pr    varchar(25) primary key,
    discontinued    boolean not null default false
);

-- Sales-commission classes of the articles.
create table comis_vandabilitate_art (
    comis_vandabilitate_art varchar(25) primary key,
    proc_comis              numeric(7,2),
    discontinued            boolean not null default false
);

-- Positions of the customs tariff.
create table tarif_vamal (
    poz_tarifara        varchar(20) primary key,
    den_poz_tarifara    varchar(250),
    proc_taxa_vamala    numeric(7,2),
    saft_poz_tarifara   varchar(20),
    discontinued        boolean not null default false
);

-- Price groups, in a tree; the shelf-price tolerance and the preferred mark-up of the group.
create table gr_articol_pret (
    gr_articol_pret         varchar(30) primary key,
    gr_articol_pret_sup     varchar(30) references gr_articol_pret (gr_articol_pret) on update cascade,
    proc_abatere_pret_raft  numeric(7,2),
    proc_adaos_preferat     numeric(7,2),
    discontinued            boolean not null default false
);

-- Accounting groups: the accounts of purchases, of the cost when stock goes out, and of sales.
create table gr_art_contare (
    gr_art_contare  varchar(30) primary key,
    conts_cump      varchar(7),
    conta_cump      varchar(25),
    conts_chelt     varchar(7),
    conta_chelt     varchar(25),
    conts_vanz      varchar(7),
    conta_vanz      varchar(25),
    da_nu_stocabil  boolean not null default true,
    da_nu_produs    boolean not null default false
);

-- Green-tax classes and the value of each class from a date on.
create table taxa_verde (
    taxa_verde      varchar(25) primary key,
    den_taxa_verde  varchar(100),
    temei_legal     varchar(250),
    um              varchar(5),
    discontinued    boolean not null default false
);

create table taxa_verde_val (
    taxa_verde      varchar(25) not null references taxa_verde on update cascade on delete cascade,
    data_aplicare   date not null,
    val_taxa_verde  numeric(18,4),
    primary key (taxa_verde, data_aplicare)
);

create table brand (
    brand           varchar(100) primary key,
    discontinued    boolean not null default false
);

-- Article groups of the VAT purchase-and-sale declaration.
create table gr_articol_394 (
    cod_gr_articol_394  varchar(20) primary key,
    gr_articol_394      varchar(250) not null,
    discontinued        boolean not null default false
);

-- Excise classes; the code is a number.
create table acciza (
    acciza_id       bigint primary key,
    den_acciza      varchar(250),
    cod_acciza_ro   varchar(20),
    val_acciza_um   numeric(18,4),
    um              varchar(5),
    saft_acciza     varchar(20),
    conts           varchar(7),
    conta           varchar(25),
    discontinued    boolean not null default false
);

-- Each article group with its parent and the parent's parent.
create view view_grupa_articol_nivele as
select g.grupa_articol, g.grupa_articol_sup, g.den_grupa_articol,
       p.grupa_articol_sup as grupa_articol_sup_2, g.discontinued
  from grupa_articol g
  left join grupa_articol p on p.grupa_articol = g.grupa_articol_sup;
