-- Demo: partner and document groups of the receivables, and a client that the two companies keep
-- under two names with one fiscal code.
set client_encoding = 'UTF8';

update h_partener set gr_partener = 'Clienti interni', an_ins_partener = 2019
 where firma = 'kuv1' and partener = 'Client Ștefănescu SRL';
update h_partener set gr_partener = 'Holding', an_ins_partener = 2018
 where partener in ('SC Exemplu Logistică SRL', 'SC Exemplu Distribuție SRL');
update h_partener set gr_partener = 'Furnizori marfa', an_ins_partener = 2015
 where partener in ('Furnizor Bănățean SA', 'Transport Mureș SRL');

insert into h_partener (firma, partener, cod_cci, gr_partener, an_ins_partener) values
    ('kuv2', 'Stefanescu Client S.R.L.', '11111111', 'Clienti interni', 2020),
    ('kuv2', 'Client Persoana Fizica', null, 'Persoane fizice', 2023);

insert into h_doc (firma, data_doc, tip_doc, nr_doc, partener, moneda, curs, magazie_sursa, data_scadenta, gr_doc, val_mon_gar) values
    ('kuv2', '2023-11-15', 'FactCI', 'F1', 'Stefanescu Client S.R.L.', 'EUR', 4.9700, 'M01', '2023-12-15', 'TERTI', 0),
    ('kuv2', '2024-02-22', 'FactCI', 'F2', 'Client Persoana Fizica', 'Lei', 1, 'M01', '2024-03-22', 'REPARATII', 50);

insert into h_doc_poz (firma, data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva) values
    ('kuv2', '2023-11-15', 'FactCI', 'F1', 1, 'Caiet A4', 100, 0.8, 19),
    ('kuv2', '2024-02-22', 'FactCI', 'F2', 1, 'Caiet A4', 50, 4, 19);

update h_doc set gr_doc = 'TERTI' where firma = 'kuv1' and tip_doc = 'FactCI' and nr_doc = 'F1';
update h_doc set gr_doc = 'INVESTITII', val_mon_gar = 100 where firma = 'kuv1' and tip_doc = 'FactCI' and nr_doc = 'F2';
