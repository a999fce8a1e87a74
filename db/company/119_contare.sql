-- Accounting attributes of documents and lines, the stored accounting entries with their
-- currencies and journals, the accounts' translations and budget chapters, sales channels, and
-- the settings of the SOAP services the treasury export and the banking reports call.
set client_encoding = 'UTF8';

-- Budget chapters an account reports under.
create table capitol_bugetar (
    capitol_bugetar     varchar(25) primary key,
    den_capitol_bugetar varchar(200)
);

alter table conta add column if not exists capitol_bugetar varchar(25) references capitol_bugetar on update cascade;

-- Account names in other languages.
create table conta_lang (
    conts           varchar(7) not null,
    conta           varchar(25) not null,
    lang            varchar(25) not null,
    den_conta_lang  varchar(200),
    primary key (conts, conta, lang),
    foreign key (conts, conta) references conta on update cascade on delete cascade
);

-- Sales channels and the group each belongs to.
create table canal_vanzare (
    canal_vanzare       varchar(50) primary key,
    gr_canal_vanzare    varchar(50)
);

-- The document's accounts and accounting switches.
alter table doc add column if not exists da_nu_contare boolean not null default true;
alter table doc add column if not exists da_nu_emis_calculator boolean not null default false;
alter table doc add column if not exists da_nu_validat_contabil boolean not null default false;
alter table doc add column if not exists conts_gar varchar(7);
alter table doc add column if not exists conta_gar varchar(25);
alter table doc add column if not exists conts_gar_tva varchar(7);
alter table doc add column if not exists conta_gar_tva varchar(25);
alter table doc add column if not exists conts_direct_coresp varchar(7);
alter table doc add column if not exists conta_direct_coresp varchar(25);
alter table doc add column if not exists da_nu_direct boolean not null default false;
alter table doc add column if not exists conts_avans varchar(7);
alter table doc add column if not exists conta_avans varchar(25);
alter table doc add column if not exists activitate varchar(50);
alter table doc add column if not exists tip_tratare_tva varchar(25);
alter table doc add column if not exists nr_nir_client varchar(50);

-- The line's accounts and accounting dimensions.
alter table doc_poz add column if not exists conts_venit varchar(7);
alter table doc_poz add column if not exists conta_venit varchar(25);
alter table doc_poz add column if not exists da_nu_repartizabil_marfa boolean not null default false;
alter table doc_poz add column if not exists tip_tratare_tva varchar(25);
alter table doc_poz add column if not exists activitate varchar(50);
alter table doc_poz add column if not exists data_confirmare date;
alter table doc_poz add column if not exists data_sf date;
alter table doc_poz add column if not exists da_nu_avans boolean not null default false;
alter table doc_poz add column if not exists cod_rezervare_furn varchar(50);
alter table doc_poz add column if not exists val_furn_previz numeric(18,2);
alter table doc_poz add column if not exists furnizor varchar(100);
alter table doc_poz add column if not exists locatie_magazie varchar(50);
alter table doc_poz add column if not exists canal_vanzare varchar(50) references canal_vanzare on update cascade;
alter table doc_poz add column if not exists tara_vanzare varchar(50);

-- The stored entries: each side's account, currency, amount and rate, the journal and the
-- application that booked it.
alter table doc_contare add column if not exists moneda_db varchar(3);
alter table doc_contare add column if not exists valoare_db numeric(18,2);
alter table doc_contare add column if not exists curs_db numeric(18,4);
alter table doc_contare add column if not exists dbcr varchar(2);
alter table doc_contare add column if not exists moneda_cr varchar(3);
alter table doc_contare add column if not exists valoare_cr numeric(18,2);
alter table doc_contare add column if not exists curs_cr numeric(18,4);
alter table doc_contare add column if not exists jurnal varchar(10);
alter table doc_contare add column if not exists aplicatie varchar(50);
alter table doc_contare add column if not exists proc_tva numeric(5,2);
alter table doc_contare add column if not exists da_nu_view_contab_det boolean not null default true;
alter table doc_contare add column if not exists data_contare timestamp;
alter table doc_contare add column if not exists activitate varchar(50);

-- The outside SOAP services a client calls, by name: where to post and with which credentials.
create table web_service (
    web_service     varchar(50) primary key,
    wsdl_address    varchar(500),
    end_point       varchar(500),
    user_name       varchar(100),
    passw           varchar(100),
    obs_ws          text
);

-- One row per document sent to an outside service, with the service's answer.
create table doc_web_service (
    data_doc        date not null,
    tip_doc         varchar(7) not null,
    nr_doc          varchar(15) not null,
    web_service     varchar(50),
    metoda          varchar(50),
    web_service_err text,
    data_timp_crt   timestamp not null default localtimestamp
);

create index doc_web_service_doc_idx on doc_web_service (data_doc, tip_doc, nr_doc);
