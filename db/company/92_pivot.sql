-- What the pivot analyses read: sales with markup, the journal register, cost-centre expenses,
-- tourism expenses and revenues, and offer requests with their destination documents.

-- Direct cash and bank documents: the type says so, the document names its counter-account.
alter table tip_doc add column da_nu_direct boolean not null default false;
alter table doc add column conts_direct_coresp varchar(7);

-- Accounts with a role the analyses look for.
create table cont_fix (
    conts                   varchar(7) primary key,
    functionalitate_conts   varchar(50) not null
);

-- The sales-agent record of an operator: the markup the agent adds to the stock price.
create table agent_vanzare (
    emitent                 varchar(100) primary key,
    proc_adaos_comercial    numeric(7,2) not null default 0
);

-- The journal register: one entry per accounting record, dated by its registration.
create table reg_jurnal (
    id_reg_jurnal       bigserial primary key,
    data_reg_jurnal     date not null,
    data_doc            date,
    tip_doc             varchar(7),
    nr_doc              varchar(15),
    conts_db            varchar(7),
    conta_db            varchar(25),
    conts_cr            varchar(7),
    conta_cr            varchar(25),
    valoare_lei         numeric(18,2) not null default 0,
    explicatie          varchar(250)
);

create index reg_jurnal_data_idx on reg_jurnal (data_reg_jurnal);

-- Sold lines (documents followed by a collection) of the data_list period with stock and sale values.
create view view_adaos as
select v.data_doc, v.tip_doc, v.nr_doc, v.scv, v.urm_incasare,
       v.articol, v.cod_bare, v.um, v.grupa_articol, v.partener, v.gr_partener,
       v.cant, v.cant as cant_stoc,
       v.val_stoc_pret_intrare_lei, v.val_stoc_pret_vinzare_lei, v.val_adaos_lei
  from view_vanzari_poz v
 where v.data_doc between (select l.data_incep from data_list l) and (select l.data_sf from data_list l);

-- Expense lines of the data_list period by account, cost centre and expense group.
create view view_postc_suport_colect as
select dp.data_doc, dp.tip_doc, dp.nr_doc, dp.scv, dp.articol,
       dp.conts, dp.conta, coalesce(a.gr_chelt_ven_postc, '') as gr_chelt_ven_postc,
       coalesce(dp.loc, d.loc) as loc,
       round(dp.cant * dp.pret * d.curs, 2) as val_chelt
  from doc_poz dp
  join doc d on d.data_doc = dp.data_doc and d.tip_doc = dp.tip_doc and d.nr_doc = dp.nr_doc
  join articol a on a.articol = dp.articol
 where d.data_anulare is null
   and dp.conts like '6%'
   and dp.data_doc between (select l.data_incep from data_list l) and (select l.data_sf from data_list l);

-- Expenses (C) and revenues (V) of the data_list period cumulated by article group, activity and month.
create view view_chelt_ven_cumulat_grupa_activitate_turism as
select x.cv, x.grupa, x.activitate, x.gr_chelt_ven_postc,
       to_char(x.data_doc, 'YYYY') as an, to_char(x.data_doc, 'MM') as luna,
       round(sum(x.val), 2) as val_ron
  from (select case when dp.conts like '6%' then 'C' else 'V' end as cv,
               a.grupa_articol as grupa, a.activitate, a.gr_chelt_ven_postc, dp.data_doc,
               dp.cant * dp.pret * d.curs as val
          from doc_poz dp
          join doc d on d.data_doc = dp.data_doc and d.tip_doc = dp.tip_doc and d.nr_doc = dp.nr_doc
          join tip_doc td on td.tip_doc = d.tip_doc
          join articol a on a.articol = dp.articol
         where d.data_anulare is null
           and (dp.conts like '6%' or (td.urm_incasare and a.conts_venit like '7%'))
           and dp.data_doc between (select l.data_incep from data_list l) and (select l.data_sf from data_list l)) x
 group by x.cv, x.grupa, x.activitate, x.gr_chelt_ven_postc, to_char(x.data_doc, 'YYYY'), to_char(x.data_doc, 'MM');

-- Each line of a document with the documents made from that document.
create view v_doc_poz_cu_doc_destinatie as
select bp.data_doc, bp.tip_doc, bp.nr_doc, bp.scv,
       d.data_doc as data_doc_dest, d.tip_doc as tip_doc_dest, d.nr_doc as nr_doc_dest
  from doc d
  join doc_poz bp on bp.data_doc = d.data_doc_baza and bp.tip_doc = d.tip_doc_baza and bp.nr_doc = d.nr_doc_baza
 where d.data_anulare is null;
