-- The companies' own rows gathered in the consolidation database, each keyed by `firma` (the
-- company database name), and the o_holding_* functions over them. A function takes one company
-- and answers for every active company of that company's holding.

-- The active companies of the holding of a company (the company itself included when active).
create function o_holding_firme(p_firma text)
returns setof text
language sql
stable
as $$
    select f.firma
      from holding_firma f
      join holding_firma k on k.holding = f.holding
     where k.firma = p_firma
       and f.da_nu_activ
$$;

create table h_partener (
    firma           text not null references holding_firma on update cascade,
    partener        text not null,
    cod_cci         varchar(15),
    firma_holding   text references holding_firma on update cascade, -- the partner is this company of the holding
    primary key (firma, partener)
);

create table h_magazie (
    firma                       text not null references holding_firma on update cascade,
    mag                         text not null,
    den_magazie                 text,
    da_nu_magazie_rezervare     boolean not null default false,
    primary key (firma, mag)
);

create table h_articol (
    firma           text not null references holding_firma on update cascade,
    articol         text not null,
    um              text not null default 'buc',
    grupa_articol   text,
    cod_art         text,
    cod_bare        text,
    isbn_carte      text,
    producator      text,
    da_nu_stocabil  boolean not null default true,
    primary key (firma, articol)
);

-- Documents: 'NIR' receipts (goods in), 'FactCI' sales invoices, 'ContrC' client contracts,
-- 'ContrF' contracts ordered from suppliers, 'Incasare' and 'Plata' financial documents.
create table h_doc (
    firma           text not null references holding_firma on update cascade,
    data_doc        date not null,
    tip_doc         text not null,
    nr_doc          text not null,
    partener        text,
    moneda          varchar(3) not null default 'Lei',
    curs            numeric(18,4) not null default 1,
    magazie_sursa   text,
    magazie_dest    text,
    data_scadenta   date,
    da_nu_anulat    boolean not null default false,
    -- the contract an invoice was made from
    data_doc_contr  date,
    tip_doc_contr   text,
    nr_doc_contr    text,
    primary key (firma, data_doc, tip_doc, nr_doc)
);

create table h_doc_poz (
    firma           text not null,
    data_doc        date not null,
    tip_doc         text not null,
    nr_doc          text not null,
    scv             integer not null,
    articol         text,
    cant            numeric(18,4) not null default 0,
    pret            numeric(18,4) not null default 0, -- in the document's currency, without VAT
    proc_tva        numeric(5,2) not null default 19,
    -- the receipt line an exit takes its goods from
    data_doc_init   date,
    tip_doc_init    text,
    nr_doc_init     text,
    scv_init        integer,
    lot             text,
    data_expirare   date,
    vch             text,
    data_incep_vch  date,
    data_sf_vch     date,
    canal_vanzare_contrc text,
    primary key (firma, data_doc, tip_doc, nr_doc, scv),
    foreign key (firma, data_doc, tip_doc, nr_doc) references h_doc on update cascade on delete cascade
);

-- What a financial document settles of an invoice, in the invoice's currency.
create table h_alocare (
    firma           text not null,
    data_doc        date not null, -- the financial document
    tip_doc         text not null,
    nr_doc          text not null,
    data_fact       date not null, -- the invoice
    fact            text not null,
    nr_fact         text not null,
    val_alocata     numeric(18,2) not null,
    da_nu_previziune boolean not null default false,
    foreign key (firma, data_doc, tip_doc, nr_doc) references h_doc on update cascade on delete cascade,
    foreign key (firma, data_fact, fact, nr_fact) references h_doc on update cascade on delete cascade
);

-- Accounting entries.
create table h_inregistrare (
    firma           text not null references holding_firma on update cascade,
    data_doc        date not null,
    tip_doc         text,
    nr_doc          text,
    cont_db         text not null,
    cont_cr         text not null,
    suma            numeric(18,2) not null,
    partener        text
);

create table h_cont (
    firma                   text not null references holding_firma on update cascade,
    cont                    text not null,
    den_cont                text,
    gr_chelt_ven_postc      text,
    gr_chelt_ven_postc_sup  text,
    primary key (firma, cont)
);

create table h_curs (
    firma       text not null references holding_firma on update cascade,
    moneda      varchar(3) not null,
    data_curs   date not null,
    curs_bnr    numeric(18,4) not null,
    primary key (firma, moneda, data_curs)
);

