-- Demo: central banks, banks, types of bank account and the company's own accounts, one of them
-- with an IBAN that fails the check and one that operator ANA must not see.
set client_encoding = 'UTF8';

insert into banca_centrala (banca_centrala, conta_banca_centrala, format_export_op) values
    ('Banca Naţională a României', '5121', 'MT103'),
    ('Banca Centrală Europeană', '5124', 'SEPA');

insert into banca (banca, da_nu_trezorerie, banca_centrala, localit, swift, cod_bic, cod_bnr, discontinued) values
    ('Banca Demo București', false, 'Banca Naţională a României', 'București', 'AAAAROBU', 'AAAAROBUXXX', 'AAAA', false),
    ('Banca Transilvania', false, 'Banca Naţională a României', 'Cluj-Napoca', 'BTRLRO22', 'BTRLRO22XXX', 'BTRL', false),
    ('Trezoreria Sector 2', true, 'Banca Naţională a României', 'București', null, 'TREZROBU', 'TREZ', false),
    ('Casa d''Economii Ştefăneşti', false, null, 'Brașov', null, null, null, true);   -- closed bank, kept for history

insert into tip_cont_banca (tip_cont_banca, discontinued) values
    ('Curent', false),
    ('Depozit', false),
    ('Garanţie', false),
    ('Colector', true);

insert into eu_banca (banca, cont_banca, moneda, da_nu_implicit, da_nu_implicit_pos, conts, conta, jurnal, eu_punct_lucru,
                      tip_cont_banca, nr_zile_medie_an_default, zile_decalaj_dobinda_finala, partener_dividende,
                      da_nu_in_efact, discontinued) values
    ('Banca Demo București', 'RO49AAAA1B31007593840000', 'Lei', true, false, '5121', '5121.01', 'BL',
     'Sediu București', 'Curent', 365, 0, null, true, false),
    ('Banca Demo București', 'RO92AAAA1B310075938400EU', 'EUR', false, false, '5124', '5124.01', 'BV',
     'Sediu București', 'Curent', 360, 1, null, false, false),
    ('Banca Transilvania', 'RO48BTRL01301205H12345XX', 'Lei', false, true, '5121', '5121.02', 'BL',
     'Magazin Brașov', 'Curent', 365, -1, 'Brașov Trans SRL', false, false),
    ('Banca Transilvania', 'RO59BTRLEURCRT0012345601', 'EUR', false, false, '5124', '5124.02', 'BV',
     'Magazin Cluj', 'Garanţie', 360, 0, null, false, false),
    -- typed wrong once and kept: the check digits do not match
    ('Banca Transilvania', 'RO49BTRL01301205H1234599', 'Lei', false, false, '5121', '5121.03', 'BL',
     'Depozit Chitila', 'Depozit', 365, 0, null, false, false),
    ('Trezoreria Sector 2', 'RO67TREZ7005069XXX012345', 'Lei', false, false, '5121', '5121.09', 'BL',
     'Sediu București', 'Curent', 365, 0, null, false, true);

-- The card-sales account of the Brașov shop is not for ANA.
insert into emitent_eu_banca_interzis (emitent, banca, cont_banca) values
    ('ANA', 'Banca Transilvania', 'RO48BTRL01301205H12345XX');
