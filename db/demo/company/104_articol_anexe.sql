-- Demo rows of the article's side tables: a book whose name holds an apostrophe and a comma, with
-- its author, print run, extra codes and supplier prices; a gift set made of components; a
-- supplier without a default currency.

insert into articol (articol, cod_art, um, proc_tva, pret_intrare_lei, pret_vanz_lei, isbn_carte, an_aparitie_carte,
                     nr_pagini_carte, data_aparitie, emitent)
values ('O''Brien, carte', 'A90101', 'buc', 5, 31.50, 45.00, '978-973-0-00001-1', 2029, 312, current_date - 400, 'KUV'),
       ('Set cadou ''Iarna'', ceai și carte', 'A90102', 'buc', 9, 40.00, 59.90, null, null, null, null, 'KUV');

insert into partener (partener, da_nu_client, da_nu_furnizor, da_nu_persoana_juridica, tara, localit, adresa,
                      moneda_default, data_ins)
values ('Tipografia Nord SRL', false, true, true, 'RO', 'Baia Mare', 'Str. Tipografilor nr. 2', null, '2019-05-02'),
       ('O''Brien Edna', false, false, false, 'IE', 'Dublin', 'Merrion Square 7', 'EUR', '2021-02-11');

insert into sex (sex, den_sex) values ('F', 'Femelă'), ('M', 'Mascul');

insert into articol_chelt_pr (articol, tip_chelt_pr, proc_chelt_pr)
values ('O''Brien, carte', 'Transport', 2.5), ('O''Brien, carte', 'Taxe vamale', 1);

insert into articol_tip_dealer (articol, tip_dealer, proc_dealer)
values ('O''Brien, carte', '5', 5), ('Ceai de munte ''Bunica'' 50 g', 'GROSIST', 7);

insert into articol_lang (articol, lang, articol_lang)
values ('O''Brien, carte', 'EN', 'O''Brien, a book');

insert into articol_baxare (articol, batch, lung_mm, lat_mm, h_mm, net_weight_in_kg, gross_weight_in_kg, cases_layer,
                            layers_pallet, cod_ean_box)
values ('O''Brien, carte', 'L2031', 240, 170, 25, 0.48, 0.52, 12, 8, '5940000901013');

insert into articol_component (articol, scv, articol_component, cant)
values ('Set cadou ''Iarna'', ceai și carte', 1, 'Ceai de munte ''Bunica'' 50 g', 2),
       ('Set cadou ''Iarna'', ceai și carte', 2, 'O''Brien, carte', 1);

insert into articol_cod_ean (cod_ean, articol, detalii_cod_ean)
values ('5940000901006', 'O''Brien, carte', 'Ediția cartonată'),
       ('5940000901020', 'O''Brien, carte', 'Ediția de buzunar');

insert into articol_autor_carte (articol, autor_carte, proc_drept_autor_pret_net, avans_autor, moneda, regula_calcul,
                                 tiraj_contractat)
values ('O''Brien, carte', 'O''Brien Edna', 8, 1500, 'EUR', 'R40', 3000);

insert into com_int (com_int, den_comanda, data_incep, tip_com_int, data_emitere, emitent_com_int)
values ('TIPAR-001', 'Tipar O''Brien, carte', current_date - 420, 'Tipar', current_date - 421, 'KUV'),
       ('TIPAR-002', 'Retipărire O''Brien, carte', current_date - 90, 'Tipar', current_date - 91, 'KUV');

insert into com_int_tipografie (com_int, articol, tiraj)
values ('TIPAR-001', 'O''Brien, carte', 2000), ('TIPAR-002', 'O''Brien, carte', 1000);

insert into partener_articol (partener, articol, cod_art_la_furnizor, pret_la_furnizor, pret_la_furnizor_lei,
                              um_la_furnizor, emitent, data_pret, moneda, curs)
values ('Tipografia Nord SRL', 'O''Brien, carte', 'TN-312', 31.50, 31.50, 'buc', 'KUV', current_date - 400, 'Lei', 1);

update catalog_pret_furn
   set articol = denumire, pret = pret_intrare_lei, grupa_articol = null
 where articol is null;
