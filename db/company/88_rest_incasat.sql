-- Receivables and payables: what each commercial document still has to be collected or paid,
-- at a cut-off, aged and converted.
--
-- A commercial document (its type followed by a collection or a payment) is settled by the
-- financial documents allocated to it in doc_fin. The kind of a financial document comes from
-- its type: a collection, a payment, a reduction "in black" (the amount owed goes down) or "in
-- red" (a reversed reduction, the amount owed goes up again), and forecast collections and
-- payments, which are planned and settle nothing.
--
-- Remainder of a receivable = value - collected + paid - black + red reductions; of a payable
-- = value - paid + collected - black + red reductions. Allocations count when dated up to the
-- cut-off of receipts and payments; documents count when issued up to the documents' cut-off.
--
-- Rates: the rate of a currency at a date is its latest rate on or before that date (weekends
-- and holidays have none); the lei are 1.

alter table tip_doc
    add column dimin_negru boolean not null default false,  -- reduction of the amount owed
    add column dimin_rosu  boolean not null default false,  -- reversal of a reduction
    add column previz      boolean not null default false;  -- forecast: plans, settles nothing

alter table doc
    add column val_mon_inc          numeric(18,2) not null default 0,  -- collected
    add column val_mon_pl           numeric(18,2) not null default 0,  -- paid
    add column val_mon_dimin_negru  numeric(18,2) not null default 0,
    add column val_mon_dimin_rosu   numeric(18,2) not null default 0,
    add column val_mon_inc_previz   numeric(18,2) not null default 0,  -- forecast collections
    add column val_mon_pl_previz    numeric(18,2) not null default 0,  -- forecast payments
    add column val_mon_avans        numeric(18,2) not null default 0,  -- financial documents: advance part
    add column val_mon_avans_tva    numeric(18,2) not null default 0,
    add column data_scadenta_gar    date;                               -- due date of the retained guarantee

-- Interval boundaries in days for the ageing since issue, defined by the users.
create table per_analiza (
    per_analiza integer primary key
);

-- Due dates of the guarantee retained on a document, as renegotiated; the latest counts.
create table doc_scadenta_gar (
    data_doc            date not null,
    tip_doc             varchar(7) not null,
    nr_doc              varchar(15) not null,
    data_scadenta_gar   date not null,
    primary key (data_doc, tip_doc, nr_doc, data_scadenta_gar),
    foreign key (data_doc, tip_doc, nr_doc) references doc on update cascade on delete cascade
);

-- The partners' bank accounts.
create table partener_banca (
    partener        varchar(100) not null references partener on update cascade on delete cascade,
    cont_banca      varchar(34) not null,
    banca           varchar(100),
    moneda          varchar(3) not null default 'Lei',
    discontinued    boolean not null default false,
    primary key (partener, cont_banca)
);

-- The kind of settlement a financial document's type makes.
create function o_fel_doc_fin(t tip_doc)
returns text
language sql
immutable
as $$
    select case when t.dimin_negru then 'negru'
                when t.dimin_rosu then 'rosu'
                when t.incasare_b or t.incasare_c then case when t.previz then 'inc_previz' else 'inc' end
                when t.plata_b or t.plata_c then case when t.previz then 'pl_previz' else 'pl' end
           end
$$;

-- The settlement totals of one commercial document, from every allocation made to it.
create function o_doc_totaluri_fin(p_data date, p_tip varchar, p_nr varchar)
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
      from (select coalesce(sum(f.val_fin) filter (where o_fel_doc_fin(t) = 'inc'), 0) as inc,
                   coalesce(sum(f.val_fin) filter (where o_fel_doc_fin(t) = 'pl'), 0) as pl,
                   coalesce(sum(f.val_fin) filter (where o_fel_doc_fin(t) = 'negru'), 0) as negru,
                   coalesce(sum(f.val_fin) filter (where o_fel_doc_fin(t) = 'rosu'), 0) as rosu,
                   coalesce(sum(f.val_fin) filter (where o_fel_doc_fin(t) = 'inc_previz'), 0) as inc_previz,
                   coalesce(sum(f.val_fin) filter (where o_fel_doc_fin(t) = 'pl_previz'), 0) as pl_previz
              from doc_fin f
              join tip_doc t on t.tip_doc = f.tip_doc_fin
             where f.data_doc_com = p_data and f.tip_doc_com = p_tip and f.nr_doc_com = p_nr) s
     where d.data_doc = p_data and d.tip_doc = p_tip and d.nr_doc = p_nr
