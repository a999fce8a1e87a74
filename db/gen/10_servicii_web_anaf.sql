-- Addresses of the tax agency's public services.

create table servicii_web_anaf (
    serviciu_web            text primary key,
    base_url_serviciu_web   text not null,
    den_serviciu_web        text,
    versiune                text,
    discontinued            boolean not null default false,
    data_modificare         timestamptz not null default clock_timestamp()
);
