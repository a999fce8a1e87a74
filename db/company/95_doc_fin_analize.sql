-- Financial documents and what they settle: the bank and cash documents of a period, the forecast
-- ones still ahead, each allocation with the amounts in both documents' currencies, collections
-- per sales agent, intragroup turnover and the chains of documents made one from another.
--
-- An allocation (doc_fin) carries the amount in the financial document's currency (val_fin) and,
-- when the two currencies differ, the amount it settles in the commercial document's currency
-- (val_com); without val_com both documents share the currency and the amounts are the same.

alter table doc
    add column if not exists operator           varchar(100),   -- operator who last changed it
    add column if not exists data_crono         date,           -- received (chronological register)
    add column if not exists data_contab        date,           -- accounting date
    add column if not exists nr_nir_client      varchar(35),    -- bank statements: the statement reference
    add column if not exists partener_id_ext    bigint,
    add column if not exists banca_eu           varchar(100),   -- own bank of a bank document
    add column if not exists cont_banca_eu      varchar(34),
    add column if not exists casa               varchar(25),    -- cash desk of a cash document
    add column if not exists deb_cred           varchar(100),   -- debtor or creditor named on the document
    add column if not exists da_nu_contare      boolean not null default true,
    add column if not exists conts_avans        varchar(7),
    add column if not exists conta_avans        varchar(25),
    add column if not exists conts_avans_tva    varchar(7),
    add column if not exists conta_avans_tva    varchar(25),
    add column if not exists pos                varchar(25),
    add column if not exists jurnal             varchar(25),
    add column if not exists gr_chelt_ven_postc varchar(25),
    add column if not exists nr_inv             varchar(25),
    add column if not exists doc_la_partener    varchar(50),    -- card payments: the transaction number
    add column if not exists notificator        varchar(50);    -- card payments: the processor

alter table doc_fin
    add column if not exists val_com            numeric(18,2),  -- settled, in the commercial document's currency
    add column if not exists data_repartizare   date,
    add column if not exists val_dif_curs       numeric(18,2),  -- exchange difference booked in lei
    add column if not exists conts_dif_curs     varchar(7),
    add column if not exists conta_dif_curs     varchar(25);


-- The financial documents as the analyses show them, without a period.
create view view_doc_fin_detalii as
select d.data_doc, d.tip_doc, d.nr_doc,
       o_fel_doc_fin(td) in ('inc', 'inc_previz') as incasare,
       td.previz as previzionala,
       td.da_nu_direct,
       d.moneda, d.curs, d.partener,
       d.val_mon, d.val_mon_tva, d.val_mon_avans, d.val_mon_avans_tva,
       d.da_nu_contare, d.conts_doc, d.conta_doc,
       d.conts_avans, d.conta_avans, d.conts_avans_tva, d.conta_avans_tva,
       d.reprezentind, d.banca_eu, d.cont_banca_eu, d.data_contab, d.casa, d.deb_cred, d.obs_txt,
       d.partener_punct_lucru, d.eu_punct_lucru, d.pos, d.jurnal, d.loc, d.com_int, d.gr_chelt_ven_postc,
       d.nr_inv, d.doc_la_partener, d.notificator, d.data_emitere, d.data_crono, d.data_scadenta,
       d.data_anulare, d.emitent, d.operator,
       o_curs_la(d.moneda, d.data_doc) as curs_bnr,
       coalesce(ppl.adr_pl_localitate, ppl.localit_punct_lucru) as localitate_livrare,
       ppl.adr_pl_judet as judet_livrare,
       j.zona as zona_livrare,
       d.data_doc_baza, d.nr_doc_baza
  from doc d
  join tip_doc td on td.tip_doc = d.tip_doc
  left join partener_punct_lucru ppl on ppl.partener = d.partener and ppl.partener_punct_lucru = d.partener_punct_lucru
  left join judet j on j.judet = ppl.adr_pl_judet
 where o_fel_doc_fin(td) is not null;

