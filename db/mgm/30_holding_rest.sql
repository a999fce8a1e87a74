-- Open receivables and payables with what the summary lists group them by, and their ageing by due
-- date in a reporting currency.

-- The partner's group and the year it was entered; the document's group; the part of a document's
-- value held back as a guarantee (collected last).
alter table h_partener add column if not exists gr_partener text;
alter table h_partener add column if not exists an_ins_partener integer;
alter table h_doc add column if not exists gr_doc text;
alter table h_doc add column if not exists val_mon_gar numeric(18,2) not null default 0;

-- The same rows and columns as before, followed by the partner's fiscal code and group, the
-- document's group, year, year of the due date and rate, whether it is to be collected or to be
-- paid, and the issued-up-to date the rows are cut at.
drop function if exists o_holding_view_doc_com_rest(text, date, date);
create function o_holding_view_doc_com_rest(p_firma text, p_data_sf date, p_data_sf_f date)
returns table (firma text, data_doc date, tip_doc text, nr_doc text, partener text, moneda text, data_scadenta date,
               tip text, val_mon numeric, val_mon_gar numeric, rest_mon_com_gar numeric, val_mon_inc numeric,
               val_mon_inc_previz numeric, val_mon_pl numeric, val_mon_pl_previz numeric, rest_mon_com numeric,
               val_creditare_client numeric, val_creditare_furnizor numeric, rest_mon_com_reev_lei numeric,
               rest_mon_com_fara_gar numeric, rest_mon_com_fara_gar_lei numeric, rest_mon_com_gar_lei numeric,
               cod_cci text, gr_partener text, gr_doc text, an_doc integer, an_scadenta integer, curs numeric,
               urm_incasare boolean, urm_plata boolean, data_sf date)
language sql
stable
as $$
    select d.firma, d.data_doc, d.tip_doc, d.nr_doc, d.partener, d.moneda, d.data_scadenta,
           case when d.tip_doc = 'FactCI' then 'Client' else 'Furnizor' end,
           d.val_mon, g.val_mon_gar, v.gar,
           case when d.tip_doc = 'FactCI' then s.alocat else 0 end,
           case when d.tip_doc = 'FactCI' then s.previz else 0 end,
           case when d.tip_doc = 'NIR' then s.alocat else 0 end,
           case when d.tip_doc = 'NIR' then s.previz else 0 end,
           v.rest,
           case when d.tip_doc = 'FactCI' then v.rest else 0 end,
           case when d.tip_doc = 'NIR' then v.rest else 0 end,
           round(v.rest * v.curs_sf, 2),
           v.rest - v.gar,
           round((v.rest - v.gar) * v.curs_sf, 2),
           round(v.gar * v.curs_sf, 2),
           p.cod_cci::text, p.gr_partener, g.gr_doc,
           extract(year from d.data_doc)::integer, extract(year from d.data_scadenta)::integer, d.curs,
           d.tip_doc = 'FactCI', d.tip_doc = 'NIR', p_data_sf
      from h_v_doc d
      join h_doc g using (firma, data_doc, tip_doc, nr_doc)
      left join h_partener p on p.firma = d.firma and p.partener = d.partener
      cross join lateral (
            select coalesce(sum(x.val_alocata) filter (where not x.da_nu_previziune), 0) as alocat,
                   coalesce(sum(x.val_alocata) filter (where x.da_nu_previziune), 0) as previz
              from h_alocare x
             where x.firma = d.firma and x.data_fact = d.data_doc and x.fact = d.tip_doc and x.nr_fact = d.nr_doc
               and x.data_doc <= p_data_sf_f) s
      cross join lateral (
            select d.val_mon - s.alocat as rest,
                   greatest(least(g.val_mon_gar, d.val_mon - s.alocat), 0) as gar,
                   h_curs_la_data(d.firma, d.moneda, p_data_sf_f) as curs_sf) v
     where d.firma in (select o_holding_firme(p_firma)) and d.tip_doc in ('FactCI', 'NIR')
       and d.data_doc <= p_data_sf
       and d.val_mon - s.alocat <> 0
$$;

-- Per company, partner and account: the open rest in the reporting currency (a document in that
-- currency keeps its amount; any other goes through lei at its rate of the settled-up-to date and
-- the reporting rate), spread by the days past the due date at the settled-up-to date. What is
-- owed back (a negative rest) is an advance, outside the buckets.
create function o_holding_view_rest_mon_com_ps_happy(p_firma text, p_data_sf date, p_data_sf_f date,
                                                     p_moneda_raportare text, p_curs_raportare numeric)
returns table (firma text, urm_incasare boolean, urm_plata boolean, partener text, da_nu_holding boolean,
               an_ins_partener integer, gr_partener text, moneda_raportare text, curs_raportare numeric,
               conts_doc text, conta_doc text, medie_zile_scadenta numeric, rest numeric,
               rest_in_termen numeric, rest_1_30 numeric, rest_31_60 numeric, rest_61_90 numeric,
               rest_91_180 numeric, rest_181_270 numeric, rest_271_360 numeric, rest_361_720 numeric,
               rest_peste_720 numeric, rest_mon_avans_mon_raportare numeric)
language sql
stable
as $$
    select r.firma, r.urm_incasare, r.urm_plata, r.partener, bool_or(p.firma_holding is not null),
           max(p.an_ins_partener), max(r.gr_partener), p_moneda_raportare, p_curs_raportare,
           r.cont, r.cont,
           round(sum(r.zile * r.rest_rap) filter (where r.rest_rap > 0) / nullif(sum(r.rest_rap) filter (where r.rest_rap > 0), 0), 2),
           sum(r.rest_rap),
           coalesce(sum(r.rest_rap) filter (where r.rest_rap > 0 and r.zile <= 0), 0),
           coalesce(sum(r.rest_rap) filter (where r.rest_rap > 0 and r.zile between 1 and 30), 0),
           coalesce(sum(r.rest_rap) filter (where r.rest_rap > 0 and r.zile between 31 and 60), 0),
           coalesce(sum(r.rest_rap) filter (where r.rest_rap > 0 and r.zile between 61 and 90), 0),
           coalesce(sum(r.rest_rap) filter (where r.rest_rap > 0 and r.zile between 91 and 180), 0),
           coalesce(sum(r.rest_rap) filter (where r.rest_rap > 0 and r.zile between 181 and 270), 0),
           coalesce(sum(r.rest_rap) filter (where r.rest_rap > 0 and r.zile between 271 and 360), 0),
           coalesce(sum(r.rest_rap) filter (where r.rest_rap > 0 and r.zile between 361 and 720), 0),
           coalesce(sum(r.rest_rap) filter (where r.rest_rap > 0 and r.zile > 720), 0),
           coalesce(sum(r.rest_rap) filter (where r.rest_rap < 0), 0)
      from (select d.*, case when d.urm_incasare then '4111' else '401' end as cont,
                   p_data_sf_f - coalesce(d.data_scadenta, d.data_doc) as zile,
                   round(case when d.moneda = p_moneda_raportare then d.rest_mon_com
                              else d.rest_mon_com * h_curs_la_data(d.firma, d.moneda, p_data_sf_f)
                                   / nullif(p_curs_raportare, 0) end, 2) as rest_rap
              from o_holding_view_doc_com_rest(p_firma, p_data_sf, p_data_sf_f) d) r
      left join h_partener p on p.firma = r.firma and p.partener = r.partener
     group by r.firma, r.urm_incasare, r.urm_plata, r.partener, r.cont
     order by r.firma, r.partener, r.cont
$$;
