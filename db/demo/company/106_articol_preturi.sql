-- Demo rows of the re-pricing at new rates: besides the coffee kept in euro, two articles bought
-- in dollars.
insert into articol (articol, cod_art, um, proc_tva, moneda, curs_de_schimb, pret_intrare_mon, pret_fara_adaos_mon,
                     pret_vanz_mon, pret_intrare_lei, pret_fara_adaos_lei, pret_vanz_lei, proc_adaos, rotunjire_lei,
                     rotunjire_mon, data_pret, emitent)
values ('Termos oțel inoxidabil 0,5 l (import)', 'A90101', 'buc', 19, 'USD', 4.5812, 12.00, 12.00, 15.00, 54.97,
        54.97, 68.72, 25, 2, 2, current_date - 45, 'KUV'),
       ('Rășniță manuală de cafea (import)', 'A90102', 'buc', 19, 'USD', 4.6020, 30.00, 30.00, 39.00, 138.06,
        138.06, 179.48, 30, 2, 2, current_date - 20, 'KUV');