$$;

create function o_doc_fin_totaluri() returns trigger
language plpgsql
as $$
begin
    if tg_op in ('UPDATE', 'DELETE') then
        perform o_doc_totaluri_fin(old.data_doc_com, old.tip_doc_com, old.nr_doc_com);
    end if;
    if tg_op in ('INSERT', 'UPDATE') then
        perform o_doc_totaluri_fin(new.data_doc_com, new.tip_doc_com, new.nr_doc_com);
    end if;
    return null;
end;
$$;

create trigger doc_fin_totaluri
    after insert or update or delete on doc_fin
    for each row execute function o_doc_fin_totaluri();

-- The rate of a currency at a date: its latest rate on or before the date; lei are 1.
create function o_curs_la(p_moneda varchar, p_data date)
returns numeric
language sql
stable
as $$
    select case when p_moneda is null or upper(p_moneda) in ('LEI', 'RON') then 1::numeric
                else (select c.curs_bnr
                        from curs c
                       where c.moneda = p_moneda and c.data_curs <= p_data and c.curs_bnr is not null
                       order by c.data_curs desc
                       limit 1)
           end
$$;

-- Open amounts at a cut-off: every commercial document issued up to p_data_sf with what was
-- settled up to p_data_sf_f, and (da_nu_avans) every collection or payment issued up to p_data_sf
-- whose amount was not all allocated by p_data_sf_f: an advance, which lowers what the partner
-- owes (or is owed), carried with a negative remainder.
create function o_doc_com_rest(p_data_sf date, p_data_sf_f date)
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
           select coalesce(sum(x.val_fin) filter (where o_fel_doc_fin(t) = 'inc'), 0) as inc,
                  coalesce(sum(x.val_fin) filter (where o_fel_doc_fin(t) = 'pl'), 0) as pl,
                  coalesce(sum(x.val_fin) filter (where o_fel_doc_fin(t) = 'negru'), 0) as negru,
                  coalesce(sum(x.val_fin) filter (where o_fel_doc_fin(t) = 'rosu'), 0) as rosu,
                  coalesce(sum(x.val_fin) filter (where o_fel_doc_fin(t) = 'inc_previz'), 0) as inc_previz,
                  coalesce(sum(x.val_fin) filter (where o_fel_doc_fin(t) = 'pl_previz'), 0) as pl_previz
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

-- Receivables and payables at the cut-off of data_list (documents issued up to data_sf,
-- settlements up to data_sf_f), one row per commercial document.
create view view_doc_com_rest as
select r.data_doc, r.tip_doc, r.nr_doc, r.tip_doc_fel, r.urm_incasare, r.urm_plata,
       r.partener, r.partener_punct_lucru, r.eu_punct_lucru, r.moneda, r.curs,
       r.val_mon, r.val_mon_marfa, r.val_mon_tva, r.val_mon_inc, r.val_mon_pl,
       r.val_mon_dimin_negru, r.val_mon_dimin_rosu, r.rest_mon_com,
       r.data_scadenta, r.data_scadenta_gar, r.nr_zile_scadenta_intirz,
       r.com_int, r.loc, r.comisionar, r.emitent, r.conts_doc, r.conta_doc, r.magazie_sursa,
       r.curs_reevaluare, r.curs_sf_luna,
       dl.moneda_raportare, dl.curs_raportare
  from data_list dl
 cross join lateral o_doc_com_rest(dl.data_sf, coalesce(dl.data_sf_f, dl.data_sf)) r
 where not r.da_nu_avans;

