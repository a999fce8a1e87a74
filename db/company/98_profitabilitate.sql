-- Costs and results: post-calculation entries, profitability per cost centre by IFRS position,
-- profit and loss, balances per cost centre, yearly expenses, profitability per article group
-- and brand, deferred expenses and revenues, and the daily availability of banks and cash.

-- The journal register keeps the currency of the entry and its expense or revenue group.
alter table reg_jurnal add column if not exists moneda varchar(3) default 'Lei';
alter table reg_jurnal add column if not exists gr_chelt_ven_postc varchar(25);

-- The own bank account or cash desk a collection or payment went through (empty: the bank or the
-- cash desk of its type).
alter table doc add column if not exists banca varchar(100);

-- Analytic accounts: the synthetic account, the analytic one, its currency, the accounts its result
-- is closed to, its post-calculation group, the deductible share and its IFRS position.
create table conta (
    conts                   varchar(7) not null,
    conta                   varchar(25) not null,
    moneda                  varchar(3) default 'Lei',
    den_conta               varchar(100),
    conts_profit            varchar(7),
    conta_profit            varchar(25),
    gr_chelt_ven_postc      varchar(25),
    proc_deductibilitate    double precision,
    id_ifrs                 varchar(10),
    discontinued            boolean default false,
    primary key (conts, conta)
);

-- Post-calculation entries, all dates: the expense (class 6) and revenue (class 7) lines of the
-- documents that are not cancelled, with the cost place and the internal order (the cost centre)
-- they were booked to. A sales line without an account of its own takes its article's revenue account.
create view view_postc_rulaj as
select x.data_doc, x.tip_doc, x.nr_doc, x.scv,
       case when x.conts like '6%' then 'C' else 'V' end::varchar(1) as chelt_ven,
       x.eu_punct_lucru, x.loc, x.com_int, null::varchar(25) as nr_obiect,
       round(x.cant * x.pret * x.curs, 2) as valoare_lei,
       x.articol, x.magazie_sursa, x.gr_chelt_ven_postc,
       case when x.conts like '6%' then 'Cheltuieli' else 'Venituri' end::varchar(25) as gr_chelt_ven_postc_sup,
       case when x.com_int is not null then 'Comanda' when x.loc is not null then 'Loc' else 'General' end::varchar(25)
           as tip_obiect_urm_chelt,
       x.conts, x.conta, x.explicatie, x.partener, null::varchar(25) as nr_inv,
       x.da_nu_in_postcalcul, x.da_nu_regie,
       sum(round(x.cant * x.pret * x.curs, 2)) over (partition by x.data_doc, x.tip_doc, x.nr_doc) as valoare_lei_totala,
       x.conts_gest, x.conta_gest, null::numeric(18,2) as ore, null::numeric(18,4) as coef_ore, null::varchar(250) as eroare,
       x.cant, x.emitent, x.conts like '6%' as da_nu_chelt_postc, x.com_int_sup, x.detaliu_articol, x.data_inchid_comanda
  from (select dp.data_doc, dp.tip_doc, dp.nr_doc, dp.scv, d.eu_punct_lucru,
               coalesce(dp.loc, d.loc) as loc, coalesce(dp.com_int, d.com_int) as com_int,
               dp.cant, dp.pret, d.curs, dp.articol, coalesce(dp.magazie_sursa, d.magazie_sursa) as magazie_sursa,
               a.gr_chelt_ven_postc,
               coalesce(dp.conts, case when td.urm_incasare and td.stoc_iesire then a.conts_venit end) as conts,
               coalesce(dp.conta, case when td.urm_incasare and td.stoc_iesire then a.conta_venit end) as conta,
               coalesce(td.den_tip_doc, d.tip_doc) || ' ' || d.nr_doc as explicatie,
               d.partener, coalesce(ci.da_nu_in_postcalcul, true) as da_nu_in_postcalcul,
               coalesce(ci.da_nu_regie, false) as da_nu_regie, l.conts_gest, l.conta_gest, d.emitent,
               ci.com_int_sup, dp.detaliu_articol, ci.data_sf as data_inchid_comanda
          from doc_poz dp
          join doc d on d.data_doc = dp.data_doc and d.tip_doc = dp.tip_doc and d.nr_doc = dp.nr_doc
          join tip_doc td on td.tip_doc = d.tip_doc
          join articol a on a.articol = dp.articol
          left join com_int ci on ci.com_int = coalesce(dp.com_int, d.com_int)
          left join loc l on l.loc = coalesce(dp.loc, d.loc)
         where d.data_anulare is null) x
 where x.conts like '6%' or x.conts like '7%';

