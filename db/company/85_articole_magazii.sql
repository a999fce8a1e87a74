-- Nomenclatures of the commercial documents: partner groups, dealer types,
-- partner work points (delivery points), article groups, the medicines list,
-- articles, warehouses, cost places, internal orders, document types and auctions.

create table gr_partener (
    gr_partener         varchar(25) primary key,
    den_gr_partener     varchar(100),
    discontinued        boolean not null default false
);

-- Dealer types of the customers; the code is copied on the sales lines as text.
create table tip_dealer (
    tip_dealer          varchar(15) primary key,
    proc_dealer         numeric(7,2),
    tip_politica_pret   varchar(10),
    discontinued        boolean not null default false
);

-- Work points of the partners: delivery points, shops of a customer, custody warehouses.
create table partener_punct_lucru (
    partener                        varchar(100) not null references partener on update cascade on delete cascade,
    partener_punct_lucru            varchar(50) not null,
    localit_punct_lucru             varchar(30),
    cod_fiscal_partener_punct_lucru varchar(15),
    adresa_punct_lucru              varchar(100),
    strada_pl                       varchar(50),
    nr_strada_pl                    varchar(10),
    bloc_pl                         varchar(10),
    scara_pl                        varchar(5),
    etaj_pl                         varchar(5),
    apt_pl                          varchar(5),
    sector_pl                       varchar(1),
    cod_postal_adresa_pl            varchar(6),
    telefon_pl                      varchar(50),
    email_adr_pl                    varchar(50),
    gln_pl                          varchar(13),
    magazie_pl                      varchar(5),     -- warehouse held in custody at this point
    comisionar                      varchar(100),
    gr_partener_pl                  varchar(25),
    brand_fuziune                   varchar(100),
    orar_receptie_marfa             text,
    adr_pl_localitate               text,
    adr_pl_judet                    text,
    adr_pl_cod_iso_judet            text,
    adr_pl_cod_iso_tara             text,
    adr_pl_strada                   text,
    adr_pl_nr_strada                text,
    adr_pl_adresa                   text,
    data_export                     timestamp,
    data_import                     timestamp,
    discontinued                    boolean not null default false,
    primary key (partener, partener_punct_lucru)
);

create table grupa_articol (
    grupa_articol       varchar(30) primary key,
    den_grupa_articol   varchar(100),
    grupa_articol_sup   varchar(30) references grupa_articol (grupa_articol) on update cascade,
    da_nu_listare       boolean not null default true,
    discontinued        boolean not null default false
);

-- The official list of medicines with their maximal prices, as last imported.
create table cana_medicamente (
    cod_cnpm        varchar(20) primary key,
    cod_cim         varchar(20),
    den_produs      varchar(80),
    forma           varchar(100),
    concentr        varchar(50),
    firma           varchar(100),
    dci             varchar(80),
    ambalaj         varchar(255),
    grupa           varchar(30),        -- ATC group
    pret_rid        double precision,
    pret_am         double precision,
    tara            varchar(100)
);

-- The article master, keyed by the article's name.
create table articol (
    articol                         varchar(300) primary key,
    articol_id                      bigint,
    cod_art                         varchar(20),
    den_scurta                      varchar(30),
    detaliu_articol                 varchar(100),
    categorie                       varchar(255),
    -- units and VAT
    um                              varchar(5) not null default 'buc',
    um_coresp                       varchar(4),
    coef_um_coresp                  numeric(18,6),  -- units of um in one um_coresp
    um_coresp2                      varchar(4),
    coef_um_coresp2                 numeric(18,6),
    proc_tva                        numeric(5,2) not null default 19,
    tip_tratare_tva                 varchar(10),
    -- flags
    da_nu_stocabil                  boolean not null default true,
    da_nu_discount                  boolean not null default false,  -- excluded from the invoice discount
    da_nu_serial_no                 boolean not null default false,
    da_nu_ambalaj                   boolean not null default false,
    da_nu_subventie                 boolean not null default false,
    da_nu_urm_lot                   boolean not null default false,
    da_nu_ecommerce                 boolean not null default false,
    discontinued                    boolean not null default false,
    -- product, customs and packaging
    greutate_neta                   numeric(18,4),  -- kg per unit
    greutate_bruta                  numeric(18,4),
    volum_colet                     numeric(18,5),
    cod_colet                       varchar(20),
    poz_tarifara                    varchar(20),
    taxa_verde                      varchar(25),    -- green-tax class
    val_taxa_verde                  numeric(18,4),  -- green tax per unit of weight
    -- prices
    pret_intrare_lei                numeric(18,4),
    pret_vanz_lei                   numeric(18,4),  -- list price without VAT
    pret_ridicata                   numeric(18,4),
    pret_amanunt                    numeric(18,4),
    proc_adaos                      numeric(7,2),
    proc_subventie                  numeric(7,2),
    moneda                          varchar(3),
    data_pret                       date,
    gr_articol_pret                 varchar(30),
    -- stock and location
    stoc_min                        numeric(18,4),
    stoc_max                        numeric(18,4),
    nr_luni_garantie                integer,
    -- producer and classification
    furnizor                        varchar(100),   -- usual supplier
    producator                      varchar(100),
    cod_la_producator               varchar(25),
    brand                           varchar(100),
    grupa_articol                   varchar(30) references grupa_articol on update cascade,
    activitate                      varchar(50),
    gr_chelt_ven_postc              varchar(25),
    cod_culoare                     varchar(20),
    cod_imagine                     varchar(20),
    -- accounts
    conts_cump                      varchar(7),
    conta_cump                      varchar(25),
    conts_venit                     varchar(7),
    conta_venit                     varchar(25),
    -- other codes
    cod_bare                        varchar(20),
    cod_ean                         varchar(20),
    cod_cnpm                        varchar(20),    -- medicine code of the official list
    cod_cim                         varchar(20),
    cod_nc                          varchar(23),
    cod_certificare_bio             varchar(100),
    -- audit
    data_ins                        timestamp not null default localtimestamp,
    emitent                         varchar(100)
);

