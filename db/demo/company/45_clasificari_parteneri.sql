-- Demo: the nomenclatures that classify partners, loaded before the partners that use them.
set client_encoding = 'UTF8';

insert into gr_partener (gr_partener, gr_partener_den) values
    ('CLIENTI', 'Clienți persoane juridice'),
    ('FURNIZORI', 'Furnizori interni'),
    ('FURNIZORI EXTERNI', 'Furnizori externi'),
    ('PERSOANE FIZICE', 'Clienți persoane fizice'),
    ('HORECA', 'Hoteluri, restaurante, cafenele'),
    ('RETAIL', 'Magazine și lanțuri de magazine'),
    ('FARMACII', 'Farmacii'),
    ('CLIENTI EXTERNI', 'Clienți din străinătate'),
    ('DEPONENȚI', 'Deponenți la licitații');
-- Groups of customers under the customers' group.
update gr_partener set gr_partener_sup = 'CLIENTI' where gr_partener in ('HORECA', 'RETAIL', 'FARMACII');
update gr_partener set gr_partener_sup = 'FURNIZORI' where gr_partener = 'FURNIZORI EXTERNI';

insert into politica_pret (politica_pret, politica_pret_den) values
    ('Standard', 'Prețuri de listă'),
    ('Angro', 'Prețuri pentru comerț angro'),
    ('Lanțuri', 'Prețuri negociate cu lanțurile de magazine'),
    ('Contract', 'Prețuri din contractul clientului');

insert into comis_volum_vinz_client (comis_volum_vinz_client, proc_comis) values
    ('Sub 10.000 lei', 0),
    ('10.000 – 50.000 lei', 1.5),
    ('Peste 50.000 lei', 3);

insert into mod_livrare_marfa (mod_livrare_marfa) values
    ('Curier'), ('Transport propriu'), ('Ridicare de la depozit');
insert into mod_livrare_marfa (mod_livrare_marfa, discontinued) values ('Poștă', true);

insert into tip_transfer_marfa (tip_transfer_marfa) values
    ('Vânzare'), ('Consignație'), ('Custodie');
