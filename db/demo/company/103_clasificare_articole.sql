-- Demo: the article code tables. Colours with a red code, an empty one and one that is no
-- hexadecimal code; excise codes 7, 12 and 105; green-tax classes with values over time; names
-- written with comma and cedilla letters and with an apostrophe; an inactive row in most tables.
set client_encoding = 'UTF8';

insert into um (um, um_inf, putere, da_nu_nr_etichete_cb, da_nu_cant_intreg, discontinued) values
    ('buc', null, null, true, true, false),
    ('kg', 'g', 3, false, false, false),
    ('g', null, null, false, false, false),
    ('l', 'ml', 3, false, false, false),
    ('ml', null, null, false, false, false),
    ('set', null, null, true, true, false),
    ('duz', 'buc', null, false, true, true);
insert into um (um) select distinct um from articol where um is not null on conflict do nothing;

insert into tip_chelt_pr (tip_chelt_pr, discontinued) values
    ('Transport', false), ('Taxe vamale', false), ('Comision bancar', false), ('Asigurare marfă', false),
    ('Manipulare', true);

insert into comis_vandabilitate_art (comis_vandabilitate_art, proc_comis, discontinued) values
    ('Standard', 2.50, false), ('Vânzare greoaie', 5.00, false), ('Stoc ţinut', 7.50, false),
    ('Fără comision', 0, true);

insert into tarif_vamal (poz_tarifara, den_poz_tarifara, proc_taxa_vamala, saft_poz_tarifara, discontinued) values
    ('0901 21 00', 'Cafea prăjită, nedecofeinizată', 7.50, '09012100', false),
    ('1905 31 19', 'Biscuiți dulci, acoperiți cu ciocolată', 9.00, '19053119', false),
    ('3402 20 90', 'Preparate de spălat şi curăţat', 4.00, '34022090', false),
    ('8516 71 00', 'Aparate pentru prepararea cafelei sau a ceaiului', 2.70, '85167100', false),
    ('0902 10 00', 'Ceai verde, în ambalaje de cel mult 3 kg', 3.20, '09021000', true);

insert into gr_articol_pret (gr_articol_pret, gr_articol_pret_sup, proc_abatere_pret_raft, proc_adaos_preferat, discontinued) values
    ('Raft', null, 5, 25, false),
    ('Raft premium', 'Raft', 3, 40, false),
    ('Promoţii', 'Raft', 10, 12, false),
    ('Lichidare stoc', null, 20, 0, true);

insert into gr_art_contare (gr_art_contare, conts_cump, conta_cump, conts_chelt, conta_chelt, conts_vanz, conta_vanz,
                            da_nu_stocabil, da_nu_produs) values
    ('Mărfuri', '371', '371', '607', '607', '707', '707', true, false),
    ('Produse finite', '345', '345', '711', '711', '701', '701', true, true),
    ('Servicii prestate', '628', '628', '628', '628', '704', '704', false, false);

insert into taxa_verde (taxa_verde, den_taxa_verde, temei_legal, um, discontinued) values
    ('DEEE-1', 'Echipamente de uz casnic mari', 'HG 1037/2010, anexa 1', 'buc', false),
    ('DEEE-2', 'Echipamente de uz casnic mici', 'HG 1037/2010, anexa 1', 'buc', false),
    ('BAT', 'Baterii şi acumulatori portabili', 'HG 1132/2008', 'kg', false),
    ('AMB-1', 'Ambalaje (regim vechi)', 'Legea 249/2015', 'kg', true);

insert into taxa_verde_val (taxa_verde, data_aplicare, val_taxa_verde) values
    ('DEEE-1', date '2023-01-01', 20.0000),
    ('DEEE-1', date '2024-07-01', 24.0000),
    ('DEEE-2', date '2023-01-01', 0.5000),
    ('DEEE-2', date '2024-07-01', 0.6500),
    ('BAT', date '2024-01-01', 4.0000);

insert into brand (brand, discontinued) values
    ('Ştefăneşti', false),
    ('Ţara Oaşului', false),
    ('Mărțișor', false),
    ('L''Atelier du Café', false),
    ('Brand retras', true);
insert into brand (brand) select distinct brand from articol where brand is not null on conflict do nothing;

insert into gr_articol_394 (cod_gr_articol_394, gr_articol_394, discontinued) values
    ('1', 'Cereale şi plante tehnice', false),
    ('2', 'Telefoane mobile', false),
    ('3', 'Microprocesoare', false),
    ('4', 'Console de jocuri, tablete PC şi laptopuri', false),
    ('5', 'Energie electrică', false),
    ('6', 'Certificate de emisii de gaze cu efect de seră', true);

insert into acciza (acciza_id, den_acciza, cod_acciza_ro, val_acciza_um, um, saft_acciza, conts, conta, discontinued) values
    (7, 'Bere', 'B000', 4.1000, 'l', null, '446', '446.acciza', false),
    (12, 'Vinuri liniștite', 'W200', 0, 'l', null, '446', '446.acciza', false),
    (105, 'Ţigarete', 'T400', 619.6300, 'buc', null, '446', '446.acciza', false);

-- A colour's code is its six hexadecimal digits: the colours first written by name take them.
update articol_culoare set cod_culoare = culoare_hex where cod_culoare in ('ALB', 'NEGRU', 'ROSU', 'VERDE');
update articol_culoare set den_culoare = 'Roşu aprins' where cod_culoare = 'FF0000';
insert into articol_culoare (cod_culoare, den_culoare, culoare_hex) values
    ('', 'Fără culoare', null),
    ('ZZ', 'Cod greșit d''import', null);