create table rezervari_holding (
    id_rezervare                serial primary key,
    articol                     text not null,
    firma_rezervare             text not null references holding_firma on update cascade,
    magazie_rezervare           text not null,
    cant_rezervata              numeric(18,4) not null,
    data_rezervare              date not null default current_date,
    data_inchidere_rezervare    date
);

-- The rate of a currency at a date in a company: its latest rate on or before the date ("Lei" and
-- "RON" are 1); weekends and holidays have none of their own.
create function h_curs_la_data(p_firma text, p_moneda text, p_data date)
returns numeric
language sql
stable
as $$
    select case when p_moneda in ('Lei', 'RON') then 1::numeric
                else (select c.curs_bnr from h_curs c
                       where c.firma = p_firma and c.moneda = p_moneda and c.data_curs <= p_data
                       order by c.data_curs desc limit 1) end
$$;

create function h_sfarsit_luna(p_data date)
returns date
language sql
immutable
as $$ select (date_trunc('month', p_data) + interval '1 month - 1 day')::date $$;

-- Lines with their document, its currency and the values in lei.
create view h_v_doc_poz as
select p.firma, d.data_doc, d.tip_doc, d.nr_doc, p.scv, d.partener, d.moneda, d.curs, d.magazie_sursa,
       d.magazie_dest, d.data_scadenta, d.data_doc_contr, d.tip_doc_contr, d.nr_doc_contr, p.articol,
       a.um, a.grupa_articol, a.cod_art, a.cod_bare, a.isbn_carte, a.producator, coalesce(a.da_nu_stocabil, true) as da_nu_stocabil,
       p.cant, p.pret, p.proc_tva,
       round(p.cant * p.pret, 2) as val_poz,
       round(p.cant * p.pret * p.proc_tva / 100, 2) as val_poz_tva,
       round(p.cant * p.pret * d.curs, 2) as val_poz_lei,
       round(p.cant * p.pret * d.curs * p.proc_tva / 100, 2) as val_poz_tva_lei,
       p.data_doc_init, p.tip_doc_init, p.nr_doc_init, p.scv_init, p.lot, p.data_expirare,
       p.vch, p.data_incep_vch, p.data_sf_vch, p.canal_vanzare_contrc
  from h_doc_poz p
  join h_doc d using (firma, data_doc, tip_doc, nr_doc)
  left join h_articol a on a.firma = p.firma and a.articol = p.articol
 where not d.da_nu_anulat;

-- Documents with their value (VAT included) in their currency and in lei.
create view h_v_doc as
select d.firma, d.data_doc, d.tip_doc, d.nr_doc, d.partener, d.moneda, d.curs, d.data_scadenta,
       d.data_doc_contr, d.tip_doc_contr, d.nr_doc_contr,
       coalesce(sum(p.val_poz), 0) as val_mon_fara_tva,
       coalesce(sum(p.val_poz_tva), 0) as val_mon_tva,
       coalesce(sum(p.val_poz + p.val_poz_tva), 0) as val_mon,
       coalesce(sum(p.val_poz_lei + p.val_poz_tva_lei), 0) as val_mon_lei
  from h_doc d
  left join h_v_doc_poz p using (firma, data_doc, tip_doc, nr_doc)
 where not d.da_nu_anulat
 group by d.firma, d.data_doc, d.tip_doc, d.nr_doc;

-- Stock lines: each receipt line is a batch; what went out of it lowers it.
create function h_stoc_la_data(p_firma text, p_data date)
returns table (firma text, mag text, articol text, data_doc date, tip_doc text, nr_doc text, scv integer,
               cant_intrata numeric, cant_sold numeric, pret numeric, curs_doc numeric, moneda text, partener text,
               lot text, data_expirare date)
language sql
stable
as $$
    select i.firma, i.magazie_dest, i.articol, i.data_doc, i.tip_doc, i.nr_doc, i.scv, i.cant,
           i.cant - coalesce((select sum(e.cant) from h_v_doc_poz e
                               where e.firma = i.firma and e.data_doc_init = i.data_doc and e.tip_doc_init = i.tip_doc
                                 and e.nr_doc_init = i.nr_doc and e.scv_init = i.scv and e.data_doc <= p_data), 0),
           i.pret * i.curs, i.curs, i.moneda, i.partener, i.lot, i.data_expirare
      from h_v_doc_poz i
     where i.firma in (select o_holding_firme(p_firma))
       and i.tip_doc = 'NIR'
       and i.data_doc <= p_data
