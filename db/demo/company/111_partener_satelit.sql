-- A few rows around two partners.

insert into partener_contact (partener, scv, persoana_contact, functie, telefon, email_adr, data_ins, discontinued) values
    ('Agro Market SRL', 1, 'Ioana Popescu', 'Achiziții', '0722 111 222', 'ioana.popescu@agromarket.ro', '2024-02-01', false),
    ('Agro Market SRL', 2, 'Mihai Ștefănescu', 'Contabil', '0733 444 555', 'contabilitate@agromarket.ro', '2024-02-01', false);

insert into partener_delegat (partener, nume, ci_serie, ci_nr, ci_elib, transport_mijloc, transport_nr) values
    ('Agro Market SRL', 'Vasile Țurcanu', 'IS', '123456', 'SPCLEP Iași', 'Autoutilitară', 'IS-12-AGM');

insert into partener_eu_banca (partener, banca, cont_banca)
select 'Agro Market SRL', banca, cont_banca from eu_banca where banca = 'Banca Demo București' and da_nu_implicit limit 1;

insert into part_mon_conta (partener, moneda, conts_client, conta_client, conts_furn, conta_furn, conts_avzf, conta_avzf) values
    ('Agro Market SRL', 'Lei', '411', '411.01', '401', '401.01', '408', '408.01');

insert into partener_cifra_afaceri (partener, data_schimbare_plafon, da_nu_tva_la_incasare, cifra_afaceri) values
    ('Agro Market SRL', '2023-01-01', false, 4500000),
    ('Agro Market SRL', '2024-01-01', true, 3800000);

insert into clienti_nesolvabili (partener, obs, emitent, data_ins) values
    ('Tipografia Nord SRL', 'Plăți întârziate peste 90 de zile în 2023', 'KUV', '2024-03-15');
