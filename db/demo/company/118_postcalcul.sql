-- Demo post-calculation: internal orders of 2023, a supplier invoice in January, and in February a
-- supplier invoice (a line spread over two orders, a line on a cost object) and a consumption note
-- without a partner whose first line has two accounting entries; a fixed asset's cost history,
-- shared by two orders from February.
set client_encoding = 'UTF8';

insert into com_int (com_int, den_comanda, data_incep, data_sf, loc, da_nu_regie, da_nu_in_postcalcul) values
    ('POSTC-A', 'Distribuție București 2023', date '2023-01-01', null, 'B1 Logistică', false, true),
    ('POSTC-B', 'Depozit ţesături 2023', date '2023-01-01', null, 'B1 Depozit ţesături', false, true),
    ('POSTC-VECHE', 'Campanie încheiată', date '2022-10-01', date '2023-01-31', 'B1 Vânzări angro', false, true);

insert into doc (data_doc, tip_doc, nr_doc, partener, eu_punct_lucru, com_int, loc, gr_chelt_ven_postc, emitent,
                 reprezentind) values
    (date '2023-01-20', 'FactFN', 'P23-01', 'ALFA COMERȚ SRL', 'Sediu București', 'POSTC-A', 'B1 Logistică',
     'LOGISTICA', 'KUV', 'Ambalaje ianuarie'),
    (date '2023-02-15', 'FactFN', 'P23-02', 'ALFA COMERȚ SRL', 'Sediu București', 'POSTC-A', 'B1 Logistică',
     'LOGISTICA', 'KUV', 'Servicii februarie'),
    (date '2023-02-10', 'BonCons', 'BC23-02', null, 'Sediu București', 'POSTC-VECHE', 'B1 Vânzări angro',
     null, 'KUV', 'Consum materiale');

insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, conts, conta, nr_obiect) values
    (date '2023-01-20', 'FactFN', 'P23-01', 1, 'Zahăr tos Gusturi românești 1 kg', 10, 50, '6022', '6022.01', null),
    (date '2023-02-15', 'FactFN', 'P23-02', 1, 'Zahăr tos Gusturi românești 1 kg', 2, 50, '6022', '6022.01', null),
    (date '2023-02-15', 'FactFN', 'P23-02', 2, 'Zahăr tos Gusturi românești 5 kg', 1, 300, '613', '613.01', 'B-101-KUV'),
    (date '2023-02-15', 'FactFN', 'P23-02', 3, 'Zahăr tos Gusturi românești 25 kg', 1, 1000, '628', '628.01', null),
    (date '2023-02-10', 'BonCons', 'BC23-02', 1, 'Făină albă 000 Bărăgan 1 kg', 4, 50, '6022', '6022.01', null),
    (date '2023-02-10', 'BonCons', 'BC23-02', 2, 'Făină albă 000 Bărăgan 5 kg', 1, 80, '6022', '6022.01', null);

insert into doc_poz_det_postc (data_doc, tip_doc, nr_doc, scv, scv_det, val_mon, com_int, loc, gr_chelt_ven_postc,
                               nr_obiect, proc) values
    (date '2023-02-15', 'FactFN', 'P23-02', 3, 1, 600, 'POSTC-A', 'B1 Logistică', 'LOGISTICA', null, 60),
    (date '2023-02-15', 'FactFN', 'P23-02', 3, 2, 400, 'POSTC-B', 'B1 Depozit ţesături', 'LOGISTICA', null, 40);

insert into doc_contare (data_doc, tip_doc, nr_doc, scv, explicatie, valoare_lei, partener, conts_db, conta_db,
                         conts_cr, conta_cr, com_int, loc, gr_chelt_ven_postc, nr_obiect) values
    (date '2023-02-10', 'BonCons', 'BC23-02', 1, 'Consum materiale', 150, 'Brașov Trans SRL', '6022', '6022.01',
     '302', '302', 'POSTC-VECHE', 'B1 Vânzări angro', null, null),
    (date '2023-02-10', 'BonCons', 'BC23-02', 1, 'Consum materiale', 50, 'Brașov Trans SRL', '6022', '6022.01',
     '302', '302', 'POSTC-VECHE', 'B1 Vânzări angro', null, null),
    (date '2023-02-15', 'FactFN', 'P23-02', 1, 'Servicii februarie', 100, 'ALFA COMERȚ SRL', '6022', '6022.01',
     '401', '401', 'POSTC-A', 'B1 Logistică', 'LOGISTICA', null);


-- the documents' totals are their lines'; consumption at cost
update doc d set val_mon = l.v, val_mon_marfa = l.v
  from (select data_doc, tip_doc, nr_doc, sum(round(cant * pret, 2)) as v from doc_poz
         where nr_doc in ('P23-01', 'P23-02', 'BC23-02') group by 1, 2, 3) l
 where (d.data_doc, d.tip_doc, d.nr_doc) = (l.data_doc, l.tip_doc, l.nr_doc);
update doc_poz set pret_stoc = pret where nr_doc = 'BC23-02';

insert into mif_postc (nr_inv, data_aplicare, loc, gr_chelt_ven_postc, com_int, proc_cota_amortizare) values
    (100000000000123, date '2022-12-01', 'B1 Logistică', 'LOGISTICA', 'POSTC-A', 100),
    (100000000000123, date '2023-02-01', 'B1 Logistică', 'LOGISTICA', 'POSTC-A', 60),
    (100000000000123, date '2023-02-01', 'B1 Depozit ţesături', 'LOGISTICA', 'POSTC-B', 40);
