-- ISO 3166-1 country codes: three-letter code and its two-letter code.

create table iso_tara (
    tara        text primary key,   -- alpha-3
    cod_tara    text                -- alpha-2
);
