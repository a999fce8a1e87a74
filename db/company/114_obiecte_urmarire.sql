-- Cost objects and their classes, groups and subgroups, the fixed assets, the post-calculation
-- cost and revenue groups (a group's parent is another row of the same table) and the
-- beneficiary tax types of partners.
set client_encoding = 'UTF8';

create table gr_chelt_ven_postc (
    gr_chelt_ven_postc          varchar(25) primary key,
    gr_chelt_ven_postc_sup      varchar(25) references gr_chelt_ven_postc (gr_chelt_ven_postc) on update cascade,
    da_nu_chelt_postc           boolean not null default true,
    activitate                  varchar(50) references activitate on update cascade,
    proc_deductibilitate        double precision,
    detalii_gr_chelt_ven_postc  varchar(100),
    ordonare                    double precision,
    discontinued                boolean not null default false
);

create table tip_obiect_urm_chelt (
    tip_obiect_urm_chelt        varchar(25) primary key,
    den_tip_obiect_urm_chekt    varchar(100),
    tarif                       double precision,
    moneda                      varchar(3) references moneda on update cascade,
    emitent_ultima_modif        varchar(100),
    data_ultima_modif           timestamp,
    discontinued                boolean not null default false
);

create table tip_obiect_urm_chelt_grupa (
    tip_obiect_urm_chelt_grupa  varchar(25) primary key,
    discontinued                boolean not null default false
);

create table tip_obiect_urm_chelt_subgrupa (
    tip_obiect_urm_chelt_subgrupa varchar(25) primary key,
    discontinued                  boolean not null default false
);

-- Fixed assets: those with an exit date are disposed of.
create table mifix (
    nr_inv              numeric(18,0) primary key,
    den_mif             varchar(140) not null,
    gr_mif              varchar(25),
    stare_mif           varchar(25),
    cod_locm            varchar(25),
    respons_mif         varchar(100),
    loc_chelt_postcalc  varchar(25) references loc on update cascade,
    gr_chelt_ven_postc  varchar(25) references gr_chelt_ven_postc on update cascade,
    com_int             varchar(25) references com_int on update cascade,
    producator          varchar(100),
    data_doc_ies        date
);

create table obiect_urm_chelt (
    nr_obiect                       varchar(25) primary key,
    conts_urm_chelt                 varchar(7),
    conta_urm_chelt                 varchar(25),
    tip_obiect_urm_chelt            varchar(25) references tip_obiect_urm_chelt on update cascade,
    tarif                           double precision,
    tip_obiect_urm_chelt_grupa      varchar(25) references tip_obiect_urm_chelt_grupa on update cascade,
    tip_obiect_urm_chelt_subgrupa   varchar(25) references tip_obiect_urm_chelt_subgrupa on update cascade,
    magazie                         varchar(5) references magazie on update cascade,
    loc                             varchar(25) references loc on update cascade,
    com_int                         varchar(25) references com_int on update cascade,
    gr_chelt_ven_postc              varchar(25) references gr_chelt_ven_postc on update cascade,
    nr_inv                          numeric(18,0),
    den_obiect                      text,
    partener                        varchar(100) references partener on update cascade,
    emitent                         varchar(100) references emitent on update cascade,
    coordonata_left                 integer,
    coordonata_top                  integer,
    discontinued                    boolean not null default false,
    foreign key (conts_urm_chelt, conta_urm_chelt) references conta (conts, conta) on update cascade
);

create table tip_benef_taxe (
    tip_benef_taxe  varchar(25) primary key,
    discontinued    boolean not null default false
);
