-- Views of the sales analyses. The period views read the caller's row of data_list and echo
-- it as data_incep_list / data_sf_list. The period bounds are taken by scalar subqueries, which
-- the server evaluates once and plans as a date range on the documents' key (a join on the row
-- would be planned as a filter after joining every line of every year).
--
-- Values: the sale value is cant x pret x curs (lei, without VAT), the cost is cant x pret_stoc
-- (lei: the line's own cost, else the price in lei of the receipt line its goods came from; a
-- line without either counts 0), the margin is their difference; the *_mon forms are in the
-- document's currency. Line values are not rounded here: the analyses round what they show.

-- Every line that takes goods out of stock for a customer (invoices, cash receipts and
-- delivery notes) of a document that is not cancelled, with its value and cost, all dates.
--   da_nu_livrare:       the line moves the goods (an invoice made from a delivery note does not)
--   da_nu_cifra_afaceri: the line counts in the turnover (invoices and cash receipts, and the
--                        delivery notes that no valid document was made from yet)
create view view_vanzari_poz as
select x.data_doc, x.tip_doc, x.nr_doc, x.scv,
       x.tip_doc_fel, x.gr_doc, x.urm_incasare,
       x.partener, x.partener_punct_lucru, x.eu_punct_lucru, x.magazie_sursa,
       x.comisionar, x.emitent, x.com_int, x.loc, x.moneda, x.curs,
       x.data_doc_baza, x.tip_doc_baza, x.nr_doc_baza,
       x.articol, x.cod_art, x.cod_bare, x.um, x.grupa_articol, x.greutate_neta,
       x.gr_partener, x.da_nu_holding,
       x.cant, x.pret, x.proc_tva, x.pret_vanz_lei, x.proc_discont_emitent, x.tip_dealer, x.pret_stoc,
       x.data_doc_init, x.tip_doc_init, x.nr_doc_init, x.scv_init,
       x.val_taxa_verde_um,
       x.cant * x.val_taxa_verde_um as val_taxa_verde,
       x.cant * coalesce(x.pret_stoc, 0) as val_stoc_pret_intrare_lei,
       x.cant * coalesce(x.pret_stoc, 0) / x.curs as val_stoc_pret_intrare_mon,
       x.cant * x.pret * x.curs as val_stoc_pret_vinzare_lei,
       x.cant * x.pret as val_stoc_pret_vinzare_mon,
       x.cant * (x.pret * x.curs - coalesce(x.pret_stoc, 0)) as val_adaos_lei,
       x.cant * (x.pret - coalesce(x.pret_stoc, 0) / x.curs) as val_adaos_mon,
       to_char(x.data_doc, 'YYYY')::varchar(4) as an,
       to_char(x.data_doc, 'MM')::varchar(2) as luna,
       x.da_nu_livrare, x.da_nu_cifra_afaceri
  from (select dp.data_doc, dp.tip_doc, dp.nr_doc, dp.scv,
               td.tip_doc_fel, td.gr_doc, td.urm_incasare,
               d.partener, d.partener_punct_lucru, d.eu_punct_lucru,
               coalesce(dp.magazie_sursa, d.magazie_sursa) as magazie_sursa,
               d.comisionar, d.emitent, d.com_int, coalesce(dp.loc, d.loc) as loc,
               d.moneda, d.curs,
               d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza,
               dp.articol, a.cod_art, a.cod_bare, a.um, a.grupa_articol, a.greutate_neta,
               p.gr_partener, p.da_nu_holding,
               dp.cant, dp.pret, dp.proc_tva, dp.pret_vanz_lei, dp.proc_discont_emitent, dp.tip_dealer,
               coalesce(dp.pret_stoc, r.pret * rd.curs) as pret_stoc,
               dp.data_doc_init, dp.tip_doc_init, dp.nr_doc_init, dp.scv_init,
               coalesce(dp.val_taxa_verde, a.val_taxa_verde, 0) as val_taxa_verde_um,
               coalesce(not tdb.stoc_iesire, true) as da_nu_livrare,
               (td.urm_incasare
                or not exists (select 1
                                 from doc f
                                where f.data_doc_baza = d.data_doc and f.tip_doc_baza = d.tip_doc
                                  and f.nr_doc_baza = d.nr_doc and f.data_anulare is null)) as da_nu_cifra_afaceri
          from doc_poz dp
          join doc d on d.data_doc = dp.data_doc and d.tip_doc = dp.tip_doc and d.nr_doc = dp.nr_doc
          join tip_doc td on td.tip_doc = d.tip_doc
          join articol a on a.articol = dp.articol
          left join partener p on p.partener = d.partener
          left join tip_doc tdb on tdb.tip_doc = d.tip_doc_baza
          left join doc_poz r on r.data_doc = dp.data_doc_init and r.tip_doc = dp.tip_doc_init
                             and r.nr_doc = dp.nr_doc_init and r.scv = dp.scv_init
          left join doc rd on rd.data_doc = r.data_doc and rd.tip_doc = r.tip_doc and rd.nr_doc = r.nr_doc
         where td.stoc_iesire
           and (td.urm_incasare or td.tip_doc_fel = 'Aviz')
           and d.data_anulare is null) x;

