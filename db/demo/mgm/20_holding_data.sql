-- Demo: the companies' rows in the consolidation database. kuv1 and kuv2 form one holding and
-- trade with each other; kuv9 belongs to another holding and never shows in theirs.
set client_encoding = 'UTF8';

insert into h_partener (firma, partener, cod_cci, firma_holding) values
    ('kuv1', 'Client Ștefănescu SRL', 'RO11111111', null),
    ('kuv1', 'SC Exemplu Logistică SRL', 'RO23456789', 'kuv2'),
    ('kuv1', 'Furnizor Bănățean SA', 'RO22222222', null),
    ('kuv2', 'SC Exemplu Distribuție SRL', 'RO12345678', 'kuv1'),
    ('kuv2', 'Transport Mureș SRL', 'RO33333333', null),
    ('kuv9', 'Client Străin GmbH', 'DE44444444', null);

insert into h_magazie (firma, mag, den_magazie, da_nu_magazie_rezervare) values
    ('kuv1', 'M01', 'Depozit central', false), ('kuv1', 'M02', 'Magazin Timișoara', true),
    ('kuv2', 'M01', 'Depozit Cluj', false), ('kuv9', 'M01', 'Lager', false);

insert into h_articol (firma, articol, um, grupa_articol, cod_art, cod_bare, isbn_carte, producator, da_nu_stocabil) values
    ('kuv1', 'Carte „Țara de sus”', 'buc', 'Carte', 'C001', '5941234000011', '978-973-0-00001-1', 'Editura Sud', true),
    ('kuv1', 'Caiet A4', 'buc', 'Papetărie', 'P001', '5941234000028', null, 'Hârtia SA', true),
    ('kuv1', 'Transport', 'km', 'Servicii', 'S001', null, null, null, false),
    ('kuv2', 'Carte „Țara de sus”', 'buc', 'Carte', 'C001', '5941234000011', '978-973-0-00001-1', 'Editura Sud', true),
    ('kuv2', 'Caiet A4', 'buc', 'Papetărie', 'P001', '5941234000028', null, 'Hârtia SA', true),
    ('kuv9', 'Caiet A4', 'buc', 'Papetărie', 'P001', '5941234000028', null, 'Hârtia SA', true);

insert into h_curs (firma, moneda, data_curs, curs_bnr)
select f, 'EUR', d::date, 4.9700 + (extract(doy from d) % 7) / 1000.0
  from unnest(array['kuv1', 'kuv2', 'kuv9']) f, generate_series('2023-01-02'::date, '2024-12-31'::date, '1 day') d
 where extract(isodow from d) < 6;

insert into h_doc (firma, data_doc, tip_doc, nr_doc, partener, moneda, curs, magazie_sursa, magazie_dest, data_scadenta,
                   data_doc_contr, tip_doc_contr, nr_doc_contr) values
    ('kuv1', '2024-01-10', 'NIR', 'N1', 'Furnizor Bănățean SA', 'Lei', 1, null, 'M01', '2024-02-10', null, null, null),
    ('kuv1', '2024-01-20', 'NIR', 'N2', 'Furnizor Bănățean SA', 'EUR', 4.9750, null, 'M02', '2024-02-20', null, null, null),
    ('kuv1', '2024-02-01', 'ContrC', 'CC1', 'Client Ștefănescu SRL', 'Lei', 1, null, null, null, null, null, null),
    ('kuv1', '2024-02-12', 'FactCI', 'F1', 'Client Ștefănescu SRL', 'Lei', 1, 'M01', null, '2024-03-12', '2024-02-01', 'ContrC', 'CC1'),
    ('kuv1', '2024-02-20', 'FactCI', 'F2', 'SC Exemplu Logistică SRL', 'Lei', 1, 'M01', null, '2024-03-20', null, null, null),
    ('kuv1', '2024-03-05', 'Incasare', 'I1', 'Client Ștefănescu SRL', 'Lei', 1, null, null, null, null, null, null),
    ('kuv2', '2024-02-20', 'NIR', 'N1', 'SC Exemplu Distribuție SRL', 'Lei', 1, null, 'M01', '2024-03-20', null, null, null),
    ('kuv2', '2024-02-25', 'ContrF', 'CF1', 'SC Exemplu Distribuție SRL', 'Lei', 1, null, null, null, null, null, null),
    ('kuv9', '2024-02-15', 'FactCI', 'X1', 'Client Străin GmbH', 'EUR', 4.9730, 'M01', null, '2024-03-15', null, null, null);

