-- Comparative sales: one row per product (or partner, or article) and calendar year of the
-- data_list period, with one column per month (or weekday) of that year. Read from the sold lines
-- of view_adaos_sum_art in one pass, each column a filtered sum: the sale value in lei without
-- VAT (val_vinz, the product and weekday views), the cost of the goods at their stock value
-- (val_stoc) and the quantity (cant); rounded to 2 decimals, 0 for a month without sales.
-- Weeks start on Monday; week 1 is the one holding 1 January.

create view view_analiza_comparativa_vanzari as
select v.articol as produs,
       v.an::double precision as an,
       v.cod_art as cod,
       v.grupa_articol as grupa,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei) filter (where v.luna = '01'), 0), 2)::double precision as jan_01,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei) filter (where v.luna = '02'), 0), 2)::double precision as feb_02,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei) filter (where v.luna = '03'), 0), 2)::double precision as mar_03,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei) filter (where v.luna = '04'), 0), 2)::double precision as apr_04,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei) filter (where v.luna = '05'), 0), 2)::double precision as may_05,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei) filter (where v.luna = '06'), 0), 2)::double precision as jun_06,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei) filter (where v.luna = '07'), 0), 2)::double precision as jul_07,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei) filter (where v.luna = '08'), 0), 2)::double precision as aug_08,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei) filter (where v.luna = '09'), 0), 2)::double precision as sep_09,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei) filter (where v.luna = '10'), 0), 2)::double precision as oct_10,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei) filter (where v.luna = '11'), 0), 2)::double precision as nov_11,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei) filter (where v.luna = '12'), 0), 2)::double precision as dec_12,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei), 0), 2)::double precision as total
  from view_adaos_sum_art v
 group by v.articol, v.an, v.cod_art, v.grupa_articol;

create view view_analiza_comparativa_vanzari_z as
select x.produs, x.an, x.luna, x.saptamana, x.cod, x.grupa,
       round(coalesce(sum(x.val_vinz) filter (where x.zi = 1), 0), 2)::double precision as luni,
       round(coalesce(sum(x.val_vinz) filter (where x.zi = 2), 0), 2)::double precision as marti,
       round(coalesce(sum(x.val_vinz) filter (where x.zi = 3), 0), 2)::double precision as miercuri,
       round(coalesce(sum(x.val_vinz) filter (where x.zi = 4), 0), 2)::double precision as joi,
       round(coalesce(sum(x.val_vinz) filter (where x.zi = 5), 0), 2)::double precision as vineri,
       round(coalesce(sum(x.val_vinz) filter (where x.zi = 6), 0), 2)::double precision as sambata,
       round(coalesce(sum(x.val_vinz) filter (where x.zi = 7), 0), 2)::double precision as duminica,
       round(coalesce(sum(x.val_vinz), 0), 2)::double precision as total
  from (select v.articol as produs,
               v.an::double precision as an,
               v.luna::double precision as luna,
               (extract(doy from v.data_doc)::integer
                + extract(isodow from date_trunc('year', v.data_doc))::integer - 2) / 7 + 1 as saptamana,
               extract(isodow from v.data_doc)::integer as zi,
               v.cod_art as cod, v.grupa_articol as grupa,
               v.val_stoc_pret_vinzare_lei as val_vinz
          from view_adaos_sum_art v) x
 group by x.produs, x.an, x.luna, x.saptamana, x.cod, x.grupa;

