-- Demo: the nomenclatures behind the commercial documents: dealer types,
-- about two hundred and fifty partners with delivery points, article groups, about three
-- hundred and fifty articles, the medicines list, warehouses, cost places, document types,
-- delivery trips and two auctions with their lots.
set client_encoding = 'UTF8';
-- The work tables have no statistics: their guessed sizes would only buy JIT compilation.
set jit = off;

-- A deterministic spread of integers (the demo is the same at every load).
create function pg_temp.h(a bigint, b integer) returns integer
language sql immutable as $$ select hashint8(a * 1000003 + b) & 2147483647 $$;

-- GROSIST is not a number: the markdown of the analyses reads it as 0.
insert into tip_dealer (tip_dealer, proc_dealer, tip_politica_pret) values
    ('0', 0, 'Standard'),
    ('5', 5, 'Angro'),
    ('10', 10, 'Angro'),
    ('15', 15, 'Lanțuri'),
    ('GROSIST', 7, 'Angro');

insert into eu_punct_lucru (eu_punct_lucru, tip_punct_lucru, localit, adresa_punct_lucru, gln_pl)
values ('Farmacia Iași', 'Magazin', 'Iași', 'Bd. Ștefan cel Mare și Sfânt nr. 4', '5940000000055');

insert into magazie (magazie, den_magazie, eu_punct_lucru, gestionar, localit, adresa, tip_mag, jurnal, da_nu_pos) values
    ('M01', 'Depozit central', 'Depozit Chitila', 'FARA', 'Chitila', 'Șos. Banatului nr. 3', 'Depozit', 'J-M01', false),
    ('M02', 'Magazin Brașov', 'Magazin Brașov', 'ANA', 'Brașov', 'Bd. Eroilor nr. 7', 'Magazin', 'J-M02', true),
    ('M03', 'Magazin Cluj', 'Magazin Cluj', 'LUNG', 'Cluj-Napoca', 'Str. Memorandumului nr. 21', 'Magazin', 'J-M03', true),
    ('M04', 'Farmacia Iași', 'Farmacia Iași', 'KUV', 'Iași', 'Bd. Ștefan cel Mare și Sfânt nr. 4', 'Farmacie', 'J-M04', true),
    ('LIC', 'Galeria de licitații', 'Sediu București', 'KUV', 'București', 'Str. Ștefan cel Mare nr. 10', 'Galerie', 'J-LIC', false);
update magazie set magazie_sup = 'M01' where magazie in ('M02', 'M03');

insert into loc (loc, eu_punct_lucru, loc_detalii) values
    ('B1 Vânzări angro', 'Sediu București', 'Vânzări către firme'),
    ('B1 Logistică', 'Depozit Chitila', 'Livrări și transport'),
    ('BV Magazin', 'Magazin Brașov', 'Vânzări cu amănuntul'),
    ('CJ Magazin', 'Magazin Cluj', 'Vânzări cu amănuntul'),
    ('IS Farmacie', 'Farmacia Iași', 'Farmacie'),
    ('B2 Licitații', 'Sediu București', 'Galeria de artă'),
    ('B1', 'Sediu București', 'Sediul, fără departament');

insert into tip_doc (tip_doc, den_tip_doc, tip_doc_fel, gr_doc, stoc_intrare, stoc_iesire, urm_incasare, urm_plata,
                     incasare_b, plata_b, incasare_c, plata_c) values
    ('FactCI', 'Factură client', 'Factura', 'Facturi', false, true, true, false, false, false, false, false),
    ('B_Casa', 'Bon fiscal', 'Bon', 'Bonuri fiscale', false, true, true, false, false, false, false, false),
    ('AVZ_C', 'Aviz de însoțire client', 'Aviz', 'Avize', false, true, false, false, false, false, false, false),
    ('Cmd_C', 'Comandă client', 'Comanda', 'Comenzi', false, false, false, false, false, false, false, false),
    ('CerOfC', 'Cerere de ofertă client', 'Oferta', 'Comenzi', false, false, false, false, false, false, false, false),
    ('FactFI', 'Factură furnizor', 'Factura', 'Achiziții', true, false, false, true, false, false, false, false),
    ('NIR_Dep', 'Recepție în consignație', 'Receptie', 'Consignații', true, false, false, false, false, false, false, false),
    ('ExtrInc', 'Încasare prin bancă', 'Extras', 'Încasări', false, false, false, false, true, false, false, false),
    ('Chit', 'Chitanță', 'Chitanta', 'Încasări', false, false, false, false, false, false, true, false),
    ('OP', 'Ordin de plată', 'OP', 'Plăți', false, false, false, false, false, true, false, false),
    ('DispPl', 'Dispoziție de plată', 'Plata', 'Plăți', false, false, false, false, false, false, false, true);