-- Every document line of the period that is not cancelled, with its document, partner, delivery
-- point and article, values in the document's currency, in lei and in the reporting currency of
-- data_list.
create view view_doc_poz as
select dp.data_doc, dp.tip_doc, dp.nr_doc, dp.scv,
       td.tip_doc_fel, td.gr_doc, td.urm_incasare, td.urm_plata,
       d.data_emitere, d.data_listare, d.data_anulare,
       d.partener, p.cod_cci, p.tara, p.localit, coalesce(lp.judet, p.judet_ro) as judet,
       p.gr_partener, p.da_nu_holding, p.data_ins,
       d.partener_punct_lucru, ppl.localit_punct_lucru as localit_pl, lpl.judet as judet_pl, jpl.zona as zona_pl,
       d.eu_punct_lucru,
       dp.articol, a.cod_art, a.cod_bare, a.um, a.grupa_articol, ga.den_grupa_articol, a.producator, a.activitate,
       a.greutate_neta, a.greutate_bruta, a.volum_colet, a.cod_colet, a.poz_tarifara,
       dp.cant, dp.pret, dp.proc_tva, dp.pret_vanz_lei, dp.tip_dealer,
       round(dp.cant * dp.pret, 2) as val_poz,
       round(dp.cant * dp.pret * dp.proc_tva / 100, 2) as val_poz_tva,
       round(dp.cant * dp.pret, 2) + round(dp.cant * dp.pret * dp.proc_tva / 100, 2) as val_poz_tot,
       round(dp.cant * dp.pret * coalesce(a.proc_subventie, 0) / 100, 2) as val_poz_subventionata,
       d.moneda, d.curs,
       round(dp.cant * dp.pret * d.curs, 2) as val_poz_lei,
       round(dp.cant * dp.pret * dp.proc_tva / 100 * d.curs, 2) as val_poz_tva_lei,
       round(dp.cant * dp.pret * d.curs, 2) + round(dp.cant * dp.pret * dp.proc_tva / 100 * d.curs, 2) as val_poz_tot_lei,
       round(d.val_mon * d.curs, 2) as val_mon_lei,
       dl.moneda_raportare, dl.curs_raportare,
       round(dp.cant * dp.pret * d.curs / nullif(dl.curs_raportare, 0), 2) as val_poz_raportare,
       dp.lot, dp.data_expirare, coalesce(dp.loc, d.loc) as loc, d.com_int as com_int_doc, dp.com_int,
       coalesce(dp.magazie_sursa, d.magazie_sursa) as magazie_sursa, a.gr_chelt_ven_postc,
       dp.conts, dp.conta, a.conts_venit, a.conta_venit, d.conts_doc, d.conta_doc,
       d.comisionar, d.emitent,
       extract(year from dp.data_doc)::integer as doc_an,
       extract(month from dp.data_doc)::integer as doc_luna,
       extract(day from dp.data_doc)::integer as doc_zi,
       dl.data_incep as data_incep_list, dl.data_sf as data_sf_list,
       ppl.adresa_punct_lucru, p.comisionar_default
  from data_list dl
  join doc_poz dp on dp.data_doc between (select l.data_incep from data_list l) and (select l.data_sf from data_list l)
  join doc d on d.data_doc = dp.data_doc and d.tip_doc = dp.tip_doc and d.nr_doc = dp.nr_doc
  join tip_doc td on td.tip_doc = d.tip_doc
  join articol a on a.articol = dp.articol
  left join grupa_articol ga on ga.grupa_articol = a.grupa_articol
  left join partener p on p.partener = d.partener
  left join localit lp on lp.localit = p.localit
  left join partener_punct_lucru ppl on ppl.partener = d.partener and ppl.partener_punct_lucru = d.partener_punct_lucru
  left join localit lpl on lpl.localit = ppl.localit_punct_lucru
  left join judet jpl on jpl.judet = lpl.judet
 where d.data_anulare is null;

