-- Demo: currencies, stored rates up to today and the central bank feed.
set client_encoding = 'UTF8';

insert into moneda (moneda, den_moneda, lim_sup_reg_inc_pl, discontinued) values
    ('Lei', 'Leu românesc', 1.00, false),
    ('EUR', 'Euro', 0.50, false),
    ('USD', 'Dolar american', 0.50, false),
    ('CHF', 'Franc elvețian', 0.50, false),
    ('HUF', 'Forint maghiar', 100.00, true);

-- Feed: today and the four days before; GBP is published but not kept here.
insert into curs_bnr_sursa (zile, moneda, curs_bnr)
select d.zile, v.moneda, round(v.baza + d.zile * v.pas, 4)
  from generate_series(-4, 0) as d(zile)
 cross join (values ('EUR', 4.9771, 0.0007),
                    ('USD', 4.5932, -0.0041),
                    ('GBP', 5.8240, 0.0023),
                    ('HUF', 0.0126, 0.0000)) as v(moneda, baza, pas);

-- Stored rates: every day from 60 days back to today, so that a period ending today lacks none;
-- the last five days hold what the feed publishes for them.
insert into curs (data_curs, moneda, curs_bnr, curs_contabil)
select current_date - n,
       v.moneda,
       round(v.baza + 0.012 * sin(n / 5.0)::numeric + n * v.pas, 4),
       round(v.baza + 0.012 * sin(n / 5.0)::numeric + n * v.pas, 4)
  from generate_series(5, 60) as n
 cross join (values ('EUR', 4.9760, -0.0001),
                    ('USD', 4.6010, 0.0009)) as v(moneda, baza, pas);
insert into curs (data_curs, moneda, curs_bnr, curs_contabil)
select current_date + s.zile, s.moneda, s.curs_bnr, s.curs_bnr
  from curs_bnr_sursa s
 where s.moneda in ('EUR', 'USD');
