-- The article's side tables kept from the article card: extra acquisition costs, dealer
-- discounts, packaging and pallet data, components, extra EAN codes, the authors of a book,
-- the print runs of a book and the sexes of the animals kept as articles.

create table articol_chelt_pr (
    articol         varchar(300) not null references articol on update cascade on delete cascade,
    tip_chelt_pr    varchar(25) not null references tip_chelt_pr on update cascade,
    proc_chelt_pr   numeric(18,4),
    primary key (articol, tip_chelt_pr)
);

create table articol_tip_dealer (
    articol         varchar(300) not null references articol on update cascade on delete cascade,
    tip_dealer      varchar(15) not null references tip_dealer on update cascade,
    proc_dealer     numeric(7,2),
    primary key (articol, tip_dealer)
);

-- Packaging and pallet data of an article, as typed.
create table articol_baxare (
    articol                 varchar(300) primary key references articol on update cascade on delete cascade,
    batch                   varchar(50),
    greutate_sticla         numeric(18,4),
    greutate_aluminiu       numeric(18,4),
    greutate_lemn           numeric(18,4),
    greutate_metal          numeric(18,4),
    greutate_plastic        numeric(18,4),
    greutate_pet            numeric(18,4),
    greutate_carton         numeric(18,4),
    pet                     varchar(50),
    palet_lung              numeric(18,4),
    palet_lat               numeric(18,4),
    palet_h                 numeric(18,4),
    palet_volum             numeric(18,4),
    palet_gross             numeric(18,4),
    package_type            varchar(50),
    lung_mm                 numeric(18,4),
    lat_mm                  numeric(18,4),
    h_mm                    numeric(18,4),
    volum_ml                numeric(18,4),
    net_weight_in_kg        numeric(18,4),
    gross_weight_in_kg      numeric(18,4),
    box_lung                numeric(18,4),
    box_lat                 numeric(18,4),
    box_h                   numeric(18,4),
    box_net                 numeric(18,4),
    box_gross               numeric(18,4),
    cases_layer             integer,
    layers_pallet           integer,
    casse_palet             integer,
    units_palet             integer,
    composite               varchar(50),
    cork                    varchar(50),
    greutate_neta_box       numeric(18,4),
    greutate_bruta_box      numeric(18,4),
    lungime_cm_box          numeric(18,4),
    adancime_cm_box         numeric(18,4),
    inaltime_cm_box         numeric(18,4),
    volum_box               numeric(18,4),
    uv_box                  integer,
    cod_ean_box             varchar(48),
    box_pe_rand_palet       integer,
    randuri_pe_palet        integer,
    uv_pe_strat_palet       integer,
    uv_pe_palet             integer,
    box_pe_palet            integer,
    indicativ_h_strat_palet varchar(20),
    inaltime_h_palet        numeric(18,4),
    volum_mc_palet          numeric(18,4),
    masa_bruta_palet        numeric(18,4)
);

-- The bill of materials: the components of an article, numbered within it.
create table articol_component (
    articol             varchar(300) not null references articol on update cascade on delete cascade,
    scv                 integer not null,
    articol_component   varchar(300) not null references articol on update cascade,
    cant                numeric(18,4) not null default 1,
    primary key (articol, scv)
);

-- Further EAN codes an article is sold under.
create table articol_cod_ean (
    cod_ean             varchar(48) primary key,
    articol             varchar(300) not null references articol on update cascade on delete cascade,
    detalii_cod_ean     varchar(255)
);
create index articol_cod_ean_articol_idx on articol_cod_ean (articol);

-- The authors of a book and their rights.
create table articol_autor_carte (
    articol                     varchar(300) not null references articol on update cascade on delete cascade,
    autor_carte                 varchar(100) not null references partener on update cascade,
    drept_autor_pe_carte        numeric(18,4),
    proc_drept_autor_pret_net   numeric(7,2),
    tip_plata                   varchar(25),
    obs                         varchar(255),
    avans_autor                 numeric(18,4),
    proc_deducere_editor        numeric(7,2),
    moneda                      varchar(3) references moneda on update cascade,
    regula_calcul               varchar(10) references drepturi_autor_reguli_calcul on update cascade,
    tiraj_contractat            integer,
    primary key (articol, autor_carte)
);

-- The print runs of a book, one per internal order.
create table com_int_tipografie (
    com_int     varchar(25) not null references com_int on update cascade,
    articol     varchar(300) not null references articol on update cascade on delete cascade,
    tiraj       integer,
    primary key (com_int, articol)
);

create table sex (
    sex         varchar(1) primary key,
    den_sex     varchar(30)
);