-- Sold lines (invoices and cash receipts) of the period with cost, sale value and margin.
create view view_adaos_sum_art as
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
       dl.data_incep as data_incep_list, dl.data_sf as data_sf_list
  from data_list dl
  join view_vanzari_poz v on v.data_doc between (select l.data_incep from data_list l) and (select l.data_sf from data_list l)
 where v.urm_incasare;

-- The turnover lines of the period: invoices, cash receipts and the delivery notes not
-- invoiced yet; with the positive lines' quantity and value for average prices.
create view view_adaos_sum_art_7 as
select v.data_doc, v.tip_doc, v.nr_doc, v.scv, v.tip_doc_fel,
       v.partener, v.partener_punct_lucru, v.eu_punct_lucru, v.magazie_sursa, v.comisionar, v.emitent,
       v.com_int, v.loc, v.moneda, v.curs,
       v.articol, v.cod_art, v.cod_bare, v.um, v.grupa_articol, v.gr_partener, v.da_nu_holding,
       v.cant, v.pret, v.proc_tva, v.proc_discont_emitent, v.tip_dealer, v.pret_stoc,
       v.val_taxa_verde_um, v.val_taxa_verde,
       v.val_stoc_pret_intrare_lei, v.val_stoc_pret_intrare_mon,
       v.val_stoc_pret_vinzare_lei, v.val_stoc_pret_vinzare_mon,
       v.val_adaos_lei, v.val_adaos_mon,
       case when v.cant > 0 then v.cant else 0 end as cant_pozitiv,
       case when v.cant > 0 then v.val_stoc_pret_vinzare_lei else 0 end as val_stoc_pret_vinzare_lei_p,
       v.an, v.luna,
       dl.data_incep as data_incep_list, dl.data_sf as data_sf_list
  from data_list dl
  join view_vanzari_poz v on v.data_doc between (select l.data_incep from data_list l) and (select l.data_sf from data_list l)
 where v.da_nu_cifra_afaceri;

