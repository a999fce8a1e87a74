-- Demo rows of the company structure: warehouse and work-point types, activities under their
-- parents (one no longer used), cost places under their parents and closure periods.
set client_encoding = 'UTF8';

insert into tip_mag (tip_mag, discontinued) values
    ('Depozit', false),
    ('Magazin', false),
    ('Farmacie', false),
    ('Galerie', false),
    ('Ţesătorie', false),
    ('Consignaţie', true);

insert into tip_punct_lucru (tip_punct_lucru, discontinued) values
    ('Chioşc', false),
    ('Atelier vechi', true);

insert into activitate (activitate, activitate_superioara, discontinued) values
    ('Comerț', null, false),
    ('Retail', 'Comerț', false),
    ('Logistica', 'Comerț', false),
    ('Distribuție en-gros', 'Comerț', false),
    ('Cafenea d''Artă', 'Retail', false),
    ('Croitorie şi ţesături', null, false),
    ('Producție textile', 'Croitorie şi ţesături', true);

insert into loc (loc, loc_sup, eu_punct_lucru, loc_detalii, discontinued) values
    ('B1 Depozit ţesături', 'B1 Logistică', 'Depozit Chitila', 'Raioane textile', false),
    ('BV Cafenea d''Artă', 'BV Magazin', 'Magazin Brașov', 'Cafenea în magazin', false),
    ('CJ Ştand târg', 'CJ Magazin', 'Magazin Cluj', 'Târguri de sezon', false),
    ('B1 Arhivă veche', 'B1', 'Sediu București', 'Nu se mai folosește', true);

insert into eu_punct_lucru_perioade_covid (eu_punct_lucru, data_incep_covid, data_sf_covid, emitent) values
    ('Magazin Brașov', '2020-03-23', '2020-05-14', 'ANA'),
    ('Magazin Brașov', '2021-11-01', '2021-11-15', 'KUV');