create view view_analiza_comparativa_vanzari_partener as
select v.partener,
       v.an::double precision as an,
       v.comisionar,
       v.gr_partener,
       p.data_ins,
       round(coalesce(sum(v.cant) filter (where v.luna = '01'), 0), 2)::double precision as cant_ian,
       round(coalesce(sum(v.cant) filter (where v.luna = '02'), 0), 2)::double precision as cant_feb,
       round(coalesce(sum(v.cant) filter (where v.luna = '03'), 0), 2)::double precision as cant_mar,
       round(coalesce(sum(v.cant) filter (where v.luna = '04'), 0), 2)::double precision as cant_apr,
       round(coalesce(sum(v.cant) filter (where v.luna = '05'), 0), 2)::double precision as cant_mai,
       round(coalesce(sum(v.cant) filter (where v.luna = '06'), 0), 2)::double precision as cant_jun,
       round(coalesce(sum(v.cant) filter (where v.luna = '07'), 0), 2)::double precision as cant_jul,
       round(coalesce(sum(v.cant) filter (where v.luna = '08'), 0), 2)::double precision as cant_aug,
       round(coalesce(sum(v.cant) filter (where v.luna = '09'), 0), 2)::double precision as cant_sep,
       round(coalesce(sum(v.cant) filter (where v.luna = '10'), 0), 2)::double precision as cant_oct,
       round(coalesce(sum(v.cant) filter (where v.luna = '11'), 0), 2)::double precision as cant_noi,
       round(coalesce(sum(v.cant) filter (where v.luna = '12'), 0), 2)::double precision as cant_dec,
       round(coalesce(sum(v.cant), 0), 2)::double precision as cant_total,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei) filter (where v.luna = '01'), 0), 2)::double precision as val_vinz_ian,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei) filter (where v.luna = '02'), 0), 2)::double precision as val_vinz_feb,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei) filter (where v.luna = '03'), 0), 2)::double precision as val_vinz_mar,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei) filter (where v.luna = '04'), 0), 2)::double precision as val_vinz_apr,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei) filter (where v.luna = '05'), 0), 2)::double precision as val_vinz_mai,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei) filter (where v.luna = '06'), 0), 2)::double precision as val_vinz_jun,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei) filter (where v.luna = '07'), 0), 2)::double precision as val_vinz_jul,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei) filter (where v.luna = '08'), 0), 2)::double precision as val_vinz_aug,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei) filter (where v.luna = '09'), 0), 2)::double precision as val_vinz_sep,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei) filter (where v.luna = '10'), 0), 2)::double precision as val_vinz_oct,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei) filter (where v.luna = '11'), 0), 2)::double precision as val_vinz_noi,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei) filter (where v.luna = '12'), 0), 2)::double precision as val_vinz_dec,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei), 0), 2)::double precision as val_vinz_total,
       round(coalesce(sum(v.val_stoc_pret_intrare_lei) filter (where v.luna = '01'), 0), 2)::double precision as val_stoc_ian,
       round(coalesce(sum(v.val_stoc_pret_intrare_lei) filter (where v.luna = '02'), 0), 2)::double precision as val_stoc_feb,
       round(coalesce(sum(v.val_stoc_pret_intrare_lei) filter (where v.luna = '03'), 0), 2)::double precision as val_stoc_mar,
       round(coalesce(sum(v.val_stoc_pret_intrare_lei) filter (where v.luna = '04'), 0), 2)::double precision as val_stoc_apr,
       round(coalesce(sum(v.val_stoc_pret_intrare_lei) filter (where v.luna = '05'), 0), 2)::double precision as val_stoc_mai,
       round(coalesce(sum(v.val_stoc_pret_intrare_lei) filter (where v.luna = '06'), 0), 2)::double precision as val_stoc_jun,
       round(coalesce(sum(v.val_stoc_pret_intrare_lei) filter (where v.luna = '07'), 0), 2)::double precision as val_stoc_jul,
       round(coalesce(sum(v.val_stoc_pret_intrare_lei) filter (where v.luna = '08'), 0), 2)::double precision as val_stoc_aug,
       round(coalesce(sum(v.val_stoc_pret_intrare_lei) filter (where v.luna = '09'), 0), 2)::double precision as val_stoc_sep,
       round(coalesce(sum(v.val_stoc_pret_intrare_lei) filter (where v.luna = '10'), 0), 2)::double precision as val_stoc_oct,
       round(coalesce(sum(v.val_stoc_pret_intrare_lei) filter (where v.luna = '11'), 0), 2)::double precision as val_stoc_noi,
       round(coalesce(sum(v.val_stoc_pret_intrare_lei) filter (where v.luna = '12'), 0), 2)::double precision as val_stoc_dec,
       round(coalesce(sum(v.val_stoc_pret_intrare_lei), 0), 2)::double precision as val_stoc_total
  from view_adaos_sum_art v
  left join partener p on p.partener = v.partener
 group by v.partener, v.an, v.comisionar, v.gr_partener, p.data_ins;

