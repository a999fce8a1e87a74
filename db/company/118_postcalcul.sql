-- Post-calculation: the cost attributes of documents, lines, entries and fixed assets, the
-- distribution of a line over several cost attributes, the month's spread entries, the errors
-- found in them, and the stored result of the last run.
set client_encoding = 'UTF8';

alter table doc add column if not exists gr_chelt_ven_postc varchar(25) references gr_chelt_ven_postc on update cascade;
alter table doc add column if not exists nr_obiect varchar(25) references obiect_urm_chelt on update cascade;
alter table doc_poz add column if not exists gr_chelt_ven_postc varchar(25) references gr_chelt_ven_postc on update cascade;
alter table doc_poz add column if not exists nr_obiect varchar(25);

-- A fixed asset's monthly depreciation and the account it is booked to.
alter table mifix add column if not exists amortizare_lunara numeric(18,2);
alter table mifix add column if not exists conts_amortizare varchar(7);
alter table mifix add column if not exists conta_amortizare varchar(25);

-- The accounting entries of documents: several per line, none per line, with no key of their own.
create table doc_contare (
    data_doc            date not null,
    tip_doc             varchar(7) not null,
    nr_doc              varchar(15) not null,
    scv                 integer,
    explicatie          varchar(50),
    valoare_lei         numeric(18,2),
    partener            varchar(100) references partener on update cascade,
    conts_db            varchar(7),
    conta_db            varchar(25),
    conts_cr            varchar(7),
    conta_cr            varchar(25),
    com_int             varchar(25) references com_int on update cascade,
    loc                 varchar(25) references loc on update cascade,
    gr_chelt_ven_postc  varchar(25) references gr_chelt_ven_postc on update cascade,
    nr_obiect           varchar(25) references obiect_urm_chelt on update cascade,
    foreign key (data_doc, tip_doc, nr_doc) references doc on update cascade on delete cascade
);

create index doc_contare_doc_idx on doc_contare (data_doc, tip_doc, nr_doc, scv);

-- A line's distribution over cost attributes: each row takes proc percent of the line (or val_mon
-- in the document's currency when it has no percentage).
create table doc_poz_det_postc (
    data_doc            date not null,
    tip_doc             varchar(7) not null,
    nr_doc              varchar(15) not null,
    scv                 integer not null,
    scv_det             integer not null,
    val_mon             numeric(18,2),
    com_int             varchar(25) references com_int on update cascade,
    loc                 varchar(25) references loc on update cascade,
    gr_chelt_ven_postc  varchar(25) references gr_chelt_ven_postc on update cascade,
    nr_obiect           varchar(25) references obiect_urm_chelt on update cascade,
    proc                double precision,
    primary key (data_doc, tip_doc, nr_doc, scv, scv_det),
    foreign key (data_doc, tip_doc, nr_doc, scv) references doc_poz on update cascade on delete cascade
);

-- A fixed asset's cost attributes from a date on: the rows of the latest date in force share its
-- depreciation by proc_cota_amortizare.
create table mif_postc (
    nr_inv                  numeric(18,0) not null references mifix on update cascade on delete cascade,
    data_aplicare           date not null,
    loc                     varchar(25) not null references loc on update cascade,
    gr_chelt_ven_postc      varchar(25) not null references gr_chelt_ven_postc on update cascade,
    com_int                 varchar(25) not null references com_int on update cascade,
    proc_cota_amortizare    double precision,
    primary key (nr_inv, data_aplicare, loc, gr_chelt_ven_postc, com_int)
);

