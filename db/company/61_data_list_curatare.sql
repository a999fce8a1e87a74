-- Housekeeping of data_list: rows of client programs that are gone.
--
-- A row keyed by application_name ('app:...') belongs to a client program whose sessions all
-- carry that name; once no session on the server carries it, the program has ended and nobody
-- reads the row again. Rows keyed otherwise (kuv.client, address and login name) cannot be told
-- from a live program and stay. Called by every client program at start-up; two programs
-- cleaning at once never wait for each other (a row one of them holds is left to it), and a
-- live program's row is never removed: its writer's session is alive while the row exists.
-- The server keeps at most 63 characters of a session's application_name.
create function o_data_list_curatare()
returns bigint
language sql
begin atomic
    with gone as (
        select s.client_key
          from data_list_sesiune s
         where s.client_key like 'app:%'
           and not exists (select 1
                             from pg_stat_activity a
                            where a.application_name = left(substr(s.client_key, 5), 63))
           for update of s skip locked
    ), removed as (
        delete from data_list_sesiune d
         using gone
         where d.client_key = gone.client_key
        returning 1
    )
    select count(*) from removed;
end;
