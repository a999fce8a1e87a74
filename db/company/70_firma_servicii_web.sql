-- Accounts at outside companies (couriers, the logistics partner).

create table firma_servicii_web (
    id_firma_servicii_web   serial primary key,
    firma                   text not null,
    client_den              text not null default '',
    user_name               text,
    user_pass               text,
    client_id               text,
    adresa_ip               text,
    protocol_transmisie     text default 'https' check (protocol_transmisie in ('http', 'https')),
    id_eu                   text,       -- our id at the logistics partner
    nume_eu                 text,       -- our name at the logistics partner
    magazie                 text,       -- warehouse handed over to the logistics partner
    discontinued            boolean not null default false,
    unique (firma, client_den)
);

create index firma_servicii_web_magazie_idx on firma_servicii_web (magazie);