-- Partners: the four of the base demo keep their rows; these complete them.
update partener set tip_dealer = '5', comisionar_default = 'ANA', data_ins = '2012-05-10'
 where partener = 'ALFA COMERȚ SRL';
update partener set data_ins = '2011-02-01' where partener in ('BETA PRODUCȚIE SA', 'GAMMA IMPORT GMBH');

-- Companies: a name from a place and an activity; the first 24 are suppliers.
insert into partener (partener, cod_cci, reg_comert_jud, reg_comert_nr, da_nu_client, da_nu_furnizor,
                      da_nu_persoana_juridica, da_nu_platitor_tva, da_nu_holding, tara, judet_ro, localit, adresa,
                      telefon, email_adr, nr_zile_scadenta_default, moneda_default, gr_partener, tip_dealer,
                      comisionar_default, politica_pret, limita_creditare_la_client, data_ins)
select x.nume,
       'RO' || (10000000 + pg_temp.h(i, 1) % 39999999)::text,
       'J' || lpad((1 + i % 40)::text, 2, '0'), (1000 + i * 37)::text,
       i > 24, i <= 24, true, true, i % 29 = 0,
       'RO', l.judet, l.localit, 'Str. ' || x.strada || ' nr. ' || (1 + i % 90)::text,
       '07' || lpad((pg_temp.h(i, 2) % 100000000)::text, 8, '0'),
       lower(o_fara_diacritice(split_part(x.nume, ' ', 1))) || i::text || '@exemplu.local',
       case when i <= 24 then 45 else (array[0, 15, 30, 30, 45, 60])[1 + i % 6] end,
       'Lei',
       case when i <= 24 then 'FURNIZORI'
            else (array['CLIENTI', 'CLIENTI', 'RETAIL', 'HORECA', 'FARMACII'])[1 + i % 5] end,
       case when i <= 24 then null
            else (array['0', '5', '10', '15', 'GROSIST', null])[1 + pg_temp.h(i, 3) % 6] end,
       case when i <= 24 then null when i % 3 = 0 then 'ANA' else 'LUNG' end,
       case when i % 7 = 0 then 'Contract' end,
       case when i > 24 then 5000 * (1 + i % 20) end,
       date '2012-01-01' + pg_temp.h(i, 4) % 4700
  from generate_series(1, 190) as i
 cross join lateral (select (array['Agro', 'Carpați', 'Dunărea', 'Mureș', 'Someș', 'Olt', 'Ceahlău', 'Bucegi',
                                   'Făgăraș', 'Retezat', 'Câmpia', 'Bărăgan', 'Delta', 'Codrii', 'Izvorul',
                                   'Stejarul', 'Bradul', 'Teiul', 'Salcâmul', 'Ghiocel', 'Mărțișor', 'Lumina',
                                   'Aurora', 'Zorile', 'Steaua', 'Vulturul', 'Șoimul', 'Cerbul', 'Zimbrul',
                                   'Miorița', 'Transilvania', 'Moldova', 'Muntenia', 'Oltenia', 'Banat',
                                   'Crișana', 'Maramureș', 'Bucovina', 'Dobrogea', 'Țara Bârsei'])[1 + (i - 1) % 40]
                            || ' '
                            || (array['Distribuție', 'Comerț', 'Impex', 'Prod', 'Market', 'Trading'])[1 + (i - 1) / 40]
                            || case when i % 9 = 0 then ' SA' else ' SRL' end as nume,
                            (array['Libertății', 'Unirii', 'Mihai Viteazu', 'Ștefan cel Mare', 'Avram Iancu',
                                   'Florilor', 'Păcii', 'Gării', 'Republicii', 'Independenței'])[1 + i % 10] as strada) x
 cross join lateral (select lo.localit, lo.judet
                       from localit lo
                      where not lo.discontinued
                      order by lo.localit
                     offset (i * 7) % 36 limit 1) l;

