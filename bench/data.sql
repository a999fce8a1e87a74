-- A million sales lines for the benchmarks: texts with diacritics, dates, exact numerics, integers.
-- Deterministic: the same rows on every run.
set client_min_messages = warning;
select setseed(0.42);

drop table if exists bench_vanzari;
create unlogged table bench_vanzari as
with n as (
    select array['Alba','Arad','Argeș','Bacău','Bihor','Bistrița-Năsăud','Botoșani','Brăila','Brașov',
                 'București','Buzău','Călărași','Caraș-Severin','Cluj','Constanța','Covasna','Dâmbovița',
                 'Dolj','Galați','Giurgiu','Gorj','Harghita','Hunedoara','Ialomița','Iași','Ilfov',
                 'Maramureș','Mehedinți','Mureș','Neamț','Olt','Prahova','Sălaj','Satu Mare','Sibiu',
                 'Suceava','Teleorman','Timiș','Tulcea','Vâlcea','Vaslui','Vrancea'] as judete,
           array['Câmpulung','Râmnicu Sărat','Târgu Jiu','Sfântu Gheorghe','Piatra Neamț','Mediaș',
                 'Făget','Hârlău','Târgoviște','Băile Herculane','Șimleu Silvaniei','Zărnești'] as localitati,
           array['SC Țesătoria','SC Brânzeturi','SC Pâine și Lapte','SC Oțelăria','SC Grădina Ștefan',
                 'SC Mărțișor','SC Ciocârlia','SC Făgăraș Impex'] as firme,
           array['Făină albă','Zahăr tos','Ulei de floarea-soarelui','Brânză telemea','Pâine feliată',
                 'Mălai extra','Oțet de mere','Șuncă presată','Cașcaval afumat','Țuică de prune'] as articole,
           array['Ștefănescu Ioana','Bălănescu Mihai','Țurcanu Ana','Măgureanu Dan','Vîlcu Elena',
                 'Pârvu Radu','Brătianu Ion','Ciobanu Mărioara','Iordache Sânziana','Rădulescu Tudor'] as agenti,
           array['buc','kg','l','bax','set'] as um,
           array['Depozit Central','Depozit Nord','Depozit Sud','Magazin Brăila','Magazin Iași',
                 'Magazin Timișoara','Magazin Cluj-Napoca','Tranzit'] as gestiuni
), r as (
    select g,
           1 + (random() * 19999)::int as c,
           1 + (random() * 49999)::int as a,
           round((random() * 100)::numeric, 4) as cantitate,
           round((random() * 500)::numeric, 4) as pret,
           random() as x
    from generate_series(1, 1000000) g
)
select r.g::bigint                                                          as id,
       (100000 + r.g / 4)::int                                              as nr_document,
       date '2023-01-01' + (r.g % 730)                                      as data_document,
       case when r.x < 0.05 then null else date '2023-01-01' + (r.g % 730) + 30 end as data_scadenta,
       r.c                                                                  as cod_client,
       n.firme[1 + r.c % 8] || ' ' || (r.c / 8) || ' SRL'                   as client,
       n.judete[1 + (r.c / 3) % 42]                                         as judet,
       n.localitati[1 + r.c % 12]                                           as localitate,
       'Agent ' || n.agenti[1 + r.c % 10]                                   as agent,
       'ART' || lpad(r.a::text, 6, '0')                                     as cod_articol,
       n.articole[1 + r.a % 10] || ' ' || (r.a % 500) || ' g'               as articol,
       n.um[1 + r.a % 5]                                                    as um,
       n.gestiuni[1 + r.g % 8]                                              as gestiune,
       r.cantitate::numeric(18,4)                                           as cantitate,
       r.pret::numeric(18,4)                                                as pret_unitar,
       round(r.cantitate * r.pret, 2)::numeric(18,2)                        as valoare,
       round(r.cantitate * r.pret * 0.19, 2)::numeric(18,2)                 as tva,
       (round(r.cantitate * r.pret, 2) + round(r.cantitate * r.pret * 0.19, 2))::numeric(18,2) as total,
       case when r.x < 0.3 then null else round(r.cantitate * r.pret * 0.05, 2) end::numeric(18,2) as discount,
       (r.g % 90)::int                                                      as zile_intarziere
from r, n;

vacuum analyze bench_vanzari;
