-- Sales handed over to customers' systems: the cash receipts of a day as JSON lines, the sales of a
-- day or a month as XML, and the log the scheduled export jobs write.

alter table doc add column if not exists data_crono date;
alter table eu_punct_lucru add column if not exists bloc varchar(10);
alter table articol add column if not exists cod_bare varchar(20);
alter table doc_poz add column if not exists pret_mon numeric(18,6);   -- unit price in the document's currency

-- What the scheduled jobs logged, one row per message.
create table if not exists log_cron (
    data_log    timestamp not null default localtimestamp,
    aplic       varchar(100) not null,     -- the job's program name
    tip_mesaj   varchar(25),
    mesaj       text
);
create index if not exists log_cron_aplic_data_idx on log_cron (aplic, data_log);

-- The sales of a day (pziluna 'zi') or of the day's month ('luna') by article, as a UTF-8 XML
-- document, with the name of the file it is to be saved in. Names go in element text, which keeps
-- their letters; attribute values would be written as character references.
create or replace function o_gen_xml_dizeruzu(pdatavanz date, pziluna text,
                                              out ptextxml text, out pbyteaxml bytea, out pnumefisier text)
language plpgsql stable as $$
declare
    v_incep date;
    v_sf    date;
begin
    if pziluna = 'zi' then
        v_incep := pdatavanz;
        v_sf := pdatavanz;
    elsif pziluna = 'luna' then
        v_incep := date_trunc('month', pdatavanz)::date;
        v_sf := (date_trunc('month', pdatavanz) + interval '1 month - 1 day')::date;
    else
        raise exception 'Tipul exportului trebuie sa fie zi sau luna, nu %', coalesce(pziluna, 'null');
    end if;
    select '<?xml version="1.0" encoding="UTF-8"?>'
           || xmlelement(name "vanzari",
                         xmlattributes(to_char(v_incep, 'YYYY-MM-DD') as "de_la", to_char(v_sf, 'YYYY-MM-DD') as "pana_la"),
                         xmlagg(xmlelement(name "articol",
                                           xmlforest(s.articol as "denumire", s.cod_bare as "cod_bare",
                                                     s.cant as "cantitate", s.valoare as "valoare"))
                                order by s.articol))::text
      into ptextxml
      from (select dp.articol, a.cod_bare, sum(dp.cant) as cant, round(sum(dp.cant * dp.pret * d.curs), 2) as valoare
              from doc d
              join doc_poz dp on (dp.data_doc, dp.tip_doc, dp.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc)
              join articol a on a.articol = dp.articol
             where d.tip_doc in ('FactCI', 'B_Casa')
               and d.data_doc between v_incep and v_sf
               and d.data_anulare is null
             group by dp.articol, a.cod_bare) s;
    pbyteaxml := convert_to(ptextxml, 'UTF8');
    pnumefisier := 'vanzari_dizeruzu_' || pziluna || '_' || to_char(pdatavanz, case when pziluna = 'zi' then 'YYYYMMDD' else 'YYYYMM' end);
end;
$$;
