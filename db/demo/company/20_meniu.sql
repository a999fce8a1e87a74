-- Demo: menu tree of "Analiza Afacere", translations and grants.
set client_encoding = 'UTF8';

-- Leaf keys are the analysis names the client opens; group keys never coincide with them.
-- The client reads four levels: a deeper item is reached only through its level-4 ancestor.
insert into menukuv (menukuv, aplicatie, menukuv_sup, scv)
select m.menukuv, 'Analiza Afacere', m.menukuv_sup, m.scv
  from (values
    -- level 1
    (1, 'Vanzari',                                              null::varchar,          10),
    (1, 'Comparative',                                          null,                   20),
    (1, 'Cumparari',                                            null,                   30),
    (1, 'Stocuri',                                              null,                   40),
    (1, 'Comenzi',                                              null,                   50),
    (1, 'Incasari si Plati',                                    null,                   60),
    (1, 'Documente Financiare',                                 null,                   70),
    (1, 'Profitabilitate',                                      null,                   80),
    (1, 'Holding',                                              null,                   90),
    (1, 'Pivot',                                                null,                  100),
    (1, 'Grafice si Jurnale',                                   null,                  110),
    (1, 'BI',                                                   null,                  120),
    (1, 'Export',                                               null,                  130),
    (1, 'Administrare',                                         null,                  140),

    -- Vanzari
    (2, 'Analiza Vanzari',                                      'Vanzari',              10),
    (2, 'Analiza Vanzari Produse',                              'Vanzari',              20),
    (2, 'Analiza Vanzari Produse (nou)',                        'Vanzari',              30),
    (2, 'Analiza Vanzari Cu Adaos',                             'Vanzari',              40),
    (2, 'Vanzari Cumulate',                                     'Vanzari',              50),
    (2, 'Vanzari pe Criterii',                                  'Vanzari',              60),
    (2, 'Vanzari Speciale',                                     'Vanzari',              70),
    (2, 'Livrari',                                              'Vanzari',              80),
    (2, 'Top Vanzari',                                          'Vanzari',              90),
    (3, 'Analiza Vanzari Produse Cumulat Articole,Parteneri',   'Vanzari Cumulate',     10),
    (3, 'Analiza Vanzari Produse Cumulat Articole,Furnizori',   'Vanzari Cumulate',     20),
    (3, 'Analiza Vanzari Cumulat pe Produse',                   'Vanzari Cumulate',     30),
    (3, 'CifraAfaceri(Fact.,Avz.)-Cumulat Articol,Partener',    'Vanzari Cumulate',     40),
    (3, 'Analiza Vanzari Cumulate pe Magazine si Produse',      'Vanzari Cumulate',     50),
    (3, 'Analiza Vanzari Produse pe Politici de Pret',          'Vanzari pe Criterii',  10),
    (3, 'Analiza Vanzari Produse pe Documente de Intrare',      'Vanzari pe Criterii',  20),
    (3, 'Analiza Vanzari pe Grupa Documente',                   'Vanzari pe Criterii',  30),
    (3, 'Analiza Vanzari Clienti pe Data Vechime Client',       'Vanzari pe Criterii',  40),
    (3, 'Analiza Vanzari cu Preturi Negociate',                 'Vanzari pe Criterii',  50),
    (3, 'Analiza Vanzari pentru ANM',                           'Vanzari Speciale',     10),
    (3, 'Analiza Vanzari Licitatii',                            'Vanzari Speciale',     20),
    (3, 'Analiza Cereri de Oferta',                             'Vanzari Speciale',     30),
    (3, 'Analiza Livrari in Perioada',                          'Livrari',              10),
    (3, 'Analiza Livrari in Perioada - intrari pe moneda',      'Livrari',              20),
    (3, 'Top Vanzari Clienti',                                  'Top Vanzari',          10),
    (3, 'Top Vanzari Furnizori',                                'Top Vanzari',          20),

    -- Comparative
    (2, 'Analiza Comparativa Vanzari (pe luni)',                'Comparative',          10),
    (2, 'Analiza Comparativa Vanzari (pe luni +val.stoc)',      'Comparative',          20),
    (2, 'Analiza Comparativa Vanzari (pe luni si parteneri)',   'Comparative',          30),
    (2, 'Analiza Comparativa Vanzari (pe zilele saptamanii)',   'Comparative',          40),

    -- Cumparari
    (2, 'Analiza Cumparari',                                    'Cumparari',            10),
    (2, 'Analiza Cumparari pe Furnizori,Articole,Activitati',   'Cumparari',            20),
    (2, 'Analiza Nir Cu Adaos',                                 'Cumparari',            30),

    -- Stocuri
    (2, 'Analiza Stoc Curent',                                  'Stocuri',              10),
    (2, 'Stoc la Data in Pret Mediu',                           'Stocuri',              20),
    (2, 'Analiza stoc curent in pret de vanzare',               'Stocuri',              30),
    (2, 'Analiza epuizare Stoc',                                'Stocuri',              40),

    -- Comenzi
    (2, 'Documente Comenzi',                                    'Comenzi',              10),
    (2, 'Incasari si Plati Comenzi',                            'Comenzi',              20),
    (2, 'Analiza Consumuri materiale pe Comenzi',               'Comenzi',              30),
    (2, 'Analiza Cheltuieli/Venituri pe Comenzi',               'Comenzi',              40),
    (3, 'Analiza Documente pe Comenzi',                         'Documente Comenzi',    10),
    (3, 'Analiza Documente pe Comenzi si Articole',             'Documente Comenzi',    20),
    (3, 'Analiza Documente si Incasari / Plati pe Comenzi',     'Documente Comenzi',    30),
    (3, 'Analiza Incasari/Plati pe Comenzi',                    'Incasari si Plati Comenzi', 10),
    (3, 'Analiza Incasari / Plati pe Comenzi',                  'Incasari si Plati Comenzi', 20),

    -- Incasari si Plati
    (2, 'Analiza Incasari/Plati',                               'Incasari si Plati',    10),
    (2, 'Analiza Facturi Emise',                                'Incasari si Plati',    20),
    (2, 'Analiza Incasari pe Comisionari',                      'Incasari si Plati',    30),
    (2, 'Rest de Incasat',                                      'Incasari si Plati',    40),
    (2, 'Analiza limita de creditare',                          'Incasari si Plati',    50),
    (3, 'Analiza Rest de Incasat/Plata',                        'Rest de Incasat',      10),
    (3, 'Analiza Rest de Incasat/Plata la data',                'Rest de Incasat',      20),
    (3, 'Analiza Rest de Incasat per/ zile de la emitere',      'Rest de Incasat',      30),
    (3, 'Analiza Rest de Incasat pe Per.Emitere Cumulat',       'Rest de Incasat',      40),
    (3, 'Analiza Rest de Incasat Comisionari,PerEmitere',       'Rest de Incasat',      50),
    (3, 'Rest pe Scadente',                                     'Rest de Incasat',      60),
    (4, 'Analiza Rest de Incasat/Plata pe perioade scadenta',   'Rest pe Scadente',     10),
    (4, 'Analiza Rest de Incasat/Plata pe scadenta cumulat',    'Rest pe Scadente',     20),

    -- Documente Financiare
    (2, 'Analiza Documente Financiare',                         'Documente Financiare', 10),
    (2, 'Analiza Documente Previzionale',                       'Documente Financiare', 20),
    (2, 'Analiza Evaluare Diferenta de Curs Realizata',         'Documente Financiare', 30),
    (2, 'Analiza relatii documente',                            'Documente Financiare', 40),
    (2, 'Analiza Tranzactii Intragrup',                         'Documente Financiare', 50),
    (2, 'Analiza Contabila',                                    'Documente Financiare', 60),

    -- Profitabilitate
    (2, 'Analiza Profitabilitate',                              'Profitabilitate',      10),
    (2, 'Analiza Profitabilitate Pe Grupe,Subgrupe,Branduri',   'Profitabilitate',      20),
    (2, 'Analiza Profit si Pierdere',                           'Profitabilitate',      30),
    (2, 'Analiza Profit Agenti Vanzare',                        'Profitabilitate',      40),
    (2, 'Analiza Cheltuieli Anuale',                            'Profitabilitate',      50),
    (2, 'Balanta Chelt/Ven Anticipate',                         'Profitabilitate',      60),
    (2, 'Centre de Cost',                                       'Profitabilitate',      70),
    (3, 'Analiza Profitabilitate pe Centre de Cost',            'Centre de Cost',       10),
    (3, 'Balanta Documente pe Centre de Cost',                  'Centre de Cost',       20),

    -- Holding
    (2, 'Analiza Holding',                                      'Holding',              10),
    (2, 'Vanzari Holding Grup',                                 'Holding',              20),
    (2, 'Stocuri Holding',                                      'Holding',              30),
    (2, 'Cumparari Holding',                                    'Holding',              40),
    (2, 'Creante Holding',                                      'Holding',              50),
    (2, 'Financiar Holding',                                    'Holding',              60),
    (3, 'Analiza Vanzari Holding',                              'Vanzari Holding Grup', 10),
    (3, 'Analiza Vanzari Produse Holding',                      'Vanzari Holding Grup', 20),
    (3, 'Analiza Adaos Holding',                                'Vanzari Holding Grup', 30),
    (3, 'Analiza Contracte Vanzari Holding',                    'Vanzari Holding Grup', 40),
    (3, 'Analiza Stoc Curent Holding',                          'Stocuri Holding',      10),
    (3, 'Analiza Stoc LaData Holding',                          'Stocuri Holding',      20),
    (3, 'Analiza Holding Stoc Fara Pret',                       'Stocuri Holding',      30),
    (3, 'Analiza Holding Stoc Fara Pret Cu Rezervari',          'Stocuri Holding',      40),
    (3, 'Analiza Cumparari Holding',                            'Cumparari Holding',    10),
    (3, 'Analiza Contracte Comandate La Furnizori Holding',     'Cumparari Holding',    20),
    (3, 'Rest de Incasat / Plata la Data',                      'Creante Holding',      10),
    (3, 'Analiza Rest de Incasat pe Contracte Holding',         'Creante Holding',      20),
    (3, 'Rest Holding',                                         'Creante Holding',      30),
    (4, 'Rest de incasat / plata la data',                      'Rest Holding',         10),
    (4, 'Rest de Incasat / Plata pe Scadente Cumulat',          'Rest Holding',         20),
    (3, 'Analiza Profit si Pierdere Holding',                   'Financiar Holding',    10),
    (3, 'Cash Flow Metoda Directa Holding',                     'Financiar Holding',    20),
    (3, 'Balanta Analitica Holding',                            'Financiar Holding',    30),
    (3, 'Analiza Istoric Cheltuieli si Venituri Holding',       'Financiar Holding',    40),
    (3, 'Analiza Documente Financiare Holding',                 'Financiar Holding',    50),

    -- Pivot
    (2, 'Analiza Evolutie Vanzari',                             'Pivot',                10),
    (2, 'Analiza Evolutie Vanzari Detaliat',                    'Pivot',                20),
    (2, 'Analiza Evolutie Vanzari si Adaos',                    'Pivot',                30),
    (2, 'Analiza Evolutie Disponibil',                          'Pivot',                40),
    (2, 'Analiza Registru Jurnal',                              'Pivot',                50),
    (2, 'Analiza Cheltuieli pe Centre de Cost',                 'Pivot',                60),
    (2, 'Turism',                                               'Pivot',                70),
    (3, 'Analiza TurismCheltVenCumulat',                        'Turism',               10),
    (3, 'Analiza Turism Profit Destinatii',                     'Turism',               20),

    -- Grafice si Jurnale
    (2, 'Grafice',                                              'Grafice si Jurnale',   10),
    (2, 'Jurnale modificari',                                   'Grafice si Jurnale',   20),
    (2, 'Jurnal Politica pret Client',                          'Grafice si Jurnale',   30),

    -- BI
    (2, 'Raportari BI',                                         'BI',                   10),
    (2, 'Administrare rapoarte BI',                             'BI',                   20),

    -- Export
    (2, 'ExportVanzariZilnice',                                 'Export',               10),
    (2, 'Export XML cu vanzari la Dizeruzu',                    'Export',               20),

    -- Administrare; the archive branch is five levels deep
    (2, 'Stergere Preturi (Partener Articol)',                  'Administrare',         10),
    (2, 'Arhiva',                                               'Administrare',         20),
    (3, 'Arhiva Rapoarte',                                      'Arhiva',               10),
    (4, 'Nivel 4',                                              'Arhiva Rapoarte',      10),
    (5, 'Nivel 5',                                              'Nivel 4',              10)
  ) as m(nivel, menukuv, menukuv_sup, scv)
 order by m.nivel, m.menukuv_sup nulls first, m.scv;

