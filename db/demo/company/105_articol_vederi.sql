-- Demo: books sold on consignment by a bookshop, one of them filed under a group that has groups
-- below it, a sale price changed once, and a book never used on any document. Two names have a
-- comma.
set client_encoding = 'UTF8';

insert into grupa_articol (grupa_articol, den_grupa_articol, grupa_articol_sup) values
    ('Carte', 'Cărți', 'Nealimentare'),
    ('Carte copii', 'Cărți pentru copii', 'Carte');

insert into magazie (magazie, den_magazie) values ('CSG', 'Consignație librării');

insert into partener_punct_lucru (partener, partener_punct_lucru, localit_punct_lucru, magazie_pl)
values ('Agro Market SRL', 'Librăria Centru', 'Iași', 'CSG');

insert into articol (articol, cod_art, um, proc_tva, grupa_articol, pret_vanz_lei, pret_amanunt, isbn_carte,
                     autor_carte, data_aparitie, producator, emitent, data_ins) values
    ('Creangă, Amintiri din copilărie', 'CRT-001', 'buc', 5, 'Carte', 30, 31.50, '9789734600017',
     'Ion Creangă', '2024-05-10', 'Editura Didactică', 'ANA', '2026-01-15'),
    ('Povești pentru copii', 'CRT-002', 'buc', 5, 'Carte copii', 20, 21, '9789734600024',
     'Petre Ispirescu', '2023-09-01', 'Editura Didactică', 'ANA', '2026-01-15'),
    ('Atlas școlar, ediție nouă', 'CRT-003', 'buc', 5, 'Carte copii', 45, 47.25, '9789734600031',
     null, '2026-02-01', 'Editura Didactică', 'ANA', '2026-02-20');

-- the first book's price went up once
update articol set pret_vanz_lei = 35 where articol = 'Creangă, Amintiri din copilărie';

insert into doc (data_doc, tip_doc, nr_doc, partener, partener_punct_lucru, eu_punct_lucru, data_emitere,
                 data_listare, data_livrare, magazie_sursa, magazie_dest, emitent,
                 data_doc_baza, tip_doc_baza, nr_doc_baza) values
    ('2026-03-02', 'FactFI', 'ED-1001', 'Agro Distribuție SRL', null, 'Sediu București', '2026-03-02 09:00',
     '2026-03-02 09:00', null, null, 'M01', 'ANA', null, null, null),
    ('2026-03-05', 'AVZ_C', 'AC-501', 'Agro Market SRL', 'Librăria Centru', 'Sediu București', '2026-03-05 10:00',
     '2026-03-05 10:00', '2026-03-06', 'M01', 'CSG', 'ANA', null, null, null),
    ('2026-03-31', 'FactCI', 'FC-9001', 'Agro Market SRL', 'Librăria Centru', 'Sediu București', '2026-03-31 12:00',
     '2026-03-31 12:00', null, 'M01', null, 'LUNG', '2026-03-05', 'AVZ_C', 'AC-501'),
    ('2026-04-10', 'AVZ_C', 'AC-502', 'Agro Market SRL', 'Librăria Centru', 'Sediu București', '2026-04-10 10:00',
     '2026-04-10 10:00', '2026-04-10', 'M01', 'CSG', 'ANA', null, null, null);

insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, pret_vanz_lei,
                     proc_discont_emitent, cant_sold, magazie_sursa,
                     data_doc_init, tip_doc_init, nr_doc_init, scv_init) values
    ('2026-03-02', 'FactFI', 'ED-1001', 1, 'Creangă, Amintiri din copilărie', 100, 21, 5, null, null, 73, 'M01',
     null, null, null, null),
    ('2026-03-02', 'FactFI', 'ED-1001', 2, 'Povești pentru copii', 50, 14, 5, null, null, 30, 'M01',
     null, null, null, null),
    ('2026-03-05', 'AVZ_C', 'AC-501', 1, 'Creangă, Amintiri din copilărie', 30, 35, 5, 35, null, null, 'M01',
     '2026-03-02', 'FactFI', 'ED-1001', 1),
    ('2026-03-05', 'AVZ_C', 'AC-501', 2, 'Povești pentru copii', 20, 20, 5, 20, null, null, 'M01',
     '2026-03-02', 'FactFI', 'ED-1001', 2),
    ('2026-03-31', 'FactCI', 'FC-9001', 1, 'Creangă, Amintiri din copilărie', 12, 35, 5, 35, null, null, 'M01',
     '2026-03-02', 'FactFI', 'ED-1001', 1),
    ('2026-03-31', 'FactCI', 'FC-9001', 2, 'Povești pentru copii', 5, 18, 5, 20, 10, null, 'M01',
     '2026-03-02', 'FactFI', 'ED-1001', 2),
    ('2026-04-10', 'AVZ_C', 'AC-502', 1, 'Creangă, Amintiri din copilărie', -3, 35, 5, 35, null, null, 'M01',
     '2026-03-02', 'FactFI', 'ED-1001', 1);

-- the goods taken out cost what their receipt line did; the documents' totals are their lines'
update doc_poz dp
   set pret_stoc = r.pret
  from doc_poz r
 where (r.data_doc, r.tip_doc, r.nr_doc, r.scv) = (dp.data_doc_init, dp.tip_doc_init, dp.nr_doc_init, dp.scv_init)
   and dp.nr_doc in ('AC-501', 'FC-9001', 'AC-502');

update doc d
   set val_mon_marfa = l.marfa, val_mon_tva = l.tva, val_mon = l.marfa + l.tva
  from (select data_doc, tip_doc, nr_doc, sum(round(cant * pret, 2)) as marfa,
               sum(round(cant * pret * proc_tva / 100, 2)) as tva
          from doc_poz group by data_doc, tip_doc, nr_doc) l
 where (l.data_doc, l.tip_doc, l.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc)
   and d.nr_doc in ('ED-1001', 'AC-501', 'FC-9001', 'AC-502');

-- the operator's own arrangement of the article update grid: the required columns, the codes and
-- the prices
insert into grid_style (grid_name, style_name, data_creare, emitent, grid_style_string, discontinued, grid_style_bytea)
values ('ArticolUpdate', 'Preturi', current_date - 5, 'KUV', ' ', false, convert_to($layout${
    "kuvGridLayout": 1,
    "columns": [
        {"field": "articol", "visible": true, "width": 260},
        {"field": "um", "visible": true, "width": 50},
        {"field": "proc_tva", "visible": true, "width": 60},
        {"field": "cod_art", "visible": true, "width": 90},
        {"field": "cod_bare", "visible": true, "width": 110},
        {"field": "grupa_articol", "visible": true, "width": 120},
        {"field": "pret_intrare_lei", "visible": true, "width": 90},
        {"field": "pret_vanz_lei", "visible": true, "width": 90},
        {"field": "pret_amanunt", "visible": true, "width": 90},
        {"field": "moneda", "visible": true, "width": 60},
        {"field": "discontinued", "visible": true, "width": 60}
    ],
    "groupBy": [], "sort": [],
    "filter": [{"field": "discontinued", "op": "=", "value": {"bool": false}}],
    "filterActive": true, "footerVisible": true, "groupFootersVisible": true
}$layout$, 'UTF8'));
