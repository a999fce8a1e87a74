-- The database action log: one row per recorded action, written by the client and by other
-- programs of the suite. The time of the action is the table's own.
set client_encoding = 'UTF8';

create table if not exists actiuni_baza_date (
    data_actiune timestamp not null default clock_timestamp(),
    actiune varchar(50),
    emitent varchar(100),
    eu_punct_lucru varchar(50),
    obs varchar(50),
    emitent_ip varchar(200),
    data_doc date,
    tip_doc varchar(7),
    nr_doc varchar(23)
);