-- The same with the advances not yet allocated (rest_avans, negative remainder); the reporting
-- currency is the caller's to join.
create view view_doc_com_rest_cu_avans as
select r.data_doc, r.tip_doc, r.nr_doc, r.tip_doc_fel, r.da_nu_avans, r.urm_incasare, r.urm_plata,
       r.partener, r.partener_punct_lucru, r.eu_punct_lucru, r.moneda, r.curs,
       r.val_mon, r.val_mon_marfa, r.val_mon_tva, r.val_mon_inc, r.val_mon_pl,
       r.val_mon_dimin_negru, r.val_mon_dimin_rosu, r.rest_mon_com, r.rest_avans,
       r.data_scadenta, r.data_scadenta_gar, r.nr_zile_scadenta_intirz,
       r.com_int, r.loc, r.comisionar, r.emitent, r.conts_doc, r.conta_doc, r.magazie_sursa,
       r.curs_reevaluare, r.curs_sf_luna
  from data_list dl
 cross join lateral o_doc_com_rest(dl.data_sf, coalesce(dl.data_sf_f, dl.data_sf)) r;

-- The current state: every commercial document, settlements up to today, with the forecast
-- collections and payments and each document's part of the partner's exposure in lei.
create view view_doc_com_rest_curent_cu_previz as
select r.data_doc, r.tip_doc, r.nr_doc, r.tip_doc_fel, r.urm_incasare, r.urm_plata,
       r.partener, r.partener_punct_lucru, r.eu_punct_lucru, r.moneda, r.curs,
       r.val_mon, r.val_mon_marfa, r.val_mon_tva, r.val_mon_inc, r.val_mon_pl,
       r.val_mon_dimin_negru, r.val_mon_dimin_rosu, r.val_mon_inc_previz, r.val_mon_pl_previz,
       r.rest_mon_com, r.data_scadenta, r.data_scadenta_gar,
       r.com_int, r.loc, r.comisionar, r.emitent, r.conts_doc, r.conta_doc, r.magazie_sursa,
       r.curs_reevaluare,
       case when r.urm_incasare then round(r.rest_mon_com * r.curs_reevaluare, 2) else 0 end as val_creditare_client,
       case when r.urm_plata then round(r.rest_mon_com * r.curs_reevaluare, 2) else 0 end as val_creditare_furnizor,
       dl.moneda_raportare, dl.curs_raportare
  from data_list dl
 cross join lateral o_doc_com_rest('infinity'::date, current_date) r
 where not r.da_nu_avans;

