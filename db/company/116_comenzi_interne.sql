-- Internal orders: the columns the order window edits, the order groups, the booking to-do list
-- with its operation types and transport modes.
set client_encoding = 'UTF8';

alter table com_int add column if not exists da_nu_voucher boolean not null default false;
alter table com_int add column if not exists conts_gest varchar(7);
alter table com_int add column if not exists conta_gest varchar(25);
alter table com_int add column if not exists to_do_list_mod_transport varchar(30);
alter table com_int add column if not exists aeroport_destinatie varchar(10);
alter table com_int add column if not exists tip_centru_cost varchar(10);
alter table com_int add column if not exists tara_plecare text;
alter table com_int add column if not exists oras_plecare text;
alter table com_int add column if not exists aeroport_plecare varchar(10);
alter table com_int add column if not exists nume_hotel text;
alter table com_int add column if not exists proc_regie_controlat numeric;
alter table com_int add column if not exists nr_ore_manopera numeric;
alter table com_int add column if not exists obs_aproviz varchar(1000);
alter table com_int add column if not exists cant_lans numeric;
alter table com_int add column if not exists da_nu_returnare_piese_inlocuite boolean not null default false;
alter table com_int add column if not exists data_sf_estimata date;
alter table com_int add column if not exists data_sf_initiala date;
alter table com_int add column if not exists coef_pret numeric;
alter table com_int add column if not exists fire_order numeric;
alter table com_int add column if not exists stare_aproviz varchar(25);
alter table com_int add column if not exists data_export timestamp;
alter table com_int add column if not exists data_import timestamp;
alter table com_int add column if not exists id_auto bigserial;
alter table com_int add column if not exists km_bord numeric;

create table gr_com_int (
    gr_com_int          varchar(20) primary key,
    discontinued        boolean not null default false
);

create table to_do_list_mod_transport (
    to_do_list_mod_transport    varchar(30) primary key,
    discontinued                boolean not null default false
);

-- What a booking needs done, and when: so many days before or after its start (or its end).
create table to_do_list_tip_op_rezervare (
    operatie                    varchar(100) primary key,
    scv                         integer,
    da_nu_operatie_principala   boolean not null default false,
    nr_zile_fata_de_referinta   integer,
    da_nu_referinta_data_incep  boolean not null default true,
    to_do_list_mod_transport    varchar(30) references to_do_list_mod_transport on update cascade
);

create table to_do_list_ag_turism_rezervare (
    scv                     serial primary key,
    com_int                 varchar(25) not null references com_int on update cascade on delete cascade,
    operatie                varchar(100) references to_do_list_tip_op_rezervare on update cascade,
    data_limita_rezolvare   date,
    data_rezolvare          date,
    agent_rezolvat          varchar(100),
    obs                     text
);

-- What the order window's pickers copy is one of the picked rows.
alter table com_int add constraint com_int_gr_com_int_fkey
    foreign key (gr_com_int) references gr_com_int on update cascade;
alter table com_int add constraint com_int_loc_fkey
    foreign key (loc) references loc on update cascade;
alter table com_int add constraint com_int_moneda_fkey
    foreign key (moneda) references moneda on update cascade;
alter table com_int add constraint com_int_eu_punct_lucru_fkey
    foreign key (eu_punct_lucru) references eu_punct_lucru on update cascade;
alter table com_int add constraint com_int_partener_fkey
    foreign key (partener) references partener on update cascade;
alter table com_int add constraint com_int_conta_gest_fkey
    foreign key (conts_gest, conta_gest) references conta (conts, conta) on update cascade;
alter table com_int add constraint com_int_to_do_list_mod_transport_fkey
    foreign key (to_do_list_mod_transport) references to_do_list_mod_transport on update cascade;

-- The help page of the booking operation types, opened from their window.
alter table config_kuv add column if not exists url_help_to_do_list text;
