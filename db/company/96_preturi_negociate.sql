-- Negotiated prices per customer and article (the client price policy), one row per pair. Other
-- files may create the table or add the same columns: each statement here leaves what exists.
create table if not exists partener_articol (
    partener            varchar(100) not null references partener on update cascade on delete cascade,
    articol             varchar(300) not null references articol on update cascade on delete cascade,
    primary key (partener, articol)
);

alter table partener_articol add column if not exists pret_la_client_lei numeric(18,6);
alter table partener_articol add column if not exists emitent varchar(100);
alter table partener_articol add column if not exists data_pret date;
alter table partener_articol add column if not exists moneda varchar(3);
alter table partener_articol add column if not exists curs double precision;

-- The operator who entered a document (emitent is the one who issued it).
alter table doc add column if not exists operator varchar(100);
