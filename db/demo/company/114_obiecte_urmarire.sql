-- Demo cost and revenue groups, cost objects with their classes, fixed assets (one disposed of)
-- and beneficiary tax types.
set client_encoding = 'UTF8';

insert into gr_chelt_ven_postc (gr_chelt_ven_postc, gr_chelt_ven_postc_sup, da_nu_chelt_postc, activitate,
                                proc_deductibilitate, detalii_gr_chelt_ven_postc, ordonare, discontinued) values
    ('CHELTUIELI', null, true, null, null, 'Toate cheltuielile', 1, false),
    ('VENITURI', null, false, null, null, 'Toate veniturile', 2, false),
    ('LOGISTICA', 'CHELTUIELI', true, 'Logistica', 100, 'Transport și depozitare', 10, false),
    ('MKT_OP', 'CHELTUIELI', true, 'Comerț', 100, 'Marketing operațional', 11, false),
    ('REGIE', 'CHELTUIELI', true, null, 50, 'Cheltuieli generale de regie', 12, false),
    ('VANZARI_MARFA', 'VENITURI', false, 'Retail', null, 'Vânzări de mărfuri', 20, false),
    ('ARHIVĂ', 'CHELTUIELI', true, null, null, 'Grupă veche', 99, true);

insert into tip_obiect_urm_chelt (tip_obiect_urm_chelt, den_tip_obiect_urm_chekt, tarif, moneda, emitent_ultima_modif,
                                  data_ultima_modif, discontinued) values
    ('AUTO', 'Autovehicule', 1.85, 'Lei', 'KUV', current_date - 30 + time '09:15', false),
    ('UTILAJ', 'Utilaje de producție', 42.50, 'Lei', 'KUV', current_date - 30 + time '09:20', false),
    ('STIVUITOR', 'Stivuitoare', 12.00, 'EUR', 'KUV', current_date - 10 + time '14:05', false);

insert into tip_obiect_urm_chelt_grupa (tip_obiect_urm_chelt_grupa, discontinued) values
    ('Transport', false), ('Depozit', false), ('Vechi', true);
insert into tip_obiect_urm_chelt_subgrupa (tip_obiect_urm_chelt_subgrupa, discontinued) values
    ('Marfă', false), ('Persoane', false), ('Manipulare', false);

insert into mifix (nr_inv, den_mif, gr_mif, stare_mif, cod_locm, respons_mif, loc_chelt_postcalc, gr_chelt_ven_postc,
                   com_int, producator, data_doc_ies) values
    (1001, 'Autoutilitară Dacia Logan Van B-101-KUV', '2.3.2.1.1', 'În funcțiune', 'B1', 'Pop Ion', 'B1 Logistică',
     'LOGISTICA', null, 'Dacia', null),
    (1002, 'Stivuitor electric 1,6 t', '2.2.8', 'În funcțiune', 'B1', 'Lung Ana', 'B1 Depozit ţesături', 'LOGISTICA',
     null, 'Linde', null),
    (1003, 'Autoturism vândut', '2.3.2.1.1', 'Casat', 'B1', 'Pop Ion', 'B1 Vânzări angro', 'REGIE', null, 'Škoda',
     current_date - 200),
    (100000000000123, 'Rafturi metalice depozit', '2.2.9', 'În funcțiune', 'B1', 'Lung Ana', 'B1 Logistică', 'LOGISTICA',
     null, 'Mecalux', null);

insert into obiect_urm_chelt (nr_obiect, conts_urm_chelt, conta_urm_chelt, tip_obiect_urm_chelt, tarif,
                              tip_obiect_urm_chelt_grupa, tip_obiect_urm_chelt_subgrupa, magazie, loc, com_int,
                              gr_chelt_ven_postc, nr_inv, den_obiect, partener, emitent, coordonata_left,
                              coordonata_top, discontinued) values
    ('B-101-KUV', '6022', '6022.01', 'AUTO', 1.85, 'Transport', 'Marfă', 'M01', 'B1 Logistică', null, 'LOGISTICA', 1001,
     'Dacia Logan Van, livrări București', null, 'KUV', 10, 20, false),
    ('STIV-01', null, null, 'STIVUITOR', 12.00, 'Depozit', 'Manipulare', 'M01', 'B1 Depozit ţesături', null,
     'LOGISTICA', 1002, 'Stivuitor electric', null, 'KUV', 40, 20, false),
    ('B-77-OLD', null, null, 'AUTO', 1.60, 'Vechi', 'Persoane', null, 'B1 Vânzări angro', null, 'REGIE', 1003,
     'Autoturism vândut', null, 'KUV', null, null, true);

insert into tip_benef_taxe (tip_benef_taxe, discontinued) values
    ('Persoana juridica', false), ('Persoana fizica', false), ('Nerezident', false), ('Scutit', true);
