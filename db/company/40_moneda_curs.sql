-- Currencies, daily exchange rates and the central bank's published rates.

create table moneda (
    moneda              varchar(3) primary key,
    den_moneda          varchar(30),
    lim_sup_reg_inc_pl  double precision,   -- upper limit for settling receipts and payments
    discontinued        boolean not null default false
);

create table curs (
    data_curs       date not null,
    moneda          varchar(3) not null,
    curs_bnr        numeric(18,4),
    curs_vinzare    numeric(18,4),
    curs_vama       numeric(18,4),
    curs_contabil   numeric(18,4),
    primary key (data_curs, moneda)
);

create index curs_moneda_idx on curs (moneda, data_curs desc);

-- Rates as received from the central bank's daily feed, by day offset from today.
create table curs_bnr_sursa (
    zile        integer not null check (zile <= 0),
    moneda      varchar(3) not null,
    curs_bnr    numeric(18,4) not null check (curs_bnr > 0),
    primary key (zile, moneda)
);

-- Rates per day and currency (lei for one unit), dated relative to today.
create function o_curs_bnr()
returns table (data_curs date, moneda text, curs_bnr numeric)
language sql
stable
as $$
    select current_date + s.zile,
           s.moneda::text,
           s.curs_bnr
      from curs_bnr_sursa s
     order by 1, 2
$$;
