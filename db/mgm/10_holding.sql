-- Companies of the holding; a company is keyed by the name of its database.

create table holding_firma (
    firma               text primary key,
    holding             text not null,
    den                 text not null,
    cod_cci             varchar(15),
    moneda_raportare    varchar(3) not null default 'Lei',
    scv                 integer not null default 0,
    da_nu_activ         boolean not null default true,
    data_intrare        date,
    data_iesire         date,
    check (data_iesire is null or data_intrare is null or data_iesire >= data_intrare)
);

-- Active companies of the holding at a date, in report order.
create function o_holding_firme_active(pdata date)
returns setof holding_firma
language sql
stable
as $$
    select *
      from holding_firma f
     where f.da_nu_activ
       and (f.data_intrare is null or f.data_intrare <= pdata)
       and (f.data_iesire is null or f.data_iesire >= pdata)
     order by f.scv, f.firma
$$;
