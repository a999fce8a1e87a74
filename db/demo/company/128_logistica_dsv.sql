-- Demo: delivery notes of warehouse M02, whose stock the logistics partner keeps: one with lines
-- (ready to be sent as a delivery order), one still without lines.
set client_encoding = 'UTF8';

insert into doc (data_doc, tip_doc, nr_doc, partener, eu_punct_lucru, data_emitere, magazie_sursa, emitent,
                 obs_txt)
values
    ('2024-03-04', 'AVZ_C', 'DSV-1', 'ALFA COMERȚ SRL', 'Depozit Chitila', '2024-03-04 10:15', 'M02', 'KUV',
     'Livrare din depozitul partenerului logistic'),
    ('2024-03-04', 'AVZ_C', 'DSV-2', 'ALFA COMERȚ SRL', 'Depozit Chitila', '2024-03-04 11:40', 'M02', 'KUV',
     'Fără poziții încă');

insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, magazie_sursa)
select '2024-03-04', 'AVZ_C', 'DSV-1', a.n, a.articol, 2 * a.n, 10, 19, 'M02'
  from (select articol, row_number() over (order by articol)::integer as n
          from articol where articol like '%ă%' and grupa_articol is distinct from 'Servicii'
         order by articol limit 2) a;