-- The financial documents dated in the data_list period, with their value in the reporting
-- currency (lei at the document's rate divided by the reporting rate).
create view view_analiza_doc_fin as
select f.data_doc, f.tip_doc, f.nr_doc, f.incasare, f.previzionala, f.da_nu_direct,
       f.moneda, f.curs, f.partener,
       f.val_mon, f.val_mon_tva, f.val_mon_avans, f.val_mon_avans_tva,
       f.da_nu_contare, f.conts_doc, f.conta_doc,
       f.conts_avans, f.conta_avans, f.conts_avans_tva, f.conta_avans_tva,
       f.reprezentind, f.banca_eu, f.cont_banca_eu, f.data_contab, f.casa, f.deb_cred, f.obs_txt,
       f.partener_punct_lucru, f.eu_punct_lucru, f.pos, f.jurnal, f.loc, f.com_int, f.gr_chelt_ven_postc,
       f.nr_inv, f.doc_la_partener, f.notificator, f.data_emitere, f.data_crono, f.data_scadenta,
       f.data_anulare, f.emitent, f.operator,
       dl.moneda_raportare, f.curs_bnr,
       round(f.val_mon * f.curs / nullif(dl.curs_raportare, 0), 2)::numeric(18,2) as val_moneda_raportare,
       dl.data_incep, dl.data_sf,
       f.localitate_livrare, f.judet_livrare, f.zona_livrare,
       f.data_doc_baza, f.nr_doc_baza
  from data_list dl
  join view_doc_fin_detalii f on f.data_doc between dl.data_incep and dl.data_sf;

-- Forecast collections and payments not cancelled and not yet past: dated today or later.
create view view_analiza_doc_fin_previz_curent as
select f.data_doc, f.tip_doc, f.nr_doc, f.incasare, f.previzionala, f.da_nu_direct,
       f.moneda, f.curs, f.partener,
       f.val_mon, f.val_mon_tva, f.val_mon_avans, f.val_mon_avans_tva,
       f.da_nu_contare, f.conts_doc, f.conta_doc,
       f.conts_avans, f.conta_avans, f.conts_avans_tva, f.conta_avans_tva,
       f.reprezentind, f.banca_eu, f.cont_banca_eu, f.data_contab, f.casa, f.deb_cred, f.obs_txt,
       f.partener_punct_lucru, f.eu_punct_lucru, f.pos, f.jurnal, f.loc, f.com_int, f.gr_chelt_ven_postc,
       f.nr_inv, f.doc_la_partener, f.notificator, f.data_emitere, f.data_crono, f.data_scadenta,
       f.data_anulare, f.emitent, f.operator,
       dl.moneda_raportare, f.curs_bnr,
       round(f.val_mon * f.curs / nullif(dl.curs_raportare, 0), 2)::numeric(18,2) as val_moneda_raportare,
       f.localitate_livrare, f.judet_livrare, f.zona_livrare,
       f.data_doc_baza, f.nr_doc_baza,
       current_date as data_curenta
  from data_list dl
  join view_doc_fin_detalii f on f.previzionala
 where f.data_anulare is null
   and f.data_doc >= current_date;

-- Collections and payments allocated to commercial documents, the financial document dated in
-- the receipts/payments period of data_list. The rates are those of each document's date (the
-- latest on or before it; none: empty). The collected amount splits into the guarantee retained,
-- goods and VAT in the invoice's proportions, and what rounding leaves.
create view view_inc_pl_per_comis as
select x.*,
       (x.val_fin - x.val_fin_garantie - x.val_fin_marfa - x.val_fin_tva)::numeric(18,2) as val_fin_rest
  from (select f.data_doc_fin, f.tip_doc_fin, f.nr_doc_fin,
               f.data_doc_com, f.tip_doc_com, f.nr_doc_com,
               f.val_fin, coalesce(f.val_com, f.val_fin) as val_com,
               df.moneda as moneda_fin, o_curs_la(df.moneda, f.data_doc_fin) as curs_fin,
               dc.moneda as moneda_com, o_curs_la(dc.moneda, f.data_doc_com) as curs_com,
               f.data_repartizare, f.val_dif_curs, f.conts_dif_curs, f.conta_dif_curs,
               round(f.val_fin * coalesce(dc.proc_gar, 0) / 100, 2)::numeric(18,2) as val_fin_garantie,
               round((f.val_fin - round(f.val_fin * coalesce(dc.proc_gar, 0) / 100, 2))
                     * dc.val_mon_marfa / nullif(dc.val_mon, 0), 2)::numeric(18,2) as val_fin_marfa,
               round((f.val_fin - round(f.val_fin * coalesce(dc.proc_gar, 0) / 100, 2))
                     * dc.val_mon_tva / nullif(dc.val_mon, 0), 2)::numeric(18,2) as val_fin_tva,
               o_fel_doc_fin(tf) = 'inc' as incasare,
               dc.partener, dc.comisionar, e.proc_comisionar,
               dc.val_mon as val_mon_com, df.val_mon as val_mon_fin,
               dc.loc, coalesce(dc.com_int, df.com_int) as com_int,
               f.data_doc_fin - coalesce(dc.data_scadenta, dc.data_doc) as zile_intarziere,
               dl.data_incep_f, dl.data_sf_f
          from data_list dl
          join doc_fin f on f.data_doc_fin between dl.data_incep_f and dl.data_sf_f
          join doc df on df.data_doc = f.data_doc_fin and df.tip_doc = f.tip_doc_fin and df.nr_doc = f.nr_doc_fin
          join tip_doc tf on tf.tip_doc = df.tip_doc
          join doc dc on dc.data_doc = f.data_doc_com and dc.tip_doc = f.tip_doc_com and dc.nr_doc = f.nr_doc_com
          left join emitent e on e.emitent = dc.comisionar
         where o_fel_doc_fin(tf) in ('inc', 'pl')
           and df.data_anulare is null) x;

