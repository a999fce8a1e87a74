-- Business-intelligence report definitions and the sources of the charts analysis.

-- One row per report definition: the name is the report's name on the report server and the
-- base name of its PDF; the flags say which filters the print form offers; `view` names the
-- view (or alias) the report's SQL reads, which qualifies the article filters.
create table raport_bi (
    raport_bi               varchar(100) primary key,
    view                    varchar(100),
    data_raport             date,
    firma                   varchar(100),
    emitent                 varchar(100),
    da_nu_data_incep        boolean not null default false,
    da_nu_data_sf           boolean not null default false,
    da_nu_grupa_articol     boolean not null default false,
    da_nu_articol           boolean not null default false,
    da_nu_grupa_partener    boolean not null default false,
    da_nu_partener          boolean not null default false,
    discontinued            boolean not null default false
);

-- The sold lines of the period gain their article's usual supplier. Every earlier column keeps
-- its place.
create or replace view view_adaos_sum_art as
select v.data_doc, v.tip_doc, v.nr_doc, v.scv, v.tip_doc_fel,
       v.partener, v.partener_punct_lucru, v.eu_punct_lucru, v.magazie_sursa, v.comisionar, v.emitent,
       v.com_int, v.loc, v.moneda, v.curs,
       v.articol, v.cod_art, v.cod_bare, v.um, v.grupa_articol, v.gr_partener, v.da_nu_holding,
       v.cant, v.pret, v.proc_tva, v.proc_discont_emitent, v.tip_dealer, v.pret_stoc,
       v.val_taxa_verde_um, v.val_taxa_verde,
       v.val_stoc_pret_intrare_lei, v.val_stoc_pret_intrare_mon,
       v.val_stoc_pret_vinzare_lei, v.val_stoc_pret_vinzare_mon,
       v.val_adaos_lei, v.val_adaos_mon,
       v.an, v.luna,
       dl.data_incep as data_incep_list, dl.data_sf as data_sf_list,
       a.furnizor
  from data_list dl
  join view_vanzari_poz v on v.data_doc between (select l.data_incep from data_list l) and (select l.data_sf from data_list l)
  left join articol a on a.articol = v.articol
 where v.urm_incasare;

-- What is left to collect and to pay today: every commercial document with the settlements up
-- to today (advances apart), its remainder in lei at today's rate, and the partner's group and
-- holding flag (a document without a partner has neither).
create view view_doc_com_rest_curent as
select r.data_doc, r.tip_doc, r.nr_doc, r.tip_doc_fel, r.urm_incasare, r.urm_plata,
       r.partener, r.partener_punct_lucru, r.eu_punct_lucru, r.moneda, r.curs,
       r.val_mon, r.val_mon_inc, r.val_mon_pl, r.val_mon_dimin_negru, r.val_mon_dimin_rosu,
       r.rest_mon_com, r.curs_reevaluare,
       round(r.rest_mon_com * r.curs_reevaluare, 2) as rest_mon_com_lei,
       r.data_scadenta, r.nr_zile_scadenta_intirz, r.comisionar, r.emitent,
       p.gr_partener, p.da_nu_holding
  from o_doc_com_rest('infinity'::date, current_date) r
  left join partener p on p.partener = r.partener
 where not r.da_nu_avans;

-- The financial documents of the period (collections and payments), when no fuller definition
-- of this view was loaded before.
do $do$
begin
    if to_regclass('view_analiza_doc_fin') is null then
        execute $v$
            create view view_analiza_doc_fin as
            select d.data_doc, d.tip_doc, d.nr_doc,
                   (td.incasare_b or td.incasare_c) as incasare, td.previz as previzionala,
                   d.moneda, d.curs, d.partener, d.val_mon, d.val_mon_tva,
                   d.eu_punct_lucru, d.com_int, d.loc, d.emitent,
                   d.data_emitere, d.data_scadenta, d.data_anulare, d.conts_doc, d.conta_doc,
                   dl.data_incep, dl.data_sf
              from data_list dl
              join doc d on d.data_doc between (select l.data_incep from data_list l) and (select l.data_sf from data_list l)
              join tip_doc td on td.tip_doc = d.tip_doc
             where (td.incasare_b or td.incasare_c or td.plata_b or td.plata_c)
               and d.data_anulare is null
        $v$;
    end if;
end
$do$;
