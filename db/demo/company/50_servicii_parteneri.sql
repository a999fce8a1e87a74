-- Demo: outside-service accounts, a few partners and saved grid layouts.
set client_encoding = 'UTF8';

insert into firma_servicii_web (firma, client_den, user_name, user_pass, client_id, adresa_ip, protocol_transmisie,
                                id_eu, nume_eu, magazie) values
    ('Fan Courier',  'Vanzari',  'demo.fan',    'parola-demo', '7001234', '127.0.0.1:18081', 'http', null, null, null),
    ('DPD',          'Vanzari',  'demo.dpd',    'parola-demo', '200100300', '127.0.0.1:18082/api', 'http', null, null, null),
    ('UrgentCurier', 'Vanzari',  'demo.urgent', 'parola-demo', null, '127.0.0.1:18083', 'http', null, null, null),
    ('NemoExpres',   'Vanzari',  null,          'cheie-acces-demo', null, '127.0.0.1:18084', 'http', null, null, null),
    ('Memex',        'Vanzari',  'demo.memex',  'parola-demo', null, 'http://127.0.0.1:18085/ServiceObject.asmx', 'http', null, null, null),
    ('DSV',          'Depozit',  'demo.dsv',    'parola-demo', null, '127.0.0.1', 'http', 'EXDIST01', 'Exemplu Distribuție', 'M02');

insert into partener (partener, cod_cci, reg_comert_jud, reg_comert_nr, reg_comert_data, da_nu_client, da_nu_furnizor,
                      da_nu_persoana_juridica, da_nu_platitor_tva, tara, judet_ro, localit, adresa, telefon,
                      email_adr, nr_zile_scadenta_default, moneda_default, gr_partener, limita_creditare_la_client)
values
    ('ALFA COMERȚ SRL', 'RO10000008', 'J40', '1001', '2005-03-14', true, false, true, true, 'RO', 'București',
     'București', 'Str. Lalelelor nr. 5', '021-555.10.10', 'office@alfa.local', 30, 'Lei', 'CLIENTI', 50000),
    ('BETA PRODUCȚIE SA', 'RO20000004', 'J12', '2002', '1998-07-01', false, true, true, true, 'RO', 'Cluj',
     'Cluj-Napoca', 'Calea Turzii nr. 120', '0264-555.200', 'contact@beta.local', 45, 'Lei', 'FURNIZORI', null),
    ('GAMMA IMPORT GMBH', null, null, null, null, false, true, true, false, 'DE', null,
     'München', 'Leopoldstraße 1', null, null, 60, 'EUR', 'FURNIZORI EXTERNI', null),
    ('Ionescu Ștefan', '1800101400011', null, null, null, true, false, false, false, 'RO', 'Brașov',
     'Brașov', 'Str. Mureșenilor nr. 2', null, null, 0, 'Lei', 'PERSOANE FIZICE', 1000);

update partener set cod_cci_ro = 'RO30000001' where partener = 'GAMMA IMPORT GMBH';

-- Names as operators type them: the cedilla forms of ş and ţ (old keyboards) beside the comma
-- forms, an apostrophe, "%" and "_" that a search takes as wildcards; and partners no longer active.
insert into partener (partener, cod_cci, da_nu_client, da_nu_furnizor, da_nu_persoana_juridica, tara, judet_ro,
                      localit, adresa, email_adr, nr_zile_scadenta_default, moneda_default, discontinued, data_ins)
values
    ('Brașov Trans SRL', 'RO18500017', true, false, true, 'RO', 'Brașov', 'Brașov', 'Str. Lungă nr. 12',
     'transport@brasovtrans.local', 30, 'Lei', false, '2019-04-02'),
    ('Braşov Cargo SRL', 'RO18500025', true, false, true, 'RO', 'Brașov', 'Brașov', 'Str. Harmanului nr. 3',
     null, 30, 'Lei', false, '2019-05-10'),
    ('Ţesătoria Mureş SRL', 'RO27300011', false, true, true, 'RO', 'Mureș', 'Târgu Mureș', 'Str. Gării nr. 8',
     null, 45, 'Lei', false, '2017-09-15'),
    ('Țesătoria Argeș SRL', 'RO27300029', false, true, true, 'RO', 'Argeș', 'Pitești', 'Str. Exercițiu nr. 1',
     null, 45, 'Lei', false, '2018-02-20'),
    ('O''Hara Consulting SRL', 'RO31400015', true, false, true, 'RO', 'București', 'București',
     'Str. Sfinților nr. 4', 'office@ohara.local', 15, 'Lei', false, '2021-06-01'),
    ('Reduceri 100% SRL', 'RO31400023', true, false, true, 'RO', 'Cluj', 'Cluj-Napoca', 'Str. Horea nr. 9',
     null, 0, 'Lei', false, '2022-01-12'),
    ('Reduceri 1000 SRL', 'RO31400031', true, false, true, 'RO', 'Cluj', 'Cluj-Napoca', 'Str. Horea nr. 11',
     null, 0, 'Lei', false, '2022-01-13'),
    ('Design a_b SRL', 'RO31400040', true, false, true, 'RO', 'Iași', 'Iași', 'Str. Lăpușneanu nr. 2',
     null, 30, 'Lei', false, '2020-10-05'),
    ('Studio Axb SRL', 'RO31400058', true, false, true, 'RO', 'Iași', 'Iași', 'Str. Lăpușneanu nr. 6',
     null, 30, 'Lei', false, '2020-11-05'),
    ('Vechi Comerț SRL', 'RO12100014', true, false, true, 'RO', 'Argeș', 'Pitești', 'Str. Veche nr. 1',
     null, 30, 'Lei', true, '2009-03-01'),
    ('Fost Furnizor Ştefăneşti SA', 'RO12100022', false, true, true, 'RO', 'Argeș', 'Ștefănești', 'Str. Morii nr. 7',
     null, 60, 'Lei', true, '2008-07-01');