-- Foreign partners, in euro.
insert into partener (partener, cod_cci, da_nu_client, da_nu_furnizor, da_nu_persoana_juridica, da_nu_platitor_tva,
                      tara, localit, adresa, nr_zile_scadenta_default, moneda_default, gr_partener, tip_dealer,
                      comisionar_default, data_ins) values
    ('Donau Handel GmbH', 'DE811223344', true, false, true, false, 'DE', 'Regensburg', 'Donaustraße 12', 30, 'EUR', 'CLIENTI EXTERNI', '10', 'ANA', '2016-03-01'),
    ('Tisza Kereskedelmi Kft', 'HU12345678', true, false, true, false, 'HU', 'Szeged', 'Tisza Lajos körút 5', 30, 'EUR', 'CLIENTI EXTERNI', '5', 'ANA', '2018-09-12'),
    ('Nistru Trade SRL', 'MD1003600123456', true, false, true, false, 'MD', 'Chișinău', 'Str. Ștefan cel Mare 80', 15, 'EUR', 'CLIENTI EXTERNI', null, 'LUNG', '2020-01-20'),
    ('Bio Natura GmbH', 'DE299887766', false, true, true, false, 'DE', 'München', 'Leopoldstraße 40', 60, 'EUR', 'FURNIZORI EXTERNI', null, null, '2015-06-30'),
    ('Italia Caffè S.p.A.', 'IT01234567890', false, true, true, false, 'IT', 'Torino', 'Via Roma 1', 60, 'EUR', 'FURNIZORI EXTERNI', null, null, '2014-11-03');

-- Private persons: retail customers, auction buyers and consignors.
insert into partener (partener, cod_cci, da_nu_client, da_nu_persoana_juridica, tara, judet_ro, localit, adresa,
                      moneda_default, gr_partener, data_ins)
select x.nume, (1 + i % 2)::text || lpad((pg_temp.h(i, 5) % 1000000000000)::text, 12, '0'),
       true, false, 'RO', l.judet, l.localit, 'Str. Teilor nr. ' || i::text, 'Lei',
       case when i <= 12 then 'DEPONENȚI' else 'PERSOANE FIZICE' end,
       date '2012-01-01' + pg_temp.h(i, 6) % 4700
  from generate_series(1, 48) as i
 cross join lateral (select (array['Popescu', 'Popa', 'Dumitru', 'Stan', 'Stoica', 'Gheorghiu', 'Munteanu',
                                   'Constantin', 'Mărgărit', 'Ștefănescu', 'Țurcanu', 'Răducanu', 'Sârbu',
                                   'Bălan', 'Moldovan', 'Crăciun'])[1 + (i - 1) % 16]
                            || ' '
                            || (array['Ana', 'Mihai', 'Ioana', 'Răzvan', 'Cătălina', 'Ștefan', 'Irina', 'Tudor',
                                      'Elena', 'Andrei', 'Mădălina', 'Bogdan'])[1 + ((i - 1) * 5) % 12] as nume) x
 cross join lateral (select lo.localit, lo.judet
                       from localit lo
                      where not lo.discontinued
                      order by lo.localit
                     offset (i * 11) % 36 limit 1) l
    on conflict (partener) do nothing;

insert into partener (partener, da_nu_client, da_nu_persoana_juridica, tara, judet_ro, localit, moneda_default,
                      gr_partener, data_ins)
values ('Client persoană fizică', true, false, 'RO', 'București', 'București', 'Lei', 'PERSOANE FIZICE', '2010-01-01');

-- Delivery points of the chain and restaurant customers, with their GLN.
insert into partener_punct_lucru (partener, partener_punct_lucru, localit_punct_lucru, adresa_punct_lucru, gln_pl,
                                  telefon_pl, comisionar, gr_partener_pl, adr_pl_cod_iso_judet, adr_pl_cod_iso_tara)
select p.partener, 'Punct ' || n::text || ' ' || l.localit, l.localit,
       'Str. ' || (array['Lalelelor', 'Trandafirilor', 'Crinului', 'Zorelelor'])[n] || ' nr. ' || (10 + n)::text,
       '594' || lpad((pg_temp.h(k, n) % 10000000000)::text, 10, '0'),
       '031' || lpad((pg_temp.h(k, 10 + n) % 10000000)::text, 7, '0'),
       p.comisionar_default, p.gr_partener, 'RO-' || j.cod_judet, 'RO'
  from (select partener, comisionar_default, gr_partener, row_number() over (order by partener) as k
          from partener
         where gr_partener in ('RETAIL', 'HORECA', 'FARMACII')) p
 cross join lateral generate_series(1, 1 + (p.k % 3)::int) as n
 cross join lateral (select lo.localit, lo.judet
                       from localit lo
                      where not lo.discontinued
                      order by lo.localit
                     offset (p.k * 5 + n * 3) % 36 limit 1) l
  join judet j on j.judet = l.judet;

