-- Demo: a few public entities of one publication, and the address of the agency's list page.
set client_encoding = 'UTF8';

insert into anaf_entitati_publice (cif, data_publicare) values
    ('4267117', '2024-06-28'),
    ('4283155', '2024-06-28'),
    ('4305849', '2024-06-28'),
    ('4322262', '2024-06-28'),
    ('RO4339140', '2024-06-28');

insert into servicii_web_anaf (serviciu_web, base_url_serviciu_web, den_serviciu_web, versiune) values
    ('entitati_publice', 'https://www.anaf.ro/',
     'Lista entităților publice', null);
