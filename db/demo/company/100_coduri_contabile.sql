-- Demo rows of the accounting and fiscal code tables: supplier, client and advance accounts in
-- Lei and in foreign currencies, journals, VAT rates and treatments, activity codes and the
-- company's own, fixed-asset exit types, categories, the two deposit-guarantee articles and the
-- author-rights rules.
set client_encoding = 'UTF8';

insert into conta (conts, conta, moneda, den_conta, conts_profit, conta_profit, gr_chelt_ven_postc, proc_deductibilitate, id_ifrs, discontinued) values
    ('401', '401.01', 'Lei', 'Furnizori interni', null, null, null, null, null, false),
    ('401', '401.02', 'EUR', 'Furnizori externi în euro', null, null, null, null, null, false),
    ('401', '401.03', 'USD', 'Furnizori externi în dolari', null, null, null, null, null, false),
    ('408', '408.01', 'Lei', 'Furnizori - facturi nesosite', null, null, null, null, null, false),
    ('411', '411.01', 'Lei', 'Clienți interni', null, null, null, null, null, false),
    ('411', '411.02', 'EUR', 'Clienți externi în euro', null, null, null, null, null, false),
    ('411', '411.03', 'USD', 'Clienți externi în dolari', null, null, null, null, null, false),
    ('411', '411.09', 'Lei', 'Clienți incerţi (vechi)', null, null, null, null, null, true),
    ('482', '482.01', 'Lei', 'Decontări între unităţi - Braşov', null, null, null, null, null, false),
    ('482', '482.02', 'EUR', 'Decontări între unități în euro', null, null, null, null, null, false),
    ('623', '623.01', 'Lei', 'Protocol - partea ''nedeductibilă''', '121', '121.01', 'REGIE', 50, 'IFRS-5300', false);

insert into jurnal (jurnal, den_jurnal, discontinued) values
    ('BANCA', 'Jurnal de bancă', false),
    ('BL', 'Bancă în lei', false),
    ('BV', 'Bancă în valută', false),
    ('J-M01', 'Gestiunea Depozit central', false),
    ('J-M02', 'Gestiunea Magazin Brașov', false),
    ('J-M03', 'Gestiunea Magazin Cluj', false),
    ('J-M04', 'Gestiunea Farmacia Iași', false),
    ('J-LIC', 'Gestiunea galeriei de licitații', false),
    ('CASA', 'Registru de casă', false),
    ('CUMP', 'Jurnal de cumpărări', false),
    ('VANZ', 'Jurnal de vânzări', false),
    ('VECHI', 'Jurnal închis în ''2019''', true);

insert into tva (proc_tva, gr_tva, data_aplicare, data_sf_aplicare, discontinued) values
    (0, 4, '2000-01-01', null, false),
    (5, 3, '2016-01-01', '2025-07-31', false),
    (9, 2, '2016-01-01', '2025-07-31', false),
    (11, 2, '2025-08-01', null, false),
    (19, 1, '2017-01-01', '2025-07-31', false),
    (20, 1, '2016-01-01', '2016-12-31', true),
    (21, 1, '2025-08-01', null, false);

insert into tip_tratare_tva (tip_tratare_tva, den_tip_tratare_tva, da_nu_jurnal_cump, da_nu_jurnal_vanz,
                             da_nu_tva_mare, da_nu_tva_mic, da_nu_tva_zero, discontinued) values
    ('NORMAL', 'Taxare normală', true, true, true, false, false, false),
    ('REDUS', 'Cotă redusă', true, true, false, true, false, false),
    ('SCUTIT', 'Scutit cu drept de deducere', true, true, false, false, true, false),
    ('INVERS', 'Taxare inversă', true, true, true, false, false, false),
    ('VECHE', 'Tratare veche', false, false, false, false, false, true);

insert into tip_deductibilitate (tip_deductibilitate, den_tip_deductibilitate) values
    ('D', 'Deductibil'),
    ('N', 'Nedeductibil'),
    ('P', 'Parţial deductibil');

insert into caen (cod_caen, descriere, tarif) values
    ('4639', 'Comerț cu ridicata nespecializat de produse alimentare, băuturi și tutun', 0.00000),
    ('4690', 'Comerţ cu ridicata nespecializat', 0.00000),
    ('4711', 'Comerț cu amănuntul în magazine nespecializate, cu vânzare predominantă de produse alimentare', 0.00000),
    ('4941', 'Transporturi rutiere de mărfuri', 1.25000),
    ('5210', 'Depozitări', 0.75000);

insert into eu_caen (cod_cci, cod_caen)
select e.cod_cci, c.cod_caen from eu e cross join (values ('4639'), ('4690'), ('5210')) c(cod_caen);

insert into tip_ies_mif (tip_ies_mif, saft_cod_miscari_active, discontinued) values
    ('Vânzare', '200', false),
    ('Casare', '210', false),
    ('Transfer între gestiuni', null, false),
    ('Donaţie (veche)', '220', true);

insert into categorie (categorie, categorie_sup) values
    ('Animale', null),
    ('Bovine', 'Animale'),
    ('Ovine', 'Animale'),
    ('Păsări de curte', 'Animale');

insert into articol (articol, cod_ean, um, proc_tva, pret_vanz_lei, tip_tratare_tva) values
    ('Garantie SGR ambalaj PET', '5940000000012', 'buc', 0, 0.5000, 'SCUTIT'),
    ('Garantie SGR ambalaj sticlă', '5940000000029', 'buc', 0, 0.5000, 'SCUTIT');

insert into drepturi_autor_reguli_calcul (regula_calcul, detalii_regula_calcul_drepturi_autor, discontinued) values
    ('R40', 'Cheltuieli forfetare 40%, impozit 10% reţinut la sursă', false),
    ('R20', 'Cheltuieli forfetare 20% (regula ''veche'')', true),
    ('CASS', 'Contribuția la sănătate pe venitul net', false);