create index articol_cod_art_idx on articol (cod_art);
create index articol_cod_bare_idx on articol (cod_bare);
create index articol_grupa_idx on articol (grupa_articol);

create table magazie (
    magazie                     varchar(5) primary key,
    den_magazie                 varchar(50),
    eu_punct_lucru              varchar(50) references eu_punct_lucru on update cascade,
    gestionar                   varchar(100),
    localit                     varchar(30),
    adresa                      varchar(50),
    tip_mag                     varchar(15),
    jurnal                      varchar(10),
    data_blocare                date,
    aq                          boolean not null default false,
    operator_blocare            varchar(100),
    data_actiune                timestamp,
    da_nu_pos                   boolean not null default false,
    da_nu_modif_pret_pos        boolean not null default false,
    da_nu_cod_bare              boolean not null default false,
    magazie_sup                 varchar(5) references magazie (magazie) on update cascade,
    data_licitatie              date,
    da_nu_magazie_rezervare     boolean not null default false,
    discontinued                boolean not null default false
);

-- Cost places; the code starts with the two letters of the site ("B1 Vânzări").
create table loc (
    loc                 varchar(25) primary key,
    loc_sup             varchar(25) references loc (loc) on update cascade,
    eu_punct_lucru      varchar(50),
    conts_gest          varchar(7),
    conta_gest          varchar(25),
    loc_detalii         varchar(50),
    com_int             varchar(25),
    discontinued        boolean not null default false
);

-- Internal orders: jobs, projects, cost centres and delivery trips.
create table com_int (
    com_int                     varchar(25) primary key,
    den_comanda                 varchar(250),
    data_incep                  date,
    data_sf                     date,
    com_int_sup                 varchar(25) references com_int (com_int) on update cascade,
    gr_com_int                  varchar(20),
    tip_com_int                 varchar(25),
    data_confirmare_decont      timestamp,
    partener                    varchar(100),
    loc                         varchar(25),
    moneda                      varchar(3),
    eu_punct_lucru              varchar(50),
    tara_destinatie             text,
    oras_destinatie             text,
    ora_plecare                 varchar(5),
    ora_sosire                  varchar(5),
    zi_din_saptamana            varchar(10),
    val_comanda                 numeric(18,2),
    data_emitere                date,
    emitent_com_int             varchar(100),
    da_nu_regie                 boolean not null default false,
    da_nu_in_postcalcul         boolean not null default true,
    discontinued                boolean not null default false
);

-- Document types and what a document of the type does.
create table tip_doc (
    tip_doc             varchar(7) primary key,
    den_tip_doc         varchar(100),
    tip_doc_fel         varchar(25),        -- kind: Factura, Bon, Aviz, Comanda, Chitanta ...
    gr_doc              varchar(25),        -- group in the analyses
    stoc_intrare        boolean not null default false,  -- brings goods into stock
    stoc_iesire         boolean not null default false,  -- takes goods out of stock
    urm_incasare        boolean not null default false,  -- followed by a collection
    urm_plata           boolean not null default false,  -- followed by a payment
    incasare_b          boolean not null default false,  -- bank collection
    plata_b             boolean not null default false,  -- bank payment
    incasare_c          boolean not null default false,  -- cash collection
    plata_c             boolean not null default false,  -- cash payment
    discontinued        boolean not null default false
);

-- Auctions: the buyer's premium, the consignor's commission, the art stamp withheld
-- from the consignor and the VAT on commissions, in percent.
create table licitatie (
    licitatie                   varchar(25) primary key,
    den_licitatie               varchar(100),
    data_licitatie              date not null,
    magazie                     varchar(5) references magazie on update cascade,
    proc_comision               numeric(7,2) not null default 0,
    proc_comision_deponent      numeric(7,2) not null default 0,
    proc_tap                    numeric(7,2) not null default 0,
    proc_tva_comision           numeric(5,2) not null default 19,
    discontinued                boolean not null default false
);

-- Lots of an auction: the article, its consignor and what the consignor is charged.
create table licitatie_lot (
    licitatie           varchar(25) not null references licitatie on update cascade on delete cascade,
    articol             varchar(300) not null references articol on update cascade,
    nr_lot              integer not null,
    deponent            varchar(100) not null references partener on update cascade,
    pret_pornire        numeric(18,2),
    val_rama            numeric(18,2) not null default 0,       -- frame
    val_restaurare      numeric(18,2) not null default 0,       -- restoration
    primary key (licitatie, articol),
    unique (licitatie, nr_lot)
);
