-- Demo: menu tree of "Analiza Afacere", translations and grants.
set client_encoding = 'UTF8';

insert into menukuv (menukuv, aplicatie, menukuv_sup, scv)
select m.menukuv, 'Analiza Afacere', m.menukuv_sup, m.scv
  from (values
    -- top level
    ('Vanzari',                                             null::varchar,          10),
    ('Stocuri',                                             null,                   20),
    ('Cumparari',                                           null,                   30),
    ('Incasari si Plati',                                   null,                   40),
    ('Contabilitate si Profitabilitate',                    null,                   50),
    ('Holding',                                             null,                   60),
    ('Rapoarte',                                            null,                   70),
    ('Administrare',                                        null,                   80),
    -- groups
    ('Comparative Vanzari',                                 'Vanzari',              40),
    ('Evolutie Vanzari',                                    'Vanzari',              50),
    ('Rest de Incasat',                                     'Incasari si Plati',    30),
    ('Rest pe Scadente',                                    'Rest de Incasat',      30),
    ('Holding Stocuri',                                     'Holding',              20),
    -- Vanzari
    ('Analiza Vanzari',                                     'Vanzari',              10),
    ('Analiza Vanzari Produse',                             'Vanzari',              20),
    ('Analiza Vanzari Cu Adaos',                            'Vanzari',              30),
    ('Top Vanzari Clienti',                                 'Vanzari',              60),
    ('Analiza Comparativa Vanzari (pe luni)',               'Comparative Vanzari',  10),
    ('Analiza Comparativa Vanzari (pe luni si parteneri)',  'Comparative Vanzari',  20),
    ('Analiza Comparativa Vanzari (pe zilele saptamanii)',  'Comparative Vanzari',  30),
    ('Analiza Evolutie Vanzari',                            'Evolutie Vanzari',     10),
    ('Analiza Evolutie Vanzari Detaliat',                   'Evolutie Vanzari',     20),
    -- Stocuri
    ('Analiza Stoc Curent',                                 'Stocuri',              10),
    ('Stoc la Data in Pret Mediu',                          'Stocuri',              20),
    ('Analiza stoc curent in pret de vanzare',              'Stocuri',              30),
    ('Analiza epuizare Stoc',                               'Stocuri',              40),
    -- Cumparari
    ('Analiza Cumparari',                                   'Cumparari',            10),
    ('Analiza Nir Cu Adaos',                                'Cumparari',            20),
    ('Top Vanzari Furnizori',                               'Cumparari',            30),
    -- Incasari si Plati
    ('Analiza Incasari/Plati',                              'Incasari si Plati',    10),
    ('Analiza Facturi Emise',                               'Incasari si Plati',    20),
    ('Analiza limita de creditare',                         'Incasari si Plati',    40),
    ('Analiza Rest de Incasat/Plata',                       'Rest de Incasat',      10),
    ('Analiza Rest de Incasat/Plata la data',               'Rest de Incasat',      20),
    ('Analiza Rest de Incasat/Plata pe perioade scadenta',  'Rest pe Scadente',     10),
    ('Analiza Rest de Incasat/Plata pe scadenta cumulat',   'Rest pe Scadente',     20),
    -- Contabilitate si Profitabilitate
    ('Analiza Contabila',                                   'Contabilitate si Profitabilitate', 10),
    ('Analiza Profitabilitate',                             'Contabilitate si Profitabilitate', 20),
    ('Analiza Profit si Pierdere',                          'Contabilitate si Profitabilitate', 30),
    -- Holding
    ('Analiza Holding',                                     'Holding',              10),
    ('Analiza Vanzari Holding',                             'Holding',              30),
    ('Rest de incasat / plata la data',                     'Holding',              40),
    ('Analiza Stoc Curent Holding',                         'Holding Stocuri',      10),
    ('Analiza Holding Stoc Fara Pret',                      'Holding Stocuri',      20),
    -- Rapoarte
    ('Grafice',                                             'Rapoarte',             10),
    ('Raportari BI',                                        'Rapoarte',             20),
    ('Jurnale modificari',                                  'Rapoarte',             30),
    ('Jurnal Politica pret Client',                         'Rapoarte',             40),
    -- Administrare
    ('Administrare rapoarte BI',                            'Administrare',         10),
    ('Stergere Preturi (Partener Articol)',                 'Administrare',         20),
    ('ExportVanzariZilnice',                                'Administrare',         30)
  ) as m(menukuv, menukuv_sup, scv)
 order by m.menukuv_sup nulls first, m.scv;

-- Menu of another application: not part of this module's tree.
insert into menukuv (menukuv, aplicatie, menukuv_sup, scv) values
    ('Documente', 'Gestiune', null, 10),
    ('Facturi', 'Gestiune', 'Documente', 10);

insert into menukuv_lang (menukuv, aplicatie, lang, menukuv_lang)
select t.menukuv, 'Analiza Afacere', t.lang, t.den
  from (values
    ('Vanzari',                                 'EN', 'Sales'),
    ('Stocuri',                                 'EN', 'Stock'),
    ('Cumparari',                               'EN', 'Purchases'),
    ('Incasari si Plati',                       'EN', 'Receipts and Payments'),
    ('Contabilitate si Profitabilitate',        'EN', 'Accounting and Profitability'),
    ('Rapoarte',                                'EN', 'Reports'),
    ('Comparative Vanzari',                     'EN', 'Sales Comparisons'),
    ('Rest de Incasat',                         'EN', 'Outstanding Balances'),
    ('Analiza Vanzari',                         'EN', 'Sales Analysis'),
    ('Analiza Vanzari Produse',                 'EN', 'Product Sales Analysis'),
    ('Analiza Stoc Curent',                     'EN', 'Current Stock Analysis'),
    ('Analiza Cumparari',                       'EN', 'Purchase Analysis'),
    ('Analiza Incasari/Plati',                  'EN', 'Receipts/Payments Analysis'),
    ('Analiza Rest de Incasat/Plata',           'EN', 'Outstanding Receivables/Payables'),
    ('Analiza Contabila',                       'EN', 'Accounting Entries Analysis'),
    ('Grafice',                                 'EN', 'Charts'),
    ('Jurnale modificari',                      'EN', 'Change Logs'),
    ('Vanzari',                                 'ENGLEZA_BRITANICA_UK', 'Sales (UK)'),
    ('Stocuri',                                 'HU',  'Készlet')
  ) as t(menukuv, lang, den);

-- KUV and ANA: every item; LUNG: sales and stock only (groups below the top level are not granted).
insert into emitent_menukuv (emitent, aplicatie, menukuv)
select e.emitent, m.aplicatie, m.menukuv
  from emitent e
 cross join menukuv m
 where e.emitent in ('KUV', 'ANA')
   and m.aplicatie = 'Analiza Afacere';

insert into emitent_menukuv (emitent, aplicatie, menukuv)
select 'LUNG', m.aplicatie, m.menukuv
  from menukuv m
 where m.aplicatie = 'Analiza Afacere'
   and (m.menukuv in ('Vanzari', 'Stocuri')
        or m.menukuv_sup in ('Vanzari', 'Stocuri', 'Comparative Vanzari', 'Evolutie Vanzari'))
   and m.menukuv not in ('Comparative Vanzari', 'Evolutie Vanzari');

insert into emitent_menukuv (emitent, aplicatie, menukuv) values
    ('KUV', 'Gestiune', 'Documente'),
    ('KUV', 'Gestiune', 'Facturi');
