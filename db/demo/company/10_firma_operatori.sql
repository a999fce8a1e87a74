-- Demo: configuration, own company, work points, languages, operators, accounting dates.
set client_encoding = 'UTF8';

insert into config_kuv (ip_kuv_gen, port_kuv_gen, versiune_kuv, path_opfv, da_nu_ssl, da_nu_super_login,
                        cod_bare_nr_incep, cod_bare_nr_sf, mail_server, mail_port, mail_expeditor,
                        mail_subiect_confirmare_sold, mail_corp_confirmare_sold,
                        mail_subiect_instiintare_plata, mail_corp_instiintare_plata)
values ('127.0.0.1', '5432', '2.14.3', 'C:\KUV\OPFV', false, true,
        2000000000000, 2000000099999, '127.0.0.1', 2525, 'contabilitate@exemplu-distributie.local',
        'Confirmare sold',
        'Stimate partener, vă rugăm să confirmați soldul din extrasul atașat. Mulțumim!',
        'Înștiințare de plată',
        'Stimate partener, vă informăm că aveți facturi scadente neachitate. Detaliile sunt în documentul atașat.');

insert into eu (eu, cod_cci, atribut_fiscal, reg_comert, cod_caen, capital_social, tara, judet, localit, adresa,
                cod_postal, telefon, email_adr, web_adr, banca, cont_banca, administrator, director_economic,
                tip_contabilitate, da_nu_platitor_tva, da_nu_tva_la_incasare, jas_ip, jas_ip_ext)
values ('SC Exemplu Distribuție SRL', 'RO12345678', 'RO', 'J40/1234/2010', '4639', 200.00, 'RO', 'București',
        'București', 'Str. Ștefan cel Mare nr. 10, Sector 2', '020121', '021-555.01.01',
        'office@exemplu-distributie.local', 'www.exemplu-distributie.local', 'Banca Demo București',
        'RO49AAAA1B31007593840000', 'Ion Popescu', 'Maria Ionescu',
        'OMFP 1802/2014', true, false, '10.0.0.20:8080', '127.0.0.1:8080');

insert into lang (lang, den_lang, da_nu_traducere_articol) values
    ('EN', 'Engleză', true),
    ('HU', 'Maghiară', false),
    ('ENGLEZA_BRITANICA_UK', 'Engleză (Regatul Unit)', false);

insert into tip_punct_lucru (tip_punct_lucru) values ('Sediu'), ('Magazin'), ('Depozit');

insert into eu_punct_lucru (eu_punct_lucru, tip_punct_lucru, localit, adresa_punct_lucru, da_nu_pret_pe_punct_lucru,
                            cod_fiscal_punct_lucru, strada, nr_strada, cod_postal, eu_punct_lucru_procesare,
                            conts_decontari, conta_decontari, ora_modificare_pret_punct_lucru, gln_pl)
values ('Sediu București', 'Sediu', 'București', 'Str. Ștefan cel Mare nr. 10', false,
        'RO12345678', 'Str. Ștefan cel Mare', '10', '020121', null, '482', '482.01', null, '5940000000017'),
       ('Depozit Chitila', 'Depozit', 'Chitila', 'Șos. Banatului nr. 3', false,
        null, 'Șos. Banatului', '3', '077045', 'Sediu București', '482', '482.02', null, '5940000000024'),
       ('Magazin Brașov', 'Magazin', 'Brașov', 'Bd. Eroilor nr. 7', true,
        null, 'Bd. Eroilor', '7', '500007', 'Sediu București', '482', '482.03', '07:00', '5940000000031'),
       ('Magazin Cluj', 'Magazin', 'Cluj-Napoca', 'Str. Memorandumului nr. 21', true,
        null, 'Str. Memorandumului', '21', '400114', 'Magazin Brașov', '482', '482.04', '07:30', '5940000000048');

insert into eu_punct_lucru_perioade_covid (eu_punct_lucru, data_incep_covid, data_sf_covid, emitent)
values ('Magazin Cluj', '2020-03-23', '2020-05-15', 'KUV');

insert into emitent (emitent, den_emitent, eu_punct_lucru, lang, rol_win, functie, nr_zile_prezentare_doc,
                     proc_comisionar, proc_discont_emitent, moneda, email_adr, este_comisionar,
                     da_nu_adaugare_partener, da_nu_adaugare_articol, da_nu_acces_la_politica_pret,
                     da_nu_schimbare_pl, da_nu_acces_limita_creditare, da_nu_generare_op)
values ('KUV', 'Administrator KUV', 'Sediu București', null, 'ADMIN', 'Administrator', null,
        null, null, 'Lei', 'kuv@exemplu-distributie.local', false,
        false, false, false, false, false, false),
       ('ANA', 'Ana Georgescu', 'Magazin Brașov', 'EN', 'VANZARI', 'Agent vânzări', 30,
        2.50, 5.00, 'Lei', 'ana@exemplu-distributie.local', true,
        true, true, true, false, true, true),
       ('FARA', 'Operator fără drepturi', 'Depozit Chitila', null, 'VANZARI', 'Gestionar', 7,
        null, null, 'Lei', null, false,
        false, false, false, false, false, false),
       ('LUNG', 'Operator cu limbă lungă', 'Magazin Cluj', 'ENGLEZA_BRITANICA_UK', 'VANZARI', 'Casier', 15,
        null, null, 'Lei', null, false,
        false, true, false, true, false, false);

-- An operator whose language the language table does not know: no window is translated for him.
insert into emitent (emitent, den_emitent, eu_punct_lucru, lang, rol_win, functie, nr_zile_prezentare_doc,
                     da_nu_adaugare_partener, da_nu_adaugare_articol, da_nu_acces_la_politica_pret)
values ('STRAIN', 'Operator cu limbă necunoscută', 'Depozit Chitila', 'DE', 'VANZARI', 'Gestionar', 0,
        true, false, false);

-- Open accounting month: the previous calendar month; post-calculation a month behind it.
insert into aplicatie (aplicatie, den_aplicatie, data_co, data_sold_initial) values
    ('Contabilitate', 'Contabilitate generală',
        (date_trunc('month', current_date) - interval '1 month')::date, '2019-12-31'),
    ('Postcalcul', 'Postcalcul',
        (date_trunc('month', current_date) - interval '2 month')::date, '2019-12-31'),
    ('Gestiune', 'Gestiune stocuri',
        date_trunc('month', current_date)::date, '2019-12-31'),
    ('Analiza Afacere', 'Analiza afacerii', null, null);
