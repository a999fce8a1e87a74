-- Re-pricing of the articles kept in foreign currencies at new exchange rates. The client puts one
-- row per currency into temp_art, a temporary table of its own session, types the new rates there
-- and calls the function, which finds the table by that name: each session re-prices from its own
-- rows, and two operators at work at once never see or drop each other's table.

-- One row per call of the re-pricing.
create table if not exists articol_act_pret_apel (
    id          bigserial primary key,
    data_apel   timestamp not null default clock_timestamp(),
    utilizator  varchar(100) not null default session_user
);

-- For every currency of temp_art with a positive new rate: its articles take the new rate, and
-- their prices in lei become their prices in the currency at that rate (a price kept only in lei
-- stays as it is). A currency without a new rate keeps its articles as they are. Returns how many
-- articles were re-priced.
create or replace function o_gen_actualizare_articol_pret_mon()
returns table (nr_articole integer)
language plpgsql as $$
declare
    n integer;
begin
    insert into articol_act_pret_apel default values;
    update articol a
       set curs_de_schimb = t.curs,
           pret_intrare_lei = coalesce(a.pret_intrare_mon * t.curs, a.pret_intrare_lei),
           pret_fara_adaos_lei = coalesce(a.pret_fara_adaos_mon * t.curs, a.pret_fara_adaos_lei),
           pret_vanz_lei = coalesce(a.pret_vanz_mon * t.curs, a.pret_vanz_lei)
      from (select temp_art.moneda, temp_art.curs_nou::numeric as curs
              from temp_art
             where temp_art.curs_nou > 0) t
     where a.moneda = t.moneda;
    get diagnostics n = row_count;
    return query select n;
end;
$$;
