-- Commissions by days late, and the groups of one customer's web site with two articles in them.
set client_encoding = 'UTF8';

insert into comis_nr_zile_int (nr_zile_int, proc_comis) values (30, 0.5), (60, 1), (90, 2);
insert into comis_nr_zile_int (nr_zile_int, proc_comis, discontinued) values (180, 3, true);

insert into site_gr_art (partener, gr_art) values
    ('ALFA COMERȚ SRL', 'Carte'), ('ALFA COMERȚ SRL', 'Papetărie');

insert into articol_site_gr_art (articol, partener, gr_art)
select a.articol, 'ALFA COMERȚ SRL', 'Carte'
  from articol a
 where not a.discontinued
 order by a.articol
 limit 2;
