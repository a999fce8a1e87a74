-- Demo partner conversion: two old records of one customer merged into its current record.
set client_encoding = 'UTF8';

insert into partener_conversie (partener_vechi, partener_nou) values
    ('ALFA COMERȚ SRL', 'ALFA COMERȚ SRL'),
    ('Tipografia Nord SRL', 'ALFA COMERȚ SRL');
