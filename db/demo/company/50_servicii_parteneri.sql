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
