-- Demo accounting corrections: a supplier invoice of March 2023 with two lines (one with a lot,
-- its expiry date and storage place) and its stored entries, the first line booked by two entries
-- alike in every column.
set client_encoding = 'UTF8';

insert into doc (data_doc, tip_doc, nr_doc, partener, eu_punct_lucru, loc, emitent, reprezentind, conts_doc, conta_doc,
                 conts_doc_tva, conta_doc_tva, val_mon, val_mon_marfa, val_mon_tva) values
    (date '2023-03-14', 'FactFN', 'CM23-03', 'ALFA COMERȚ SRL', 'Sediu București', 'B1 Logistică', 'KUV',
     'Marfă martie', '401', '401.01', '4426', '4426', 166.60, 140, 26.60);

insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, conts, conta, lot, data_expirare,
                     locatie_magazie) values
    (date '2023-03-14', 'FactFN', 'CM23-03', 1, 'Zahăr tos Gusturi românești 1 kg', 20, 5, 19, '6022', '6022.01',
     'L-0314', date '2024-03-14', 'Raft A3'),
    (date '2023-03-14', 'FactFN', 'CM23-03', 2, 'Făină albă 000 Bărăgan 1 kg', 10, 4, 19, '6022', '6022.01',
     null, null, null);

insert into doc_contare (data_doc, tip_doc, nr_doc, scv, explicatie, valoare_lei, partener, conts_db, conta_db,
                         conts_cr, conta_cr, moneda_db, valoare_db, moneda_cr, valoare_cr, jurnal, aplicatie, loc) values
    (date '2023-03-14', 'FactFN', 'CM23-03', 1, 'Marfă martie', 50, 'ALFA COMERȚ SRL', '6022', '6022.01', '401',
     '401.01', 'Lei', 50, 'Lei', 50, 'CUMP', 'Cumparari', 'B1 Logistică'),
    (date '2023-03-14', 'FactFN', 'CM23-03', 1, 'Marfă martie', 50, 'ALFA COMERȚ SRL', '6022', '6022.01', '401',
     '401.01', 'Lei', 50, 'Lei', 50, 'CUMP', 'Cumparari', 'B1 Logistică'),
    (date '2023-03-14', 'FactFN', 'CM23-03', 2, 'Marfă martie', 40, 'ALFA COMERȚ SRL', '6022', '6022.01', '401',
     '401.01', 'Lei', 40, 'Lei', 40, 'CUMP', 'Cumparari', 'B1 Logistică');