-- The post-calculation entries of the data_list period.
create view view_postc_rulaj_det as
select r.*
  from view_postc_rulaj r
 where r.data_doc between (select l.data_incep from data_list l) and (select l.data_sf from data_list l);

-- IFRS positions and the synthetic accounts reported under each.
create table postc_ifrs_pozitie (
    id_ifrs             integer primary key,
    budget_owner        varchar(50),
    ifrs_account        varchar(25),
    ifrs_position_name  varchar(250),
    group_reporting     varchar(50),
    local_reporting     varchar(50)
);

create table postc_ifrs_cont (
    conts       varchar(7) primary key,
    id_ifrs     integer not null references postc_ifrs_pozitie on update cascade on delete cascade
);

-- Profitability per cost centre: one row per IFRS position for the period, the amounts of its
-- accounts' post-calculation entries in the column of their cost centre (the internal order):
-- a centre without a column of its own goes to ch_general, an entry without one to ch_fara.
-- The rows go to the temporary table temp_postc_suport_colect_loc, seen only by the calling
-- session and replaced at each call; returns the number of rows.
create function o_postc_bgconta_ifrs(data_incep timestamp, data_sf timestamp)
returns integer
language plpgsql
as $$
declare
    vcentre constant text[] := array['100000', '110000', '111000', '111100', '111200', '111300', '111400', '112000',
                                     '120000', '121000', '122000', '130000', '140000', '200000', '210000', '220000',
                                     '230000', '240000', '241000', '242000', '243000', '300000', '300030', '310000',
                                     '400000', '410000', '550000', '660000', '770000'];
    vcoloane text;
    vsume text;
    vnr integer;
begin
    select string_agg(format('ch_%s numeric(18,2)', c), ', ' order by o),
           string_agg(format('sum(x.valoare_lei) filter (where x.com_int = %L)', c), ', ' order by o)
      into vcoloane, vsume
      from unnest(vcentre) with ordinality as u(c, o);
    execute 'create temp table if not exists temp_postc_suport_colect_loc ('
         || 'id_ifrs integer, budget_owner varchar(50), ifrs_account varchar(25), ifrs_position_name varchar(250), '
         || 'group_reporting varchar(50), local_reporting varchar(50), '
         || vcoloane || ', ch_fara numeric(18,2), ch_general numeric(18,2), data_incep date, data_sf date)';
    execute 'delete from temp_postc_suport_colect_loc';
    execute 'insert into temp_postc_suport_colect_loc '
         || 'select p.id_ifrs, p.budget_owner, p.ifrs_account, p.ifrs_position_name, p.group_reporting, p.local_reporting, '
         || vsume || ', '
         || 'sum(x.valoare_lei) filter (where x.com_int is null), '
         || 'sum(x.valoare_lei) filter (where x.com_int is not null and not (x.com_int = any($3))), '
         || '$1::date, $2::date '
         || 'from postc_ifrs_pozitie p '
         || 'left join postc_ifrs_cont c on c.id_ifrs = p.id_ifrs '
         || 'left join view_postc_rulaj x on x.conts = c.conts and x.data_doc between $1::date and $2::date '
         || 'group by p.id_ifrs, p.budget_owner, p.ifrs_account, p.ifrs_position_name, p.group_reporting, p.local_reporting '
         || 'order by p.id_ifrs'
      using data_incep, data_sf, vcentre;
    get diagnostics vnr = row_count;
    return vnr;
end;
$$;

-- Profit and loss of the data_list period from the journal register: expenses (class 6, debit less
-- credit) and revenues (class 7, credit less debit) per group; the part booked with partners of
-- the holding is the elimination, the rest the consolidated value.
create view view_chelt_ven as
select x.gr_chelt_ven_postc_sup, x.gr_chelt_ven_postc,
       sum(x.valoare)::numeric(18,2) as valoare,
       coalesce(sum(x.valoare) filter (where x.din_holding), 0)::numeric(18,2) as valoare_din_holding,
       (sum(x.valoare) - coalesce(sum(x.valoare) filter (where x.din_holding), 0))::numeric(18,2) as valoare_neta
  from (select case when m.cont like '6%' then 'Cheltuieli' else 'Venituri' end::varchar(25) as gr_chelt_ven_postc_sup,
               coalesce(r.gr_chelt_ven_postc, m.cont)::varchar(25) as gr_chelt_ven_postc,
               m.semn * r.valoare_lei as valoare,
               coalesce(p.da_nu_holding, false) as din_holding
          from reg_jurnal r
         cross join lateral (values (r.conts_db, case when r.conts_db like '6%' then 1 else -1 end),
                                    (r.conts_cr, case when r.conts_cr like '7%' then 1 else -1 end)) m(cont, semn)
          left join doc d on d.data_doc = r.data_doc and d.tip_doc = r.tip_doc and d.nr_doc = r.nr_doc
          left join partener p on p.partener = d.partener
         where (m.cont like '6%' or m.cont like '7%')
           and r.data_reg_jurnal between (select l.data_incep from data_list l) and (select l.data_sf from data_list l)) x
 group by x.gr_chelt_ven_postc_sup, x.gr_chelt_ven_postc;

