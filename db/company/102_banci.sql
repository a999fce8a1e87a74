-- Banks: central banks, banks, types of bank account, the company's own bank accounts and the
-- accounts an operator must not see; the server's IBAN check.

create table banca_centrala (
    banca_centrala          varchar(100) primary key,
    conta_banca_centrala    varchar(5),
    format_export_op        varchar(10)     -- format of the exported payment orders
);

create table banca (
    banca               varchar(100) primary key,
    da_nu_trezorerie    boolean not null default false,     -- the bank is the state treasury
    banca_centrala      varchar(100) references banca_centrala (banca_centrala) on update cascade,
    localit             varchar(30),
    swift               text,
    cod_bic             varchar(11),
    cod_bnr             varchar(10),
    discontinued        boolean not null default false
);

create index banca_banca_centrala_idx on banca (banca_centrala);

create table tip_cont_banca (
    tip_cont_banca  varchar(10) primary key,
    discontinued    boolean default false
);

-- One row is one account of the company at one bank.
create table eu_banca (
    banca                       varchar(100) not null references banca (banca) on update cascade,
    cont_banca                  varchar(28) not null,   -- the IBAN
    moneda                      varchar(3),
    da_nu_implicit              boolean default false,  -- the default account
    da_nu_implicit_pos          boolean default false,  -- the default account of card sales
    conts                       varchar(7),
    conta                       varchar(25),
    jurnal                      varchar(10),
    eu_punct_lucru              varchar(50),
    tip_cont_banca              varchar(10),
    nr_zile_medie_an_default    integer,                -- day basis of interest: 360 or 365
    zile_decalaj_dobinda_finala integer,                -- day shift of the final interest: 0, 1 or -1
    partener_dividende          varchar(100),           -- partner paid dividends through this account
    da_nu_in_efact              boolean not null default false,   -- shown on electronic invoices
    discontinued                boolean default false,
    primary key (banca, cont_banca)
);

-- Accounts an operator must not see; they go with their account.
create table emitent_eu_banca_interzis (
    emitent     varchar(100) not null,
    banca       varchar(100) not null,
    cont_banca  varchar(28) not null,
    primary key (emitent, banca, cont_banca),
    foreign key (banca, cont_banca) references eu_banca (banca, cont_banca) on update cascade on delete cascade
);

create index emitent_eu_banca_interzis_cont_idx on emitent_eu_banca_interzis (banca, cont_banca);

-- Every question put to the IBAN check, with its answer.
create table o_verif_iban_apeluri (
    id_apel     bigserial primary key,
    piban       text,
    rezultat    boolean not null,
    data_apel   timestamptz not null default clock_timestamp()
);

-- Whether the text is a valid IBAN (ISO 13616): spaces left out, two letters, two check digits and
-- up to thirty letters or digits; the first four characters moved to the end, each letter read as
-- the number 10 (A) to 35 (Z), the whole number modulo 97 must be 1. Empty or null: false.
create or replace function o_verif_iban(piban text) returns boolean
language plpgsql as $$
declare
    s       text := upper(replace(coalesce(piban, ''), ' ', ''));
    ch      text;
    rest    integer := 0;
    ok      boolean := false;
begin
    if s ~ '^[A-Z]{2}[0-9]{2}[A-Z0-9]{1,30}$' then
        s := substr(s, 5) || substr(s, 1, 4);
        for i in 1 .. length(s) loop
            ch := substr(s, i, 1);
            if ch between '0' and '9' then
                rest := (rest * 10 + ascii(ch) - ascii('0')) % 97;
            else
                rest := (rest * 100 + ascii(ch) - ascii('A') + 10) % 97;
            end if;
        end loop;
        ok := rest = 1;
    end if;
    insert into o_verif_iban_apeluri (piban, rezultat) values (piban, ok);
    return ok;
end $$;
