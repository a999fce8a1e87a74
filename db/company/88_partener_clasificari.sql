-- The nomenclatures that classify partners: groups (with a parent group), price policies,
-- commissions by sales volume, delivery modes and goods-transfer types. The partner's coded
-- columns point to them, to the dealer types and to the currencies (its country does not: the
-- partner holds two-letter codes, the country table three-letter ones).

alter table gr_partener rename column den_gr_partener to gr_partener_den;
alter table gr_partener alter column gr_partener_den type varchar(50);
alter table gr_partener add column gr_partener_sup varchar(25) references gr_partener on update cascade;

create table politica_pret (
    politica_pret       varchar(10) primary key,
    politica_pret_den   varchar(200),
    discontinued        boolean not null default false
);

create table comis_volum_vinz_client (
    comis_volum_vinz_client varchar(25) primary key,
    proc_comis              double precision,
    discontinued            boolean not null default false
);

create table mod_livrare_marfa (
    mod_livrare_marfa   varchar(25) primary key,
    discontinued        boolean not null default false
);

create table tip_transfer_marfa (
    tip_transfer_marfa  varchar(25) primary key,
    discontinued        boolean not null default false
);

alter table partener
    add constraint partener_gr_partener_fkey foreign key (gr_partener) references gr_partener on update cascade,
    add constraint partener_politica_pret_fkey foreign key (politica_pret) references politica_pret on update cascade,
    add constraint partener_comis_volum_vinz_client_fkey foreign key (comis_volum_vinz_client)
        references comis_volum_vinz_client on update cascade,
    add constraint partener_mod_livrare_marfa_default_fkey foreign key (mod_livrare_marfa_default)
        references mod_livrare_marfa on update cascade,
    add constraint partener_tip_transfer_marfa_fkey foreign key (tip_transfer_marfa)
        references tip_transfer_marfa on update cascade,
    add constraint partener_tip_dealer_fkey foreign key (tip_dealer) references tip_dealer on update cascade,
    add constraint partener_moneda_default_fkey foreign key (moneda_default) references moneda on update cascade;
