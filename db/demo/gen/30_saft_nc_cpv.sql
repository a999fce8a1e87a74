-- Demo reference codes: SAF-T fixed-asset movement categories and tax codes, a few customs codes
-- in the order of the official nomenclature and procurement codes.
set client_encoding = 'UTF8';

insert into saft_imobilizari (codmiscariactive, denumire_categorie_ro, denumire_categorie_eng) values
    ('100', 'Achiziție de imobilizări', 'Acquisition of assets'),
    ('110', 'Intrare prin aport în natură', 'Contribution in kind'),
    ('200', 'Vânzare de imobilizări', 'Sale of assets'),
    ('210', 'Casare', 'Scrapping'),
    ('220', 'Donaţie', 'Donation'),
    ('300', 'Reevaluare', 'Revaluation');

insert into saft_taxe (cod_imp, denumire, tax_description, categorie_buget) values
    ('103', 'Impozit pe veniturile microîntreprinderilor', 'Micro-enterprise income tax', 'Bugetul de stat'),
    ('121', 'Impozit pe profit', 'Corporate income tax', 'Bugetul de stat'),
    ('300', 'Taxa pe valoarea adăugată', 'Value added tax', 'Bugetul de stat'),
    ('350', 'Accize - produse energetice', 'Excise duties - energy products', 'Bugetul de stat'),
    ('356', 'Accize - alcool etilic ş.a.', 'Excise duties - ethyl alcohol', 'Bugetul de stat');

-- Loaded in the nomenclature's own order, which is not the order of the codes.
insert into nc (cod_nc, dm_ro, dm_en) values
    ('0901 21 00', 'Cafea prăjită, necofeinizată', 'Roasted coffee, not decaffeinated'),
    ('0902 10 00', 'Ceai verde, în ambalaje de maximum 3 kg', 'Green tea, in packings not exceeding 3 kg'),
    ('0409 00 00', 'Miere naturală', 'Natural honey'),
    ('2201 10 11', 'Ape minerale naturale, fără dioxid de carbon', 'Natural mineral waters, not carbonated'),
    ('2203 00 01', 'Bere din malţ, în sticle', 'Beer made from malt, in bottles');

insert into n_cpv (cod_cpv, den_cpv_ro) values
    ('15000000-8', 'Alimente, băuturi, tutun şi produse conexe'),
    ('15800000-6', 'Diverse produse alimentare'),
    ('30192000-1', 'Accesorii de birou'),
    ('60100000-9', 'Servicii de transport rutier');