-- Collections of the data_list period per sales agent (the invoice's, else the partner's), with
-- the agent's commission on the amount in lei and on its part without VAT.
create view view_analiza_doc_fin_comis as
select y.comisionar, y.partener, y.data_doc, y.tip_doc, y.nr_doc,
       y.data_doc_com, y.tip_doc_com, y.nr_doc_com,
       y.proc_comisionar, y.valoare,
       round(y.valoare * y.proc_comisionar / 100, 2)::numeric(18,2) as val_comis,
       y.valoare_fara_tva,
       round(y.valoare_fara_tva * y.proc_comisionar / 100, 2)::numeric(18,2) as val_comis_fara_tva
  from (select coalesce(dc.comisionar, p.comisionar_default) as comisionar, dc.partener,
               f.data_doc_fin as data_doc, f.tip_doc_fin as tip_doc, f.nr_doc_fin as nr_doc,
               f.data_doc_com, f.tip_doc_com, f.nr_doc_com,
               coalesce(e.proc_comisionar, 0) as proc_comisionar,
               round(f.val_fin * df.curs, 2)::numeric(18,2) as valoare,
               round(round(f.val_fin * df.curs, 2) * dc.val_mon_marfa / nullif(dc.val_mon, 0), 2)::numeric(18,2) as valoare_fara_tva
          from data_list dl
          join doc_fin f on f.data_doc_fin between dl.data_incep and dl.data_sf
          join doc df on df.data_doc = f.data_doc_fin and df.tip_doc = f.tip_doc_fin and df.nr_doc = f.nr_doc_fin
          join tip_doc tf on tf.tip_doc = df.tip_doc
          join doc dc on dc.data_doc = f.data_doc_com and dc.tip_doc = f.tip_doc_com and dc.nr_doc = f.nr_doc_com
          left join partener p on p.partener = dc.partener
          left join emitent e on e.emitent = coalesce(dc.comisionar, p.comisionar_default)
         where o_fel_doc_fin(tf) = 'inc'
           and df.data_anulare is null) y;

