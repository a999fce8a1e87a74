-- Report parameters of the analyses, one row per client program.
--
-- A client program gives all its sessions (native and ODBC) the same application_name,
-- unique to the process, so the row it writes on one connection is the row its views read
-- on another, and two programs never see each other's period. The key of the caller's row:
--   1. the custom setting kuv.client, when a session sets it;
--   2. else application_name, when not empty;
--   3. else the client's address and login name.
--
-- data_list shows exactly one row: the caller's, or the default period (the open
-- accounting month, in lei at rate 1) while the caller has none. Insert and update
-- (without WHERE) write the caller's row and create it when missing; delete removes it.

create table data_list_sesiune (
    client_key          text primary key,
    data_incep          date not null,
    data_sf             date,
    data_incep_f        date,
    data_sf_f           date,
    data_incep_bal      date,
    data_sf_bal         date,
    moneda_raportare    varchar(3),
    curs_raportare      numeric(18,4),
    cand_modificare     timestamptz not null default clock_timestamp()
);

create function o_data_list_client()
returns text
language sql
stable
as $$
    select coalesce('set:' || nullif(current_setting('kuv.client', true), ''),
                    'app:' || nullif(current_setting('application_name', true), ''),
                    'adr:' || coalesce(host(inet_client_addr()), 'local') || ':' || session_user)
$$;

-- Default period: the open accounting month, else the current month.
create function o_data_list_implicit()
returns table (data_incep date, data_sf date)
language sql
stable
rows 1
as $$
    select p.d, (p.d + interval '1 month' - interval '1 day')::date
      from (select coalesce((select date_trunc('month', a.data_co)::date
                               from aplicatie a
                              where a.aplicatie = 'Contabilitate' and a.data_co is not null),
                            date_trunc('month', current_date)::date) as d) p
$$;

create view data_list as
select s.data_incep, s.data_sf, s.data_incep_f, s.data_sf_f,
       s.data_incep_bal, s.data_sf_bal, s.moneda_raportare, s.curs_raportare
  from data_list_sesiune s
 where s.client_key = o_data_list_client()
union all
select i.data_incep, i.data_sf, i.data_incep, i.data_sf,
       i.data_incep, i.data_sf, 'Lei'::varchar(3), 1::numeric(18,4)
  from o_data_list_implicit() i
 where not exists (select 1 from data_list_sesiune s where s.client_key = o_data_list_client());

create function o_data_list_scriere() returns trigger
language plpgsql
as $$
declare
    vkey text := o_data_list_client();
begin
    if tg_op = 'DELETE' then
        delete from data_list_sesiune where client_key = vkey;
        return old;
    end if;

    insert into data_list_sesiune as s
           (client_key, data_incep, data_sf, data_incep_f, data_sf_f,
            data_incep_bal, data_sf_bal, moneda_raportare, curs_raportare)
    values (vkey, new.data_incep, new.data_sf, new.data_incep_f, new.data_sf_f,
            new.data_incep_bal, new.data_sf_bal, new.moneda_raportare, new.curs_raportare)
    on conflict (client_key) do update
       set data_incep       = excluded.data_incep,
           data_sf          = excluded.data_sf,
           data_incep_f     = excluded.data_incep_f,
           data_sf_f        = excluded.data_sf_f,
           data_incep_bal   = excluded.data_incep_bal,
           data_sf_bal      = excluded.data_sf_bal,
           moneda_raportare = excluded.moneda_raportare,
           curs_raportare   = excluded.curs_raportare,
           cand_modificare  = clock_timestamp();
    return new;
end;
$$;

create trigger data_list_scriere
    instead of insert or update or delete on data_list
    for each row execute function o_data_list_scriere();

alter view data_list alter column moneda_raportare set default 'Lei';
alter view data_list alter column curs_raportare set default 1;