-- Stock taken out per document and article in the period: quantity, cost and the average unit
-- cost in lei (the line's own cost, else the price of the receipt line it was taken from).
create view view_vanz_scad_stoc_articol as
select x.data_doc, x.tip_doc, x.nr_doc, x.articol,
       sum(x.cant) as cant,
       sum(x.cant * x.cost) as val_stoc,
       sum(x.cant * x.cost) / nullif(sum(x.cant) filter (where x.cost is not null), 0) as pret_stoc,
       x.data_incep_list, x.data_sf_list
  from (select dp.data_doc, dp.tip_doc, dp.nr_doc, dp.articol, dp.cant,
               coalesce(dp.pret_stoc, r.pret * rd.curs) as cost,
               dl.data_incep as data_incep_list, dl.data_sf as data_sf_list
          from data_list dl
          join doc_poz dp on dp.data_doc between (select l.data_incep from data_list l) and (select l.data_sf from data_list l)
          join doc d on d.data_doc = dp.data_doc and d.tip_doc = dp.tip_doc and d.nr_doc = dp.nr_doc
          join tip_doc td on td.tip_doc = d.tip_doc
          left join doc_poz r on r.data_doc = dp.data_doc_init and r.tip_doc = dp.tip_doc_init
                             and r.nr_doc = dp.nr_doc_init and r.scv = dp.scv_init
          left join doc rd on rd.data_doc = r.data_doc and rd.tip_doc = r.tip_doc and rd.nr_doc = r.nr_doc
         where td.stoc_iesire and d.data_anulare is null) x
 group by x.data_doc, x.tip_doc, x.nr_doc, x.articol, x.data_incep_list, x.data_sf_list;

-- Sold lines of all dates with the commercial markup, the agent's commission on it and the
-- discount negotiated on the base document (order or contract).
create view view_vanzari_plus as
select v.data_doc, v.tip_doc, v.nr_doc, v.scv, v.tip_doc_fel,
       v.partener, v.gr_partener, v.comisionar, v.emitent, v.eu_punct_lucru, v.magazie_sursa,
       v.articol, v.cod_art, v.cod_bare, v.um, v.grupa_articol,
       v.cant, v.pret, v.moneda, v.curs,
       round(v.val_stoc_pret_vinzare_lei, 2) as val_vanz_lei,
       round(v.val_stoc_pret_intrare_lei, 2) as val_stoc,
       round(v.val_adaos_lei, 2) as val_adaos_lei,
       round(v.val_adaos_lei / nullif(v.val_stoc_pret_intrare_lei, 0) * 100, 2) as proc_adaos,
       e.proc_comisionar,
       round(v.val_adaos_lei * coalesce(e.proc_comisionar, 0) / 100, 2) as val_comision,
       v.data_doc_baza, v.tip_doc_baza, v.nr_doc_baza, b.proc_discont,
       round(v.val_stoc_pret_vinzare_lei * coalesce(b.proc_discont, 0) / 100, 2) as val_discount,
       round(v.val_stoc_pret_vinzare_lei * (1 - coalesce(b.proc_discont, 0) / 100), 2) as val_vanzare_net
  from view_vanzari_poz v
  left join emitent e on e.emitent = v.comisionar
  left join doc b on b.data_doc = v.data_doc_baza and b.tip_doc = v.tip_doc_baza and b.nr_doc = v.nr_doc_baza
 where v.urm_incasare;

-- Sold lines of the period against the list price: the price policy of the customer (its own,
-- else its dealer type's), the discount granted and the margin.
create view view_analiza_vanzari_produse_pe_politici_pret as
select x.*,
       x.val_lista_lei - x.val_poz_lei as discount_acordat,
       round((x.val_lista_lei - x.val_poz_lei) / nullif(x.val_lista_lei, 0) * 100, 2) as proc_discount_acordat,
       x.val_poz_lei - x.val_poz_stoc as adaos,
       round((x.val_poz_lei - x.val_poz_stoc) / nullif(x.val_poz_stoc, 0) * 100, 2) as proc_adaos
  from (select coalesce(p.politica_pret, tdl.tip_politica_pret) as politica_pret,
               v.tip_dealer, v.partener, v.gr_partener, v.comisionar,
               v.data_doc, v.tip_doc, v.nr_doc, v.scv,
               v.articol, v.cod_art, v.um, v.grupa_articol,
               v.cant, v.pret_vanz_lei as pret_lista_lei, v.pret * v.curs as pret_vanzare_lei,
               v.proc_discont_emitent,
               round(v.cant * v.pret_vanz_lei, 2) as val_lista_lei,
               round(v.val_stoc_pret_vinzare_lei, 2) as val_poz_lei,
               round(v.val_stoc_pret_intrare_lei, 2) as val_poz_stoc,
               dl.data_incep as data_incep_list, dl.data_sf as data_sf_list
          from data_list dl
          join view_vanzari_poz v on v.data_doc between (select l.data_incep from data_list l) and (select l.data_sf from data_list l)
          left join partener p on p.partener = v.partener
          left join tip_dealer tdl on tdl.tip_dealer = p.tip_dealer
         where v.urm_incasare) x;

-- Sold lines of the period with the receipt their goods came from: supplier, currency and price.
create view view_analiza_vanzari_produse_pe_documente_de_intrare as
select v.articol, v.cod_art, v.um, v.grupa_articol,
       v.data_doc, v.tip_doc, v.nr_doc, v.scv, v.partener, v.cant, v.pret, v.moneda, v.curs,
       v.data_doc_init as data_doc_intrare, v.tip_doc_init as tip_doc_intrare,
       v.nr_doc_init as nr_doc_intrare, v.scv_init as scv_intrare,
       rd.partener as furnizor, rd.moneda as moneda_intrare, rd.curs as curs_intrare,
       r.pret as pret_intrare, r.cant as cant_intrare, r.cant_sold as cant_sold_intrare,
       round(v.val_stoc_pret_intrare_lei, 2) as val_stoc_pret_intrare_lei,
       round(v.val_stoc_pret_intrare_mon, 2) as val_stoc_pret_intrare_mon,
       round(v.val_stoc_pret_vinzare_lei, 2) as val_stoc_pret_vinzare_lei,
       round(v.val_stoc_pret_vinzare_mon, 2) as val_stoc_pret_vinzare_mon,
       round(v.val_adaos_lei, 2) as val_adaos_lei,
       round(v.val_adaos_mon, 2) as val_adaos_mon,
       round(v.val_adaos_lei / nullif(v.val_stoc_pret_intrare_lei, 0) * 100, 2) as proc_adaos,
       dl.data_incep as data_incep_list, dl.data_sf as data_sf_list
  from data_list dl
  join view_vanzari_poz v on v.data_doc between (select l.data_incep from data_list l) and (select l.data_sf from data_list l)
  left join doc_poz r on r.data_doc = v.data_doc_init and r.tip_doc = v.tip_doc_init
                     and r.nr_doc = v.nr_doc_init and r.scv = v.scv_init
  left join doc rd on rd.data_doc = r.data_doc and rd.tip_doc = r.tip_doc and rd.nr_doc = r.nr_doc
 where v.urm_incasare;

-- Sales of the period per document group, work point and day: the gross amount at list
-- prices with VAT, what was collected (the documents' amounts with VAT), the discount between
-- them and the number of customers served (documents).
create view view_uj_vanz_gr_doc as
select x.gr_doc, x.eu_punct_lucru, x.data_doc,
       x."SumaBruta", x."Incasat", x."SumaBruta" - x."Incasat" as "Rabat", x."NrClienti",
       x.data_incep_list, x.data_sf_list
  from (select td.gr_doc, d.eu_punct_lucru, d.data_doc,
               sum(round(dp.cant * coalesce(dp.pret_vanz_lei, dp.pret * d.curs) * (1 + dp.proc_tva / 100), 2)) as "SumaBruta",
               sum(round(dp.cant * dp.pret * d.curs * (1 + dp.proc_tva / 100), 2)) as "Incasat",
               count(distinct d.tip_doc || '/' || d.nr_doc) as "NrClienti",
               dl.data_incep as data_incep_list, dl.data_sf as data_sf_list
          from data_list dl
          join doc d on d.data_doc between (select l.data_incep from data_list l) and (select l.data_sf from data_list l)
          join tip_doc td on td.tip_doc = d.tip_doc
          join doc_poz dp on dp.data_doc = d.data_doc and dp.tip_doc = d.tip_doc and dp.nr_doc = d.nr_doc
         where td.stoc_iesire and td.urm_incasare and d.data_anulare is null
         group by td.gr_doc, d.eu_punct_lucru, d.data_doc, dl.data_incep, dl.data_sf) x;

-- Auction sales of the period, one row per lot sold (the premium lines are not lots): what the buyer owes (hammer price,
-- premium with its VAT), what is withheld from the consignor (art stamp, commission with VAT,
-- frame, restoration) and what is due to the consignor, with the collections from the buyer
-- and the payments to the consignor allocated to the invoice, spread over its lots.
create view view_vinzari_licitatii as
select y.*,
       round(y.incasat_doc * y.total / nullif(sum(y.total) over (partition by y.data_doc, y.tip_doc, y.nr_doc), 0), 2) as incasare,
       round(y.platit_doc * y.de_plata_deponent
             / nullif(sum(y.de_plata_deponent) over (partition by y.data_doc, y.tip_doc, y.nr_doc, y.deponent), 0), 2) as platit
  from (select x.licitatie, x.den_licitatie, x.data_licitatie, x.nr_lot, x.articol, x.deponent, x.cumparator,
               x.data_doc, x.tip_doc, x.nr_doc, x.scv,
               x.pret_adjudecat, x.comision, x.tva_comision,
               x.pret_adjudecat + x.comision + x.tva_comision as total,
               x.tap, x.pret_adjudecat - x.tap as pret_adjudecat_deponent,
               x.comision_deponent, x.comision_deponent_tva, x.rama, x.restaurare,
               x.comision_deponent + x.comision_deponent_tva + x.rama + x.restaurare as retineri_deponent,
               x.pret_adjudecat - x.tap - (x.comision_deponent + x.comision_deponent_tva + x.rama + x.restaurare) as de_plata_deponent,
               coalesce(inc.val, 0) as incasat_doc, coalesce(pl.val, 0) as platit_doc,
               x.data_incep_list, x.data_sf_list
          from (select l.licitatie, l.den_licitatie, l.data_licitatie, ll.nr_lot, dp.articol, ll.deponent,
                       d.partener as cumparator, d.data_doc, d.tip_doc, d.nr_doc, dp.scv,
                       round(dp.cant * dp.pret * d.curs, 2) as pret_adjudecat,
                       round(round(dp.cant * dp.pret * d.curs, 2) * l.proc_comision / 100, 2) as comision,
                       round(round(round(dp.cant * dp.pret * d.curs, 2) * l.proc_comision / 100, 2) * l.proc_tva_comision / 100, 2) as tva_comision,
                       round(round(dp.cant * dp.pret * d.curs, 2) * l.proc_tap / 100, 2) as tap,
                       round(round(dp.cant * dp.pret * d.curs, 2) * l.proc_comision_deponent / 100, 2) as comision_deponent,
                       round(round(round(dp.cant * dp.pret * d.curs, 2) * l.proc_comision_deponent / 100, 2) * l.proc_tva_comision / 100, 2) as comision_deponent_tva,
                       coalesce(ll.val_rama, 0) as rama, coalesce(ll.val_restaurare, 0) as restaurare,
                       dl.data_incep as data_incep_list, dl.data_sf as data_sf_list
                  from data_list dl
                  join doc d on d.data_doc between (select l.data_incep from data_list l) and (select l.data_sf from data_list l)
                  join tip_doc td on td.tip_doc = d.tip_doc
                  join licitatie l on l.licitatie = d.licitatie
                  join doc_poz dp on dp.data_doc = d.data_doc and dp.tip_doc = d.tip_doc and dp.nr_doc = d.nr_doc
                  join licitatie_lot ll on ll.licitatie = d.licitatie and ll.articol = dp.articol
                 where td.stoc_iesire and d.data_anulare is null) x
          left join lateral (select sum(df.val_fin * f.curs) as val
                               from doc_fin df
                               join doc f on f.data_doc = df.data_doc_fin and f.tip_doc = df.tip_doc_fin and f.nr_doc = df.nr_doc_fin
                               join tip_doc tf on tf.tip_doc = f.tip_doc
                              where df.data_doc_com = x.data_doc and df.tip_doc_com = x.tip_doc and df.nr_doc_com = x.nr_doc
                                and (tf.incasare_b or tf.incasare_c) and f.data_anulare is null) inc on true
          left join lateral (select sum(df.val_fin * f.curs) as val
                               from doc_fin df
                               join doc f on f.data_doc = df.data_doc_fin and f.tip_doc = df.tip_doc_fin and f.nr_doc = df.nr_doc_fin
                               join tip_doc tf on tf.tip_doc = f.tip_doc
                              where df.data_doc_com = x.data_doc and df.tip_doc_com = x.tip_doc and df.nr_doc_com = x.nr_doc
                                and (tf.plata_b or tf.plata_c) and f.partener = x.deponent and f.data_anulare is null) pl on true) y;

-- The turnover of the period per warehouse and article.
create view views_vanzari_cumulate_pe_produse_magazine as
select v.magazie_sursa, m.den_magazie, m.eu_punct_lucru,
       v.articol, v.cod_art, v.cod_bare, v.um, v.grupa_articol,
       sum(v.cant) as cant,
       round(sum(v.val_stoc_pret_vinzare_lei), 2) as val_vanzare,
       round(sum(v.val_stoc_pret_vinzare_lei * (1 + v.proc_tva / 100)), 2) as val_vanzare_tva,
       round(sum(v.val_stoc_pret_intrare_lei), 2) as val_stoc,
       round(sum(v.val_adaos_lei), 2) as val_adaos,
       count(distinct v.data_doc || '/' || v.tip_doc || '/' || v.nr_doc) as nr_documente,
       v.data_incep_list, v.data_sf_list
  from view_adaos_sum_art_7 v
  left join magazie m on m.magazie = v.magazie_sursa
 group by v.magazie_sursa, m.den_magazie, m.eu_punct_lucru, v.articol, v.cod_art, v.cod_bare, v.um,
          v.grupa_articol, v.data_incep_list, v.data_sf_list;

-- Goods delivered in the period (the lines that moved them), with the delivery place, trip,
-- weight, value, cost and margin.
create view view_livrari_in_perioada as
select v.data_doc, v.tip_doc, v.nr_doc, v.scv, v.tip_doc_fel,
       v.partener, v.partener_punct_lucru,
       case when ppl.partener_punct_lucru is not null then ppl.localit_punct_lucru else p.localit end as localit_livrare,
       case when ppl.partener_punct_lucru is not null then lpl.judet else coalesce(lp.judet, p.judet_ro) end as judet_livrare,
       v.magazie_sursa, v.com_int, ci.den_comanda as ruta, ci.data_incep as data_plecare,
       v.articol, v.cod_art, v.um, v.grupa_articol, v.cant,
       v.greutate_neta, v.cant * v.greutate_neta as greutate_neta_total,
       v.moneda, v.curs,
       round(v.val_stoc_pret_vinzare_lei, 2) as val_vanzare_lei,
       round(v.val_stoc_pret_intrare_lei, 2) as val_cost_lei,
       round(v.val_adaos_lei, 2) as val_adaos,
       dl.data_incep as data_incep_list, dl.data_sf as data_sf_list
  from data_list dl
  join view_vanzari_poz v on v.data_doc between (select l.data_incep from data_list l) and (select l.data_sf from data_list l)
  left join partener p on p.partener = v.partener
  left join localit lp on lp.localit = p.localit
  left join partener_punct_lucru ppl on ppl.partener = v.partener and ppl.partener_punct_lucru = v.partener_punct_lucru
  left join localit lpl on lpl.localit = ppl.localit_punct_lucru
  left join com_int ci on ci.com_int = v.com_int
 where v.da_nu_livrare;

-- The same deliveries with the receipt the goods came from: its supplier, currency, rate and
-- price, the cost in that currency and the organic-farming certificate of the article.
create view view_livrari_in_perioada_more_bio as
select v.data_doc, v.tip_doc, v.nr_doc, v.scv, v.tip_doc_fel,
       v.partener, v.partener_punct_lucru, v.magazie_sursa,
       v.articol, v.cod_art, v.um, v.grupa_articol, a.cod_certificare_bio, v.cant,
       v.data_doc_init as data_doc_intrare, v.tip_doc_init as tip_doc_intrare, v.nr_doc_init as nr_doc_intrare,
       rd.partener as furnizor, rd.moneda as moneda_intrare, rd.curs as curs_intrare, r.pret as pret_intrare_mon,
       round(v.cant * r.pret, 2) as val_stoc_mon_intrare,
       round(v.val_stoc_pret_intrare_lei, 2) as val_stoc_lei,
       round(v.val_stoc_pret_vinzare_lei, 2) as val_vanzare_lei,
       dl.data_incep as data_incep_list, dl.data_sf as data_sf_list
  from data_list dl
  join view_vanzari_poz v on v.data_doc between (select l.data_incep from data_list l) and (select l.data_sf from data_list l)
  join articol a on a.articol = v.articol
  left join doc_poz r on r.data_doc = v.data_doc_init and r.tip_doc = v.tip_doc_init
                     and r.nr_doc = v.nr_doc_init and r.scv = v.scv_init
  left join doc rd on rd.data_doc = r.data_doc and rd.tip_doc = r.tip_doc and rd.nr_doc = r.nr_doc
 where v.da_nu_livrare;
