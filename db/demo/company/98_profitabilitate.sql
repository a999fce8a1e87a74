-- Demo rows of the cost and result analyses: analytic accounts, the IFRS positions of the
-- revenue and expense accounts, the monthly expenses of the year in the journal register (by kind)
-- and an insurance paid in advance and released month by month.
set client_encoding = 'UTF8';

insert into conta (conts, conta, den_conta) values
    ('6022', '6022.01', 'Cheltuieli privind combustibilii'),
    ('613', '613.01', 'Cheltuieli cu primele de asigurare'),
    ('628', '628.01', 'Alte cheltuieli cu serviciile executate de terți'),
    ('641', '641.01', 'Cheltuieli cu salariile personalului'),
    ('471', '471.01', 'Cheltuieli înregistrate în avans'),
    ('704', '704.01', 'Venituri din servicii prestate'),
    ('707', '707.01', 'Venituri din vânzarea mărfurilor');

insert into postc_ifrs_pozitie (id_ifrs, budget_owner, ifrs_account, ifrs_position_name, group_reporting, local_reporting) values
    (1, 'Vânzări', 'IFRS-4000', 'Venituri din vânzări', 'Revenue', 'Cifra de afaceri'),
    (2, 'Logistică', 'IFRS-5100', 'Cheltuieli cu materialele', 'Cost of sales', 'Cheltuieli materiale'),
    (3, 'Marketing', 'IFRS-5200', 'Cheltuieli cu serviciile', 'Operating expenses', 'Servicii terți'),
    (4, 'Administrativ', 'IFRS-5300', 'Cheltuieli cu personalul', 'Operating expenses', 'Personal');

insert into postc_ifrs_cont (conts, id_ifrs) values
    ('704', 1), ('707', 1), ('6022', 2), ('628', 3), ('641', 4);

-- Each month of the year up to today: fuel, marketing services and salaries on the 15th.
insert into reg_jurnal (data_reg_jurnal, conts_db, conta_db, conts_cr, conta_cr, valoare_lei, explicatie, moneda, gr_chelt_ven_postc)
select m.zi, c.conts_db, c.conta_db, c.conts_cr, c.conta_cr,
       round(c.baza * (1 + 0.05 * sin(extract(month from m.zi)::double precision)::numeric), 2), c.explicatie, 'Lei', c.grupa
  from (select (g + interval '14 days')::date as zi
          from generate_series(date_trunc('month', current_date) - interval '11 months', current_date, interval '1 month') g) m
 cross join (values ('6022', '6022.01', '401', null, 4200.00, 'Combustibil', 'LOGISTICA'),
                    ('628', '628.01', '401', null, 2600.00, 'Campanie publicitară', 'MKT_OP'),
                    ('641', '641.01', '421', null, 18500.00, 'Salarii', 'REGIE')) c(conts_db, conta_db, conts_cr, conta_cr, baza, explicatie, grupa)
 where m.zi <= current_date;

-- The yearly insurance, paid in advance at the start of the year and released each month.
insert into reg_jurnal (data_reg_jurnal, conts_db, conta_db, conts_cr, conta_cr, valoare_lei, explicatie, moneda, gr_chelt_ven_postc)
select (date_trunc('month', current_date) - interval '11 months')::date, '471', '471.01', '401', null, 2400.00,
       'Poliță asigurare anuală', 'Lei', 'OVERHEAD';

insert into reg_jurnal (data_reg_jurnal, conts_db, conta_db, conts_cr, conta_cr, valoare_lei, explicatie, moneda, gr_chelt_ven_postc)
select (g + interval '1 month' - interval '1 day')::date, '613', '613.01', '471', '471.01', 200.00,
       'Asigurare lunară', 'Lei', 'OVERHEAD'
  from generate_series(date_trunc('month', current_date) - interval '11 months', current_date, interval '1 month') g
 where (g + interval '1 month' - interval '1 day')::date <= current_date;
