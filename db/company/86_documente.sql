-- Commercial documents, their lines and the settlements between documents.
--
-- A document is keyed by date, type and number; its lines add scv. Prices are in the
-- document's currency without VAT and after every discount; curs converts them to lei.
-- A line that takes goods out of stock points to the receipt line the goods came from
-- (data_doc_init, tip_doc_init, nr_doc_init, scv_init) and keeps their unit cost in lei
-- (pret_stoc). A receipt line keeps the quantity still in stock (cant_sold).

create table doc (
    data_doc                date not null,
    tip_doc                 varchar(7) not null references tip_doc on update cascade,
    nr_doc                  varchar(15) not null,
    partener                varchar(100) references partener on update cascade,
    partener_punct_lucru    varchar(50),
    eu_punct_lucru          varchar(50) references eu_punct_lucru on update cascade,
    moneda                  varchar(3) not null default 'Lei',
    curs                    numeric(18,4) not null default 1 check (curs > 0),
    val_mon                 numeric(18,2) not null default 0,   -- total with VAT
    val_mon_marfa           numeric(18,2) not null default 0,   -- total without VAT
    val_mon_tva             numeric(18,2) not null default 0,
    data_scadenta           date,
    data_emitere            timestamp not null default localtimestamp,
    data_listare            timestamp,          -- issued
    data_anulare            timestamp,          -- cancelled
    data_livrare            date,
    magazie_sursa           varchar(5) references magazie on update cascade,
    magazie_dest            varchar(5) references magazie on update cascade,
    com_int                 varchar(25) references com_int on update cascade,
    loc                     varchar(25),
    comisionar              varchar(100),       -- sales agent
    emitent                 varchar(100),       -- operator who issued it
    proc_discount_aplicat   numeric(7,2),       -- invoice discount applied to discountable articles
    proc_discont            numeric(7,2),       -- discount negotiated on an order or contract
    proc_gar                numeric(7,2),
    data_doc_baza           date,               -- the document this one was made from
    tip_doc_baza            varchar(7),
    nr_doc_baza             varchar(15),
    procedura_import        varchar(50),
    licitatie               varchar(25) references licitatie on update cascade,
    reprezentind            varchar(100),
    obs_txt                 text,
    mod_livrare_marfa       varchar(25),
    conts_doc               varchar(7),
    conta_doc               varchar(25),
    conts_doc_tva           varchar(7),
    conta_doc_tva           varchar(25),
    da_nu_tva_la_incasare   boolean not null default false,
    doc_id_ext              bigint,
    primary key (data_doc, tip_doc, nr_doc),
    foreign key (partener, partener_punct_lucru) references partener_punct_lucru on update cascade,
    foreign key (data_doc_baza, tip_doc_baza, nr_doc_baza) references doc (data_doc, tip_doc, nr_doc) on update cascade
);

create index doc_tip_data_idx on doc (tip_doc, data_doc);
create index doc_partener_idx on doc (partener, data_doc);
create index doc_baza_idx on doc (data_doc_baza, tip_doc_baza, nr_doc_baza) where nr_doc_baza is not null;

create table doc_poz (
    data_doc                date not null,
    tip_doc                 varchar(7) not null,
    nr_doc                  varchar(15) not null,
    scv                     integer not null,
    articol                 varchar(300) not null references articol on update cascade,
    detaliu_articol         varchar(100),
    cant                    numeric(18,4) not null default 0,
    pret                    numeric(18,6) not null default 0,
    proc_tva                numeric(5,2) not null default 0,
    pret_vanz_lei           numeric(18,6),      -- list price without VAT in lei at the time of the sale
    proc_discont_emitent    numeric(7,2),       -- discount on the list price granted by the operator
    tip_dealer              varchar(15),        -- the customer's dealer type at the time of the sale
    pret_stoc               numeric(18,6),      -- unit cost in lei of the goods taken out of stock
    val_taxa_verde          numeric(18,4),      -- green tax per unit of weight
    data_doc_init           date,
    tip_doc_init            varchar(7),
    nr_doc_init             varchar(15),
    scv_init                integer,
    cant_sold               numeric(18,4),      -- receipt lines: quantity still in stock
    cant_refuzata           numeric(18,4),
    magazie_sursa           varchar(5),
    loc                     varchar(25),
    com_int                 varchar(25),
    lot                     varchar(25),
    data_expirare           date,
    conts                   varchar(7),
    conta                   varchar(25),
    primary key (data_doc, tip_doc, nr_doc, scv),
    foreign key (data_doc, tip_doc, nr_doc) references doc on update cascade on delete cascade,
    foreign key (data_doc_init, tip_doc_init, nr_doc_init, scv_init)
        references doc_poz (data_doc, tip_doc, nr_doc, scv) on update cascade
);

create index doc_poz_articol_idx on doc_poz (articol, data_doc);
create index doc_poz_init_idx on doc_poz (data_doc_init, tip_doc_init, nr_doc_init, scv_init)
    where scv_init is not null;

-- Amounts of a receipt or payment (the financial document) allocated to the documents it settles.
create table doc_fin (
    data_doc_fin    date not null,
    tip_doc_fin     varchar(7) not null,
    nr_doc_fin      varchar(15) not null,
    data_doc_com    date not null,
    tip_doc_com     varchar(7) not null,
    nr_doc_com      varchar(15) not null,
    val_fin         numeric(18,2) not null,
    primary key (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com),
    foreign key (data_doc_fin, tip_doc_fin, nr_doc_fin) references doc on update cascade on delete cascade,
    foreign key (data_doc_com, tip_doc_com, nr_doc_com) references doc on update cascade on delete cascade
);

create index doc_fin_com_idx on doc_fin (data_doc_com, tip_doc_com, nr_doc_com);