insert into grupa_articol (grupa_articol, den_grupa_articol, grupa_articol_sup) values
    ('Alimentare', 'Produse alimentare', null),
    ('Nealimentare', 'Produse nealimentare', null),
    ('Farmacie', 'Produse farmaceutice', null),
    ('Artă', 'Obiecte de artă', null),
    ('Servicii', 'Servicii', null),
    ('Cafea și ceai', 'Cafea și ceai', 'Alimentare'),
    ('Băcănie', 'Făinoase, zahăr, ulei, orez', 'Alimentare'),
    ('Dulciuri', 'Dulciuri și biscuiți', 'Alimentare'),
    ('Lactate', 'Lactate și brânzeturi', 'Alimentare'),
    ('Conserve', 'Conserve și dulcețuri', 'Alimentare'),
    ('Bio', 'Produse ecologice', 'Alimentare'),
    ('Curățenie', 'Detergenți și curățenie', 'Nealimentare'),
    ('Igienă', 'Igienă personală', 'Nealimentare'),
    ('Electrocasnice', 'Electrocasnice mici', 'Nealimentare'),
    ('Medicamente OTC', 'Medicamente fără prescripție', 'Farmacie'),
    ('Pictură', 'Pictură', 'Artă');

insert into cana_medicamente (cod_cnpm, cod_cim, den_produs, forma, concentr, firma, dci, ambalaj, grupa,
                              pret_rid, pret_am, tara) values
    ('W10001001', 'W10001', 'Paracetamol Carpați', 'compr.', '500 mg', 'Farmaceutica Carpați SA', 'PARACETAMOLUM', 'cutie x 20 compr.', 'N02BE01', 6.20, 7.90, 'România'),
    ('W10002001', 'W10002', 'Ibuprofen Carpați', 'compr. film.', '400 mg', 'Farmaceutica Carpați SA', 'IBUPROFENUM', 'cutie x 10 compr.', 'M01AE01', 9.10, 11.60, 'România'),
    ('W10003001', 'W10003', 'Vitamina C Dunărea', 'compr. eferv.', '1000 mg', 'Dunărea Pharma SRL', 'ACIDUM ASCORBICUM', 'tub x 20 compr.', 'A11GA01', 12.40, 15.80, 'România'),
    ('W10004001', 'W10004', 'Magneziu B6 Dunărea', 'compr.', '470 mg/5 mg', 'Dunărea Pharma SRL', 'MAGNESII LACTAS', 'cutie x 30 compr.', 'A12CC06', 14.00, 17.90, 'România'),
    ('W10005001', 'W10005', 'Sirop de tuse Ceahlău', 'sirop', '100 ml', 'Ceahlău Farm SRL', 'EXTRACTUM PLANTAE', 'flacon x 100 ml', 'R05CA10', 16.50, 21.00, 'România'),
    ('W10006001', 'W10006', 'Unguent cu gălbenele', 'unguent', '5%', 'Ceahlău Farm SRL', 'CALENDULAE FLOS', 'tub x 50 g', 'D03AX', 8.30, 10.60, 'România'),
    ('W10007001', 'W10007', 'Picături nazale Bucegi', 'pic. naz.', '0,1%', 'Bucegi Pharma SA', 'XYLOMETAZOLINUM', 'flacon x 10 ml', 'R01AA07', 10.20, 13.00, 'România'),
    ('W10008001', 'W10008', 'Aspirină Bucegi', 'compr.', '500 mg', 'Bucegi Pharma SA', 'ACIDUM ACETYLSALICYLICUM', 'cutie x 20 compr.', 'N02BA01', 7.40, 9.40, 'România');

-- Articles. Food and household goods come in three packages and two or three brands; each
-- product has a usual supplier (one of the first 24 companies) or, for medicines, only a producer.
create temp table t_produs (nr integer, produs text, grupa text, proc_tva numeric, pret numeric, greutate numeric,
                           um text, variante text[], branduri text[], taxa_verde numeric, bio boolean, cnpm text);