$$;

create function o_holding_view_stoc_curent(p_firma text)
returns table (firma text, mag text, den_magazie text, da_nu_magazie_rezervare boolean, articol text, um text,
               cant numeric, pret numeric, pret_eur numeric, valoare numeric, furnizor text, producator text,
               data_doc_initial date, tip_doc_initial text, nr_doc_initial text, scv_initial integer,
               data_doc_baza date, tip_doc_baza text, nr_doc_baza text,
               grupa_articol text, cod_art text, cod_bare text, lot text, data_expirare date,
               conts_db text, conts_cr text, isbn_carte text)
language sql
stable
as $$
    select s.firma, s.mag, m.den_magazie, coalesce(m.da_nu_magazie_rezervare, false), s.articol, a.um,
           s.cant_sold, round(s.pret, 4), round(s.pret / nullif(h_curs_la_data(s.firma, 'EUR', s.data_doc), 0), 4),
           round(s.cant_sold * s.pret, 2), s.partener, a.producator,
           s.data_doc, s.tip_doc, s.nr_doc, s.scv, s.data_doc, s.tip_doc, s.nr_doc,
           a.grupa_articol, a.cod_art, a.cod_bare, s.lot, s.data_expirare, '371', '401', a.isbn_carte
      from h_stoc_la_data(p_firma, 'infinity') s
      left join h_magazie m on m.firma = s.firma and m.mag = s.mag
      left join h_articol a on a.firma = s.firma and a.articol = s.articol
     where s.cant_sold <> 0
$$;

create function o_holding_view_stoc_la_data(p_firma text, p_data date)
returns table (firma text, magazie_sursa text, articol text, data_doc date, tip_doc text, nr_doc text, scv integer,
               cant_sold numeric, pret numeric, valoare_sold numeric, curs_eur_doc numeric, furnizor text,
               isbn_carte text)
language sql
stable
as $$
    select s.firma, s.mag, s.articol, s.data_doc, s.tip_doc, s.nr_doc, s.scv, s.cant_sold, round(s.pret, 4),
           round(s.cant_sold * s.pret, 2), h_curs_la_data(s.firma, 'EUR', s.data_doc), s.partener, a.isbn_carte
      from h_stoc_la_data(p_firma, p_data) s
      left join h_articol a on a.firma = s.firma and a.articol = s.articol
     where s.cant_sold <> 0
$$;

-- Receipt prices of every receipt line, in lei and in EUR at the receipt date.
create function o_holding_articol_pret_initial(p_firma text)
returns table (firma text, articol text, data_doc date, pret_initial_lei numeric, pret_initial_eur numeric, isbn_carte text)
language sql
stable
as $$
    select p.firma, p.articol, p.data_doc, round(p.pret * p.curs, 4),
           round(p.pret * p.curs / nullif(h_curs_la_data(p.firma, 'EUR', p.data_doc), 0), 4), p.isbn_carte
      from h_v_doc_poz p
     where p.firma in (select o_holding_firme(p_firma)) and p.tip_doc = 'NIR'
$$;

create function o_holding_nir_pret(p_firma text)
returns table (firma text, articol text, data_doc_initial date, tip_doc_initial text, nr_doc_initial text,
               pret numeric, curs_doc numeric, moneda text, curs_bnr numeric, curs_bnr_sfluna numeric, producator text)
language sql
stable
as $$
    select p.firma, p.articol, p.data_doc, p.tip_doc, p.nr_doc, p.pret, p.curs, p.moneda,
           (select c.curs_bnr from h_curs c where c.firma = p.firma and c.moneda = 'EUR' and c.data_curs = p.data_doc),
           h_curs_la_data(p.firma, 'EUR', h_sfarsit_luna(p.data_doc)), p.producator
      from h_v_doc_poz p
     where p.firma in (select o_holding_firme(p_firma)) and p.tip_doc = 'NIR'
$$;

