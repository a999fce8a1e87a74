-- 200,000 articles for the article list's benchmark, beside whatever the demo holds: names with
-- diacritics, three levels of groups, names in English for a quarter of them. Deterministic.
-- Every name carries one of 100 tokens "Q" + two letters ("Qaa" to "Qjj"), each on 2,000 articles,
-- and no other "q": a search for three letters of a token in the middle finds 1 % of the rows.
set client_min_messages = warning;

delete from articol_lang where articol like 'BA %';
delete from articol where articol like 'BA %';
delete from grupa_articol where grupa_articol like 'BG3-%';
delete from grupa_articol where grupa_articol like 'BG2-%';
delete from grupa_articol where grupa_articol like 'BG1-%';

insert into grupa_articol (grupa_articol, den_grupa_articol, grupa_articol_sup)
select 'BG1-' || g, 'Grupă principală ' || g, null from generate_series(1, 10) g;
insert into grupa_articol (grupa_articol, den_grupa_articol, grupa_articol_sup)
select 'BG2-' || g, 'Subgrupă ' || g, 'BG1-' || (1 + g % 10) from generate_series(1, 100) g;
insert into grupa_articol (grupa_articol, den_grupa_articol, grupa_articol_sup)
select 'BG3-' || g, 'Familie ' || g, 'BG2-' || (1 + g % 100) from generate_series(1, 1000) g;

insert into articol (articol, articol_id, cod_art, den_scurta, detaliu_articol, categorie, um, proc_tva,
                     discontinued, pret_intrare_lei, pret_vanz_lei, pret_amanunt, producator, brand,
                     grupa_articol, cod_bare, cod_ean, emitent)
with n as (
    select array['Făină albă','Zahăr tos','Ulei de floarea-soarelui','Brânză telemea','Pâine feliată',
                 'Mălai extra','Oțet de mere','Șuncă presată','Cașcaval afumat','Țuică de prune',
                 'Caiet dictando','Șurub M6','Cablu electric','Vopsea lavabilă','Săpun lichid'] as nume,
           array['buc','kg','l','bax','set'] as um,
           array['Țesătoria','Brânzeturi Ardeal','Oțelăria Galați','Mărțișor','Ciocârlia'] as prod,
           'abcdefghij' as litere
)
select 'BA ' || n.nume[1 + g % 15] || ' Q' || substr(n.litere, 1 + (g * 37 % 100) / 10, 1)
           || substr(n.litere, 1 + (g * 37 % 100) % 10, 1) || ' ' || lpad(g::text, 6, '0'),
       1000000 + g,
       'BA' || lpad(g::text, 7, '0'),
       left(n.nume[1 + g % 15], 20) || ' ' || g,
       case when g % 3 = 0 then 'Ambalaj ' || (1 + g % 7) || ' ' || n.um[1 + g % 5] end,
       'Categoria ' || (1 + g % 12),
       n.um[1 + g % 5],
       case g % 4 when 0 then 9 when 1 then 5 else 19 end,
       g % 10 = 0,
       round((1 + (g * 7919 % 100000) / 100.0)::numeric, 4),
       round((1.2 + (g * 7919 % 100000) / 80.0)::numeric, 4),
       round((1.5 + (g * 7919 % 100000) / 70.0)::numeric, 4),
       n.prod[1 + g % 5],
       'Marca ' || (1 + g % 40),
       'BG3-' || (1 + g % 1000),
       case when g % 10 <> 0 then '594' || lpad(g::text, 10, '0') end,
       case when g % 2 = 0 then '20' || lpad(g::text, 11, '0') end,
       'KUV'
from n, generate_series(1, 200000) g;

insert into articol_lang (articol, lang, articol_lang)
select articol, 'EN', 'Item ' || articol_id from articol where articol like 'BA %' and articol_id % 4 = 0;

analyze grupa_articol;
analyze articol;
analyze articol_lang;