insert into t_produs values
    (1, 'Cafea măcinată', 'Cafea și ceai', 9, 18.50, 0.25, 'buc', array['250 g', '500 g', '1 kg'], array['Carpatina', 'Bunătăți de acasă', 'Gusturi românești'], null, false, null),
    (2, 'Cafea boabe', 'Cafea și ceai', 9, 24.00, 0.5, 'buc', array['500 g', '1 kg', '2 kg'], array['Carpatina', 'Italia Caffè'], null, false, null),
    (3, 'Ceai de mentă', 'Cafea și ceai', 9, 5.20, 0.03, 'buc', array['20 plicuri', '50 plicuri', '100 g vrac'], array['Ceaiuri de munte', 'Bunătăți de acasă'], null, false, null),
    (4, 'Ceai de mușețel', 'Cafea și ceai', 9, 5.00, 0.03, 'buc', array['20 plicuri', '50 plicuri', '100 g vrac'], array['Ceaiuri de munte', 'Bunătăți de acasă'], null, false, null),
    (5, 'Zahăr tos', 'Băcănie', 9, 4.10, 1, 'buc', array['1 kg', '5 kg', '25 kg'], array['Bărăgan', 'Gusturi românești'], null, false, null),
    (6, 'Făină albă 000', 'Băcănie', 9, 3.40, 1, 'buc', array['1 kg', '5 kg', '25 kg'], array['Bărăgan', 'Morile Moldovei', 'Gusturi românești'], null, false, null),
    (7, 'Mălai extra', 'Băcănie', 9, 3.10, 1, 'buc', array['1 kg', '5 kg', '25 kg'], array['Bărăgan', 'Morile Moldovei'], null, false, null),
    (8, 'Ulei de floarea-soarelui', 'Băcănie', 9, 7.80, 0.92, 'buc', array['1 l', '2 l', '5 l'], array['Bărăgan', 'Câmpia de aur', 'Gusturi românești'], null, false, null),
    (9, 'Orez bob lung', 'Băcănie', 9, 6.30, 1, 'buc', array['500 g', '1 kg', '5 kg'], array['Delta', 'Gusturi românești'], null, false, null),
    (10, 'Paste făinoase penne', 'Băcănie', 9, 4.60, 0.5, 'buc', array['500 g', '1 kg', '5 kg'], array['Morile Moldovei', 'Gusturi românești'], null, false, null),
    (11, 'Biscuiți cu cacao', 'Dulciuri', 9, 3.20, 0.2, 'buc', array['200 g', '400 g', '1 kg'], array['Dulcinele', 'Bunătăți de acasă'], null, false, null),
    (12, 'Ciocolată amăruie', 'Dulciuri', 9, 5.90, 0.1, 'buc', array['100 g', '250 g', '1 kg'], array['Dulcinele', 'Cofetăria Miorița'], null, false, null),
    (13, 'Napolitane cu alune', 'Dulciuri', 9, 4.40, 0.18, 'buc', array['180 g', '360 g', '1 kg'], array['Dulcinele', 'Cofetăria Miorița'], null, false, null),
    (14, 'Brânză telemea de vacă', 'Lactate', 9, 21.00, 1, 'kg', array['vrac', 'calup 500 g', 'găleată 5 kg'], array['Ferma Bucegi', 'Lactate de Țara Bârsei'], null, false, null),
    (15, 'Cașcaval afumat', 'Lactate', 9, 34.00, 1, 'kg', array['vrac', 'felii 150 g', 'roată 3 kg'], array['Ferma Bucegi', 'Lactate de Țara Bârsei'], null, false, null),
    (16, 'Iaurt grecesc', 'Lactate', 9, 3.80, 0.15, 'buc', array['150 g', '400 g', '1 kg'], array['Ferma Bucegi', 'Lactate de Țara Bârsei'], null, false, null),
    (17, 'Smântână 20%', 'Lactate', 9, 4.20, 0.2, 'buc', array['200 g', '400 g', '850 g'], array['Ferma Bucegi', 'Lactate de Țara Bârsei'], null, false, null),
    (18, 'Unt 82%', 'Lactate', 9, 8.90, 0.2, 'buc', array['200 g', '250 g', '1 kg'], array['Ferma Bucegi', 'Lactate de Țara Bârsei'], null, false, null),
    (19, 'Fasole albă boabe', 'Conserve', 9, 6.10, 0.5, 'buc', array['500 g', '1 kg', '5 kg'], array['Câmpia de aur', 'Gusturi românești'], null, false, null),
    (20, 'Mazăre verde', 'Conserve', 9, 4.30, 0.4, 'buc', array['400 g', '800 g', '3 kg'], array['Câmpia de aur', 'Gusturi românești'], null, false, null),
    (21, 'Zacuscă de vinete', 'Conserve', 9, 7.50, 0.3, 'buc', array['300 g', '500 g', '1 kg'], array['Bunătăți de acasă', 'Gusturi românești'], null, false, null),
    (22, 'Dulceață de caise', 'Conserve', 9, 8.20, 0.35, 'buc', array['350 g', '700 g', '2 kg'], array['Bunătăți de acasă', 'Livezile Argeșului'], null, false, null),
    (23, 'Miere de salcâm', 'Conserve', 9, 19.00, 0.5, 'buc', array['250 g', '500 g', '1 kg'], array['Stupina Ceahlău', 'Livezile Argeșului'], null, false, null),
    (24, 'Detergent lichid', 'Curățenie', 19, 22.00, 2, 'buc', array['1 l', '2 l', '5 l'], array['Curat', 'Spumă albă'], null, false, null),
    (25, 'Detergent pudră', 'Curățenie', 19, 18.00, 2, 'buc', array['1 kg', '3 kg', '9 kg'], array['Curat', 'Spumă albă'], null, false, null),
    (26, 'Soluție pentru geamuri', 'Curățenie', 19, 7.20, 0.5, 'buc', array['500 ml', '750 ml', '5 l'], array['Curat', 'Spumă albă'], null, false, null),
    (27, 'Burete de vase', 'Curățenie', 19, 2.10, 0.02, 'buc', array['set 3', 'set 5', 'set 10'], array['Curat', 'Spumă albă'], null, false, null),
    (28, 'Săpun lichid', 'Igienă', 19, 6.40, 0.5, 'buc', array['300 ml', '500 ml', '5 l'], array['Floare de tei', 'Spumă albă'], null, false, null),
    (29, 'Șampon cu urzică', 'Igienă', 19, 9.80, 0.4, 'buc', array['250 ml', '400 ml', '1 l'], array['Floare de tei', 'Gerovital'], null, false, null),
    (30, 'Pastă de dinți', 'Igienă', 19, 5.60, 0.1, 'buc', array['75 ml', '100 ml', '125 ml'], array['Floare de tei', 'Zâmbet'], null, false, null),
    (31, 'Hârtie igienică', 'Igienă', 19, 9.50, 1.2, 'buc', array['8 role', '16 role', '32 role'], array['Pufoasa', 'Albă ca zăpada'], null, false, null),
    (32, 'Șervețele umede', 'Igienă', 19, 4.10, 0.3, 'buc', array['20 buc', '72 buc', '120 buc'], array['Pufoasa', 'Albă ca zăpada'], null, false, null),
    (33, 'Fierbător electric', 'Electrocasnice', 19, 62.00, 1.1, 'buc', array['1,7 l', '1,7 l inox', '2 l sticlă'], array['Clasic', 'Premium'], 0.80, false, null),
    (34, 'Mixer de mână', 'Electrocasnice', 19, 95.00, 1.3, 'buc', array['300 W', '500 W', '800 W'], array['Clasic', 'Premium'], 0.80, false, null),
    (35, 'Prăjitor de pâine', 'Electrocasnice', 19, 88.00, 1.6, 'buc', array['2 felii', '4 felii', '2 felii inox'], array['Clasic', 'Premium'], 0.80, false, null),
    (36, 'Fier de călcat', 'Electrocasnice', 19, 120.00, 1.4, 'buc', array['2000 W', '2400 W', 'cu abur'], array['Clasic', 'Premium'], 0.80, false, null),
    (37, 'Aspirator fără sac', 'Electrocasnice', 19, 410.00, 5.8, 'buc', array['700 W', '900 W', 'ciclonic'], array['Clasic', 'Premium'], 0.80, false, null),
    (38, 'Ulei de măsline bio', 'Bio', 9, 38.00, 0.92, 'buc', array['500 ml', '1 l'], array['Bio Natura'], null, true, null),
    (39, 'Fulgi de ovăz bio', 'Bio', 9, 9.40, 0.5, 'buc', array['500 g', '1 kg'], array['Bio Natura'], null, true, null),
    (40, 'Suc de mere bio', 'Bio', 9, 8.60, 1, 'buc', array['750 ml', '3 l'], array['Bio Natura', 'Livezile Argeșului'], null, true, null),
    (41, 'Quinoa bio', 'Bio', 9, 21.00, 0.5, 'buc', array['500 g', '1 kg'], array['Bio Natura'], null, true, null),
    (42, 'Paracetamol 500 mg', 'Medicamente OTC', 9, 6.20, 0.03, 'cut', array['20 compr.'], array['Farmaceutica Carpați'], null, false, 'W10001001'),
    (43, 'Ibuprofen 400 mg', 'Medicamente OTC', 9, 9.10, 0.02, 'cut', array['10 compr.'], array['Farmaceutica Carpați'], null, false, 'W10002001'),
    (44, 'Vitamina C 1000 mg', 'Medicamente OTC', 9, 12.40, 0.08, 'tub', array['20 compr.'], array['Dunărea Pharma'], null, false, 'W10003001'),
    (45, 'Magneziu B6', 'Medicamente OTC', 9, 14.00, 0.05, 'cut', array['30 compr.'], array['Dunărea Pharma'], null, false, 'W10004001'),
    (46, 'Sirop de tuse', 'Medicamente OTC', 9, 16.50, 0.15, 'fl', array['100 ml'], array['Ceahlău Farm'], null, false, 'W10005001'),
    (47, 'Unguent cu gălbenele', 'Medicamente OTC', 9, 8.30, 0.06, 'tub', array['50 g'], array['Ceahlău Farm'], null, false, 'W10006001'),
    (48, 'Picături nazale', 'Medicamente OTC', 9, 10.20, 0.03, 'fl', array['10 ml'], array['Bucegi Pharma'], null, false, 'W10007001'),
    (49, 'Aspirină 500 mg', 'Medicamente OTC', 9, 7.40, 0.03, 'cut', array['20 compr.'], array['Bucegi Pharma'], null, false, 'W10008001');

