-- Demo rows of the pivot analyses: the direct documents' types and accounts, a sales agent,
-- offer requests with and without a destination document, and the journal register of the sales.

insert into tip_doc (tip_doc, den_tip_doc, tip_doc_fel, gr_doc, stoc_intrare, stoc_iesire, urm_incasare, urm_plata) values
    ('AVZ_F', 'Aviz furnizor', 'Aviz', 'Achiziții', true, false, false, true),
    ('FactINT', 'Factură internă', 'Factura', 'Facturi', false, false, true, false)
on conflict (tip_doc) do nothing;

update tip_doc set da_nu_direct = true where tip_doc in ('ExtrInc', 'Chit', 'OP', 'DispPl');

insert into cont_fix (conts, functionalitate_conts) values
    ('401', 'Turism Furnizori'),
    ('4111', 'Turism Clienti');

insert into agent_vanzare (emitent, proc_adaos_comercial) values ('KUV', 20);

-- Two offer requests of the operator KUV on the day of the newest invoice: the first became an
-- order (its destination, with a guaranteed markup of 25% and the stock price in cant_refuzata).
with z as (select max(data_doc) as zi from doc where tip_doc = 'FactCI'),
     a as (select articol from articol where da_nu_stocabil order by articol limit 1),
     p as (select partener from partener order by partener limit 1)
insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, emitent, data_listare)
select z.zi, 'CerOfC', n, p.partener, 'Lei', 1, 'KUV', z.zi from z, p, (values ('CO1'), ('CO2')) v(n);

insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, proc_discont_emitent, cant_refuzata)
select d.data_doc, d.tip_doc, d.nr_doc, 1, (select articol from articol where da_nu_stocabil order by articol limit 1),
       2, 100, 19, 10, case when d.nr_doc = 'CO1' then 60 end
  from doc d where d.tip_doc = 'CerOfC' and d.nr_doc in ('CO1', 'CO2');

update doc d
   set val_mon_marfa = l.marfa, val_mon_tva = l.tva, val_mon = l.marfa + l.tva
  from (select data_doc, tip_doc, nr_doc, sum(round(cant * pret, 2)) as marfa,
               sum(round(cant * pret * proc_tva / 100, 2)) as tva
          from doc_poz group by 1, 2, 3) l
 where (l.data_doc, l.tip_doc, l.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc)
   and d.tip_doc = 'CerOfC' and d.nr_doc in ('CO1', 'CO2');

insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, emitent, proc_gar, data_doc_baza, tip_doc_baza, nr_doc_baza)
select d.data_doc + 1, 'Cmd_C', 'CMDCO1', d.partener, 'Lei', 1, 'KUV', 25, d.data_doc, d.tip_doc, d.nr_doc
  from doc d where d.tip_doc = 'CerOfC' and d.nr_doc = 'CO1';

-- The journal register of the invoices: registered on the day after the document.
insert into reg_jurnal (data_reg_jurnal, data_doc, tip_doc, nr_doc, conts_db, conta_db, conts_cr, conta_cr, valoare_lei, explicatie)
select d.data_doc + 1, d.data_doc, d.tip_doc, d.nr_doc, '4111', null, '707', null,
       round(d.val_mon_marfa * d.curs, 2), 'Factura ' || d.nr_doc
  from doc d where d.tip_doc = 'FactCI' and d.data_anulare is null;