-- Balance of the commercial documents per account, partner and internal order: opened at data_sf
-- of data_list (documents issued and settlements made up to it), with the documents issued and the
-- settlements made from data_incep_bal to data_sf_bal. Receivables grow on the debit, payables on
-- the credit.
create view view_partener_bal_cont_com_int as
select y.conts_doc, y.conta_doc, y.partener, y.partener_grup,
       y.data_doc, y.tip_doc, y.nr_doc, y.com_int, y.den_comanda, y.moneda, y.curs,
       y.sold_initial, y.rulaj_db, y.rulaj_cr, y.sold_final,
       round(y.sold_initial * y.curs, 2) as sold_initial_lei,
       round(y.rulaj_db * y.curs, 2) as rulaj_db_lei,
       round(y.rulaj_cr * y.curs, 2) as rulaj_cr_lei,
       round(y.sold_final * y.curs, 2) as sold_final_lei,
       y.val_mon, round(y.val_mon * y.curs, 2) as val_mon_lei,
       y.plata, round(y.plata * y.curs, 2) as plata_lei,
       y.incasare, round(y.incasare * y.curs, 2) as incasare_lei,
       y.urm_incasare, y.urm_plata, y.data_incep_bal, y.data_sf_bal, y.curs_data_sf
  from (select x.*,
               case when x.urm_incasare then x.sold_initial + x.rulaj_db - x.rulaj_cr
                    else x.sold_initial + x.rulaj_cr - x.rulaj_db end as sold_final
          from (select d.conts_doc, d.conta_doc, d.partener, p.gr_partener as partener_grup,
                       d.data_doc, d.tip_doc, d.nr_doc, d.com_int, ci.den_comanda, d.moneda, d.curs,
                       td.urm_incasare, td.urm_plata,
                       case when d.data_doc <= l.data_sf then d.val_mon else 0 end - f.inainte as sold_initial,
                       case when td.urm_incasare then v.emis else f.in_perioada end as rulaj_db,
                       case when td.urm_incasare then f.in_perioada else v.emis end as rulaj_cr,
                       v.emis as val_mon,
                       case when td.urm_plata then f.in_perioada else 0 end as plata,
                       case when td.urm_incasare then f.in_perioada else 0 end as incasare,
                       l.data_incep_bal, l.data_sf_bal, o_curs_la(d.moneda, l.data_sf_bal) as curs_data_sf
                  from data_list l
                  join doc d on d.data_doc <= l.data_sf_bal
                  join tip_doc td on td.tip_doc = d.tip_doc
                  left join partener p on p.partener = d.partener
                  left join com_int ci on ci.com_int = d.com_int
                 cross join lateral (select case when d.data_doc between l.data_incep_bal and l.data_sf_bal
                                                 then d.val_mon else 0 end as emis) v
                 cross join lateral (
                       select coalesce(sum(a.val_fin) filter (where a.data_doc_fin <= l.data_sf), 0) as inainte,
                              coalesce(sum(a.val_fin) filter (where a.data_doc_fin between l.data_incep_bal and l.data_sf_bal), 0)
                                  as in_perioada
                         from doc_fin a
                         join tip_doc t on t.tip_doc = a.tip_doc_fin
                        where a.data_doc_com = d.data_doc and a.tip_doc_com = d.tip_doc and a.nr_doc_com = d.nr_doc
                          and o_fel_doc_fin(t) = case when td.urm_incasare then 'inc' else 'pl' end) f
                 where (td.urm_incasare or td.urm_plata)
                   and d.data_anulare is null) x) y
 where y.sold_initial <> 0 or y.rulaj_db <> 0 or y.rulaj_cr <> 0;