-- Menu of another application: not part of this module's tree.
insert into menukuv (menukuv, aplicatie, menukuv_sup, scv) values
    ('Documente', 'Gestiune', null, 10),
    ('Facturi', 'Gestiune', 'Documente', 10);

-- 'Rest de Incasat' and 'Creante Holding' share their English caption.
insert into menukuv_lang (menukuv, aplicatie, lang, menukuv_lang)
select t.menukuv, 'Analiza Afacere', t.lang, t.den
  from (values
    ('Vanzari',                                 'EN', 'Sales'),
    ('Comparative',                             'EN', 'Comparisons'),
    ('Cumparari',                               'EN', 'Purchases'),
    ('Stocuri',                                 'EN', 'Stock'),
    ('Comenzi',                                 'EN', 'Orders'),
    ('Incasari si Plati',                       'EN', 'Receipts and Payments'),
    ('Documente Financiare',                    'EN', 'Financial Documents'),
    ('Profitabilitate',                         'EN', 'Profitability'),
    ('Holding',                                 'EN', 'Holding'),
    ('Pivot',                                   'EN', 'Pivot Tables'),
    ('Grafice si Jurnale',                      'EN', 'Charts and Logs'),
    ('BI',                                      'EN', 'Business Intelligence'),
    ('Export',                                  'EN', 'Export'),
    ('Administrare',                            'EN', 'Administration'),
    ('Vanzari Cumulate',                        'EN', 'Cumulative Sales'),
    ('Rest de Incasat',                         'EN', 'Outstanding Balances'),
    ('Creante Holding',                         'EN', 'Outstanding Balances'),
    ('Stocuri Holding',                         'EN', 'Holding Stock'),
    ('Analiza Vanzari',                         'EN', 'Sales Analysis'),
    ('Analiza Vanzari Produse',                 'EN', 'Product Sales Analysis'),
    ('Top Vanzari Clienti',                     'EN', 'Top Customers'),
    ('Analiza Stoc Curent',                     'EN', 'Current Stock Analysis'),
    ('Analiza epuizare Stoc',                   'EN', 'Stock Depletion Analysis'),
    ('Analiza Cumparari',                       'EN', 'Purchase Analysis'),
    ('Analiza Incasari/Plati',                  'EN', 'Receipts/Payments Analysis'),
    ('Analiza Rest de Incasat/Plata',           'EN', 'Outstanding Receivables/Payables'),
    ('Analiza Contabila',                       'EN', 'Accounting Entries Analysis'),
    ('Analiza Profitabilitate',                 'EN', 'Profitability Analysis'),
    ('Analiza Holding',                         'EN', 'Holding Analysis'),
    ('Raportari BI',                            'EN', 'BI Reports'),
    ('Grafice',                                 'EN', 'Charts'),
    ('Jurnale modificari',                      'EN', 'Change Logs'),
    ('Vanzari',                                 'ENGLEZA_BRITANICA_UK', 'Sales (UK)'),
    ('Stocuri',                                 'HU',  'Készlet')
  ) as t(menukuv, lang, den);

-- KUV and ANA: every item (KUV without 'Nivel 5', which the client never reads anyway).
insert into emitent_menukuv (emitent, aplicatie, menukuv)
select e.emitent, m.aplicatie, m.menukuv
  from emitent e
 cross join menukuv m
 where e.emitent in ('KUV', 'ANA')
   and m.aplicatie = 'Analiza Afacere'
   and not (e.emitent = 'KUV' and m.menukuv = 'Nivel 5');

-- LUNG: the sales and stock subtrees only, groups included.
insert into emitent_menukuv (emitent, aplicatie, menukuv)
with recursive sub as (
    select m.menukuv, m.aplicatie
      from menukuv m
     where m.aplicatie = 'Analiza Afacere'
       and m.menukuv_sup is null
       and m.menukuv in ('Vanzari', 'Stocuri')
    union all
    select c.menukuv, c.aplicatie
      from menukuv c
      join sub p on p.menukuv = c.menukuv_sup and p.aplicatie = c.aplicatie
)
select 'LUNG', s.aplicatie, s.menukuv
  from sub s;

insert into emitent_menukuv (emitent, aplicatie, menukuv) values
    ('KUV', 'Gestiune', 'Documente'),
    ('KUV', 'Gestiune', 'Facturi');
