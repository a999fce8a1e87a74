-- Demo rows of the article card: prices in euro with their rounding, colours written as their
-- hexadecimal code, an article whose name holds an apostrophe, an animal kept as an article and
-- the suppliers' catalogue.

insert into articol_culoare (cod_culoare, den_culoare, culoare_hex) values
    ('C8102E', 'Roșu carmin', 'C8102E'), ('1E90FF', 'Albastru', '1E90FF'), ('2E8B57', 'Verde marin', '2E8B57')
on conflict do nothing;

update articol set cod_culoare = (array['C8102E', '1E90FF', '2E8B57'])[1 + articol_id % 3]
 where articol_id between 1 and 30;

update articol
   set moneda = 'EUR', curs_de_schimb = 4.9731, proc_adaos = 10, rotunjire_lei = 2, rotunjire_mon = 2,
       pret_intrare_mon = round(pret_intrare_lei / 4.9731, 2),
       pret_fara_adaos_mon = round(pret_intrare_lei / 4.9731, 2),
       pret_vanz_mon = round(pret_intrare_lei / 4.9731 * 1.10, 2)
 where brand = 'Italia Caffè';

-- The numbers given by the server continue after those of the demo.
select setval(pg_get_serial_sequence('articol', 'articol_id'), (select max(articol_id) from articol));

insert into articol (articol, cod_art, um, proc_tva, grupa_articol, pret_intrare_lei, proc_adaos,
                     pret_fara_adaos_lei, pret_vanz_lei, rotunjire_lei, data_pret, cod_imagine, emitent)
values ('Ceai de munte ''Bunica'' 50 g', 'A90001', 'buc', 9, null, 6.40, 25, 6.40, 8.00, 2, current_date - 30,
        'IMG00001', 'KUV'),
       ('Vițel Bălțată românească nr. 17', 'A90002', 'cap', 9, null, 2400, 15, 2400, 2760, 0, current_date - 60,
        null, 'KUV');

insert into articol_detalii_animale (articol, sex, categorie, magazie_sursa, magazie_curenta, data_nastere,
                                     explicatie, informatii_generale)
values ('Vițel Bălțată românească nr. 17', 'F', 'Vițel', 'M01', 'M01', current_date - 200,
        'Crotalie RO0123456789', 'Vaccinat; fără tratamente în curs');

insert into catalog_pret_furn (cod_art, partener, denumire, um, proc_tva, pret_intrare_lei, pret_vanz_lei,
                               moneda, cod_bare, producator)
values ('CAT-001', null, 'Cafea boabe Arabica 1 kg (catalog)', 'buc', 9, 58.20, 74.90, 'RON', '5940009000017',
        'Italia Caffè S.p.A.'),
       ('CAT-002', null, 'Lapte de capră 1 l (catalog)', 'l', 9, 9.10, 12.40, 'RON', null, 'Ferma Măgura SRL');
