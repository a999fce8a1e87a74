-- Demo: negotiated prices of some legal-person customers for articles they bought in lei in the
-- last month: agreed at the last invoice price, below it, and one entered without a price yet.
set client_encoding = 'UTF8';

insert into partener_articol (partener, articol, pret_la_client_lei, emitent, data_pret, moneda, curs)
select x.partener, x.articol,
       case x.k % 5 when 0 then x.pret when 1 then x.pret when 2 then round(x.pret * 0.95, 2) when 3 then round(x.pret * 0.9, 2) end,
       'KUV', current_date - 60, 'Lei', 1
  from (select y.*, row_number() over (order by y.partener, y.articol) as k
          from (select distinct on (d.partener, dp.articol) d.partener, dp.articol, dp.pret
                  from doc d
                  join doc_poz dp on dp.data_doc = d.data_doc and dp.tip_doc = d.tip_doc and dp.nr_doc = d.nr_doc
                  join partener p on p.partener = d.partener
                 where d.tip_doc = 'FactCI' and d.moneda = 'Lei' and d.data_doc >= current_date - 30
                   and d.data_anulare is null and dp.cant > 0 and p.da_nu_persoana_juridica
                 order by d.partener, dp.articol, d.data_doc desc, lpad(d.nr_doc, 15, '0') desc) y) x
 where x.k <= 10
on conflict (partener, articol) do nothing;