-- Turnover with the companies of the group (holding partners) in the data_list period: invoices
-- to them and payments to them are debits, invoices from them and collections from them credits.
create view view_doc_intragrup as
select y.eu, y.partener, y.data_doc, y.tip_doc, y.nr_doc, y.conts_doc, y.conta_doc,
       y.rulaj_creditor, y.rulaj_debitor,
       round(y.rulaj_creditor * y.curs, 2)::numeric(18,2) as rulaj_creditor_lei,
       round(y.rulaj_debitor * y.curs, 2)::numeric(18,2) as rulaj_debitor_lei,
       y.curs, y.moneda, y.gr_chelt_ven_postc
  from (select (select min(e.eu) from eu e) as eu, d.partener, d.data_doc, d.tip_doc, d.nr_doc,
               d.conts_doc, d.conta_doc,
               case when td.urm_plata or o_fel_doc_fin(td) = 'inc' then d.val_mon else 0 end::numeric(18,2) as rulaj_creditor,
               case when td.urm_incasare or o_fel_doc_fin(td) = 'pl' then d.val_mon else 0 end::numeric(18,2) as rulaj_debitor,
               d.curs, d.moneda, d.gr_chelt_ven_postc
          from data_list dl
          join doc d on d.data_doc between dl.data_incep and dl.data_sf
          join tip_doc td on td.tip_doc = d.tip_doc
          join partener p on p.partener = d.partener and p.da_nu_holding
         where d.data_anulare is null
           and (td.urm_incasare or td.urm_plata or o_fel_doc_fin(td) in ('inc', 'pl'))) y;

-- What an allocation settles on the commercial document is in that document's currency: val_com
-- where the two currencies differ, else val_fin. The advances stay in the financial document's.
create or replace function o_doc_totaluri_fin(p_data date, p_tip varchar, p_nr varchar)
returns void
language sql
as $$
    update doc d
       set val_mon_inc         = s.inc,
           val_mon_pl          = s.pl,
           val_mon_dimin_negru = s.negru,
           val_mon_dimin_rosu  = s.rosu,
           val_mon_inc_previz  = s.inc_previz,
           val_mon_pl_previz   = s.pl_previz
      from (select coalesce(sum(coalesce(f.val_com, f.val_fin)) filter (where o_fel_doc_fin(t) = 'inc'), 0) as inc,
                   coalesce(sum(coalesce(f.val_com, f.val_fin)) filter (where o_fel_doc_fin(t) = 'pl'), 0) as pl,
                   coalesce(sum(coalesce(f.val_com, f.val_fin)) filter (where o_fel_doc_fin(t) = 'negru'), 0) as negru,
                   coalesce(sum(coalesce(f.val_com, f.val_fin)) filter (where o_fel_doc_fin(t) = 'rosu'), 0) as rosu,
                   coalesce(sum(coalesce(f.val_com, f.val_fin)) filter (where o_fel_doc_fin(t) = 'inc_previz'), 0) as inc_previz,
                   coalesce(sum(coalesce(f.val_com, f.val_fin)) filter (where o_fel_doc_fin(t) = 'pl_previz'), 0) as pl_previz
              from doc_fin f
              join tip_doc t on t.tip_doc = f.tip_doc_fin
             where f.data_doc_com = p_data and f.tip_doc_com = p_tip and f.nr_doc_com = p_nr) s
     where d.data_doc = p_data and d.tip_doc = p_tip and d.nr_doc = p_nr
$$;

create or replace function o_doc_com_rest(p_data_sf date, p_data_sf_f date)
returns table (
    data_doc date, tip_doc varchar, nr_doc varchar, tip_doc_fel varchar, da_nu_avans boolean,
    urm_incasare boolean, urm_plata boolean,
    partener varchar, partener_punct_lucru varchar, eu_punct_lucru varchar, moneda varchar, curs numeric,
    val_mon numeric, val_mon_marfa numeric, val_mon_tva numeric,
    val_mon_inc numeric, val_mon_pl numeric, val_mon_dimin_negru numeric, val_mon_dimin_rosu numeric,
    val_mon_inc_previz numeric, val_mon_pl_previz numeric,
    rest_mon_com numeric, rest_avans numeric,
    data_scadenta date, data_scadenta_gar date, nr_zile_scadenta_intirz integer,
    com_int varchar, loc varchar, comisionar varchar, emitent varchar,
    conts_doc varchar, conta_doc varchar, magazie_sursa varchar,
    curs_reevaluare numeric, curs_sf_luna numeric)