-- Sales invoice lines of a period.
create function o_holding_analiza_vinzari(p_firma text, p_data_incep date, p_data_sf date)
returns table (firma text, data_doc date, tip_doc text, nr_doc text, scv integer, partener text, articol text,
               grupa_articol text, um text, cant numeric, pret numeric, moneda text, curs numeric,
               val_poz numeric, val_poz_lei numeric, val_mon numeric, val_mon_lei numeric, val_mon_tva numeric,
               val_mon_tva_lei numeric, data_doc_baza date, tip_doc_baza text, nr_doc_baza text,
               vch text, data_incep_vch date, data_sf_vch date, canal_vanzare_contrc text)
language sql
stable
as $$
    select p.firma, p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.partener, p.articol, p.grupa_articol, p.um, p.cant,
           p.pret, p.moneda, p.curs, p.val_poz, p.val_poz_lei, p.val_poz + p.val_poz_tva,
           p.val_poz_lei + p.val_poz_tva_lei, p.val_poz_tva, p.val_poz_tva_lei, p.data_doc, p.tip_doc, p.nr_doc,
           p.vch, p.data_incep_vch, p.data_sf_vch, p.canal_vanzare_contrc
      from h_v_doc_poz p
     where p.firma in (select o_holding_firme(p_firma)) and p.tip_doc = 'FactCI'
       and p.data_doc between p_data_incep and p_data_sf
$$;

create function o_holding_analiza_vinzari_produse(p_firma text, p_data_incep date, p_data_sf date)
returns table (firma text, articol text, grupa_articol text, um text, cant numeric, val_poz numeric, val_poz_lei numeric,
               val_mon numeric, val_mon_lei numeric, val_mon_tva numeric, val_mon_tva_lei numeric)
language sql
stable
as $$
    select v.firma, v.articol, v.grupa_articol, v.um, sum(v.cant), sum(v.val_poz), sum(v.val_poz_lei), sum(v.val_mon),
           sum(v.val_mon_lei), sum(v.val_mon_tva), sum(v.val_mon_tva_lei)
      from o_holding_analiza_vinzari(p_firma, p_data_incep, p_data_sf) v
     group by v.firma, v.articol, v.grupa_articol, v.um
$$;

-- Invoiced lines with the rates the markup needs.
create function o_holding_articole_facturate(p_firma text, p_data_incep date, p_data_sf date)
returns table (firma text, data_doc date, tip_doc text, nr_doc text, scv integer, partener text, articol text,
               cant numeric, pret numeric, curs_doc numeric, moneda_doc text, curs_bnr numeric, curs_bnr_sfluna numeric,
               data_doc_baza date, tip_doc_baza text, nr_doc_baza text)
language sql
stable
as $$
    select p.firma, p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.partener, p.articol, p.cant, p.pret, p.curs, p.moneda,
           (select c.curs_bnr from h_curs c where c.firma = p.firma and c.moneda = 'EUR' and c.data_curs = p.data_doc),
           h_curs_la_data(p.firma, 'EUR', h_sfarsit_luna(p.data_doc)), p.data_doc, p.tip_doc, p.nr_doc
      from h_v_doc_poz p
     where p.firma in (select o_holding_firme(p_firma)) and p.tip_doc = 'FactCI'
       and p.data_doc between p_data_incep and p_data_sf
$$;

create function h_linii_contracte(p_firma text, p_tip text, p_data_incep date, p_data_sf date)
returns table (firma text, data_doc date, tip_doc text, nr_doc text, scv integer, partener text, articol text,
               um text, cant numeric, pret numeric, curs numeric, moneda text, val_poz numeric, val_poz_lei numeric,
               da_nu_stocabil boolean)
language sql
stable
as $$
    select p.firma, p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.partener, p.articol, p.um, p.cant, p.pret, p.curs,
           p.moneda, p.val_poz, p.val_poz_lei, p.da_nu_stocabil
      from h_v_doc_poz p
     where p.firma in (select o_holding_firme(p_firma)) and p.tip_doc = p_tip
       and p.data_doc between p_data_incep and p_data_sf
$$;

create function o_holding_analiza_contracte_vinzari(p_firma text, p_data_incep date, p_data_sf date)
returns table (firma text, data_doc date, tip_doc text, nr_doc text, scv integer, partener text, articol text,
               um text, cant numeric, pret numeric, curs numeric, moneda text, val_poz numeric, val_poz_lei numeric,
               da_nu_stocabil boolean)
