-- Demo: tax agency services (local test addresses).
set client_encoding = 'UTF8';

insert into servicii_web_anaf (serviciu_web, base_url_serviciu_web, den_serviciu_web, versiune) values
    ('contribuabili', 'http://127.0.0.1:18080/api/PlatitorTvaRest/v9/tva',
     'Registrul persoanelor impozabile în scopuri de TVA', 'v9'),
    ('tva_incasare', 'http://127.0.0.1:18080/api/VerificareTvaIncasare/v1/tva',
     'Registrul persoanelor care aplică TVA la încasare', 'v1');