create temp table t_furnizor as
select partener, row_number() over (order by partener) as k
  from partener
 where da_nu_furnizor and gr_partener = 'FURNIZORI';

insert into articol (articol, articol_id, cod_art, um, um_coresp, coef_um_coresp, um_coresp2, coef_um_coresp2,
                     proc_tva, grupa_articol, greutate_neta, greutate_bruta, taxa_verde, val_taxa_verde,
                     pret_intrare_lei, pret_vanz_lei, pret_amanunt, furnizor, producator, brand, cod_bare,
                     da_nu_discount, cod_cnpm, cod_cim, cod_certificare_bio, conts_venit, conta_venit, cod_imagine,
                     data_pret)
select x.articol, x.id, 'A' || lpad(x.id::text, 5, '0'), x.um,
       'bax', (array[6, 12, 4])[1 + x.id % 3], 'pal', 480,
       x.proc_tva, x.grupa, x.greutate, round(x.greutate * 1.08, 4),
       case when x.taxa_verde is not null then 'Electrice mici' end, x.taxa_verde,
       x.cost, round(x.cost * (1.18 + (pg_temp.h(x.id, 21) % 28) / 100.0), 2),
       round(x.cost * (1.18 + (pg_temp.h(x.id, 21) % 28) / 100.0) * (1 + x.proc_tva / 100) * 1.05, 2),
       case when x.cnpm is not null then null
            when x.brand in ('Bio Natura') then 'Bio Natura GmbH'
            when x.brand in ('Italia Caffè') then 'Italia Caffè S.p.A.'
            when x.id % 11 = 0 then null
            else (select f.partener from t_furnizor f where f.k = 1 + x.nr % 24) end,
       x.brand || case when x.cnpm is not null then ' SA' else ' Producție SRL' end,
       x.brand,
       '5940001' || lpad(x.id::text, 6, '0'),
       x.cnpm is not null or x.bio,
       x.cnpm, (select c.cod_cim from cana_medicamente c where c.cod_cnpm = x.cnpm),
       case when x.bio then 'RO-ECO-008' end,
       '707', '707.01', 'IMG' || lpad(x.id::text, 5, '0'),
       current_date - 200
  from (select row_number() over (order by p.nr, b.nb, v.nv)::integer as id, p.nr,
               p.produs || ' ' || b.brand || ' ' || v.varianta as articol,
               p.grupa, p.proc_tva, p.um, p.taxa_verde, p.bio, p.cnpm, b.brand,
               coalesce(case substring(v.varianta from '^[0-9,]+ (g|kg|ml|l)$')
                             when 'g' then 0.001 when 'ml' then 0.001 when 'kg' then 1 when 'l' then 1 end
                        * replace(substring(v.varianta from '^([0-9,]+) '), ',', '.')::numeric,
                        round(p.greutate * (array[1, 2, 4])[v.nv], 4)) as greutate,
               round(p.pret * (array[1, 1.85, 3.6])[v.nv] * (array[1, 1.12, 0.93])[b.nb], 2) as cost
          from t_produs p
         cross join lateral unnest(p.branduri) with ordinality as b(brand, nb)
         cross join lateral unnest(p.variante) with ordinality as v(varianta, nv)) x;