create view view_analiza_comparativa_vanzari_articol as
select v.articol,
       v.an::double precision as an,
       round(coalesce(sum(v.cant) filter (where v.luna = '01'), 0), 2)::double precision as cant_ian,
       round(coalesce(sum(v.cant) filter (where v.luna = '02'), 0), 2)::double precision as cant_feb,
       round(coalesce(sum(v.cant) filter (where v.luna = '03'), 0), 2)::double precision as cant_mar,
       round(coalesce(sum(v.cant) filter (where v.luna = '04'), 0), 2)::double precision as cant_apr,
       round(coalesce(sum(v.cant) filter (where v.luna = '05'), 0), 2)::double precision as cant_mai,
       round(coalesce(sum(v.cant) filter (where v.luna = '06'), 0), 2)::double precision as cant_jun,
       round(coalesce(sum(v.cant) filter (where v.luna = '07'), 0), 2)::double precision as cant_jul,
       round(coalesce(sum(v.cant) filter (where v.luna = '08'), 0), 2)::double precision as cant_aug,
       round(coalesce(sum(v.cant) filter (where v.luna = '09'), 0), 2)::double precision as cant_sep,
       round(coalesce(sum(v.cant) filter (where v.luna = '10'), 0), 2)::double precision as cant_oct,
       round(coalesce(sum(v.cant) filter (where v.luna = '11'), 0), 2)::double precision as cant_noi,
       round(coalesce(sum(v.cant) filter (where v.luna = '12'), 0), 2)::double precision as cant_dec,
       round(coalesce(sum(v.cant), 0), 2)::double precision as cant_total,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei) filter (where v.luna = '01'), 0), 2)::double precision as val_vinz_ian,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei) filter (where v.luna = '02'), 0), 2)::double precision as val_vinz_feb,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei) filter (where v.luna = '03'), 0), 2)::double precision as val_vinz_mar,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei) filter (where v.luna = '04'), 0), 2)::double precision as val_vinz_apr,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei) filter (where v.luna = '05'), 0), 2)::double precision as val_vinz_mai,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei) filter (where v.luna = '06'), 0), 2)::double precision as val_vinz_jun,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei) filter (where v.luna = '07'), 0), 2)::double precision as val_vinz_jul,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei) filter (where v.luna = '08'), 0), 2)::double precision as val_vinz_aug,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei) filter (where v.luna = '09'), 0), 2)::double precision as val_vinz_sep,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei) filter (where v.luna = '10'), 0), 2)::double precision as val_vinz_oct,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei) filter (where v.luna = '11'), 0), 2)::double precision as val_vinz_noi,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei) filter (where v.luna = '12'), 0), 2)::double precision as val_vinz_dec,
       round(coalesce(sum(v.val_stoc_pret_vinzare_lei), 0), 2)::double precision as val_vinz_total,
       round(coalesce(sum(v.val_stoc_pret_intrare_lei) filter (where v.luna = '01'), 0), 2)::double precision as val_stoc_ian,
       round(coalesce(sum(v.val_stoc_pret_intrare_lei) filter (where v.luna = '02'), 0), 2)::double precision as val_stoc_feb,
       round(coalesce(sum(v.val_stoc_pret_intrare_lei) filter (where v.luna = '03'), 0), 2)::double precision as val_stoc_mar,
       round(coalesce(sum(v.val_stoc_pret_intrare_lei) filter (where v.luna = '04'), 0), 2)::double precision as val_stoc_apr,
       round(coalesce(sum(v.val_stoc_pret_intrare_lei) filter (where v.luna = '05'), 0), 2)::double precision as val_stoc_mai,
       round(coalesce(sum(v.val_stoc_pret_intrare_lei) filter (where v.luna = '06'), 0), 2)::double precision as val_stoc_jun,
       round(coalesce(sum(v.val_stoc_pret_intrare_lei) filter (where v.luna = '07'), 0), 2)::double precision as val_stoc_jul,
       round(coalesce(sum(v.val_stoc_pret_intrare_lei) filter (where v.luna = '08'), 0), 2)::double precision as val_stoc_aug,
       round(coalesce(sum(v.val_stoc_pret_intrare_lei) filter (where v.luna = '09'), 0), 2)::double precision as val_stoc_sep,
       round(coalesce(sum(v.val_stoc_pret_intrare_lei) filter (where v.luna = '10'), 0), 2)::double precision as val_stoc_oct,
       round(coalesce(sum(v.val_stoc_pret_intrare_lei) filter (where v.luna = '11'), 0), 2)::double precision as val_stoc_noi,
       round(coalesce(sum(v.val_stoc_pret_intrare_lei) filter (where v.luna = '12'), 0), 2)::double precision as val_stoc_dec,
       round(coalesce(sum(v.val_stoc_pret_intrare_lei), 0), 2)::double precision as val_stoc_total
  from view_adaos_sum_art v
 group by v.articol, v.an;