language sql stable
as $$ select * from h_linii_contracte(p_firma, 'ContrC', p_data_incep, p_data_sf) $$;

create function o_holding_analiza_contracte_comandate_la_furnizori(p_firma text, p_data_incep date, p_data_sf date)
returns table (firma text, data_doc date, tip_doc text, nr_doc text, scv integer, partener text, articol text,
               um text, cant numeric, pret numeric, curs numeric, moneda text, val_poz numeric, val_poz_lei numeric,
               da_nu_stocabil boolean)
language sql stable
as $$ select * from h_linii_contracte(p_firma, 'ContrF', p_data_incep, p_data_sf) $$;

create function o_holding_analiza_cumparari(p_firma text, p_data_incep date, p_data_sf date)
returns table (firma text, data_doc date, tip_doc text, nr_doc text, scv integer, partener text, articol text,
               cant numeric, pret numeric, moneda text, curs numeric, val_poz numeric, val_poz_tva numeric,
               val_poz_lei numeric, val_poz_tva_lei numeric, curs_eur_datadoc numeric, curs_eur_sfluna numeric)
language sql
stable
as $$
    select p.firma, p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.partener, p.articol, p.cant, p.pret, p.moneda, p.curs,
           p.val_poz, p.val_poz_tva, p.val_poz_lei, p.val_poz_tva_lei,
           (select c.curs_bnr from h_curs c where c.firma = p.firma and c.moneda = 'EUR' and c.data_curs = p.data_doc),
           h_curs_la_data(p.firma, 'EUR', h_sfarsit_luna(p.data_doc))
      from h_v_doc_poz p
     where p.firma in (select o_holding_firme(p_firma)) and p.tip_doc = 'NIR'
       and p.data_doc between p_data_incep and p_data_sf
$$;

create function o_holding_analiza_facturi_in_perioada_holding(p_firma text, p_data_incep date, p_data_sf date)
returns table (firma text, data_doc date, tip_doc text, nr_doc text, partener text, moneda text, curs numeric,
               data_scadenta date, val_mon numeric, val_mon_tva numeric, val_mon_lei numeric)
language sql
stable
as $$
    select d.firma, d.data_doc, d.tip_doc, d.nr_doc, d.partener, d.moneda, d.curs, d.data_scadenta, d.val_mon,
           d.val_mon_tva, d.val_mon_lei
      from h_v_doc d
     where d.firma in (select o_holding_firme(p_firma)) and d.tip_doc in ('FactCI', 'NIR')
       and d.data_doc between p_data_incep and p_data_sf
$$;

-- Financial documents with what they settle and what is left as an advance.
create function o_holding_analiza_documente_financiare(p_firma text, p_data_incep date, p_data_sf date)
returns table (firma text, data_doc date, tip_doc text, nr_doc text, partener text, moneda text, val_mon numeric,
               val_mon_tva numeric, val_mon_avans numeric, val_mon_avans_tva numeric, val_moneda_raportare numeric)
language sql
stable
as $$
    select d.firma, d.data_doc, d.tip_doc, d.nr_doc, d.partener, d.moneda, d.val_mon, d.val_mon_tva,
           d.val_mon - coalesce(a.alocat, 0), 0::numeric, d.val_mon_lei
      from h_v_doc d
      left join lateral (select sum(x.val_alocata) as alocat from h_alocare x
                          where x.firma = d.firma and x.data_doc = d.data_doc and x.tip_doc = d.tip_doc
                            and x.nr_doc = d.nr_doc and not x.da_nu_previziune) a on true
     where d.firma in (select o_holding_firme(p_firma)) and d.tip_doc in ('Incasare', 'Plata')
       and d.data_doc between p_data_incep and p_data_sf
$$;

-- Open receivables and payables: documents issued up to one date, settlements counted up to another.
-- A receivable's remainder is its value less what was collected; forecast settlements never lower it.
create function o_holding_view_doc_com_rest(p_firma text, p_data_sf date, p_data_sf_f date)
returns table (firma text, data_doc date, tip_doc text, nr_doc text, partener text, moneda text, data_scadenta date,
               tip text, val_mon numeric, val_mon_gar numeric, rest_mon_com_gar numeric, val_mon_inc numeric,
               val_mon_inc_previz numeric, val_mon_pl numeric, val_mon_pl_previz numeric, rest_mon_com numeric,
               val_creditare_client numeric, val_creditare_furnizor numeric, rest_mon_com_reev_lei numeric,
               rest_mon_com_fara_gar numeric, rest_mon_com_fara_gar_lei numeric, rest_mon_com_gar_lei numeric)
