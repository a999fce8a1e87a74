-- The company's turnover ceilings: under the ceiling since 2023, no VAT at collection.
insert into eu_cifra_afaceri (data_schimbare_plafon, da_nu_tva_la_incasare, cifra_afaceri) values
    ('2023-01-01', false, 4500000),
    ('2024-01-01', false, 5100000);