-- Deferred expenses (471, growing on the debit) and revenues (472, growing on the credit) per
-- account, partner and document over the data_list period.
create view view_balanta_ch_ven_anticipate as
select y.conts, y.conta, y.data_doc, y.tip_doc, y.nr_doc, y.partener, y.com_int, y.gr_chelt_ven_postc,
       y.sold_initial, y.intrari, y.iesiri, y.sold_initial + y.intrari - y.iesiri as sold_final,
       y.data_incep, y.data_sf
  from (select m.conts, m.conta, r.data_doc, r.tip_doc, r.nr_doc, d.partener, d.com_int,
               max(r.gr_chelt_ven_postc)::varchar(25) as gr_chelt_ven_postc,
               coalesce(sum(m.semn * r.valoare_lei) filter (where r.data_reg_jurnal < l.data_incep), 0) as sold_initial,
               coalesce(sum(r.valoare_lei) filter (where m.semn = 1 and r.data_reg_jurnal >= l.data_incep), 0) as intrari,
               coalesce(sum(r.valoare_lei) filter (where m.semn = -1 and r.data_reg_jurnal >= l.data_incep), 0) as iesiri,
               l.data_incep, l.data_sf
          from data_list l
          join reg_jurnal r on r.data_reg_jurnal <= l.data_sf
         cross join lateral (values (r.conts_db, r.conta_db, case when r.conts_db = '471' then 1 else -1 end),
                                    (r.conts_cr, r.conta_cr, case when r.conts_cr = '472' then 1 else -1 end)) m(conts, conta, semn)
          left join doc d on d.data_doc = r.data_doc and d.tip_doc = r.tip_doc and d.nr_doc = r.nr_doc
         where m.conts in ('471', '472')
         group by m.conts, m.conta, r.data_doc, r.tip_doc, r.nr_doc, d.partener, d.com_int, l.data_incep, l.data_sf) y
 where y.sold_initial <> 0 or y.intrari <> 0 or y.iesiri <> 0;

-- Profitability per article group (three levels) and brand over the data_list period, one set of
-- rows per client program (keyed like data_list): the sales of the period with their list price
-- and cost, and the period's expenses by kind spread over the rows in proportion to their sales.
create table avanz_brand_sesiune (
    data_incep          date,
    data_sf             date,
    grupa_articol_sup2  varchar(30),
    grupa_articol_sup   varchar(30),
    grupa_articol       varchar(30),
    brand               varchar(100),
    val_vanzare         numeric(18,2),
    val_pret_de_lista   numeric(18,2),
    val_cost_vanzare    numeric(18,2),
    val_adaos           numeric(18,2),
    val_regie_adm       numeric(18,2),
    logistica           numeric(18,2),
    mkt_op              numeric(18,2),
    mkt_pur             numeric(18,2),
    overhead            numeric(18,2),
    bussines            numeric(18,2),
    val_chelt_total     numeric(18,2),
    proc_profit         numeric(18,2),
    client_key          text not null default o_data_list_client()
);

create index avanz_brand_sesiune_client_idx on avanz_brand_sesiune (client_key);

create view avanz_brand as
select data_incep, data_sf, grupa_articol_sup2, grupa_articol_sup, grupa_articol, brand,
       val_vanzare, val_pret_de_lista, val_cost_vanzare, val_adaos, val_regie_adm, logistica, mkt_op, mkt_pur,
       overhead, bussines, val_chelt_total, proc_profit
  from avanz_brand_sesiune
 where client_key = o_data_list_client();

-- Fills the caller's avanz_brand for the data_list period; the kind of an expense is its group
-- (REGIE, LOGISTICA, MKT_OP, MKT_PUR, BUSINESS; any other is overhead). Returns the number of rows.
create function o_vozidode_postcalcul_in_perioada_brand_grupe(out nr text)
returns text
language plpgsql
as $$
declare
    vnr integer;