language sql
stable
as $$
    select d.firma, d.data_doc, d.tip_doc, d.nr_doc, d.partener, d.moneda, d.data_scadenta,
           case when d.tip_doc = 'FactCI' then 'Client' else 'Furnizor' end,
           d.val_mon, 0::numeric, 0::numeric,
           case when d.tip_doc = 'FactCI' then s.alocat else 0 end,
           case when d.tip_doc = 'FactCI' then s.previz else 0 end,
           case when d.tip_doc = 'NIR' then s.alocat else 0 end,
           case when d.tip_doc = 'NIR' then s.previz else 0 end,
           d.val_mon - s.alocat,
           case when d.tip_doc = 'FactCI' then d.val_mon - s.alocat else 0 end,
           case when d.tip_doc = 'NIR' then d.val_mon - s.alocat else 0 end,
           round((d.val_mon - s.alocat) * h_curs_la_data(d.firma, d.moneda, p_data_sf_f), 2),
           d.val_mon - s.alocat,
           round((d.val_mon - s.alocat) * h_curs_la_data(d.firma, d.moneda, p_data_sf_f), 2),
           0::numeric
      from h_v_doc d
      cross join lateral (
            select coalesce(sum(x.val_alocata) filter (where not x.da_nu_previziune), 0) as alocat,
                   coalesce(sum(x.val_alocata) filter (where x.da_nu_previziune), 0) as previz
              from h_alocare x
             where x.firma = d.firma and x.data_fact = d.data_doc and x.fact = d.tip_doc and x.nr_fact = d.nr_doc
               and x.data_doc <= p_data_sf_f) s
     where d.firma in (select o_holding_firme(p_firma)) and d.tip_doc in ('FactCI', 'NIR')
       and d.data_doc <= p_data_sf
       and d.val_mon - s.alocat <> 0
$$;

create function o_holding_view_doc_com_rest_curent(p_firma text)
returns table (firma text, data_doc date, tip_doc text, nr_doc text, partener text, moneda text, data_scadenta date,
               tip text, val_mon numeric, val_mon_inc numeric, val_mon_pl numeric, rest_mon_com numeric)
language sql
stable
as $$
    select r.firma, r.data_doc, r.tip_doc, r.nr_doc, r.partener, r.moneda, r.data_scadenta, r.tip, r.val_mon,
           r.val_mon_inc, r.val_mon_pl, r.rest_mon_com
      from o_holding_view_doc_com_rest(p_firma, 'infinity', 'infinity') r
$$;

-- Client contracts with what was invoiced from them and collected of those invoices.
create function o_holding_analiza_rest_inc_contr_c(p_firma text, p_data_incep date, p_data_sf date)
returns table (firma text, data_doc date, tip_doc text, nr_doc text, partener text, moneda text, val_mon numeric,
               facturat numeric, incasat numeric, rest_de_facturat numeric, rest_de_incasat numeric,
               rest_inc_contr numeric, total_avans numeric, total_servicii_marfa numeric, total_storno numeric,
               total_voucher numeric)
language sql
stable
as $$
    select c.firma, c.data_doc, c.tip_doc, c.nr_doc, c.partener, c.moneda, c.val_mon, f.facturat, f.incasat,
           c.val_mon - f.facturat, f.facturat - f.incasat, c.val_mon - f.incasat, 0::numeric, f.facturat,
           f.storno, 0::numeric
      from h_v_doc c
      cross join lateral (
            select coalesce(sum(i.val_mon), 0) as facturat,
                   coalesce(sum(i.val_mon) filter (where i.val_mon < 0), 0) as storno,
                   coalesce(sum((select sum(x.val_alocata) from h_alocare x
                                  where x.firma = i.firma and x.data_fact = i.data_doc and x.fact = i.tip_doc
                                    and x.nr_fact = i.nr_doc and not x.da_nu_previziune and x.data_doc <= p_data_sf)), 0) as incasat
              from h_v_doc i
             where i.firma = c.firma and i.tip_doc = 'FactCI' and i.data_doc <= p_data_sf
               and i.data_doc_contr = c.data_doc and i.tip_doc_contr = c.tip_doc and i.nr_doc_contr = c.nr_doc) f
     where c.firma in (select o_holding_firme(p_firma)) and c.tip_doc = 'ContrC'
       and c.data_doc <= p_data_sf
