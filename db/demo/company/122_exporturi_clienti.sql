-- The customer's store codes of the shops, the receipts of the last week ready for the daily export,
-- and what the scheduled export jobs logged.

update eu_punct_lucru
   set bloc = case eu_punct_lucru when 'Magazin Brașov' then 'RZ0102' when 'Magazin Cluj' then 'RZ0107'
                                  when 'Farmacia Iași' then 'RZ0115' end
 where bloc is null and eu_punct_lucru in ('Magazin Brașov', 'Magazin Cluj', 'Farmacia Iași');

update doc
   set data_crono = data_doc
 where tip_doc = 'B_Casa' and data_doc >= current_date - 7 and data_crono is null;

update doc_poz
   set pret_mon = pret
 where tip_doc = 'B_Casa' and data_doc >= current_date - 7 and pret_mon is null;

insert into log_cron (data_log, aplic, tip_mesaj, mesaj)
select d + time '02:00', 'ExportXmlDizeruzuZilnic', 'Info',
       'S-a trimis fisierul vanzari_dizeruzu_zi_' || to_char(d - 1, 'YYYYMMDD') || '.xml'
  from generate_series(current_date - 10, current_date, interval '1 day') as g(d0)
 cross join lateral (select d0::date as d) x
union all
select current_date - 3 + time '02:00:05', 'ExportXmlDizeruzuZilnic', 'Eroare',
       'Serverul clientului nu a răspuns; se reîncearcă mâine'
union all
select date_trunc('month', current_date)::date + time '03:00', 'ExportXmlDizeruzuLunar', 'Info',
       'S-a trimis fisierul vanzari_dizeruzu_luna_' || to_char(current_date - interval '1 month', 'YYYYMM') || '.xml'
union all
select (date_trunc('month', current_date) - interval '1 month')::date + time '03:00', 'ExportXmlDizeruzuLunar', 'Info',
       'S-a trimis fisierul vanzari_dizeruzu_luna_' || to_char(current_date - interval '2 months', 'YYYYMM') || '.xml';