-- Remainders at the cut-off aged by the days past the due date (cut-off - due date): not yet
-- due (0 days or less), 1-30, 31-60, 61-90, 91-180, 181-270, 271-360, 361-720, over 720 (both
-- ends included), in the document's currency and, at the month-end rate, in the reporting
-- currency. Advances are never due.
create view view_rest_mon_com_ps_rl as
select y.*,
       round(y.rest_termen * y.curs_sf_luna / nullif(y.curs_raportare, 0), 2) as rest_mon_com_in_termen_mon_raportare,
       round(y.rest_1_30 * y.curs_sf_luna / nullif(y.curs_raportare, 0), 2) as rest_mon_com_1_30_mon_raportare,
       round(y.rest_31_60 * y.curs_sf_luna / nullif(y.curs_raportare, 0), 2) as rest_mon_com_31_60_mon_raportare,
       round(y.rest_61_90 * y.curs_sf_luna / nullif(y.curs_raportare, 0), 2) as rest_mon_com_61_90_mon_raportare,
       round(y.rest_91_180 * y.curs_sf_luna / nullif(y.curs_raportare, 0), 2) as rest_mon_com_91_180_mon_raportare,
       round(y.rest_181_270 * y.curs_sf_luna / nullif(y.curs_raportare, 0), 2) as rest_mon_com_181_270_mon_raportare,
       round(y.rest_271_360 * y.curs_sf_luna / nullif(y.curs_raportare, 0), 2) as rest_mon_com_271_360_mon_raportare,
       round(y.rest_361_720 * y.curs_sf_luna / nullif(y.curs_raportare, 0), 2) as rest_mon_com_361_720_mon_raportare,
       round(y.rest_peste_720 * y.curs_sf_luna / nullif(y.curs_raportare, 0), 2) as rest_mon_com_peste_720_mon_raportare
  from (select r.data_doc, r.tip_doc, r.nr_doc, r.tip_doc_fel, r.da_nu_avans, r.urm_incasare, r.urm_plata,
               r.partener, r.partener_punct_lucru, r.eu_punct_lucru, r.moneda, r.curs, r.curs_sf_luna,
               r.val_mon, r.data_scadenta, r.nr_zile_scadenta_intirz,
               r.com_int, r.loc, r.comisionar, r.emitent, r.conts_doc, r.conta_doc,
               r.rest_avans, r.rest_mon_com,
               case when r.da_nu_avans or r.nr_zile_scadenta_intirz <= 0 then r.rest_mon_com end as rest_termen,
               case when not r.da_nu_avans and r.nr_zile_scadenta_intirz between 1 and 30 then r.rest_mon_com end as rest_1_30,
               case when not r.da_nu_avans and r.nr_zile_scadenta_intirz between 31 and 60 then r.rest_mon_com end as rest_31_60,
               case when not r.da_nu_avans and r.nr_zile_scadenta_intirz between 61 and 90 then r.rest_mon_com end as rest_61_90,
               case when not r.da_nu_avans and r.nr_zile_scadenta_intirz between 91 and 180 then r.rest_mon_com end as rest_91_180,
               case when not r.da_nu_avans and r.nr_zile_scadenta_intirz between 181 and 270 then r.rest_mon_com end as rest_181_270,
               case when not r.da_nu_avans and r.nr_zile_scadenta_intirz between 271 and 360 then r.rest_mon_com end as rest_271_360,
               case when not r.da_nu_avans and r.nr_zile_scadenta_intirz between 361 and 720 then r.rest_mon_com end as rest_361_720,
               case when not r.da_nu_avans and r.nr_zile_scadenta_intirz > 720 then r.rest_mon_com end as rest_peste_720,
               dl.moneda_raportare, dl.curs_raportare
          from data_list dl
         cross join lateral o_doc_com_rest(dl.data_sf, coalesce(dl.data_sf_f, dl.data_sf)) r) y;

-- The aged remainders in the reporting currency summed per partner and document kind.
create view view_rest_mon_com_ps_happy as
select v.partener, v.tip_doc_fel, v.urm_incasare, v.urm_plata, v.conts_doc, v.conta_doc,
       p.gr_partener, p.da_nu_holding, p.comisionar_default,
       sum(round(v.rest_mon_com * v.curs_sf_luna / nullif(v.curs_raportare, 0), 2)) as rest,
       sum(v.rest_mon_com_in_termen_mon_raportare) as rest_in_termen,
       sum(v.rest_mon_com_1_30_mon_raportare) as rest_1_30,
       sum(v.rest_mon_com_31_60_mon_raportare) as rest_31_60,
       sum(v.rest_mon_com_61_90_mon_raportare) as rest_61_90,
       sum(v.rest_mon_com_91_180_mon_raportare) as rest_91_180,
       sum(v.rest_mon_com_181_270_mon_raportare) as rest_181_270,
       sum(v.rest_mon_com_271_360_mon_raportare) as rest_271_360,
       sum(v.rest_mon_com_361_720_mon_raportare) as rest_361_720,
       sum(v.rest_mon_com_peste_720_mon_raportare) as rest_peste_720,
       round(avg(v.nr_zile_scadenta_intirz) filter (where not v.da_nu_avans), 2) as medie_zile_scadenta,
       sum(round(v.rest_avans * v.curs_sf_luna / nullif(v.curs_raportare, 0), 2)) as rest_mon_avans_mon_raportare,
       max(v.moneda_raportare) as moneda_raportare, max(v.curs_raportare) as curs_raportare
  from view_rest_mon_com_ps_rl v
  left join partener p on p.partener = v.partener
 where v.rest_mon_com <> 0
 group by v.partener, v.tip_doc_fel, v.urm_incasare, v.urm_plata, v.conts_doc, v.conta_doc,
          p.gr_partener, p.da_nu_holding, p.comisionar_default;