$$;

create function o_holding_analiza_rest_inc_contr_c_factci(p_firma text, p_data_incep date, p_data_sf date,
                                                         p_data_doc date, p_tip_doc text, p_nr_doc text)
returns table (firma text, data_doc date, tip_doc text, nr_doc text, data_fact date, fact text, nr_fact text,
               moneda text, val_mon numeric, incasat numeric, rest_de_incasat numeric)
language sql
stable
as $$
    select i.firma, i.data_doc_contr, i.tip_doc_contr, i.nr_doc_contr, i.data_doc, i.tip_doc, i.nr_doc, i.moneda,
           i.val_mon, a.incasat, i.val_mon - a.incasat
      from h_v_doc i
      cross join lateral (select coalesce(sum(x.val_alocata), 0) as incasat from h_alocare x
                           where x.firma = i.firma and x.data_fact = i.data_doc and x.fact = i.tip_doc
                             and x.nr_fact = i.nr_doc and not x.da_nu_previziune and x.data_doc <= p_data_sf) a
     where i.firma in (select o_holding_firme(p_firma)) and i.tip_doc = 'FactCI' and i.data_doc <= p_data_sf
       and i.data_doc_contr = p_data_doc and i.tip_doc_contr = p_tip_doc and i.nr_doc_contr = p_nr_doc
$$;

create function o_holding_analiza_rest_inc_contr_c_factci_doc_fin(p_firma text, p_data_incep date, p_data_sf date)
returns table (firma text, data_fact date, fact text, nr_fact text, data_doc date, tip_doc text, nr_doc text,
               val_alocata numeric)
language sql
stable
as $$
    select x.firma, x.data_fact, x.fact, x.nr_fact, x.data_doc, x.tip_doc, x.nr_doc, x.val_alocata
      from h_alocare x
     where x.firma in (select o_holding_firme(p_firma)) and not x.da_nu_previziune and x.data_doc <= p_data_sf
$$;

-- Entries split into one debit and one credit line per account.
create view h_v_rulaj as
select firma, data_doc, cont_db as cont, suma as rulaj_db, 0::numeric as rulaj_cr, partener from h_inregistrare
union all
select firma, data_doc, cont_cr, 0::numeric, suma, partener from h_inregistrare;

create function o_holding_view_contab_bal_balanta_a_prez_sold(p_firma text, p_data_incep date, p_data_sf date)
returns table (firma text, cont text, den_cont text, sold_initial numeric, rulaj_db numeric, rulaj_cr numeric,
               sold_final numeric)
language sql
stable
as $$
    select r.firma, r.cont, max(c.den_cont),
           sum(r.rulaj_db - r.rulaj_cr) filter (where r.data_doc < p_data_incep),
           coalesce(sum(r.rulaj_db) filter (where r.data_doc >= p_data_incep), 0),
           coalesce(sum(r.rulaj_cr) filter (where r.data_doc >= p_data_incep), 0),
           sum(r.rulaj_db - r.rulaj_cr)
      from h_v_rulaj r
      left join h_cont c on c.firma = r.firma and c.cont = r.cont
     where r.firma in (select o_holding_firme(p_firma)) and r.data_doc <= p_data_sf
     group by r.firma, r.cont
$$;

create function h_analiza_conturi(p_firma text, p_data_incep date, p_data_sf date, p_conturi text[])
returns table (firma text, cont text, partener text, rulaj_db numeric, rulaj_cr numeric, sold numeric)
language sql
stable
as $$
    select r.firma, r.cont, r.partener, sum(r.rulaj_db), sum(r.rulaj_cr), sum(r.rulaj_db - r.rulaj_cr)
      from h_v_rulaj r
     where r.firma in (select o_holding_firme(p_firma)) and r.cont = any (p_conturi)
       and r.data_doc between p_data_incep and p_data_sf
     group by r.firma, r.cont, r.partener
$$;

