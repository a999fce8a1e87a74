-- Demo: delivery notes of warehouse M02, whose stock the logistics partner keeps: one with lines
-- (ready to be sent as a delivery order), one still without lines.
set client_encoding = 'UTF8';

insert into doc (data_doc, tip_doc, nr_doc, partener, eu_punct_lucru, data_emitere, magazie_sursa, emitent,
                 obs_txt)
values
    ('2022-06-15', 'AVZ_C', 'DSV-1', 'ALFA COMERȚ SRL', 'Depozit Chitila', '2022-06-15 10:15', 'M02', 'KUV',
     'Livrare din depozitul partenerului logistic'),
    ('2022-06-15', 'AVZ_C', 'DSV-2', 'ALFA COMERȚ SRL', 'Depozit Chitila', '2022-06-15 11:40', 'M02', 'KUV',
     'Fără poziții încă');

insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, pret_stoc, magazie_sursa)
select '2022-06-15', 'AVZ_C', 'DSV-1', a.n, a.articol, a.n, 10, 0, 10, 'M02'
  from (select articol, row_number() over (order by articol)::integer as n
          from articol where grupa_articol = 'Pictură' and articol like '%ă%'
         order by articol limit 2) a;

update doc d
   set val_mon_marfa = l.v, val_mon = l.v
  from (select sum(round(cant * pret, 2)) as v from doc_poz
         where data_doc = '2022-06-15' and tip_doc = 'AVZ_C' and nr_doc = 'DSV-1') l
 where d.data_doc = '2022-06-15' and d.tip_doc = 'AVZ_C' and d.nr_doc = 'DSV-1';