begin
    delete from avanz_brand_sesiune where client_key = o_data_list_client();
    with l as (select data_incep, data_sf from data_list),
    v as (select gs.grupa_articol_sup as grupa_articol_sup2, ga.grupa_articol_sup, a.grupa_articol, a.brand,
                 sum(s.val_stoc_pret_vinzare_lei) as vanzare,
                 sum(s.cant * coalesce(s.pret_vanz_lei, 0)) as lista,
                 sum(s.val_stoc_pret_intrare_lei) as cost
            from view_vanzari_poz s
           cross join l
            join articol a on a.articol = s.articol
            left join grupa_articol ga on ga.grupa_articol = a.grupa_articol
            left join grupa_articol gs on gs.grupa_articol = ga.grupa_articol_sup
           where s.da_nu_cifra_afaceri and s.data_doc between l.data_incep and l.data_sf
           group by 1, 2, 3, 4),
    c as (select coalesce(sum(m.semn * r.valoare_lei) filter (where upper(r.gr_chelt_ven_postc) = 'REGIE'), 0) as regie,
                 coalesce(sum(m.semn * r.valoare_lei) filter (where upper(r.gr_chelt_ven_postc) = 'LOGISTICA'), 0) as logistica,
                 coalesce(sum(m.semn * r.valoare_lei) filter (where upper(r.gr_chelt_ven_postc) = 'MKT_OP'), 0) as mkt_op,
                 coalesce(sum(m.semn * r.valoare_lei) filter (where upper(r.gr_chelt_ven_postc) = 'MKT_PUR'), 0) as mkt_pur,
                 coalesce(sum(m.semn * r.valoare_lei) filter (where upper(r.gr_chelt_ven_postc) = 'BUSINESS'), 0) as business,
                 coalesce(sum(m.semn * r.valoare_lei) filter (where coalesce(upper(r.gr_chelt_ven_postc), '')
                                                              not in ('REGIE', 'LOGISTICA', 'MKT_OP', 'MKT_PUR', 'BUSINESS')), 0)
                     as overhead
            from reg_jurnal r
           cross join l
           cross join lateral (values (r.conts_db, 1), (r.conts_cr, -1)) m(cont, semn)
           where m.cont like '6%' and r.data_reg_jurnal between l.data_incep and l.data_sf),
    t as (select sum(vanzare) as total from v),
    k as (select v.*, coalesce(v.vanzare / nullif(t.total, 0), 0) as pondere from v cross join t)
    insert into avanz_brand_sesiune (data_incep, data_sf, grupa_articol_sup2, grupa_articol_sup, grupa_articol, brand,
                                     val_vanzare, val_pret_de_lista, val_cost_vanzare, val_adaos, val_regie_adm, logistica,
                                     mkt_op, mkt_pur, overhead, bussines, val_chelt_total, proc_profit)
    select l.data_incep, l.data_sf, k.grupa_articol_sup2, k.grupa_articol_sup, k.grupa_articol, k.brand,
           k.vanzare, k.lista, k.cost, k.vanzare - k.cost,
           c.regie * k.pondere, c.logistica * k.pondere, c.mkt_op * k.pondere, c.mkt_pur * k.pondere,
           c.overhead * k.pondere, c.business * k.pondere,
           k.cost + (c.regie + c.logistica + c.mkt_op + c.mkt_pur + c.overhead + c.business) * k.pondere,
           (k.vanzare - k.cost - (c.regie + c.logistica + c.mkt_op + c.mkt_pur + c.overhead + c.business) * k.pondere)
               / nullif(k.vanzare, 0) * 100
      from k cross join c cross join l;
    get diagnostics vnr = row_count;
    nr := vnr::text;
end;
$$;

-- The closing balance of each bank account and cash desk per calendar day, one set of rows per
-- client program (keyed like data_list).
create table eu_banca_sold_zile_sesiune (
    data_sold   date not null,
    banca       varchar(100) not null,
    moneda      varchar(3) not null,
    sold_final  numeric(18,2),
    client_key  text not null default o_data_list_client()
);

create index eu_banca_sold_zile_sesiune_client_idx on eu_banca_sold_zile_sesiune (client_key, data_sold);

create view eu_banca_sold_zile as
select data_sold, banca, moneda, sold_final
  from eu_banca_sold_zile_sesiune
 where client_key = o_data_list_client();

-- Fills the caller's eu_banca_sold_zile for every day of the period: per bank account or cash
-- desk and currency that moved up to its end, the collections less the payments up to the day.
-- Returns the number of days.
create function o_generare_solduri_disponibil_zile(pdata_incep date, pdata_sf date, out pnr_zile integer)
returns integer
language plpgsql
as $$
begin
    delete from eu_banca_sold_zile_sesiune where client_key = o_data_list_client();
    with m as (select coalesce(d.banca, case when t.incasare_c or t.plata_c then 'Casa' else 'Banca' end) as banca,
                      d.moneda, d.data_doc,
                      case when o_fel_doc_fin(t) = 'inc' then d.val_mon else -d.val_mon end as suma
                 from doc d
                 join tip_doc t on t.tip_doc = d.tip_doc
                where o_fel_doc_fin(t) in ('inc', 'pl')
                  and d.data_anulare is null
                  and d.data_doc <= pdata_sf),
         c as (select distinct banca, moneda from m)
    insert into eu_banca_sold_zile_sesiune (data_sold, banca, moneda, sold_final)
    select z.zi::date, c.banca, c.moneda,
           coalesce((select sum(m.suma) from m where m.banca = c.banca and m.moneda = c.moneda and m.data_doc <= z.zi::date), 0)
      from generate_series(pdata_incep::timestamp, pdata_sf::timestamp, interval '1 day') as z(zi)
     cross join c;
    pnr_zile := greatest(pdata_sf - pdata_incep + 1, 0);
end;
$$;