create function o_holding_analiza_419_409(p_firma text, p_data_incep date, p_data_sf date)
returns table (firma text, cont text, partener text, rulaj_db numeric, rulaj_cr numeric, sold numeric)
language sql stable
as $$ select * from h_analiza_conturi(p_firma, p_data_incep, p_data_sf, array['419', '409']) $$;

create function o_holding_analiza_418_408(p_firma text, p_data_incep date, p_data_sf date)
returns table (firma text, cont text, partener text, rulaj_db numeric, rulaj_cr numeric, sold numeric)
language sql stable
as $$ select * from h_analiza_conturi(p_firma, p_data_incep, p_data_sf, array['418', '408']) $$;

-- Cash in and out by partner: collections and payments of the period.
create function o_holding_cash_flow_direct(p_firma text, p_data_incep date, p_data_sf date)
returns table (firma text, flux text, partener text, valoare_lei numeric)
language sql
stable
as $$
    select d.firma, case when d.tip_doc = 'Incasare' then 'Incasari' else 'Plati' end, d.partener,
           sum(case when d.tip_doc = 'Incasare' then d.val_mon_lei else -d.val_mon_lei end)
      from h_v_doc d
     where d.firma in (select o_holding_firme(p_firma)) and d.tip_doc in ('Incasare', 'Plata')
       and d.data_doc between p_data_incep and p_data_sf
     group by 1, 2, 3
$$;

-- Expense (class 6) and revenue (class 7) accounts with their amounts of the period; the part booked
-- with the other companies of the holding is the intra-holding amount.
create function h_chelt_venit(p_firma text, p_data_incep date, p_data_sf date)
returns table (firma text, data_doc date, cont text, gr_chelt_ven_postc text, gr_chelt_ven_postc_sup text,
               val_chelt numeric, val_venit numeric, din_holding boolean)
language sql
stable
as $$
    select r.firma, r.data_doc, r.cont,
           coalesce(c.gr_chelt_ven_postc, r.cont),
           coalesce(c.gr_chelt_ven_postc_sup, case when r.cont like '6%' then 'Cheltuieli' else 'Venituri' end),
           case when r.cont like '6%' then r.rulaj_db - r.rulaj_cr else 0 end,
           case when r.cont like '7%' then r.rulaj_cr - r.rulaj_db else 0 end,
           exists (select 1 from h_partener p
                    where p.firma = r.firma and p.partener = r.partener and p.firma_holding is not null
                      and p.firma_holding <> r.firma
                      and p.firma_holding in (select o_holding_firme(p_firma)))
      from h_v_rulaj r
      left join h_cont c on c.firma = r.firma and c.cont = r.cont
     where r.firma in (select o_holding_firme(p_firma)) and (r.cont like '6%' or r.cont like '7%')
       and r.data_doc between p_data_incep and p_data_sf
$$;

create function o_holding_istoric_cheltuieli_venituri(p_firma text, p_data_incep date, p_data_sf date)
returns table (firma text, luna date, cont text, gr_chelt_ven_postc text, val_chelt numeric, val_venit numeric)
language sql
stable
as $$
    select x.firma, date_trunc('month', x.data_doc)::date, x.cont, x.gr_chelt_ven_postc, sum(x.val_chelt), sum(x.val_venit)
      from h_chelt_venit(p_firma, p_data_incep, p_data_sf) x
     group by 1, 2, 3, 4
$$;

create function o_holding_analiza_profit_si_pierdere(p_firma text, p_data_incep date, p_data_sf date)
returns table (firma text, gr_chelt_ven_postc text, gr_chelt_ven_postc_sup text, valoare numeric,
               valoare_din_holding numeric, valoare_neta numeric)
language sql
stable
as $$
    select x.firma, x.gr_chelt_ven_postc, x.gr_chelt_ven_postc_sup, v.valoare, v.din_holding, v.valoare - v.din_holding
      from (select firma, gr_chelt_ven_postc, gr_chelt_ven_postc_sup,
                   sum(val_chelt + val_venit) as valoare,
                   sum(val_chelt + val_venit) filter (where din_holding) as din_holding_raw
              from h_chelt_venit(p_firma, p_data_incep, p_data_sf)
             group by 1, 2, 3) x
      cross join lateral (select x.valoare, coalesce(x.din_holding_raw, 0) as din_holding) v
$$;
