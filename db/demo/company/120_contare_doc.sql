-- Demo: the accounting entries of the customer invoices (the revenue and the VAT of each line),
-- a few of them wrong in the open accounting month, the document types' default accounts and a
-- euro deposit maturing in that month.
set client_encoding = 'UTF8';
set jit = off;

insert into capitol_bugetar (capitol_bugetar, den_capitol_bugetar) values
    ('20.01', 'Bunuri și servicii'),
    ('33.10', 'Venituri din prestări de servicii')
on conflict do nothing;

insert into conta (conts, conta, moneda, den_conta) values
    ('707', '707.01', 'Lei', 'Venituri din vânzarea mărfurilor'),
    ('4427', '4427.01', 'Lei', 'TVA colectată')
on conflict do nothing;
update conta set capitol_bugetar = '33.10' where conts = '707' and conta = '707.01';

insert into conta_lang (conts, conta, lang, den_conta_lang) values
    ('411', '411.01', 'engleza', 'Domestic customers'),
    ('707', '707.01', 'engleza', 'Revenue from sale of goods'),
    ('4427', '4427.01', 'engleza', 'Output VAT')
on conflict do nothing;

update tip_doc set conts_db_implicit = '411', conta_db_implicit = '411.01',
                   conts_cr_implicit = '707', conta_cr_implicit = '707.01'
 where tip_doc = 'FactCI';

-- Each invoice line: the customer against the revenue, and against the VAT.
insert into doc_contare (data_doc, tip_doc, nr_doc, scv, explicatie, valoare_lei, partener, conts_db, conta_db,
                         conts_cr, conta_cr, jurnal, aplicatie, proc_tva, data_contare, articol)
select dp.data_doc, dp.tip_doc, dp.nr_doc, dp.scv, e.explicatie,
       case when e.tva then round(dp.cant * dp.pret * d.curs * dp.proc_tva / 100, 2)
            else round(dp.cant * dp.pret * d.curs, 2) end,
       d.partener, '411', '411.01', e.conts, e.conta, 'VZ', 'Vanzari',
       case when e.tva then dp.proc_tva end, d.data_emitere, dp.articol
  from doc d
  join doc_poz dp on dp.data_doc = d.data_doc and dp.tip_doc = d.tip_doc and dp.nr_doc = d.nr_doc
 cross join (values (false, 'Venit marfa', '707', '707.01'), (true, 'TVA colectata', '4427', '4427.01'))
            as e(tva, explicatie, conts, conta)
 where d.tip_doc = 'FactCI' and d.data_anulare is null;

-- Wrong entries in the open accounting month: an account missing from the chart, an entry
-- without its credit account, an unbalanced document and an entry without a journal.
with m as (
    select d.data_doc, d.tip_doc, d.nr_doc, row_number() over (order by d.data_doc, d.nr_doc) as k
      from doc d
      join aplicatie a on a.aplicatie = 'Contabilitate'
     where d.tip_doc = 'FactCI' and d.data_anulare is null
       and d.data_doc between a.data_co and (date_trunc('month', a.data_co) + interval '1 month - 1 day')::date
       and exists (select 1 from doc_contare c where c.data_doc = d.data_doc and c.tip_doc = d.tip_doc and c.nr_doc = d.nr_doc)
)
insert into doc_contare (data_doc, tip_doc, nr_doc, scv, explicatie, valoare_lei, conts_db, conta_db, conts_cr, conta_cr,
                         valoare_db, valoare_cr, jurnal, aplicatie)
select m.data_doc, m.tip_doc, m.nr_doc, null, x.explicatie, x.valoare, x.conts_db, x.conta_db, x.conts_cr, x.conta_cr,
       x.valoare_db, x.valoare_cr, x.jurnal, 'Vanzari'
  from m
  join (values (1, 'Discount acordat', 10.00, '709', '709.99', '411', '411.01', null::numeric, null::numeric, 'VZ'),
               (2, 'Transport refacturat', 25.00, '411', '411.01', null, null, null, null, 'VZ'),
               (3, 'Diferenta de curs', 5.00, '411', '411.01', '707', '707.01', 5.00, 4.00, 'VZ'),
               (4, 'Ambalaje', 3.00, '411', '411.01', '707', '707.01', null, null, null))
       as x(k, explicatie, valoare, conts_db, conta_db, conts_cr, conta_cr, valoare_db, valoare_cr, jurnal)
    on x.k = m.k;

-- A euro deposit maturing in the open accounting month, made from one fund.
insert into depozit_bancar (banca, moneda, valoare, proc_dobanda, data_constituire, data_scadenta)
select 'Banca Transilvania', 'EUR', 50000, 2.5, a.data_co - 90, a.data_co + 14
  from aplicatie a where a.aplicatie = 'Contabilitate';
insert into depozit_bancar_fond (id_depozit, fond_finantare_depozit, valoare)
select id_depozit, 'Fond propriu', 50000 from depozit_bancar;

analyze doc_contare;