-- Paintings for the auctions and two services.
insert into articol (articol, articol_id, cod_art, um, proc_tva, grupa_articol, da_nu_stocabil, da_nu_discount,
                     pret_intrare_lei, pret_vanz_lei, producator, cod_imagine)
select t.titlu || ' – ' || t.tehnica, 900 + n, 'ART' || lpad(n::text, 3, '0'), 'buc', 0, 'Pictură', true, true,
       0, null, t.autor, 'IMG-ART' || n::text
  from generate_series(1, 24) as n
 cross join lateral (select (array['Peisaj de iarnă la Sinaia', 'Natură statică cu gutui', 'Portret de țărancă',
                                   'Biserica din Hărman', 'Ulița satului', 'Flori de câmp', 'Case la Balcic',
                                   'Piața din Sibiu', 'Barca pe Dunăre', 'Toamnă în Cișmigiu', 'Fântâna din curte',
                                   'Stânca din Ceahlău'])[1 + (n - 1) % 12] as titlu,
                            (array['ulei pe pânză', 'acuarelă'])[1 + (n - 1) / 12] as tehnica,
                            (array['Ion Țuculescu (atribuit)', 'Școala de la Baia Mare', 'Anonim, sec. XX',
                                   'Maria Rădulescu'])[1 + n % 4] as autor) t;

