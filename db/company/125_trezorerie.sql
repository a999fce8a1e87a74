-- The treasury export: the bank account of the partner on a financial document, compensations
-- presented as settlements, and the raw requests and answers exchanged with the treasury system.

alter table doc add column if not exists cont_banca varchar(34);   -- the partner's account on a bank document

-- Compensations: what one compensation document settles, in the commercial document's currency.
create table if not exists doc_comp (
    data_doc_comp   date not null,
    tip_doc_comp    varchar(7) not null,
    nr_doc_comp     varchar(15) not null,
    data_doc_com    date not null,
    tip_doc_com     varchar(7) not null,
    nr_doc_com      varchar(15) not null,
    val_com         numeric(18,2) not null,
    primary key (data_doc_comp, tip_doc_comp, nr_doc_comp, data_doc_com, tip_doc_com, nr_doc_com),
    foreign key (data_doc_comp, tip_doc_comp, nr_doc_comp) references doc on update cascade on delete cascade,
    foreign key (data_doc_com, tip_doc_com, nr_doc_com) references doc on update cascade on delete cascade
);

-- The compensations as the settlements of their compensation document.
create or replace view view_doc_comp_as_doc_fin as
select c.data_doc_comp as data_doc_fin, c.tip_doc_comp as tip_doc_fin, c.nr_doc_comp as nr_doc_fin,
       c.data_doc_com, c.tip_doc_com, c.nr_doc_com, c.val_com as val_fin, c.val_com
  from doc_comp c;

-- The raw requests ('C') and answers ('R') of the treasury calls, per document.
create table if not exists log_tina (
    id              bigserial primary key,
    data_doc        date,
    tip_doc         varchar(7),
    nr_doc          varchar(15),
    tip_cerere      varchar(1),
    cerere          text,
    data_timp_crt   timestamp not null default clock_timestamp()
);

create or replace function o_genereaza_log_tina(pdata_doc date, ptip_doc text, pnr_doc text, ptip_cerere text,
                                                pcerere text) returns boolean
language plpgsql as $$
begin
    insert into log_tina (data_doc, tip_doc, nr_doc, tip_cerere, cerere)
    values (pdata_doc, ptip_doc, pnr_doc, ptip_cerere, pcerere);
    return true;
end;
$$;