-- The post-calculation entries of the data_list period, spread: a line with distribution rows
-- gives one row per distribution row (its attributes, else the line's), any other line one row
-- with its own attributes, else its document's; an asset in use gives its month's depreciation,
-- spread by the rows of the latest date of mif_postc in force at the end of the period (without
-- any, by the asset's own attributes). The first columns are those of view_postc_rulaj.
create or replace view view_postc_rulaj_det as
with per as (
    select l.data_incep, l.data_sf from data_list l
), linie as (
    select dp.data_doc, dp.tip_doc, dp.nr_doc, dp.scv, d.eu_punct_lucru, d.curs,
           coalesce(dp.loc, d.loc) as loc, coalesce(dp.com_int, d.com_int) as com_int,
           coalesce(dp.nr_obiect, d.nr_obiect) as nr_obiect,
           coalesce(dp.gr_chelt_ven_postc, d.gr_chelt_ven_postc, a.gr_chelt_ven_postc) as gr_chelt_ven_postc,
           round(dp.cant * dp.pret * d.curs, 2) as valoare, dp.cant, dp.articol,
           coalesce(dp.magazie_sursa, d.magazie_sursa) as magazie_sursa,
           coalesce(dp.conts, case when td.urm_incasare and td.stoc_iesire then a.conts_venit end) as conts,
           coalesce(dp.conta, case when td.urm_incasare and td.stoc_iesire then a.conta_venit end) as conta,
           coalesce(td.den_tip_doc, d.tip_doc) || ' ' || d.nr_doc as explicatie,
           d.partener, d.emitent, dp.detaliu_articol
      from per p
      join doc d on d.data_doc between p.data_incep and p.data_sf
      join doc_poz dp on dp.data_doc = d.data_doc and dp.tip_doc = d.tip_doc and dp.nr_doc = d.nr_doc
      join tip_doc td on td.tip_doc = d.tip_doc
      join articol a on a.articol = dp.articol
     where d.data_anulare is null
), rand as (
    select l.data_doc, l.tip_doc, l.nr_doc, l.scv, s.scv_det, l.eu_punct_lucru,
           coalesce(s.loc, l.loc) as loc, coalesce(s.com_int, l.com_int) as com_int,
           coalesce(s.nr_obiect, l.nr_obiect) as nr_obiect,
           coalesce(s.gr_chelt_ven_postc, l.gr_chelt_ven_postc) as gr_chelt_ven_postc,
           case when s.scv_det is null then l.valoare
                when s.proc is not null then round(l.valoare * s.proc::numeric / 100, 2)
                else round(coalesce(s.val_mon, 0) * l.curs, 2) end as valoare_lei,
           l.cant, l.articol, l.magazie_sursa, l.conts, l.conta, l.explicatie, l.partener,
           null::numeric as nr_inv, l.emitent, l.detaliu_articol
      from linie l
      left join doc_poz_det_postc s
        on s.data_doc = l.data_doc and s.tip_doc = l.tip_doc and s.nr_doc = l.nr_doc and s.scv = l.scv
     where l.conts like '6%' or l.conts like '7%'
    union all
    select p.data_sf, null, null, null, null, null,
           coalesce(h.loc, m.loc_chelt_postcalc), coalesce(h.com_int, m.com_int), null,
           coalesce(h.gr_chelt_ven_postc, m.gr_chelt_ven_postc),
           round(m.amortizare_lunara * coalesce(h.proc_cota_amortizare, 100)::numeric / 100, 2),
           null, null, null, coalesce(m.conts_amortizare, '6811'), coalesce(m.conta_amortizare, '6811'),
           m.den_mif::text, null, m.nr_inv, null, null
      from per p
      join mifix m on m.amortizare_lunara is not null and (m.data_doc_ies is null or m.data_doc_ies >= p.data_incep)
      left join mif_postc h
        on h.nr_inv = m.nr_inv
       and h.data_aplicare = (select max(x.data_aplicare) from mif_postc x
                               where x.nr_inv = m.nr_inv and x.data_aplicare <= p.data_sf)
)
select r.data_doc, r.tip_doc::varchar(7) as tip_doc, r.nr_doc::varchar(15) as nr_doc, r.scv,
       case when r.conts like '6%' then 'C' else 'V' end::varchar(1) as chelt_ven,
       r.eu_punct_lucru::varchar(50) as eu_punct_lucru, r.loc::varchar(25) as loc,
       r.com_int::varchar(25) as com_int, r.nr_obiect::varchar(25) as nr_obiect,
       r.valoare_lei, r.articol::varchar(300) as articol, r.magazie_sursa::varchar(5) as magazie_sursa,
       r.gr_chelt_ven_postc::varchar(25) as gr_chelt_ven_postc,
       case when r.conts like '6%' then 'Cheltuieli' else 'Venituri' end::varchar(25) as gr_chelt_ven_postc_sup,
       coalesce(o.tip_obiect_urm_chelt,
                case when r.com_int is not null then 'Comanda' when r.loc is not null then 'Loc' else 'General' end)::varchar(25)
           as tip_obiect_urm_chelt,
       r.conts::varchar as conts, r.conta::varchar as conta, r.explicatie, r.partener::varchar(100) as partener,
       r.nr_inv::text::varchar(25) as nr_inv,
       coalesce(ci.da_nu_in_postcalcul, true) as da_nu_in_postcalcul, coalesce(ci.da_nu_regie, false) as da_nu_regie,
       sum(r.valoare_lei) over (partition by r.data_doc, r.tip_doc, r.nr_doc, r.nr_inv) as valoare_lei_totala,
       lc.conts_gest, lc.conta_gest, null::numeric(18,2) as ore, null::numeric(18,4) as coef_ore,
       null::varchar(250) as eroare, r.cant::numeric(18,4) as cant, r.emitent::varchar(100) as emitent,
       r.conts like '6%' as da_nu_chelt_postc, ci.com_int_sup, r.detaliu_articol::varchar(100) as detaliu_articol,
       ci.data_sf as data_inchid_comanda,
       g.activitate, p.data_sf, p.data_incep, r.scv_det
  from rand r
 cross join per p
  left join com_int ci on ci.com_int = r.com_int
  left join loc lc on lc.loc = r.loc
  left join gr_chelt_ven_postc g on g.gr_chelt_ven_postc = r.gr_chelt_ven_postc
  left join obiect_urm_chelt o on o.nr_obiect = r.nr_obiect;

-- The result of the last post-calculation run, whoever ran it: the view's rows, in its columns.
create table postcalcul_rulaj (like view_postc_rulaj_det);

-- The errors of the period's post-calculation entries: no internal order, an order closed before
-- the document, no cost or revenue group, a line whose distribution does not make 100 %.
create view view_postc_erori as
select r.chelt_ven, r.data_doc, r.tip_doc, r.nr_doc, r.com_int, r.loc, r.gr_chelt_ven_postc, r.scv,
       r.valoare_lei as valoare, r.valoare_lei_totala as valoare_coresp, r.valoare_lei, r.data_inchid_comanda,
       e.eroare1, e.eroare2, e.eroare3, e.eroare4,
       concat_ws('; ', e.eroare1, e.eroare2, e.eroare3, e.eroare4)::varchar(250) as eroare5,
       r.da_nu_regie, r.da_nu_chelt_postc, r.valoare_lei_totala
  from view_postc_rulaj_det r
 cross join lateral (
        select case when r.com_int is null then 'Fara comanda' end::varchar(100) as eroare1,
               case when r.data_inchid_comanda < r.data_doc then 'Comanda inchisa inainte de document' end::varchar(100)
                   as eroare2,
               case when r.gr_chelt_ven_postc is null then 'Fara grupa cheltuieli/venituri' end::varchar(100) as eroare3,
               case when r.scv_det is not null
                     and (select coalesce(sum(s.proc), 0) from doc_poz_det_postc s
                           where s.data_doc = r.data_doc and s.tip_doc = r.tip_doc and s.nr_doc = r.nr_doc
                             and s.scv = r.scv) <> 100
                    then 'Repartizare diferita de 100%' end::varchar(100) as eroare4) e
 where e.eroare1 is not null or e.eroare2 is not null or e.eroare3 is not null or e.eroare4 is not null;