insert into articol (articol, articol_id, cod_art, um, proc_tva, grupa_articol, da_nu_stocabil, da_nu_discount,
                     pret_vanz_lei) values
    ('Transport marfă', 990, 'S001', 'km', 19, 'Servicii', false, true, 3.50),
    ('Comision licitație', 991, 'S002', 'buc', 19, 'Servicii', false, true, null);

-- Delivery trips: a morning and an afternoon route each working day of the last year.
insert into com_int (com_int, den_comanda, data_incep, data_sf, tip_com_int, loc, eu_punct_lucru,
                     ora_plecare, ora_sosire, zi_din_saptamana, data_emitere, emitent_com_int)
select 'C' || to_char(z, 'YYMMDD') || '-' || r.nr, r.ruta, z, z, 'Cursă', 'B1 Logistică', 'Depozit Chitila',
       r.plecare, r.sosire, (array['luni', 'marți', 'miercuri', 'joi', 'vineri', 'sâmbătă', 'duminică'])[extract(isodow from z)::int],
       z - 1, 'KUV'
  from generate_series(date_trunc('month', current_date) - interval '11 months', current_date + 7, interval '1 day') as g(t)
 cross join lateral (select g.t::date as z) d
 cross join (values (1, 'Chitila – Ploiești – Brașov', '06:30', '14:00'),
                    (2, 'Chitila – Pitești – Craiova', '13:00', '20:30')) as r(nr, ruta, plecare, sosire)
 where extract(isodow from z) < 6;

-- Two auctions of the last year; the consignors are the private persons of the group DEPONENȚI.
insert into licitatie (licitatie, den_licitatie, data_licitatie, magazie, proc_comision, proc_comision_deponent,
                       proc_tap, proc_tva_comision) values
    ('LIC-1', 'Licitația de pictură românească', (date_trunc('month', current_date) - interval '8 months')::date + 14,
     'LIC', 15, 10, 1, 19),
    ('LIC-2', 'Licitația de acuarele și peisaje', (date_trunc('month', current_date) - interval '2 months')::date + 9,
     'LIC', 18, 12, 1, 19);

insert into licitatie_lot (licitatie, articol, nr_lot, deponent, pret_pornire, val_rama, val_restaurare)
select case when a.articol_id <= 912 then 'LIC-1' else 'LIC-2' end,
       a.articol, a.articol_id - 900, d.partener,
       1000 + (pg_temp.h(a.articol_id, 31) % 40) * 250,
       case when a.articol_id % 3 = 0 then 150 else 0 end,
       case when a.articol_id % 5 = 0 then 400 else 0 end
  from articol a
  join (select partener, row_number() over (order by partener) as k
          from partener where gr_partener = 'DEPONENȚI') d on d.k = 1 + a.articol_id % 12
 where a.grupa_articol = 'Pictură';