-- The intervals of per_analiza: from each boundary (0 itself, else the day after it) to the next
-- one, labelled "31-60". Nothing lies below the smallest boundary: without a boundary 0, a
-- document younger than that boundary is in no interval.
create view view_per_analiza_interval as
select case when x.a = 0 then 0 else x.a + 1 end as i_min, x.b as i_max,
       ((case when x.a = 0 then 0 else x.a + 1 end)::text || '-' || x.b::text)::varchar(25) as marja
  from (select per_analiza as a, lead(per_analiza) over (order by per_analiza) as b from per_analiza) x
 where x.b is not null;

-- Open receivables at the cut-off aged by the days since issue (today - document date) in the
-- intervals of per_analiza; older or younger than every interval: "Max>".
create view view_rest_mon_com_per_analiza_zile_dela_emitere as
select r.data_doc, r.tip_doc, r.nr_doc, r.tip_doc_fel, r.partener, r.partener_punct_lucru, r.eu_punct_lucru,
       p.reg_comert_jud, p.reg_comert_nr, p.cod_cci, p.gr_partener, p.da_nu_holding,
       ppl.localit_punct_lucru, ppl.adresa_punct_lucru,
       r.comisionar, r.moneda, r.curs, r.val_mon, r.val_mon_inc, r.rest_mon_com, r.data_scadenta,
       current_date as azi, current_date - r.data_doc as zile_dela_emitere,
       i.i_min, i.i_max, coalesce(i.marja, 'Max>')::varchar(25) as marja,
       round(r.rest_mon_com * r.curs_reevaluare / nullif(r.curs_raportare, 0), 2) as rest_mon_com_mon_raportare,
       r.moneda_raportare, r.curs_raportare
  from view_doc_com_rest r
  left join partener p on p.partener = r.partener
  left join partener_punct_lucru ppl on ppl.partener = r.partener and ppl.partener_punct_lucru = r.partener_punct_lucru
  left join view_per_analiza_interval i on current_date - r.data_doc between i.i_min and i.i_max
 where r.urm_incasare and r.rest_mon_com <> 0;

-- Credit per partner: the exposure (open remainders of today revalued in lei) against the
-- limit; the overrun is the exposure above the limit, 0 under it, empty without a limit.
create view view_creditare_partener as
select p.partener, p.gr_partener, p.da_nu_holding,
       coalesce(e.val_client, 0)::numeric(18,2) as val_creditare_client,
       p.limita_creditare_la_client::numeric(18,2) as limita_creditare_la_client,
       case when p.limita_creditare_la_client is not null
            then greatest(coalesce(e.val_client, 0) - p.limita_creditare_la_client::numeric, 0) end::numeric(18,2)
           as depasire_creditare_client,
       p.nr_zile_intirz_admise,
       coalesce(e.val_furnizor, 0)::numeric(18,2) as val_creditare_furnizor,
       p.limita_creditare_de_la_furnizor::numeric(18,2) as limita_creditare_de_la_furnizor,
       case when p.limita_creditare_de_la_furnizor is not null
            then greatest(coalesce(e.val_furnizor, 0) - p.limita_creditare_de_la_furnizor::numeric, 0) end::numeric(18,2)
           as depasire_creditare_furnizor
  from partener p
  left join (select r.partener,
                    sum(r.rest_mon_com * r.curs_reevaluare) filter (where r.urm_incasare) as val_client,
                    sum(r.rest_mon_com * r.curs_reevaluare) filter (where r.urm_plata) as val_furnizor
               from o_doc_com_rest('infinity'::date, current_date) r
              where not r.da_nu_avans
              group by r.partener) e on e.partener = p.partener
 where e.partener is not null
    or p.limita_creditare_la_client is not null
    or p.limita_creditare_de_la_furnizor is not null;