language sql
stable
as $$
    select d.data_doc, d.tip_doc, d.nr_doc, td.tip_doc_fel, false,
           td.urm_incasare, td.urm_plata,
           d.partener, d.partener_punct_lucru, d.eu_punct_lucru, d.moneda, d.curs,
           d.val_mon, d.val_mon_marfa, d.val_mon_tva,
           f.inc, f.pl, f.negru, f.rosu, f.inc_previz, f.pl_previz,
           case when td.urm_incasare then d.val_mon - f.inc + f.pl - f.negru + f.rosu
                else d.val_mon - f.pl + f.inc - f.negru + f.rosu end,
           0::numeric,
           d.data_scadenta, d.data_scadenta_gar,
           p_data_sf_f - coalesce(d.data_scadenta, d.data_doc),
           d.com_int, d.loc, d.comisionar, d.emitent, d.conts_doc, d.conta_doc, d.magazie_sursa,
           o_curs_la(d.moneda, p_data_sf_f),
           o_curs_la(d.moneda, (date_trunc('month', p_data_sf_f) + interval '1 month' - interval '1 day')::date)
      from doc d
      join tip_doc td on td.tip_doc = d.tip_doc
     cross join lateral (
           select coalesce(sum(coalesce(x.val_com, x.val_fin)) filter (where o_fel_doc_fin(t) = 'inc'), 0) as inc,
                  coalesce(sum(coalesce(x.val_com, x.val_fin)) filter (where o_fel_doc_fin(t) = 'pl'), 0) as pl,
                  coalesce(sum(coalesce(x.val_com, x.val_fin)) filter (where o_fel_doc_fin(t) = 'negru'), 0) as negru,
                  coalesce(sum(coalesce(x.val_com, x.val_fin)) filter (where o_fel_doc_fin(t) = 'rosu'), 0) as rosu,
                  coalesce(sum(coalesce(x.val_com, x.val_fin)) filter (where o_fel_doc_fin(t) = 'inc_previz'), 0) as inc_previz,
                  coalesce(sum(coalesce(x.val_com, x.val_fin)) filter (where o_fel_doc_fin(t) = 'pl_previz'), 0) as pl_previz
             from doc_fin x
             join tip_doc t on t.tip_doc = x.tip_doc_fin
            where x.data_doc_com = d.data_doc and x.tip_doc_com = d.tip_doc and x.nr_doc_com = d.nr_doc
              and (x.data_doc_fin <= p_data_sf_f or t.previz)) f
     where (td.urm_incasare or td.urm_plata)
       and d.data_anulare is null
       and d.data_doc <= p_data_sf
    union all
    select d.data_doc, d.tip_doc, d.nr_doc, td.tip_doc_fel, true,
           o_fel_doc_fin(td) = 'inc', o_fel_doc_fin(td) = 'pl',
           d.partener, d.partener_punct_lucru, d.eu_punct_lucru, d.moneda, d.curs,
           d.val_mon, d.val_mon_marfa, d.val_mon_tva,
           0, 0, 0, 0, 0, 0,
           -(d.val_mon - a.alocat), d.val_mon - a.alocat,
           d.data_doc, null::date, 0,
           d.com_int, d.loc, d.comisionar, d.emitent, d.conts_doc, d.conta_doc, d.magazie_sursa,
           o_curs_la(d.moneda, p_data_sf_f),
           o_curs_la(d.moneda, (date_trunc('month', p_data_sf_f) + interval '1 month' - interval '1 day')::date)
      from doc d
      join tip_doc td on td.tip_doc = d.tip_doc
     cross join lateral (
           select coalesce(sum(x.val_fin), 0) as alocat
             from doc_fin x
            where x.data_doc_fin = d.data_doc and x.tip_doc_fin = d.tip_doc and x.nr_doc_fin = d.nr_doc
              and x.data_doc_com <= p_data_sf_f) a
     where o_fel_doc_fin(td) in ('inc', 'pl')
       and d.data_anulare is null
       and d.data_doc <= p_data_sf
       and d.data_doc <= p_data_sf_f
       and d.val_mon <> a.alocat
$$;