insert into h_doc_poz (firma, data_doc, tip_doc, nr_doc, scv, articol, cant, pret, data_doc_init, tip_doc_init, nr_doc_init, scv_init) values
    ('kuv1', '2024-01-10', 'NIR', 'N1', 1, 'Carte „Țara de sus”', 100, 20, null, null, null, null),
    ('kuv1', '2024-01-10', 'NIR', 'N1', 2, 'Caiet A4', 500, 2.5, null, null, null, null),
    ('kuv1', '2024-01-20', 'NIR', 'N2', 1, 'Carte „Țara de sus”', 30, 3.8, null, null, null, null),
    ('kuv1', '2024-02-01', 'ContrC', 'CC1', 1, 'Carte „Țara de sus”', 40, 37.2, null, null, null, null),
    ('kuv1', '2024-02-01', 'ContrC', 'CC1', 2, 'Transport', 100, 2, null, null, null, null),
    ('kuv1', '2024-02-12', 'FactCI', 'F1', 1, 'Carte „Țara de sus”', 25, 37.2, '2024-01-10', 'NIR', 'N1', 1),
    ('kuv1', '2024-02-20', 'FactCI', 'F2', 1, 'Caiet A4', 200, 3.1, '2024-01-10', 'NIR', 'N1', 2),
    ('kuv2', '2024-02-20', 'NIR', 'N1', 1, 'Caiet A4', 200, 3.1, null, null, null, null),
    ('kuv2', '2024-02-25', 'ContrF', 'CF1', 1, 'Caiet A4', 300, 3.1, null, null, null, null),
    ('kuv9', '2024-02-15', 'FactCI', 'X1', 1, 'Caiet A4', 10, 1.2, null, null, null, null);

insert into h_doc_poz (firma, data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva) values
    ('kuv1', '2024-03-05', 'Incasare', 'I1', 1, null, 1, 800, 0);

insert into h_alocare (firma, data_doc, tip_doc, nr_doc, data_fact, fact, nr_fact, val_alocata) values
    ('kuv1', '2024-03-05', 'Incasare', 'I1', '2024-02-12', 'FactCI', 'F1', 800);

insert into rezervari_holding (articol, firma_rezervare, magazie_rezervare, cant_rezervata, data_rezervare, data_inchidere_rezervare) values
    ('Caiet A4', 'kuv1', 'M01', 50, '2024-02-22', null),
    ('Caiet A4', 'kuv1', 'M01', 20, '2024-02-01', '2024-02-10');

insert into h_cont (firma, cont, den_cont, gr_chelt_ven_postc, gr_chelt_ven_postc_sup) values
    ('kuv1', '707', 'Venituri din vânzarea mărfurilor', 'Vanzari marfuri', 'Venituri'),
    ('kuv1', '607', 'Cheltuieli privind mărfurile', 'Costul marfurilor', 'Cheltuieli'),
    ('kuv2', '607', 'Cheltuieli privind mărfurile', 'Costul marfurilor', 'Cheltuieli'),
    ('kuv2', '624', 'Cheltuieli cu transportul', 'Transport', 'Cheltuieli');

insert into h_inregistrare (firma, data_doc, tip_doc, nr_doc, cont_db, cont_cr, suma, partener) values
    ('kuv1', '2024-02-12', 'FactCI', 'F1', '4111', '707', 930.00, 'Client Ștefănescu SRL'),
    ('kuv1', '2024-02-20', 'FactCI', 'F2', '4111', '707', 620.00, 'SC Exemplu Logistică SRL'),
    ('kuv1', '2024-02-29', 'NC', '1', '607', '371', 800.00, null),
    ('kuv1', '2024-03-05', 'Incasare', 'I1', '5121', '4111', 800.00, 'Client Ștefănescu SRL'),
    ('kuv2', '2024-02-20', 'NIR', 'N1', '607', '401', 620.00, 'SC Exemplu Distribuție SRL'),
    ('kuv2', '2024-02-26', 'FactFI', 'T1', '624', '401', 150.00, 'Transport Mureș SRL'),
    ('kuv9', '2024-02-15', 'FactCI', 'X1', '4111', '707', 59.68, 'Client Străin GmbH');
