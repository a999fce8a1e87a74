-- Internal orders from an imported flight schedule: one order per flight of the session's staging
-- table acurse_avion (zi "dd.mm.yyyy", avion, nrcursa, ruta, plecare, sosire). An order already
-- made for the same flight and day is kept as it is. Returns the orders made.
create or replace function o_vovevidaze_import_curse_avion(pemitent text)
returns integer
language plpgsql
as $$
declare
    made integer;
begin
    insert into com_int (com_int, den_comanda, data_incep, data_sf, ora_plecare, ora_sosire,
                         emitent_com_int, data_emitere)
    select f.nrcursa || '/' || to_char(f.zi_data, 'DD.MM.YYYY'),
           left('Cursa ' || f.nrcursa || coalesce(' ' || f.ruta, '') || coalesce(' ' || f.avion, ''), 250),
           f.zi_data, f.zi_data, left(f.plecare, 5), left(f.sosire, 5),
           pemitent, current_date
      from (select to_date(a.zi, 'DD.MM.YYYY') as zi_data, trim(a.nrcursa) as nrcursa, trim(a.ruta) as ruta,
                   trim(a.avion) as avion, trim(a.plecare) as plecare, trim(a.sosire) as sosire
              from pg_temp.acurse_avion a
             where a.zi is not null or a.nrcursa is not null) f
    on conflict (com_int) do nothing;
    get diagnostics made = row_count;
    return made;
end;
$$;
